#include "mysql/UMysqlDateFormatParser.h"


namespace {

const QString kSevenDigitFraction = QStringLiteral("yyyy-mm-dd hh24:mi:ss.fffffff");
const QString kSevenDigitFractionZone = QStringLiteral("yyyy-mm-dd hh24:mi:ss.fffffff TZR");
const QString kSlashAmPmFirst = QStringLiteral("yyyy/mm/dd AM hh:mi:ss");
const QString kDashAmPmFirst = QStringLiteral("yyyy-mm-dd AM hh:mi:ss");
const QString kWeekdayFirst = QStringLiteral("dy, dd mon yyyy");
const QString kZoneBeforeYear = QStringLiteral("dy mon dd hh24:mi:ss TZR yyyy");

}  // namespace

TMysqlDateFormatParser::TMysqlDateFormatParser() = default;

TMysqlDateFormatParser::TMysqlDateFormatParser(const TFormatSettings &settings) : TDateFormatParser(settings) {}

QString TMysqlDateFormatParser::ToDBFormat(const QString &formatName)
{
    static const std::pair<const char *, const char *> steps[] = {
        {"yyyy", "%Y"}, {"yy", "%y"}, {"mm", "%m"}, {"mon", "%M"}, {"dy", "%w"}, {"dd", "%d"},
        {"hh24", "%H"}, {"hh", "%h"}, {"mi", "%i"}, {"ss", "%s"}, {"AM", "%p"}};
    QString result = formatName;
    for (const auto &[from, to] : steps)
        result.replace(QLatin1String(from), QLatin1String(to));
    result = ReplaceFractionRuns(result);
    result.replace(QLatin1String("%%f"), QLatin1String("%f"));
    return result;
}

// Each run of "f" becomes one "%f". A loop rather than a regular expression: the expression was
// compiled to machine code on every run's first date column, which cost a short run more than
// all its date conversions.
QString TMysqlDateFormatParser::ReplaceFractionRuns(const QString &format)
{
    if (!format.contains(QLatin1Char('f')))
        return format;
    QString result;
    result.reserve(format.size() + 1);
    for (qsizetype i = 0; i < format.size();) {
        if (format.at(i) != QLatin1Char('f')) {
            result += format.at(i++);
            continue;
        }
        result += QLatin1String("%f");
        while (i < format.size() && format.at(i) == QLatin1Char('f'))
            ++i;
    }
    return result;
}

QString TMysqlDateFormatParser::ToDBParseFormat(const QString &format)
{
    QString result = format;
    if (result.toUpper().contains(QLatin1String("ISODATE")))
        result = QStringLiteral("yyyy-mm-ddThh24:mi:ss.fffTZR");
    result = ToDBFormat(result);
    static const std::pair<const char *, const char *> steps[] = {
        {"Excel DateTime", "%Y-%m-%d %H:%i:%s"}, {"Excel Date", "%Y-%m-%d"}, {"Excel Time", "%H:%i:%s"},
        {"%p %h:%i:%s", "%h:%i:%s %p"},          {" TZR", ""},              {"TZR", ""},
        {"GMT,", ""},                            {"%w,", ""},               {"%w ", ""}};
    for (const auto &[from, to] : steps)
        result.replace(QLatin1String(from), QLatin1String(to));
    // str_to_date gives NULL for a 24-hour field next to an AM/PM word ("hh24:mi:ss AM").
    if (result.contains(QLatin1String("%p")))
        result.replace(QLatin1String("%H"), QLatin1String("%h"));
    return result.trimmed();
}

void TMysqlDateFormatParser::AddExtraFormats()
{
    for (const TDateFormatPattern &entry : Detector().Patterns()) {
        if (entry.FormatName.toUpper().contains(QLatin1String("TZR")))
            AddPreprocessFormat(entry.FormatName);
    }
    for (const QString &format : {kSevenDigitFraction, kSlashAmPmFirst, kDashAmPmFirst, kWeekdayFirst})
        AddPreprocessFormat(format);
}

// str_to_date reads at most six fraction digits, wants the AM/PM word after the time and the year
// before a time zone.
void TMysqlDateFormatParser::PreprocessValue()
{
    if (FCurrentFormat == kSevenDigitFraction) {
        FCurrentValue.chop(1);
    } else if (FCurrentFormat == kSevenDigitFractionZone) {
        StripTimeZone();
        FCurrentValue = FCurrentValue.trimmed();
        FCurrentValue.chop(1);
    } else if (FCurrentFormat == kSlashAmPmFirst || FCurrentFormat == kDashAmPmFirst) {
        const qsizetype firstBlank = FCurrentValue.indexOf(QLatin1Char(' '));
        const qsizetype nextBlank = firstBlank < 0 ? -1 : FCurrentValue.indexOf(QLatin1Char(' '), firstBlank + 1);
        if (nextBlank > firstBlank + 1) {
            const QString marker = FCurrentValue.mid(firstBlank + 1, nextBlank - firstBlank - 1);
            FCurrentValue.remove(firstBlank, nextBlank - firstBlank);
            FCurrentValue += QLatin1Char(' ') + marker;
        }
    } else if (FCurrentFormat == kZoneBeforeYear) {
        const QString value = FCurrentValue.trimmed();
        if (value.size() >= 11) {
            const QString year = value.right(4);
            const QString zone = value.mid(value.size() - 10, 5);
            const QString rest = value.left(value.size() - 10);
            FCurrentValue = rest + year + QLatin1Char(' ') + zone;
        }
    }
}

// Each step of NormalizeValue acts only on formats that name its part: month names, AM/PM words,
// ISODate wrappers, time zones and weekdays.
bool TMysqlDateFormatParser::NormalizeKeeps(const QString &format) const
{
    return !format.contains(QLatin1String("MON"), Qt::CaseInsensitive) && !format.contains(QLatin1String("AM")) &&
           !format.contains(QLatin1String("ISODate")) && !format.contains(QLatin1String("TZR")) &&
           !format.contains(QLatin1String("dy"));
}

void TMysqlDateFormatParser::NormalizeValue()
{
    TranslateMonthName();
    TranslateAmPm();
    UnwrapIsoDate();
    StripTimeZone();
    StripWeekday();
}
