#pragma once
// The base of readers over a database table or query.
#include "frame/UDataReader.h"

#include <QStringList>

class TDBReader : public TDataReader {
public:
    int GetRowCount() override { return RowCount; }
    int GetFieldCount() override { return FieldNames.size(); }
    // "From Query: <sql>", or "From Table: [schema.]table".
    QString GetSourceDescription() override;
    // "<documents>/Rondelo/<table in lower case>_bad.csv", path separators of the table name made
    // "_"; the folder is created when missing.
    QString GetBadFileName() override;

    QString SourceKind = QStringLiteral("Table");
    QString SqlText;
    QString SchemaName;
    QString TableName;
    int RowCount = 0;
    QStringList FieldNames;
};
