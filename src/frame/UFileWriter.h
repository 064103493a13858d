#pragma once
// The base of file destinations: the file name (with date-time tags), its encoding, and the
// destination and source field names.
#include "frame/UDataWriter.h"
#include "frame/UFieldType.h"

#include <QHash>
#include <QString>
#include <QStringList>

class TTableStruct;

class TFileWriter : public TDataWriter {
public:
    QStringList GetFieldNames() override { return DestFieldNames; }
    // "To File: " and the expanded file name.
    QString GetDescription() override;
    void InitBySourceTableStruct(TTableStruct &sourceStruct) override;
    virtual void SetDestTableStruct(TTableStruct *tableStruct);

    // "ANSI", "UTF-8", "UTF-8 + BOM", "Unicode", "Unicode Big Endian"; any letter case.
    void SetEncoding(const QString &encoding) { Encoding = encoding; }
    // Sets the name as given and the name actually written (date-time tags replaced).
    void SetFileName(const QString &fileName);
    void SetFieldNames(const QStringList &names) { DestFieldNames = names; }
    // Creates every missing folder of the file.
    void ForceFileFolder();

    QString TableName;
    QHash<QString, TFieldType> FieldTypes;
    QString Encoding;
    QString FileName;
    QString ExpandedFileName;
    QStringList DestFieldNames;
    QStringList SourceFieldNames;
    TTableStruct *DestTableStruct = nullptr;
};
