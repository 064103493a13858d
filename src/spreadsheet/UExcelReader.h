#pragma once
// The row reader of a workbook: one sheet, or every listed sheet one after another as one stream
// ("ALL"). With a header, each sheet's first row holds the column titles and is passed over.
#include "frame/UFileReader.h"

#include <QSet>
#include <memory>

class TExcelObject;

class TExcelReader : public TFileReader {
public:
    ~TExcelReader() override;

    // " Sheet <name>" as the place (the first "$" left out) and the row of that sheet.
    TRowPosition GetPosition() override;
    void Open() override;
    void Close() override;
    // Raises "Index out range. Index: <n>, Total: <rows>" past the last data row.
    void GotoIndex(int index) override;
    bool HasData() override;
    void Next() override;
    int GetRowCount() override;
    QString GetSourceDescription() override;
    // "sheet <name> of <file>": the sheet being read, also while all sheets are read.
    QString GetColumnsPlace() override;
    bool NeedLogPreview() override { return false; }
    bool NeedLineCount() override { return false; }
    QString GetCellValue(int column) override;
    bool GetTypedValue(int column, TCellValue &cell) override;
    QString FilteredCell(int column, TCellValue &cell) override;
    bool SourceDamaged() override;
    virtual void OpenFile(const QString &fileName);

    // The reader owns the workbook object it is given.
    void SetWorkbook(std::unique_ptr<TExcelObject> workbook);
    TExcelObject *GetWorkbook() const { return Workbook; }

    // "ALL" (any letter case) reads all sheets; an empty name the first; otherwise the sheet of that
    // name, letter case ignored, with or without the "$" an OLE DB provider adds.
    void SelectSheet(const QString &name);
    void SetCurrentSheet(int index);
    void SetSheetName(const QString &name) { SheetName = name; }
    const QString &GetSheetName() const { return SheetName; }
    // Loads the file and answers whether it lists that sheet (letter case ignored).
    bool SheetExists(const QString &name);
    // Loads the file and asks for its first listed sheet on the next Open.
    void SelectFirstSheet();
    // The listed sheets (empty sheets already left out).
    QStringList GetSheetNames() const;
    bool GuessHasHeader();

    bool IsAllSheets() const { return AllSheets; }
    int GetCurrentSheetIndex() const { return CurrentSheetIndex; }
    int GetSheetFieldCount() const { return FieldCount; }
    qint64 GetTotalRows() const { return TotalRows; }
    // The 1-based row of the current sheet that the current row stands for.
    qint64 RowInSheet() const;

protected:
    TExcelObject *Workbook = nullptr;

private:
    TExcelObject &RequireWorkbook() const;
    void CountRows();
    int HeaderRows() const;
    int HeadersSoFar() const;
    qint64 StreamRow() const;
    // All sheets: moves past every sheet the current row has run beyond.
    void CheckSheetEnd();
    void WarnOfOtherWidth();

    std::unique_ptr<TExcelObject> FOwnedWorkbook;
    QString SheetName;
    int CurrentSheetIndex = 0;
    bool AllSheets = false;
    int FieldCount = 0;
    qint64 RowCount = 0;
    qint64 TotalRows = 0;
    qint64 SheetStartRow = 1;
    QSet<QString> FWarnedSheets;
    QString FWarnedFile;  // the workbook FWarnedSheets belong to
    // The place of the sheet read last, made once per sheet rather than for every row.
    QString FPlaceSheet;
    QString FPlace;
};
