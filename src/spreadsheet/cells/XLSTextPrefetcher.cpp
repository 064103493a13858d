#include "spreadsheet/cells/XLSTextPrefetcher.h"

#include "spreadsheet/cells/XLSSheetData.h"

#include <algorithm>

namespace {

// Rows a thread takes at least: fewer are not worth starting it for.
constexpr int kRowsPerThread = 16;

}  // namespace

TXLSTextPrefetcher::TXLSTextPrefetcher() = default;

TXLSTextPrefetcher::~TXLSTextPrefetcher()
{
    Reset();
}

void TXLSTextPrefetcher::Wait()
{
    if (FMaking.valid()) FMaking.wait();
}

void TXLSTextPrefetcher::Reset()
{
    Wait();
    FMaking = {};
    FCurrent.Sheet = nullptr;
    FCurrent.Rows = 0;
    FNext.Sheet = nullptr;
    FNext.Rows = 0;
    FLastSheet = nullptr;
    FLastRow = -1;
    FChunkRows = kFirstChunkRows;
}

const QString *TXLSTextPrefetcher::Find(const TXLSWorksheet &sheet, int col, int row, int lastRow)
{
    if (!FCurrent.Covers(&sheet, row)) {
        const bool walking = &sheet == FLastSheet && row == FLastRow + 1;
        FLastSheet = &sheet;
        FLastRow = row;
        if (!walking || row < 0) return nullptr;
        Advance(sheet, row, lastRow);
        if (!FCurrent.Covers(&sheet, row)) return nullptr;
    }
    FLastRow = row;
    if (col < 0 || col >= FCurrent.Cols) return nullptr;
    return &FCurrent.Texts[size_t(row - FCurrent.First) * size_t(FCurrent.Cols) + size_t(col)];
}

void TXLSTextPrefetcher::TakeNext()
{
    FMaking.get();
    std::swap(FCurrent, FNext);
    FNext.Sheet = nullptr;
    FNext.Rows = 0;
}

void TXLSTextPrefetcher::Advance(const TXLSWorksheet &sheet, int row, int lastRow)
{
    lastRow = std::min(lastRow, sheet.GetLastRow());
    const int cols = sheet.GetLastCol() + 1;
    if (FMaking.valid()) TakeNext();
    if (row > lastRow || cols <= 0 || cols > kMaxColumns) return;
    const int maxRows = std::max(kFirstChunkRows, kMaxChunkCells / cols);
    // The chunk made ahead is the one asked for, unless the walk started anew somewhere else.
    if (!(FCurrent.Sheet == &sheet && FCurrent.First == row && FCurrent.Cols == cols)) {
        FChunkRows = kFirstChunkRows;
        sheet.PrepareConcurrentReads();
        Fill(FCurrent, sheet, row, std::min(FChunkRows, lastRow - row + 1), cols);
    }
    const int next = FCurrent.First + FCurrent.Rows;
    // A chunk cut short by a cell that failed starts nothing: its row is read cell by cell.
    if (FCurrent.Rows == 0 || FCurrent.Cut || next > lastRow)
        return;
    FChunkRows = std::min(FChunkRows * 2, maxRows);
    const int rows = std::min(FChunkRows, lastRow - next + 1);
    sheet.PrepareConcurrentReads();
    FMaking = std::async(std::launch::async, [this, &sheet, next, rows, cols] { Fill(FNext, sheet, next, rows, cols); });
}

void TXLSTextPrefetcher::Fill(TChunk &chunk, const TXLSWorksheet &sheet, int first, int rows, int cols)
{
    chunk.Sheet = &sheet;
    chunk.First = first;
    chunk.Cols = cols;
    chunk.Texts.resize(size_t(rows) * size_t(cols));
    const int threads = std::clamp(rows / kRowsPerThread, 1, kMaxThreads);
    // Each part makes the texts of its own rows, and says the first row it could not make.
    auto part = [&chunk, &sheet, first, rows, cols, threads](int index) {
        const int from = first + int(qint64(rows) * index / threads);
        const int to = first + int(qint64(rows) * (index + 1) / threads);
        TXLSFindCursor cursor;
        for (int row = from; row < to; ++row) {
            QString *out = &chunk.Texts[size_t(row - first) * size_t(cols)];
            try {
                for (int col = 0; col < cols; ++col) out[col] = sheet.GetAsFmtString(col, row, cursor);
            } catch (...) {
                return row;
            }
        }
        return to;
    };
    std::vector<std::future<int>> others;
    others.reserve(size_t(threads - 1));
    for (int index = 1; index < threads; ++index) others.push_back(std::async(std::launch::async, part, index));
    int made = part(0);
    int end = made;
    const int partEnd0 = first + int(qint64(rows) / threads);
    bool whole = made == partEnd0;
    for (int index = 1; index < threads; ++index) {
        const int partEnd = others[size_t(index - 1)].get();
        // Rows count only up to the first part that stopped early.
        if (whole) {
            end = partEnd;
            whole = partEnd == first + int(qint64(rows) * (index + 1) / threads);
        }
    }
    chunk.Rows = end - first;
    chunk.Cut = !whole;
}
