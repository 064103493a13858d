#include "frame/recognition/UDateFormatParser.h"

#include "frame/base/UException.h"
#include "frame/base/URttiUtil.h"
#include "frame/recognition/UColumnLayoutChooser.h"

#include <QRegularExpression>
#include <cmath>

namespace {

const QString kYear4 = QStringLiteral("YEAR_4_REG");
const QString kYear2 = QStringLiteral("YEAR_2_REG");
const QString kMonthDigits = QStringLiteral("MONTH_D_REG");
const QString kMonthDigits2 = QStringLiteral("MONTH_D_2_REG");
const QString kMonthWord = QStringLiteral("MONTH_W_REG");
const QString kDay = QStringLiteral("DAY_REG");
const QString kDay2 = QStringLiteral("DAY_2_REG");
const QString kHour = QStringLiteral("HOUR_REG");
const QString kMinute = QStringLiteral("MINUTE_REG");
const QString kSecond = QStringLiteral("SECOND_REG");
const QString kCentury = QStringLiteral("CENTURY");  // the (19|20) of "yyyymmdd"
const QString kAmPm = QStringLiteral("AMPM");        // the AM/PM word of the "AM" layouts
const QString kTenths = QStringLiteral("F1_REG");    // one or two fraction digits

// What each group of the layout table holds, keyed by the group's pattern text (case-insensitive).
const QHash<QString, QString> &GroupRoles()
{
    static const QHash<QString, QString> roles = [] {
        const QList<QPair<QString, QString>> entries = {
            {QStringLiteral("(\\d{4})"), kYear4},
            {QStringLiteral("(\\d{2})"), kYear2},
            {QStringLiteral("(1[0-2]|0?[0-9])"), kMonthDigits},
            {QStringLiteral("(1[0-2]|0[0-9])"), kMonthDigits2},
            {QStringLiteral("([^\\d\\s\\-\\\\]*)"), kMonthWord},
            {QStringLiteral("([1|2][0-9]|3[0-1]|0?[0-9])"), kDay},
            {QStringLiteral("([1|2][0-9]|3[0-1]|0[0-9])"), kDay2},
            {QStringLiteral("(2[0-4]|1[0-9]|0?[0-9])"), kHour},
            {QStringLiteral("([0-5]?[0-9])"), kMinute},
            {QStringLiteral("(0?[0-9]|[1-5][0-9])"), kSecond},
            {QStringLiteral("(\\d{3})"), QStringLiteral("F3_REG")},
            {QStringLiteral("(\\d{6})"), QStringLiteral("F6_REG")},
            {QStringLiteral("(\\d{7})"), QStringLiteral("F7_REG")},
            {QStringLiteral("(\\d{9})"), QStringLiteral("F9_REG")},
        };
        QHash<QString, QString> map;
        for (const auto &entry : entries)
            map.insert(entry.first.toLower(), entry.second);
        return map;
    }();
    return roles;
}

// The groups of a layout's pattern, left to right, as a search for "\([^(]*\)" finds them: each
// runs from an opening parenthesis to the last closing one before the next opening one. A plain
// scan: every start reads every layout once, and compiling a pattern for that cost more than the rest.
QStringList GroupPieces(const QString &pattern)
{
    QStringList pieces;
    qsizetype open = pattern.indexOf(QLatin1Char('('));
    while (open >= 0) {
        const qsizetype nextOpen = pattern.indexOf(QLatin1Char('('), open + 1);
        const qsizetype close = pattern.lastIndexOf(QLatin1Char(')'), nextOpen < 0 ? -1 : nextOpen - 1);
        if (close > open)
            pieces.append(pattern.mid(open, close - open + 1));
        open = nextOpen;
    }
    return pieces;
}

// The role of every group of one layout, in group order. Besides the shared table: the century of
// "yyyymmdd", the AM/PM word of layouts named with "AM", the one or two fraction digits of the ".f"
// and ".ff" layouts, and the day-month-year reading that the name "dd-mm-yy hh24:mi" gives its
// year-first pattern.
QStringList RolesOfLayout(const QString &formatName, const QString &pattern)
{
    QStringList roles;
    for (const QString &piece : GroupPieces(pattern)) {
        QString role = GroupRoles().value(piece.toLower());
        if (piece == QLatin1String("(19|20)"))
            role = kCentury;
        else if (piece == QLatin1String("([^\\d\\s]*)") && formatName.contains(QLatin1String("AM")))
            role = kAmPm;
        roles.append(role);
    }
    if (formatName == QLatin1String("yyyy-mm-dd hh24:mi:ss.f") || formatName == QLatin1String("yyyy-mm-dd hh24:mi:ss.ff"))
        roles.last() = kTenths;
    if (formatName == QLatin1String("dd-mm-yy hh24:mi")) {
        roles[0] = kDay;
        roles[1] = kMonthDigits;
        roles[2] = kYear2;
    }
    return roles;
}

// Two-digit years as the database reads them: 00-69 are 2000-2069, 70-99 are 1970-1999.
int ExpandTwoDigitYear(int year)
{
    return year < 70 ? 2000 + year : 1900 + year;
}

int FractionToMilliseconds(const QString &digits)
{
    // Digits beyond the thousandths are cut; fewer are tenths or hundredths.
    QString thousandths = digits.left(3);
    while (thousandths.size() < 3)
        thousandths += QLatin1Char('0');
    return thousandths.toInt();
}

// The non-empty values of a sample column, in row order; "N/A" (any letter case) left out when asked.
QStringList ColumnValues(const TSampleRows &rows, int column, bool withoutNotAvailable)
{
    QStringList values;
    for (const QStringList &row : rows) {
        if (column >= row.size() || row.at(column).isEmpty())
            continue;
        if (withoutNotAvailable && row.at(column).compare(QLatin1String("N/A"), Qt::CaseInsensitive) == 0)
            continue;
        values.append(row.at(column));
    }
    return values;
}

const QDate kSerialDayZero(1899, 12, 30);
constexpr double kMinSerial = -693593.0;  // 0001-01-01
constexpr double kMaxSerial = 2958466.0;  // 10000-01-01, exclusive
constexpr qint64 kMsPerDay = 86400000;
constexpr double kLeapDaySerial = 60;  // 29 February 1900 in the spreadsheet's count

EConvertError NoValidDate(const QString &value, const QString &format)
{
    return EConvertError(QStringLiteral("'%1' is not a valid date and time for the date format '%2'").arg(value, format));
}

// The detector and the tables made from its layouts, which depend on nothing else: made once
// for the process, and shared by every parser (a run makes several). The expressions, shared
// with them, are then compiled once, not once for every parser.
struct TLayoutTables {
    std::shared_ptr<const TDateFormatDetector> Detector = std::make_shared<const TDateFormatDetector>();
    QHash<QString, QString> FormatPatterns;
    QHash<QString, QStringList> GroupRolesByFormat;
    QHash<QString, QRegularExpression> Expressions;

