/*
 * Splits, unquotes, cuts, checks and formats text. The functions keep no state between calls and,
 * apart from the list that SplitText fills, return their result as a new value. Several build on
 * one another: UnquoteText refines DequoteText, TextBetween chains TextAfter and TextBefore, and
 * the date tags are filled in by repeated replacement.
 */
#include "frame/base/UStringUtil.h"

#include "frame/base/StrUtilsEx.h"

#include <cmath>

void SplitText(const QString &text, const QString &delimiter, QStringList &list)
{
    list.clear();
    QString rest = text.trimmed();
    // An empty delimiter would be found at position 0 every time and remove nothing, so the loop
    // below would never end.
    if (delimiter.isEmpty()) {
        list.append(rest);
        return;
    }
    qsizetype at;
    while ((at = rest.indexOf(delimiter)) >= 0) {
        list.append(rest.left(at));
        rest.remove(0, at + delimiter.size());
    }
    // Whatever follows the last delimiter is added even when empty: "a;b;" split at ";" gives "a",
    // "b" and "".
    list.append(rest);
}

QStringList SplitText(const QString &text, const QString &delimiter)
{
    QStringList list;
    SplitText(text, delimiter, list);
    return list;
}

QString DequoteText(const QString &text, QChar quote)
{
    if (text.isEmpty() || text.front() != quote) return text;
    if (text.size() == 1) return QString();
    QString result;
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text[i] != quote) {
            result += text[i];
            continue;
        }
        // A doubled quote stands for one literal quote, and the extra step skips its second half.
        // With a double quote as the quote, "a""b"c gives a"b: the pair becomes one quote, the
        // next single quote closes, and c is dropped.
        if (i + 1 < text.size() && text[i + 1] == quote) {
            result += quote;
            ++i;
            continue;
        }
        return result;  // the closing quote
    }
    return text;  // no closing quote
}

QString UnquoteText(const QString &text, QChar quote)
{
    QString result = DequoteText(text, quote);
    // Reached by six quotes in a row: DequoteText turns the two inner pairs into two quotes, which
    // count as empty here.
    if (result.size() == 2 && result[0] == quote && result[1] == quote) return QString();
    const bool leading = result.startsWith(quote);
    const bool trailing = result.endsWith(quote);
    // Only an unbalanced quote goes: "abc without its closing quote becomes abc, while a result
    // with quotes at both ends keeps them.
    if (leading && !trailing) result.remove(0, 1);
    else if (trailing && !leading) result.chop(1);
    return result;
}

int CountSubText(const QString &sub, const QString &text)
{
    if (sub.isEmpty()) return 0;
    int count = 0;
    // Moving on by the whole length keeps matches from overlapping, so "aa" is counted once in
    // "aaa".
    for (qsizetype at = text.indexOf(sub); at >= 0; at = text.indexOf(sub, at + sub.size())) ++count;
    return count;
}

QString BytesToHexText(const QByteArray &bytes) { return QString::fromLatin1(bytes.toHex()).toUpper(); }

QString TextAfter(const QString &text, const QString &mark)
{
    const qsizetype at = text.indexOf(mark);
    return at < 0 ? QString() : text.mid(at + mark.size());
}

QString TextBefore(const QString &text, const QString &mark)
{
    const qsizetype at = text.indexOf(mark);
    return at < 0 ? QString() : text.left(at);
}

QString TextBetween(const QString &text, const QString &startMark, const QString &endMark)
{
    // The end mark is sought only after the start mark, so an earlier one is ignored; if either is
    // absent the result is empty.
    return TextBefore(TextAfter(text, startMark), endMark);
}

QString PadLeftText(const QString &text, int width, QChar fill) { return text.rightJustified(width, fill); }

QString LineBreaksToBlanks(const QString &text)
{
    QString result = text;
    for (QChar &c : result)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) c = QLatin1Char(' ');
    return result;
}

QString RightText(const QString &text, int n) { return n <= 0 ? QString() : text.right(n); }

// The clamp matters because QString::left returns the whole text for a negative length; dropping
// more than there is gives an empty text.
QString DropRightText(const QString &text, int n) { return n <= 0 ? text : text.left(qMax<qsizetype>(0, text.size() - n)); }

QString RemoveTrailingChar(const QString &text, QChar c) { return text.endsWith(c) ? text.left(text.size() - 1) : text; }

bool IsHexText(const QString &text)
{
    bool hasLetter = false;
    for (QChar c : text) {
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        const bool letter = c >= QLatin1Char('A') && c <= QLatin1Char('F');
        if (!digit && !letter) return false;
        hasLetter = hasLetter || letter;
    }
    // Digits alone, such as "1234", and an empty text both give false.
    return hasLetter;
}

QString FormatElapsedMs(qint64 milliseconds)
{
    // Rounded once, before splitting, so that the seconds never read 60.
    const qint64 seconds = std::llround(double(qMax<qint64>(0, milliseconds)) / 1000.0);
    const auto two = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    // Hours are not wrapped at 24. For 3,661,000 ms the 3661 seconds split into 1, 61 % 60 = 1 and
    // 1, giving "01:01:01".
    return two(seconds / 3600) + QLatin1Char(':') + two(seconds / 60 % 60) + QLatin1Char(':') + two(seconds % 60);
}

qint64 EstimateRemainingMs(qint64 done, qint64 total, qint64 elapsedMs)
{
    // Keeps both divisions below away from zero. For 25 of 100 done in 10,000 ms, the fraction
    // 0.25 gives 40,000 in total and 30,000 left.
    if (done == 0 || total == 0) return 0;
    const double fraction = double(done) / double(total);
    return qint64(double(elapsedMs) / fraction - double(elapsedMs));
}

QString ReplaceDateTimeTags(const QString &text) { return ReplaceDateTimeTags(text, QDateTime::currentDateTime()); }

QString ReplaceDateTimeTags(const QString &text, const QDateTime &now)
{
    if (!text.contains(QLatin1Char('#'))) return text;
    const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    const QDate date = now.date();
    const QTime time = now.time();
    const std::pair<const char *, QString> tags[] = {
        {"#yyyy#", QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'))},
        {"#mm#", two(date.month())}, {"#dd#", two(date.day())}, {"#hh#", two(time.hour())},
        {"#mi#", two(time.minute())}, {"#ss#", two(time.second())}};
    QString result = text;
    // Each tag takes both of its "#" marks with it, so neighbouring tags cannot share one:
    // "#yyyy#mm#" keeps "mm#" after the year.
    for (const auto &[tag, value] : tags)
        result = FastStringReplace(result, QString::fromLatin1(tag), value, rfReplaceAll | rfIgnoreCase);
    return result;
}
