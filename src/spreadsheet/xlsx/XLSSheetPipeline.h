#pragma once
// Reads a worksheet on a worker thread while the calling thread writes what was read into the cell
// store. The worker tokenises the XML and turns each cell into its value (numbers and dates parsed,
// texts decoded to UTF-16) and records the sink calls in batches of bytes; the calling thread takes
// the batches through a bounded hand-off and plays them into the store sink in the same order. The
// cell store, the string table and the style sheet are touched by the calling thread only, so the
// store ends exactly as a read on one thread leaves it, and messages come in the same order.
//
// An error of the parse reaches the caller after every call recorded before it has been played. A
// caller that leaves early (an error of its own) stops the worker at its next batch and joins it.
//
// Run plays the whole sheet at once. A caller that wants the first rows before the last are parsed
// keeps the object and plays one batch at a time (PlayNext); destroying it stops and joins the worker.
#include "spreadsheet/xlsx/XLSCellSink.h"
#include "spreadsheet/xlsx/XLSHandOff.h"

#include <cstddef>
#include <functional>
#include <thread>
#include <vector>

class TXLSSheetPipeline {
public:
    using TParse = std::function<void(TXLSCellSink &)>;
    // Runs parse on a worker thread with a recording sink and plays what it records into store here.
    static void Run(const TParse &parse, TXLSCellSink &store);

    // Starts parse on a worker thread; raises std::system_error when no thread can be had. parse
    // and store must outlive this object.
    TXLSSheetPipeline(TParse parse, TXLSCellSink &store);
    ~TXLSSheetPipeline();
    TXLSSheetPipeline(const TXLSSheetPipeline &) = delete;
    TXLSSheetPipeline &operator=(const TXLSSheetPipeline &) = delete;
    // Plays the next batch into the store; false once the parse has ended and all was played.
    // Raises the parse's error (after everything recorded before it) or an error of the store.
    bool PlayNext();

    static constexpr std::size_t BatchBytes = std::size_t(256) << 10;
    static constexpr std::size_t BatchesAhead = 4;

private:
    TParse FParse;
    TXLSCellSink &FStore;
    TXLSHandOff FHandOff{BatchesAhead};
    std::vector<char> FBatch;
    std::thread FWorker;
};
