#pragma once
// Number recognition: classifies the notation of a numeric field from one of its values, decides
// which separator of its text numbers is the decimal one from all of its sample values, and rewrites
// values of that field into plain number texts, either for SQL text (point as decimal separator) or
// for the locale-aware conversion into a typed parameter (the user's decimal separator).
#include "frame/base/UFormatSettings.h"
#include "frame/base/UObject.h"

#include <QString>
#include <QStringList>
#include <QStringView>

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

// Which separator of a text number is the decimal one. As a set of readings a value fits, the
// values combine as bits: "1,234" fits both, "2,5" only drComma, "1,250.00" only drPoint.
enum TDecimalReading : unsigned char {
    drUndecided = 0,
    drPoint = 1,  // "." is decimal, "," groups thousands: 1,234.5
    drComma = 2,  // "," is decimal, "." groups thousands: 1.234,5
    drEither = drPoint | drComma,
};

// The classes that differ only in how they write separators, signs and currency: a field's decimal
// reading, not its class, tells how their values read.
bool ReadsBySeparators(TNumberFormat format);

// "." for drPoint, "," for drComma.
QChar DecimalSeparatorOf(TDecimalReading reading);

// The reading a field takes from its sample values.
struct TReadingChoice {
    TDecimalReading Reading = drUndecided;
    bool FitsEvery = true;  // every value fits it; else it is the one most of them fit
    QStringList Misfits;    // up to two values that do not fit it
};

class TNumberFormatParser : public TObject {
public:
    TNumberFormatParser();  // the process's format settings
    explicit TNumberFormatParser(const TFormatSettings &settings);

    QChar DecimalSeparator() const { return FDecimalSeparator; }

    // The class of one value; never nfUndefined.
    TNumberFormat DetectFormat(const QString &value) const;

    // The readings one value fits, from its separators alone once quotes, blanks, signs,
    // parentheses and a leading "$" or "US$" are taken off. A text that is no number of digits and
    // separators (a boolean word, hexadecimal, an exponent's letter aside) fits both.
    static unsigned ReadingsOf(QStringView value);
    // The reading of the user's locale, which decides where the values leave the choice open.
    TDecimalReading LocaleReading() const;
    // The reading of one value on its own: its own where it has one, else the locale's.
    TDecimalReading ReadingOfValue(QStringView value) const;
    // The reading every value fits (the locale's when both are); when none does, the one most of
    // them fit, the locale's on a tie.
    TReadingChoice ChooseReading(const QStringList &values) const;

    // The value as a plain number text. Target "DB" writes the locale's decimal separator (the text
    // is next converted by the locale-aware parsing); any other target writes a point (SQL text).
    // A value whose notation contradicts the given class is classified on its own; a number is read
    // with the field's decimal reading, and one that does not fit it raises EConvertError naming
    // the value rather than being read the other way. A text that is still no number afterwards
    // raises EConvertError naming the value.
    QString NormalizeNumber(const QString &value, TNumberFormat format, TDecimalReading reading,
                            const QString &target) const;
    // As above, with the reading of the value on its own.
    QString NormalizeNumber(const QString &value, TNumberFormat format, const QString &target) const;

private:
    bool FitsClass(const QString &value, TNumberFormat format) const;
    QString RewriteToPoint(const QString &value, TNumberFormat format, TDecimalReading reading) const;
    QString DecimalToPoint(QString text, bool commaIsDecimal) const;
    static QString StripQuotes(const QString &text);

    QChar FDecimalSeparator;
};
