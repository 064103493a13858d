/*
 * Turns "field=type" entries into column types of one database kind: TypeMap translates them one
 * at a time, then the helper object created for dbKind gets the finished list to adjust as a
 * whole.
 */
#include "mysql/UTableCreateHelper.h"

#include "frame/base/ULog.h"
#include "frame/base/ULogger.h"
#include "frame/base/URttiUtil.h"
#include "mysql/UDBHelper.h"
#include "mysql/UDBUtil.h"

void TTableCreateHelper::MapFieldTypes(const QStringList &fieldTypes, const QString &dbKind)
{
    TLogger *log = TLog::GetGlobalLogger();
    TypeMap.SelectDBType(dbKind);
    log->Debug(QStringLiteral("Source DB Type: Query"));
    log->Debug(fieldTypes.join(QStringLiteral("\r\n")));
    FieldTypes.clear();
    for (const QString &entry : fieldTypes) {
        // Only the first "=" splits an entry; without one the whole entry is the name and the map
        // is asked about an empty type.
        const qsizetype equals = entry.indexOf(QLatin1Char('='));
        const QString name = equals < 0 ? entry : entry.left(equals);
        const QString type = equals < 0 ? QString() : entry.mid(equals + 1);
        FieldTypes.append(name + QLatin1Char('=') + TypeMap.GetColumnType(type));
    }
    const auto dbHelper = TRttiUtil::CreateObject<TDBHelper>(GetQualifiedClassName(dbKind, QStringLiteral("DBHelper")));
    dbHelper->AdjustColumnTypes(FieldTypes);
    log->Debug(QStringLiteral("Dest DB Type: ") + dbKind);
    log->Debug(FieldTypes.join(QStringLiteral("\r\n")));
}
