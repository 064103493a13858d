/*
 * Translates each outer column through a list of index texts and forwards the call to the inner
 * reader. With the list "2", "-1", "0", column 0 shows inner column 2, column 1 is empty and
 * column 2 shows inner column 0. The list is held by pointer and parsed on each call, so it must
 * outlive the reader. Value reads do not compare against the inner column count; CheckColumns does
 * that and belongs before them.
 */
#include "frame/UPartColumnDataReader.h"

#include "frame/base/UException.h"

TPartColumnDataReader::TPartColumnDataReader(TDataReader *inner, const QStringList *columnIndexes)
    : TFilterDataReader(inner), ColumnIndexes(columnIndexes)
{
}

int TPartColumnDataReader::InnerColumn(int column) const
{
    // Messages count columns from 1: index 3 of a three-column selection is reported as column 4.
    if (column < 0 || column >= ColumnIndexes->size())
        throw Exception(QStringLiteral("Column %1 asked of a selection of %2 columns").arg(column + 1).arg(ColumnIndexes->size()));
    const QString &text = ColumnIndexes->at(column);
    bool ok = false;
    // Surrounding spaces are accepted, so " 4 " gives 4; an empty text raises.
    const int index = text.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QLatin1Char('\'') + text + QStringLiteral("' is not a valid integer value"));
    return index;
}

int TPartColumnDataReader::CheckedInnerColumn(int column)
{
    const int inner = InnerColumn(column);
    const int innerCount = Inner->GetFieldCount();
    // An empty column's -1 passes. Index 5 on a reader with five columns is reported as column 6.
    if (inner >= innerCount)
        throw Exception(QStringLiteral("Column %1 is selected, but %2 has %3 columns.")
                            .arg(inner + 1)
                            .arg(Inner->GetColumnsPlace())
                            .arg(innerCount));
    return inner;
}

void TPartColumnDataReader::CheckColumns()
{
    for (int column = 0; column < ColumnIndexes->size(); ++column)
        CheckedInnerColumn(column);
    Inner->CheckColumns();
}

QString TPartColumnDataReader::GetFieldName(int column)
{
    const int inner = CheckedInnerColumn(column);
    return inner < 0 ? QString() : Inner->GetFieldName(inner);
}

QString TPartColumnDataReader::GetValue(int column)
{
    const int inner = InnerColumn(column);
    return inner < 0 ? QString() : Inner->GetValue(inner);
}

QString TPartColumnDataReader::FilteredValue(int column)
{
    const int inner = InnerColumn(column);
    return inner < 0 ? QString() : Inner->FilteredValue(inner);
}

bool TPartColumnDataReader::GetTypedValue(int column, TCellValue &cell)
{
    const int inner = InnerColumn(column);
    // For an empty column the cell is left as it was, and false tells the caller not to use it.
    return inner >= 0 && Inner->GetTypedValue(inner, cell);
}

QString TPartColumnDataReader::FilteredCell(int column, TCellValue &cell)
{
    const int inner = InnerColumn(column);
    if (inner >= 0)
        return Inner->FilteredCell(inner, cell);
    // Resets the kind so a caller reusing one cell does not take the previous column's value for
    // this one.
    cell.Kind = TCellValue::ckNone;
    return QString();
}

TPartColumnDataReader *TPartColumnDataReaderAdapter::Wrap(TDataReader *reader, const QStringList *columnIndexes)
{
    // Pointers returned by an earlier call are invalid from here on.
    FReader.reset();
    FReader = std::make_unique<TPartColumnDataReader>(reader, columnIndexes);
    return FReader.get();
}
