#pragma once
// Decides, per destination, which fields get a date format detected from the source sample. The
// base answers no field; the table destination decides for itself.
#include "frame/USampleRows.h"
#include "frame/base/UObject.h"

#include <QStringList>

class IDateFormatParser;

class TDateFormatMatcher : public TObject {
public:
    virtual IDateFormatParser *GetParser() { return Parser; }
    // The database date format detected over that column of the sample.
    virtual QString DetectFormat(int columnIndex, const TSampleRows &sampleRows);
    virtual bool IsEnabled() { return false; }
    virtual bool IsDateField(const QString &fieldName) { return false; }

    // Empty unless enabled, a date field and a parser exist; else DetectFormat.
    QString MatchFormat(const QString &fieldName, int columnIndex, const TSampleRows &sampleRows);
    // The parser's format names, or none without a parser.
    QStringList GetFormatNames();

    IDateFormatParser *Parser = nullptr;  // not owned
};
