#pragma once
// Delimited, quoted text rows: every value is quoted (quotes inside doubled, line breaks turned
// into blanks), values are separated by the delimiter, each row ends with CR LF.
#include "frame/UFlatFileWriter.h"

class TTxtWriter : public TFlatFileWriter {
public:
    void BeforeWork() override;
    void BeginRecord() override { LineBuffer.clear(); }
    void SetValue(int index, const QString &value) override;
    void Write() override;

    void SetDelimiter(const QString &delimiter) { FDelimiter = delimiter; }
    void SetQuoteChar(QChar quoteChar) { FQuoteChar = QString(quoteChar); }
    void SetWriteHeader(bool writeHeader) { FWriteHeader = writeHeader; }
    void SetSourceFieldNames(const QStringList &names) { SourceFieldNames = names; }

private:
    void AppendQuoted(const QString &value);
    void AppendDelimiterAfter(int index);

    QString FDelimiter;
    QString FQuoteChar;
    bool FWriteHeader = false;
    // Fixed for the writer's life: no delimiter after the last value, every value quoted, line
    // breaks inside values replaced.
    const bool FTrailingDelimiter = false;
    const bool FQuoteAll = true;
    const bool FReplaceLineBreaks = true;
};
