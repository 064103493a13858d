#pragma once
// The base of file sources: the checked source file, the column names the subclass reads from
// it, an optional extra last column "FileName", and the bad-rows file name beside the source.
#include "frame/UDataReader.h"

#include <QStringList>

class TFileReader : public TDataReader {
public:
    // The name of the optional extra column that holds the file's name.
    static constexpr QLatin1String FileNameColumnName{"FileName"};

    // Checks and stores the file: "Can not find file: " for a missing file, "The file is empty: "
    // for one of 0 bytes; nothing is stored then.
    void SetFileName(const QString &fileName);
    const QString &GetFileName() const { return FileName; }

    QString GetFieldName(int column) override;
    QString GetValue(int column) override;
    int GetFieldCount() override;
    // "From File: " and the file name.
    QString GetSourceDescription() override;
    // The source without extension, "_bad", then ".csv" for ".txt", ".xls" and ".xlsx" (exact
    // letter case), else ".txt".
    QString GetBadFileName() override;
    // "file " and the file name.
    QString GetColumnsPlace() override;

    virtual bool NeedLogPreview() { return true; }
    virtual bool NeedLineCount() { return true; }
    // The value of a column read from the file.
    virtual QString GetCellValue(int column) = 0;

    // Debug facts about the file, once per file name until the debug log is cleared.
    void LogFileInfo();

    bool AddFileNameColumn = false;
    bool FileNameWithoutExt = false;
    int LineCount = 0;

protected:
    QString FileName;
    QStringList ColumnNames;

private:
    QString FileNameColumnValue() const;
};
