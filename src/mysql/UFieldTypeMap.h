#pragma once
// Turns the field types that a source sample suggests ("ftString", "ftInteger") into column types
// of a destination database kind. One list per kind; only the selected one answers.
#include "frame/base/UObject.h"

#include <QMap>
#include <QString>
#include <QStringList>

class TFieldTypeMap : public TObject {
public:
    TFieldTypeMap();

    // "Mysql", "MySQL", "SQL Server", "Oracle"...; a kind without a list leaves the selection.
    void SelectDBType(const QString &dbKind);
    // Empty while no list is selected. "ftString" takes the DefaultFieldType setting when it is
    // set; a type the list lacks takes the list's "unknown" type.
    QString GetColumnType(const QString &fieldTypeName) const;
    // The lists' names: "access", "mssql", "oracle", "mysql", "db2", "postgres", "sqlite", "dbf".
    QStringList DBTypes() const { return FLists.keys(); }
    const QStringList *SelectedList() const { return FSelected; }

private:
    QMap<QString, QStringList> FLists;  // kind -> "key=column type"
    const QStringList *FSelected = nullptr;
};
