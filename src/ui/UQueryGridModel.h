#pragma once
// The rows of a query's result as a read-only table for the SQL window's grid: a snapshot taken
// when the query ran, with the field names as column titles and record numbers as row titles.
#include "frame/UFieldType.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QStringList>
#include <vector>

class TUniQuery;

class TQueryGridModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Takes the query's fields and rows (the query's current record is kept).
    void LoadFrom(TUniQuery &query);
    void Clear();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    QString Title(int column) const { return FTitles.value(column); }
    QString Text(int row, int column) const;
    TFieldType FieldType(int column) const { return FTypes.at(column); }
    // The cell as the cell viewer shows it: a memo's text, a binary field's bytes in hexadecimal.
    QString ViewerText(int row, int column) const;

private:
    struct TCell {
        QString Text;
        QByteArray Bytes;
        bool Null = true;
    };
    QStringList FTitles;
    std::vector<TFieldType> FTypes;
    std::vector<std::vector<TCell>> FRows;
};
