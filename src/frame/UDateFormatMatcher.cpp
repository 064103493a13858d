/*
 * Gates date detection behind virtual checks: a field gets a format only when matching is enabled,
 * the field counts as a date and a parser exists.
 */
#include "frame/UDateFormatMatcher.h"

#include "frame/IDateFormatParser.h"

QString TDateFormatMatcher::DetectFormat(int columnIndex, const TSampleRows &sampleRows)
{
    // Reads Parser itself, so a subclass whose GetParser looks elsewhere overrides this too.
    return Parser ? Parser->DetectColumnDBFormat(sampleRows, columnIndex) : QString();
}

QString TDateFormatMatcher::MatchFormat(const QString &fieldName, int columnIndex, const TSampleRows &sampleRows)
{
    if (!IsEnabled() || !IsDateField(fieldName) || !GetParser())
        return QString();
    return DetectFormat(columnIndex, sampleRows);
}

QStringList TDateFormatMatcher::GetFormatNames()
{
    return GetParser() ? GetParser()->GetFormatNames() : QStringList();
}
