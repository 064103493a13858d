/*
 * Supplies the default SQL dialect: plain names, colon parameters, doubled quotes in literals and
 * neutral answers for limits and optional SQL. GetQualifiedName and GetQuotedNameList build on
 * QuoteName, and QuoteLiteral builds on EscapeString, so those two decide how names and literals
 * look.
 */
#include "mysql/UDBHelper.h"

#include "frame/base/UException.h"
#include "frame/base/URttiUtil.h"

namespace {

// Leading and trailing blanks and control characters, as the platform's Trim takes them.
QString TrimControl(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    // Removes everything up to U+0020, tabs and line breaks included, but keeps a no-break space,
    // which QString::trimmed would remove. Text of blanks alone ends up empty.
    while (start < end && text.at(start).unicode() <= 0x20)
        ++start;
    while (end > start && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(start, end - start);
}

}  // namespace

QString TDBHelper::QuoteName(const QString &name) const
{
    return name;
}

// Doubles single quotes, so "it's" becomes "it''s", and leaves backslashes alone. The surrounding
// quotes come from QuoteLiteral.
QString TDBHelper::EscapeString(const QString &text) const
{
    QString result = text;
    return result.replace(QLatin1Char('\''), QLatin1String("''"));
}

bool TDBHelper::UseTransaction() const
{
    return true;
}

int TDBHelper::GetCommitCount() const
{
    return 1000;
}

QString TDBHelper::GetParamExpr(const QString &paramName, const QString &) const
{
    return QLatin1Char(':') + paramName;
}

QString TDBHelper::GetLobParamExpr(const QString &paramName, const QString &) const
{
    return QLatin1Char(':') + paramName;
}

QString TDBHelper::GetLiteralDateValue() const
{
    return QString();
}

QString TDBHelper::GetStringToDateFunction(TFieldType) const
{
    // A dialect that reports HasStringToDate has to override this method; the exception names the
    // class that did not.
    if (HasStringToDate())
        throw Exception(QStringLiteral("Class: ") + TRttiUtil::RealClassName(*this) +
                        QStringLiteral(" Should implement GetStringToDateFunction"));
    return QString();
}

QString TDBHelper::GetTestSql() const
{
    return QString();
}

// Ignores the row limit and returns the statement unchanged.
QString TDBHelper::GetLimitSql(const QString &sql, int) const
{
    return sql;
}

QString TDBHelper::QuoteSchemaName(const QString &name) const
{
    return QuoteName(name);
}

QString TDBHelper::QuoteColumnName(const QString &name) const
{
    return QuoteName(name);
}

QString TDBHelper::GetBlobTypeName() const
{
    return QStringLiteral("BLOB");
}

QString TDBHelper::GetClobTypeName() const
{
    return QStringLiteral("CLOB");
}

int TDBHelper::GetMaxIdentifierLength() const
{
    return 0;
}

bool TDBHelper::CanQueryRecCount(const QString &) const
{
    return true;
}

int TDBHelper::GetMaxParamCount() const
{
    return 0;
}

int TDBHelper::GetMaxRowsPerStatement() const
{
    return 0;
}

int TDBHelper::GetMaxStatementLength() const
{
    return 0;
}

// TDBFieldTypeMap::ConvertTypes calls this with the converted "column=type" entries; the default
// leaves them as they are.
void TDBHelper::AdjustColumnTypes(QStringList &) const {}

QString TDBHelper::QuoteLiteral(const QString &text) const
{
    return QLatin1Char('\'') + EscapeString(text) + QLatin1Char('\'');
}

QString TDBHelper::GetQualifiedName(const QString &schema, const QString &table) const
{
    const QString quotedTable = QuoteName(TrimControl(table));
    const QString trimmedSchema = TrimControl(schema);
    // A blank schema gives the table name alone, without a leading dot. Trimming comes before
    // quoting, so stray blanks do not end up inside the quotes.
    if (trimmedSchema.isEmpty())
        return quotedTable;
    return QuoteName(trimmedSchema) + QLatin1Char('.') + quotedTable;
}

// Keeps the order of the names and does not trim them, unlike GetQualifiedName. An empty list
// gives an empty string.
QString TDBHelper::GetQuotedNameList(const QStringList &names) const
{
    QStringList quoted;
    quoted.reserve(names.size());
    for (const QString &name : names)
        quoted.append(QuoteName(name));
    return quoted.join(QLatin1Char(','));
}
