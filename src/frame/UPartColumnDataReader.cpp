#include "frame/UPartColumnDataReader.h"

#include "frame/base/UException.h"

TPartColumnDataReader::TPartColumnDataReader(TDataReader *inner, const QStringList *columnIndexes)
    : TFilterDataReader(inner), ColumnIndexes(columnIndexes)
{
}

int TPartColumnDataReader::InnerColumn(int column) const
{
    const QString &text = ColumnIndexes->at(column);
    bool ok = false;
    const int index = text.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QLatin1Char('\'') + text + QStringLiteral("' is not a valid integer value"));
    return index;
}

QString TPartColumnDataReader::GetFieldName(int column)
{
    const int inner = InnerColumn(column);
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

TPartColumnDataReader *TPartColumnDataReaderAdapter::Wrap(TDataReader *reader, const QStringList *columnIndexes)
{
    FReader.reset();
    FReader = std::make_unique<TPartColumnDataReader>(reader, columnIndexes);
    return FReader.get();
}
