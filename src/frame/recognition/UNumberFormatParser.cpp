#include "frame/recognition/UNumberFormatParser.h"

#include "frame/base/UException.h"

#include <QStringView>

#include <algorithm>

namespace {

const QString kDbTarget = QStringLiteral("DB");

// Digits and upper-case A to F with at least one letter, as hexadecimal exports write them.
bool IsHexText(QStringView text)
{
    if (text.isEmpty())
        return false;
    bool hasLetter = false;
    for (QChar c : text) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
            hasLetter = true;
        else if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            return false;
    }
    return hasLetter;
}

bool IsAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The shape tests below run on every numeric cell, so they scan the characters instead of running a
// regular expression. They keep one leniency of the pattern matching they stand in for: a single
// line feed at the very end is accepted, as a `$` anchor accepts it.
qsizetype ShapeEnd(QStringView text)
{
    return text.endsWith(QLatin1Char('\n')) ? text.size() - 1 : text.size();
}

// Advances at over a run of ASCII digits and returns how many it passed.
qsizetype SkipDigits(QStringView text, qsizetype end, qsizetype &at)
{
    const qsizetype start = at;
    while (at < end && IsAsciiDigit(text[at]))
        ++at;
    return at - start;
}

void SkipSign(QStringView text, qsizetype end, qsizetype &at)
{
    if (at < end && (text[at] == QLatin1Char('+') || text[at] == QLatin1Char('-')))
        ++at;
}

// 1E5, 2.5E-3: decimal numbers in scientific notation, which the hexadecimal test would otherwise take.
bool IsScientific(QStringView text)
{
    const qsizetype end = ShapeEnd(text);
    qsizetype at = 0;
    if (SkipDigits(text, end, at) == 0)
        return false;
    if (at < end && text[at] == QLatin1Char('.')) {
        ++at;
        if (SkipDigits(text, end, at) == 0)
            return false;
    }
    if (at >= end || text[at] != QLatin1Char('E'))
        return false;
    ++at;
    SkipSign(text, end, at);
    return SkipDigits(text, end, at) > 0 && at == end;
}

// One to three digits followed by groups of three digits, each after the separator: 1,234 or 7.654.321.
bool IsGrouped(QStringView text, QChar separator)
{
    const qsizetype end = ShapeEnd(text);
    qsizetype at = 0;
    const qsizetype lead = SkipDigits(text, end, at);
    if (lead < 1 || lead > 3)
        return false;
    bool anyGroup = false;
    while (at < end) {
        if (text[at] != separator)
            return false;
        ++at;
        if (SkipDigits(text, end, at) != 3)
            return false;
        anyGroup = true;
    }
    return anyGroup;
}

// The digits and separators at the start of a number, after its sign, group thousands as
// IsGrouped reads them: "1,234" and "-7,654,321" of "-7,654,321.5" do, "1,2,3" does not.
bool LeadsWithGroups(QStringView text, QChar separator)
{
    qsizetype start = 0;
    SkipSign(text, text.size(), start);
    qsizetype end = start;
    while (end < text.size() && (IsAsciiDigit(text[end]) || text[end] == separator))
        ++end;
    return IsGrouped(text.mid(start, end - start), separator);
}

// A signed decimal in point notation with an optional exponent: 12, -12., .5, +1.5e-3.
bool IsPointNumber(QStringView text)
{
    const qsizetype end = ShapeEnd(text);
    qsizetype at = 0;
    SkipSign(text, end, at);
    if (SkipDigits(text, end, at) > 0) {
        if (at < end && text[at] == QLatin1Char('.')) {
            ++at;
            SkipDigits(text, end, at);
        }
    } else {
        if (at >= end || text[at] != QLatin1Char('.'))
            return false;
        ++at;
        if (SkipDigits(text, end, at) == 0)
            return false;
    }
    if (at < end && (text[at] == QLatin1Char('e') || text[at] == QLatin1Char('E'))) {
        ++at;
        SkipSign(text, end, at);
        if (SkipDigits(text, end, at) == 0)
            return false;
    }
    return at == end;
}

