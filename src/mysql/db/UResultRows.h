#pragma once
// The rows of a result set kept compactly: each row's cells packed one after the other as the
// server sent them (a length, then the bytes; null has a length of its own) in large blocks, and
// one small entry per row saying where it starts. A result of millions of short cells then costs
// little more than its bytes, and no cell is turned into an object before somebody reads it.
#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class TResultRows {
public:
    void Clear();
    int Count() const { return static_cast<int>(FRowStarts.size()); }
    int ColumnCount() const { return FColumns; }
    // The number of cells every row has; set before the first row is added.
    void SetColumnCount(int columns);

    // Adds a row; a null pointer is a null cell.
    void Append(const char *const *values, const unsigned long *lengths);
    // Puts the row with new cells in place of the old one (a row saved after an edit).
    void Replace(int row, const std::vector<std::optional<QByteArray>> &cells);

    // The cell's bytes, valid until the rows are cleared; nullopt for null.
    std::optional<QByteArrayView> Cell(int row, int column) const;

private:
    struct TRowStart {
        std::uint32_t Block;
        std::uint32_t Offset;
    };
    // Room for bytes at the end of the current block, or a new block.
    char *Reserve(std::size_t bytes);
    TRowStart Store(const std::vector<QByteArrayView> &cells, const std::vector<bool> &nulls);

    int FColumns = 0;
    std::vector<std::unique_ptr<char[]>> FBlocks;
    std::size_t FBlockUsed = 0;
    std::size_t FBlockSize = 0;
    std::vector<TRowStart> FRowStarts;
    // The cells of the row being stored; kept to spare an allocation per row.
    std::vector<QByteArrayView> FScratchCells;
    std::vector<bool> FScratchNulls;
};
