/*
 * Carries the sink calls of a sheet parse from a worker thread to the calling thread as plain
 * bytes. On the worker, Produce runs the parse into a TRecorder, which packs calls into a batch
 * and pushes it to the hand-off once it is full. On the calling thread, PlayNext pops a batch and
 * a TPlayer repeats its calls on the store. The two classes share no description of the layout, so
 * each field must be read with the type and in the order it was written. The hand-off is the link
 * between the threads: it carries batches and the parse's error one way and the request to stop
 * the other.
 */
#include "spreadsheet/xlsx/XLSSheetPipeline.h"

#include "spreadsheet/xlsx/XLSHandOff.h"

#include <cstring>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// The first byte of each recorded call. A new operation needs its own reading in TPlayer::Into:
// the default there skips no payload, so the bytes left over would be taken for the next
// operation.
enum TOp : uint8_t { opRowHeader, opBlank, opNumber, opBoolean, opError, opText, opSharedText, opFormula, opMessage, opDeclaredArea };

// Thrown on the worker when the caller has stopped taking batches: it unwinds the parse.
struct TStopped {};

// The sink calls as bytes: the operation, its fields, texts as a 32-bit length and UTF-16 code units
// at an even offset.
class TRecorder : public TXLSCellSink {
public:
    explicit TRecorder(TXLSHandOff &handOff) : FHandOff(handOff) { FBatch.reserve(TXLSSheetPipeline::BatchBytes + 4096); }

    void RowHeader(int row, const TXLSRowHeader &header) override
    {
        Put(opRowHeader), Put(row), Put(header);
        Done();
    }
    void Blank(int col, int row, int xf) override
    {
        Cell(opBlank, col, row, xf);
        Done();
    }
    void Number(int col, int row, int xf, double value) override
    {
        Cell(opNumber, col, row, xf), Put(value);
        Done();
    }
    void Boolean(int col, int row, int xf, bool value) override
    {
        Cell(opBoolean, col, row, xf), Put(value);
        Done();
    }
    void Error(int col, int row, int xf, TXmCellError error) override
    {
        Cell(opError, col, row, xf), Put(error);
        Done();
    }
    void Text(int col, int row, int xf, QStringView text) override
    {
        Cell(opText, col, row, xf), PutText(text);
        Done();
    }
    void SharedText(int col, int row, int xf, int sstIndex) override
    {
        Cell(opSharedText, col, row, xf), Put(sstIndex);
        Done();
    }
    void Formula(const TXLSFormulaCell &cell) override
    {
        // GetFormula reads these fields back in this order, and takes OptionFlags as a uint8_t, so
        // that field has to stay one byte wide.
        Cell(opFormula, cell.Col, cell.Row, cell.XF), Put(cell.OptionFlags), PutText(cell.FormulaText), Put(cell.Result);
        // Just the value that Result names is written; the player leaves the other value fields as
        // a new TXLSFormulaCell has them.
        switch (cell.Result) {
        case TXLSFormulaCell::Number: Put(cell.NumberValue); break;
        case TXLSFormulaCell::Text: PutText(cell.TextValue); break;
        case TXLSFormulaCell::SharedText: Put(cell.SharedIndex); break;
        case TXLSFormulaCell::Boolean: Put(cell.BooleanValue); break;
        case TXLSFormulaCell::Error: Put(cell.ErrorValue); break;
        }
        Done();
    }
    void Message(TMessage kind, const QString &text) override
    {
        Put(opMessage), Put(kind), PutText(text);
        Done();
    }

    void DeclaredArea(int firstCol, int firstRow, int lastCol, int lastRow) override
    {
        Put(opDeclaredArea), Put(firstCol), Put(firstRow), Put(lastCol), Put(lastRow);
        Done();
    }

    // Hands the calls recorded so far on.
    void Flush()
    {
        if (FBatch.empty()) return;
        // A refused batch means the caller has left. The exception is the way out through the
        // parse, which knows nothing of the hand-off.
        if (!FHandOff.Push(std::move(FBatch))) throw TStopped();
        FBatch = FHandOff.Spare();
        FBatch.reserve(TXLSSheetPipeline::BatchBytes + 4096);
    }

private:
    // Copies the raw bytes of the value, so T must be trivially copyable and hold no pointer that
    // could dangle by the time the batch is played.
    template <typename T> TRecorder &Put(const T &value)
    {
        const std::size_t at = FBatch.size();
        FBatch.resize(at + sizeof(T));
        std::memcpy(FBatch.data() + at, &value, sizeof(T));
        return *this;
    }
    TRecorder &Cell(TOp op, int col, int row, int xf) { return Put(op), Put(col), Put(row), Put(xf); }
    void PutText(QStringView text)
    {
        Put(int32_t(text.size()));
        // The padding keeps the UTF-16 units aligned for the player, which reads them in place. In
        // an empty batch, text "abc" in a cell takes 1 + 12 bytes for operation and place and 4
        // for the length, 17 in all; one byte of padding puts the text at 18.
        if (FBatch.size() % 2) FBatch.push_back(0);
        const std::size_t at = FBatch.size(), bytes = std::size_t(text.size()) * 2;
        FBatch.resize(at + bytes);
        if (bytes) std::memcpy(FBatch.data() + at, text.utf16(), bytes);
    }
    void Done()
    {
        // Checked after a whole call, so no call is split between two batches. A batch may
        // therefore exceed BatchBytes by part of its last call, which the extra 4096 bytes
        // reserved usually take in.
        if (FBatch.size() >= TXLSSheetPipeline::BatchBytes) Flush();
    }

    TXLSHandOff &FHandOff;
    std::vector<char> FBatch;
};

