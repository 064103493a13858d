#pragma once
// The proposal for a new table: a column type for every source field, from the field types that
// the source sample suggests, adjusted so that a row fits the destination kind.
#include "frame/base/UObject.h"
#include "mysql/UFieldTypeMap.h"

#include <QString>
#include <QStringList>

class TTableCreateHelper : public TObject {
public:
    // fieldTypes: "field=ftType" entries in column order (TTableStruct::GetFieldTypeTexts).
    // FieldTypes becomes "field=column type" in the same order.
    void MapFieldTypes(const QStringList &fieldTypes, const QString &dbKind);

    QString TableName;
    QStringList FieldTypes;
    QStringList FieldNames;  // a proposal without types
    TFieldTypeMap TypeMap;
};
