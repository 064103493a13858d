/*
 * Turns a table of layouts written with tokens into regular expressions and tries them on prepared
 * texts. The constructor expands the table once; Detect and MatchingLayouts then trim, upper-case
 * and dequote a value and walk the entries by index, the one stopping at the first match, the
 * other recording a bit for each entry. Both go through Matches, which asks PlainCode for the
 * PCRE2 pattern, compiled when first needed and kept in an atomic slot so that threads can share a
 * detector. An entry that PCRE2 refuses falls back to its QRegularExpression.
 */
#include "frame/recognition/UDateFormatDetector.h"

#include <QHash>

#include <cstring>

// Has to be defined before pcre2.h is included: it maps the generic PCRE2 names to the 16-bit
// functions, which take the UTF-16 units of a QString without conversion.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

namespace {

// The regular-expression text of each token of the layout table. Every group's text is also the key
// under which the parser looks up what the group holds, so these texts must stay exactly as they are.
const QHash<QString, QString> &TokenTexts()
{
    // Z repeats the group texts of H and MI, so the zone's groups get the hour and minute roles
    // too; the parser keeps the first hour and minute it meets and passes over these. W3, SP and
    // ANY have no parentheses and so take no group number.
    static const QHash<QString, QString> tokens = {
        {QStringLiteral("Y4"), QStringLiteral("(\\d{4})")},
        {QStringLiteral("Y2"), QStringLiteral("(\\d{2})")},
        {QStringLiteral("C"), QStringLiteral("(19|20)")},
        {QStringLiteral("M"), QStringLiteral("(1[0-2]|0?[0-9])")},
        {QStringLiteral("M2"), QStringLiteral("(1[0-2]|0[0-9])")},
        {QStringLiteral("MW"), QStringLiteral("([^\\d\\s\\-\\\\]*)")},
        {QStringLiteral("D"), QStringLiteral("([1|2][0-9]|3[0-1]|0?[0-9])")},
        {QStringLiteral("D2"), QStringLiteral("([1|2][0-9]|3[0-1]|0[0-9])")},
        {QStringLiteral("H"), QStringLiteral("(2[0-4]|1[0-9]|0?[0-9])")},
        {QStringLiteral("MI"), QStringLiteral("([0-5]?[0-9])")},
        {QStringLiteral("S"), QStringLiteral("(0?[0-9]|[1-5][0-9])")},
        {QStringLiteral("F1"), QStringLiteral("(\\d)")},
        {QStringLiteral("F3"), QStringLiteral("(\\d{3})")},
        {QStringLiteral("F6"), QStringLiteral("(\\d{6})")},
        {QStringLiteral("F7"), QStringLiteral("(\\d{7})")},
        {QStringLiteral("F9"), QStringLiteral("(\\d{9})")},
        {QStringLiteral("Z"), QStringLiteral("[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?")},
        {QStringLiteral("AP"), QStringLiteral("([^\\d\\s]*)")},
        {QStringLiteral("W3"), QStringLiteral("\\w{3}")},
        {QStringLiteral("GMT"), QStringLiteral("(GMT)")},
        {QStringLiteral("UTC"), QStringLiteral("(UTC)")},
        {QStringLiteral("N5"), QStringLiteral("(\\d{1,5})")},
        {QStringLiteral("DIG"), QStringLiteral("(\\d*)")},
        {QStringLiteral("SP"), QStringLiteral("\\s+")},
        {QStringLiteral("ANY"), QStringLiteral(".")},
    };
    return tokens;
}

// Expands a layout written with {TOKEN}s; a point outside a token is a literal point.
QString ExpandLayout(const QString &layout)
{
    // "^{Y4}-{M2}$" becomes "^(\d{4})-(1[0-2]|0[0-9])$".
    QString pattern;
    for (qsizetype i = 0; i < layout.size(); ++i) {
        const QChar c = layout.at(i);
        if (c == QLatin1Char('{')) {
            const qsizetype close = layout.indexOf(QLatin1Char('}'), i);
            // A token name that is not in the table expands to nothing, without an error, so a
            // misspelt token silently drops its part of the pattern.
            pattern += TokenTexts().value(layout.mid(i + 1, close - i - 1));
            // Continues at the closing brace, which the loop's own step then passes. Each "{" in
            // the table needs its "}": without one, i would become -1 and the scan would start
            // again from 0 without end.
            i = close;
        } else if (c == QLatin1Char('.')) {
            pattern += QStringLiteral("\\.");
        } else {
            // Other characters go in unescaped, which is what keeps "^" and "$" working as
            // anchors.
            pattern += c;
        }
    }
    return pattern;
}

// One row of the table. Literal letters in Layout have to be capitals, as in "T", "Z" and
// "ISODATE", because values are upper-cased before matching. FormatName is more than a label: the
// date order is read from it, and the parser keys its tables by it, so a repeated name would
// replace the earlier row there.
struct TLayout {
    const char *FormatName;
    const char *Layout;
};

// Tried in this order; the first match wins.
const TLayout kLayouts[] = {
    {"dd/mon/yyyy:hh24:mi:ss TZR", "^{D}/{MW}/{Y4}:{H}:{MI}:{S}{SP}{Z}$"},
    {"mon dd yyyy hh:miAM", "^{MW}{SP}{D}{SP}{Y4}{SP}{H}:{MI}{AP}$"},
    {"mm/dd/yyyy", "^{M}/{D}/{Y4}$"},
    {"yyyy.mm.dd", "^{Y4}.{M}.{D}$"},
    {"dd/mm/yyyy", "^{D}/{M}/{Y4}$"},
    {"dd.mm.yyyy", "^{D}.{M}.{Y4}$"},
    {"dd-mm-yyyy", "^{D}-{M}-{Y4}$"},
    {"dd mon yyyy", "^{D}{SP}{MW}{SP}{Y4}$"},
    {"mon dd, yyyy", "^{MW}{SP}{D},{SP}{Y4}$"},
    {"hh24:mi:ss", "^{H}:{MI}:{S}$"},
    {"mon dd yyyy hh:mi:ss:fffAM", "^{MW}{SP}{D}{SP}{Y4}{SP}{H}:{MI}:{S}:{F3}{AP}$"},
    {"mm-dd-yyyy", "^{M}-{D}-{Y4}$"},
    {"yyyy/mm/dd", "^{Y4}/{M}/{D}$"},
    {"yyyymmdd", "^{C}{Y2}{M2}{D2}$"},
    {"yyyymmddhh24miss", "^{Y4}{M2}{D2}{H}{MI}{S}$"},
    {"dd mon yyyy hh24:mi:ss:fff", "^{D}{SP}{MW}{SP}{Y4}{SP}{H}:{MI}:{S}:{F3}$"},
    {"hh24:mi:ss:fff", "^{H}:{MI}:{S}:{F3}$"},
    {"hh24:mi:ss AM", "^{H}:{MI}:{S}{SP}{AP}$"},
    {"yyyy-mm-dd hh24:mi:ss", "^{Y4}-{M}-{D}{SP}{H}:{MI}:{S}$"},
    {"yyyy-mm-dd hh24:mi", "^{Y4}-{M}-{D}{SP}{H}:{MI}$"},
    {"yyyymmdd hh24:mi:ss", "^{Y4}{M2}{D2}{SP}{H}:{MI}:{S}$"},
    {"yyyy-mm-dd hh24:mi:ss.f", "^{Y4}-{M}-{D}{SP}{H}:{MI}:{S}.{F1}$"},
    {"yyyy-mm-dd hh24:mi:ss.ff", "^{Y4}-{M}-{D}{SP}{H}:{MI}:{S}.{Y2}$"},
    {"yyyy-mm-dd hh24:mi:ss.fff", "^{Y4}-{M}-{D}{SP}{H}:{MI}:{S}.{F3}$"},
    {"yyyy-mm-ddThh24:mi:ss.fff", "^{Y4}-{M}-{D}T{H}:{MI}:{S}.{F3}$"},
    {"yyyy.mm.dd hh24:mi:ss.fff", "^{Y4}{ANY}{M}{ANY}{D}{SP}{H}:{MI}:{S}.{F3}$"},
    {"yyyy mm dd hh24:mi:ss", "^{Y4}{SP}{M}{SP}{D}{SP}{H}:{MI}:{S}$"},
    {"mm/dd/yy", "^{M}/{D}/{Y2}$"},
    {"yy.mm.dd", "^{Y2}.{M}.{D}$"},
    {"dd/mm/yy", "^{D}/{M}/{Y2}$"},
    {"dd.mm.yy", "^{D}.{M}.{Y2}$"},
    {"dd-mm-yy", "^{D}-{M}-{Y2}$"},
    {"dd mon yy", "^{D}{SP}{MW}{SP}{Y2}$"},
    {"mon dd, yy", "^{MW}{SP}{D},{SP}{Y2}$"},
    {"mm-dd-yy", "^{M}-{D}-{Y2}$"},
    {"yy/mm/dd", "^{Y2}/{M}/{D}$"},
    {"yymmdd", "^{Y2}{M2}{D2}$"},
    {"yyyymm", "^{Y4}{M2}$"},
    {"yyyy-mm", "^{Y4}-{M2}$"},
    {"mm/dd/yy hh:mi:ss AM", "^{M}/{D}/{Y2}{SP}{H}:{MI}:{S}{SP}{AP}$"},
    {"yyyy-mm-dd", "^{Y4}-{M}-{D}$"},
    {"dd/mm/yyyy hh24:mi:ss", "^{D}/{M}/{Y4}{SP}{H}:{MI}:{S}$"},
    {"mm.dd.yyyy hh24.mi.ss", "^{M}.{D}.{Y4}{SP}{H}.{MI}.{S}$"},
    {"yyyy/mm/dd hh24:mi", "^{Y4}/{M}/{D}{SP}{H}:{MI}$"},
    {"dd/mm/yyyy hh24:mi", "^{D}/{M}/{Y4}{SP}{H}:{MI}$"},
    {"dd-mon-yy", "^{D}-{MW}-{Y2}$"},
    {"yyyy/mm/dd AM hh:mi:ss", "^{Y4}/{M}/{D}{SP}{AP}{SP}{H}:{MI}:{S}$"},
    {"yyyy-mm-dd AM hh:mi:ss", "^{Y4}-{M}-{D}{SP}{AP}{SP}{H}:{MI}:{S}$"},
    {"yyyy-mm-dd-hh24.mi.ss.ffffff", "^{Y4}-{M}-{D}-{H}.{MI}.{S}.{F6}$"},
    {"yyyy-mm-dd hh24:mi:ss.ffffff", "^{Y4}-{M}-{D}{SP}{H}:{MI}:{S}.{F6}$"},
    {"yyyy-mm-dd hh24:mi:ss.fffffff", "^{Y4}-{M}-{D}{SP}{H}:{MI}:{S}.{F7}$"},
    {"yyyy-mm-dd hh24:mi:ss.fffffffff", "^{Y4}-{M}-{D}{SP}{H}:{MI}:{S}.{F9}$"},
    {"yyyy-mm-dd hh24:mi:ss.fffffff TZR", "^{Y4}-{M}-{D}{SP}{H}:{MI}:{S}.{F7}{SP}{Z}$"},
    {"yyyy-mm-dd hh24:mi:ss.ffffffTZR", "^{Y4}-{M}-{D}{SP}{H}:{MI}:{S}.{F6}{Z}$"},
    {"dy, dd mon yyyy", "^{W3},{SP}{D}{SP}{MW}{SP}{Y4}$"},
    {"dy, dd mon yyyy hh24:mi:ss TZR", "^{W3},{SP}{D}{SP}{MW}{SP}{Y4}{SP}{H}:{MI}:{S}{SP}{Z}$"},
    {"dy mon dd yyyy hh24:mi:ss GMTTZR", "^{W3}{SP}{MW}{SP}{D}{SP}{Y4}{SP}{H}:{MI}:{S}{SP}{GMT}{Z}$"},
    {"dy mon dd hh24:mi:ss TZR yyyy", "^{W3}{SP}{MW}{SP}{D}{SP}{H}:{MI}:{S}{SP}{Z}{SP}{Y4}$"},
    {"ISODate", "^ISODATE"},
    {"yyyy-mm-dd hh24:mi:ssTZR", "^{Y4}-{M}-{D}{SP}{H}:{MI}:{S}{Z}$"},
    {"yyyy-mm-dd hh24:mi:ssZ", "^{Y4}-{M}-{D}{SP}{H}:{MI}:{S}Z$"},
    {"yyyy-mm-ddThh24:mi:ssZ", "^{Y4}-{M}-{D}T{H}:{MI}:{S}Z$"},
    {"yyyy-mm-ddThh24:mi:ss.fffZ", "^{Y4}-{M}-{D}T{H}:{MI}:{S}.{F3}Z$"},
    {"yyyy-mm-ddThh24:mi:ss.ffffffZ", "^{Y4}-{M}-{D}T{H}:{MI}:{S}.{F6}Z$"},
    {"yyyy-mm-ddThh24:mi:ss.ffffff", "^{Y4}-{M}-{D}T{H}:{MI}:{S}.{F6}$"},
    {"yyyy-mm-ddThh24:mi:ss", "^{Y4}-{M}-{D}T{H}:{MI}:{S}$"},
    {"yyyy-mm-ddThh24:mi:ssTZR", "^{Y4}-{M}-{D}T{H}:{MI}:{S}{Z}$"},
    {"yyyy-mm-ddThh24:mi:ss.fffTZR", "^{Y4}-{M}-{D}T{H}:{MI}:{S}.{F3}{Z}$"},
    {"dd.mm.yyyy.", "^{D}.{M}.{Y4}.$"},
    {"dd.mm.yyyy. hh24:mi:ss", "^{D}.{M}.{Y4}.{SP}{H}:{MI}:{S}$"},
    {"dd.mm.yyyy hh24:mi:ss", "^{D}.{M}.{Y4}{SP}{H}:{MI}:{S}$"},
    {"yyyy/mm/dd hh24:mi:ss", "^{Y4}/{M}/{D}{SP}{H}:{MI}:{S}$"},
    {"mm/dd/yy hh24:mi:ss", "^{M}/{D}/{Y2}{SP}{H}:{MI}:{S}$"},
    {"dd-mm-yy hh24:mi", "^{Y2}-{M}-{D}{SP}{H}:{MI}$"},
    {"mm/dd/yyyy hh:mi:ss AM", "^{M}/{D}/{Y4}{SP}{H}:{MI}:{S}{SP}{AP}$"},
    {"dd/mm/yyyy hh:mi:ss AM", "^{D}/{M}/{Y4}{SP}{H}:{MI}:{S}{SP}{AP}$"},
    {"mm/dd/yy hh:mi AM", "^{M}/{D}/{Y2}{SP}{H}:{MI}{SP}{AP}$"},
    {"dd/mm/yyyy hh24.mi", "^{D}/{M}/{Y4}{SP}{H}.{MI}$"},
    {"yyyy_mm_dd_hh24:mi:ss", "^{Y4}_{M}_{D}_{H}:{MI}:{S}$"},
    {"yyyy_mm_dd hh24:mi:ss", "^{Y4}_{M}_{D}{SP}{H}:{MI}:{S}$"},
    {"yyyy_mm_dd hh24_mi_ss", "^{Y4}_{M}_{D}{SP}{H}_{MI}_{S}$"},
    {"yyyy:mm:dd", "^{Y4}:{M}:{D}$"},
    {"yyyy:mm:dd hh24:mi:ss", "^{Y4}:{M}:{D}{SP}{H}:{MI}:{S}$"},
    {"yyyy:mm:dd hh24:mi:ssTZR", "^{Y4}:{M}:{D}{SP}{H}:{MI}:{S}{Z}$"},
    {"yyyy-mm-dd hh24:mi:ss UTC", "^{Y4}-{M}-{D}{SP}{H}:{MI}:{S}{SP}{UTC}$"},
    {"Excel Time", "^0.{DIG}$"},
    {"Excel Date", "^{N5}$"},
    {"Excel DateTime", "^{N5}.{DIG}$"},
};

// The pattern compiled as QRegularExpression compiles it by default (UTF-16, no Unicode
// properties, so \d and \w stay ASCII), without the machine-code step.
void *CompilePlain(const QString &pattern)
{
    int error = 0;
    PCRE2_SIZE offset = 0;
    // PCRE2 demands places for the error code and offset, but a null result is all that callers
    // look at.
    return pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.utf16()), PCRE2_SIZE(pattern.size()), PCRE2_UTF, &error,
                         &offset, nullptr);
}

