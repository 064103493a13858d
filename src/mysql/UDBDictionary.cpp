/*
 * Reads table metadata through the connection and collects it in a TTableInfo, mainly as
 * "name=value" lists. SetConnection has to come first: it supplies both the connection for the
 * metadata queries and the dialect helper that qualifies table names. GetTableInfo then runs
 * columns, indexes and primary keys, in that order, into one object. The SQL texts take their
 * table name from GetQualifiedTableName, so its form is decided by the helper and not here.
 */
#include "mysql/UDBDictionary.h"

#include "frame/base/UException.h"
#include "frame/base/ULog.h"
#include "frame/base/ULogger.h"
#include "frame/base/URttiUtil.h"
#include "frame/UTableStruct.h"
#include "mysql/UDBHelper.h"
#include "mysql/UDBUtil.h"
#include "mysql/UTableInfo.h"
#include "mysql/db/UUniMetaData.h"

namespace {

void Info(const QString &text)
{
    TLog::GetGlobalLogger()->Info(text);
}

// Puts a declaration together from separate metadata fields and lower-cases the type name: decimal
// with 10 and 2 gives "decimal(10,2)", varchar with -1 gives "varchar(MAX)", int stays "int".
// Empty numbers are not filtered out, so numeric without them gives "numeric(,)", a form that
// TDBFieldTypeMap knows how to strip.
QString ColumnTypeText(const QString &dataType, const QString &length, const QString &precision, const QString &scale)
{
    const QString t = dataType.toLower();
    if (t == QLatin1String("decimal") || t == QLatin1String("numeric"))
        return t + QLatin1Char('(') + precision + QLatin1Char(',') + scale + QLatin1Char(')');
    static const QStringList withLength = {QStringLiteral("varchar"), QStringLiteral("nvarchar"),
                                           QStringLiteral("varchar2"), QStringLiteral("nvarchar2"),
                                           QStringLiteral("vargraphic"), QStringLiteral("varbinary"),
                                           QStringLiteral("char"), QStringLiteral("nchar")};
    if (withLength.contains(t))
        return t + QLatin1Char('(') + (length == QLatin1String("-1") ? QStringLiteral("MAX") : length) + QLatin1Char(')');
    return t;
}

// The restrictions are set before Open so that they apply to the rows it fetches. The caller owns
// the result, which is already open for an Eof and Next loop.
std::unique_ptr<TUniMetaData> OpenMetaData(TUniConnection &connection, const QString &kind, const QString &schema,
                                           const QString &table)
{
    auto meta = std::make_unique<TUniMetaData>(&connection);
    meta->SetMetaDataKind(kind);
    meta->SetRestriction(QStringLiteral("TABLE_SCHEMA"), schema);
    meta->SetRestriction(QStringLiteral("TABLE_NAME"), table);
    meta->Open();
    return meta;
}

}  // namespace

TDBDictionary::TDBDictionary() = default;
TDBDictionary::~TDBDictionary() = default;

void TDBDictionary::SetConnection(TUniConnection *connection)
{
    FConnection = connection;
    // A null connection or an empty provider name selects the MySQL dialect class. The helper
    // therefore does not depend on a connection being present, whereas RequireConnection throws
    // without one.
    const QString provider = connection && !connection->ProviderName().isEmpty() ? connection->ProviderName()
                                                                                  : QStringLiteral("MySQL");
    FDBHelper = TRttiUtil::CreateObject<TDBHelper>(GetQualifiedClassName(provider, QStringLiteral("DBHelper")));
}

TDBHelper &TDBDictionary::DBHelper() const
{
    if (!FDBHelper)
        throw Exception(QStringLiteral("TDBDictionary: no connection set"));
    return *FDBHelper;
}

TUniConnection &TDBDictionary::RequireConnection() const
{
    if (!FConnection)
        throw Exception(QStringLiteral("TDBDictionary: no connection set"));
    return *FConnection;
}

