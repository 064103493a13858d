#pragma once
// Measures a worksheet part as TXLSExtentScan does, on several cores: one scan alone is slower than
// inflating the part. The part is cut where a chunk's first row element starts (a seam), each
// piece from one seam to the next (a segment) is scanned on its own as if the sheet's data began
// there, and the segments' answers are joined in order. The answer is the one scan's answer, or
// unsure where a seam is not the row element it looks like, or its row carries no number and no cell.
//
// It is fed chunks in the part's order by one thread, which finds the seams and hands the segments
// to its workers; a few segments are in flight at a time, so it holds a few chunks at most.
#include "spreadsheet/xlsx/XLSExtentScan.h"
#include "spreadsheet/xlsx/XLSHandOff.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

class TXLSSplitExtentScan {
public:
    // workers threads scan the segments, started with the first seam; with 0 the feeding thread
    // scans each segment once it ends.
    explicit TXLSSplitExtentScan(int workers);
    // Stops the workers (a segment being scanned is finished first) and joins them.
    ~TXLSSplitExtentScan();
    TXLSSplitExtentScan(const TXLSSplitExtentScan &) = delete;
    TXLSSplitExtentScan &operator=(const TXLSSplitExtentScan &) = delete;

    // The next chunk of the part. Raises std::system_error when a worker cannot be started.
    void Feed(TXLSSharedChunk chunk);
    // The part ended with the chunks fed; waits for the segments in flight.
    void End();
    // The part could not be read to its end: nothing is known.
    void Fail();
    const TXLSMeasuredExtent &Result() const { return FResult; }

    // The seam of a chunk other than the first: the offset of its first row start tag whose name
    // ends inside the chunk; npos when it has none.
    static std::size_t FindSeam(std::string_view chunk);
    // The workers the machine can spare beside the part's two inflating threads, its parse and
    // this scan's feeding thread; fewer than 2 scan no faster than the one scan.
    static int WorkersToUse();
    static constexpr int MaxWorkers = 3;
    // Segments queued or being scanned: enough to keep the workers busy, and each holds a chunk or two.
    static constexpr std::size_t MaxSegmentsInFlight = MaxWorkers + 2;
    // A segment that grows past this many chunks without a seam is scanned as its chunks come.
    static constexpr std::size_t MaxPiecesHeld = 3;
    // The most chunks held at once.
    static constexpr std::size_t MaxChunksHeld = MaxSegmentsInFlight + MaxPiecesHeld;

private:
    struct TPiece {
        TXLSSharedChunk Chunk;
        std::size_t From, To;
    };
    struct TSegment {
        explicit TSegment(TXLSExtentScan scan) : Scan(std::move(scan)) {}
        TXLSExtentScan Scan;
        std::vector<TPiece> Pieces;  // not yet fed to Scan
        bool Streaming = false;      // fed by the feeding thread as its chunks come
        bool Last = false;
        bool Done = false;  // under FMutex once queued
    };

    void Add(TPiece piece);
    // The segment being built has all its bytes: it is scanned, here or by a worker.
    void Seal(bool last);
    static void Run(TSegment &segment);
    void Work();
    void StartWorkers();
    void StopWorkers();
    // Joins the ended segments at the front of those in flight, waiting for them while more than
    // keep are in flight.
    void Reap(std::size_t keep);
    void Join(const TSegment &segment);
    bool Unsure() const { return FResult.State == TXLSMeasuredExtent::Unsure; }

    const int FWorkerCount;
    bool FFirstChunk = true;
    std::unique_ptr<TSegment> FBuilding;
    std::deque<std::unique_ptr<TSegment>> FInFlight;  // in the part's order; the feeding thread's
    bool FJoinedAny = false;
    int FLastRow = -1;  // of the segments joined so far
    TXLSMeasuredExtent FResult{TXLSMeasuredExtent::Measuring, -1, -1};

    std::mutex FMutex;
    std::condition_variable FWorkQueued;
    std::condition_variable FWorkDone;
    std::deque<TSegment *> FQueue;  // under FMutex
    bool FStop = false;             // under FMutex
    std::vector<std::thread> FWorkers;
};
