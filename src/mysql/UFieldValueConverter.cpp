#include "mysql/UFieldValueConverter.h"

#include "frame/UTableStruct.h"
#include "frame/base/UException.h"
#include "frame/recognition/UDateFormatParser.h"
#include "mysql/UDataTypeUtil.h"
#include "mysql/USqlCreator.h"

#include <cmath>

namespace {

bool IsIntegerFieldType(TFieldType type)
{
    switch (type) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftAutoInc:
    case TFieldType::ftLargeint:
    case TFieldType::ftShortint:
        return true;
    default:
        return false;
    }
}

// `text` equals one of the lower-case ASCII `words` in any letter case. No other character turns
// into one of their letters by lower-casing, so this answers as comparing the lower-cased text
// would, without making it.
bool IsOneOfWords(QStringView text, std::initializer_list<QLatin1StringView> words)
{
    for (const QLatin1StringView word : words)
        if (text.size() == word.size() && text.compare(word, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Texts that stand for no number, as the SQL literals of the same field read them.
bool IsNoNumber(const QString &text)
{
    const QStringView trimmed = QStringView(text).trimmed();
    return trimmed.isEmpty() ||
           IsOneOfWords(trimmed, {QLatin1StringView("-"), QLatin1StringView("--"), QLatin1StringView("n/a"),
                                  QLatin1StringView("na"), QLatin1StringView("nan"), QLatin1StringView("null"),
                                  QLatin1StringView("(null)")});
}

// TSqlCreator::IsNullDate of the lower-cased, trimmed text, without making that text.
bool IsNullDateText(const QString &text)
{
    const QStringView trimmed = QStringView(text).trimmed();
    return trimmed.isEmpty() ||
           IsOneOfWords(trimmed, {QLatin1StringView("-"), QLatin1StringView("--"), QLatin1StringView("null"),
                                  QLatin1StringView("(null)"), QLatin1StringView("1899-12-31"),
                                  QLatin1StringView("1899-12-31 00:00:00"), QLatin1StringView("1900-01-01"),
                                  QLatin1StringView("1900-01-01 00:00:00"), QLatin1StringView("0000-00-00 00:00:00.0"),
                                  QLatin1StringView("00-00-0000"), QLatin1StringView("0/0/0 0:0:0.0"),
                                  QLatin1StringView("n/a")});
}

// An optional minus sign and 1 to 18 ASCII digits: always a 64-bit integer.
bool IsPlainInteger(const QString &text)
{
    const qsizetype start = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    const qsizetype digits = text.size() - start;
    if (digits < 1 || digits > 18)
        return false;
    for (qsizetype i = start; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// The value of a text IsPlainInteger accepted: at most 18 digits never overflow.
qint64 PlainIntegerValue(const QString &text)
{
    const bool negative = text.startsWith(QLatin1Char('-'));
    qint64 value = 0;
    for (qsizetype i = negative ? 1 : 0; i < text.size(); ++i)
        value = value * 10 + (text[i].unicode() - u'0');
    return negative ? -value : value;
}

// A text IsPlainInteger accepted that is the digits its value is written with: no leading zero
// and no "-0".
bool IsIntegerAsWritten(const QString &text)
{
    const qsizetype start = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    return text[start] != QLatin1Char('0') || (start == 0 && text.size() == 1);
}

// A boolean word exactly as a sheet writes it ("TRUE", "FALSE") or as a person types one ("yes",
// "n"), in any letter case and without blanks or quotes around it: 1 or 0. Such a text is a
// boolean in a field of any number class, so the general parsing gives the same; -1 for any
// other text, which goes that way.
int PlainBooleanValue(const QString &text)
{
    if (text.isEmpty() || text.size() > 5)
        return -1;
    char lowered[5];
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80)
            return -1;
        lowered[i] = char(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    }
    const QLatin1StringView word(lowered, text.size());
    if (word == QLatin1StringView("true") || word == QLatin1StringView("yes") || word == QLatin1StringView("y"))
        return 1;
    if (word == QLatin1StringView("false") || word == QLatin1StringView("no") || word == QLatin1StringView("n"))
        return 0;
    return -1;
}

// An optional minus sign, digits, a point and digits - but not exactly three digits after the
// point, which a locale grouping thousands with points reads as a whole number. Such a text is
// its own SQL number in a field of plain numbers.
bool IsPlainDecimal(const QString &text)
{
    const qsizetype start = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    qsizetype point = -1;
    for (qsizetype i = start; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'.' && point < 0)
            point = i;
        else if (c < u'0' || c > u'9')
            return false;
    }
    return point > start && point < text.size() - 1 && text.size() - point - 1 != 3;
}

// The text with its line breaks as blanks; a text without one is shared, not copied.
QString WithoutLineBreaks(const QString &text)
{
    for (const QChar c : text) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            QString copy = text;
            copy.replace(QLatin1Char('\r'), QLatin1Char(' '));
            copy.replace(QLatin1Char('\n'), QLatin1Char(' '));
            return copy;
        }
    }
    return text;
}

// `display` is `digits`, a number's plain text, with nothing after it but zeros behind its point,
// and has no more decimals than `places` (-1: any number of them).
bool IsSameDecimal(QStringView display, QStringView digits, int places)
{
    if (!display.startsWith(digits))
        return false;
    const qsizetype point = display.indexOf(QLatin1Char('.'));
    if (places >= 0 && point >= 0 && display.size() - point - 1 > places)
        return false;
    qsizetype at = digits.size();
    if (at < display.size() && !digits.contains(QLatin1Char('.'))) {
        if (display[at] != QLatin1Char('.'))
            return false;
        ++at;
    }
    for (; at < display.size(); ++at)
        if (display[at] != QLatin1Char('0'))
            return false;
    return true;
}

// Every whole number below this is a double of its own.
constexpr double kLargestExactWhole = 9007199254740992.0;

}  // namespace