    TLayoutTables()
    {
        for (const TDateFormatPattern &entry : Detector->Patterns()) {
            FormatPatterns.insert(entry.FormatName, entry.Pattern);
            GroupRolesByFormat.insert(entry.FormatName, RolesOfLayout(entry.FormatName, entry.Pattern));
            Expressions.insert(entry.FormatName, entry.Expression);
        }
    }
};

const TLayoutTables &LayoutTables()
{
    static const TLayoutTables tables;
    return tables;
}

}  // namespace

TDateFormatParser::TDateFormatParser() : TDateFormatParser(DefaultFormatSettings()) {}

TDateFormatParser::TDateFormatParser(const TFormatSettings &settings)
    : FDetector(LayoutTables().Detector),
      FTranslator(std::make_unique<TDateLocaleTranslator>(settings)),
      FFormatPatterns(LayoutTables().FormatPatterns),
      FGroupRolesByFormat(LayoutTables().GroupRolesByFormat),
      FExpressions(LayoutTables().Expressions)
{
}

TDateFormatParser::~TDateFormatParser() = default;

const QString &TDateFormatParser::AutoDetect()
{
    static const QString text = QStringLiteral("Auto Detect");
    return text;
}

const QString &TDateFormatParser::DetectPerRecord()
{
    static const QString text = QStringLiteral("detect per record");
    return text;
}

