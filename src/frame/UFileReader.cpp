/*
 * Does the work that file sources share: SetFileName checks the file and counts its lines, and
 * column lookups then answer from ColumnNames, with the optional file-name column as one more
 * index just past the last. Values of the other columns come from the subclass through
 * GetCellValue. ColumnNames must be filled before a column index has a meaning.
 */
#include "frame/UFileReader.h"

#include "frame/base/UDebugHelper.h"
#include "frame/base/UException.h"
#include "frame/base/UFileLineCountCache.h"
#include "frame/base/UFileUtil.h"
#include "frame/base/ULog.h"

#include <QFileInfo>
#include <algorithm>
#include <limits>

void TFileReader::SetFileName(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (!info.exists())
        throw Exception(QStringLiteral("Can not find file: ") + fileName);
    if (info.size() == 0)
        throw Exception(QStringLiteral("The file is empty: ") + fileName);
    FileName = fileName;
    // LineCount is an int, so a larger count is capped at 2147483647 instead of wrapping.
    if (NeedLineCount())
        LineCount = static_cast<int>(std::min<qint64>(TFileLineCountCache::GetLineCount(fileName),
                                                      std::numeric_limits<int>::max()));
}

QString TFileReader::FileNameColumnValue() const
{
    const QString name = QFileInfo(FileName).fileName();
    return FileNameWithoutExt ? RemoveFileExt(name) : name;
}

QString TFileReader::GetFieldName(int column)
{
    // With three columns read from the file, index 3 is the extra one. This test must precede the
    // range check, which would refuse that index.
    if (AddFileNameColumn && column == ColumnNames.size())
        return FileNameColumnName;
    if (column < 0 || column >= ColumnNames.size())
        throw Exception(QStringLiteral("Column %1 is not in %2, which has %3 columns.")
                            .arg(column + 1)
                            .arg(GetColumnsPlace())
                            .arg(ColumnNames.size()));
    return ColumnNames.at(column);
}

QString TFileReader::GetColumnsPlace()
{
    return QStringLiteral("file ") + FileName;
}

QString TFileReader::GetValue(int column)
{
    if (AddFileNameColumn && column == ColumnNames.size())
        return FileNameColumnValue();
    return GetCellValue(column);
}

int TFileReader::GetFieldCount()
{
    return ColumnNames.size() + (AddFileNameColumn ? 1 : 0);
}

QString TFileReader::GetSourceDescription()
{
    return QStringLiteral("From File: ") + FileName;
}

QString TFileReader::GetBadFileName()
{
    const QString suffix = QFileInfo(FileName).suffix();
    const QString base = RemoveFileExt(FileName);
    // For example "orders.xlsx" gives "orders_bad.csv" and "orders.csv" gives "orders_bad.txt".
    const bool csv = suffix == QLatin1String("txt") || suffix == QLatin1String("xls") ||
                     suffix == QLatin1String("xlsx");
    return base + QStringLiteral("_bad") + (csv ? QStringLiteral(".csv") : QStringLiteral(".txt"));
}

void TFileReader::LogFileInfo()
{
    if (TDebugHelper::IsLogged(FileName))
        return;
    TLogger *log = TLog::GetGlobalLogger();
    log->Debug(FileName);
    log->Debug(GetFileSizeText(FileName));
    if (NeedLineCount())
        log->Debug(QString::number(LineCount) + QStringLiteral(" lines"));
    if (NeedLogPreview())
        log->Debug(GetFilePreviewText(FileName, LineCount));
    // Marked last, so if a step above throws, the next call logs the facts again.
    TDebugHelper::MarkLogged(FileName);
}
