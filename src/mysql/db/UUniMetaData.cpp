/*
 * Turns a metadata kind and its restrictions into one SELECT on information_schema and runs it
 * through the base query, so the answer is read like any other result. Open picks the kind's row
 * in a fixed table, collects conditions and their values side by side, joins the text, and binds
 * the values last, once the base class has parsed the names out of it.
 */
#include "mysql/db/UUniMetaData.h"

namespace {

struct TKindQuery {
    const char *Kind;
    const char *Select;      // the columns and FROM part
    // Null for a kind without schemas; Open then skips the schema and table restrictions together.
    const char *SchemaColumn;
    const char *TableColumn;
    const char *OrderBy;
};

// information_schema column names by restriction, per kind.
const TKindQuery KindQueries[] = {
    {"Databases", "SELECT SCHEMA_NAME AS DATABASE_NAME FROM INFORMATION_SCHEMA.SCHEMATA", nullptr, nullptr,
     "SCHEMA_NAME"},
    {"Tables",
     "SELECT '' AS TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, "
     "CASE WHEN TABLE_TYPE = 'VIEW' THEN 'VIEW' ELSE 'TABLE' END AS TABLE_TYPE, ENGINE "
     "FROM INFORMATION_SCHEMA.TABLES",
     "TABLE_SCHEMA", "TABLE_NAME", "TABLE_SCHEMA, TABLE_NAME"},
    {"Columns",
     "SELECT '' AS TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME, ORDINAL_POSITION AS POSITION, "
     "DATA_TYPE, CHARACTER_MAXIMUM_LENGTH AS DATA_LENGTH, NUMERIC_PRECISION AS DATA_PRECISION, "
     "NUMERIC_SCALE AS DATA_SCALE, CASE WHEN IS_NULLABLE = 'YES' THEN 1 ELSE 0 END AS NULLABLE, "
     "COLUMN_DEFAULT AS DEFAULT_VALUE FROM INFORMATION_SCHEMA.COLUMNS",
     "TABLE_SCHEMA", "TABLE_NAME", "TABLE_SCHEMA, TABLE_NAME, ORDINAL_POSITION"},
    {"Indexes",
     "SELECT '' AS TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, '' AS INDEX_CATALOG, INDEX_SCHEMA, INDEX_NAME, "
     "CASE WHEN MIN(NON_UNIQUE) = 0 THEN 1 ELSE 0 END AS `UNIQUE` FROM INFORMATION_SCHEMA.STATISTICS",
     "TABLE_SCHEMA", "TABLE_NAME", "TABLE_SCHEMA, TABLE_NAME, INDEX_NAME"},
    {"IndexColumns",
     "SELECT '' AS TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, '' AS INDEX_CATALOG, INDEX_SCHEMA, INDEX_NAME, "
     "COLUMN_NAME, SEQ_IN_INDEX AS COLUMN_POSITION, CASE WHEN COLLATION = 'D' THEN 'DESC' ELSE 'ASC' END "
     "AS SORT_ORDER FROM INFORMATION_SCHEMA.STATISTICS",
     "TABLE_SCHEMA", "TABLE_NAME", "TABLE_SCHEMA, TABLE_NAME, INDEX_NAME, SEQ_IN_INDEX"},
};

}  // namespace

void TUniMetaData::Open()
{
    const TKindQuery *kind = nullptr;
    for (const TKindQuery &candidate : KindQueries)
        if (FKind.compare(QLatin1String(candidate.Kind), Qt::CaseInsensitive) == 0) kind = &candidate;
    if (!kind) throw EDatabaseError(QString(), QStringLiteral("Unknown metadata kind '%1'").arg(FKind));

    QStringList conditions;
    QList<QPair<QString, QString>> values;
    // Adds a condition and its value as a pair, so each marker in the text has a value to bind. A
    // null column or an empty value adds neither.
    auto restrict = [&](const char *column, const QString &param, const QString &value) {
        if (!column || value.isEmpty()) return;
        conditions << QStringLiteral("%1 = :%2").arg(QLatin1String(column), param);
        values << qMakePair(param, value);
    };
    if (kind->SchemaColumn) {
        // The first non-empty source wins: TABLE_SCHEMA, TABLE_CATALOG, then the connection's
        // database. If all are empty there is no schema condition and every schema is listed.
        QString schema = Restriction(QStringLiteral("TABLE_SCHEMA"));
        if (schema.isEmpty()) schema = Restriction(QStringLiteral("TABLE_CATALOG"));
        if (schema.isEmpty() && Connection()) schema = Connection()->Database();
        restrict(kind->SchemaColumn, QStringLiteral("schema_name"), schema);
        restrict(kind->TableColumn, QStringLiteral("table_name"), Restriction(QStringLiteral("TABLE_NAME")));
    }
    if (FKind.compare(QLatin1String("Tables"), Qt::CaseInsensitive) == 0) {
        // WHERE sees the server's own column, not the alias of the same name, so "TABLE" has to be
        // tested as anything but 'VIEW', as the CASE in the select list does. Other values
        // restrict nothing.
        const QString type = Restriction(QStringLiteral("TABLE_TYPE")).toUpper();
        if (type == u"VIEW") conditions << QStringLiteral("TABLE_TYPE = 'VIEW'");
        else if (type == u"TABLE") conditions << QStringLiteral("TABLE_TYPE <> 'VIEW'");
    }
    if (FKind.compare(QLatin1String("Columns"), Qt::CaseInsensitive) == 0)
        restrict("COLUMN_NAME", QStringLiteral("column_name"), Restriction(QStringLiteral("COLUMN_NAME")));
    // The prefix covers both "Indexes" and "IndexColumns".
    if (FKind.startsWith(QLatin1String("Index"), Qt::CaseInsensitive))
        restrict("INDEX_NAME", QStringLiteral("index_name"), Restriction(QStringLiteral("INDEX_NAME")));

    QString sql = QLatin1String(kind->Select);
    if (!conditions.isEmpty()) sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    // STATISTICS has one row per index column; grouping folds an index of three columns into one
    // row, as MIN(NON_UNIQUE) requires.
    if (FKind.compare(QLatin1String("Indexes"), Qt::CaseInsensitive) == 0)
        sql += QStringLiteral(" GROUP BY TABLE_SCHEMA, TABLE_NAME, INDEX_SCHEMA, INDEX_NAME");
    sql += QStringLiteral(" ORDER BY ") + QLatin1String(kind->OrderBy);

    // Without the check the text would go out with ":schema_name" unparsed and ParamByName below
    // would find nothing.
    SetParamCheck(true);
    SetSQL(sql);
    for (const auto &[name, value] : values) ParamByName(name).SetAsString(value);
    // The class name is needed: this class's own Execute calls Open, so a plain call would recurse
    // without end.
    TUniQuery::Execute();
}
