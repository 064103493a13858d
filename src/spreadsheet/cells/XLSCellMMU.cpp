/*
 * Keeps the cells of one sheet packed in one byte vector per row, with the vectors of 256
 * neighbouring rows sharing a block's buffer. Add calls pick the smallest storage form and append
 * at the row's end; a cell left of that end waits in FPending until FlushPending merges it into
 * its row. Reads by position (FindCell) settle waiting cells first, then hand out a code and a
 * pointer into the buffer, which the static getters decode. A walk goes through BeginRows, NextRow
 * and NextCell in that order. Pointers into the store hold only until the next write.
 */
#include "spreadsheet/cells/XLSCellMMU.h"

#include "frame/base/UException.h"
#include "spreadsheet/cells/XmDataSST.h"
#include "spreadsheet/cells/XmDataStyleSheet.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

// Row vector: [ColumnCount u16][LastGroupOffset u32][row header 6 bytes][groups...]
// Group: skip byte 0x80 + n (n empty columns, 1..127); fixed [count][code][count cells];
// variable [1][code | 0x80][length u32][length bytes].
namespace {

// Row 1000 lives in block 3 (1000 / 256) at slot 232 (1000 % 256).
constexpr int RowsPerBlock = 256;
// Two bytes of column count, four of last group offset and six of row header make 12, so a row's
// first group or skip byte sits at offset 12.
constexpr int32_t VectorHeaderSize = 12;
constexpr int32_t RowHeaderAt = 6;
// The top bit of a group's first byte tells a skip byte from a cell count, which leaves seven bits
// for either number. A count of 128 would be read as a skip.
constexpr int MaxGroupCells = 127;
constexpr int32_t VariableHeaderSize = 6;
// Cells that wait to be merged into their rows before the first flush (see FlushPending).
constexpr size_t MinPendingLimit = 65536;

template <typename T>
T Read(const uint8_t *p)
{
    // Fields follow each other without padding, so a value may lie at an odd address; copying the
    // bytes avoids a misaligned access. The bytes are in the machine's own order.
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename T>
void Write(uint8_t *p, T v)
{
    std::memcpy(p, &v, sizeof v);
}

// Bytes of a fixed cell's value by storage code (without the XF index).
constexpr std::array<int8_t, 32> MakeValueSizes()
{
    std::array<int8_t, 32> s{};
    // Codes left at -1 have no fixed size. The formula codes are among them, as their cells carry
    // a length of their own, and FixedCellSize raises an error for them.
    for (auto &v : s) v = -1;
    s[XLSCellCode::Blank] = 0;
    s[XLSCellCode::Int8] = 1;
    s[XLSCellCode::Int16] = 2;
    s[XLSCellCode::Int32] = 4;
    s[XLSCellCode::Cents] = 4;
    s[XLSCellCode::TenThousandths] = 4;
    s[XLSCellCode::Float32] = 4;
    s[XLSCellCode::Double] = 8;
    s[XLSCellCode::String16] = 2;
    s[XLSCellCode::String32] = 4;
    s[XLSCellCode::Boolean] = 1;
    s[XLSCellCode::Error] = 1;
    return s;
}
constexpr std::array<int8_t, 32> ValueSizes = MakeValueSizes();

[[noreturn]] [[gnu::cold]] [[gnu::noinline]] void InvalidCode()
{
    throw Exception(QStringLiteral("Invalid XLate code"));
}

// Runs for every cell written or found: small enough to be inlined, with the error out of line.
inline int FixedCellSize(uint8_t code)
{
    // The mask strips the flag bits, so the index stays within the 32 entries whatever byte comes
    // in.
    const int size = ValueSizes[code & 0x1F];
    if (size < 0) InvalidCode();
    return size + ((code & XLSCellCode::WithXF) ? 2 : 0);
}

bool IsFormulaCode(uint8_t code)
{
    const uint8_t kind = code & 0x1F;
    return kind >= XLSCellCode::FormulaNumber && kind <= XLSCellCode::FormulaError;
}

// Finds the length of a row without walking it, from the last group alone. With the last group at
// 12 holding three Int16 cells without a format, the end is 12 + 2 + 3 * 2 = 20. The header must
// therefore describe the groups whenever this is called.
int32_t VectorEnd(const uint8_t *vec)
{
    const uint16_t columns = Read<uint16_t>(vec);
    const int32_t last = Read<int32_t>(vec + 2);
    // In a row without cells the last group offset points at the place where the first group will
    // go, so there is nothing there to read yet.
    if (columns == 0) return VectorHeaderSize;
    const uint8_t count = vec[last];
    const uint8_t code = vec[last + 1];
    if (code & XLSCellCode::Variable) return last + VariableHeaderSize + Read<int32_t>(vec + last + 2);
    return last + 2 + count * FixedCellSize(code);
}

// The number in the smallest storage that gives back the identical double.
uint8_t EncodeNumber(double x, uint8_t *value)
{
    // An integer form would lose the sign of negative zero, and converting NaN or an infinity to
    // an integer is undefined, so these go straight to Double.
    const bool negativeZero = x == 0 && std::signbit(x);
    if (!std::isfinite(x) || negativeZero) {
        Write<double>(value, x);
        return XLSCellCode::Double;
    }
    // Whole numbers take the narrowest integer that holds them: 100 needs one byte, 1000 two,
    // 100000 four. One outside the int32 range, such as 3000000000, falls through to Double.
    if (std::trunc(x) == x) {
        if (x >= -128 && x <= 127) {
            value[0] = uint8_t(int8_t(x));
            return XLSCellCode::Int8;
        }
        if (x >= -32768 && x <= 32767) {
            Write<int16_t>(value, int16_t(x));
            return XLSCellCode::Int16;
        }
        if (x >= double(std::numeric_limits<int32_t>::min()) && x <= double(std::numeric_limits<int32_t>::max())) {
            Write<int32_t>(value, int32_t(x));
            return XLSCellCode::Int32;
        }
    } else if (std::fabs(x) < 2.0e7) {
        // 12.34 becomes 1234, and since 1234 / 100 gives the same double back, four bytes do
        // instead of eight. The limit of 2.0e7 keeps the product within 2.0e9, which fits an
        // int32.
        const double cents = std::round(x * 100);
        if (cents / 100 == x) {
            Write<int32_t>(value, int32_t(cents));
            return XLSCellCode::Cents;
        }
        // 0.1234 fails as cents (12 / 100 is 0.12) but passes here as 1234. The tighter limit of
        // 2.0e5 again keeps the product within 2.0e9, and it is tested before the conversion to
        // int32.
        const double tenThousandths = std::round(x * 10000);
        if (std::fabs(x) < 2.0e5 && tenThousandths / 10000 == x) {
            Write<int32_t>(value, int32_t(tenThousandths));
            return XLSCellCode::TenThousandths;
        }
    }
    Write<double>(value, x);
    return XLSCellCode::Double;
}

// The parts of a stored formula cell. data points at its length field.
struct FormulaView {
    // The low five bits hold the formula type; the flags HasArea and HasTableInputs tell which
    // optional parts follow the formula.
    uint8_t Flags = 0;
    uint8_t Options = 0;
    int XF = 0;
    const uint8_t *Result = nullptr;
    uint8_t ResultKind = 0;  // storage kind 20..23
    uint8_t PartKind = 0;    // 0 UTF-16 text, 1 one-byte text, 254 none, 255 tokens
    // Counts characters for both text kinds but bytes for tokens, so UTF-16 text takes twice this
    // many bytes.
    int32_t PartLength = 0;
    const uint8_t *Part = nullptr;
    const uint8_t *Area = nullptr;
    const uint8_t *Table = nullptr;
};

constexpr uint8_t PartUtf16 = 0;
constexpr uint8_t PartLatin1 = 1;
constexpr uint8_t PartNone = 254;
constexpr uint8_t PartTokens = 255;

// A string result is a four-byte character count and then UTF-16 text, so "abc" takes 4 + 6 = 10
// bytes.
int32_t ResultSize(uint8_t kind, const uint8_t *result)
{
    switch (kind) {
    case XLSCellCode::FormulaNumber: return 8;
    case XLSCellCode::FormulaString: return 4 + 2 * Read<int32_t>(result);
    default: return 1;
    }
}

// Walks the cell in the order StoreFormula writes it: length, flags, options, format if any,
// result, part length, part kind, part, area, table inputs. Most places depend on the sizes before
// them, so the two methods must change together. The pointers in the view lead into the cell
// itself and live no longer than it does.
FormulaView ParseFormula(TXLSCellRef cell)
{
    FormulaView v;
    const uint8_t *p = cell.Data + 4;
    v.Flags = *p++;
    v.Options = *p++;
    if (cell.Code & XLSCellCode::WithXF) {
        v.XF = Read<uint16_t>(p);
        p += 2;
    }
    v.ResultKind = cell.Code & 0x1F;
    v.Result = p;
    p += ResultSize(v.ResultKind, p);
    v.PartLength = Read<int32_t>(p);
    v.PartKind = p[4];
    v.Part = p + 5;
    p = v.Part + (v.PartKind == PartUtf16 ? 2 * v.PartLength : v.PartKind == PartNone ? 0 : v.PartLength);
    if (v.Flags & TXLSFormulaHelper::HasArea) {
        v.Area = p;
        p += 16;
    }
    if (v.Flags & TXLSFormulaHelper::HasTableInputs) v.Table = p;
    return v;
}

QString ReadUtf16(const uint8_t *p, int32_t length)
{
    QString text(length, Qt::Uninitialized);
    std::memcpy(text.data(), p, size_t(length) * 2);
    return text;
}

}  // namespace

// One growing buffer for up to 256 rows. Offsets gives the start of each row's vector in it, or -1
// for a row that was never written; the vectors may lie in any order.
struct TXLSCellMMU::Block {
    using Bytes = std::vector<uint8_t, TXLSArenaAllocator<uint8_t>>;
    Bytes Data;
    std::array<int32_t, RowsPerBlock> Offsets;
    int32_t Abandoned = 0;  // bytes of vectors that moved to the buffer's end and left their old place
    explicit Block(TXLSBlockArena &arena) : Data(TXLSArenaAllocator<uint8_t>(&arena)) { Offsets.fill(-1); }

