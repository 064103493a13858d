#pragma once
// Column widths of the grids that show rows to read: each column as wide as its title and the texts
// it shows, but no wider than a limit, so one long text does not push the others out of sight.
class QTableView;
class QString;
class QWidget;

constexpr int MaxTextColumnWidth = 200;

// Fits every column to its title and shown texts, up to maxWidth pixels.
void FitColumnsToTexts(QTableView &grid, int maxWidth = MaxTextColumnWidth);
// The width a cell of the widget needs to show the text whole: its advance in the widget's font and
// the cell's margins.
int TextCellWidth(const QWidget &widget, const QString &text);
