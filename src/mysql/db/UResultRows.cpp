#include "mysql/db/UResultRows.h"

#include <cstring>
#include <stdexcept>

namespace {

// Blocks are large enough that a result of short rows needs few of them, small enough that a
// tiny result does not hold much.
constexpr std::size_t BlockBytes = 1 << 20;

// A cell's length travels as length + 1 in seven-bit groups, so 0 can stand for null.
std::size_t LengthBytes(std::uint64_t value)
{
    std::size_t bytes = 1;
    while (value >= 0x80) {
        value >>= 7;
        ++bytes;
    }
    return bytes;
}

char *PutLength(char *out, std::uint64_t value)
{
    while (value >= 0x80) {
        *out++ = static_cast<char>((value & 0x7F) | 0x80);
        value >>= 7;
    }
    *out++ = static_cast<char>(value);
    return out;
}

const char *GetLength(const char *in, std::uint64_t &value)
{
    value = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(*in++);
        value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) return in;
    }
}

}  // namespace

void TResultRows::Clear()
{
    FBlocks.clear();
    FBlockUsed = 0;
    FBlockSize = 0;
    FRowStarts.clear();
    FRowStarts.shrink_to_fit();
}

void TResultRows::SetColumnCount(int columns)
{
    Clear();
    FColumns = columns;
    FScratchCells.assign(static_cast<std::size_t>(columns), QByteArrayView());
    FScratchNulls.assign(static_cast<std::size_t>(columns), false);
}

char *TResultRows::Reserve(std::size_t bytes)
{
    if (FBlocks.empty() || FBlockSize - FBlockUsed < bytes) {
        FBlockSize = bytes > BlockBytes ? bytes : BlockBytes;
        // Not zeroed: every byte handed out is written before it is read, and a block's untouched
        // tail then costs no memory at all, which a short-lived run with a few small results notices.
        FBlocks.push_back(std::make_unique_for_overwrite<char[]>(FBlockSize));
        FBlockUsed = 0;
    }
    char *at = FBlocks.back().get() + FBlockUsed;
    FBlockUsed += bytes;
    return at;
}

TResultRows::TRowStart TResultRows::Store(const std::vector<QByteArrayView> &cells, const std::vector<bool> &nulls)
{
    std::size_t bytes = 0;
    for (std::size_t c = 0; c < cells.size(); ++c)
        bytes += nulls[c] ? 1 : LengthBytes(static_cast<std::uint64_t>(cells[c].size()) + 1) + static_cast<std::size_t>(cells[c].size());
    if (bytes == 0) bytes = 1;  // a row without columns still has a place
    char *out = Reserve(bytes);
    const TRowStart start{static_cast<std::uint32_t>(FBlocks.size() - 1),
                          static_cast<std::uint32_t>(out - FBlocks.back().get())};
    for (std::size_t c = 0; c < cells.size(); ++c) {
        if (nulls[c]) {
            *out++ = 0;
            continue;
        }
        out = PutLength(out, static_cast<std::uint64_t>(cells[c].size()) + 1);
        if (!cells[c].isEmpty()) std::memcpy(out, cells[c].data(), static_cast<std::size_t>(cells[c].size()));
        out += cells[c].size();
    }
    return start;
}

void TResultRows::Append(const char *const *values, const unsigned long *lengths)
{
    for (std::size_t c = 0; c < FScratchCells.size(); ++c) {
        FScratchNulls[c] = values[c] == nullptr;
        FScratchCells[c] = values[c] ? QByteArrayView(values[c], static_cast<qsizetype>(lengths[c])) : QByteArrayView();
    }
    FRowStarts.push_back(Store(FScratchCells, FScratchNulls));
}

void TResultRows::Replace(int row, const std::vector<std::optional<QByteArray>> &cells)
{
    if (row < 0 || row >= Count() || cells.size() != FScratchCells.size())
        throw std::out_of_range("TResultRows::Replace: no such row");
    for (std::size_t c = 0; c < cells.size(); ++c) {
        FScratchNulls[c] = !cells[c].has_value();
        FScratchCells[c] = cells[c] ? QByteArrayView(*cells[c]) : QByteArrayView();
    }
    // The old bytes stay where they are; a result is edited a few rows at a time.
    FRowStarts[static_cast<std::size_t>(row)] = Store(FScratchCells, FScratchNulls);
}

std::optional<QByteArrayView> TResultRows::Cell(int row, int column) const
{
    if (row < 0 || row >= Count() || column < 0 || column >= FColumns) return std::nullopt;
    const TRowStart start = FRowStarts[static_cast<std::size_t>(row)];
    const char *at = FBlocks[start.Block].get() + start.Offset;
    for (int c = 0;; ++c) {
        std::uint64_t length = 0;
        at = GetLength(at, length);
        if (c == column) {
            if (length == 0) return std::nullopt;
            return QByteArrayView(at, static_cast<qsizetype>(length - 1));
        }
        if (length > 0) at += length - 1;
    }
}
