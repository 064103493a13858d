#pragma once
// The ordered table of the date and time layouts that sheet texts follow. The first entry whose
// pattern matches a value names its format; the order matters (01/02/2020 is month first).
#include "frame/base/UObject.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <atomic>
#include <bitset>
#include <memory>

struct TDateFormatPattern {
    QString Pattern;     // the regular expression text
    QString FormatName;  // "yyyy-mm-dd"
    QRegularExpression Expression;
    // The order in which the layout names year, month and day ("dmy", "ymd"; "serial" for the
    // spreadsheet's serial numbers, empty for times): two layouts of one order read a value alike.
    QString DateOrder;
    bool TwoDigitYearFirst = false;  // "yy.mm.dd", "yy/mm/dd", "yymmdd"
};

// The entries whose patterns match one value: bit i for entry i.
using TLayoutSet = std::bitset<128>;

class TDateFormatDetector : public TObject {
public:
    TDateFormatDetector();
    ~TDateFormatDetector() override;
    TDateFormatDetector(const TDateFormatDetector &) = delete;
    TDateFormatDetector &operator=(const TDateFormatDetector &) = delete;

    static const QString &CannotDetect();  // "Cannot Detect"

    // The format name of the first entry whose pattern matches the value trimmed, upper-cased and
    // stripped of surrounding double and then single quotes; "Cannot Detect" when none matches.
    QString Detect(const QString &value) const;

    // Every entry whose pattern matches the value, prepared as Detect prepares it.
    TLayoutSet MatchingLayouts(const QString &value) const;

    // The value as Detect matches it: trimmed, dequoted, upper-cased.
    static QString PrepareForMatch(const QString &value);

    const QList<TDateFormatPattern> &Patterns() const { return FPatterns; }

    // The platform's dequoting: a text starting with the quote character and holding a closing one
    // becomes the text between them, doubled quotes made single; anything else stays as it is.
    static QString Dequote(const QString &text, QChar quote);

private:
    // Detection tries the patterns in order on a few sample values: each is compiled for plain
    // matching only, when detection first reaches it. The Expressions, which parse every cell of
    // a column, are compiled to machine code on their first match, which for a pattern tried on
    // a handful of values costs far more than the matching - and much of a short run's start.
    // The compiled pattern of entry i, compiled on first use by whichever thread gets there first.
    void *PlainCode(qsizetype i) const;
    // Whether entry i matches a prepared value; matchData is the PCRE match data to use.
    bool Matches(qsizetype i, const QString &prepared, void *matchData) const;

    QList<TDateFormatPattern> FPatterns;
    std::unique_ptr<std::atomic<void *>[]> FPlainCodes;  // one per pattern, in order; null until compiled
};