void TFieldValueConverter::Prepare(TSqlCreator *creator, int fieldCount)
{
    FCreator = creator;
    FClasses.assign(size_t(fieldCount), fcText);
    FNullValues.assign(size_t(fieldCount), std::nullopt);
    FDateUnchanged.assign(size_t(fieldCount), 0);
    FTargets.assign(size_t(fieldCount), TCellTarget());
    FNames.clear();
    const QStringList &nullValues = creator->TableStruct()->NullValues;
    for (int i = 0; i < fieldCount; ++i) {
        const QString name = creator->TableStruct()->FieldNames.value(i);
        FNames.append(name);
        if (IndexOfName(nullValues, name) >= 0)
            FNullValues[size_t(i)] = ValueOfName(nullValues, name).toUpper();
        const TFieldType type = creator->GetFieldType(i);
        TFieldClass fieldClass = fcText;
        if (creator->IsDateField(name)) {
            fieldClass = fcDate;
            FDateUnchanged[size_t(i)] =
                creator->DateParser().PreparesUnchanged(ValueOfName(creator->TableStruct()->DateFormats, name));
        }
        else if (type == TFieldType::ftBoolean)
            fieldClass = fcBoolean;
        else if (creator->IsNumberField(name))
            fieldClass = IsIntegerFieldType(type) ? fcInteger : fcDecimal;
        else if (IsBinaryLobFieldType(type) || type == TFieldType::ftBytes || type == TFieldType::ftVarBytes)
            fieldClass = fcBinary;
        FClasses[size_t(i)] = fieldClass;
        FTargets[size_t(i)] = creator->CellTargetOf(i);
    }
}

TFieldValueConverter::TSourceText TFieldValueConverter::Convert(int index, const QString &text, TBoundValue &value)
{
    const QString &name = FNames[index];
    // The field's null value in any letter case, as TSqlCreator::IsNullValue reads it, without
    // looking it up or upper-casing the text for every cell.
    const std::optional<QString> &nullValue = FNullValues[size_t(index)];
    // "null" and "(null)" are the only texts IsNullText takes: others skip the comparing.
    const bool nullLength = text.size() == 4 || text.size() == 6;
    if ((nullLength && IsNullText(text)) || (nullValue && text.toUpper() == *nullValue)) {
        value.SetNull();
        return stCopyNeeded;
    }
    const TFieldClass fieldClass = FClasses[size_t(index)];
    switch (fieldClass) {
    case fcText:
        return value.SetText(text) && !text.isEmpty() ? stBoundText : stCopyNeeded;
    case fcBinary:
        value.SetBytes(text.toUtf8());
        return stCopyNeeded;
    case fcDate: {
        const QString date = WithoutLineBreaks(text);
        if (IsNullDateText(date)) {
            value.SetNull();
            return stCopyNeeded;
        }
        // The field's expression takes a text behind the mark as a cell's value, past the date
        // format: a text of the sheet that begins with it would skip the format's check.
        if (FTargets[size_t(index)].Marked && date.startsWith(QLatin1Char(kValueMark)))
            throw EConvertError(QStringLiteral("'%1' is not a date: it begins with the control character U+0001")
                                    .arg(date.mid(1).prepend(QStringLiteral("<U+0001>"))));
        if (!FDateUnchanged[size_t(index)]) {
            value.SetText(FCreator->PrepareDateValue(name, date));
            return stCopyNeeded;
        }
        // The text had no line break when the two share their characters.
        return value.SetText(date) && date.constData() == text.constData() ? stBoundText : stCopyNeeded;
    }
    case fcInteger:
    case fcDecimal:
    case fcBoolean:
        return ConvertNumber(index, fieldClass, text, value);
    }
    return stCopyNeeded;
}

