#pragma once
// Display texts of the rows a reader walks through, made ahead on worker threads. Turning a sheet's
// numbers and dates into the texts the workbook shows is most of a row's cost in the record loop;
// while the loop converts and sends one chunk of rows, the next chunk's texts are made, each chunk
// split among a few threads. A walk is a row asked for right after the row before it; any other
// request (a sample, a jump, another sheet) is answered cell by cell as before. Every text is the one
// TXLSWorksheet::GetAsFmtString gives for the cell, so a walk reads exactly what it read on one
// thread; a cell whose text cannot be made ends its chunk before its row, and that row is then read
// cell by cell, where its error comes from the cell asked for.
#include <QString>
#include <future>
#include <vector>

class TXLSWorksheet;

class TXLSTextPrefetcher {
public:
    // Threads that make one chunk's texts together.
    static constexpr int kMaxThreads = 4;
    // A walk starts with small chunks, so a short read makes few texts it does not need; each next
    // chunk is twice as big, up to this many cells.
    static constexpr int kFirstChunkRows = 64;
    static constexpr int kMaxChunkCells = 32768;
    // Sheets wider than this are read cell by cell.
    static constexpr int kMaxColumns = 1024;

    TXLSTextPrefetcher();
    ~TXLSTextPrefetcher();
    TXLSTextPrefetcher(const TXLSTextPrefetcher &) = delete;
    TXLSTextPrefetcher &operator=(const TXLSTextPrefetcher &) = delete;

    // The display text of a cell (0-based) when it was made ahead; otherwise nullptr, and the
    // caller reads the cell itself. Rows past lastRow are never made ahead: a sheet still being
    // read passes its last complete row. Only the reading thread calls it; the text stays valid
    // until the next call. (The text is shared, not moved out: the worker that made it frees it
    // when it makes the next chunk, in the heap of its own thread.)
    const QString *Find(const TXLSWorksheet &sheet, int col, int row, int lastRow);
    // Waits for the chunk being made, keeping every text made. Whatever adds rows to a sheet
    // calls it first: nothing may change the workbook while a chunk is being made.
    void Wait();
    // Waits, and forgets every text: before the workbook is read again, measured or freed.
    void Reset();

private:
    struct TChunk {
        const TXLSWorksheet *Sheet = nullptr;
        int First = 0;  // first row
        int Rows = 0;   // rows whose texts were all made
        int Cols = 0;
        bool Cut = false;  // a cell failed: the rows from its row on were not made
        std::vector<QString> Texts;
        bool Covers(const TXLSWorksheet *sheet, int row) const
        {
            return sheet == Sheet && row >= First && row < First + Rows;
        }
    };

    // Makes the chunk that starts at `row` the current one and starts making the one after it.
    void Advance(const TXLSWorksheet &sheet, int row, int lastRow);
    void TakeNext();
    static void Fill(TChunk &chunk, const TXLSWorksheet &sheet, int first, int rows, int cols);

    TChunk FCurrent;
    TChunk FNext;  // being made while FMaking is valid
    std::future<void> FMaking;
    int FChunkRows = kFirstChunkRows;
    const TXLSWorksheet *FLastSheet = nullptr;
    int FLastRow = -1;
};
