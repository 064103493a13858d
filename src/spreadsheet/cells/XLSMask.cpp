#include "spreadsheet/cells/XLSMask.h"

#include "frame/base/UFormatSettings.h"
#include "spreadsheet/cells/XLSNumberText.h"

#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

using Kind = TMaskData::TKind;

constexpr auto ThousandsComma = TMaskData::Comma;

bool IsDigitKind(Kind k) { return k == TMaskData::DigitHash || k == TMaskData::DigitQuestion || k == TMaskData::DigitZero; }
bool IsHourKind(Kind k) { return k == TMaskData::Hour || k == TMaskData::Hour2 || k == TMaskData::Hour12 || k == TMaskData::Hour12_2 || k == TMaskData::ElapsedHours; }
bool IsDateTimeKind(Kind k) { return k >= TMaskData::Year2 && k <= TMaskData::AmPmLetter; }
bool IsElapsedKind(Kind k) { return k == TMaskData::ElapsedHours || k == TMaskData::ElapsedMinutes || k == TMaskData::ElapsedSeconds; }

struct ColourName {
    const char *Name;
    uint32_t Rgb;
};
constexpr ColourName Colours[] = {
    {"BLACK", 0x000000}, {"CYAN", 0x00FFFF}, {"MAGENTA", 0xFF00FF}, {"WHITE", 0xFFFFFF},
    {"BLUE", 0x0000FF},  {"GREEN", 0x00FF00}, {"RED", 0xFF0000},    {"YELLOW", 0xFFFF00},
};

TMaskData Token(Kind kind, QChar c = QChar()) { return TMaskData{kind, c, QString()}; }
TMaskData TextToken(QString text) { return TMaskData{TMaskData::LiteralText, QChar(), std::move(text)}; }

// The last date or time token of a section (index), -1 when there is none.
int LastDateTimeToken(const std::vector<TMaskData> &tokens)
{
    for (int i = int(tokens.size()) - 1; i >= 0; --i)
        if (IsDateTimeKind(tokens[size_t(i)].Kind)) return i;
    return -1;
}

// Rounds the decimal to `decimals` places, half away from zero.
void RoundDecimal(TXLSDecimal &d, int decimals)
{
    const int keep = d.Exponent + decimals;
    if (keep >= d.Count) return;
    if (keep < 0) {
        d.Digits[0] = '0';
        d.Count = 1;
        d.Exponent = 1;
        return;
    }
    const bool up = d.Digits[keep] >= '5';
    d.Count = keep;
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.Digits[i] == '9') {
            d.Digits[i] = '0';
            --i;
        }
        if (i >= 0) {
            ++d.Digits[i];
        } else {
            // 999.. carried over: the value becomes 1 followed by zeros.
            d.Digits[0] = '1';
            d.Count = 1;
            ++d.Exponent;
        }
    }
    while (d.Count > 0 && d.Digits[d.Count - 1] == '0') --d.Count;
    if (d.Count == 0) {
        if (!up) {
            d.Digits[0] = '0';
            d.Count = 1;
            d.Exponent = 1;
        } else {
            d.Count = 1;  // "1" after a carry
        }
    }
}

// The integer characters of a rounded decimal (sign and thousands separators included) and its
// fraction digits.
// Rendering works in stack buffers, so a display text costs one allocation: its own.
using CharBuffer = QVarLengthArray<QChar, 128>;

QStringView ViewOf(const CharBuffer &buffer) { return QStringView(buffer.data(), buffer.size()); }

void DigitText(const TXLSDecimal &d, int decimals, bool thousands, QChar thousandsSeparator, bool negative,
               CharBuffer &integerText, CharBuffer &fraction)
{
    integerText.clear();
    if (negative) integerText.append(QLatin1Char('-'));
    const int n = (d.IsZero() || d.Exponent <= 0) ? 1 : d.Exponent;
    for (int i = 0; i < n; ++i) {
        if (thousands && i > 0 && (n - i) % 3 == 0) integerText.append(thousandsSeparator);
        const bool significant = !d.IsZero() && d.Exponent > 0 && i < d.Count;
        integerText.append(QLatin1Char(significant ? d.Digits[i] : '0'));
    }
    fraction.clear();
    for (int j = 0; j < decimals; ++j) {
        const int index = d.Exponent + j;
        fraction.append(QLatin1Char(!d.IsZero() && index >= 0 && index < d.Count ? d.Digits[index] : '0'));
    }
}

QChar Fill(Kind kind)
{
    if (kind == TMaskData::DigitZero) return QLatin1Char('0');
    if (kind == TMaskData::DigitQuestion) return QLatin1Char(' ');
    return QChar();
}

void AppendLiteral(QString &out, const TMaskData &t)
{
    if (t.Kind == TMaskData::LiteralChar) out += t.Char;
    else if (t.Kind == TMaskData::LiteralText) out += t.Text;
    else if (t.Kind == TMaskData::Percent) out += QLatin1Char('%');
}

