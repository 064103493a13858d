#include "ui/UQueryGridModel.h"

#include "frame/base/UStringUtil.h"
#include "mysql/db/UUniQuery.h"

void TQueryGridModel::LoadFrom(TUniQuery &query)
{
    beginResetModel();
    FTitles.clear();
    FTypes.clear();
    FRows.clear();
    for (int c = 0; c < query.FieldCount(); ++c) {
        FTitles << query.Fields(c).FieldName();
        FTypes.push_back(query.Fields(c).DataType());
    }
    const int current = query.RecNo();
    FRows.reserve(query.RecordCount());
    for (query.First(); !query.Eof(); query.Next()) {
        std::vector<TCell> row(FTitles.size());
        for (int c = 0; c < query.FieldCount(); ++c) {
            const QByteArray *value = query.CurrentValue(c);
            if (!value) continue;
            row[c].Null = false;
            row[c].Bytes = *value;
            row[c].Text = query.Fields(c).AsString();
        }
        FRows.push_back(std::move(row));
    }
    query.First();
    for (int i = 1; i < current; ++i) query.Next();
    endResetModel();
}

void TQueryGridModel::Clear()
{
    beginResetModel();
    FTitles.clear();
    FTypes.clear();
    FRows.clear();
    endResetModel();
}

int TQueryGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(FRows.size());
}

int TQueryGridModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : FTitles.size(); }

QString TQueryGridModel::Text(int row, int column) const { return FRows.at(row).at(column).Text; }

QVariant TQueryGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return QVariant();
    const TCell &cell = FRows.at(index.row()).at(index.column());
    if (cell.Null) return QVariant();
    const TFieldType type = FTypes.at(index.column());
    if (type == TFieldType::ftMemo || type == TFieldType::ftWideMemo)
        return cell.Text.left(1000);  // the cell viewer shows the whole text
    if (type == TFieldType::ftBlob || type == TFieldType::ftVarBytes)
        return QVariant(QStringLiteral("(BLOB)"));
    return cell.Text;
}

QVariant TQueryGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return QVariant();
    if (orientation == Qt::Horizontal) return FTitles.value(section);
    return section + 1;  // the record number
}

QString TQueryGridModel::ViewerText(int row, int column) const
{
    const TCell &cell = FRows.at(row).at(column);
    const TFieldType type = FTypes.at(column);
    if (type == TFieldType::ftVarBytes || type == TFieldType::ftBlob) return BytesToHexText(cell.Bytes);
    return cell.Text;
}
