#include "mysql/UMysqlDBHelper.h"

#include "frame/base/UException.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// A varchar column takes up to four bytes per character in utf8mb4 and two length bytes; any other
// column is counted at twelve bytes (a text column keeps only a pointer in the row).
constexpr qint64 kBytesPerVarcharChar = 4;
constexpr qint64 kVarcharLengthBytes = 2;
constexpr qint64 kBytesPerOtherColumn = 12;

int VarcharLength(const QString &type)
{
    const QString lower = type.toLower();
    const QString opening = QStringLiteral("varchar(");
    const qsizetype start = lower.indexOf(opening);
    const qsizetype end = start < 0 ? -1 : lower.indexOf(QLatin1Char(')'), start + opening.size());
    bool ok = false;
    const int length = end < 0 ? 0 : lower.mid(start + opening.size(), end - start - opening.size()).trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a varchar type with a valid length").arg(type));
    return length;
}

}  // namespace

// One or more parts joined by dots, each a grave accent, any characters with every grave accent
// doubled, and a grave accent. Scanned by hand: a grave accent inside a part is either doubled or
// the part's end, so one pass decides, and no pattern is compiled for it at start-up.
bool TMysqlDBHelper::IsQuotedIdentifier(const QString &name)
{
    const QChar grave(u'`');
    const qsizetype size = name.size();
    qsizetype i = 0;
    for (;;) {
        if (i >= size || name[i] != grave)
            return false;
        for (++i;; ++i) {
            if (i >= size)
                return false;
            if (name[i] != grave)
                continue;
            if (i + 1 < size && name[i + 1] == grave) {
                ++i;
                continue;
            }
            break;
        }
        ++i;
        if (i == size)
            return true;
        if (name[i] != u'.')
            return false;
        ++i;
    }
}

QString TMysqlDBHelper::QuoteName(const QString &name) const
{
    if (IsQuotedIdentifier(name))
        return name;
    QString inner = name;
    inner.replace(QLatin1Char('`'), QLatin1String("``"));
    return QLatin1Char('`') + inner + QLatin1Char('`');
}

// Safe under every SQL mode: a doubled apostrophe is always one apostrophe, and a doubled backslash
// never escapes the closing quote. Only QuoteLiteral keeps a backslash exact under every mode.
QString TMysqlDBHelper::EscapeString(const QString &text) const
{
    QString result = text;
    result.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    result.replace(QLatin1Char('\''), QLatin1String("''"));
    return result;
}

namespace {
// A text with a backslash reads differently with and without NO_BACKSLASH_ESCAPES inside quotes.
// A NUL stops the mariadb client reading an SQL file, and the client turns a CR before a line break
// into nothing; other control characters are no safer in a file. Tabs and line breaks stay as
// they are, so the file stays readable.
bool NeedsHexLiteral(const QString &text)
{
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (code == u'\\' || (code < 0x20 && code != u'\t' && code != u'\n') || code == 0x7F)
            return true;
    }
    return false;
}
}  // namespace

// A text that quotes can not carry exactly everywhere is written as a hexadecimal literal of its
// UTF-8 bytes instead.
QString TMysqlDBHelper::QuoteLiteral(const QString &text) const
{
    if (NeedsHexLiteral(text))
        return QStringLiteral("_utf8mb4 X'") + QString::fromLatin1(text.toUtf8().toHex().toUpper()) + QLatin1Char('\'');
    QString inner = text;
    inner.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

int TMysqlDBHelper::GetCommitCount() const
{
    return 50;
}

QString TMysqlDBHelper::GetUpsertSql(const QString &schema, const QString &table, const QStringList &expressions,
                                     const QStringList &fields, const QString &keyField) const
{
    QStringList columns;
    QStringList values;
    QStringList updates;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QString quoted = QuoteName(fields.at(i));
        const QString expression = expressions.value(i);
        columns.append(quoted);
        values.append(expression);
        if (fields.at(i) != keyField)
            updates.append(quoted + QLatin1Char('=') + expression);
    }
    return QStringLiteral("INSERT INTO ") + GetQualifiedName(schema, table) + QStringLiteral(" (") +
           columns.join(QLatin1Char(',')) + QLatin1Char(')') + kCrLf + QStringLiteral("VALUES (") +
           values.join(QLatin1Char(',')) + QLatin1Char(')') + kCrLf + QStringLiteral("ON DUPLICATE KEY UPDATE ") +
           updates.join(QLatin1Char(','));
}

bool TMysqlDBHelper::HasStringToDate() const
{
    return true;
}

QString TMysqlDBHelper::GetStringToDateFunction(TFieldType) const
{
    return QStringLiteral("str_to_date");
}

QString TMysqlDBHelper::GetTestSql() const
{
    return QStringLiteral("select now()");
}

QString TMysqlDBHelper::GetLimitSql(const QString &sql, int rowCount) const
{
    return sql + QStringLiteral(" limit ") + QString::number(rowCount);
}

QString TMysqlDBHelper::GetClobTypeName() const
{
    return QStringLiteral("TEXT");
}

bool TMysqlDBHelper::CanQueryRecCount(const QString &sql) const
{
    return sql.toLower().count(QLatin1String("select")) <= 1;
}

// Long varchar columns become text when the row would pass MySQL's row-size limit in utf8mb4.
void TMysqlDBHelper::AdjustColumnTypes(QStringList &columnTypes) const
{
    qint64 rowBytes = 0;
    for (const QString &entry : columnTypes) {
        const QString type = entry.mid(entry.indexOf(QLatin1Char('=')) + 1);
        if (type.toLower().contains(QLatin1String("varchar")))
            rowBytes += kBytesPerVarcharChar * VarcharLength(type) + kVarcharLengthBytes;
        else
            rowBytes += kBytesPerOtherColumn;
    }
    if (rowBytes <= kMaxRowBytes)
        return;
    for (QString &entry : columnTypes) {
        const qsizetype separator = entry.indexOf(QLatin1Char('='));
        const QString type = entry.mid(separator + 1);
        if (type.contains(QLatin1String("varchar")) && VarcharLength(type) > kLongestKeptVarchar)
            entry = entry.left(separator + 1) + QStringLiteral("text");
    }
}
