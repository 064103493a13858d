#pragma once
// The spreadsheet source of a session: the workbook file (inherited), the sheet ("ALL" reads every
// sheet) and whether the first row holds the column titles. Session keys "Sheet" and "Header".
#include "frame/UFileSourceOptions.h"

#include <QList>
#include <QStringList>

class TDataReader;
class TAdaptiveExcelReader;

class TExcelSourceOptions : public TFileSourceOptions {
public:
    void SaveToFile(const QString &fileName, const QString &section) override;
    void LoadFromFile(const QString &fileName, const QString &section) override;
    bool IsEqual(const TDataConvertModel &other) const override;
    std::unique_ptr<TDataReader> CreateDataReader() override;
    void ConfigDataReader() override;
    bool GetHasHeader() override { return HasHeader; }
    QString GetSourceDescription() override;

    // Also names the item after the sheet, without the "$" an OLE DB provider adds ("ALL" and an
    // empty name leave the item name alone).
    void SetSheet(const QString &name);
    TAdaptiveExcelReader *GetReader();

    QString Sheet;
    bool HasHeader = false;

private:
    TAdaptiveExcelReader *Reader = nullptr;
};

// What the source page shows of a workbook: row 0 the column titles (empty without a header),
// column 0 the row numbers, and column widths grown to fit texts, up to MaxColWidth.
struct TExcelPreviewGrid {
    static constexpr int DefaultColWidth = 64;
    static constexpr int MaxColWidth = 200;

    int FontSize = 8;
    int ColCount = 0;
    int RowCount = 0;
    QList<QStringList> Cells;  // [row][col]
    QList<int> ColWidths;

    void SetSize(int cols, int rows);
    QString Cell(int col, int row) const { return Cells.value(row).value(col); }
    void SetCell(int col, int row, const QString &text) { Cells[row][col] = text; }
};

// Rows the source page previews.
constexpr int ExcelPreviewRowCount = 10;

// Fills the grid from a reader that stands on its first row: at most maxRows rows.
void FillExcelPreviewGrid(TExcelPreviewGrid &grid, TDataReader &reader, int maxRows);
