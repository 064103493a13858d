#include "spreadsheet/xlsx/XLSSplitExtentScan.h"

#include <algorithm>

TXLSSplitExtentScan::TXLSSplitExtentScan(int workers)
    : FWorkerCount(std::max(workers, 0)), FBuilding(std::make_unique<TSegment>(TXLSExtentScan()))
{
}

TXLSSplitExtentScan::~TXLSSplitExtentScan() { StopWorkers(); }

std::size_t TXLSSplitExtentScan::FindSeam(std::string_view chunk)
{
    for (std::size_t at = chunk.find("<row"); at != std::string_view::npos; at = chunk.find("<row", at + 1)) {
        if (at + 4 >= chunk.size()) break;
        const char next = chunk[at + 4];
        if (next == ' ' || next == '\t' || next == '\r' || next == '\n' || next == '>' || next == '/') return at;
    }
    return std::string_view::npos;
}

int TXLSSplitExtentScan::WorkersToUse()
{
    const int spare = static_cast<int>(std::thread::hardware_concurrency()) - 4;
    return std::min(MaxWorkers, spare);
}

void TXLSSplitExtentScan::Feed(TXLSSharedChunk chunk)
{
    if (Unsure() || chunk->Size() == 0) return;
    const std::size_t size = chunk->Size();
    const std::size_t seam = FFirstChunk ? std::string_view::npos : FindSeam({chunk->Data(), size});
    FFirstChunk = false;
    if (seam == std::string_view::npos) return Add({std::move(chunk), 0, size});
    if (seam > 0) Add({chunk, 0, seam});
    Seal(false);
    if (Unsure()) return;
    FBuilding = std::make_unique<TSegment>(TXLSExtentScan::FromRow());
    Add({std::move(chunk), seam, size});
}

void TXLSSplitExtentScan::End()
{
    if (Unsure()) return;
    Seal(true);
    Reap(0);
    if (Unsure()) return;
    FResult.State = TXLSMeasuredExtent::Known;
    StopWorkers();
}

void TXLSSplitExtentScan::Fail()
{
    FResult.State = TXLSMeasuredExtent::Unsure;
    StopWorkers();
    FInFlight.clear();
    FBuilding.reset();
}

void TXLSSplitExtentScan::Add(TPiece piece)
{
    TSegment &segment = *FBuilding;
    segment.Pieces.push_back(std::move(piece));
    // a segment without a seam for long would hold its chunks: its scan takes them as they come
    if (segment.Streaming || segment.Pieces.size() > MaxPiecesHeld) {
        segment.Streaming = true;
        Run(segment);
    }
}

void TXLSSplitExtentScan::Seal(bool last)
{
    const bool here = FWorkerCount == 0 || FBuilding->Streaming;
    if (!here) StartWorkers();
    Reap(MaxSegmentsInFlight - 1);
    if (Unsure()) return;
    FBuilding->Last = last;
    TSegment *segment = FBuilding.get();
    FInFlight.push_back(std::move(FBuilding));
    if (here) {
        Run(*segment);
        segment->Done = true;
        return;
    }
    {
        std::lock_guard lock(FMutex);
        FQueue.push_back(segment);
    }
    FWorkQueued.notify_one();
}

void TXLSSplitExtentScan::Run(TSegment &segment)
{
    try {
        for (const TPiece &piece : segment.Pieces) segment.Scan.Feed(piece.Chunk->Data() + piece.From, piece.To - piece.From);
        if (segment.Last) segment.Scan.End();
    } catch (...) {
        segment.Scan.Fail();
    }
    segment.Pieces.clear();
}

void TXLSSplitExtentScan::Work()
{
    for (;;) {
        TSegment *segment;
        {
            std::unique_lock lock(FMutex);
            FWorkQueued.wait(lock, [this] { return FStop || !FQueue.empty(); });
            if (FStop) return;
            segment = FQueue.front();
            FQueue.pop_front();
        }
        Run(*segment);
        {
            std::lock_guard lock(FMutex);
            segment->Done = true;
        }
        FWorkDone.notify_all();
    }
}

void TXLSSplitExtentScan::StartWorkers()
{
    if (!FWorkers.empty()) return;
    FWorkers.reserve(static_cast<std::size_t>(FWorkerCount));
    for (int i = 0; i < FWorkerCount; ++i) FWorkers.emplace_back([this] { Work(); });
}

void TXLSSplitExtentScan::StopWorkers()
{
    {
        std::lock_guard lock(FMutex);
        FStop = true;
        FQueue.clear();
    }
    FWorkQueued.notify_all();
    for (std::thread &worker : FWorkers) worker.join();
    FWorkers.clear();
}

void TXLSSplitExtentScan::Reap(std::size_t keep)
{
    while (!FInFlight.empty() && !Unsure()) {
        TSegment &front = *FInFlight.front();
        {
            std::unique_lock lock(FMutex);
            if (FInFlight.size() > keep) FWorkDone.wait(lock, [&front] { return front.Done; });
            if (!front.Done) return;
        }
        Join(front);
        FInFlight.pop_front();
    }
    // the answer is known to be unsure: the segments still in flight need not be scanned
    if (Unsure()) Fail();
}

// Why the joined answer is the one scan's: segment 0 is scanned as the one scan scans it. A segment's
// scan is the one scan of its bytes from the state it starts in, so when it ends between rows with
// nothing cut, the one scan stands at the next seam just where a FromRow scan starts, but for the
// number of the last row; and the next segment's first row, carrying a number above that one, reads
// the same either way, after which the two scans are the same; a first row without a number is the
// one after that row, which its first cell must bear out, as the one scan requires. A seam inside a comment, a CDATA
// section, an attribute's value or a cell leaves the segment before it elsewhere than between rows.
void TXLSSplitExtentScan::Join(const TSegment &segment)
{
    const TXLSExtentScan &scan = segment.Scan;
    const bool ended = segment.Last ? scan.Result().State == TXLSMeasuredExtent::Known : scan.BetweenRows();
    const bool follows = !FJoinedAny || (scan.FirstRowNumbered() ? scan.FirstRow() > FLastRow : scan.FirstRow() == FLastRow + 1);
    FJoinedAny = true;
    if (!ended || !follows) {
        FResult.State = TXLSMeasuredExtent::Unsure;
        return;
    }
    FResult.LastCol = std::max(FResult.LastCol, scan.Result().LastCol);
    FResult.LastRow = std::max(FResult.LastRow, scan.Result().LastRow);
    FLastRow = scan.LastRow();
}
