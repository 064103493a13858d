#pragma once
// The description of one table: columns with types, NOT NULL, primary key, auto-increment and
// defaults, and its other indexes. Lists hold "name=value" entries; flags are "-1" and "0".
#include "frame/base/UObject.h"

#include <QString>
#include <QStringList>

class TTableInfo : public TObject {
public:
    QString Schema;
    QString TableName;
    QStringList Columns;         // column names in table order
    QStringList ColumnTypes;     // column=type text ("varchar(255)", "int")
    QStringList NotNulls;        // column=-1 or 0
    QStringList PrimaryKeys;     // column=-1, only for primary-key columns
    QStringList AutoIncrements;  // column=-1 or 0
    QStringList Defaults;        // column=default as the server reports it ("" for none)
    QStringList IndexColumns;    // index=columns joined by ","
    QStringList IndexTypes;      // index=UNIQUE or NON_UNIQUE

    static QString FlagText(bool flag) { return flag ? QStringLiteral("-1") : QStringLiteral("0"); }
};