// The tables that depend on the dialect's ToDBFormat and AddExtraFormats are built on first use:
// a virtual call from the constructor would not reach the dialect's override.
void TDateFormatParser::EnsureDialectTables()
{
    if (FDialectReady)
        return;
    FDialectReady = true;
    for (const TDateFormatPattern &entry : FDetector->Patterns()) {
        const QString dbFormat = ToDBFormat(entry.FormatName);
        if (!FDBFormats.contains(dbFormat))
            FDBFormatKeys.append(dbFormat);
        FDBFormats.insert(dbFormat, entry.FormatName);
    }
    AddExtraFormats();
    FFormatNames = QStringList{AutoDetect()} + FDBFormatKeys;
}

void TDateFormatParser::AddExtraFormats() {}
void TDateFormatParser::PreprocessValue() {}
void TDateFormatParser::NormalizeValue() {}
bool TDateFormatParser::NormalizeKeeps(const QString &) const { return true; }

QString TDateFormatParser::ToDBFormat(const QString &formatName)
{
    return formatName;
}

QString TDateFormatParser::ToDBParseFormat(const QString &format)
{
    return format;
}

QString TDateFormatParser::DetectDBFormat(const QString &value)
{
    const QString dbFormat = ToDBFormat(DetectFormat(value));
    if (dbFormat.toUpper() == QLatin1String("CANNOT DETECT"))
        return GetDefaultFormat();
    return dbFormat;
}

QString TDateFormatParser::DetectFormat(const QString &value)
{
    ResetFormatCache();
    return FDetector->Detect(value);
}

void TDateFormatParser::ResetFormatCache()
{
    FMonthFormats.clear();
    FAmPmFormats.clear();
}

QString TDateFormatParser::GetDefaultFormat()
{
    return ToDBFormat(QStringLiteral("yyyy-mm-dd hh24:mi:ss"));
}

QString TDateFormatParser::DetectColumnFormat(const TSampleRows &rows, int column)
{
    const QString none = QStringLiteral("CANNOT DETECT");
    if (rows.isEmpty() || column < 0 || column >= rows.first().size())
        return none;
    const QStringList values = ColumnValues(rows, column, false);
    if (values.isEmpty())
        return none;
    ResetFormatCache();
    return ChooseColumnLayout(*FDetector, values).Format;
}

QString TDateFormatParser::DetectColumnDBFormat(const TSampleRows &rows, int column)
{
    return DetectColumnLayout(rows, column).DBFormat;
}

TColumnLayout TDateFormatParser::DetectColumnLayout(const TSampleRows &rows, int column)
{
    TColumnLayout layout;
    layout.Format = TDateFormatDetector::CannotDetect();
    if (!rows.isEmpty() && column >= 0 && column < rows.first().size()) {
        ResetFormatCache();
        layout = ChooseColumnLayout(*FDetector, ColumnValues(rows, column, true));
    }
    const QString defaultFormat = GetDefaultFormat();
    if (layout.Format == TDateFormatDetector::CannotDetect())
        layout.DBFormat = defaultFormat;
    else
        layout.DBFormat = layout.Format == defaultFormat ? layout.Format : ToDBFormat(layout.Format);
    return layout;
}

QString TDateFormatParser::ToDBFormatWithIsoDate(const QString &format)
{
    if (format.contains(QLatin1String("ISODATE"), Qt::CaseInsensitive))
        return ToDBFormat(QStringLiteral("yyyy-mm-ddThh24:mi:ss.fffTZR"));
    return ToDBFormat(format);
}

const QStringList &TDateFormatParser::FormatNames()
{
    EnsureDialectTables();
    return FFormatNames;
}

const QStringList &TDateFormatParser::DBFormatKeys()
{
    EnsureDialectTables();
    return FDBFormatKeys;
}

