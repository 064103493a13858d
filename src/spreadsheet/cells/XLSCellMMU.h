#pragma once
// The packed cell store of one sheet. Rows are grouped in blocks of 256; each row is one byte vector
// in its block's buffer; inside a vector, cells are stored in column order in groups that share a
// two-byte header, gaps cost one byte per up to 127 empty columns, and numbers take the smallest
// form that gives back the identical double.
//
// Readers write cells row by row in ascending columns (the cheap path). A cell left of its row's
// last cell waits aside; the waiting cells are sorted and merged into their rows in one rebuild
// each before the next read, or once they are as many as an eighth of the stored bytes, so rows
// written in any order cost n log n rather than a rebuild per cell. Of two writes to one cell the
// later one wins. Columns 0 to 16,383 and rows 0 to 1,048,575; anything
// else raises an error naming the sheet and the cell.
#include "spreadsheet/cells/XLSBlockArena.h"
#include "spreadsheet/cells/XLSCellTypes.h"
#include "spreadsheet/cells/XLSFormulaHelper.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <memory>
#include <vector>

class TXmDataSST;
class TXmDataStyleSheet;

// Storage codes of a cell (the low 5 bits give the kind).
namespace XLSCellCode {
constexpr uint8_t Blank = 1;
constexpr uint8_t Int8 = 2;
constexpr uint8_t Int16 = 3;
constexpr uint8_t Int32 = 4;
constexpr uint8_t Cents = 5;        // 32-bit n meaning n / 100
constexpr uint8_t TenThousandths = 6; // 32-bit n meaning n / 10,000
constexpr uint8_t Float32 = 7;
constexpr uint8_t Double = 8;
constexpr uint8_t String16 = 9;
constexpr uint8_t String32 = 10;
constexpr uint8_t Boolean = 11;
constexpr uint8_t Error = 12;
constexpr uint8_t FormulaNumber = 20;
constexpr uint8_t FormulaString = 21;
constexpr uint8_t FormulaBoolean = 22;
constexpr uint8_t FormulaError = 23;
constexpr uint8_t WithXF = 0x40;    // a 16-bit XF index comes first in the cell
constexpr uint8_t Variable = 0x80;  // in a group header: a variable-length cell
}  // namespace XLSCellCode

// A found cell: its storage code and its bytes (the XF index when present, else the value; for a
// formula cell its length field). Valid until the next write to the store.
struct TXLSCellRef {
    uint8_t Code = 0;
    const uint8_t *Data = nullptr;
    explicit operator bool() const { return Data != nullptr; }
};

// The attributes of a row.
struct TXLSRowHeader {
    enum : uint8_t { Hidden = 1, CustomHeight = 2, Collapsed = 4, ThickTop = 8, ThickBottom = 16, Phonetic = 32 };
    uint8_t Flags = 0;
    uint16_t Style = 0;         // XF index of the row, 0 = none
    uint8_t OutlineLevel = 0;   // 0 to 7
    uint16_t Height = 300;      // twentieths of a point; 65535: the sheet's default height
};

// First and last row and column of a sheet, 0-based (-1 while unknown).
struct TXLSDimension {
    int FirstRow = -1;
    int LastRow = -1;
    int FirstCol = -1;
    int LastCol = -1;
};

class TXLSCellMMU {
public:
    TXLSCellMMU(int sheetIndex, QString sheetName, TXmDataStyleSheet *styleSheet, TXmDataSST *sst);
    ~TXLSCellMMU();
    TXLSCellMMU(const TXLSCellMMU &) = delete;
    TXLSCellMMU &operator=(const TXLSCellMMU &) = delete;

    void SetSheetName(const QString &name) { FSheetName = name; }
    const QString &SheetName() const { return FSheetName; }

    // --- writing (readers); xf 0 means the cell carries no format -------------------------------
    void AddBlank(int col, int row, int xf);
    void AddBoolean(int col, int row, int xf, bool value);
    void AddError(int col, int row, int xf, TXmCellError error);
    void AddNumber(int col, int row, int xf, double value);
    // A shared-string index; the string's use count is raised. An index outside the table raises.
    void AddStringIndex(int col, int row, int xf, int sstIndex);
    // A text given directly: shared through the string table's FindOrAdd.
    void AddString(int col, int row, int xf, QStringView text);
    // A text of this cell alone (an inline text, a formula's text result): shared like AddString while
    // its column's texts repeat often enough for sharing to save memory, else added unshared, which
    // spares a read-once import a hash look-up per text cell. Judged per column from its first
    // TextSampleSize texts.
    void AddText(int col, int row, int xf, QStringView text);
    static constexpr int TextSampleSize = 512;
    // The formula cell that Formula() describes (position, XF, result, formula part).
    TXLSFormulaHelper &Formula() { return *FFormula; }
    void StoreFormula();

    // Row attributes. SetRowStyle resets the row to the default header with the given XF;
    // WriteRowHeader sets all of them (the row's former style XF use is released).
    void SetRowStyle(int row, int xf);
    void WriteRowHeader(int row, const TXLSRowHeader &header);
    bool GetRowHeader(int row, TXLSRowHeader &header) const;

    // The dimension the file declared (readers) or CalcDimensions computed.
    TXLSDimension &Dimension() { return FDimension; }
    const TXLSDimension &Dimension() const { return FDimension; }

