/*
 * Judges columns by their sample values: whether they hold numbers, dates or long texts, and how
 * their dates and decimal separators read. ReadSourceSample settles the date fields left on auto
 * detect and the number fields of known type; ReadSourceSampleForToFile designs date formats and
 * number fields, and ReadSourceSampleForFieldTypes designs field types. They take a field's
 * position in FieldNames as its column in the sample, so FieldNames has to be filled in the
 * sample's column order first. What the user should hear gathers in SampleFindings.
 */
#include "frame/UTableStruct.h"

#include "frame/base/UException.h"
#include "frame/base/UFormatSettings.h"

#include <limits>

namespace {

// Compared with letter case ignored, so "Auto Detect" matches as well.
const QString kAutoDetect = QStringLiteral("auto detect");
constexpr int kLongTextLength = 256;

// Decimal number text: optional blanks, optional sign, then either "$" followed only by decimal
// digits, or digits with an optional fraction (after decimalSeparator) and an optional exponent.
// Hexadecimal forms ("0x1F", "$FF") are refused: number recognition writes them as texts.
struct TNumberText {
    bool Valid = false;
    bool Whole = false;  // no fraction and no exponent
};

// One pass from left to right, each part stepping `i` over what it accepts. A text without a
// digit, or with an exponent mark and no exponent digits ("1.5e"), returns early as invalid.
// "-1.5e3" is valid but not whole; "$12" is valid and whole.
TNumberText ScanNumber(QStringView text, QChar decimalSeparator, bool allowTrailingBlanks)
{
    TNumberText result;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == QLatin1Char(' '))
        ++i;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    bool dollar = false;
    if (i < n && text[i] == QLatin1Char('$')) {
        dollar = true;
        ++i;
    }
    qsizetype digits = 0;
    // isDigit also accepts the digits of other scripts; the limit of 128 leaves 0 to 9 only.
    while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
        ++i;
        ++digits;
    }
    bool whole = true;
    if (!dollar && i < n && text[i] == decimalSeparator) {
        whole = false;
        ++i;
        while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
            ++i;
            ++digits;
        }
    }
    // The count covers both sides of the separator, so ".5" and "5." pass while "." and a lone
    // sign do not.
    if (digits == 0)
        return result;
    if (!dollar && i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        whole = false;
        ++i;
        if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
            ++i;
        qsizetype exponentDigits = 0;
        while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
            ++i;
            ++exponentDigits;
        }
        if (exponentDigits == 0)
            return result;
    }
    if (allowTrailingBlanks) {
        while (i < n && text[i] == QLatin1Char(' '))
            ++i;
    }
    // Anything left over refuses the text: with "." as the separator, "1,234" stops at the comma,
    // with i = 1 and n = 5.
    result.Valid = i == n;
    result.Whole = whole;
    return result;
}

// The digits of a whole number text with its sign ("$" removed), for a range check.
QString WholeDigits(const QString &text)
{
    // toLongLong does not take a "$", so "-$12" has to become "-12" first.
    QString digits = text.trimmed();
    digits.remove(QLatin1Char('$'));
    return digits;
}

bool IsGeneralNumber(const QString &value)
{
    return ScanNumber(value, QLatin1Char('.'), false).Valid;
}

// The form is checked first, then the value is read into 64 bits so that one too large for 32 bits
// can be compared at all: "2147483647" passes, "2147483648" is read and refused, and "1.0" fails
// earlier because of its fraction.
bool IsInt32(const QString &value)
{
    const TNumberText scanned = ScanNumber(value, QLatin1Char('.'), false);
    if (!scanned.Valid || !scanned.Whole)
        return false;
    bool ok = false;
    const qlonglong number = WholeDigits(value).toLongLong(&ok);
    return ok && number >= std::numeric_limits<qint32>::min() &&
           number <= std::numeric_limits<qint32>::max();
}

