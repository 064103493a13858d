#pragma once
// The Summary page's preview: the source's sample rows under the destination field names, with the
// columns that are not loaded hidden.
#include "ui/URoleControllers.h"
#include "ui/UUIPackage.h"

#include <QStringList>

class QTableWidget;

class TGridPreviewUIPackage : public TPartUIPackage {
public:
    void Install(QWidget *form) override;
    QTableWidget *grdPreview = nullptr;
};

// Widens a grid column to the text (as the grid's font draws it) while it is at most MaxFitWidth
// wide; a wider column is set back to MaxFitWidth.
void FitGridColumn(QTableWidget *grid, int column, const QString &text);

class TGridPreviewController : public TPreviewController {
public:
    // Widest a column grows to by itself; one text may push it further until the next fit.
    static constexpr int MaxFitWidth = 200;
    static constexpr int RowNumberWidth = 20;

    void InitUI() override;
    void DoLoadSessionOptions() override;
    void SelectColumn(int column) override;
    void OnSourceSetChanged() override;
    void OnFieldMapChanged() override;

    void FillRows();
    void SetHeaderFromMap();
    void HideUnselected();
    // The position the column has among the columns the run reads; -1 for one it does not read.
    int PositionOfColumn(int column) const;
    void Reset();
    void FitColumn(int column, const QString &text);
    QTableWidget *Grid() const { return FGrid; }

private:
    void SetCell(int column, int row, const QString &text);
    void SetHeader(int column, const QString &text);

    QTableWidget *FGrid = nullptr;
    QStringList FHeaders;  // by grid column
};