    void Clear();

    // --- reading ------------------------------------------------------------------------------
    TXLSCellRef FindCell(int col, int row) const;
    static TXLSCellType XLate(uint8_t code);  // "Invalid XLate code" for unknown codes
    static int GetStyleIndex(TXLSCellRef cell);
    static bool GetBoolean(TXLSCellRef cell);
    static TXmCellError GetError(TXLSCellRef cell);
    static double GetNumber(TXLSCellRef cell);      // plain numbers and number formulas
    static int GetStringIndex(TXLSCellRef cell);    // -1 unless a string cell
    QString GetString(TXLSCellRef cell) const;      // the shared string's text, else empty
    // The cell shows something: a number, a boolean, an error or a text that is not empty. A blank
    // cell shows nothing, nor does a text or a formula's text result that is "".
    bool ShowsValue(TXLSCellRef cell) const;
    static double GetFormulaNumber(TXLSCellRef cell);
    static QString GetFormulaString(TXLSCellRef cell);
    static bool GetFormulaBoolean(TXLSCellRef cell);
    static TXmCellError GetFormulaError(TXLSCellRef cell);
    static QString GetFormulaText(TXLSCellRef cell);
    static QByteArray GetFormulaTokens(TXLSCellRef cell);
    static bool IsFormulaCompiled(TXLSCellRef cell);
    void LoadFormula(TXLSCellRef cell, int col, int row);

    // Sheet walk over the rows that exist and their cells, in order.
    void BeginRows(int startRow);
    bool NextRow();
    void SeekRow(int row);
    bool NextCell();
    int CurrentRow() const { return FCurrentRow; }
    int CurrentCol() const { return FCurrentCol; }
    TXLSCellRef CurrentCell() const { return {FCellCode, FCellData}; }
    const TXLSRowHeader &CurrentRowHeader() const { return FRowHeader; }

    // The highest row that exists, -1 without rows.
    int LastRowIndex() const;
    bool IsEmpty() const { return LastRowIndex() < 0; }
    // Bytes held by the row blocks (for memory checks).
    int64_t AllocatedBytes() const;
    // The stored bytes of a row's vector (empty without one), for diagnostics.
    QByteArray RowVectorBytes(int row) const;

private:
    struct Block;
    struct FindCache;
    // A cell waiting to be merged into its row; At is its place in FPendingBytes, so it also
    // gives the write order.
    struct PendingCell {
        int Row;
        int Col;
        int32_t At;
        int32_t Size;  // bytes of a fixed cell; a variable cell's length without its length field
        uint8_t Code;
        bool Variable;
    };

    void CheckCell(int col, int row) const;
    Block &SelectBlock(int row);
    uint8_t *AddFixed(int col, int row, uint8_t code, int xf);
    uint8_t *AddVariable(int col, int row, uint8_t code, int xf, int32_t length);
    uint8_t *AddCell(int col, int row, uint8_t code, int32_t cellSize, bool variable);
    uint8_t *AddPending(int col, int row, uint8_t code, int32_t cellSize, bool variable);
    void Settle() const;
    void FlushPending();
    void MergeRow(const PendingCell *first, const PendingCell *last);
    uint8_t *ResizeVector(Block &block, int rowInBlock, int32_t at, int32_t removed, int32_t inserted);
    void CreateRowVector(Block &block, int rowInBlock);
    void UseXF(int xf);
    void ReleaseXF(int xf);
    void InvalidateFind() const;
    bool ShareTextsOf(int col);

    TXmDataSST *FSST;
    TXmDataStyleSheet *FStyleSheet;
    // A block lives in the arena too, whose chunks a big sheet takes in huge pages: a block from
    // the heap cost a page fault for every four of them.
    struct BlockDeleter {
        void operator()(Block *block) const noexcept;
    };
    TXLSBlockArena FArena;  // before the blocks: they give their memory back to it
    std::vector<std::unique_ptr<Block, BlockDeleter>> FBlocks;
    std::unique_ptr<TXLSFormulaHelper> FFormula;
    std::unique_ptr<FindCache> FFind;
    std::vector<uint8_t> FScratch;
    // Cells written left of their row's last cell, in write order, and their bytes (a variable
    // cell's with its 32-bit length first), until FlushPending merges them into their rows.
    std::vector<PendingCell> FPending;
    std::vector<uint8_t> FPendingBytes;
    size_t FPendingLimit;  // flush when this many cells wait
    TXLSDimension FDimension;
    // Per column, AddText's texts looked up in the string table and how many of them were there.
    struct TextSample {
        uint16_t Looked = 0;
        uint16_t Found = 0;
    };
    std::vector<TextSample> FTextSamples;
    int FSheetIndex;
    QString FSheetName;

    // sheet walk cursor
    int FCurrentCol = -1;
    int FCurrentRow = -1;
    int FLastRow = -1;
    TXLSRowHeader FRowHeader;
    uint8_t FCellCode = 0;
    const uint8_t *FCellData = nullptr;
    int32_t FWalkPos = 0;      // byte position of the next group in the current row vector
    int32_t FWalkGroupCol = 0; // first column of the group at FWalkPos
    int32_t FWalkInGroup = 0;  // cells of the current fixed group already handed out
};
