/*
 * Builds number, date and time settings, either from a QLocale or as fixed US English and German
 * records, and keeps the one the process shares. FromLocale reads Qt's texts and passes each date
 * and time pattern through ConvertQtDateTimePattern, which walks it run by run, translates the
 * fields and quotes literal text that would otherwise read as a field. The shared record sits
 * behind a mutex and is filled by the first read or the first set, whichever comes earlier. Later
 * sets overwrite that same object.
 */
#include "frame/base/UFormatSettings.h"

#include <mutex>
#include <optional>

namespace {

const std::array<const char *, 12> EnglishLongMonths = {"January", "February", "March",     "April",
                                                        "May",     "June",     "July",      "August",
                                                        "September", "October", "November", "December"};
// Sunday is index 0, the order the day name arrays of the record use.
const std::array<const char *, 7> EnglishLongDays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                     "Thursday", "Friday", "Saturday"};
// "März" is not plain ASCII, so GermanDE reads the German tables as UTF-8, while the English ones
// go through fromLatin1.
const std::array<const char *, 12> GermanLongMonths = {"Januar", "Februar", "März",      "April",
                                                       "Mai",    "Juni",    "Juli",      "August",
                                                       "September", "Oktober", "November", "Dezember"};
const std::array<const char *, 12> GermanShortMonths = {"Jan", "Feb", "Mär", "Apr", "Mai", "Jun",
                                                        "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
const std::array<const char *, 7> GermanLongDays = {"Sonntag",    "Montag",  "Dienstag", "Mittwoch",
                                                    "Donnerstag", "Freitag", "Samstag"};
// Two letters each, so they cannot be cut from the long names the way EnglishUS cuts its own to
// three.
const std::array<const char *, 7> GermanShortDays = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};

// Letters that stand for a field in the "yyyy/mm/dd hh:nn:ss" notation; a Qt literal holding one
// of them must be quoted there.
bool IsPatternLetter(QChar c)
{
    // Both letter cases are listed because contains compares case-sensitively here.
    return QStringLiteral("acdehmnstyzACDEHMNSTYZ").contains(c);
}

// Text such as ". " comes back unchanged, while " de " is wrapped in double quotes because d and e
// are pattern letters. A double quote inside the text also forces quoting, as it would otherwise
// open a literal.
QString QuoteLiteral(const QString &literal)
{
    if (literal.isEmpty()) return literal;
    bool needsQuotes = false;
    for (QChar c : literal) needsQuotes = needsQuotes || IsPatternLetter(c) || c == QLatin1Char('"');
    if (!needsQuotes) return literal;
    QString quoted = literal;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\"\""));  // close, literal quote, reopen
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Counts equal characters from a valid index, so the result is at least 1. In "dd.MM.yyyy" index 0
// gives 2 and index 6 gives 4. Case matters: "Mm" is two runs.
int RunLength(const QString &pattern, qsizetype at)
{
    int n = 1;
    while (at + n < pattern.size() && pattern[at + n] == pattern[at]) ++n;
    return n;
}

}  // namespace

