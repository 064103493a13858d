#pragma once
// The rows of the SQL window's query as a table for its grid. The model keeps no copy: a cell's
// text is made from the query's stored bytes when the grid asks for it, which it does for the
// cells it shows. When the query's result can be modified, cells of its fields can be edited:
// the first change puts the record in edit, and the query writes it when it is posted.
#include "frame/UFieldType.h"

#include <QAbstractTableModel>
#include <functional>

class TUniQuery;

class TQueryGridModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Shows the query's result (null: nothing). The query must stay open while it is shown, so
    // it is taken away before the query runs again.
    void SetQuery(TUniQuery *query);
    TUniQuery *Query() const { return FQuery; }
    void Clear() { SetQuery(nullptr); }
    // Says that the record's values or state changed outside the grid (post, cancel).
    void RecordChanged(int row);
    // Told the message of an edit the query refused.
    std::function<void(const QString &message)> OnError;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    QString Title(int column) const;
    QString Text(int row, int column) const;
    TFieldType FieldType(int column) const;
    bool IsNull(int row, int column) const;
    bool CanEdit(int column) const;
    // The cell as the cell viewer shows it: a memo's text, a binary field's bytes in hexadecimal.
    QString ViewerText(int row, int column) const;

private:
    TUniQuery *FQuery = nullptr;
};
