/*
 * Detects the date format of a file column in two steps: the parser names the layout it sees in
 * the sample, and a layout that passes the filter is converted to the database form.
 */
#include "frame/UFileDateFormatMatcher.h"

#include "frame/IDateFormatParser.h"
#include "frame/UFileExportOptions.h"
#include "frame/UTableStruct.h"

IDateFormatParser *TFileDateFormatMatcher::GetParser()
{
    if (Parser)
        return Parser;
    // The structure's parser is looked up on each call and not stored in Parser, so a change of
    // structure takes effect at once.
    return FExportOptions.GetTableStruct() ? FExportOptions.GetTableStruct()->GetDateFormatParser() : nullptr;
}

bool TFileDateFormatMatcher::IsWritableFormat(const QString &formatName)
{
    // Spreadsheet date cells are written as dates already; a bare year and month is too ambiguous.
    return formatName.compare(QStringLiteral("CANNOT DETECT"), Qt::CaseInsensitive) != 0 &&
           !formatName.contains(QStringLiteral("EXCEL"), Qt::CaseInsensitive) &&
           formatName != QStringLiteral("yyyymm");
}

QString TFileDateFormatMatcher::DetectFormat(int columnIndex, const TSampleRows &sampleRows)
{
    IDateFormatParser *parser = GetParser();
    if (!parser)
        return QString();
    const QString formatName = parser->DetectColumnFormat(sampleRows, columnIndex);
    // The filter tests the parser's own layout name, so it has to run before the conversion.
    return IsWritableFormat(formatName) ? parser->ToDBFormat(formatName) : QString();
}