// Qt writes months as "M", minutes as "m", 24-hour hours as "H" and the AM/PM text as "AP"; the
// import's notation writes months as "m", minutes as "n", any hour as "h" (12-hour when an AM/PM
// field follows) and the AM/PM text as "AMPM".
QString ConvertQtDateTimePattern(const QString &qtPattern)
{
    // Literal text is gathered here until the next field, so neighbouring pieces are quoted as
    // one. For "d 'de' MMMM" the blank, the quoted word and the second blank join to " de ", and
    // the result is d" de "mmmm.
    QString result;
    QString literal;
    auto flushLiteral = [&] {
        result += QuoteLiteral(literal);
        literal.clear();
    };
    for (qsizetype i = 0; i < qtPattern.size();) {
        const QChar c = qtPattern[i];
        if (c == QLatin1Char('\'')) {
            // '' is one apostrophe; 'text' is literal text in which '' is one apostrophe.
            if (i + 1 < qtPattern.size() && qtPattern[i + 1] == QLatin1Char('\'')) {
                literal += QLatin1Char('\'');
                i += 2;
                continue;
            }
            // Steps over the opening quote. If no closing quote follows, the rest of the pattern
            // is taken as literal text.
            ++i;
            while (i < qtPattern.size()) {
                if (qtPattern[i] == QLatin1Char('\'')) {
                    if (i + 1 < qtPattern.size() && qtPattern[i + 1] == QLatin1Char('\'')) {
                        literal += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                literal += qtPattern[i++];
            }
            // No flush here: plain literal characters after the closing quote still belong to the
            // same piece.
            continue;
        }
        const int n = RunLength(qtPattern, i);
        QString field;
        switch (c.unicode()) {
        // Runs longer than the notation knows are cut to its longest field, so five d's still give
        // "dddd".
        case 'd': field = QString(qMin(n, 4), QLatin1Char('d')); break;
        case 'M': field = QString(qMin(n, 4), QLatin1Char('m')); break;
        // One or two letters give the two-digit year, three or more the full one.
        case 'y': field = n >= 3 ? QStringLiteral("yyyy") : QStringLiteral("yy"); break;
        case 'h': case 'H': field = QString(qMin(n, 2), QLatin1Char('h')); break;
        case 'm': field = QString(qMin(n, 2), QLatin1Char('n')); break;
        case 's': field = QString(qMin(n, 2), QLatin1Char('s')); break;
        case 'z': field = n >= 3 ? QStringLiteral("zzz") : QStringLiteral("z"); break;
        case 'A': case 'a': field = QStringLiteral("AMPM"); break;
        case 't': field = QStringLiteral(" "); break;  // time zone: not part of the import's texts
        // This continue goes to the for loop, so it must advance the index itself and skips the
        // flush below.
        default: literal += QString(n, c); i += n; continue;
        }
        // The run length does not serve here: in "AP" the run of A is 1, and advancing by it would
        // leave the P behind as literal text.
        if (c == QLatin1Char('A') || c == QLatin1Char('a')) {
            // "AP"/"ap" is one field; a lone "A"/"a" is too.
            if (i + 1 < qtPattern.size() && qtPattern[i + 1].toLower() == QLatin1Char('p')) i += 2;
            else i += 1;
        } else {
            i += n;
        }
        // The blank joins the literal text instead of being a field, so at the end of a pattern it
        // can be trimmed away.
        if (c == QLatin1Char('t')) {
            literal += field;
            continue;
        }
        // Text collected before this field has to go out first, or it would end up behind it.
        flushLiteral();
        result += field;
    }
    flushLiteral();
    // The trim drops what a trailing time zone leaves: "h:mm:ss AP t" becomes "h:nn:ss AMPM" plus
    // two blanks before it. Blanks inside a quoted literal stay.
    return result.trimmed();
}

namespace {

// Returns the first character outside quotes that is neither letter nor space: '.' for
// "dd.MM.yyyy", ':' for "h:mm AP". A doubled apostrophe flips the flag twice and so changes
// nothing.
QChar FirstSeparator(const QString &qtPattern, QChar fallback)
{
    bool inQuote = false;
    for (QChar c : qtPattern) {
        if (c == QLatin1Char('\'')) inQuote = !inQuote;
        else if (!inQuote && !c.isLetter() && !c.isSpace()) return c;
    }
    return fallback;
}

}  // namespace

TFormatSettings TFormatSettings::FromLocale(const QLocale &locale)
{
    TFormatSettings s;
    s.CurrencyString = locale.currencySymbol(QLocale::CurrencySymbol);
    // The layout is read off a formatted amount: where the symbol stands and whether a blank parts
    // it from the number. Locales may use a no-break space (U+00A0) or a narrow one (U+202F), so
    // both count as blanks.
    const QString sample = locale.toCurrencyString(1.0);
    const bool symbolFirst = sample.startsWith(s.CurrencyString);
    const bool blank = sample.contains(QChar(0x00A0)) || sample.contains(QChar(0x202F))
        || sample.contains(QLatin1Char(' '));
    // "$1.00" gives 0, and "1,00 €" gives 3.
    s.CurrencyFormat = symbolFirst ? (blank ? 2 : 0) : (blank ? 3 : 1);
    s.NegCurrFormat = symbolFirst ? 1 : 5;  // "-$1" and "-1$"
    s.CurrencyDecimals = 2;
    const QString decimal = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    // The record holds a single character, so only the first one of the locale's text is kept,
    // with a fallback when that text is empty.
    s.DecimalSeparator = decimal.isEmpty() ? QLatin1Char('.') : decimal[0];
    s.ThousandSeparator = group.isEmpty() ? QLatin1Char(',') : group[0];
    const QString shortDate = locale.dateFormat(QLocale::ShortFormat);
    const QString shortTime = locale.timeFormat(QLocale::ShortFormat);
    const QString longTime = locale.timeFormat(QLocale::LongFormat);
    s.DateSeparator = FirstSeparator(shortDate, QLatin1Char('/'));
    s.TimeSeparator = FirstSeparator(shortTime, QLatin1Char(':'));
    // A list separator equal to the decimal separator would make "1,5" ambiguous, hence the
    // semicolon for locales with a decimal comma.
    s.ListSeparator = s.DecimalSeparator == QLatin1Char(',') ? QLatin1Char(';') : QLatin1Char(',');
    s.ShortDateFormat = ConvertQtDateTimePattern(shortDate);
    s.LongDateFormat = ConvertQtDateTimePattern(locale.dateFormat(QLocale::LongFormat));
    s.ShortTimeFormat = ConvertQtDateTimePattern(shortTime);
    // Qt's long time format carries the time zone; the import's long time is the clock time.
    s.LongTimeFormat = ConvertQtDateTimePattern(longTime);
    s.TimeAMString = locale.amText();
    s.TimePMString = locale.pmText();
    for (int m = 0; m < 12; ++m) {
        s.ShortMonthNames[m] = locale.monthName(m + 1, QLocale::ShortFormat);
        s.LongMonthNames[m] = locale.monthName(m + 1, QLocale::LongFormat);
    }
    for (int d = 0; d < 7; ++d) {
        const int qtDay = d == 0 ? 7 : d;  // Qt counts Monday 1 .. Sunday 7
        s.ShortDayNames[d] = locale.dayName(qtDay, QLocale::ShortFormat);
        s.LongDayNames[d] = locale.dayName(qtDay, QLocale::LongFormat);
    }
    return s;
}

// Consults no QLocale, so the result is the same on every machine. The patterns are written
// directly in the import's notation, with "nn" for minutes, and replace the record's initial ones.
TFormatSettings TFormatSettings::EnglishUS()
{
    TFormatSettings s;
    s.CurrencyString = QStringLiteral("$");
    s.CurrencyFormat = 0;
    s.NegCurrFormat = 0;
    s.ThousandSeparator = QLatin1Char(',');
    s.DecimalSeparator = QLatin1Char('.');
    s.DateSeparator = QLatin1Char('/');
    s.TimeSeparator = QLatin1Char(':');
    s.ListSeparator = QLatin1Char(',');
    s.ShortDateFormat = QStringLiteral("m/d/yyyy");
    s.LongDateFormat = QStringLiteral("dddd, mmmm d, yyyy");
    s.ShortTimeFormat = QStringLiteral("h:nn AMPM");
    s.LongTimeFormat = QStringLiteral("h:nn:ss AMPM");
    s.TimeAMString = QStringLiteral("AM");
    s.TimePMString = QStringLiteral("PM");
    for (int m = 0; m < 12; ++m) {
        s.LongMonthNames[m] = QString::fromLatin1(EnglishLongMonths[m]);
        // The English short names are the first three letters: "September" gives "Sep".
        s.ShortMonthNames[m] = s.LongMonthNames[m].left(3);
    }
    for (int d = 0; d < 7; ++d) {
        s.LongDayNames[d] = QString::fromLatin1(EnglishLongDays[d]);
        s.ShortDayNames[d] = s.LongDayNames[d].left(3);
    }
    return s;
}

TFormatSettings TFormatSettings::GermanDE()
{
    TFormatSettings s;
    s.CurrencyString = QStringLiteral("€");
    s.CurrencyFormat = 3;
    s.NegCurrFormat = 8;  // "-1 €"
    s.ThousandSeparator = QLatin1Char('.');
    s.DecimalSeparator = QLatin1Char(',');
    s.DateSeparator = QLatin1Char('.');
    s.TimeSeparator = QLatin1Char(':');
    // The comma is taken by the decimals, the same choice FromLocale makes.
    s.ListSeparator = QLatin1Char(';');
    s.ShortDateFormat = QStringLiteral("dd.mm.yyyy");
    s.LongDateFormat = QStringLiteral("dddd, d. mmmm yyyy");
    s.ShortTimeFormat = QStringLiteral("hh:nn");
    s.LongTimeFormat = QStringLiteral("hh:nn:ss");
    // The time patterns above are 24-hour ones without an AMPM field. Clearing the texts also
    // removes the record's initial "AM" and "PM".
    s.TimeAMString = QString();
    s.TimePMString = QString();
    for (int m = 0; m < 12; ++m) {
        s.LongMonthNames[m] = QString::fromUtf8(GermanLongMonths[m]);
        s.ShortMonthNames[m] = QString::fromUtf8(GermanShortMonths[m]);
    }
    for (int d = 0; d < 7; ++d) {
        s.LongDayNames[d] = QString::fromUtf8(GermanLongDays[d]);
        s.ShortDayNames[d] = QString::fromUtf8(GermanShortDays[d]);
    }
    return s;
}

namespace {

struct TDefaultSettings {
    std::mutex Lock;
    // Empty until the first read or set, which is how DefaultFormatSettings knows whether the
    // locale still has to be read.
    std::optional<TFormatSettings> Settings;
};

TDefaultSettings &Defaults()
{
    // Never freed, so code that runs while the process ends can still read the settings.
    static TDefaultSettings *defaults = new TDefaultSettings;
    return *defaults;
}

}  // namespace

const TFormatSettings &DefaultFormatSettings()
{
    TDefaultSettings &defaults = Defaults();
    std::lock_guard lock(defaults.Lock);
    // Runs under the lock, so threads that arrive together build the record once. A later change
    // of the default QLocale is not picked up.
    if (!defaults.Settings) defaults.Settings = TFormatSettings::FromLocale(QLocale());
    return *defaults.Settings;
}

void SetDefaultFormatSettings(const TFormatSettings &settings)
{
    // When this runs before the first read, the host locale is never consulted.
    TDefaultSettings &defaults = Defaults();
    std::lock_guard lock(defaults.Lock);
    // Assigned in place, so references handed out before stay valid.
    if (defaults.Settings) *defaults.Settings = settings;
    else defaults.Settings = settings;
}