QString TDateFormatParser::DBFormatName(const QString &dbFormat)
{
    EnsureDialectTables();
    return FDBFormats.value(dbFormat);
}

QString TDateFormatParser::PrepareValue(const QString &value, const QString &setting)
{
    EnsureDialectTables();
    FCurrentValue = value;
    FZoneStripped = false;
    if (value.isEmpty())
        return value;
    FSetting = setting;
    if (setting.toLower() != DetectPerRecord())
        FCurrentFormat = FDBFormats.value(setting, setting);
    else
        FCurrentFormat = FDetector->Detect(value);

    if (FPreprocessFormats.contains(FCurrentFormat))
        PreprocessValue();
    else if (FCurrentFormat.startsWith(QLatin1String("Excel ")) && FFormatPatterns.contains(FCurrentFormat))
        ConvertExcelSerial();
    NormalizeValue();
    return FCurrentValue;
}

// The same choices as PrepareValue, made for the format instead of a value.
bool TDateFormatParser::PreparesUnchanged(const QString &setting)
{
    EnsureDialectTables();
    if (setting.toLower() == DetectPerRecord())
        return false;
    const QString format = FDBFormats.value(setting, setting);
    if (FPreprocessFormats.contains(format))
        return false;
    if (format.startsWith(QLatin1String("Excel ")) && FFormatPatterns.contains(format))
        return false;
    return NormalizeKeeps(format);
}

QDateTime TDateFormatParser::SerialToDateTime(const QString &text)
{
    bool ok = false;
    const double serial = text.trimmed().toDouble(&ok);  // always a point, whatever the locale
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid spreadsheet date serial number").arg(text));
    if (!(serial >= kMinSerial && serial < kMaxSerial))
        throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(serial, 0, 'g'));
    double days = std::floor(serial);
    qint64 ms = qint64(std::llround((serial - days) * double(kMsPerDay)));
    if (ms >= kMsPerDay) {
        days += 1;
        ms -= kMsPerDay;
    }
    // Spreadsheets count 1900 as a leap year: serials 1 to 59 are 1 January to 28 February 1900,
    // a day later than the count from 30 December 1899 gives, and serial 60 is a 29 February 1900
    // that no calendar (and no database) holds.
    if (days == kLeapDaySerial)
        throw EConvertError(QStringLiteral("'%1' is 29 February 1900, a day that spreadsheets count but no calendar has").arg(text.trimmed()));
    if (days >= 1 && days < kLeapDaySerial) days += 1;
    return QDateTime(kSerialDayZero.addDays(qint64(days)), QTime::fromMSecsSinceStartOfDay(int(ms)), Qt::UTC);
}

// Serial numbers become the texts the str_to_date formats of the "Excel" layouts read; the time
// separator is always ":" so that the text agrees with those formats on every locale.
void TDateFormatParser::ConvertExcelSerial()
{
    const QDateTime moment = SerialToDateTime(FCurrentValue);
    const double serial = FCurrentValue.trimmed().toDouble();
    if (serial >= 0 && serial < 1)
        FCurrentValue = moment.time().toString(QStringLiteral("HH:mm:ss"));
    else if (FCurrentValue.contains(QLatin1Char('.')))
        FCurrentValue = moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    else
        FCurrentValue = moment.toString(QStringLiteral("yyyy-MM-dd"));
}

// Strips a value's zone once: a second pass would take the end of the fraction or the seconds for
// another zone.
void TDateFormatParser::StripTimeZone()
{
    if (FZoneStripped)
        return;
    if (!FCurrentFormat.contains(QLatin1String("TZR")) && !FCurrentFormat.contains(QLatin1String("ISODate")))
        return;
    FZoneStripped = true;
    static const QRegularExpression zone(QStringLiteral("[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$"));
    const QRegularExpressionMatch match = zone.match(FCurrentValue);
    if (match.hasMatch())
        FCurrentValue.remove(match.capturedStart(), match.capturedLength());
    for (const char *suffix : {"GMT", "UTC"}) {
        const QString marker = QString::fromLatin1(suffix);
        if (FCurrentValue.trimmed().endsWith(marker))
            FCurrentValue = FCurrentValue.left(FCurrentValue.indexOf(marker));
    }
    FCurrentValue = FCurrentValue.trimmed();
}

