#pragma once
// The ordered table of the date and time layouts that sheet texts follow. The first entry whose
// pattern matches a value names its format; the order matters (01/02/2020 is month first).
#include "frame/base/UObject.h"

#include <QList>
#include <QRegularExpression>
#include <QString>

struct TDateFormatPattern {
    QString Pattern;     // the regular expression text
    QString FormatName;  // "yyyy-mm-dd"
    QRegularExpression Expression;
};

class TDateFormatDetector : public TObject {
public:
    TDateFormatDetector();

    static const QString &CannotDetect();  // "Cannot Detect"

    // The format name of the first entry whose pattern matches the value trimmed, upper-cased and
    // stripped of surrounding double and then single quotes; "Cannot Detect" when none matches.
    QString Detect(const QString &value) const;

    // The value as Detect matches it: trimmed, dequoted, upper-cased.
    static QString PrepareForMatch(const QString &value);

    const QList<TDateFormatPattern> &Patterns() const { return FPatterns; }

    // The platform's dequoting: a text starting with the quote character and holding a closing one
    // becomes the text between them, doubled quotes made single; anything else stays as it is.
    static QString Dequote(const QString &text, QChar quote);

private:
    QList<TDateFormatPattern> FPatterns;
};