// "true", "false", "y", "n", "yes", "no", "是", "否" in any letter case: the words of a boolean
// field. An ASCII text is lowered in place (ASCII letters lower to ASCII letters, and no other
// character can); any other text goes through the full lower-casing.
bool IsBooleanWord(QStringView text)
{
    static const char *const asciiWords[] = {"true", "false", "y", "n", "yes", "no"};
    char lowered[6];
    bool ascii = text.size() <= qsizetype(sizeof lowered);
    for (qsizetype i = 0; ascii && i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        ascii = c < 0x80;
        lowered[i] = char(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    }
    if (ascii) {
        const QLatin1StringView word(lowered, text.size());
        for (const char *candidate : asciiWords)
            if (word == QLatin1StringView(candidate)) return true;
        return false;
    }
    // Longer ASCII texts are no word; only others need the general path.
    bool anyWide = false;
    for (QChar c : text) anyWide = anyWide || c.unicode() >= 0x80;
    if (!anyWide) return false;
    static const QStringList words = {QStringLiteral("true"), QStringLiteral("false"), QStringLiteral("y"),
                                      QStringLiteral("n"),    QStringLiteral("yes"),   QStringLiteral("no"),
                                      QStringLiteral("是"),   QStringLiteral("否")};
    return words.contains(text.toString().toLower());
}

QString TextAfter(const QString &text, const QString &marker)
{
    const qsizetype at = text.indexOf(marker);
    return at < 0 ? text : text.mid(at + marker.size());
}

QString WithoutFinalParenthesis(QString text)
{
    if (text.endsWith(QLatin1Char(')')))
        text.chop(1);
    return text;
}

bool StripCurrency(QString &text)
{
    for (const char *sign : {"US$", "$"}) {
        const QString prefix = QString::fromLatin1(sign);
        if (text.startsWith(prefix)) {
            text = text.mid(prefix.size()).trimmed();
            return true;
        }
    }
    return false;
}

EConvertError NotANumber(const QString &value)
{
    return EConvertError(QStringLiteral("'%1' is not a valid number").arg(value));
}

bool StartsWithCurrency(QStringView text, qsizetype &length)
{
    for (const QLatin1StringView sign : {QLatin1StringView("US$"), QLatin1StringView("$")}) {
        if (text.startsWith(sign)) {
            length = sign.size();
            return true;
        }
    }
    return false;
}

// The digits and separators of an amount: blanks, quotes, signs before and after, parentheses and
// a leading currency sign taken off, in whatever order the sheet wrote them ("($1,200.50)", "-$5",
// "1,234-"), then an exponent. A view: this runs on every text number.
QStringView AmountDigits(QStringView text)
{
    text = text.trimmed();
    for (QChar quote : {QLatin1Char('\''), QLatin1Char('"')})
        if (text.size() >= 2 && text.startsWith(quote) && text.endsWith(quote))
            text = text.mid(1, text.size() - 2).trimmed();
    // Each step takes at least one character off, so this ends.
    for (qsizetype currency = 0; !text.isEmpty(); text = text.trimmed()) {
        if (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+')))
            text = text.mid(1);
        else if (text.endsWith(QLatin1Char('-')))
            text.chop(1);
        else if (text.size() >= 2 && text.startsWith(QLatin1Char('(')) && text.endsWith(QLatin1Char(')')))
            text = text.mid(1, text.size() - 2);
        else if (StartsWithCurrency(text, currency))
            text = text.mid(currency);
        else
            break;
    }
    // 1.5E-7: the exponent tells nothing about the separators.
    qsizetype end = text.size();
    while (end > 0 && IsAsciiDigit(text[end - 1]))
        --end;
    if (end < text.size()) {
        qsizetype mark = end;
        if (mark > 0 && (text[mark - 1] == QLatin1Char('+') || text[mark - 1] == QLatin1Char('-')))
            --mark;
        if (mark > 0 && (text[mark - 1] == QLatin1Char('e') || text[mark - 1] == QLatin1Char('E')))
            text = text.left(mark - 1);
    }
    return text;
}

}  // namespace

QString NumberFormatName(TNumberFormat format)
{
    switch (format) {
    case nfUndefined: return QStringLiteral("nfUndefined");
    case nfNethedland: return QStringLiteral("nfNethedland");
    case nfBoolean: return QStringLiteral("nfBoolean");
    case nfHex: return QStringLiteral("nfHex");
    case nfDollar: return QStringLiteral("nfDollar");
    case nfNumberInt: return QStringLiteral("nfNumberInt");
    case nfNumberLong: return QStringLiteral("nfNumberLong");
    case nfNormal: return QStringLiteral("nfNormal");
    }
    return QString();
}

bool ReadsBySeparators(TNumberFormat format)
{
    return format == nfUndefined || format == nfNethedland || format == nfDollar || format == nfNormal;
}

QChar DecimalSeparatorOf(TDecimalReading reading)
{
    return reading == drComma ? QLatin1Char(',') : QLatin1Char('.');
}

TNumberFormatParser::TNumberFormatParser() : TNumberFormatParser(DefaultFormatSettings()) {}

TNumberFormatParser::TNumberFormatParser(const TFormatSettings &settings) : FDecimalSeparator(settings.DecimalSeparator)
{
}

unsigned TNumberFormatParser::ReadingsOf(QStringView value)
{
    const QStringView digits = AmountDigits(value);
    qsizetype commas = 0, points = 0, lastComma = -1, lastPoint = -1;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        const QChar c = digits[i];
        if (c == QLatin1Char(',')) {
            ++commas;
            lastComma = i;
        } else if (c == QLatin1Char('.')) {
            ++points;
            lastPoint = i;
        } else if (!IsAsciiDigit(c)) {
            return drEither;  // no amount: its own class or the number check decides
        }
    }
    if (commas > 0 && points > 0)
        return lastComma > lastPoint ? drComma : drPoint;
    if (commas + points == 0)
        return drEither;
    const bool comma = commas > 0;
    if (commas + points > 1)  // a separator used more than once groups thousands
        return comma ? drPoint : drComma;
    const qsizetype at = comma ? lastComma : lastPoint;
    const qsizetype after = digits.size() - at - 1;
    const bool loneZero = at == 1 && digits[0] == QLatin1Char('0');
    if (after == 3 && at >= 1 && at <= 3 && !loneZero)
        return drEither;  // 1,234: a thousands group, or three decimals
    return comma ? drComma : drPoint;
}

