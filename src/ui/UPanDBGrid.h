#pragma once
// The SQL window's grid: a table view whose cell editor can be closed from outside it, so the
// navigator's buttons (which never take the focus) can save or drop what is being typed.
//
// Its selection is one of the window's copy modes, never a free range: the mouse and the keys
// select single cells, and "select all" (Ctrl+A, the top-left corner) and Copy (Ctrl+C) go to the
// window, which paints and copies the mode it chose.
#include <QTableView>
#include <functional>

class TPanDBGrid : public QTableView {
public:
    explicit TPanDBGrid(QWidget *parent = nullptr);

    // The open cell editor's text goes to the model, and the editor closes.
    void CommitEdit();
    // The open cell editor closes without changing the model.
    void DiscardEdit();

    std::function<void()> OnSelectAll;
    std::function<void()> OnCopy;

    void selectAll() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event = nullptr) const override;

private:
    QWidget *OpenEditor() const;
};
