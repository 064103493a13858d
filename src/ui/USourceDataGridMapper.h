#pragma once
// Shows a source's sample in a string grid: the column names in the first row, the rows numbered
// in the first column, and columns widened to their texts.
#include <QString>

class QTableWidget;
class TSourceOptions;

class TSourceDataGridMapper {
public:
    void SetSourceOptions(TSourceOptions *options) { FOptions = options; }
    void SetGrid(QTableWidget *grid) { FGrid = grid; }
    QTableWidget *GetGrid() const { return FGrid; }

    // Refills the grid from the source's column names and sample rows; nothing without a grid.
    void Fill();

private:
    void SetCell(int row, int column, const QString &text);

    TSourceOptions *FOptions = nullptr;  // not owned
    QTableWidget *FGrid = nullptr;       // not owned
};
