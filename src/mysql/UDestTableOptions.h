#pragma once
// The destination table of a session: table, load type, update key and the optional SQL file that
// receives the statements instead of the database.
#include "frame/UDataConvertModel.h"

class TDestTableOptions : public TDataConvertModel {
public:
    void SaveToFile(const QString &fileName, const QString &section) override;
    void LoadFromFile(const QString &fileName, const QString &section) override;
    bool IsEqual(const TDataConvertModel &other) const override;

    // The load type's number in a session file (-1 for a load type without one) and back ("" for
    // a number without one).
    static int LoadTypeNumber(const QString &loadType);
    static QString LoadTypeOfNumber(int number);

    QString Schema;  // a copy of the schema options' value
    QString TableName;
    QString LoadType;  // "Append", "Replace", "Update" or "Upsert"; empty in a new object
    QString UpdateKey;
    QString SaveToSqlFile;  // empty: write to the database
    QString SqlToSqlEncoding;
};
