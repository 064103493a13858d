#pragma once
// Converts column types of one database kind into column types of another through a generic type:
// a source list maps a kind's base type to the generic type (bigint, int, bit, char, nchar,
// varchar, nvarchar, clob, nclob, blob, raw, date, time, datetime, timestamp, real, double, float,
// decimal, numeric, money, xml, other), a destination list maps the generic type to a type of the
// destination kind. Lengths and precisions travel along as the type's suffix.
#include "frame/base/UObject.h"

#include <QMap>
#include <QString>
#include <QStringList>

class TDBFieldTypeMap : public TObject {
public:
    TDBFieldTypeMap();

    // Kinds as TFieldTypeMap::SelectDBType takes them; a kind without lists leaves the selection.
    void SelectSource(const QString &kind);
    void SelectDest(const QString &kind);
    // Empty unless both lists are selected.
    QString ConvertType(const QString &type) const;
    // "column=type" entries converted (different kinds) or copied with the kind's own fixes (same
    // kind).
    QStringList ConvertTypes(const QStringList &columnTypes) const;

    // The destination SQL Server's major version; 8 and below lack the (MAX) types.
    int DestServerVersion = 12;

    QString SourceKind() const { return FSourceKind; }
    QString DestKind() const { return FDestKind; }

private:
    QString GenericType(const QString &base, QString &suffix) const;
    QString FinishType(const QString &type) const;
    QString OldSqlServerType(const QString &type) const;

    QMap<QString, QStringList> FSourceLists;  // kind -> "base type=generic"
    QMap<QString, QStringList> FDestLists;    // kind -> "generic=type"
    const QStringList *FSource = nullptr;
    const QStringList *FDest = nullptr;
    QString FSourceKind, FSourceKindLower;
    QString FDestKind, FDestKindLower;
};