// Reads the calls of one batch back, in order, into a sink.
class TPlayer {
public:
    explicit TPlayer(const std::vector<char> &batch) : FAt(batch.data()), FEnd(batch.data() + batch.size()), FStart(batch.data()) {}

    void Into(TXLSCellSink &sink)
    {
        while (FAt < FEnd) {
            const auto op = Get<TOp>();
            if (op == opRowHeader) {
                const int row = Get<int>();
                // The row is read in a statement of its own because C++ leaves the order of
                // evaluating arguments open; two Get calls in one argument list could swap their
                // fields.
                sink.RowHeader(row, Get<TXLSRowHeader>());
                continue;
            }
            if (op == opMessage) {
                const auto kind = Get<TXLSCellSink::TMessage>();
                sink.Message(kind, GetText().toString());
                continue;
            }
            if (op == opDeclaredArea) {
                const int firstCol = Get<int>(), firstRow = Get<int>(), lastCol = Get<int>();
                sink.DeclaredArea(firstCol, firstRow, lastCol, Get<int>());
                continue;
            }
            const int col = Get<int>(), row = Get<int>(), xf = Get<int>();
            switch (op) {
            case opBlank: sink.Blank(col, row, xf); break;
            case opNumber: sink.Number(col, row, xf, Get<double>()); break;
            case opBoolean: sink.Boolean(col, row, xf, Get<bool>()); break;
            case opError: sink.Error(col, row, xf, Get<TXmCellError>()); break;
            case opText: sink.Text(col, row, xf, GetText()); break;
            case opSharedText: sink.SharedText(col, row, xf, Get<int>()); break;
            case opFormula: sink.Formula(GetFormula(col, row, xf)); break;
            default: break;
            }
        }
    }

private:
    // Goes through memcpy because fields lie unaligned in the batch. There is no check against
    // FEnd: the batch has to hold whole calls, as the recorder writes them.
    template <typename T> T Get()
    {
        T value;
        std::memcpy(&value, FAt, sizeof(T));
        FAt += sizeof(T);
        return value;
    }
    QStringView GetText()
    {
        const auto length = Get<int32_t>();
        // Parity is counted from the batch's start, just as the recorder counts it by the batch's
        // size.
        if ((FAt - FStart) % 2) ++FAt;
        const auto *chars = reinterpret_cast<const char16_t *>(FAt);
        FAt += std::size_t(length) * 2;
        // The view points into the batch and copies nothing, so it is good only while that batch
        // is kept; a sink that needs the text longer has to copy it.
        return QStringView(chars, length);
    }
    TXLSFormulaCell GetFormula(int col, int row, int xf)
    {
        TXLSFormulaCell cell;
        cell.Col = col, cell.Row = row, cell.XF = xf;
        cell.OptionFlags = Get<uint8_t>();
        cell.FormulaText = GetText();
        cell.Result = Get<TXLSFormulaCell::TResult>();
        switch (cell.Result) {
        case TXLSFormulaCell::Number: cell.NumberValue = Get<double>(); break;
        case TXLSFormulaCell::Text: cell.TextValue = GetText(); break;
        case TXLSFormulaCell::SharedText: cell.SharedIndex = Get<int>(); break;
        case TXLSFormulaCell::Boolean: cell.BooleanValue = Get<bool>(); break;
        case TXLSFormulaCell::Error: cell.ErrorValue = Get<TXmCellError>(); break;
        }
        return cell;
    }

    const char *FAt;
    const char *FEnd;
    const char *FStart;
};

// The worker's whole run. Finish is called on the stopped path too, and a parse error travels as
// an exception_ptr, since an exception leaving a thread's function would end the program.
void Produce(const TXLSSheetPipeline::TParse &parse, TXLSHandOff &handOff)
{
    TRecorder recorder(handOff);
    try {
        parse(recorder);
        recorder.Flush();
        handOff.Finish();
    } catch (const TStopped &) {
        handOff.Finish();
    } catch (...) {
        // The calls made before the error are stored before the caller hears of it.
        std::exception_ptr error = std::current_exception();
        try {
            recorder.Flush();
        } catch (const TStopped &) {
        }
        handOff.Finish(error);
    }
}

}  // namespace

void TXLSSheetPipeline::Run(const TParse &parse, TXLSCellSink &store)
{
    std::unique_ptr<TXLSSheetPipeline> pipeline;
    try {
        // Only the construction is inside the try. If it fails the parse has not begun, so
        // starting it afresh below repeats nothing, while a system_error raised later by PlayNext
        // still reaches the caller.
        pipeline = std::make_unique<TXLSSheetPipeline>(parse, store);
    } catch (const std::system_error &) {
        parse(store);  // no thread to be had: the read goes on in this one
        return;
    }
    while (pipeline->PlayNext()) {
    }
}

TXLSSheetPipeline::TXLSSheetPipeline(TParse parse, TXLSCellSink &store) : FParse(std::move(parse)), FStore(store)
{
    // Started last, when the members the worker uses are built. The lambda holds this, so the
    // object must stay where it is.
    FWorker = std::thread([this] { Produce(FParse, FHandOff); });
}

TXLSSheetPipeline::~TXLSSheetPipeline()
{
    // Stop has to come before join: a worker waiting for room in the hand-off would otherwise not
    // come back.
    FHandOff.Stop();
    FWorker.join();
}

bool TXLSSheetPipeline::PlayNext()
{
    if (!FHandOff.Pop(FBatch)) return false;
    // FBatch is a member and keeps its bytes until the next Pop, so the text views given to the
    // store hold for the whole play.
    TPlayer(FBatch).Into(FStore);
    return true;
}