bool IsInt64(const QString &value)
{
    const TNumberText scanned = ScanNumber(value, QLatin1Char('.'), false);
    if (!scanned.Valid || !scanned.Whole)
        return false;
    bool ok = false;
    // Only `ok` matters here: it turns false for a number outside the 64-bit range, such as
    // "9223372036854775808".
    WholeDigits(value).toLongLong(&ok);
    return ok;
}

// Unlike IsGeneralNumber this takes the separator of the format settings and allows trailing
// blanks. With a comma set there, "1,5 " is a float and "1.5" is not. A "$" text counts only
// through IsInt64, so it must be in the 64-bit range.
bool IsFloat(const QString &value)
{
    const QChar decimalSeparator = DefaultFormatSettings().DecimalSeparator;
    const TNumberText scanned = ScanNumber(value, decimalSeparator, true);
    return (scanned.Valid && value.indexOf(QLatin1Char('$')) < 0) || IsInt64(value);
}

// True when at least one value was tested and none failed. Empty cells and "N/A" in any letter
// case are passed over, so "5", "", "n/a", "7" can be a number column, while a column holding
// nothing else is false. The first row's width decides whether the column exists; later rows too
// short for it are skipped.
template <typename Test>
bool TestSampleColumn(const TSampleRows &sample, int column, Test test)
{
    if (sample.isEmpty() || column < 0 || column >= sample.first().size())
        return false;
    bool result = false;
    for (const QStringList &row : sample) {
        if (column >= row.size())
            continue;
        const QString &value = row[column];
        if (value.isEmpty() || value.toUpper() == QLatin1String("N/A"))
            continue;
        result = test(value);
        if (!result)
            break;
    }
    return result;
}

}  // namespace

bool SampleColumnIsNumber(const TSampleRows &sample, int column)
{
    return TestSampleColumn(sample, column, IsGeneralNumber);
}

bool SampleColumnIsInteger(const TSampleRows &sample, int column)
{
    return TestSampleColumn(sample, column, IsInt32);
}

bool SampleColumnIsFloat(const TSampleRows &sample, int column)
{
    return TestSampleColumn(sample, column, IsFloat);
}

bool SampleColumnHasLongText(const TSampleRows &sample, int column)
{
    if (sample.isEmpty() || column < 0 || column >= sample.first().size())
        return false;
    for (const QStringList &row : sample) {
        // A single text of 256 UTF-16 units or more is enough, whereas the number tests need every
        // value to pass.
        if (column < row.size() && row[column].size() >= kLongTextLength)
            return true;
    }
    return false;
}

