#pragma once
// Number recognition: classifies the notation of a numeric field from one of its values and rewrites
// values of that field into plain number texts, either for SQL text (point as decimal separator) or
// for the locale-aware conversion into a typed parameter (the user's decimal separator).
#include "frame/base/UFormatSettings.h"
#include "frame/base/UObject.h"

#include <QString>

enum TNumberFormat {
    nfUndefined,   // not classified yet
    nfNethedland,  // decimal comma, or a trailing minus sign
    nfBoolean,
    nfHex,
    nfDollar,
    nfNumberInt,   // NumberInt(...) of document-database exports
    nfNumberLong,  // NumberLong(...)
    nfNormal,
};

// "nfNethedland" for nfNethedland: the name the debug log shows.
QString NumberFormatName(TNumberFormat format);

class TNumberFormatParser : public TObject {
public:
    TNumberFormatParser();  // the process's format settings
    explicit TNumberFormatParser(const TFormatSettings &settings);

    QChar DecimalSeparator() const { return FDecimalSeparator; }

    // The class of one value; never nfUndefined.
    TNumberFormat DetectFormat(const QString &value) const;

    // The value as a plain number text. Target "DB" writes the locale's decimal separator (the text
    // is next converted by the locale-aware parsing); any other target writes a point (SQL text).
    // A value whose notation contradicts the given class is classified on its own. A text that is
    // still no number afterwards raises EConvertError naming the value.
    QString NormalizeNumber(const QString &value, TNumberFormat format, const QString &target) const;

private:
    bool FitsClass(const QString &value, TNumberFormat format) const;
    QString RewriteToPoint(const QString &value, TNumberFormat format) const;
    QString DecimalToPoint(QString text, bool commaIsDecimal) const;
    static QString StripQuotes(const QString &text);

    QChar FDecimalSeparator;
    QChar FThousandSeparator;
};
