#pragma once
// Turns the description of a source table into the proposal for a destination table of another
// (or the same) database kind: defaults simplified, column types converted, and what the
// destination cannot hold (defaults, indexes) left out.
#include "frame/base/UObject.h"
#include "mysql/UDBFieldTypeMap.h"

#include <QString>
#include <memory>

class TDBDictionary;
class TTableInfo;

class TTableInfoMapper : public TObject {
public:
    // The dictionary of the source database (not owned). This system opens no source database of
    // its own, so whoever has one hands it over.
    void SetSourceDictionary(TDBDictionary *dictionary) { FSourceDictionary = dictionary; }

    std::unique_ptr<TTableInfo> Map(const QString &sourceKind, const QString &sourceSchema, const QString &destTable,
                                    const QString &destSchema, const QString &destKind, const QString &sourceTable);

    // The default as a plain value: "('abc')" -> "abc", "'x'::text" -> "x", "N'abc'" -> "abc".
    static QString SimplifyDefaultValue(const QString &value);

    TDBFieldTypeMap TypeMap;

private:
    void ConvertDefaultsBySourceKind(TTableInfo &info) const;
    void ConvertTypesByDestKind(TTableInfo &info) const;
    void ConvertDefaultsByDestKind(TTableInfo &info) const;
    void RemoveIndexesDestCannotHold(TTableInfo &info) const;

    TDBDictionary *FSourceDictionary = nullptr;
    QString FSourceKind, FSourceKindLower;
    QString FDestKind, FDestKindLower;
};
