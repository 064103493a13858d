#pragma once
// The items of a multi-item run as rows of a grid: each item's result and row count go into its
// row, and the result cell is coloured by the result.
#include "frame/UBatchOutputer.h"

#include <QColor>
#include <QPointer>

class QTableWidget;
class QAbstractItemDelegate;
class QStyledItemDelegate;

class TGridBatchOutputer : public TBatchOutputer {
public:
    ~TGridBatchOutputer() override;

    // The column indexes come first; the destination column is -1 when the grid has none.
    void SetColumns(int nameColumn, int resultColumn, int rowsColumn, int destColumn);
    // Stores the grid and colours its result cells until the outputer is freed.
    void SetGrid(QTableWidget *grid);

    void Start() override;
    void BeginItem(const QString &itemName) override;
    void SetResult(const QString &result) override;
    void SetConvertedCount(int rows) override;
    void SetDestName(const QString &destName) override;
    void SetItemCount(int) override {}
    void Finish(int) override {}

    int CurrentRow() const { return FCurrentRow; }
    // Red for "Failed", purple for "Partly", green for "Success", olive for anything else.
    static QColor ResultColour(const QString &result);

private:
    void SetCellText(int column, const QString &text);

    QString FItemName;
    int FCurrentRow = 0;
    int FNameColumn = 0;
    int FResultColumn = 1;
    int FRowsColumn = 2;
    int FDestColumn = -1;
    QPointer<QTableWidget> FGrid;
    QStyledItemDelegate *FColouring = nullptr;   // owned by the grid while installed
    QAbstractItemDelegate *FPreviousDelegate = nullptr;
};
