#pragma once
// The workbook source page: choosing a file opens it at once (sheet list, first sheet, header
// guess, preview of the first rows); changing the sheet or the header flag reads the preview again.
// The view reads through a workbook reader of its own, never the one of the session's options.
#include "ui/UDataConvertView.h"

#include <memory>

class QComboBox;
class QCheckBox;
class QLabel;
class QTableWidget;
class TFileNameEdit;
class TAdaptiveExcelReader;
class TExcelSourceUIPackage;

class TExcelSourceView : public TDataConvertView {
public:
    explicit TExcelSourceView(const TExcelSourceUIPackage &package);
    ~TExcelSourceView() override;

    void SetDataFile(const QString &fileName);
    QString GetDataFile() const;
    QString GetSheet() const;
    void SelectSheetByName(const QString &name);
    bool GetHeader() const;
    void SetHeader(bool header);
    bool Validate() override;
    void Clear();

    TAdaptiveExcelReader &Reader() { return *FReader; }

private:
    void DataFileChange();
    void OpenFile();
    void LoadSheet();
    void HeaderClick(QObject *sender);
    void ShowPreview();
    void ShowFileMissing();
    // Whether the workbook gave its sheets; else shows why it did not.
    bool CheckReadable();

    TFileNameEdit *FDataFile;
    QComboBox *FSheet;
    QLabel *FRows;
    QCheckBox *FHeader;
    QTableWidget *FGrid;
    std::unique_ptr<TAdaptiveExcelReader> FReader;
};
