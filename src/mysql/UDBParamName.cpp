#include "mysql/UDBParamName.h"

namespace {

constexpr int kParamNameKeep = 28;  // "p_" and the cleaned name, before "_0"

bool IsPlainChar(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_');
}

}  // namespace

QString MakeParamName(const QString &fieldName)
{
    QString name = fieldName;
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    static const QString replaced = QStringLiteral(".-:\"\\?|`~!@#$%^&*()[]<>'");
    for (QChar c : replaced)
        name.replace(c, QLatin1Char('_'));
    name.remove(QLatin1Char('\n'));
    name.remove(QLatin1Char('\r'));
    const qsizetype slash = name.indexOf(QLatin1Char('/'));
    if (slash >= 0)
        name.truncate(slash);
    // Anything else that is no ASCII letter or digit would end the parameter early in the statement
    // text and leave the rest of the header as SQL.
    for (QChar &c : name) {
        if (!IsPlainChar(c))
            c = QLatin1Char('_');
    }
    name.prepend(QStringLiteral("p_"));
    if (name.size() > kParamNameKeep)
        name.truncate(kParamNameKeep);
    return name + QStringLiteral("_0");
}