// Works in two passes: the first records for each index name whether it is unique, the second
// gathers the columns under the same index name. GetUniqueColumns later joins the two lists by
// that name.
void TDBDictionary::FillIndexes(const QString &schema, const QString &table, TTableInfo &info)
{
    TUniConnection &connection = RequireConnection();
    {
        // The inner scope destroys this metadata object before the next one is opened on the same
        // connection.
        auto indexes = OpenMetaData(connection, QStringLiteral("Indexes"), NormalizeName(schema), NormalizeName(table));
        for (; !indexes->Eof(); indexes->Next()) {
            bool unique = false;
            try {
                unique = indexes->FieldByName(QStringLiteral("UNIQUE")).AsBoolean();
            } catch (const Exception &) {
                unique = false;  // an unreadable flag counts as not unique
            }
            SetValueOfName(info.IndexTypes, indexes->FieldByName(QStringLiteral("INDEX_NAME")).AsString(),
                           unique ? QStringLiteral("UNIQUE") : QStringLiteral("NON_UNIQUE"));
        }
    }
    auto parts = OpenMetaData(connection, QStringLiteral("IndexColumns"), NormalizeName(schema), NormalizeName(table));
    for (; !parts->Eof(); parts->Next()) {
        const QString index = parts->FieldByName(QStringLiteral("INDEX_NAME")).AsString();
        const QString column = parts->FieldByName(QStringLiteral("COLUMN_NAME")).AsString();
        // An empty value marks the first column of an index; later ones are appended after a
        // comma. The rows (ix, a) and (ix, b) leave "ix=a,b", so the column order is the order of
        // the rows.
        const QString columns = ValueOfName(info.IndexColumns, index);
        SetValueOfName(info.IndexColumns, index, columns.isEmpty() ? column : columns + QLatin1Char(',') + column);
    }
}

// Adds nothing here; a dictionary that can read primary keys overrides it. GetTableInfo calls it
// last, when columns and indexes are already filled in.
void TDBDictionary::FillPrimaryKeys(const QString &, const QString &, TTableInfo &) {}

// Hook for the spelling that the metadata restrictions need. It is not applied to the names in the
// generated SQL, which go to the helper as they were passed.
QString TDBDictionary::NormalizeName(const QString &name) const
{
    return name;
}

void TDBDictionary::FillColumns(const QString &schema, const QString &table, TTableInfo &info)
{
    auto columns = OpenMetaData(RequireConnection(), QStringLiteral("Columns"), NormalizeName(schema), NormalizeName(table));
    for (; !columns->Eof(); columns->Next()) {
        const QString name = columns->FieldByName(QStringLiteral("COLUMN_NAME")).AsString();
        info.Columns.append(name);
        SetValueOfName(info.ColumnTypes, name,
                       ColumnTypeText(columns->FieldByName(QStringLiteral("DATA_TYPE")).AsString(),
                                      columns->FieldByName(QStringLiteral("DATA_LENGTH")).AsString(),
                                      columns->FieldByName(QStringLiteral("DATA_PRECISION")).AsString(),
                                      columns->FieldByName(QStringLiteral("DATA_SCALE")).AsString()));
        // The flag is compared as text: exactly "0" means not null, and an empty or other value
        // counts as nullable.
        SetValueOfName(info.NotNulls, name,
                       TTableInfo::FlagText(columns->FieldByName(QStringLiteral("NULLABLE")).AsString() == QLatin1String("0")));
        SetValueOfName(info.Defaults, name, columns->FieldByName(QStringLiteral("DEFAULT_VALUE")).AsString());
    }
}

// Fills a temporary TTableInfo and keeps just its types, in the "name=type" form that
// TDBFieldTypeMap::ConvertTypes takes.
QStringList TDBDictionary::GetDBFieldTypes(const QString &schema, const QString &table)
{
    Info(QStringLiteral("TDBDictionary.GetDBFieldTypes: ") + NormalizeName(schema) + QLatin1Char('.') + NormalizeName(table));
    TTableInfo info;
    FillColumns(schema, table, info);
    return info.ColumnTypes;
}

