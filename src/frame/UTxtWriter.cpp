/*
 * Builds each row in LineBuffer and passes it to WriteText in one piece. BeforeWork opens the file
 * and can write a header row; then, for each record, BeginRecord empties the buffer, SetValue
 * appends one value per call in call order, and Write ends the row. Write leaves the buffer
 * filled, so BeginRecord must run before the next row's values.
 */
#include "frame/UTxtWriter.h"

void TTxtWriter::BeforeWork()
{
    OpenFile();
    if (!FWriteHeader)
        return;
    // Names are quoted and escaped like values, so a quote or a line break in a column name
    // cannot break the file's layout.
    LineBuffer.clear();
    for (int i = 0; i < DestFieldNames.size(); ++i) {
        AppendQuoted(DestFieldNames[i]);
        AppendDelimiterAfter(i);
    }
    LineBuffer += QStringLiteral("\r\n");
    WriteText(LineBuffer);
    LineBuffer.clear();
}

void TTxtWriter::AppendQuoted(const QString &value)
{
    LineBuffer += FQuoteChar;
    const bool doubleQuotes = FQuoteChar == QLatin1String("\"");
    for (const QChar ch : value) {
        if (doubleQuotes && ch == QLatin1Char('"')) {
            LineBuffer += QStringLiteral("\"\"");
        } else if (FReplaceLineBreaks && ch == QLatin1Char('\r')) {
            LineBuffer += QLatin1Char(' ');
        } else if (FReplaceLineBreaks && ch == QLatin1Char('\n')) {
            // The CR before it already gave the blank, so a CR LF pair becomes one blank, not two.
            continue;
        } else {
            LineBuffer += ch;
        }
    }
    LineBuffer += FQuoteChar;
}

void TTxtWriter::AppendDelimiterAfter(int index)
{
    // With three fields, indexes 0 and 1 get a delimiter and index 2 gets none.
    if (FTrailingDelimiter || index != DestFieldNames.size() - 1)
        LineBuffer += FDelimiter;
}

void TTxtWriter::SetValue(int index, const QString &value)
{
    const bool bareNumber = !FQuoteAll && index < SourceFieldNames.size() &&
                            IsNumberFieldType(FieldTypes.value(SourceFieldNames[index], TFieldType::ftUnknown));
    if (bareNumber)
        LineBuffer += value;
    else
        AppendQuoted(value);
    AppendDelimiterAfter(index);
}

void TTxtWriter::Write()
{
    LineBuffer += QStringLiteral("\r\n");
    WriteText(LineBuffer);
}
