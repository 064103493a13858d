/*
 * Scans SQL text from left to right for two jobs: turning ":name" into "?" and cutting a script
 * into statements. Both loops use SkipQuotedOrComment to jump over a quoted text, quoted name or
 * comment in one step, so a colon or delimiter inside one is not acted on. All scanning state is
 * local to a call.
 */
#include "mysql/db/USqlLexer.h"

namespace {

// Letters and digits of any script count, and a digit may come first, so ":1" is a parameter named
// "1".
bool IsParamNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// Where a quoted text, quoted name or comment starting at `pos` ends (the index after it), or -1
// when nothing of the kind starts there. Unterminated ones run to the end of the text.
qsizetype SkipQuotedOrComment(const QString &s, qsizetype pos)
{
    const qsizetype n = s.size();
    const QChar c = s[pos];
    if (c == u'\'' || c == u'"' || c == u'`') {
        qsizetype i = pos + 1;
        while (i < n) {
            // A backslash escapes the next character in '...' and "..." but is an ordinary
            // character in a `name`. The step of two may pass the end of the text; the loop then
            // stops and n is returned.
            if (c != u'`' && s[i] == u'\\') {
                i += 2;
                continue;
            }
            if (s[i] == c) {
                if (i + 1 < n && s[i + 1] == c) {  // a doubled quote stands for itself
                    i += 2;
                    continue;
                }
                return i + 1;
            }
            ++i;
        }
        return n;
    }
    // "--" opens a comment only before a blank, a control character or the end of the text, so
    // "5--3" stays arithmetic.
    const bool dashComment = c == u'-' && pos + 1 < n && s[pos + 1] == u'-' &&
                             (pos + 2 >= n || s[pos + 2].isSpace() || s[pos + 2].category() == QChar::Other_Control);
    if (c == u'#' || dashComment) {
        const qsizetype end = s.indexOf(u'\n', pos);
        return end < 0 ? n : end;  // the line break itself is ordinary text
    }
    if (c == u'/' && pos + 1 < n && s[pos + 1] == u'*') {
        const qsizetype end = s.indexOf(QStringLiteral("*/"), pos + 2);
        return end < 0 ? n : end + 2;
    }
    return -1;
}

// Looser than SkipQuotedOrComment, as it takes "--" without a following blank. It only tells
// comments from quoted texts once something was skipped, so the caller tests both.
bool IsCommentStart(const QString &s, qsizetype pos)
{
    const QChar c = s[pos];
    return c == u'#' || (c == u'-' && pos + 1 < s.size() && s[pos + 1] == u'-') ||
           (c == u'/' && pos + 1 < s.size() && s[pos + 1] == u'*');
}

// "DELIMITER xx" on a line of its own (leading blanks allowed) starting at `pos`: the new delimiter,
// or an empty text when the line is something else.
QString DelimiterCommand(const QString &s, qsizetype pos, qsizetype &lineEnd)
{
    static const QString keyword = QStringLiteral("delimiter");
    qsizetype i = pos;
    while (i < s.size() && (s[i] == u' ' || s[i] == u'\t')) ++i;
    if (s.mid(i, keyword.size()).compare(keyword, Qt::CaseInsensitive) != 0) return QString();
    const qsizetype afterKeyword = i + keyword.size();
    if (afterKeyword >= s.size() || !(s[afterKeyword] == u' ' || s[afterKeyword] == u'\t')) return QString();
    // Set only once the keyword has matched; the caller reads it only when a delimiter comes back.
    lineEnd = s.indexOf(u'\n', afterKeyword);
    if (lineEnd < 0) lineEnd = s.size();
    return s.mid(afterKeyword, lineEnd - afterKeyword).trimmed();
}

}  // namespace

// "a = :id AND b = ':x'" becomes "a = ? AND b = ':x'" with the single name "id".
TParsedStatement ParseNamedParams(const QString &sql)
{
    TParsedStatement parsed;
    parsed.Text.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype skipped = SkipQuotedOrComment(sql, i);
        if (skipped >= 0) {
            parsed.Text += QStringView(sql).mid(i, skipped - i);
            i = skipped;
            continue;
        }
        const QChar c = sql[i];
        // Both colons are consumed together; otherwise the second one in "x::int" would start a
        // parameter "int".
        if (c == u':' && i + 1 < n && sql[i + 1] == u':') {
            parsed.Text += QStringLiteral("::");
            i += 2;
            continue;
        }
        if (c == u':' && i + 1 < n && IsParamNameChar(sql[i + 1])) {
            qsizetype end = i + 1;
            while (end < n && IsParamNameChar(sql[end])) ++end;
            parsed.ParamNames.push_back(sql.mid(i + 1, end - i - 1));
            parsed.Text += u'?';
            i = end;
            continue;
        }
        parsed.Text += c;
        ++i;
    }
    return parsed;
}

std::vector<TScriptStatement> SplitSqlScript(const QString &script)
{
    std::vector<TScriptStatement> statements;
    QString delimiter = QStringLiteral(";");
    const qsizetype n = script.size();
    qsizetype start = 0;      // start of the current statement's text
    bool hasCode = false;     // the current statement holds more than blanks and comments
    bool atLineStart = true;
    int line = 1;
    int statementLine = 1;

    // Leaves `start` alone: the caller moves it past the delimiter afterwards.
    auto finish = [&](qsizetype end) {
        if (hasCode) {
            const QString text = script.mid(start, end - start).trimmed();
            if (!text.isEmpty()) statements.push_back({text, statementLine});
        }
        hasCode = false;
    };

    qsizetype i = 0;
    while (i < n) {
        // Once a statement has code, a line starting with "delimiter" is part of its text.
        if (atLineStart && !hasCode) {
            qsizetype lineEnd = 0;
            const QString newDelimiter = DelimiterCommand(script, i, lineEnd);
            if (!newDelimiter.isEmpty()) {
                delimiter = newDelimiter;
                i = lineEnd;
                // Text collected before the command, which can only be blanks and comments, is
                // dropped with it.
                start = i;
                continue;
            }
        }
        const QChar c = script[i];
        if (c == u'\n') {
            ++line;
            atLineStart = true;
            ++i;
            continue;
        }
        if (script.mid(i, delimiter.size()) == delimiter) {
            finish(i);
            i += delimiter.size();
            start = i;
            atLineStart = false;
            continue;
        }
        const qsizetype skipped = SkipQuotedOrComment(script, i);
        if (!c.isSpace()) {
            atLineStart = false;
            // A quoted text counts as code, a comment does not. Comments ahead of the code stay in
            // the statement's text, while the line recorded is that of the code.
            if (!hasCode && (skipped < 0 || !IsCommentStart(script, i))) {
                hasCode = true;
                statementLine = line;
            }
        }
        if (skipped >= 0) {
            // The main loop does not see line breaks inside a skipped stretch, so they are counted
            // here.
            line += static_cast<int>(QStringView(script).mid(i, skipped - i).count(u'\n'));
            i = skipped;
            continue;
        }
        ++i;
    }
    // The last statement needs no delimiter.
    finish(n);
    return statements;
}