// Whether the pattern matches; data needs room for the whole match only (a match whose groups do
// not fit still counts).
bool MatchesPlain(void *code, const QString &subject, pcre2_match_data *data)
{
    // PCRE2 returns 0 when it matched but had no room for the groups, and a negative number for no
    // match or an error, hence the test for >= 0. Match data that could not be allocated counts as
    // no match.
    return data && pcre2_match(static_cast<pcre2_code *>(code), reinterpret_cast<PCRE2_SPTR>(subject.utf16()),
                               PCRE2_SIZE(subject.size()), 0, 0, data, nullptr) >= 0;
}

// One match data for all the patterns tried on a value.
struct TMatchData {
    // Room for one pair of offsets, those of the whole match; detection asks whether a text
    // matches, not what its groups hold.
    pcre2_match_data *Data = pcre2_match_data_create(1, nullptr);
    TMatchData() = default;
    // A copy would free the same block a second time.
    TMatchData(const TMatchData &) = delete;
    TMatchData &operator=(const TMatchData &) = delete;
    ~TMatchData() { pcre2_match_data_free(Data); }
};

bool NameHas(const QString &name, qsizetype at, const char *token)
{
    return QStringView(name).mid(at).startsWith(QLatin1String(token));
}

// Year, month and day in the order the layout's name gives them; "mi" (minutes) and "dy" (the
// weekday) are no part of it.
QString DateOrderOf(const QString &name)
{
    // One shared order keeps these layouts from being rivals: "0.5" fits both "Excel Time" and
    // "Excel DateTime", yet it is the same serial number in either.
    if (name.startsWith(QLatin1String("Excel ")))
        return QStringLiteral("serial");
    // "yyyy" has to stand before "yy", or a four-digit year would be taken as two years and add
    // "yy" to the order. "dd mon yyyy hh24:mi:ss" gives "dmy", and "hh24:mi:ss" gives an empty
    // text.
    static const struct {
        const char *Token;
        char Part;
    } parts[] = {{"yyyy", 'y'}, {"yy", 'y'}, {"mon", 'm'}, {"mm", 'm'}, {"dd", 'd'}};
    QString order;
    for (qsizetype i = 0; i < name.size();) {
        qsizetype step = 1;
        for (const auto &part : parts) {
            if (NameHas(name, i, part.Token)) {
                order += QLatin1Char(part.Part);
                // Steps over the whole token, so that its remaining letters are not read as the
                // start of another one.
                step = qsizetype(std::strlen(part.Token));
                break;
            }
        }
        i += step;
    }
    return order;
}