// Finds a "name=value" entry by the text before its first "="; an entry without one is all name.
// Letter case is ignored and the first match wins.
int IndexOfName(const QStringList &list, const QString &name)
{
    for (int i = 0; i < list.size(); ++i) {
        const QString &entry = list[i];
        const qsizetype equals = entry.indexOf(QLatin1Char('='));
        const QStringView entryName = equals < 0 ? QStringView(entry) : QStringView(entry).left(equals);
        if (entryName.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// A missing name, an entry without "=" and an empty value all give an empty text, so callers can't
// tell them apart. Only the first "=" splits: "A=b=c" gives "b=c".
QString ValueOfName(const QStringList &list, const QString &name)
{
    const int index = IndexOfName(list, name);
    if (index < 0)
        return {};
    const QString &entry = list[index];
    const qsizetype equals = entry.indexOf(QLatin1Char('='));
    return equals < 0 ? QString() : entry.mid(equals + 1);
}

void SetValueOfName(QStringList &list, const QString &name, const QString &value)
{
    // A replaced entry keeps its place in the list but takes the name's letter case from this
    // call.
    const int index = IndexOfName(list, name);
    const QString entry = name + QLatin1Char('=') + value;
    if (index < 0)
        list.append(entry);
    else
        list[index] = entry;
}

TTableStruct::TTableStruct()
    : FDateFormatParser(CreateDateFormatParser(QString()))
{
}

TTableStruct::~TTableStruct() = default;

// Empties what belongs to one source and table. The database kind, its date parser and
// SampleFindings stay; the findings are emptied by ReadSourceSample. LoadType goes back to
// "Replace", not to an empty text.
void TTableStruct::Clear()
{
    SchemaName.clear();
    TableName.clear();
    KeyField.clear();
    LoadType = QStringLiteral("Replace");
    DateFormats.clear();
    NullValues.clear();
    NumberFields.clear();
    AllFieldNames.clear();
    AllFieldDBTypes.clear();
    FieldTypes.clear();
    FieldNames.clear();
    DecimalReadings.clear();
    SampleDateFormats.clear();
}

// The parser is made for one database kind, so both change together; the same name again keeps the
// parser in use. The detecting methods test the parser for null before they use it.
void TTableStruct::SetDBType(const QString &dbKindName)
{
    if (dbKindName == FDBType)
        return;
    FDBType = dbKindName;
    FDateFormatParser = CreateDateFormatParser(dbKindName);
}

QStringList TTableStruct::GetFieldTypeTexts() const
{
    QStringList texts;
    texts.reserve(FieldNames.size());
    // The texts follow the order of FieldNames, and a field without a stored type is listed with
    // the name of ftUnknown.
    for (const QString &name : FieldNames)
        texts.append(name + QLatin1Char('=') + FieldTypeName(GetFieldType(name)));
    return texts;
}

TFieldType TTableStruct::GetFieldType(const QString &fieldName) const
{
    return FieldTypes.value(fieldName, TFieldType::ftUnknown);
}

bool TTableStruct::IsDateField(const QString &fieldName) const
{
    const auto found = FieldTypes.constFind(fieldName);
    return found != FieldTypes.constEnd() && IsDateFieldType(*found);
}

// Stays true after ReadSourceSample too, because detected formats go into SampleDateFormats and
// the entries in DateFormats keep their text.
bool TTableStruct::HasAutoDetectDateFormat() const
{
    for (const QString &entry : DateFormats) {
        const qsizetype equals = entry.indexOf(QLatin1Char('='));
        if (equals >= 0 && entry.mid(equals + 1).compare(kAutoDetect, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QStringList TTableStruct::TextNumberFields() const
{
    QStringList fields;
    for (const QString &fieldName : FieldNames) {
        const auto type = FieldTypes.constFind(fieldName);
        // A boolean field is left out even where IsNumberFieldType accepts it, so no decimal
        // separator is looked for in its values.
        if (type != FieldTypes.constEnd() && IsNumberFieldType(*type) && *type != TFieldType::ftBoolean)
            fields.append(fieldName);
    }
    return fields;
}

int TTableStruct::ColumnOfField(const QString &prefix, const QString &fieldName, int fieldIndex,
                                const TSampleRows &sample) const
{
    // The index comes back unchanged; the method is there for the check. The sample must have a
    // row, which the three ReadSourceSample methods make sure of by returning early on an empty
    // one. Field index 3 on a sample of 3 columns throws, because 3 > 3 - 1.
    const int columnCount = sample.first().size();
    if (fieldIndex > columnCount - 1) {
        throw Exception(prefix + QStringLiteral(", FieldName: ") + fieldName +
                        QStringLiteral(" FieldIndex: ") + QString::number(fieldIndex) +
                        QStringLiteral(" > ") + QStringLiteral(" Source Column Count: ") +
                        QString::number(columnCount) + QStringLiteral(" - 1"));
    }
    return fieldIndex;
}

// A detected layout counts as a date unless nothing was found or it names the spreadsheet's
// serial-number form or one of the digit-only layouts that plain numbers match as well.
bool TTableStruct::IsUsableDateFormat(const QString &format) const
{
    // A column of order numbers such as 202312 would otherwise become dates by "yyyymm". The two
    // digit-only layouts are compared with their letter case, the other two tests without it.
    const QString upper = format.toUpper();
    return upper != QLatin1String("CANNOT DETECT") && !upper.contains(QLatin1String("EXCEL")) &&
           format != QLatin1String("yyyymm") && format != QLatin1String("yymmdd");
}

// A column is designed as a date only when every sample value fits the layout, as a number
// column needs every value to be a number: a column of texts with a date among them stays text.
QString TTableStruct::DesignedDateFormat(const TSampleRows &sample, int column) const
{
    // An empty result means "not a date", whether the parser is absent, a value misfits or the
    // layout is unusable; the callers then go on to their number tests.
    if (!FDateFormatParser)
        return QString();
    const TColumnLayout layout = FDateFormatParser->DetectColumnLayout(sample, column);
    return layout.FitsEvery && IsUsableDateFormat(layout.Format) ? layout.Format : QString();
}

namespace {

// Values each in double quotes, joined by ", ".
QString QuotedValues(const QStringList &values)
{
    QStringList quoted;
    for (const QString &value : values)
        quoted << QLatin1Char('"') + value + QLatin1Char('"');
    return quoted.join(QStringLiteral(", "));
}

// Up to two non-empty values of a sample column, each in double quotes, joined by ", ".
QString SampleValuesText(const TSampleRows &sample, int column)
{
    QStringList values;
    for (const QStringList &row : sample) {
        if (column < row.size() && !row.at(column).isEmpty())
            values << row.at(column);
        if (values.size() == 2)
            break;
    }
    return QuotedValues(values);
}

// The layout as the field map offers it, with the layout's own name where that differs.
QString LayoutText(const TColumnLayout &layout)
{
    return layout.DBFormat == layout.Format ? layout.DBFormat : layout.DBFormat + QStringLiteral(" (") + layout.Format + QLatin1Char(')');
}

}  // namespace

void TTableStruct::ReadSourceSample(const TSampleRows &givenSample, const TSampleCellKinds &kinds)
{
    // Both samples are needed further on: `sample` to detect from, and `givenSample` to tell a
    // column of typed cells from one that had no values at all.
    const TSampleRows sample = TextCellsOfSample(givenSample, kinds);
    // Dropped before the empty test, so that a source without rows does not keep the findings,
    // readings and formats of the one before.
    SampleFindings = TSampleFindings();
    DecimalReadings.clear();
    SampleDateFormats.clear();
    if (sample.isEmpty())
        return;
    DetectDateFormats(givenSample, sample);
    DetectDecimalReadings(sample, TextNumberFields());
}

QStringList TTableStruct::DateFormatsOfSample() const
{
    // The entries are replaced in a copy. DateFormats itself keeps "auto detect", which is what
    // makes DetectDateFormats look again at the next sample. "Born=Auto Detect" with "yyyy-mm-dd"
    // detected is returned as "Born=yyyy-mm-dd".
    QStringList formats = DateFormats;
    for (QString &entry : formats) {
        const qsizetype equals = entry.indexOf(QLatin1Char('='));
        const QString fieldName = entry.left(equals);
        // An entry without "=" names no format, so it is sent to the not-found case and stays as
        // it is.
        const auto detected = equals < 0 ? SampleDateFormats.constEnd() : SampleDateFormats.constFind(fieldName);
        if (detected != SampleDateFormats.constEnd())
            entry = fieldName + QLatin1Char('=') + *detected;
    }
    return formats;
}

void TTableStruct::DetectDateFormats(const TSampleRows &givenSample, const TSampleRows &sample)
{
    for (const QString &entry : DateFormats) {
        const qsizetype equals = entry.indexOf(QLatin1Char('='));
        if (equals < 0 || entry.mid(equals + 1).compare(kAutoDetect, Qt::CaseInsensitive) != 0)
            continue;
        const QString fieldName = entry.left(equals);
        const int fieldIndex = FieldNames.indexOf(fieldName);
        // A format for a field that receives no column has no sample to detect from.
        if (fieldIndex < 0 || !FDateFormatParser)
            continue;
        const int column = ColumnOfField(QStringLiteral("TTableStruct.ReadSourceSample"), fieldName,
                                         fieldIndex, sample);
        // Cells that go by value need no layout: where the sample holds nothing else, the field
        // keeps Auto Detect, so that their values go to the column as they are, not through a
        // layout guessed from no text at all.
        if (ColumnHasValue(givenSample, column) && !ColumnHasValue(sample, column))
            continue;
        const TColumnLayout layout = FDateFormatParser->DetectColumnLayout(sample, column);
        // Stored whether or not every value fits; ReportColumnLayout then tells the user of any
        // doubt.
        SampleDateFormats.insert(fieldName, layout.DBFormat);
        ReportColumnLayout(fieldName, layout, SampleValuesText(sample, column));
    }
}

// One text number alone can not tell "1,234" from 1.234: the field reads its separators the way
// all of its sample values fit, so that "1,250.00" makes "2,000" two thousand whichever comes first.
// A column the source does not have gets no reading here; its first value decides.
void TTableStruct::DetectDecimalReadings(const TSampleRows &sample, const QStringList &numberFields)
{
    const TNumberFormatParser parser;
    for (const QString &fieldName : numberFields) {
        const int column = FieldNames.indexOf(fieldName);
        // The field's null text says nothing about separators and would count as a misfit: with
        // "NULL" set, the values "null" and "1,250.00" leave only the second to choose from.
        const QString nullText = ValueOfName(NullValues, fieldName);
        QStringList values;
        for (const QStringList &row : sample) {
            const QString value = column >= 0 && column < row.size() ? row.at(column).trimmed() : QString();
            if (!value.isEmpty() && (nullText.isEmpty() || value.compare(nullText, Qt::CaseInsensitive) != 0))
                values.append(value);
        }
        // Without values no reading is entered, so the field's separator stays open.
        if (values.isEmpty())
            continue;
        const TReadingChoice choice = parser.ChooseReading(values);
        // The chosen reading holds for the field even when some values misfit; those are named in
        // the warning.
        DecimalReadings.insert(fieldName, choice.Reading);
        if (!choice.FitsEvery)
            SampleFindings.Warnings << QStringLiteral("The sample values of field %1 do not agree on the decimal separator: "
                                                      "the field reads \"%2\" as the decimal separator; the values %3 "
                                                      "do not fit it and are refused.")
                                           .arg(fieldName, QString(DecimalSeparatorOf(choice.Reading)), QuotedValues(choice.Misfits));
    }
}

// The sample with the cells that go into their field by value emptied: a date cell going into a
// date field, any typed cell going into a number field.
TSampleRows TTableStruct::TextCellsOfSample(const TSampleRows &sample, const TSampleCellKinds &kinds) const
{
    // Without kinds there is no typed cell to empty.
    if (kinds.isEmpty())
        return sample;
    TSampleRows texts = sample;
    for (int column = 0; column < FieldNames.size(); ++column) {
        const auto type = FieldTypes.constFind(FieldNames.at(column));
        const bool numberField = type != FieldTypes.constEnd() && IsNumberFieldType(*type) && *type != TFieldType::ftBoolean;
        // Date cells are emptied whatever the field's type; `numberField` adds the number cells. A
        // number cell 12.5 bound for a text field therefore keeps its text.
        ClearValueCells(texts, kinds, column, numberField);
    }
    return texts;
}

// What the sample left open is said once, not found out row by row.
void TTableStruct::ReportColumnLayout(const QString &fieldName, const TColumnLayout &layout, const QString &sampleValues)
{
    // Without a layout every row would fail on the server alike; the user hears why once.
    if (layout.Format.compare(QLatin1String("CANNOT DETECT"), Qt::CaseInsensitive) == 0) {
        // A field gets one message at most, the gravest case being tested first. A column without
        // sample text gets none here, as no value was there to fail.
        if (!sampleValues.isEmpty())
            SampleFindings.Warnings << QStringLiteral("Auto Detect found no date format for field %1 in the sample values %2.")
                                           .arg(fieldName, sampleValues);
    } else if (!layout.FitsEvery) {
        SampleFindings.Warnings << QStringLiteral("Auto Detect took the date format %2 for field %1, which most of its "
                                                  "sample values fit; the sample values %3 do not fit it.")
                                       .arg(fieldName, LayoutText(layout), QuotedValues(layout.Misfits));
    } else if (!layout.Decided) {
        SampleFindings.Notes << QStringLiteral("Auto Detect took the date format %2 for field %1; its sample values fit "
                                               "other date formats as well, so the sample did not decide.")
                                    .arg(fieldName, LayoutText(layout));
    }
}

void TTableStruct::ReadSourceSampleForToFile(const TSampleRows &sample)
{
    // An empty sample leaves the earlier formats and number fields standing, unlike in
    // ReadSourceSample, which drops its results first.
    if (sample.isEmpty())
        return;
    DateFormats.clear();
    SampleDateFormats.clear();
    NumberFields.clear();
    for (int i = 0; i < FieldNames.size(); ++i) {
        const QString &fieldName = FieldNames[i];
        const int column = ColumnOfField(QStringLiteral("TTableStruct.ReadSourceSampleForToFile"),
                                         fieldName, i, sample);
        // Some texts of digits pass both as a date and as a number, so the date test goes first
        // and the `continue` keeps a date field out of NumberFields.
        const QString format = DesignedDateFormat(sample, column);
        if (!format.isEmpty()) {
            // A format that is not empty can only have come from the parser, so it is not null
            // here.
            SetValueOfName(DateFormats, fieldName, FDateFormatParser->ToDBFormat(format));
            continue;
        }
        if (SampleColumnIsNumber(sample, column))
            NumberFields.append(fieldName);
    }
    // Has to follow the loop, which completes NumberFields. DetectDecimalReadings only adds
    // entries, hence the clearing.
    DecimalReadings.clear();
    DetectDecimalReadings(sample, NumberFields);
}

void TTableStruct::ReadSourceSampleForFieldTypes(const TSampleRows &sample)
{
    // Every field starts as a string, so an empty sample, an empty column or one of mixed values
    // still leaves it with a type.
    FieldTypes.clear();
    for (const QString &fieldName : FieldNames)
        FieldTypes.insert(fieldName, TFieldType::ftString);
    if (sample.isEmpty())
        return;
    for (int i = 0; i < FieldNames.size(); ++i) {
        const QString &fieldName = FieldNames[i];
        const int column = ColumnOfField(QStringLiteral("TTableStruct.ReadSourceSampleForFieldTypes"),
                                         fieldName, i, sample);
        // Long text is tested first and ends the matter: one such value makes the field a memo,
        // whatever the other rows hold.
        if (SampleColumnHasLongText(sample, column)) {
            FieldTypes[fieldName] = TFieldType::ftMemo;
            continue;
        }
        const QString format = DesignedDateFormat(sample, column);
        if (!format.isEmpty()) {
            const QString dbFormat = FDateFormatParser->ToDBFormat(format);
            // The search for "ff" minds letter case. A format such as "yyyy-mm-dd hh24:mi:ss" has
            // none and gives ftDateTime.
            FieldTypes[fieldName] = dbFormat.contains(QLatin1String("ff")) ? TFieldType::ftTimeStamp
                                                                           : TFieldType::ftDateTime;
            continue;
        }
        // Integer goes first because whole numbers pass the float test too. The values 1 and 2
        // give ftInteger; 3000000000 is beyond 32 bits and gives ftFloat; 1 and "x" fail both
        // tests and stay a string.
        if (SampleColumnIsInteger(sample, column))
            FieldTypes[fieldName] = TFieldType::ftInteger;
        else if (SampleColumnIsFloat(sample, column))
            FieldTypes[fieldName] = TFieldType::ftFloat;
    }
}