TDecimalReading TNumberFormatParser::LocaleReading() const
{
    return FDecimalSeparator == QLatin1Char(',') ? drComma : drPoint;
}

TDecimalReading TNumberFormatParser::ReadingOfValue(QStringView value) const
{
    const unsigned readings = ReadingsOf(value);
    return readings == drEither ? LocaleReading() : TDecimalReading(readings);
}

TReadingChoice TNumberFormatParser::ChooseReading(const QStringList &values) const
{
    int pointFits = 0, commaFits = 0;
    for (const QString &value : values) {
        const unsigned readings = ReadingsOf(value);
        pointFits += (readings & drPoint) ? 1 : 0;
        commaFits += (readings & drComma) ? 1 : 0;
    }
    TReadingChoice choice;
    if (pointFits == commaFits)
        choice.Reading = LocaleReading();
    else
        choice.Reading = pointFits > commaFits ? drPoint : drComma;
    for (const QString &value : values) {
        if ((ReadingsOf(value) & choice.Reading) != 0)
            continue;
        choice.FitsEvery = false;
        if (choice.Misfits.size() < 2)
            choice.Misfits.append(value);
    }
    return choice;
}

TNumberFormat TNumberFormatParser::DetectFormat(const QString &value) const
{
    // Runs on every numeric value of an import: views, no copies.
    if (value.endsWith(QLatin1Char('-')))
        return nfNethedland;
    const qsizetype comma = value.indexOf(QLatin1Char(','));
    if (comma >= 0) {
        const QStringView after = QStringView(value).mid(comma + 1);
        const QStringView before = QStringView(value).left(comma);
        if (!after.isEmpty()) {
            if (after.size() == 3 && (before == QLatin1String("0") || FDecimalSeparator == QLatin1Char(',')))
                return nfNethedland;
            if (after.size() != 3 && !after.contains(QLatin1Char(',')))
                return nfNethedland;
        }
    }
    const QStringView trimmed = QStringView(value).trimmed();
    if (IsBooleanWord(trimmed))
        return nfBoolean;
    if (IsHexText(value) && !IsScientific(value))
        return nfHex;
    if (trimmed.startsWith(QLatin1Char('$')) || trimmed.startsWith(QLatin1String("US$")))
        return nfDollar;
    if (trimmed.startsWith(QLatin1String("NumberInt")))
        return nfNumberInt;
    if (trimmed.startsWith(QLatin1String("NumberLong")))
        return nfNumberLong;
    return nfNormal;
}

QString TNumberFormatParser::NormalizeNumber(const QString &value, TNumberFormat format, const QString &target) const
{
    return NormalizeNumber(value, format, ReadingOfValue(value), target);
}

QString TNumberFormatParser::NormalizeNumber(const QString &value, TNumberFormat format, TDecimalReading reading,
                                             const QString &target) const
{
    const QString text = StripQuotes(value.trimmed());
    if (!FitsClass(text, format))
        format = DetectFormat(text);
    if (reading == drUndecided)
        reading = ReadingOfValue(text);
    // Read the other way, "2,5" in a field of "1,234.5" would become 25: the value is refused.
    if (ReadsBySeparators(format) && (ReadingsOf(text) & reading) == 0)
        throw EConvertError(QStringLiteral("'%1' does not fit its field, which reads \"%2\" as the decimal separator")
                                .arg(value, QString(DecimalSeparatorOf(reading))));
    const QString pointText = RewriteToPoint(text, format, reading);
    if (!IsPointNumber(pointText))
        throw NotANumber(value);
    if (target != kDbTarget || FDecimalSeparator == QLatin1Char('.') || FDecimalSeparator.isSpace())
        return pointText;
    QString localText = pointText;
    localText.replace(QLatin1Char('.'), FDecimalSeparator);
    return localText;
}