// Stands for a pattern that did not compile: the entry's Expression is used instead.
char NotCompiled;

}  // namespace

// std::bitset does not check the index in operator[], so a table that outgrew the set would write
// past its end in MatchingLayouts.
static_assert(std::size(kLayouts) <= TLayoutSet().size(), "every layout needs its bit");

// make_unique zeroes the array, and PlainCode reads a null slot as not compiled yet. The pattern
// list is filled here and not changed afterwards, so the const methods can read it from several
// threads without a lock.
TDateFormatDetector::TDateFormatDetector() : FPlainCodes(std::make_unique<std::atomic<void *>[]>(std::size(kLayouts)))
{
    FPatterns.reserve(std::size(kLayouts));
    for (const TLayout &layout : kLayouts) {
        const QString pattern = ExpandLayout(QString::fromLatin1(layout.Layout));
        const QString name = QString::fromLatin1(layout.FormatName);
        // The values follow the field order of TDateFormatPattern. The last one is true for
        // "yymmdd" and false for "yyyymm", whose name also starts with "yy".
        FPatterns.append({pattern, name, QRegularExpression(pattern), DateOrderOf(name),
                          name.startsWith(QLatin1String("yy")) && !name.startsWith(QLatin1String("yyyy"))});
    }
}

TDateFormatDetector::~TDateFormatDetector()
{
    for (qsizetype i = 0; i < FPatterns.size(); ++i) {
        // A null slot was not reached by detection, and the NotCompiled mark is the address of a
        // static variable, so neither may be passed to PCRE2 for freeing.
        void *code = FPlainCodes[size_t(i)].load();
        if (code && code != &NotCompiled)
            pcre2_code_free(static_cast<pcre2_code *>(code));
    }
}

