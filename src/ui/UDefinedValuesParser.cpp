/*
 * Fills two kinds of placeholder in SQL text. For "&&name", CollectDefines must run first: it
 * gathers name=value pairs through SplitArguments into FPairs, where ReplaceDefines looks names up
 * until the next collection. For "&name", the static FindMacros and ReplaceMacros keep no state;
 * both walk the text with ForEachCodeAmpersand, so the names found and the places replaced come
 * from the same scan.
 */
#include "ui/UDefinedValuesParser.h"

#include "ui/UUserPrompts.h"

#include <QHash>
#include <QRegularExpression>

// The text DEFINE a="x y" gives two arguments, DEFINE and a=x y. An unclosed quote runs to the end
// of the text.
QStringList SplitArguments(const QString &text)
{
    QStringList arguments;
    int i = 0;
    const int n = text.size();
    while (i < n) {
        // An empty pair of quotes where an argument would start is skipped like a blank and yields
        // no argument.
        while (i < n && (text[i].unicode() <= 32 || (text[i] == u'"' && i + 1 < n && text[i + 1] == u'"'))) {
            i += text[i] == u'"' ? 2 : 1;
        }
        if (i >= n) break;
        QString argument;
        bool quoted = false;
        while (i < n && (quoted || text[i].unicode() > 32)) {
            if (text[i] == u'"')
                quoted = !quoted;
            else
                argument += text[i];
            ++i;
        }
        arguments << argument;
    }
    return arguments;
}

void TDefinedValuesParser::CollectDefines(const QStringList &lines)
{
    static const QRegularExpression define(QStringLiteral("DEFINE.*"));
    FPairs.clear();
    for (const QString &line : lines) {
        auto matches = define.globalMatch(line);
        while (matches.hasNext()) {
            QString found = matches.next().captured(0);
            // Closing the gap around the sign turns DEFINE a = 1 into DEFINE a=1, which splits
            // into one pair instead of three pieces.
            found.replace(QStringLiteral(" ="), QStringLiteral("="));
            found.replace(QStringLiteral("= "), QStringLiteral("="));
            const QStringList arguments = SplitArguments(found);
            for (int i = 1; i < arguments.size(); ++i) FPairs << arguments[i];
        }
    }
}

// The sign belongs to the prefix so that looking up a cannot hit ab=1. The first matching pair
// wins, and found tells an empty value from an undefined name.
QString TDefinedValuesParser::ValueOf(const QString &name, bool &found) const
{
    const QString prefix = name + QLatin1Char('=');
    for (const QString &pair : FPairs) {
        if (pair.startsWith(prefix)) {
            found = true;
            return pair.mid(prefix.size());
        }
    }
    found = false;
    return QString();
}

QString TDefinedValuesParser::ReplaceDefines(const QString &text) const
{
    if (FPairs.isEmpty()) return text;
    static const QRegularExpression reference(QStringLiteral("&&([\\d|\\w]+)"));
    QString result = text;
    // Matches come from the untouched text, so edits to result cannot disturb the walk.
    auto matches = reference.globalMatch(text);
    while (matches.hasNext()) {
        const QString name = matches.next().captured(1);
        bool found = false;
        const QString value = ValueOf(name, found);
        if (found) result.replace(QStringLiteral("&&") + name, value, Qt::CaseSensitive);
    }
    return result;
}

namespace {

// Calls visit(position) for every '&' that stands outside quotes and comments.
template <class TVisit>
void ForEachCodeAmpersand(const QString &text, TVisit visit)
{
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'\'' || c == u'"' || c == u'`') {
            // A backslash hides the next character inside single and double quotes, but is plain
            // text between backticks.
            for (++i; i < n && text[i] != c; ++i)
                if (text[i] == u'\\' && c != u'`') ++i;
        } else if (c == u'-' && i + 1 < n && text[i + 1] == u'-') {
            while (i < n && text[i] != u'\n') ++i;
        } else if (c == u'#') {
            while (i < n && text[i] != u'\n') ++i;
        } else if (c == u'/' && i + 1 < n && text[i + 1] == u'*') {
            const int end = text.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 1;
        } else if (c == u'&') {
            if (i + 1 < n && text[i + 1] == u'&') {
                ++i;  // "&&" is a DEFINE reference or the operator, never a macro
                continue;
            }
            visit(i);
        }
    }
}

// Gives an empty name when no identifier follows, as in "a & b" or "&1"; both callers then leave
// the ampersand alone.
QString MacroNameAt(const QString &text, int ampersand)
{
    int end = ampersand + 1;
    while (end < text.size() && (text[end].isLetterOrNumber() || text[end] == u'_')) ++end;
    if (end == ampersand + 1 || text[ampersand + 1].isDigit()) return QString();
    return text.mid(ampersand + 1, end - ampersand - 1);
}

} // namespace

QStringList TDefinedValuesParser::FindMacros(const QString &text)
{
    QStringList names;
    ForEachCodeAmpersand(text, [&](int at) {
        const QString name = MacroNameAt(text, at);
        if (!name.isEmpty() && !names.contains(name)) names << name;
    });
    return names;
}

QString TDefinedValuesParser::ReplaceMacros(const QString &text, const QHash<QString, QString> &values)
{
    QList<int> positions;
    ForEachCodeAmpersand(text, [&](int at) { positions << at; });
    QString result = text;
    // Working from the last position back keeps the earlier ones valid: in "&x+&y" the positions
    // are 0 and 3, and replacing at 3 first leaves 0 where it was. Inserted values are not scanned
    // again.
    for (auto it = positions.crbegin(); it != positions.crend(); ++it) {
        const QString name = MacroNameAt(text, *it);
        if (!name.isEmpty() && values.contains(name)) result.replace(*it, name.size() + 1, values.value(name));
    }
    return result;
}

QString TDefinedValuesParser::AskValue(const QString &name)
{
    return TUserPrompts::AskText(nullptr, QStringLiteral("Set Value"),
                                 QStringLiteral("Enter value for \"") + name + QStringLiteral("\""));
}
