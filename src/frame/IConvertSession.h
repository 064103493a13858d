#pragma once
// What the session executor asks of the session it runs: the items, their configuration and
// result handling, and the texts it reports.
#include <QString>
#include <QStringList>

class IConvertItem;

class IConvertSession {
public:
    virtual ~IConvertSession() = default;

    virtual int GetItemCount() = 0;
    // Selects item index and configures the convert item for it.
    virtual void ConfigOne(int index) = 0;
    // False for a destination that only creates the table structure.
    virtual bool NeedConvertData() = 0;
    virtual void AfterConvertOne(int index) = 0;
    // The convert item the record loop runs; the same object for every item.
    virtual IConvertItem *GetConvertItem() = 0;

    // All models into the file, without ".bak" copy and without touching the recent-file list.
    virtual void WriteToFile(const QString &fileName) = 0;
    // The session file's extension without the dot ("xlf", "xln").
    virtual QString GetDefaultExt() = 0;
    // "Excel", "ExcelSet", "TableSet", ...
    virtual QString GetSourceType() = 0;
    // The current source options' description (the source file or URL).
    virtual QString GetSourceDescription() = 0;
    // The current source item's name (a file name without folder) and destination name.
    virtual QString GetSourceItemName() = 0;
    virtual QString GetDestItemName() = 0;
    // The current item's source file with its folder; its description when it has no file.
    virtual QString GetSourceFile() { return GetSourceDescription(); }
    // The items are the workbooks of a folder: each stays there unless the run moves it.
    virtual bool IsFolderRun() { return false; }
    // A folder run moves each workbook it imported whole out of the folder.
    virtual bool MovesImportedFiles() { return false; }
    // The source set may move the files that were imported. The items it could not move, each
    // logged as an error.
    virtual int HandleConvertedItems(const QStringList &succeededItems) = 0;
};