// Returns the cached pattern of an entry, or compiles and publishes it without a lock. Two threads
// may compile the same entry at once; the exchange lets one of them win, and both return the
// winner's pattern. The result is not null: a failed compilation is cached as the address of
// NotCompiled, so it is not tried again.
void *TDateFormatDetector::PlainCode(qsizetype i) const
{
    std::atomic<void *> &slot = FPlainCodes[size_t(i)];
    // Acquire pairs with the release in the exchange below: a thread that sees the pointer also
    // sees the finished pattern behind it.
    void *code = slot.load(std::memory_order_acquire);
    if (code)
        return code;
    void *compiled = CompilePlain(FPatterns.at(i).Pattern);
    if (!compiled)
        compiled = &NotCompiled;
    // Succeeds just while the slot is still null, the value that code holds at this point. On
    // failure it loads the winner's pointer into code, which is what the last line returns.
    if (slot.compare_exchange_strong(code, compiled, std::memory_order_acq_rel))
        return compiled;
    // Another thread compiled it meanwhile: its copy is kept.
    if (compiled != &NotCompiled)
        pcre2_code_free(static_cast<pcre2_code *>(compiled));
    return code;
}

const QString &TDateFormatDetector::CannotDetect()
{
    // The chooser and the parser compare format names with this text to recognise a failed
    // detection, so no layout may bear it as its name.
    static const QString text = QStringLiteral("Cannot Detect");
    return text;
}