// A value fits the field's class when that class reads it as it stands. The classes that differ
// only in their separators and signs read each other's values: the field's decimal reading tells
// how.
bool TNumberFormatParser::FitsClass(const QString &value, TNumberFormat format) const
{
    const TNumberFormat own = DetectFormat(value);
    return own == format || (ReadsBySeparators(format) && ReadsBySeparators(own));
}

QString TNumberFormatParser::RewriteToPoint(const QString &value, TNumberFormat format, TDecimalReading reading) const
{
    const bool commaIsDecimal = reading == drComma;
    switch (format) {
    case nfBoolean: {
        static const QStringList trueWords = {QStringLiteral("true"), QStringLiteral("y"), QStringLiteral("yes"),
                                              QStringLiteral("是")};
        return trueWords.contains(value.trimmed().toLower()) ? QStringLiteral("1") : QStringLiteral("0");
    }
    case nfHex: {
        bool ok = false;
        const qulonglong number = value.size() <= 16 ? value.toULongLong(&ok, 16) : 0;
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid hexadecimal integer value").arg(value));
        return QString::number(number);
    }
    case nfNumberInt:
        return DecimalToPoint(WithoutFinalParenthesis(TextAfter(value, QStringLiteral("NumberInt("))), commaIsDecimal);
    case nfNumberLong:
        return DecimalToPoint(WithoutFinalParenthesis(TextAfter(value, QStringLiteral("NumberLong("))), commaIsDecimal);
    case nfNethedland:
    case nfDollar:
    case nfNormal:
    case nfUndefined:
        break;
    }
    return DecimalToPoint(value, commaIsDecimal);
}

// One number text with its sign, currency sign, parentheses and separators resolved into the point
// notation. commaIsDecimal is the field's reading: it tells how a lone "1,234" or "1.234" reads.
// Thousands separators count only in groups of three after one to three digits: any other use
// ("1,2,3") stays in the text, which the number check then refuses, rather than losing its place.
QString TNumberFormatParser::DecimalToPoint(QString text, bool commaIsDecimal) const
{
    text = StripQuotes(text.trimmed());
    bool negative = false;
    if (text.size() > 1 && text.endsWith(QLatin1Char('-'))) {
        negative = true;
        text.chop(1);
        text = text.trimmed();
    }
    if (text.startsWith(QLatin1Char('-'))) {
        QString magnitude = text.mid(1).trimmed();
        if (StripCurrency(magnitude)) {  // "-$5"
            negative = !negative;
            text = magnitude;
        }
    }
    StripCurrency(text);
    if (text.size() >= 2 && text.startsWith(QLatin1Char('(')) && text.endsWith(QLatin1Char(')'))) {
        negative = !negative;
        text = text.mid(1, text.size() - 2).trimmed();
        StripCurrency(text);
    }

    const qsizetype lastComma = text.lastIndexOf(QLatin1Char(','));
    const qsizetype lastDot = text.lastIndexOf(QLatin1Char('.'));
    if (lastComma >= 0 && lastDot >= 0) {
        // Both separators: the later one is the decimal separator, the other one groups thousands.
        // Grouping that is no grouping ("1,2,3.5") is left for the number check to refuse.
        const QChar decimal = lastComma > lastDot ? QLatin1Char(',') : QLatin1Char('.');
        const QChar grouping = lastComma > lastDot ? QLatin1Char('.') : QLatin1Char(',');
        if (LeadsWithGroups(QStringView(text).left(std::max(lastComma, lastDot)), grouping)) {
            text.remove(grouping);
            text.replace(decimal, QLatin1Char('.'));
        }
    } else if (lastComma >= 0) {
        const bool grouped = LeadsWithGroups(text, QLatin1Char(','));
        if (grouped && (!commaIsDecimal || text.count(QLatin1Char(',')) > 1))
            text.remove(QLatin1Char(','));
        else if (commaIsDecimal && text.count(QLatin1Char(',')) == 1)
            text.replace(QLatin1Char(','), QLatin1Char('.'));
    } else if (lastDot >= 0 && commaIsDecimal && IsGrouped(text, QLatin1Char('.'))) {
        text.remove(QLatin1Char('.'));  // "1.234" groups thousands where the field writes decimal commas
    }
    if (negative)
        text.prepend(QLatin1Char('-'));
    return text;
}

QString TNumberFormatParser::StripQuotes(const QString &text)
{
    QString result = text;
    for (QChar quote : {QLatin1Char('\''), QLatin1Char('"')}) {
        if (result.size() >= 2 && result.startsWith(quote) && result.endsWith(quote))
            result = result.mid(1, result.size() - 2);
    }
    return result.trimmed();
}
