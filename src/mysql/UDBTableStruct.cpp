/*
 * Describes a destination table by asking the live database twice: the dictionary gives the column
 * type texts, and a select without rows gives the names and field types. SetObjectFactory must
 * come before FillStruct, because both questions go through the factory.
 */
#include "mysql/UDBTableStruct.h"

#include "frame/base/UException.h"
#include "frame/base/ULog.h"
#include "frame/base/ULogger.h"
#include "mysql/UDBDictionary.h"
#include "mysql/UDBObjectFactory.h"
#include "mysql/db/UUniQuery.h"

void TDBTableStruct::SetObjectFactory(TDBObjectFactory *factory)
{
    ObjectFactory = factory;
    // A null factory leaves the database kind that was set before.
    if (factory)
        SetDBType(factory->GetDBType());
}

void TDBTableStruct::FillStruct()
{
    if (!ObjectFactory || !ObjectFactory->GetDictionary())
        throw Exception(QStringLiteral("TDBTableStruct.FillStruct: no destination database for table ") + TableName);
    TLogger *log = TLog::GetGlobalLogger();
    log->Info(QStringLiteral("TDBTableStruct.FillStruct, DBType: ") + GetDBType());
    TDBDictionary *dictionary = ObjectFactory->GetDictionary();
    AllFieldDBTypes = dictionary->GetDBFieldTypes(SchemaName, TableName);
    log->Info(QStringLiteral("TDBTableStruct.FillStruct, GetFieldDBTypes: ") + SchemaName + QLatin1Char('.') +
              TableName);
    // The condition is true for no row, so the server sends no data, yet the result still
    // describes every column.
    const QString sql = dictionary->GetSelectAllSql(SchemaName, TableName) + QStringLiteral(" where 1=0");
    FetchFieldNamesAndTypes(sql);
    log->Info(QStringLiteral("TDBTableStruct.FillStruct, FetchFieldNamesAndTypes: ") + sql);
}

void TDBTableStruct::FetchFieldNamesAndTypes(const QString &sql)
{
    // Emptied before the query opens: when Open raises, these lists are empty and do not show the
    // columns of an earlier statement.
    AllFieldNames.clear();
    FieldNames.clear();
    FieldTypes.clear();
    TUniQuery query(ObjectFactory ? ObjectFactory->GetConnection() : nullptr);
    query.SetQueryRecCount(false);
    query.SetUniDirectional(true);
    query.SetFetchRows(1);
    query.SetSQL(sql);
    query.Open();
    for (int i = 0; i < query.FieldCount(); ++i) {
        const TField &field = query.Fields(i);
        AllFieldNames.append(field.FieldName());
        FieldNames.append(field.FieldName());
        // The two lists keep the column order, while the type is stored under the column's name.
        FieldTypes.insert(field.FieldName(), field.DataType());
    }
}
