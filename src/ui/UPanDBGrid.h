#pragma once
// The SQL window's grid: a table view whose cell editor can be closed from outside it, so the
// navigator's buttons (which never take the focus) can save or drop what is being typed.
#include <QTableView>

class TPanDBGrid : public QTableView {
public:
    using QTableView::QTableView;

    // The open cell editor's text goes to the model, and the editor closes.
    void CommitEdit();
    // The open cell editor closes without changing the model.
    void DiscardEdit();

private:
    QWidget *OpenEditor() const;
};