    // Grows the buffer by `bytes` (uninitialised content) with doubling capacity, so that a row
    // written cell by cell costs amortised constant time.
    void Grow(size_t bytes)
    {
        // Growing may move the buffer, so a pointer into Data taken before this call must be
        // fetched again afterwards.
        const size_t need = Data.size() + bytes;
        if (need > Data.capacity()) Data.reserve(std::max(need, Data.capacity() * 2));
        Data.resize(need);
    }

    // Drops the abandoned places once they make up half the buffer. The row being resized is
    // not consistent yet, so its length comes from the caller.
    void CompactIfWasteful(int resizedRow, int32_t resizedLength)
    {
        // With 10000 bytes in the buffer, compaction starts at 5000 abandoned ones. Below 4096
        // abandoned bytes the copying is not started at all.
        if (Abandoned < 4096 || size_t(Abandoned) * 2 < Data.size()) return;
        Bytes packed(Data.get_allocator());
        packed.reserve(Data.size() - size_t(Abandoned));
        for (int32_t &offset : Offsets) {
            if (offset < 0) continue;
            const uint8_t *vec = Data.data() + offset;
            // When MergeRow replaces a whole row, its new place still holds uninitialised bytes at
            // this moment, and VectorEnd would take a length from them.
            const int32_t length = &offset == &Offsets[size_t(resizedRow)] ? resizedLength : VectorEnd(vec);
            offset = int32_t(packed.size());
            packed.insert(packed.end(), vec, vec + length);
        }
        Data.swap(packed);
        Abandoned = 0;
    }
};

void TXLSCellMMU::BlockDeleter::operator()(Block *block) const noexcept
{
    // The arena pointer is kept in the allocator inside Data, so it must be taken out before the
    // destructor runs. The destructor returns the buffer to the arena; the block's own storage
    // goes back after it.
    TXLSBlockArena *arena = block->Data.get_allocator().Arena();
    block->~Block();
    arena->Release(block, sizeof(Block));
}

// Where the last FindCell ended, so a walk along a row does not start from its first group again.
struct TXLSCellMMU::FindCache {
    // -1 matches no row and so marks the cache as empty. GroupPos is an offset within the row's
    // vector, and GroupCol is the column of that group's first cell.
    int Row = -1;
    int32_t GroupPos = 0;
    int GroupCol = 0;
};

TXLSCellMMU::TXLSCellMMU(int sheetIndex, QString sheetName, TXmDataStyleSheet *styleSheet, TXmDataSST *sst)
    : FSST(sst), FStyleSheet(styleSheet), FFormula(std::make_unique<TXLSFormulaHelper>()),
      FFind(std::make_unique<FindCache>()), FPendingLimit(MinPendingLimit), FSheetIndex(sheetIndex), FSheetName(std::move(sheetName))
{
}

// Defined here because Block and FindCache are complete types only in this file, and destroying
// the members needs them complete.
TXLSCellMMU::~TXLSCellMMU() = default;

void TXLSCellMMU::Clear()
{
    // Blocks go before the arena is reset, since their deleter still hands memory back to it.
    FBlocks.clear();
    FArena.Reset();
    FScratch.clear();
    FScratch.shrink_to_fit();
    FPending = {};
    FPendingBytes = {};
    FPendingLimit = MinPendingLimit;
    InvalidateFind();
    FDimension = TXLSDimension();
    FTextSamples = {};
    FCurrentCol = -1;
    FCurrentRow = -1;
    FLastRow = -1;
    FCellCode = 0;
    FCellData = nullptr;
}

// Every write that may shift groups calls this first, as a remembered group position would
// otherwise point into the middle of other data. Resetting the row is enough, because FindCell
// compares it before using the rest.
void TXLSCellMMU::InvalidateFind() const
{
    FFind->Row = -1;
}

void TXLSCellMMU::CheckCell(int col, int row) const
{
    if (col < 0 || col > XLSMaxColumn || row < 0 || row > XLSMaxRow)
        throw Exception(QStringLiteral("Cell at column %1, row %2 of sheet \"%3\" lies outside the sheet "
                                       "(columns 0 to %4, rows 0 to %5)")
                            .arg(col).arg(row).arg(FSheetName).arg(XLSMaxColumn).arg(XLSMaxRow));
}

void TXLSCellMMU::UseXF(int xf)
{
    // A store without a style sheet keeps format indexes in its cells but counts no uses.
    if (FStyleSheet) FStyleSheet->UseXF(xf);
}

void TXLSCellMMU::ReleaseXF(int xf)
{
    if (FStyleSheet) FStyleSheet->ReleaseXF(xf);
}

TXLSCellMMU::Block &TXLSCellMMU::SelectBlock(int row)
{
    // All blocks up to the wanted one are created, so a first write to row 600 makes blocks 0, 1
    // and 2. Blocks passed over this way stay without data, which NextRow uses to skip them.
    const size_t index = size_t(row) / RowsPerBlock;
    if (FBlocks.size() <= index) {
        // Readers leave a block behind for good when they reach the next one: give back the
        // growth reserve of the block that was the last so far, unless it is small (giving it
        // back copies the whole block).
        size_t lastSize = 0;
        if (!FBlocks.empty()) {
            Block::Bytes &last = FBlocks.back()->Data;
            lastSize = last.size();
            if (last.capacity() - last.size() > last.size() / 8) last.shrink_to_fit();
        }
        while (FBlocks.size() <= index) {
            // room first, so the push below cannot fail and leak the block; doubling, as a push would
            if (FBlocks.size() == FBlocks.capacity()) FBlocks.reserve(2 * FBlocks.capacity() + 16);
            // The block is built in place in arena memory, which is why BlockDeleter destroys it
            // by hand instead of using delete.
            FBlocks.emplace_back(new (FArena.Allocate(sizeof(Block))) Block(FArena));
        }
        // Rows of a sheet are much alike, so the next block is about as big as the last: taking
        // that room at once spares the copies of growing there by doubling.
        if (lastSize > 0) FBlocks.back()->Data.reserve(lastSize + lastSize / 16);
    }
    return *FBlocks[index];
}

void TXLSCellMMU::CreateRowVector(Block &block, int rowInBlock)
{
    const size_t at = block.Data.size();
    block.Grow(VectorHeaderSize);
    uint8_t *vec = block.Data.data() + at;
    Write<uint16_t>(vec, 0);
    // No group exists yet; the offset names the spot right behind the header so that the first
    // append finds its place.
    Write<int32_t>(vec + 2, VectorHeaderSize);
    const TXLSRowHeader defaults;
    vec[RowHeaderAt] = defaults.Flags;
    Write<uint16_t>(vec + RowHeaderAt + 1, defaults.Style);
    vec[RowHeaderAt + 3] = defaults.OutlineLevel;
    Write<uint16_t>(vec + RowHeaderAt + 4, defaults.Height);
    block.Offsets[size_t(rowInBlock)] = int32_t(at);
    // The new row header counts as a use of format 0. WriteRowHeader gives a use back before it
    // sets another style, so the two must stay paired.
    UseXF(0);
}

// Replaces `removed` bytes at position `at` of the row's vector by `inserted` bytes (uninitialised).
// Answers the vector's new address.
uint8_t *TXLSCellMMU::ResizeVector(Block &block, int rowInBlock, int32_t at, int32_t removed, int32_t inserted)
{
    const int32_t vectorStart = block.Offsets[size_t(rowInBlock)];
    const int32_t delta = inserted - removed;
    // Measured from the header as it stands, so callers may update the column count and last group
    // offset only after this method returns.
    const int32_t length = VectorEnd(block.Data.data() + vectorStart);
    const bool atBufferEnd = size_t(vectorStart) + size_t(length) == block.Data.size();
    if (delta == 0) return block.Data.data() + vectorStart;
    if (atBufferEnd) {
        // Rows are mostly written in order, so the row grows at the end of its block's buffer.
        const size_t tail = size_t(length - at - removed);
        // When growing, room must exist before the tail moves right; when shrinking, the tail must
        // move left before the end is cut off. The row's address is taken after Grow, which may
        // have moved the buffer.
        if (delta > 0) block.Grow(size_t(delta));
        uint8_t *vec = block.Data.data() + vectorStart;
        if (tail > 0) std::memmove(vec + at + inserted, vec + at + removed, tail);
        if (delta < 0) block.Data.resize(block.Data.size() - size_t(-delta));
        return block.Data.data() + vectorStart;
    }
    if (delta < 0) {
        // Shrinking closes the hole at once instead of abandoning it, so the start of each row
        // behind this one moves down by the same amount.
        block.Data.erase(block.Data.begin() + qsizetype(size_t(vectorStart) + size_t(at + inserted)),
                         block.Data.begin() + qsizetype(size_t(vectorStart) + size_t(at + removed)));
        for (int32_t &offset : block.Offsets)
            if (offset > vectorStart) offset += delta;
        return block.Data.data() + vectorStart;
    }
    // A row in the middle of the buffer (its header came early, or it is written out of order)
    // moves to the end, where its further cells are appended; the old place is left behind.
    const int32_t newStart = int32_t(block.Data.size());
    block.Grow(size_t(length + delta));
    // Both addresses are taken after Grow. A 20-byte row at offset 0 of a 100-byte buffer that
    // gains 4 bytes is copied to offset 100 with a length of 24, and its old 20 bytes count as
    // abandoned.
    uint8_t *from = block.Data.data() + vectorStart;
    uint8_t *to = block.Data.data() + newStart;
    std::memcpy(to, from, size_t(at));
    std::memcpy(to + at + inserted, from + at + removed, size_t(length - at - removed));
    block.Offsets[size_t(rowInBlock)] = newStart;
    block.Abandoned += length;
    block.CompactIfWasteful(rowInBlock, length + delta);
    // Compaction may have moved the row once more, so its start is read from Offsets again.
    return block.Data.data() + block.Offsets[size_t(rowInBlock)];
}

// Makes room for one cell and answers where its bytes go. For a fixed cell that is the format
// index or value; for a variable cell it is the length field, already filled in. The caller must
// write the content before it touches the store again.
uint8_t *TXLSCellMMU::AddCell(int col, int row, uint8_t code, int32_t cellSize, bool variable)
{
    CheckCell(col, row);
    InvalidateFind();
    Block &block = SelectBlock(row);
    const int r = row % RowsPerBlock;
    if (block.Offsets[size_t(r)] < 0) CreateRowVector(block, r);
    uint8_t *vec = block.Data.data() + block.Offsets[size_t(r)];
    const int columns = Read<uint16_t>(vec);
    // This also catches a second write to an existing cell, including the row's last one. The
    // older cell stays in the row until the merge replaces it.
    if (col < columns) return AddPending(col, row, code, cellSize, variable);

    const int32_t end = VectorEnd(vec);
    const int32_t groupSize = variable ? VariableHeaderSize + cellSize : 2 + cellSize;
    // A neighbour with the very same code, format flag included, joins the last group and costs
    // only its own bytes. The test for columns > 0 keeps an empty row from having a group header
    // read that is not there.
    if (!variable && col == columns && columns > 0) {
        const int32_t last = Read<int32_t>(vec + 2);
        if (vec[last + 1] == code && vec[last] < MaxGroupCells) {
            vec = ResizeVector(block, r, end, 0, cellSize);
            ++vec[last];
            Write<uint16_t>(vec, uint16_t(col + 1));
            return vec + end;
        }
    }
    // Writing column 300 into a row that ends at column 2 leaves a gap of 297 columns, which takes
    // (297 + 126) / 127 = 3 skip bytes of 127, 127 and 43: 0xFF, 0xFF, 0xAB.
    const int gap = col - columns;
    const int skipBytes = (gap + MaxGroupCells - 1) / MaxGroupCells;
    vec = ResizeVector(block, r, end, 0, skipBytes + groupSize);
    uint8_t *p = vec + end;
    for (int left = gap; left > 0; left -= MaxGroupCells) *p++ = uint8_t(0x80 + (left >= MaxGroupCells ? MaxGroupCells : left));
    const int32_t groupAt = int32_t(p - vec);
    if (variable) {
        p[0] = 1;
        p[1] = uint8_t(code | XLSCellCode::Variable);
        Write<int32_t>(p + 2, cellSize);
    } else {
        p[0] = 1;
        p[1] = code;
    }
    Write<uint16_t>(vec, uint16_t(col + 1));
    // The offset must lead to the group itself and not to the skip bytes in front of it, since
    // VectorEnd reads a count and a code there.
    Write<int32_t>(vec + 2, groupAt);
    return variable ? p + 2 : p + 2;
}

// A cell left of the row's last cell waits aside: rebuilding the row for each such cell would cost
// a row written backwards time in the square of its length.
uint8_t *TXLSCellMMU::AddPending(int col, int row, uint8_t code, int32_t cellSize, bool variable)
{
    // A flush empties FPendingBytes, so running it after the new place was reserved would discard
    // that place before the caller had filled it.
    if (FPending.size() >= FPendingLimit) FlushPending();  // before handing out the new cell's place
    const size_t at = FPendingBytes.size();
    FPendingBytes.resize(at + size_t(cellSize) + (variable ? 4 : 0));
    // The place is kept as an offset because FPendingBytes may move as it grows. Each waiting cell
    // takes at least one byte, so the offsets rise with each write and also record the write
    // order.
    FPending.push_back({row, col, int32_t(at), cellSize, code, variable});
    uint8_t *p = FPendingBytes.data() + at;
    if (variable) Write<int32_t>(p, cellSize);
    return p;
}

void TXLSCellMMU::Settle() const
{
    // Reads see the waiting cells in their rows. The store itself is never a const object.
    if (!FPending.empty()) const_cast<TXLSCellMMU *>(this)->FlushPending();
}

void TXLSCellMMU::FlushPending()
{
    // By row, then column, then write order, so that the last write to a cell comes last.
    std::sort(FPending.begin(), FPending.end(), [](const PendingCell &a, const PendingCell &b) {
        // std::sort does not keep equal elements in order, so the offset has to settle which write
        // to the same cell came last.
        return a.Row != b.Row ? a.Row < b.Row : a.Col != b.Col ? a.Col < b.Col : a.At < b.At;
    });
    InvalidateFind();
    const PendingCell *end = FPending.data() + FPending.size();
    for (const PendingCell *first = FPending.data(); first != end;) {
        const PendingCell *last = first;
        while (last != end && last->Row == first->Row) ++last;
        MergeRow(first, last);
        first = last;
    }
    FPending.clear();
    FPendingBytes.clear();
    // A flush rebuilds at most every stored row, so waiting for an eighth of the stored bytes
    // keeps its cost a constant per waiting cell.
    size_t stored = 0;
    for (const auto &block : FBlocks) stored += block->Data.size();
    // With 8,000,000 stored bytes the next flush comes at 1,000,000 waiting cells. Up to 524,288
    // stored bytes the minimum of 65536 applies.
    FPendingLimit = std::max(MinPendingLimit, stored / 8);
}

// Merges the waiting cells [first, last) of one row, sorted by column and write order, with the
// row's stored cells in one pass, and writes the row again: runs of one fixed code in
// consecutive columns share a group of up to 127 cells, gaps become skip bytes. A cell that is
// written again gives back its format's use.
void TXLSCellMMU::MergeRow(const PendingCell *first, const PendingCell *last)
{
    struct Cell {
        int Col = 0;
        uint8_t Code = 0;
        bool Variable = false;
        int32_t Size = 0;
        // The pointer leads into the row's old vector or into FPendingBytes, so neither may change
        // until the whole row has been encoded into FScratch.
        const uint8_t *Data = nullptr;  // fixed: the cell's bytes; variable: its length field
    };
    Block &block = SelectBlock(first->Row);
    const int r = first->Row % RowsPerBlock;
    // The row is sure to exist: a cell waits only if its row already had a column to the right of
    // it or at the same place.
    const uint8_t *vec = block.Data.data() + block.Offsets[size_t(r)];
    const int32_t oldEnd = VectorEnd(vec);

    // The stored cells, one at a time, in column order.
    int32_t readPos = VectorHeaderSize;
    int readCol = 0;
    int inGroup = 0;
    auto nextStored = [&](Cell &cell) {
        while (readPos < oldEnd) {
            const uint8_t b = vec[readPos];
            if (b & 0x80) {
                readCol += b & 0x7F;
                ++readPos;
                continue;
            }
            const uint8_t code = vec[readPos + 1];
            if (code & XLSCellCode::Variable) {
                const int32_t length = Read<int32_t>(vec + readPos + 2);
                cell = {readCol++, uint8_t(code & 0x7F), true, length, vec + readPos + 2};
                readPos += VariableHeaderSize + length;
                return true;
            }
            const int size = FixedCellSize(code);
            // readPos stays on the group while inGroup counts its cells handed out; only when all
            // are out does the position move on to the next group.
            if (inGroup < b) {
                cell = {readCol++, code, false, size, vec + readPos + 2 + inGroup * size};
                ++inGroup;
                return true;
            }
            readPos += 2 + b * size;
            inGroup = 0;
        }
        return false;
    };
    // Waiting cells already counted their format when they were added, so a dropped one gives its
    // use back just like a replaced stored one. Formulas keep the index behind their flags, other
    // cells in their first two bytes.
    auto release = [this](const Cell &cell) {
        if (cell.Code & XLSCellCode::WithXF)
            ReleaseXF(cell.Variable && IsFormulaCode(cell.Code) ? ParseFormula({cell.Code, cell.Data}).XF
                                                                : Read<uint16_t>(cell.Data));
    };

    // Encode into the scratch buffer: header, then groups with gaps as skip bytes.
    auto ensure = [this](size_t need) {
        if (FScratch.size() < need) FScratch.resize(std::max(need, FScratch.size() + 65535));
    };
    ensure(size_t(oldEnd));
    // The copy carries the row header over. The column count and last group offset that come with
    // it are old and are replaced once all cells are written.
    std::memcpy(FScratch.data(), vec, VectorHeaderSize);
    size_t pos = VectorHeaderSize;
    int32_t lastGroup = VectorHeaderSize;
    int nextCol = 0;  // the column after the last one written
    auto put = [&](const Cell &cell) {
        const int gap = cell.Col - nextCol;
        const size_t cellBytes = size_t(cell.Size) + (cell.Variable ? 4 : 0);
        // gap / 127 + 1 is never less than the skip bytes needed, and the 2 covers count and code.
        // The buffer may move here, so its address is taken only afterwards.
        ensure(pos + size_t(gap / MaxGroupCells + 1) + 2 + cellBytes);
        uint8_t *out = FScratch.data();
        // Stored cells in columns 0, 1 and 3 and a waiting cell in column 2, all of one code, end
        // up as a single group of four; for Int8 without formats the groups shrink from 8 bytes to
        // 6.
        if (gap == 0 && !cell.Variable && nextCol > 0 && out[lastGroup + 1] == cell.Code
            && out[lastGroup] < MaxGroupCells) {
            ++out[lastGroup];
        } else {
            for (int left = gap; left > 0; left -= MaxGroupCells)
                out[pos++] = uint8_t(0x80 + std::min(left, MaxGroupCells));
            lastGroup = int32_t(pos);
            out[pos++] = 1;
            out[pos++] = cell.Variable ? uint8_t(cell.Code | XLSCellCode::Variable) : cell.Code;
        }
        std::memcpy(out + pos, cell.Data, cellBytes);
        pos += cellBytes;
        nextCol = cell.Col + 1;
    };

    Cell stored;
    bool haveStored = nextStored(stored);
    for (const PendingCell *p = first; p != last; ++p) {
        const bool variable = p->Variable;
        const Cell waiting{p->Col, p->Code, variable, p->Size, FPendingBytes.data() + p->At};
        // Of several waiting writes to one column only the last is stored, since they are sorted
        // by write order.
        if (p + 1 != last && p[1].Col == p->Col) {  // written again later
            release(waiting);
            continue;
        }
        for (; haveStored && stored.Col < waiting.Col; haveStored = nextStored(stored)) put(stored);
        // A waiting cell is newer than the stored one in its column, so the stored one is dropped
        // and gives back its format.
        if (haveStored && stored.Col == waiting.Col) {
            release(stored);
            haveStored = nextStored(stored);
        }
        put(waiting);
    }
    for (; haveStored; haveStored = nextStored(stored)) put(stored);

    uint8_t *out = FScratch.data();
    Write<uint16_t>(out, uint16_t(nextCol));
    Write<int32_t>(out + 2, lastGroup);
    // The end derived from the new header must equal the number of bytes written. The check comes
    // before the old row is touched, so a mismatch leaves that row as it was.
    if (VectorEnd(out) != int32_t(pos)) throw Exception(QStringLiteral("Rebuild ex mem error"));

    // The whole old vector is exchanged, header included. From here on vec and the stored cells'
    // pointers may be stale, so the content comes from FScratch alone.
    uint8_t *newVec = ResizeVector(block, r, 0, oldEnd, int32_t(pos));
    std::memcpy(newVec, FScratch.data(), pos);
}

uint8_t *TXLSCellMMU::AddFixed(int col, int row, uint8_t code, int xf)
{
    // An index that does not fit the two-byte field falls back to format 0. Format 0 is then left
    // out of the cell, which saves two bytes, except for blanks: they have no value, so the index
    // is all they store.
    if (xf < 0 || xf > 0xFFFF) xf = 0;
    const bool withXF = xf != 0 || (code & 0x1F) == XLSCellCode::Blank;
    if (withXF) code |= XLSCellCode::WithXF;
    // The format is counted only after this call, so a cell rejected for its position leaves the
    // counts alone.
    uint8_t *p = AddCell(col, row, code, FixedCellSize(code), false);
    if (withXF) {
        Write<uint16_t>(p, uint16_t(xf));
        if (xf != 0) UseXF(xf);
        p += 2;
    }
    return p;
}

void TXLSCellMMU::AddBlank(int col, int row, int xf)
{
    AddFixed(col, row, XLSCellCode::Blank, xf);
}

void TXLSCellMMU::AddBoolean(int col, int row, int xf, bool value)
{
    *AddFixed(col, row, XLSCellCode::Boolean, xf) = value ? 1 : 0;
}

void TXLSCellMMU::AddError(int col, int row, int xf, TXmCellError error)
{
    *AddFixed(col, row, XLSCellCode::Error, xf) = uint8_t(error);
}

void TXLSCellMMU::AddNumber(int col, int row, int xf, double value)
{
    uint8_t bytes[8];
    // The value is encoded into a local buffer first, because its code decides how much room
    // AddFixed asks for. AddFixed sets the format flag in its own copy, so this code still indexes
    // ValueSizes directly.
    const uint8_t code = EncodeNumber(value, bytes);
    uint8_t *p = AddFixed(col, row, code, xf);
    std::memcpy(p, bytes, size_t(ValueSizes[code]));
}

void TXLSCellMMU::AddStringIndex(int col, int row, int xf, int sstIndex)
{
    // The position is tested before the reference is taken, so a rejected cell does not leave the
    // string counted. The index is then held in two bytes up to 65535 and in four above that.
    CheckCell(col, row);
    if (sstIndex < 0 || sstIndex >= FSST->Count())
        throw Exception(QStringLiteral("Shared string %1 of the cell at column %2, row %3 of sheet \"%4\" does not "
                                       "exist (the table holds %5)")
                            .arg(sstIndex).arg(col).arg(row).arg(FSheetName).arg(FSST->Count()));
    FSST->Reference(sstIndex);
    if (sstIndex > 0xFFFF) Write<int32_t>(AddFixed(col, row, XLSCellCode::String32, xf), sstIndex);
    else Write<uint16_t>(AddFixed(col, row, XLSCellCode::String16, xf), uint16_t(sstIndex));
}

void TXLSCellMMU::AddString(int col, int row, int xf, QStringView text)
{
    CheckCell(col, row);
    AddStringIndex(col, row, xf, FSST->FindOrAdd(text));
}

void TXLSCellMMU::AddText(int col, int row, int xf, QStringView text)
{
    CheckCell(col, row);
    // Once a column's sample shows too few repeats, its texts enter the table without a look-up,
    // and equal texts may then have different indexes.
    if (!ShareTextsOf(col)) {
        AddStringIndex(col, row, xf, FSST->AddUnshared(text));
        return;
    }
    TextSample &sample = FTextSamples[size_t(col)];
    const int before = FSST->Count();
    const int index = FSST->FindOrAdd(text);
    if (sample.Looked < TextSampleSize) {
        ++sample.Looked;
        // An unchanged table size means FindOrAdd met a text that was already there.
        if (FSST->Count() == before) ++sample.Found;
    }
    AddStringIndex(col, row, xf, index);
}

// A column keeps sharing its texts when at least a quarter of its first texts were already in the
// table: below that, the look-up costs more time than the memory it saves.
bool TXLSCellMMU::ShareTextsOf(int col)
{
    // Growing the list may move it, so AddText takes its reference to the sample only after this
    // call.
    if (FTextSamples.size() <= size_t(col)) FTextSamples.resize(size_t(col) + 1);
    const TextSample &sample = FTextSamples[size_t(col)];
    // Of 100 sampled texts, 25 found would keep sharing and 24 would not (96 < 100). The counts
    // stop changing once the sample is full, so the decision then stands until Clear.
    return sample.Looked < TextSampleSize || sample.Found * 4 >= sample.Looked;
}

// Writes the formula held in FFormula, position included, as one variable cell. The caller must
// have filled the helper beforehand; LoadFormula is the way back.
void TXLSCellMMU::StoreFormula()
{
    const TXLSFormulaHelper &f = *FFormula;
    uint8_t code;
    int32_t resultSize;
    switch (f.ResultKind()) {
    case TXLSFormulaHelper::frNumber: code = XLSCellCode::FormulaNumber; resultSize = 8; break;
    case TXLSFormulaHelper::frString: code = XLSCellCode::FormulaString; resultSize = 4 + 2 * int32_t(f.String().size()); break;
    case TXLSFormulaHelper::frBoolean: code = XLSCellCode::FormulaBoolean; resultSize = 1; break;
    case TXLSFormulaHelper::frError: code = XLSCellCode::FormulaError; resultSize = 1; break;
    default: throw Exception(QStringLiteral("Invalid formula cell type"));
    }
    int xf = f.XF();
    if (xf < 0 || xf > 0xFFFF) xf = 0;
    if (xf != 0) code |= XLSCellCode::WithXF;

    uint8_t partKind = PartNone;
    int32_t partLength = 0;
    int32_t partBytes = 0;
    if (f.HasTokensPart()) {
        partKind = PartTokens;
        partLength = int32_t(f.Tokens().size());
        partBytes = partLength;
    } else if (f.HasText()) {
        bool oneByte = true;
        // A single character above 255 makes the whole text take two bytes per character.
        for (QChar c : f.FormulaText()) oneByte = oneByte && c.unicode() < 256;
        partKind = oneByte ? PartLatin1 : PartUtf16;
        partLength = int32_t(f.FormulaText().size());
        partBytes = oneByte ? partLength : 2 * partLength;
    }
    // This sum must match exactly what is written below, since later cells are found through it. A
    // numeric result with the text "A1+B1" and no format, area or table inputs gives 1 + 1 + 8 + 4
    // + 1 + 5 = 20.
    const int32_t length = 1 + 1 + (xf ? 2 : 0) + resultSize + 4 + 1 + partBytes + (f.HasAreaPart() ? 16 : 0)
                           + (f.HasTableInputsPart() ? 17 : 0);

    // AddCell has already written the length field, so writing starts four bytes further on.
    uint8_t *p = AddCell(f.Col(), f.Row(), code, length, true) + 4;
    *p++ = uint8_t(f.FormulaType() & 0x1F) | (f.HasAreaPart() ? TXLSFormulaHelper::HasArea : 0)
           | (f.HasTableInputsPart() ? TXLSFormulaHelper::HasTableInputs : 0);
    *p++ = f.OptionFlags();
    if (xf) {
        Write<uint16_t>(p, uint16_t(xf));
        p += 2;
        UseXF(xf);
    }
    switch (code & 0x1F) {
    case XLSCellCode::FormulaNumber: Write<double>(p, f.Number()); break;
    case XLSCellCode::FormulaString:
        Write<int32_t>(p, int32_t(f.String().size()));
        std::memcpy(p + 4, f.String().utf16(), size_t(f.String().size()) * 2);
        break;
    case XLSCellCode::FormulaBoolean: *p = f.Boolean() ? 1 : 0; break;
    default: *p = uint8_t(f.Error()); break;
    }
    p += resultSize;
    Write<int32_t>(p, partLength);
    p[4] = partKind;
    p += 5;
    if (partKind == PartTokens) {
        std::memcpy(p, f.Tokens().constData(), size_t(partLength));
    } else if (partKind == PartLatin1) {
        for (int32_t i = 0; i < partLength; ++i) p[i] = uint8_t(f.FormulaText()[i].unicode());
    } else if (partKind == PartUtf16) {
        std::memcpy(p, f.FormulaText().utf16(), size_t(partBytes));
    }
    p += partBytes;
    if (f.HasAreaPart()) {
        // The order is first column, first row, last column, last row, and LoadFormula reads the
        // four back in the same order.
        for (int i = 0; i < 4; ++i) Write<int32_t>(p + 4 * i, i == 0 ? f.AreaCol1() : i == 1 ? f.AreaRow1() : i == 2 ? f.AreaCol2() : f.AreaRow2());
        p += 16;
    }
    if (f.HasTableInputsPart()) {
        *p++ = f.TableFlags();
        for (int i = 0; i < 4; ++i) Write<int32_t>(p + 4 * i, f.TableInput(i));
    }
}

// Writes a complete header, so flags, outline level and height return to their defaults along with
// the new style.
void TXLSCellMMU::SetRowStyle(int row, int xf)
{
    TXLSRowHeader header;
    header.Style = uint16_t(xf < 0 || xf > 0xFFFF ? 0 : xf);
    WriteRowHeader(row, header);
}

void TXLSCellMMU::WriteRowHeader(int row, const TXLSRowHeader &header)
{
    CheckCell(0, row);
    InvalidateFind();
    Block &block = SelectBlock(row);
    const int r = row % RowsPerBlock;
    if (block.Offsets[size_t(r)] < 0) CreateRowVector(block, r);
    uint8_t *h = block.Data.data() + block.Offsets[size_t(r)] + RowHeaderAt;
    // The old style's use is given back before its index is overwritten, as the index cannot be
    // recovered afterwards. A row that receives only a header still exists for LastRowIndex and
    // NextRow.
    ReleaseXF(Read<uint16_t>(h + 1));
    h[0] = header.Flags;
    Write<uint16_t>(h + 1, header.Style);
    h[3] = header.OutlineLevel;
    Write<uint16_t>(h + 4, header.Height);
    UseXF(header.Style);
}

bool TXLSCellMMU::GetRowHeader(int row, TXLSRowHeader &header) const
{
    // Waiting cells need no settling here: they belong to rows that already exist, and merging
    // them does not change a row header. On false the caller's header is left untouched.
    if (row < 0 || size_t(row) / RowsPerBlock >= FBlocks.size()) return false;
    const Block &block = *FBlocks[size_t(row) / RowsPerBlock];
    const int32_t offset = block.Offsets[size_t(row % RowsPerBlock)];
    if (offset < 0) return false;
    const uint8_t *h = block.Data.data() + offset + RowHeaderAt;
    header.Flags = h[0];
    header.Style = Read<uint16_t>(h + 1);
    header.OutlineLevel = h[3];
    header.Height = Read<uint16_t>(h + 4);
    return true;
}

TXLSCellRef TXLSCellMMU::FindCell(int col, int row) const
{
    Settle();
    if (row < 0 || col < 0 || size_t(row) / RowsPerBlock >= FBlocks.size()) return {};
    const Block &block = *FBlocks[size_t(row) / RowsPerBlock];
    const int32_t offset = block.Offsets[size_t(row % RowsPerBlock)];
    if (offset < 0) return {};
    const uint8_t *vec = block.Data.data() + offset;
    if (col >= Read<uint16_t>(vec)) return {};
    const int32_t end = VectorEnd(vec);
    int32_t pos = VectorHeaderSize;
    int c = 0;
    // Walking resumes at the remembered group if the wanted column is not left of it; otherwise it
    // starts from the first group again.
    if (FFind->Row == row && FFind->GroupCol <= col) {
        pos = FFind->GroupPos;
        c = FFind->GroupCol;
    }
    while (pos < end) {
        const uint8_t b = vec[pos];
        if (b & 0x80) {
            const int n = b & 0x7F;
            // The column falls within a run of empty columns, so there is no cell.
            if (col < c + n) return {};
            c += n;
            ++pos;
            continue;
        }
        const uint8_t code = vec[pos + 1];
        if (code & XLSCellCode::Variable) {
            if (col == c) {
                *FFind = {row, pos, c};
                // The variable bit is removed from the code, and Data points at the length field,
                // which is the form ParseFormula expects.
                return {uint8_t(code & 0x7F), vec + pos + 2};
            }
            pos += VariableHeaderSize + Read<int32_t>(vec + pos + 2);
            ++c;
            continue;
        }
        const int size = FixedCellSize(code);
        if (col < c + b) {
            *FFind = {row, pos, c};
            // In an Int32 group that starts at column 5, column 7 lies 2 + 2 * 4 = 10 bytes behind
            // the group's start.
            return {code, vec + pos + 2 + (col - c) * size};
        }
        pos += 2 + b * size;
        c += b;
    }
    return {};
}

TXLSCellType TXLSCellMMU::XLate(uint8_t code)
{
    switch (code & 0x1F) {
    case XLSCellCode::Blank: return xctBlank;
    case XLSCellCode::Int8:
    case XLSCellCode::Int16:
    case XLSCellCode::Int32:
    case XLSCellCode::Cents:
    case XLSCellCode::TenThousandths:
    case XLSCellCode::Float32:
    case XLSCellCode::Double: return xctFloat;
    case XLSCellCode::String16:
    case XLSCellCode::String32: return xctString;
    case XLSCellCode::Boolean: return xctBoolean;
    case XLSCellCode::Error: return xctError;
    case XLSCellCode::FormulaNumber: return xctFloatFormula;
    case XLSCellCode::FormulaString: return xctStringFormula;
    case XLSCellCode::FormulaBoolean: return xctBooleanFormula;
    case XLSCellCode::FormulaError: return xctErrorFormula;
    default: throw Exception(QStringLiteral("Invalid XLate code"));
    }
}

// Answers 0 both for a missing cell and for one stored without a format index.
int TXLSCellMMU::GetStyleIndex(TXLSCellRef cell)
{
    if (!cell || !(cell.Code & XLSCellCode::WithXF)) return 0;
    if (IsFormulaCode(cell.Code)) return ParseFormula(cell).XF;
    return Read<uint16_t>(cell.Data);
}

namespace {
const uint8_t *ValueOf(TXLSCellRef cell)
{
    // Holds for fixed cells only; in a formula cell these bytes belong to the length field.
    return cell.Data + ((cell.Code & XLSCellCode::WithXF) ? 2 : 0);
}
}  // namespace

bool TXLSCellMMU::GetBoolean(TXLSCellRef cell)
{
    return cell && (cell.Code & 0x1F) == XLSCellCode::Boolean && *ValueOf(cell) == 1;
}

TXmCellError TXLSCellMMU::GetError(TXLSCellRef cell)
{
    if (!cell || (cell.Code & 0x1F) != XLSCellCode::Error) return errUnknown;
    return TXmCellError(*ValueOf(cell));
}

double TXLSCellMMU::GetNumber(TXLSCellRef cell)
{
    if (!cell) return 0;
    const uint8_t *v = ValueOf(cell);
    switch (cell.Code & 0x1F) {
    case XLSCellCode::Int8: return int8_t(v[0]);
    case XLSCellCode::Int16: return Read<int16_t>(v);
    case XLSCellCode::Int32: return Read<int32_t>(v);
    // This is the very division EncodeNumber tried before choosing the form, so the double comes
    // back identical: 1234 / 100 is 12.34 again.
    case XLSCellCode::Cents: return double(Read<int32_t>(v)) / 100;
    case XLSCellCode::TenThousandths: return double(Read<int32_t>(v)) / 10000;
    case XLSCellCode::Float32: return Read<float>(v);
    case XLSCellCode::Double: return Read<double>(v);
    case XLSCellCode::FormulaNumber: return GetFormulaNumber(cell);
    default: return 0;
    }
}

int TXLSCellMMU::GetStringIndex(TXLSCellRef cell)
{
    if (!cell) return -1;
    switch (cell.Code & 0x1F) {
    case XLSCellCode::String16: return Read<uint16_t>(ValueOf(cell));
    case XLSCellCode::String32: return Read<int32_t>(ValueOf(cell));
    default: return -1;
    }
}

QString TXLSCellMMU::GetString(TXLSCellRef cell) const
{
    const int index = GetStringIndex(cell);
    return index < 0 ? QString() : FSST->GetItemText(index);
}

// A text of length zero, whether plain or a formula's result, counts as showing nothing. Numbers,
// booleans and errors count as shown even when they are 0 or false.
bool TXLSCellMMU::ShowsValue(TXLSCellRef cell) const
{
    switch (XLate(cell.Code)) {
    case xctNone:
    case xctBlank: return false;
    case xctString: {
        const int index = GetStringIndex(cell);
        return index >= 0 && FSST->GetItemLength(index) > 0;
    }
    case xctStringFormula: return Read<int32_t>(ParseFormula(cell).Result) > 0;
    default: return true;
    }
}

double TXLSCellMMU::GetFormulaNumber(TXLSCellRef cell)
{
    if (!cell || (cell.Code & 0x1F) != XLSCellCode::FormulaNumber) return 0;
    return Read<double>(ParseFormula(cell).Result);
}

QString TXLSCellMMU::GetFormulaString(TXLSCellRef cell)
{
    if (!cell || (cell.Code & 0x1F) != XLSCellCode::FormulaString) return QString();
    const FormulaView v = ParseFormula(cell);
    return ReadUtf16(v.Result + 4, Read<int32_t>(v.Result));
}

bool TXLSCellMMU::GetFormulaBoolean(TXLSCellRef cell)
{
    if (!cell || (cell.Code & 0x1F) != XLSCellCode::FormulaBoolean) return false;
    return *ParseFormula(cell).Result == 1;
}

TXmCellError TXLSCellMMU::GetFormulaError(TXLSCellRef cell)
{
    if (!cell || (cell.Code & 0x1F) != XLSCellCode::FormulaError) return errUnknown;
    return TXmCellError(*ParseFormula(cell).Result);
}

QString TXLSCellMMU::GetFormulaText(TXLSCellRef cell)
{
    if (!cell || !IsFormulaCode(cell.Code)) return QString();
    const FormulaView v = ParseFormula(cell);
    switch (v.PartKind) {
    case PartUtf16: return ReadUtf16(v.Part, v.PartLength);
    case PartLatin1: return QString::fromLatin1(reinterpret_cast<const char *>(v.Part), v.PartLength);
    case PartNone: return QString();
    // Tokens cannot be given as text, so callers test IsFormulaCompiled first. GetFormulaTokens
    // refuses the opposite case in the same way.
    case PartTokens: throw Exception(QStringLiteral("Formula is compiled"));
    default: throw Exception(QStringLiteral("Invalid formula"));
    }
}

QByteArray TXLSCellMMU::GetFormulaTokens(TXLSCellRef cell)
{
    if (!cell || !IsFormulaCode(cell.Code) || ParseFormula(cell).PartKind != PartTokens)
        throw Exception(QStringLiteral("Formula is not compiled"));
    const FormulaView v = ParseFormula(cell);
    return QByteArray(reinterpret_cast<const char *>(v.Part), v.PartLength);
}

bool TXLSCellMMU::IsFormulaCompiled(TXLSCellRef cell)
{
    return cell && IsFormulaCode(cell.Code) && ParseFormula(cell).PartKind == PartTokens;
}

void TXLSCellMMU::LoadFormula(TXLSCellRef cell, int col, int row)
{
    TXLSFormulaHelper &f = *FFormula;
    // Cleared before the test, so a cell that holds no formula leaves an empty helper instead of
    // the previous formula.
    f.Clear();
    if (!cell || !IsFormulaCode(cell.Code)) return;
    const FormulaView v = ParseFormula(cell);
    // The position is not part of the stored cell and has to come from the caller.
    f.SetPosition(col, row);
    f.SetXF(v.XF);
    f.SetFormulaType(TXLSCellFormulaType(v.Flags & 0x1F));
    f.SetOptionFlags(v.Options);
    switch (v.ResultKind) {
    case XLSCellCode::FormulaNumber: f.SetNumber(Read<double>(v.Result)); break;
    case XLSCellCode::FormulaString: f.SetString(ReadUtf16(v.Result + 4, Read<int32_t>(v.Result))); break;
    case XLSCellCode::FormulaBoolean: f.SetBoolean(*v.Result == 1); break;
    default:
        if (*v.Result != errUnknown) f.SetError(TXmCellError(*v.Result));
        break;
    }
    switch (v.PartKind) {
    case PartUtf16:
    case PartLatin1: f.SetFormulaText(GetFormulaText(cell)); break;
    case PartTokens: f.SetTokens(QByteArray(reinterpret_cast<const char *>(v.Part), v.PartLength)); break;
    case PartNone: break;
    default: throw Exception(QStringLiteral("Invalid stored formula"));
    }
    if (v.Area) f.SetArea(Read<int32_t>(v.Area), Read<int32_t>(v.Area + 4), Read<int32_t>(v.Area + 8), Read<int32_t>(v.Area + 12));
    if (v.Table)
        f.SetTableInputs(Read<int32_t>(v.Table + 1), Read<int32_t>(v.Table + 5), Read<int32_t>(v.Table + 9),
                         Read<int32_t>(v.Table + 13), v.Table[0]);
}

// Searches backwards from the last slot of the last block; slot 88 of block 2 is row 600. Rows
// with only a header count too, and an empty store gives -1.
int TXLSCellMMU::LastRowIndex() const
{
    for (size_t b = FBlocks.size(); b-- > 0;) {
        const Block &block = *FBlocks[b];
        for (int r = RowsPerBlock - 1; r >= 0; --r)
            if (block.Offsets[size_t(r)] >= 0) return int(b) * RowsPerBlock + r;
    }
    return -1;
}

int64_t TXLSCellMMU::AllocatedBytes() const
{
    Settle();
    // Counts reserved room and not just used bytes, so growth reserves and abandoned places are
    // included.
    int64_t total = int64_t(FBlocks.capacity() * sizeof(void *));
    for (const auto &block : FBlocks) total += int64_t(sizeof(Block) + block->Data.capacity());
    return total;
}

QByteArray TXLSCellMMU::RowVectorBytes(int row) const
{
    Settle();
    if (row < 0 || size_t(row) / RowsPerBlock >= FBlocks.size()) return {};
    const Block &block = *FBlocks[size_t(row) / RowsPerBlock];
    const int32_t offset = block.Offsets[size_t(row % RowsPerBlock)];
    if (offset < 0) return {};
    const uint8_t *vec = block.Data.data() + offset;
    return QByteArray(reinterpret_cast<const char *>(vec), VectorEnd(vec));
}

void TXLSCellMMU::BeginRows(int startRow)
{
    // Waiting cells are merged before the walk, because a merge during it would rebuild rows under
    // the saved position. startRow is the row before the first one wanted, and the last row is
    // fixed here, so rows added later beyond it are not visited.
    Settle();
    FCurrentRow = startRow;
    FLastRow = LastRowIndex();
    FCurrentCol = -1;
    FCellData = nullptr;
}

bool TXLSCellMMU::NextRow()
{
    int row = FCurrentRow + 1;
    if (row < 0) row = 0;
    while (row <= FLastRow) {
        const size_t b = size_t(row) / RowsPerBlock;
        if (b >= FBlocks.size()) break;
        const Block &block = *FBlocks[b];
        if (block.Data.empty()) {
            // An empty block 1 sends the walk straight to row 512.
            row = int(b + 1) * RowsPerBlock;  // an empty block is passed over whole
            continue;
        }
        if (block.Offsets[size_t(row % RowsPerBlock)] >= 0) {
            FCurrentRow = row;
            FCurrentCol = -1;
            GetRowHeader(row, FRowHeader);
            FWalkPos = VectorHeaderSize;
            FWalkGroupCol = 0;
            FWalkInGroup = 0;
            FCellData = nullptr;
            return true;
        }
        ++row;
    }
    // With no current row NextCell answers false. A further NextRow would begin at row 0 again, so
    // a caller stops at the first false.
    FCurrentRow = -1;
    return false;
}

void TXLSCellMMU::SeekRow(int row)
{
    // Lands on the given row or, if that does not exist, on the next one that does.
    BeginRows(row - 1);
    NextRow();
}

bool TXLSCellMMU::NextCell()
{
    if (FCurrentRow < 0) return false;
    const Block &block = *FBlocks[size_t(FCurrentRow) / RowsPerBlock];
    // The address is worked out anew on each call and the walk keeps only an offset, so the buffer
    // may move between calls. The row's own groups must not change during the walk, though.
    const uint8_t *vec = block.Data.data() + block.Offsets[size_t(FCurrentRow % RowsPerBlock)];
    const int32_t end = VectorEnd(vec);
    while (FWalkPos < end) {
        const uint8_t b = vec[FWalkPos];
        if (b & 0x80) {
            FWalkGroupCol += b & 0x7F;
            ++FWalkPos;
            continue;
        }
        const uint8_t code = vec[FWalkPos + 1];
        if (code & XLSCellCode::Variable) {
            // A variable group holds one cell, so the counter only tells whether it was handed
            // out; on the next call it is 1 and the group is passed over.
            if (FWalkInGroup == 0) {
                FWalkInGroup = 1;
                FCurrentCol = FWalkGroupCol;
                FCellCode = code & 0x7F;
                FCellData = vec + FWalkPos + 2;
                return true;
            }
            FWalkPos += VariableHeaderSize + Read<int32_t>(vec + FWalkPos + 2);
        } else {
            const int size = FixedCellSize(code);
            if (FWalkInGroup < b) {
                FCurrentCol = FWalkGroupCol + FWalkInGroup;
                FCellCode = code;
                FCellData = vec + FWalkPos + 2 + FWalkInGroup * size;
                ++FWalkInGroup;
                return true;
            }
            FWalkPos += 2 + b * size;
        }
        // A finished group that began at column 4 and held three cells puts the next one at column
        // 7.
        FWalkGroupCol += FWalkInGroup;
        FWalkInGroup = 0;
    }
    FCellData = nullptr;
    return false;
}
