#pragma once
// A sample of a source: up to ten rows from its start, each the row's values in column order.
// Its column count is the value count of its first row.
#include "frame/UCellValue.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

using TSampleRows = QList<QStringList>;

// Beside a sample, what each of its cells holds as a value of its own: per row one
// TCellValue::TKind per column. Empty when the source has no typed cells.
using TSampleCellKinds = QList<QByteArray>;

inline TCellValue::TKind SampleCellKind(const TSampleCellKinds &kinds, int row, int column)
{
    return row < kinds.size() && column < kinds.at(row).size() ? TCellValue::TKind(kinds.at(row).at(column))
                                                                : TCellValue::ckNone;
}

// Some row of the sample has a value in `column`.
inline bool ColumnHasValue(const TSampleRows &sample, int column)
{
    for (const QStringList &row : sample)
        if (column < row.size() && !row.at(column).isEmpty())
            return true;
    return false;
}

// Empties the cells of `column` that go by their value: date cells, and with `numbersToo` every
// number cell. A date layout is read from text cells only, since a value needs none.
inline void ClearValueCells(TSampleRows &sample, const TSampleCellKinds &kinds, int column, bool numbersToo)
{
    for (int row = 0; row < sample.size() && row < kinds.size(); ++row) {
        const TCellValue::TKind kind = SampleCellKind(kinds, row, column);
        if (column < sample[row].size() &&
            (kind == TCellValue::ckDateTime || (numbersToo && kind == TCellValue::ckNumber)))
            sample[row][column].clear();
    }
}