TFieldValueConverter::TSourceText TFieldValueConverter::ConvertCell(int index, const QString &text, const TCellValue &cell,
                                                                 TBoundValue &value)
{
    const std::optional<QString> &nullValue = FNullValues[size_t(index)];
    if (nullValue && text.toUpper() == *nullValue) {
        value.SetNull();
        return stCopyNeeded;
    }
    const TCellTarget &target = FTargets[size_t(index)];
    // Whole numbers, the most common, go as integers without a text.
    if (target.Kind == TCellTarget::ctNumber && cell.Kind != TCellValue::ckNone && std::trunc(cell.Value) == cell.Value &&
        std::fabs(cell.Value) < kLargestExactWhole) {
        const qint64 whole = qint64(cell.Value);
        value.SetInteger(whole);
        // The bad-rows file rebuilds a display text that is the value's own digits.
        const bool asWritten = IsPlainInteger(text) && IsIntegerAsWritten(text) && PlainIntegerValue(text) == whole;
        return asWritten ? stBoundInteger : stCopyNeeded;
    }
    if (!WriteCellValueText(cell, target, FCellText))
        return Convert(index, text, value);
    // A display text that is the value's own decimal, but for zeros after it ("12.50" for 12.5), goes
    // as it is: the column reads the same number from it, and a failing row needs no copy of it.
    if (target.Kind == TCellTarget::ctNumber && IsSameDecimal(text, FCellText.View(), target.Decimals) && value.SetText(text))
        return stBoundText;
    const bool asWritten = value.SetText(FCellText.View()) && QStringView(text) == FCellText.View();
    return asWritten ? stBoundText : stCopyNeeded;
}

QString TFieldValueConverter::SourceTextOf(const TBoundValue &value, TSourceText kept)
{
    return kept == stBoundInteger ? QString::number(value.Integer) : QString::fromLatin1(value.Bytes());
}

TFieldValueConverter::TSourceText TFieldValueConverter::ConvertNumber(int index, TFieldClass fieldClass, const QString &text, TBoundValue &value)
{
    if (IsNoNumber(text)) {
        value.SetNull();
        return stCopyNeeded;
    }
    // Plain whole numbers of a field already read as plain numbers need no normalising: the hot
    // path of most integer columns.
    const TNumberFormat numberClass = FCreator->NumberClass(index);
    if (numberClass == nfNormal) {
        if (IsPlainInteger(text)) {
            value.SetInteger(PlainIntegerValue(text));
            return IsIntegerAsWritten(text) ? stBoundInteger : stCopyNeeded;
        }
        // "12.5" is 12.5 only where the point is the field's decimal separator; elsewhere it is refused.
        if (fieldClass == fcDecimal && FCreator->DecimalReading(index) == drPoint && IsPlainDecimal(text))
            return value.SetText(text) ? stBoundText : stCopyNeeded;
    }
    // Once the field's class is known (its first value is logged as it is classified), the
    // booleans of a sheet skip the rewriting that makes "1" or "0" of them.
    if (numberClass != nfUndefined) {
        const int boolean = PlainBooleanValue(text);
        if (boolean >= 0) {
            value.SetInteger(boolean);
            return stCopyNeeded;
        }
    }
    const QString number = FCreator->ParseNumber(index, text.trimmed(), QStringLiteral("SQL"));
    bool ok = false;
    const qint64 whole = number.toLongLong(&ok);
    if (ok) {
        value.SetInteger(whole);
        return stCopyNeeded;
    }
    if (fieldClass == fcBoolean)
        throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(text));
    const quint64 unsignedWhole = number.toULongLong(&ok);
    if (ok && !number.startsWith(QLatin1Char('-'))) {
        value.SetUnsigned(unsignedWhole);
        return stCopyNeeded;
    }
    // A decimal, or a whole number beyond 64 bits: the server reads the text exactly.
    value.SetText(number);
    return stCopyNeeded;
}
