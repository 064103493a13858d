/*
 * Answers questions about schemas, tables, columns and indexes by running a fresh query on
 * INFORMATION_SCHEMA for each and copying the rows into string lists. Apart from the list of
 * schemas, the queries share one schema condition, whose parameter BindSchemaAndTable must fill
 * before Open. Column facts are kept as "name=value" entries in the order of the table's columns.
 * GetTableInfo joins two such queries, one for columns and one for indexes, into a single
 * TTableInfo.
 */
#include "mysql/UMysqlDBDictionary.h"

#include "frame/UTableStruct.h"
#include "frame/base/ULog.h"
#include "frame/base/ULogger.h"
#include "mysql/UTableInfo.h"
#include "mysql/db/UUniQuery.h"

namespace {

// Every dictionary query names its schema this way: the bound schema, or the current database
// when the schema is empty.
const QString kSchemaCondition = QStringLiteral("TABLE_SCHEMA = COALESCE(NULLIF(:schema, ''), DATABASE())");

void Info(const QString &text)
{
    TLog::GetGlobalLogger()->Info(text);
}

void BindSchemaAndTable(TUniQuery &query, const QString &schema, const QString &table)
{
    // Trimming turns a schema of blanks into an empty text, which the condition then replaces with
    // the current database.
    query.ParamByName(QStringLiteral("schema")).SetAsString(schema.trimmed());
    // The query that lists tables or views has no :table parameter, so the table is bound only
    // where the SQL names it.
    if (query.Params().FindParam(QStringLiteral("table")))
        query.ParamByName(QStringLiteral("table")).SetAsString(table.trimmed());
}

QString Text(TUniQuery &query, const char *column)
{
    return query.FieldByName(QString::fromLatin1(column)).AsString();
}

}  // namespace

QStringList TMysqlDBDictionary::GetSchemaNames()
{
    auto query = NewQuery();
    query->SetSQL(QStringLiteral("select SCHEMA_NAME from INFORMATION_SCHEMA.SCHEMATA"));
    query->Open();
    QStringList names;
    for (; !query->Eof(); query->Next())
        names.append(Text(*query, "SCHEMA_NAME"));
    return names;
}

QString TMysqlDBDictionary::GetCurrentSchema() const
{
    // This asks the connection object and runs no query.
    return RequireConnection().Database();
}

QStringList TMysqlDBDictionary::TableNamesOfTypes(const QString &schema, const QString &typeList)
{
    // The type list becomes part of the SQL text, since one parameter cannot stand for a whole IN
    // list; callers must pass quoted constants, never outside input.
    auto query = NewQuery();
    query->SetSQL(QStringLiteral("SELECT TABLE_NAME FROM INFORMATION_SCHEMA.TABLES WHERE ") + kSchemaCondition +
                  QStringLiteral(" AND TABLE_TYPE IN (") + typeList + QStringLiteral(") ORDER BY TABLE_NAME"));
    BindSchemaAndTable(*query, schema, QString());
    query->Open();
    QStringList names;
    for (; !query->Eof(); query->Next())
        names.append(Text(*query, "TABLE_NAME"));
    return names;
}

// MariaDB lists tables with system versioning under their own table type.
QStringList TMysqlDBDictionary::GetTableNames(const QString &schema)
{
    return TableNamesOfTypes(schema, QStringLiteral("'BASE TABLE','SYSTEM VERSIONED'"));
}

QStringList TMysqlDBDictionary::GetViewNames(const QString &schema)
{
    return TableNamesOfTypes(schema, QStringLiteral("'VIEW'"));
}

QStringList TMysqlDBDictionary::GetDBFieldTypes(const QString &schema, const QString &table)
{
    Info(QStringLiteral("TMysqlDBDictionary.GetDBFieldTypes: ") + schema + QLatin1Char('.') + table);
    auto query = NewQuery();
    query->SetSQL(QStringLiteral("SELECT COLUMN_NAME, COLUMN_TYPE FROM INFORMATION_SCHEMA.COLUMNS WHERE ") +
                  kSchemaCondition + QStringLiteral(" AND TABLE_NAME = :table ORDER BY ORDINAL_POSITION"));
    BindSchemaAndTable(*query, schema, table);
    query->Open();
    QStringList types;
    // COLUMN_TYPE is the full declaration, so an entry reads like "amount=decimal(10,2)"; the type
    // is put in lower case, the column name keeps its own.
    for (; !query->Eof(); query->Next())
        types.append(Text(*query, "COLUMN_NAME") + QLatin1Char('=') + Text(*query, "COLUMN_TYPE").toLower());
    return types;
}

QString TMysqlDBDictionary::NormalizeDefault(const QString &reported, bool isNull, bool mariaDb)
{
    if (isNull)
        return QString();
    if (!mariaDb)
        return reported;
    // Only the bare word means "no default"; a text default of that word arrives in quotes and is
    // handled below.
    if (reported == QLatin1String("NULL"))
        return QString();
    // The size test keeps a lone apostrophe from counting as both quotes. With the outer quotes
    // gone, doubled apostrophes and backslashes become single: 'it''s' gives it's. Unquoted
    // defaults such as numbers pass through unchanged.
    if (reported.size() >= 2 && reported.startsWith(QLatin1Char('\'')) && reported.endsWith(QLatin1Char('\''))) {
        QString text = reported.mid(1, reported.size() - 2);
        text.replace(QLatin1String("''"), QLatin1String("'"));
        text.replace(QLatin1String("\\\\"), QLatin1String("\\"));
        return text;
    }
    return reported;
}