std::unique_ptr<TTableInfo> TDBDictionary::GetTableInfo(const QString &schema, const QString &table)
{
    Info(QStringLiteral("TDBDictionary.GetTableInfo: ") + schema + QLatin1Char('.') + table);
    auto info = std::make_unique<TTableInfo>();
    info->Schema = schema;
    info->TableName = table;
    FillColumns(schema, table, *info);
    FillIndexes(schema, table, *info);
    FillPrimaryKeys(schema, table, *info);
    return info;
}

QStringList TDBDictionary::GetUniqueColumns(const QString &schema, const QString &table)
{
    TTableInfo scratch;
    FillIndexes(schema, table, scratch);
    QStringList columns;
    // A comma in the column list means an index over several columns, which says nothing about one
    // of them alone. "ux=UNIQUE" with "ux=id" yields id, while "ux=a,b" is passed over. A column
    // with two such indexes is listed twice.
    for (const QString &entry : scratch.IndexTypes) {
        const qsizetype equals = entry.indexOf(QLatin1Char('='));
        if (entry.mid(equals + 1) != QLatin1String("UNIQUE"))
            continue;
        const QString indexColumns = ValueOfName(scratch.IndexColumns, entry.left(equals));
        if (!indexColumns.isEmpty() && !indexColumns.contains(QLatin1Char(',')))
            columns.append(indexColumns);
    }
    return columns;
}

QString TDBDictionary::GetDropTableSql(const QString &schema, const QString &table) const
{
    return QStringLiteral("drop table ") + GetQualifiedTableName(schema, table);
}

QString TDBDictionary::GetProviderName() const
{
    return RequireConnection().ProviderName();
}

// Compares the provider name without regard to case, and throws when no connection is set, because
// GetProviderName does.
bool TDBDictionary::UsesSchema() const
{
    const QString provider = GetProviderName().toLower();
    return provider != QLatin1String("access") && provider != QLatin1String("sqlite") && provider != QLatin1String("dbf");
}

QString TDBDictionary::GetDatabaseName() const
{
    return RequireConnection().Database();
}

QString TDBDictionary::GetQualifiedTableName(const QString &schema, const QString &table) const
{
    return DBHelper().GetQualifiedName(schema, table);
}

QString TDBDictionary::GetSelectAllSql(const QString &schema, const QString &table) const
{
    return QStringLiteral("select * from ") + GetQualifiedTableName(schema, table);
}

QString TDBDictionary::GetSelectCountSql(const QString &schema, const QString &table) const
{
    return QStringLiteral("select count(1) from ") + GetQualifiedTableName(schema, table);
}

QStringList TDBDictionary::GetFieldNames(const QString &schema, const QString &table)
{
    // The false condition returns no rows but still lets the server describe the columns. The text
    // is built outside the try, so a missing helper throws out of this method, while a failure
    // inside the try leaves the list empty.
    const QString sql = GetSelectAllSql(schema, table) + QStringLiteral(" where 1=0");
    QStringList names;
    try {
        TUniQuery query(&RequireConnection());
        // The options are set before the SQL and Open so that they are in force for both. With
        // parameter checking off, a colon inside a quoted name is not taken for a parameter.
        query.SetQueryRecCount(false);
        query.SetUniDirectional(true);
        query.SetFetchRows(1);
        query.SetParamCheck(false);
        query.SetSQL(sql);
        query.Open();
        names = query.FieldNames();
    } catch (const Exception &) {
        // The caller shows what could be read; a missing table simply has no fields.
    }
    Info(QStringLiteral("TDBDictionary.GetFieldNames: ") + sql);
    return names;
}

bool TDBDictionary::CanQueryRecCount(const QString &sql) const
{
    return DBHelper().CanQueryRecCount(sql);
}