void AppendLiteral(CharBuffer &out, const TMaskData &t)
{
    if (t.Kind == TMaskData::LiteralChar) out.append(t.Char);
    else if (t.Kind == TMaskData::LiteralText) out.append(t.Text.constData(), t.Text.size());
    else if (t.Kind == TMaskData::Percent) out.append(QLatin1Char('%'));
}

// Places integer characters right to left into the tokens [first, end) and the fraction digits
// left to right from the decimal point, after what out holds already.
void RenderDigitsInto(CharBuffer &out, const std::vector<TMaskData> &tokens, size_t first, size_t end, int pointIndex,
                      QStringView integerText, QStringView fraction, const TFormatSettings &settings)
{
    const size_t integerEnd = pointIndex >= int(first) && size_t(pointIndex) < end ? size_t(pointIndex) : end;
    // Without a marker of where the integer digits begin (an exponent's digits), the leftmost
    // placeholder takes every digit still left: "E+00" shows an exponent of 142 whole.
    size_t overflowAt = end;
    for (size_t k = first; k < integerEnd; ++k) {
        if (tokens[k].Kind == TMaskData::IntegerStart) {
            overflowAt = end;
            break;
        }
        if (overflowAt == end && IsDigitKind(tokens[k].Kind)) overflowAt = k;
    }
    // Integer part, built backwards.
    CharBuffer reversed;
    qsizetype left = integerText.size();
    for (size_t k = integerEnd; k-- > first;) {
        const TMaskData &t = tokens[k];
        if (IsDigitKind(t.Kind)) {
            if (left > 0) reversed.append(integerText[--left]);
            else if (const QChar f = Fill(t.Kind); !f.isNull()) reversed.append(f);
            if (k == overflowAt)
                while (left > 0) reversed.append(integerText[--left]);
        } else if (t.Kind == TMaskData::IntegerStart) {
            while (left > 0) reversed.append(integerText[--left]);
        } else if (t.Kind == TMaskData::LiteralText) {
            for (qsizetype i = t.Text.size(); i-- > 0;) reversed.append(t.Text[i]);
        } else if (t.Kind == TMaskData::LiteralChar) {
            reversed.append(t.Char);
        } else if (t.Kind == TMaskData::Percent) {
            reversed.append(QLatin1Char('%'));
        }
    }
    for (qsizetype i = reversed.size(); i-- > 0;) out.append(reversed[i]);
    if (integerEnd == end) return;
    // Fraction part. Trailing zeros are shown only by "0" placeholders ("0.##" gives 0.5).
    qsizetype significant = fraction.size();
    while (significant > 0 && fraction[significant - 1] == QLatin1Char('0')) --significant;
    qsizetype next = 0;
    for (size_t k = integerEnd; k < end; ++k) {
        const TMaskData &t = tokens[k];
        if (t.Kind == TMaskData::DecimalPoint) {
            if (k == integerEnd) out.append(settings.DecimalSeparator);
            else out.append(QLatin1Char('.'));
        } else if (IsDigitKind(t.Kind)) {
            const bool shown = next < significant || (next < fraction.size() && t.Kind == TMaskData::DigitZero);
            if (shown) out.append(fraction[next]);
            else if (const QChar f = Fill(t.Kind); !f.isNull()) out.append(f);
            ++next;
        } else {
            AppendLiteral(out, t);
        }
    }
}

QString RenderDigits(const std::vector<TMaskData> &tokens, size_t first, size_t end, int pointIndex,
                     QStringView integerText, QStringView fraction, const TFormatSettings &settings)
{
    CharBuffer out;
    RenderDigitsInto(out, tokens, first, end, pointIndex, integerText, fraction, settings);
    return QString(out.data(), out.size());
}

void AppendNumber(QString &out, int64_t value, int minDigits)
{
    char buffer[24];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value < 0 ? -value : value);
    const int len = int(r.ptr - buffer);
    if (value < 0) out += QLatin1Char('-');
    for (int k = len; k < minDigits; ++k) out += QLatin1Char('0');
    out += QLatin1String(buffer, len);
}

void AppendNumber(CharBuffer &out, int64_t value, int minDigits)
{
    char buffer[24];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value < 0 ? -value : value);
    const int len = int(r.ptr - buffer);
    if (value < 0) out.append(QLatin1Char('-'));
    for (int k = len; k < minDigits; ++k) out.append(QLatin1Char('0'));
    for (int k = 0; k < len; ++k) out.append(QLatin1Char(buffer[k]));
}

void AppendText(CharBuffer &out, QStringView text) { out.append(text.data(), text.size()); }
void AppendText(CharBuffer &out, QChar c) { out.append(c); }

// "<0", ">=1000", "=0", "<>5": the section's condition; false when the text is none.
bool ParseCondition(const QString &text, TExcelMask::Section &sec)
{
    using S = TExcelMask::Section;
    struct Operator {
        const char *Text;
        S::TCondition Condition;
    };
    static const Operator operators[] = {{"<=", S::LessEqual}, {">=", S::GreaterEqual}, {"<>", S::NotEqual},
                                         {"<", S::Less},       {">", S::Greater},       {"=", S::Equal}};
    for (const Operator &op : operators) {
        const QLatin1StringView opText(op.Text);
        if (!text.startsWith(opText)) continue;
        bool ok = false;
        const double threshold = text.mid(opText.size()).trimmed().toDouble(&ok);
        if (!ok) return false;
        sec.Condition = op.Condition;
        sec.Threshold = threshold;
        return true;
    }
    return false;
}

}  // namespace