void TDateFormatParser::UnwrapIsoDate()
{
    if (!FCurrentFormat.contains(QLatin1String("ISODate")))
        return;
    const QString opening = QStringLiteral("ISODate(\"");
    const qsizetype start = FCurrentValue.indexOf(opening, 0, Qt::CaseInsensitive);
    if (start < 0)
        return;
    const qsizetype inner = start + opening.size();
    const qsizetype end = FCurrentValue.indexOf(QLatin1String("\")"), inner);
    FCurrentValue = end < 0 ? FCurrentValue.mid(inner) : FCurrentValue.mid(inner, end - inner);
}

void TDateFormatParser::StripWeekday()
{
    if (!FCurrentFormat.contains(QLatin1String("dy")))
        return;
    const QChar separator = FCurrentFormat.contains(QLatin1String("dy,")) ? QLatin1Char(',') : QLatin1Char(' ');
    const qsizetype at = FCurrentValue.indexOf(separator);
    FCurrentValue = FCurrentValue.mid(at + 1).trimmed();
}

void TDateFormatParser::TranslateAmPm()
{
    if (!FAmPmFormats.contains(FCurrentFormat)) {
        if (!FCurrentFormat.contains(QLatin1String("AM")) || !FTranslator->HasLocalAmPm(FCurrentValue))
            return;
        FAmPmFormats.insert(FCurrentFormat);
    }
    FCurrentValue = FTranslator->TranslateAmPm(FCurrentValue);
}

void TDateFormatParser::TranslateMonthName()
{
    if (!FMonthFormats.contains(FCurrentFormat)) {
        if (FFormatsWithoutMonthWords.contains(FCurrentFormat))
            return;
        if (!FCurrentFormat.contains(QLatin1String("MON"), Qt::CaseInsensitive)) {
            FFormatsWithoutMonthWords.insert(FCurrentFormat);
            return;
        }
        if (!FTranslator->HasLocalMonthName(FCurrentValue))
            return;
        FMonthFormats.insert(FCurrentFormat);
    }
    FCurrentValue = FTranslator->TranslateMonthName(FCurrentValue);
}

// A table format name as it stands; a destination format through the table; "auto detect" and
// "detect per record" by detecting the value; anything else is refused.
QString TDateFormatParser::ResolveFormatName(const QString &value, const QString &format)
{
    if (FFormatPatterns.contains(format))
        return format;
    EnsureDialectTables();
    if (FDBFormats.contains(format))
        return FDBFormats.value(format);
    const QStringView name = QStringView(format).trimmed();
    if (name.isEmpty() || name.compare(QLatin1String("auto detect"), Qt::CaseInsensitive) == 0 ||
        name.compare(DetectPerRecord(), Qt::CaseInsensitive) == 0)
        return FDetector->Detect(value);
    throw EConvertError(QStringLiteral("'%1' is not a known date format").arg(format));
}

QDateTime TDateFormatParser::ParseDateTime(const QString &value, const QString &formatName)
{
    const QString format = ResolveFormatName(value, formatName);
    if (format == TDateFormatDetector::CannotDetect())
        throw EConvertError(QStringLiteral("'%1' is not a known date format (value '%2')").arg(formatName, value));
    return ParseMatchedValue(value, format);
}

