/*
 * Answers the grid's questions from FQuery at the moment they are asked; without a query the table
 * is empty. An edit has to pass CanEdit, then setData moves the query to the record, puts it in
 * edit and stores the new raw bytes, while posting is left to the query. Rows count from 0 here
 * and RecNo from 1, so each crossing between them adds or subtracts one. Text, IsNull, FieldType
 * and ViewerText use FQuery without a test and need a query to be set.
 */
#include "ui/UQueryGridModel.h"

#include "frame/base/UStringUtil.h"
#include "mysql/db/UDatabaseError.h"
#include "mysql/db/UUniQuery.h"

namespace {

bool IsMemo(TFieldType type) { return type == TFieldType::ftMemo || type == TFieldType::ftWideMemo; }
bool IsBinary(TFieldType type)
{
    return type == TFieldType::ftBlob || type == TFieldType::ftVarBytes || type == TFieldType::ftBytes;
}
// Texts keep an empty value as it is typed; for anything else an empty cell is no value.
bool IsText(TFieldType type)
{
    return type == TFieldType::ftString || type == TFieldType::ftWideString || IsMemo(type);
}

}  // namespace

void TQueryGridModel::SetQuery(TUniQuery *query)
{
    // The pointer changes inside the reset, so that attached views drop their indexes and ask for
    // the counts again instead of using rows of the old result.
    beginResetModel();
    FQuery = query;
    endResetModel();
}

void TQueryGridModel::RecordChanged(int row)
{
    // setData passes RecNo - 1, which is -1 if RecNo is 0; such a row is ignored.
    if (!FQuery || row < 0 || row >= rowCount()) return;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    // The row's header is announced too, because its edit mark depends on the query's state and
    // not on a cell.
    emit headerDataChanged(Qt::Vertical, row, row);
}

int TQueryGridModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and the cells of a table have no children.
    return parent.isValid() || !FQuery ? 0 : FQuery->RecordCount();
}

int TQueryGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !FQuery ? 0 : FQuery->FieldCount();
}

QString TQueryGridModel::Title(int column) const
{
    return FQuery && column >= 0 && column < FQuery->FieldCount() ? FQuery->Fields(column).FieldName() : QString();
}

TFieldType TQueryGridModel::FieldType(int column) const { return FQuery->Fields(column).DataType(); }

QString TQueryGridModel::Text(int row, int column) const
{
    const auto raw = FQuery->ValueAt(row, column);
    return raw ? FQuery->Fields(column).TextOf(*raw) : QString();
}

bool TQueryGridModel::IsNull(int row, int column) const { return !FQuery->ValueAt(row, column).has_value(); }

QVariant TQueryGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !FQuery) return QVariant();
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != Qt::EditRole) return QVariant();
    const auto raw = FQuery->ValueAt(index.row(), index.column());
    if (!raw) return role == Qt::EditRole ? QVariant(QString()) : QVariant();
    const TFieldType type = FieldType(index.column());
    if (IsBinary(type)) return QVariant(QStringLiteral("(BLOB)"));
    // For display, at most 4000 bytes of a memo are decoded, enough for 1000 characters of up to
    // four bytes each, so a huge memo costs little to paint.
    const TField &field = FQuery->Fields(index.column());
    // A long memo shows its start; the cell viewer shows the whole text.
    if (IsMemo(type) && role != Qt::EditRole) return field.TextOf(raw->first(qMin<qsizetype>(raw->size(), 4000))).left(1000);
    // The editor gets a memo whole: a shortened text would be written back as the new value.
    return field.TextOf(*raw);
}

bool TQueryGridModel::CanEdit(int column) const
{
    if (!FQuery || !FQuery->CanModify()) return false;
    const TField &field = FQuery->Fields(column);
    // A binary cell shows only a placeholder, and editing it would store that text in place of the
    // bytes.
    return !IsBinary(field.DataType()) && field.DBTypeName() != QStringLiteral("BIT");
}

Qt::ItemFlags TQueryGridModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid() && CanEdit(index.column())) flags |= Qt::ItemIsEditable;
    return flags;
}

bool TQueryGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !CanEdit(index.column())) return false;
    const QString text = value.toString();
    const TField &field = FQuery->Fields(index.column());
    // An emptied number cell becomes null, an emptied string cell an empty string.
    const std::optional<QByteArray> raw =
        text.isEmpty() && !IsText(field.DataType()) ? std::nullopt : std::optional<QByteArray>(field.RawOf(text));
    // Taken before SetRecNo moves the query, as the row left behind has to be repainted too.
    const int before = FQuery->RecNo() - 1;
    try {
        // Changing a cell of another record posts the one being edited first, as moving does.
        FQuery->SetRecNo(index.row() + 1);
        if (FQuery->State() != TDataSetState::dsEdit) FQuery->Edit();
        FQuery->SetFieldValue(index.column(), raw);
    } catch (const EDatabaseError &error) {
        if (OnError) OnError(error.Message());
        return false;
    }
    // With RecNo 3 and a change in row 5, rows 2 and 5 are announced; a change in row 2 announces
    // it once.
    if (before != index.row()) RecordChanged(before);
    RecordChanged(index.row());
    return true;
}

QVariant TQueryGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || !FQuery) return QVariant();
    if (orientation == Qt::Horizontal) return Title(section);
    // The record number; the record being edited is marked as the navigator's state.
    const bool editing = FQuery->State() == TDataSetState::dsEdit && FQuery->RecNo() == section + 1;
    // Row 4 reads "5 *" while record 5 is being edited, otherwise "5".
    return editing ? QStringLiteral("%1 *").arg(section + 1) : QString::number(section + 1);
}

// Nothing is cut here, unlike in data(). A null gives the same empty text as an empty value;
// IsNull tells them apart.
QString TQueryGridModel::ViewerText(int row, int column) const
{
    const auto raw = FQuery->ValueAt(row, column);
    if (!raw) return QString();
    if (IsBinary(FieldType(column))) return BytesToHexText(raw->toByteArray());
    return FQuery->Fields(column).TextOf(*raw);
}