void TExcelMask::Clear()
{
    FMask.clear();
    FSectionCount = 0;
    for (Section &s : FSections) s = Section();
}

void TExcelMask::SetMask(QStringView format)
{
    Clear();
    QString text = format.toString();
    // "General" in any letter case stands for the general number text.
    for (qsizetype i = text.indexOf(QLatin1String("general"), 0, Qt::CaseInsensitive); i >= 0;
         i = text.indexOf(QLatin1String("general"), i + 1, Qt::CaseInsensitive))
        text.replace(i, 7, QLatin1Char('@'));
    FMask = text;

    // Cut at each ";" outside quotes and escapes; at most four sections.
    qsizetype start = 0;
    int section = 0;
    bool quoted = false;
    for (qsizetype i = 0; i <= text.size() && section < 4; ++i) {
        if (i < text.size()) {
            const QChar c = text[i];
            if (c == QLatin1Char('"')) quoted = !quoted;
            if (!quoted && (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*'))) {
                ++i;
                continue;
            }
            if (quoted || c != QLatin1Char(';')) continue;
        }
        const QStringView part = QStringView(text).mid(start, i - start);
        FSections[section].Flags = section == 2 ? FlagZero : 0;
        // Nothing between two ";" leaves the section absent: its values take the positive section.
        FSections[section].Present = !part.isEmpty();
        if (!part.isEmpty()) ParseSection(part, FSections[section], section == 2);
        ++section;
        start = i + 1;
    }
    FSectionCount = section;
}

void TExcelMask::ParseSection(QStringView s, Section &sec, bool /*zeroSection*/)
{
    std::vector<TMaskData> &tokens = sec.Tokens;
    const qsizetype n = s.size();
    bool pointSeen = false;
    bool exponentSeen = false;  // digits after "E+" are the exponent's, not decimals
    for (qsizetype i = 0; i < n;) {
        const QChar c = s[i];
        const char16_t u = c.toUpper().unicode();
        switch (u) {
        case '"': {
            const qsizetype end = s.indexOf(QLatin1Char('"'), i + 1);
            if (end < 0) {
                i = n;
                continue;
            }
            tokens.push_back(TextToken(s.mid(i + 1, end - i - 1).toString()));
            i = end + 1;
            continue;
        }
        case '#':
        case '0':
        case '?':
            tokens.push_back(Token(u == '#' ? TMaskData::DigitHash : u == '0' ? TMaskData::DigitZero : TMaskData::DigitQuestion));
            if (pointSeen && !exponentSeen) ++sec.Decimals;
            sec.Scale = 0;
            ++i;
            continue;
        case ',':
            sec.Flags |= FlagThousands;
            ++sec.Scale;
            tokens.push_back(Token(ThousandsComma, c));
            ++i;
            continue;
        case '%':
            sec.Flags |= FlagPercent;
            tokens.push_back(Token(TMaskData::Percent));
            ++i;
            continue;
        case '.':
            if (pointSeen) {
                tokens.push_back(Token(TMaskData::LiteralChar, c));
            } else {
                pointSeen = true;
                sec.Flags |= FlagPoint;
                sec.PointIndex = int(tokens.size());
                tokens.push_back(Token(TMaskData::DecimalPoint));
            }
            ++i;
            continue;
        case '@':
            tokens.push_back(Token(TMaskData::TextOrExponent, c));
            sec.Flags = FlagText;
            ++i;
            continue;
        case 'E':
            if (i + 1 < n && (s[i + 1] == QLatin1Char('+') || s[i + 1] == QLatin1Char('-'))) {
                TMaskData t = Token(TMaskData::TextOrExponent, c);
                t.Text = s.mid(i + 1, 1).toString();
                tokens.push_back(t);
                sec.Flags |= FlagExponent;
                exponentSeen = true;
                i += 2;
                continue;
            }
            tokens.push_back(Token(TMaskData::LiteralChar, c));
            ++i;
            continue;
        case '\\':
        case '_':
            if (i + 1 < n) tokens.push_back(Token(TMaskData::LiteralChar, u == '\\' ? s[i + 1] : QChar(QLatin1Char(' '))));
            i += 2;
            continue;
        case '*':
            ++i;
            continue;
        case 'D':
        case 'H':
        case 'M':
        case 'S':
        case 'Y': {
            qsizetype run = 1;
            while (i + run < n && s[i + run].toUpper().unicode() == u) ++run;
            sec.Flags |= FlagDateTime;
            const int last = LastDateTimeToken(tokens);
            switch (u) {
            case 'Y':
                tokens.push_back(Token(run <= 2 ? TMaskData::Year2 : TMaskData::Year4));
                break;
            case 'D':
                tokens.push_back(Token(run == 1 ? TMaskData::Day : run == 2 ? TMaskData::Day2 : run == 3 ? TMaskData::DayShort : TMaskData::DayLong));
                break;
            case 'H':
                tokens.push_back(Token(run == 1 ? TMaskData::Hour : TMaskData::Hour2));
                break;
            case 'M':
                if (last >= 0 && IsHourKind(tokens[size_t(last)].Kind))
                    tokens.push_back(Token(run == 1 ? TMaskData::Minute : TMaskData::Minute2));
                else
                    tokens.push_back(Token(run == 1 ? TMaskData::Month : run == 2 ? TMaskData::Month2 : run == 3 ? TMaskData::MonthShort : run == 4 ? TMaskData::MonthLong : TMaskData::MonthLetter));
                break;
            case 'S':
                if (last >= 0 && tokens[size_t(last)].Kind == TMaskData::Month) tokens[size_t(last)].Kind = TMaskData::Minute;
                if (last >= 0 && tokens[size_t(last)].Kind == TMaskData::Month2) tokens[size_t(last)].Kind = TMaskData::Minute2;
                tokens.push_back(Token(run == 1 ? TMaskData::Second : TMaskData::Second2));
                break;
            }
            i += run;
            continue;
        }
        case '[': {
            const qsizetype end = s.indexOf(QLatin1Char(']'), i + 1);
            if (end < 0) {
                i = n;
                continue;
            }
            const QStringView content = s.mid(i + 1, end - i - 1);
            const QString upper = content.toString().toUpper();
            auto allOf = [&](char16_t letter) {
                if (upper.isEmpty()) return false;
                for (QChar ch : upper)
                    if (ch.unicode() != letter) return false;
                return true;
            };
            if (upper.startsWith(QLatin1Char('$'))) {
                const qsizetype dash = content.indexOf(QLatin1Char('-'));
                const QStringView currency = content.mid(1, (dash < 0 ? content.size() : dash) - 1);
                if (!currency.isEmpty()) tokens.push_back(TextToken(currency.toString()));
            } else if (allOf('H')) {
                tokens.push_back(Token(TMaskData::ElapsedHours));
            } else if (allOf('M')) {
                tokens.push_back(Token(TMaskData::ElapsedMinutes));
            } else if (allOf('S')) {
                tokens.push_back(Token(TMaskData::ElapsedSeconds));
            } else if (!ParseCondition(upper, sec)) {
                for (const ColourName &colour : Colours)
                    if (upper == QLatin1String(colour.Name)) sec.Colour = colour.Rgb;
            }
            if (!tokens.empty() && IsElapsedKind(tokens.back().Kind)) sec.Flags |= FlagDateTime;
            i = end + 1;
            continue;
        }
        case 'A': {
            const QStringView rest = s.mid(i);
            Kind kind = TMaskData::LiteralChar;
            qsizetype length = 1;
            if (rest.startsWith(QLatin1String("AM/PM"))) { kind = TMaskData::AmPmUpper; length = 5; }
            else if (rest.startsWith(QLatin1String("am/pm"))) { kind = TMaskData::AmPmLower; length = 5; }
            else if (rest.startsWith(QLatin1String("a/p")) || rest.startsWith(QLatin1String("A/P"))) { kind = TMaskData::AmPmLetter; length = 3; }
            tokens.push_back(Token(kind, c));
            if (kind != TMaskData::LiteralChar) {
                sec.Flags |= FlagDateTime;
                for (size_t k = tokens.size() - 1; k-- > 0;) {
                    if (tokens[k].Kind == TMaskData::Hour) { tokens[k].Kind = TMaskData::Hour12; break; }
                    if (tokens[k].Kind == TMaskData::Hour2) { tokens[k].Kind = TMaskData::Hour12_2; break; }
                }
            }
            i += length;
            continue;
        }
        default:
            tokens.push_back(Token(TMaskData::LiteralChar, c));
            ++i;
            continue;
        }
    }
    // Where the integer digits begin: before the first digit or the decimal point.
    for (size_t k = 0; k < tokens.size(); ++k) {
        if (IsDigitKind(tokens[k].Kind) || tokens[k].Kind == TMaskData::DecimalPoint) {
            if (IsDigitKind(tokens[k].Kind) && !(sec.Flags & FlagText)) {
                // Digits before any date part make a number section ("0.00"), but fractional
                // seconds ("ss.00") keep the section a date/time one.
                bool dateBefore = false;
                for (size_t j = 0; j < k; ++j) dateBefore = dateBefore || IsDateTimeKind(tokens[j].Kind);
                if (!dateBefore) sec.Flags &= uint8_t(~FlagDateTime);
            }
            tokens.insert(tokens.begin() + qsizetype(k), Token(TMaskData::IntegerStart));
            if (sec.PointIndex >= int(k)) ++sec.PointIndex;
            break;
        }
    }
    if (sec.Scale > 4) sec.Scale = 4;
    // A "/" between digit placeholders in a section without a decimal point makes a fraction.
    if (!(sec.Flags & (FlagDateTime | FlagPoint | FlagText | FlagExponent))) {
        for (size_t k = 1; k + 1 < tokens.size(); ++k) {
            const TMaskData &next = tokens[k + 1];
            const bool denominator = IsDigitKind(next.Kind) || (next.Kind == TMaskData::LiteralChar && next.Char.isDigit());
            if (tokens[k].Kind == TMaskData::LiteralChar && tokens[k].Char == QLatin1Char('/')
                && IsDigitKind(tokens[k - 1].Kind) && denominator) {
                sec.Flags |= FlagFraction;
                sec.FractionSlash = int(k);
                break;
            }
        }
    }
    sec.Elapsed = std::any_of(tokens.cbegin(), tokens.cend(), [](const TMaskData &token) { return IsElapsedKind(token.Kind); });
}

bool TExcelMask::Section::Matches(double value) const
{
    switch (Condition) {
    case Less: return value < Threshold;
    case LessEqual: return value <= Threshold;
    case Equal: return value == Threshold;
    case NotEqual: return value != Threshold;
    case GreaterEqual: return value >= Threshold;
    case Greater: return value > Threshold;
    default: return true;
    }
}

int TExcelMask::NumberSectionCount() const
{
    // A last section holding "@" is the text section ("m/d/yyyy;@"): numbers never use it.
    if (FSectionCount > 1 && (FSections[FSectionCount - 1].Flags & FlagText)) return FSectionCount - 1;
    return FSectionCount;
}

int TExcelMask::SectionIndexFor(double value) const
{
    const int count = NumberSectionCount();
    if (HasConditions()) {
        // The first two sections are tried in order; the next one takes every other value.
        if (FSections[0].Condition == Section::None ? value >= 0 : FSections[0].Matches(value)) return 0;
        if (count < 2) return -1;
        if (FSections[1].Condition == Section::None || FSections[1].Matches(value)) return 1;
        return count >= 3 ? 2 : -1;
    }
    // An absent negative or zero section leaves the value to the positive one, so "0;" shows -5
    // and "0;-0;;@" shows 0: a number never disappears behind an empty section.
    if (value < 0 && count >= 2 && FSections[1].Present) return 1;
    if (value == 0 && count >= 3 && FSections[2].Present) return 2;
    return 0;
}

const TExcelMask::Section *TExcelMask::SectionFor(double value) const
{
    if (!std::isfinite(value)) return nullptr;
    const int index = SectionIndexFor(value);
    if (index < 0 || FSections[index].Tokens.empty()) return nullptr;
    return &FSections[index];
}

uint32_t TExcelMask::ColourFor(double value) const
{
    const int index = SectionIndexFor(value);
    return index < 0 ? 0 : FSections[index].Colour;
}

QString TExcelMask::Format(double value, const TFormatSettings &settings, bool date1904) const
{
    const Section *shown = nullptr;
    return Format(value, settings, date1904, shown);
}

QString TExcelMask::Format(double value, const TFormatSettings &settings, bool date1904, const Section *&shown) const
{
    shown = nullptr;
    if (!std::isfinite(value)) return XLSGeneralNumberText(value, settings);
    const int index = SectionIndexFor(value);
    if (index < 0) return XLSGeneralNumberText(value, settings);
    const Section &sec = FSections[index];
    // A section with nothing to show ("[Red]" alone, or an empty one a condition picked) shows
    // the value itself, sign included.
    if (sec.Tokens.empty()) return XLSGeneralNumberText(value, settings);
    shown = &sec;
    if (index == 1 && !HasConditions()) value = std::fabs(value);
    if (sec.Flags & FlagText) return FormatText(sec, value, settings);
    if (sec.Flags & FlagDateTime) return FormatDateTime(sec, value, settings, date1904);
    // A negative value in a section without a sign of its own gets "-" in front of the whole text
    // ("$"#,##0 gives -$5, not $-5); a section chosen by its own condition shows no sign.
    const bool sign = value < 0 && sec.Condition == Section::None;
    const double magnitude = std::fabs(value);
    if (!(sec.Flags & (FlagExponent | FlagFraction))) return FormatNumber(sec, magnitude, settings, index == 2 && !HasConditions(), sign);
    QString text = (sec.Flags & FlagExponent) ? FormatExponent(sec, magnitude, settings) : FormatFraction(sec, magnitude, settings);
    if (sign) text.prepend(QLatin1Char('-'));
    return text;
}

QString TExcelMask::FormatText(const Section &sec, double value, const TFormatSettings &settings) const
{
    QString out;
    for (const TMaskData &t : sec.Tokens) {
        if (t.Kind == TMaskData::TextOrExponent && t.Char == QLatin1Char('@')) out += XLSGeneralNumberText(value, settings);
        else if (t.Kind == ThousandsComma) out += QLatin1Char(',');
        else AppendLiteral(out, t);
    }
    return out;
}

QString TExcelMask::FormatNumber(const Section &sec, double value, const TFormatSettings &settings, bool zeroSection, bool sign) const
{
    TXLSDecimal d = XLSDecimalOf(value);
    const bool negative = d.Negative;
    if (!d.IsZero()) {
        d.Exponent -= 3 * sec.Scale;
        if (sec.Flags & FlagPercent) d.Exponent += 2;
    }
    RoundDecimal(d, sec.Decimals);
    CharBuffer integerText, fraction;
    DigitText(d, sec.Decimals, sec.Flags & FlagThousands, settings.ThousandSeparator, negative, integerText, fraction);
    if (zeroSection) integerText.clear();  // the zero section shows its placeholders' fills
    CharBuffer out;
    if (sign) out.append(QLatin1Char('-'));
    RenderDigitsInto(out, sec.Tokens, 0, sec.Tokens.size(), sec.PointIndex, ViewOf(integerText), ViewOf(fraction), settings);
    return QString(out.data(), out.size());
}

QString TExcelMask::FormatExponent(const Section &sec, double value, const TFormatSettings &settings) const
{
    // Split the tokens at the exponent marker: mantissa placeholders before, exponent digits after.
    size_t marker = 0;
    while (marker < sec.Tokens.size() && !(sec.Tokens[marker].Kind == TMaskData::TextOrExponent)) ++marker;
    int integerPlaces = 0;
    for (size_t k = 0; k < marker && (sec.PointIndex < 0 || int(k) < sec.PointIndex); ++k)
        if (IsDigitKind(sec.Tokens[k].Kind)) ++integerPlaces;
    int exponentPlaces = 0;
    for (size_t k = marker + 1; k < sec.Tokens.size(); ++k)
        if (IsDigitKind(sec.Tokens[k].Kind)) ++exponentPlaces;

    TXLSDecimal d = XLSDecimalOf(value);
    const bool negative = d.Negative;
    int exponent = 0;
    if (!d.IsZero()) {
        // Engineering notation when the mantissa has several integer places ("##0.0E+0").
        const int group = integerPlaces > 1 ? integerPlaces : 1;
        exponent = d.Exponent - 1;
        exponent -= ((exponent % group) + group) % group;
        d.Exponent -= exponent;
        RoundDecimal(d, sec.Decimals);
        if (group == 1 && d.Exponent > 1) {  // 9.99 rounded up to 10.0
            d.Exponent -= 1;
            exponent += 1;
        }
    }
    CharBuffer integerText, fraction;
    DigitText(d, sec.Decimals, false, settings.ThousandSeparator, negative, integerText, fraction);
    QString out = RenderDigits(sec.Tokens, 0, marker, sec.PointIndex, ViewOf(integerText), ViewOf(fraction), settings);
    if (marker < sec.Tokens.size()) {
        const TMaskData &e = sec.Tokens[marker];
        out += e.Char;
        if (exponent < 0) out += QLatin1Char('-');
        else if (e.Text == QLatin1String("+")) out += QLatin1Char('+');
        QString digits;
        AppendNumber(digits, exponent < 0 ? -exponent : exponent, exponentPlaces);
        out += RenderDigits(sec.Tokens, marker + 1, sec.Tokens.size(), -1, digits, QString(), settings);
    }
    return out;
}

QString TExcelMask::FormatDateTime(const Section &sec, double value, const TFormatSettings &settings, bool date1904) const
{
    const double serial = date1904 ? value + XLS1904Offset : value;
    if (!XLSIsDateSerial(serial) || !std::isfinite(value)) return XLSGeneralNumberText(value, settings);

    // Round the time to what the section shows: its fractional-second digits, else whole seconds.
    int fractionDigits = 0;
    for (size_t k = 0; k < sec.Tokens.size(); ++k) {
        if (sec.Tokens[k].Kind != TMaskData::DecimalPoint) continue;
        int zeros = 0;
        for (size_t j = k + 1; j < sec.Tokens.size() && sec.Tokens[j].Kind == TMaskData::DigitZero; ++j) ++zeros;
        fractionDigits = std::max(fractionDigits, std::min(zeros, 3));
    }
    const int64_t unit = fractionDigits == 0 ? 1000 : fractionDigits == 1 ? 100 : fractionDigits == 2 ? 10 : 1;
    auto roundMs = [unit](double days) {
        const double ms = std::round(days * 86400000.0);
        return int64_t(std::llround(ms / double(unit))) * unit;
    };
    // Date and time of day from the date system's serial; elapsed times from the value itself.
    const int64_t serialMs = roundMs(serial);
    const double roundedSerial = double(serialMs) / 86400000.0;
    const TXLSDateTimeParts p = XLSDecodeSheetSerial(roundedSerial, date1904);
    const int64_t elapsedMs = roundMs(std::fabs(value));
    const bool negative = value < 0;

    CharBuffer out;
    for (size_t k = 0; k < sec.Tokens.size(); ++k) {
        const TMaskData &t = sec.Tokens[k];
        switch (t.Kind) {
        case TMaskData::LiteralChar:
            if (t.Char == QLatin1Char('/')) AppendText(out, settings.DateSeparator);
            else if (t.Char == QLatin1Char(':')) AppendText(out, settings.TimeSeparator);
            else out.append(t.Char);
            break;
        case TMaskData::LiteralText: AppendText(out, t.Text); break;
        case ThousandsComma: out.append(QLatin1Char(',')); break;
        case TMaskData::Year2: AppendNumber(out, p.Year % 100, 2); break;
        case TMaskData::Year4: AppendNumber(out, p.Year, 4); break;
        case TMaskData::Month: AppendNumber(out, p.Month, 1); break;
        case TMaskData::Month2: AppendNumber(out, p.Month, 2); break;
        case TMaskData::MonthShort: AppendText(out, settings.ShortMonthNames[size_t(p.Month - 1)]); break;
        case TMaskData::MonthLong: AppendText(out, settings.LongMonthNames[size_t(p.Month - 1)]); break;
        case TMaskData::MonthLetter: AppendText(out, QStringView(settings.LongMonthNames[size_t(p.Month - 1)]).left(1)); break;
        case TMaskData::Day: AppendNumber(out, p.Day, 1); break;
        case TMaskData::Day2: AppendNumber(out, p.Day, 2); break;
        case TMaskData::DayShort: AppendText(out, settings.ShortDayNames[size_t(p.DayOfWeek)]); break;
        case TMaskData::DayLong: AppendText(out, settings.LongDayNames[size_t(p.DayOfWeek)]); break;
        case TMaskData::Hour: AppendNumber(out, p.Hour, 1); break;
        case TMaskData::Hour2: AppendNumber(out, p.Hour, 2); break;
        case TMaskData::Hour12:
        case TMaskData::Hour12_2: {
            const int hour = p.Hour % 12 == 0 ? 12 : p.Hour % 12;
            AppendNumber(out, hour, t.Kind == TMaskData::Hour12 ? 1 : 2);
            break;
        }
        case TMaskData::Minute: AppendNumber(out, p.Minute, 1); break;
        case TMaskData::Minute2: AppendNumber(out, p.Minute, 2); break;
        case TMaskData::Second: AppendNumber(out, p.Second, 1); break;
        case TMaskData::Second2: AppendNumber(out, p.Second, 2); break;
        case TMaskData::ElapsedHours:
            if (negative) out.append(QLatin1Char('-'));
            AppendNumber(out, elapsedMs / 3600000, 1);
            break;
        case TMaskData::ElapsedMinutes:
            if (negative) out.append(QLatin1Char('-'));
            AppendNumber(out, elapsedMs / 60000, 1);
            break;
        case TMaskData::ElapsedSeconds:
            if (negative) out.append(QLatin1Char('-'));
            AppendNumber(out, elapsedMs / 1000, 1);
            break;
        case TMaskData::AmPmUpper: AppendText(out, QStringView(p.Hour < 12 ? u"AM" : u"PM")); break;
        case TMaskData::AmPmLower: AppendText(out, QStringView(p.Hour < 12 ? u"am" : u"pm")); break;
        case TMaskData::AmPmLetter: {
            const QChar letter = p.Hour < 12 ? QLatin1Char('a') : QLatin1Char('p');
            out.append(t.Char.isUpper() ? letter.toUpper() : letter);
            break;
        }
        case TMaskData::DecimalPoint: {
            int zeros = 0;
            while (k + 1 + size_t(zeros) < sec.Tokens.size() && sec.Tokens[k + 1 + size_t(zeros)].Kind == TMaskData::DigitZero) ++zeros;
            if (zeros == 0) {
                out.append(QLatin1Char('.'));  // a plain dot between date parts ("dd.mm.yyyy")
                break;
            }
            const int shown = std::min(zeros, 3);
            AppendText(out, settings.DecimalSeparator);
            CharBuffer digits;
            AppendNumber(digits, p.Millisecond, 3);
            out.append(digits.data(), shown);
            k += size_t(zeros);
            break;
        }
        default:
            break;  // digits, text and percent are not shown in a date/time section
        }
    }
    return QString(out.data(), out.size());
}

namespace {

// The magnitude from which a double holds whole numbers only: 2^53.
constexpr double kLargestWithFraction = 9007199254740992.0;

// The fraction nearest to x (0 <= x < 1) whose denominator is at most maxDenominator.
void NearestFraction(double x, int64_t maxDenominator, int64_t &numerator, int64_t &denominator)
{
    numerator = 0;
    denominator = 1;
    double best = x;
    for (int64_t d = 1; d <= maxDenominator; ++d) {
        const int64_t n = std::llround(x * double(d));
        const double error = std::fabs(x - double(n) / double(d));
        if (error < best - 1e-12) {
            best = error;
            numerator = n;
            denominator = d;
            if (error == 0) break;
        }
    }
}

// From 2^53 on a double has no fraction, and its whole part outgrows the counts FormatFraction
// works with: the value is shown whole, to 15 digits as the format "0" shows it. The literals before
// the first placeholder and after the fraction stay where they stand, so that a negative section's
// "(" and ")" still carry the sign; the fraction and what parts it from the whole number go.
QString WholeNumberInFraction(const std::vector<TMaskData> &tokens, double magnitude, size_t numeratorStart,
                              size_t denominatorEnd, bool mixed, const TFormatSettings &settings)
{
    CharBuffer digits, noFraction;
    DigitText(XLSDecimalOf(magnitude), 0, false, settings.ThousandSeparator, false, digits, noFraction);
    // Without a whole-number part the digits stand where the fraction stood: the integer start
    // marker just before the numerator takes them all.
    size_t wholeEnd = numeratorStart;
    if (mixed)
        while (wholeEnd > 0 && !IsDigitKind(tokens[wholeEnd - 1].Kind)) --wholeEnd;
    CharBuffer out;
    RenderDigitsInto(out, tokens, 0, wholeEnd, -1, ViewOf(digits), QStringView(), settings);
    for (size_t k = denominatorEnd; k < tokens.size(); ++k) AppendLiteral(out, tokens[k]);
    return QString(out.data(), out.size());
}

}  // namespace

QString TExcelMask::FormatFraction(const Section &sec, double value, const TFormatSettings &settings) const
{
    const std::vector<TMaskData> &tokens = sec.Tokens;
    const size_t slash = size_t(sec.FractionSlash);
    size_t numeratorStart = slash;
    while (numeratorStart > 0 && IsDigitKind(tokens[numeratorStart - 1].Kind)) --numeratorStart;
    size_t denominatorEnd = slash + 1;
    while (denominatorEnd < tokens.size()
           && (IsDigitKind(tokens[denominatorEnd].Kind)
               || (tokens[denominatorEnd].Kind == TMaskData::LiteralChar && tokens[denominatorEnd].Char.isDigit())))
        ++denominatorEnd;
    bool mixed = false;
    for (size_t k = 0; k < numeratorStart; ++k) mixed = mixed || IsDigitKind(tokens[k].Kind);
    if (std::fabs(value) >= kLargestWithFraction)
        return WholeNumberInFraction(tokens, std::fabs(value), numeratorStart, denominatorEnd, mixed, settings);

    // A denominator written with digits ("# ??/100") is fixed; placeholders give its largest size.
    QString fixed;
    int placeholders = 0;
    bool literalDigit = false;
    for (size_t k = slash + 1; k < denominatorEnd; ++k) {
        if (IsDigitKind(tokens[k].Kind)) {
            ++placeholders;
            fixed += QLatin1Char('0');
        } else {
            literalDigit = true;
            fixed += tokens[k].Char;
        }
    }
    const double magnitude = std::fabs(value);
    const bool negative = value < 0;
    int64_t whole = mixed ? int64_t(std::floor(magnitude)) : 0;
    const double rest = magnitude - double(whole);
    int64_t numerator = 0, denominator = 1;
    if (literalDigit) {
        denominator = std::max<int64_t>(1, fixed.toLongLong());
        numerator = std::llround(rest * double(denominator));
    } else {
        int64_t maxDenominator = 1;
        for (int i = 0; i < std::min(placeholders, 4); ++i) maxDenominator *= 10;
        NearestFraction(rest - std::floor(rest), maxDenominator - 1, numerator, denominator);
        numerator += int64_t(std::floor(rest)) * denominator;
    }
    if (mixed && numerator == denominator) {
        ++whole;
        numerator = 0;
    }

    QString out;
    QString integerText;
    if (mixed && (whole != 0 || numerator == 0)) integerText = QString::number(whole);
    if (negative) integerText.prepend(QLatin1Char('-'));
    out += RenderDigits(tokens, 0, numeratorStart, -1, integerText, QString(), settings);
    if (mixed && numerator == 0) {
        // A whole number shows blanks where the fraction would stand.
        for (size_t k = numeratorStart; k < denominatorEnd; ++k) out += QLatin1Char(' ');
    } else {
        // Numerator right-aligned in its placeholders, denominator left-aligned.
        const QString numeratorText = QString::number(numerator);
        QString placed;
        qsizetype left = numeratorText.size();
        for (size_t k = slash; k-- > numeratorStart;) {
            if (left > 0) placed.prepend(numeratorText[--left]);
            else if (const QChar f = Fill(tokens[k].Kind); !f.isNull()) placed.prepend(f);
        }
        out += numeratorText.left(left) + placed + QLatin1Char('/');
        const QString denominatorText = literalDigit ? fixed : QString::number(denominator);
        qsizetype next = 0;
        for (size_t k = slash + 1; k < denominatorEnd; ++k) {
            if (next < denominatorText.size()) out += denominatorText[next++];
            else if (const QChar f = Fill(IsDigitKind(tokens[k].Kind) ? tokens[k].Kind : TMaskData::DigitZero); !f.isNull()) out += f;
        }
        out += denominatorText.mid(next);
    }
    for (size_t k = denominatorEnd; k < tokens.size(); ++k) AppendLiteral(out, tokens[k]);
    return out;
}
