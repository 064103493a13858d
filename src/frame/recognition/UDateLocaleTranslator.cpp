/*
 * Turns the AM/PM words and short month names of a locale into English ones by plain substring
 * search, and resolves a single month word to its number. The words are copied from the format
 * settings at construction, and the methods only read them afterwards. Month tables share one
 * index, 0 for January, so a hit in one gives the matching entry in another. The number lookup
 * first runs the month translation, then falls back to a comparison that ignores case.
 */
#include "frame/recognition/UDateLocaleTranslator.h"

namespace {

// Kept in lower case because the lookup compares lowered text against them.
const std::array<QString, 12> kEnglishFullMonthNames = {
    QStringLiteral("january"), QStringLiteral("february"), QStringLiteral("march"),     QStringLiteral("april"),
    QStringLiteral("may"),     QStringLiteral("june"),     QStringLiteral("july"),      QStringLiteral("august"),
    QStringLiteral("september"), QStringLiteral("october"), QStringLiteral("november"), QStringLiteral("december")};

// An empty locale word would match everywhere and replace nothing sensible.
QString ReplaceFirst(const QString &text, const QString &from, const QString &to)
{
    if (from.isEmpty())
        return text;
    const qsizetype at = text.indexOf(from);
    if (at < 0)
        return text;
    QString result = text;
    result.replace(at, from.size(), to);
    return result;
}

bool ContainsWord(const QString &text, const QString &word)
{
    return !word.isEmpty() && text.contains(word);
}

}  // namespace

TDateLocaleTranslator::TDateLocaleTranslator() : TDateLocaleTranslator(DefaultFormatSettings()) {}

TDateLocaleTranslator::TDateLocaleTranslator(const TFormatSettings &settings)
    : FAmPmWords{settings.TimeAMString, settings.TimePMString}, FLocalMonthNames(settings.ShortMonthNames)
{
}

const std::array<QString, 12> &TDateLocaleTranslator::EnglishMonthNames()
{
    // Built once on the first call, so the returned reference stays valid for later callers.
    static const std::array<QString, 12> names = {
        QStringLiteral("jan"), QStringLiteral("feb"), QStringLiteral("mar"), QStringLiteral("apr"),
        QStringLiteral("may"), QStringLiteral("jun"), QStringLiteral("jul"), QStringLiteral("aug"),
        QStringLiteral("sep"), QStringLiteral("oct"), QStringLiteral("nov"), QStringLiteral("dec")};
    return names;
}

bool TDateLocaleTranslator::HasLocalAmPm(const QString &text) const
{
    return ContainsWord(text, FAmPmWords[0]) || ContainsWord(text, FAmPmWords[1]);
}

QString TDateLocaleTranslator::TranslateAmPm(const QString &text) const
{
    const QString withAm = ReplaceFirst(text, FAmPmWords[0], QStringLiteral("AM"));
    // Works on the result of the AM step, so a text holding both words has both replaced.
    return ReplaceFirst(withAm, FAmPmWords[1], QStringLiteral("PM"));
}

bool TDateLocaleTranslator::HasLocalMonthName(const QString &text) const
{
    for (const QString &name : FLocalMonthNames) {
        if (ContainsWord(text, name))
            return true;
    }
    return false;
}

QString TDateLocaleTranslator::TranslateMonthName(const QString &text) const
{
    QString result = text;
    // Does not stop at a hit: each month searches the text left by the months before it.
    for (size_t month = 0; month < 12; ++month)
        result = ReplaceFirst(result, FLocalMonthNames[month], EnglishMonthNames()[month]);
    return result;
}

// A word counts as a month when, after translation, it is the English short name, a longer start
// of the full name ("sept", "february"), or the local short name in any letter case. Anything else
// is refused rather than read as January.
int TDateLocaleTranslator::MonthNameToNumber(const QString &text) const
{
    QString word = text.trimmed();
    if (word.endsWith(QLatin1Char('.')))
        word.chop(1);
    const QString lower = TranslateMonthName(word).toLower();
    for (size_t month = 0; month < 12; ++month) {
        const QString &shortName = EnglishMonthNames()[month];
        // The length check refuses starts that are too short: "ma" would otherwise pass as March,
        // while "sept" gives 9.
        if (lower.size() >= shortName.size() && kEnglishFullMonthNames[month].startsWith(lower))
            return int(month) + 1;
    }
    // Catches what the case-sensitive translation missed: with the local name "Okt.", the input
    // "OKT." is cut to "OKT", and both sides lower to "okt", giving 10.
    for (size_t month = 0; month < 12; ++month) {
        QString local = FLocalMonthNames[month].toLower();
        if (local.endsWith(QLatin1Char('.')))
            local.chop(1);
        if (!local.isEmpty() && local == word.toLower())
            return int(month) + 1;
    }
    return 0;
}