QDateTime TDateFormatParser::ParseMatchedValue(const QString &value, const QString &format)
{
    // The value is prepared as detection prepares it; the groups are read from the text in its
    // own letter case so that local month words stay recognisable.
    QString prepared = TDateFormatDetector::Dequote(TDateFormatDetector::Dequote(value.trimmed(), QLatin1Char('"')), QLatin1Char('\''));
    QString upper = prepared.toUpper();
    if (upper.size() != prepared.size())
        prepared = upper;

    if (format == QLatin1String("ISODate")) {
        static const QRegularExpression wrapped(QStringLiteral("^ISODATE\\(\"(.*)\"\\)$"));
        const QRegularExpressionMatch inner = wrapped.match(upper);
        const QString innerFormat = inner.hasMatch() ? FDetector->Detect(inner.captured(1)) : TDateFormatDetector::CannotDetect();
        if (innerFormat == TDateFormatDetector::CannotDetect() || innerFormat == format)
            throw NoValidDate(value, format);
        return ParseMatchedValue(prepared.mid(inner.capturedStart(1), inner.capturedLength(1)), innerFormat);
    }
    if (format.startsWith(QLatin1String("Excel ")) && FFormatPatterns.contains(format)) {
        static const QRegularExpression serialShape(FFormatPatterns.value(QStringLiteral("Excel DateTime")) + QStringLiteral("|^\\d{1,5}$"));
        if (!serialShape.match(upper).hasMatch())
            throw NoValidDate(value, format);
        return SerialToDateTime(upper);
    }

    const QRegularExpressionMatch match = FExpressions[format].match(upper);
    if (!match.hasMatch())
        throw EConvertError(QStringLiteral("'%1' does not match the date format '%2'").arg(value, format));

    int year = 1900, month = 1, day = 1, hour = 0, minute = 0, second = 0, millisecond = 0;
    int century = -1;
    bool hasYear = false, hasHour = false, hasMinute = false;
    QString amPm;
    const QStringList &roles = FGroupRolesByFormat[format];
    for (int group = 1; group <= match.lastCapturedIndex() && group <= roles.size(); ++group) {
        const QString &role = roles.at(group - 1);
        if (role.isEmpty() || match.capturedStart(group) < 0)
            continue;
        const QString text = prepared.mid(match.capturedStart(group), match.capturedLength(group)).trimmed();
        const int number = text.toInt();
        if (role == kCentury) {
            century = number;
        } else if ((role == kYear4 || role == kYear2) && !hasYear) {
            hasYear = true;
            year = role == kYear4 ? number : century >= 0 ? century * 100 + number : ExpandTwoDigitYear(number);
        } else if (role == kMonthDigits || role == kMonthDigits2) {
            month = number;
        } else if (role == kMonthWord) {
            month = FTranslator->MonthNameToNumber(text);
        } else if (role == kDay || role == kDay2) {
            day = number;
        } else if (role == kHour && !hasHour) {
            hasHour = true;
            hour = number;
        } else if (role == kMinute && !hasMinute) {
            hasMinute = true;
            minute = number;
        } else if (role == kSecond) {
            second = number;
        } else if (role == kAmPm) {
            amPm = text.toUpper();
        } else if (role.startsWith(QLatin1Char('F'))) {
            millisecond = FractionToMilliseconds(text);
        }
    }

    // 12 AM is midnight, 12 PM is noon; local AM/PM words count as well as the English ones.
    const QString localPm = FTranslator->AmPmWords()[1].toUpper();
    const QString localAm = FTranslator->AmPmWords()[0].toUpper();
    if (amPm.contains(QLatin1String("PM")) || (!localPm.isEmpty() && amPm == localPm)) {
        if (hour < 12)
            hour += 12;
    } else if (amPm.contains(QLatin1String("AM")) || (!localAm.isEmpty() && amPm == localAm)) {
        if (hour == 12)
            hour = 0;
    }

    const QDate date(year, month, day);
    const QTime time(hour, minute, second, millisecond);
    if (!date.isValid() || !time.isValid())
        throw NoValidDate(value, format);
    return QDateTime(date, time, Qt::UTC);
}

std::unique_ptr<IDateFormatParser> CreateDateFormatParserOfKind(const QString &dbKindName)
{
    if (dbKindName.isEmpty())
        return std::make_unique<TDateFormatParser>();
    const QString role = dbKindName + QStringLiteral("DateFormatParser");
    return TRttiUtil::CreateObject<TDateFormatParser>(QLatin1Char('U') + role + QStringLiteral(".T") + role);
}
