/*
 * Keeps what a file destination knows of its fields and its target path. SetFileName must run
 * before GetDescription and ForceFileFolder, which use the expanded name.
 */
#include "frame/UFileWriter.h"

#include "frame/base/UFileUtil.h"
#include "frame/base/UStringUtil.h"
#include "frame/UTableStruct.h"

#include <QFileInfo>

QString TFileWriter::GetDescription()
{
    return QStringLiteral("To File: ") + ExpandedFileName;
}

void TFileWriter::InitBySourceTableStruct(TTableStruct &sourceStruct)
{
    TableName = sourceStruct.TableName;
    SourceFieldNames = sourceStruct.FieldNames;
    FieldTypes.clear();
    for (auto it = sourceStruct.FieldTypes.cbegin(); it != sourceStruct.FieldTypes.cend(); ++it) {
        // An entry with an empty key belongs to no named field.
        if (!it.key().isEmpty())
            FieldTypes.insert(it.key(), it.value());
    }
}

void TFileWriter::SetDestTableStruct(TTableStruct *tableStruct)
{
    // Only the pointer is kept, so the structure must outlive its use here; null clears the names.
    DestTableStruct = tableStruct;
    DestFieldNames = tableStruct ? tableStruct->FieldNames : QStringList();
}

void TFileWriter::SetFileName(const QString &fileName)
{
    FileName = fileName;
    // Expanded once, so the path stays the same however long the writing takes.
    ExpandedFileName = ReplaceDateTimeTags(fileName);
}

void TFileWriter::ForceFileFolder()
{
    ForceFolders(QFileInfo(ExpandedFileName).absolutePath());
}
