/*
 * Collects the positions of the hits first, then joins the stretches between them with the new
 * text in a string reserved at its final size.
 */
#include "frame/base/StrUtilsEx.h"

#include <vector>

QString FastStringReplace(const QString &text, const QString &oldText, const QString &newText, int flags)
{
    // An empty oldText would not move the search below forward, so it would never end.
    if (text.isEmpty() || oldText.isEmpty()) return text;
    const Qt::CaseSensitivity cs = (flags & rfIgnoreCase) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    std::vector<qsizetype> hits;
    hits.reserve(32);
    for (qsizetype at = text.indexOf(oldText, 0, cs); at >= 0; at = text.indexOf(oldText, at + oldText.size(), cs)) {
        hits.push_back(at);
        if (!(flags & rfReplaceAll)) break;
    }
    if (hits.empty()) return text;
    QString result;
    // Replacing both X in "aXbX" by "yy" reserves 4 + 2 * (2 - 1) = 6.
    result.reserve(text.size() + qsizetype(hits.size()) * (newText.size() - oldText.size()));
    qsizetype from = 0;
    for (qsizetype at : hits) {
        result += QStringView(text).mid(from, at - from);
        result += newText;
        from = at + oldText.size();
    }
    result += QStringView(text).mid(from);
    return result;
}