QString TDateFormatDetector::PrepareForMatch(const QString &value)
{
    // Trimming comes first, because Dequote looks for the quote at position 0. The inner call
    // takes off double quotes and the outer one single quotes, so a date in single quotes within
    // double ones loses both pairs. Blanks inside the quotes stay, and the anchored patterns then
    // do not match.
    return Dequote(Dequote(value.trimmed().toUpper(), QLatin1Char('"')), QLatin1Char('\''));
}

// Expects a text from PrepareForMatch. The match data is overwritten by each call, so it must not
// be shared between threads; both callers create their own.
bool TDateFormatDetector::Matches(qsizetype i, const QString &prepared, void *matchData) const
{
    void *plain = PlainCode(i);
    return plain != &NotCompiled ? MatchesPlain(plain, prepared, static_cast<pcre2_match_data *>(matchData))
                                 : FPatterns.at(i).Expression.match(prepared).hasMatch();
}

QString TDateFormatDetector::Detect(const QString &value) const
{
    const QString prepared = PrepareForMatch(value);
    const TMatchData data;
    for (qsizetype i = 0; i < FPatterns.size(); ++i) {
        // "25/12/2020" fails "mm/dd/yyyy", as 25 is no month, and goes on to "dd/mm/yyyy".
        // Patterns behind the match are not compiled.
        if (Matches(i, prepared, data.Data))
            return FPatterns.at(i).FormatName;
    }
    return CannotDetect();
}

// Goes through the whole table even after a match, so the first call compiles what is not compiled
// yet. "01/02/2020" sets bits 2 and 4, month first and day first; the bit numbers are the indexes
// into Patterns().
TLayoutSet TDateFormatDetector::MatchingLayouts(const QString &value) const
{
    const QString prepared = PrepareForMatch(value);
    const TMatchData data;
    TLayoutSet matching;
    for (qsizetype i = 0; i < FPatterns.size(); ++i)
        matching[size_t(i)] = Matches(i, prepared, data.Data);
    return matching;
}

QString TDateFormatDetector::Dequote(const QString &text, QChar quote)
{
    if (text.isEmpty() || text.at(0) != quote)
        return text;
    // A lone quote character counts as an empty quoted text.
    if (text.size() == 1)
        return QString();
    QString result;
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text.at(i) != quote) {
            result += text.at(i);
        } else if (i + 1 < text.size() && text.at(i + 1) == quote) {
            // A doubled quote stands for one character and both are passed: "a""b" in double
            // quotes gives a"b.
            result += quote;
            ++i;
        } else {
            // A single quote closes the text, and whatever follows it is dropped.
            return result;
        }
    }
    return text;  // no closing quote
}