std::unique_ptr<TTableInfo> TMysqlDBDictionary::GetTableInfo(const QString &schema, const QString &table)
{
    Info(QStringLiteral("TMysqlDBDictionary.GetTableInfo: ") + schema + QLatin1Char('.') + table);
    auto info = std::make_unique<TTableInfo>();
    info->Schema = schema;
    info->TableName = table;
    // The server's version text tells the two products apart, and with them how COLUMN_DEFAULT has
    // to be read.
    const bool mariaDb = RequireConnection().ServerVersion().contains(QLatin1String("MariaDB"), Qt::CaseInsensitive);

    auto columns = NewQuery();
    columns->SetSQL(QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE, COLUMN_DEFAULT, IS_NULLABLE, "
                                   "CHARACTER_MAXIMUM_LENGTH, NUMERIC_PRECISION, NUMERIC_SCALE, EXTRA "
                                   "FROM INFORMATION_SCHEMA.COLUMNS WHERE ") +
                    kSchemaCondition + QStringLiteral(" AND TABLE_NAME = :table ORDER BY ORDINAL_POSITION"));
    BindSchemaAndTable(*columns, schema, table);
    columns->Open();
    for (; !columns->Eof(); columns->Next()) {
        const QString name = Text(*columns, "COLUMN_NAME");
        const QString t = Text(*columns, "DATA_TYPE").toLower();
        // DATA_TYPE is the bare type name, so precision or length is added from its own column:
        // decimal with 10 and 2 becomes "decimal(10,2)", varchar with 20 becomes "varchar(20)".
        // Types such as int stay bare.
        QString type = t;
        if (t.contains(QLatin1String("decimal")) || t.contains(QLatin1String("numeric")))
            type = t + QLatin1Char('(') + Text(*columns, "NUMERIC_PRECISION") + QLatin1Char(',') +
                   Text(*columns, "NUMERIC_SCALE") + QLatin1Char(')');
        else if (t == QLatin1String("char") || t == QLatin1String("varchar") || t == QLatin1String("enum") ||
                 t == QLatin1String("varbinary"))
            type = t + QLatin1Char('(') + Text(*columns, "CHARACTER_MAXIMUM_LENGTH") + QLatin1Char(')');
        info->Columns.append(name);
        info->ColumnTypes.append(name + QLatin1Char('=') + type);
        info->NotNulls.append(name + QLatin1Char('=') + TTableInfo::FlagText(Text(*columns, "IS_NULLABLE") == QLatin1String("NO")));
        info->AutoIncrements.append(name + QLatin1Char('=') +
                                    TTableInfo::FlagText(Text(*columns, "EXTRA") == QLatin1String("auto_increment")));
        // A column without a default and one whose default is an empty text both end as "name=" in
        // the list.
        TField &defaultField = columns->FieldByName(QStringLiteral("COLUMN_DEFAULT"));
        info->Defaults.append(name + QLatin1Char('=') + NormalizeDefault(defaultField.AsString(), defaultField.IsNull(), mariaDb));
    }

    auto indexes = NewQuery();
    // An index has one row per column, and sorting by SEQ_IN_INDEX delivers them in key order,
    // which the joined list below relies on.
    indexes->SetSQL(QStringLiteral("SELECT INDEX_NAME,COLUMN_NAME,NON_UNIQUE  FROM INFORMATION_SCHEMA.STATISTICS  WHERE ") +
                    kSchemaCondition + QStringLiteral(" AND TABLE_NAME = :table ORDER BY INDEX_NAME, SEQ_IN_INDEX"));
    BindSchemaAndTable(*indexes, schema, table);
    indexes->Open();
    for (; !indexes->Eof(); indexes->Next()) {
        const QString index = Text(*indexes, "INDEX_NAME");
        const QString column = Text(*indexes, "COLUMN_NAME");
        // Primary key columns go into their own list and skip the rest, so PRIMARY does not appear
        // among the indexes.
        if (index == QLatin1String("PRIMARY")) {
            info->PrimaryKeys.append(column + QStringLiteral("=-1"));
            continue;
        }
        // The list grows row by row: for an index on a and b the first row stores "a", the second
        // "a,b". The index type is written again each time with the same result, as NON_UNIQUE
        // belongs to the whole index.
        const QString columnsOfIndex = ValueOfName(info->IndexColumns, index);
        SetValueOfName(info->IndexColumns, index, columnsOfIndex.isEmpty() ? column : columnsOfIndex + QLatin1Char(',') + column);
        SetValueOfName(info->IndexTypes, index,
                       Text(*indexes, "NON_UNIQUE") == QLatin1String("0") ? QStringLiteral("UNIQUE") : QStringLiteral("NON_UNIQUE"));
    }
    return info;
}
