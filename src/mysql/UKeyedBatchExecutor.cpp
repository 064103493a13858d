#include "mysql/UKeyedBatchExecutor.h"

#include "frame/UTableStruct.h"
#include "frame/base/UException.h"
#include "frame/base/ULog.h"
#include "frame/base/ULogger.h"
#include "mysql/UDBHelper.h"
#include "mysql/USqlCreator.h"
#include "mysql/db/UDatabaseError.h"
#include "mysql/db/UUniConnection.h"
#include "mysql/db/UUniQuery.h"

#include <QHash>
#include <algorithm>
#include <charconv>

namespace {

struct TColumnInfo {
    QString Name;
    QString DataType;  // lower case: int, varchar, timestamp, ...
    bool AutoIncrement = false;
    bool NeedsValue = false;  // NOT NULL without a default: an INSERT must give it
};

// Every column of the destination table, as the server's dictionary describes it.
QList<TColumnInfo> ReadColumns(const TSqlCreator &creator, TUniConnection *connection)
{
    TUniQuery query(connection);
    query.SetSQL(QStringLiteral("select COLUMN_NAME, DATA_TYPE, EXTRA, IS_NULLABLE, COLUMN_DEFAULT from "
                                "information_schema.COLUMNS "
                                "where TABLE_SCHEMA = COALESCE(NULLIF(:schema_name, ''), DATABASE()) and "
                                "TABLE_NAME = :table_name order by ORDINAL_POSITION"));
    query.ParamByName(QStringLiteral("schema_name")).SetAsString(creator.TableStruct()->SchemaName.trimmed());
    query.ParamByName(QStringLiteral("table_name")).SetAsString(creator.TableStruct()->TableName.trimmed());
    query.Open();
    QList<TColumnInfo> columns;
    for (; !query.Eof(); query.Next()) {
        const QString extra = query.Fields(2).AsString();
        TColumnInfo column;
        column.Name = query.Fields(0).AsString();
        column.DataType = query.Fields(1).AsString().toLower();
        column.AutoIncrement = extra.contains(QLatin1String("auto_increment"), Qt::CaseInsensitive);
        column.NeedsValue = query.Fields(3).AsString().compare(QLatin1String("NO"), Qt::CaseInsensitive) == 0 &&
                            query.Fields(4).IsNull() && !column.AutoIncrement &&
                            !extra.contains(QLatin1String("GENERATED"), Qt::CaseInsensitive);
        columns.append(column);
    }
    return columns;
}

const TColumnInfo *FindColumn(const QList<TColumnInfo> &columns, const QString &name)
{
    for (const TColumnInfo &column : columns) {
        if (column.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &column;
    }
    return nullptr;
}

bool HasTriggers(const TSqlCreator &creator, TUniConnection *connection)
{
    TUniQuery query(connection);
    query.SetSQL(QStringLiteral("select count(*) from information_schema.TRIGGERS "
                                "where EVENT_OBJECT_SCHEMA = COALESCE(NULLIF(:schema_name, ''), DATABASE()) and "
                                "EVENT_OBJECT_TABLE = :table_name"));
    query.ParamByName(QStringLiteral("schema_name")).SetAsString(creator.TableStruct()->SchemaName.trimmed());
    query.ParamByName(QStringLiteral("table_name")).SetAsString(creator.TableStruct()->TableName.trimmed());
    query.Open();
    return query.Eof() || query.Fields(0).AsString().toLongLong() != 0;
}

bool ContainsName(const QStringList &names, const QString &name)
{
    return std::any_of(names.begin(), names.end(),
                       [&](const QString &entry) { return entry.compare(name, Qt::CaseInsensitive) == 0; });
}

bool IsIntegerType(const QString &dataType)
{
    static const QStringList kIntegers = {QStringLiteral("tinyint"), QStringLiteral("smallint"),
                                          QStringLiteral("mediumint"), QStringLiteral("int"),
                                          QStringLiteral("integer"), QStringLiteral("bigint")};
    return kIntegers.contains(dataType);
}

// The index of the update key among the fields, as the UPDATE statement finds it (any letter case).
int KeyFieldIndex(const TSqlCreator &creator)
{
    const QStringList &fields = creator.TableStruct()->FieldNames;
    const QString key = creator.TableStruct()->KeyField.toUpper();
    for (int i = 0; i < fields.size(); ++i) {
        if (fields.at(i).toUpper() == key)
            return i;
    }
    return -1;
}

// A load that replaces ("replace into") leaves exactly what INSERT ... ON DUPLICATE KEY UPDATE of
// every other written column leaves when: the update key, a whole-number column, is the table's
// only unique key (so the row replaced is the row the statement updates, and an equal key is the
// same value); every column of the table is written (none goes back to its default); no column
// takes automatic numbers (a load taken back would have used some up); and nothing sees the
// replace as a delete and an insert: no trigger, no foreign key to or from the table, no system
// versioning.
bool ReplaceLeavesWhatUpsertLeaves(const TSqlCreator &creator, const QList<QStringList> &uniqueKeys,
                                   const QStringList &fieldNames, const QList<TColumnInfo> &columns,
                                   TUniConnection *connection)
{
    const QString key = creator.TableStruct()->KeyField;
    if (uniqueKeys.size() != 1 || uniqueKeys.first().size() != 1 ||
        uniqueKeys.first().first().compare(key, Qt::CaseInsensitive) != 0)
        return false;
    const TColumnInfo *keyColumn = FindColumn(columns, key);
    if (!keyColumn || !IsIntegerType(keyColumn->DataType))
        return false;
    for (const TColumnInfo &column : columns) {
        if (column.AutoIncrement || !ContainsName(fieldNames, column.Name))
            return false;
    }
    TUniQuery query(connection);
    query.SetSQL(QStringLiteral(
        "select t.TABLE_TYPE, (select count(*) from information_schema.REFERENTIAL_CONSTRAINTS r where "
        "(r.CONSTRAINT_SCHEMA = t.TABLE_SCHEMA and r.TABLE_NAME = t.TABLE_NAME) or "
        "(r.UNIQUE_CONSTRAINT_SCHEMA = t.TABLE_SCHEMA and r.REFERENCED_TABLE_NAME = t.TABLE_NAME)) "
        "from information_schema.TABLES t "
        "where t.TABLE_SCHEMA = COALESCE(NULLIF(:schema_name, ''), DATABASE()) and t.TABLE_NAME = :table_name"));
    query.ParamByName(QStringLiteral("schema_name")).SetAsString(creator.TableStruct()->SchemaName.trimmed());
    query.ParamByName(QStringLiteral("table_name")).SetAsString(creator.TableStruct()->TableName.trimmed());
    query.Open();
    if (query.Eof() || query.Fields(0).AsString() != QLatin1String("BASE TABLE") ||
        query.Fields(1).AsString() != QLatin1String("0"))
        return false;
    return !HasTriggers(creator, connection);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// batch_upsert

bool TBatchUpsertExecutor::CanBatch(TSqlCreator &creator, TUniConnection *connection)
{
    const TTableStruct &structure = *creator.TableStruct();
    // Without a field to change the statement of one row is no statement; it keeps its own error.
    bool changesSomething = false;
    for (const QString &field : structure.FieldNames)
        changesSomething = changesSomething || field != structure.KeyField;
    if (!changesSomething)
        return false;
    for (const TColumnInfo &column : ReadColumns(creator, connection)) {
        if (column.AutoIncrement && !ContainsName(structure.FieldNames, column.Name))
            return false;
    }
    return true;
}

void TBatchUpsertExecutor::Prepare()
{
    FReplaceable = ReplaceLeavesWhatUpsertLeaves(*SqlCreator, Host->UniqueKeys(), FieldNames,
                                                 ReadColumns(*SqlCreator, Connection()), Connection());
    TLoaderExecutor::Prepare();
    FKind = skUpsert;
}

QString TBatchUpsertExecutor::InsertSql() const
{
    return SqlCreator->GetInsertExprSql();
}

// Each field the statement of one row changes takes the value its row would have inserted.
QString TBatchUpsertExecutor::StatementTail() const
{
    const TTableStruct &structure = *SqlCreator->TableStruct();
    QStringList updates;
    for (const QString &field : FieldNames) {
        if (field == structure.KeyField)
            continue;
        const QString quoted = SqlCreator->DBHelper().QuoteName(field);
        updates.append(quoted + QStringLiteral("=VALUES(") + quoted + QLatin1Char(')'));
    }
    return QStringLiteral("\r\nON DUPLICATE KEY UPDATE ") + updates.join(QLatin1Char(','));
}

QString TBatchUpsertExecutor::OneRowSql(const QString &, const QString &) const
{
    return SqlCreator->GetUpsertSql();
}

// Every row of an upsert that the server took is stored, inserted or updated; the statement's
// affected-rows count (1 or 2 per row, 0 for a row equal to the stored one) says nothing more.
qint64 TBatchUpsertExecutor::ExecuteBatch(int first, int rows)
{
    TLoaderExecutor::ExecuteBatch(first, rows);
    return rows;
}

// ---------------------------------------------------------------------------------------------
// batch_update

bool TBatchUpdateExecutor::CanBatch(TSqlCreator &creator, const QList<QStringList> &uniqueKeys,
                                    TUniConnection *connection)
{
    const QStringList &fields = creator.TableStruct()->FieldNames;
    const int key = KeyFieldIndex(creator);
    if (key < 0 || fields.size() < 2)
        return false;  // the statement of one row raises its own error
    const QList<TColumnInfo> columns = ReadColumns(creator, connection);
    const TColumnInfo *keyColumn = FindColumn(columns, fields.at(key));
    if (!keyColumn || !(IsIntegerType(keyColumn->DataType) || keyColumn->DataType == QLatin1String("varchar")))
        return false;
    for (int i = 0; i < fields.size(); ++i) {
        const TColumnInfo *column = FindColumn(columns, fields.at(i));
        if (!column || column->DataType == QLatin1String("timestamp"))
            return false;
        if (i == key)
            continue;
        for (const QStringList &unique : uniqueKeys) {
            if (ContainsName(unique, fields.at(i)))
                return false;
        }
    }
    return !HasTriggers(creator, connection);
}

void TBatchUpdateExecutor::Prepare()
{
    FKeyField = KeyFieldIndex(*SqlCreator);
    if (FKeyField < 0)
        throw Exception(QStringLiteral("TBatchUpdateExecutor.Prepare: the update key is no field written"));
    const QList<TColumnInfo> columns = ReadColumns(*SqlCreator, Connection());
    const TColumnInfo *keyColumn = FindColumn(columns, FieldNames.value(FKeyField));
    FIntegerKey = keyColumn && IsIntegerType(keyColumn->DataType);
    // An INSERT's attempt changes nothing by itself without automatic numbers, and a column the
    // run does not write and an INSERT must give would refuse every batch.
    const auto blocksInsert = [this](const TColumnInfo &c) {
        return c.AutoIncrement || (c.NeedsValue && !ContainsName(FieldNames, c.Name));
    };
    PrepareStoredKeys(std::none_of(columns.begin(), columns.end(), blocksInsert));
    FReplaceable = FThroughStoredKeys &&
                   ReplaceLeavesWhatUpsertLeaves(*SqlCreator, Host->UniqueKeys(), FieldNames, columns, Connection());
    FBatchTableName =
        SqlCreator->DBHelper().GetQualifiedName(SqlCreator->TableStruct()->SchemaName, QLatin1String(kBatchTable));
    // Asks WantsLoads and LoadTable, which the answers above decide.
    TLoaderExecutor::Prepare();
    FKind = skUpdate;
    FBatchKeys.clear();
    PrepareBatchTable();
}

// Through the stored keys only where nothing but the key can make the INSERT meet a stored row.
void TBatchUpdateExecutor::PrepareStoredKeys(bool insertAttemptIsHarmless)
{
    const QString keyName = FieldNames.value(FKeyField);
    const QList<QStringList> &uniqueKeys = Host->UniqueKeys();
    FThroughStoredKeys = FIntegerKey && insertAttemptIsHarmless && uniqueKeys.size() == 1 &&
                         uniqueKeys.first().size() == 1 &&
                         uniqueKeys.first().first().compare(keyName, Qt::CaseInsensitive) == 0;
    const TDBHelper &helper = SqlCreator->DBHelper();
    const QString table = SqlCreator->GetQualifiedTableName();
    FStoredKeysHead = QStringLiteral("select %1 from %2 where %1 in (").arg(helper.QuoteName(keyName), table);
    FStoredRangeHead = QStringLiteral("select %1 from %2 where %1 between ").arg(helper.QuoteName(keyName), table);
    FUpsertHead = QStringLiteral("insert into ") + table + QStringLiteral(" (") + helper.GetQuotedNameList(FieldNames) +
                  QStringLiteral(") \r\n  values ");
    QStringList updates;
    for (int i = 0; i < FieldNames.size(); ++i) {
        if (i == FKeyField)
            continue;
        const QString column = helper.QuoteName(FieldNames.at(i));
        updates << column + QStringLiteral("=VALUES(") + column + QLatin1Char(')');
    }
    FUpsertTail = QStringLiteral("\r\nON DUPLICATE KEY UPDATE ") + updates.join(QLatin1Char(','));
    FUpsertStatement.reset();
}

void TBatchUpdateExecutor::PrepareBatchTable()
{
    const QString keyName = FieldNames.value(FKeyField);
    FUniqueKey = false;
    for (const QStringList &unique : Host->UniqueKeys())
        FUniqueKey = FUniqueKey || (unique.size() == 1 && unique.first().compare(keyName, Qt::CaseInsensitive) == 0);
    const TDBHelper &helper = SqlCreator->DBHelper();
    const QString table = SqlCreator->GetQualifiedTableName();
    const QString quotedKey = helper.QuoteName(keyName);
    const QString rowColumn = helper.QuoteName(QLatin1String(kRowColumn));
    // The columns are the table's own, so a value is converted as the UPDATE of its row would
    // convert it; the unique key makes a key that two rows of a batch share refuse the batch.
    FCreateSql = QStringLiteral("create temporary table %1 (%2 int not null auto_increment primary key, unique key "
                                "(%3)) select %4 from %5 limit 0")
                     .arg(FBatchTableName, rowColumn, quotedKey, helper.GetQuotedNameList(FieldNames), table);
    QStringList assignments;
    for (int i = 0; i < FieldNames.size(); ++i) {
        if (i == FKeyField)
            continue;
        const QString column = helper.QuoteName(FieldNames.at(i));
        assignments << QStringLiteral("d.") + column + QStringLiteral("=s.") + column;
    }
    FUpdateSql = QStringLiteral("update %1 as d join %2 as s on d.%3 = s.%3 set %4")
                     .arg(table, FBatchTableName, quotedKey, assignments.join(QLatin1Char(',')));
    FUnmatchedSql = QStringLiteral("select s.%1 from %2 as s left join %3 as d on d.%4 = s.%4 where d.%4 is null")
                        .arg(rowColumn, FBatchTableName, table, quotedKey);
    // A session that may not make temporary tables, or a key too long to index, sends every
    // batch one row at a time.
    FBatchable = true;
    if (FThroughStoredKeys)
        return;
    try {
        CreateBatchTable();
        Connection()->ExecSQL(QStringLiteral("drop temporary table if exists ") + FBatchTableName);
    } catch (const EDatabaseError &error) {
        FBatchable = false;
        TLog::GetGlobalLogger()->Warn(
            QStringLiteral("TBatchUpdateExecutor: no batch table, the rows go one at a time: ") + error.ServerMessage());
    }
}

QString TBatchUpdateExecutor::InsertSql() const
{
    return SqlCreator->GetInsertExprSql();
}

QString TBatchUpdateExecutor::OneRowSql(const QString &, const QString &) const
{
    return SqlCreator->GetUpdateSql();
}

QString TBatchUpdateExecutor::BatchHead(const QString &) const
{
    return QStringLiteral("insert into ") +
           SqlCreator->DBHelper().GetQualifiedName(SqlCreator->TableStruct()->SchemaName, QLatin1String(kBatchTable)) +
           QStringLiteral(" (") + SqlCreator->DBHelper().GetQuotedNameList(FieldNames) + QStringLiteral(") \r\n  values ");
}

bool TBatchUpdateExecutor::StartsNextBatch(int slot)
{
    if (PendingCount() == 1)
        FBatchKeys.clear();
    const TBoundValue &key = KeyAt(slot);
    if (key.Kind == TBoundValue::bvNull)
        return false;  // matches no row, and repeats no other key
    const size_t hash = key.Kind == TBoundValue::bvText || key.Kind == TBoundValue::bvBytes
                            ? size_t(qHash(key.Bytes()))
                            : std::hash<qint64>()(key.Integer);
    if (FBatchKeys.insert(hash).second)
        return false;
    // The same key again (or one whose hash is the same): the row starts the next batch.
    FBatchKeys.clear();
    FBatchKeys.insert(hash);
    return true;
}

bool TBatchUpdateExecutor::KeyComparesExactly(int slot) const
{
    const TBoundValue &key = KeyAt(slot);
    switch (key.Kind) {
    case TBoundValue::bvNull:
        return true;
    case TBoundValue::bvInteger:
    case TBoundValue::bvUnsigned:
        return FIntegerKey;
    case TBoundValue::bvText:
        return !FIntegerKey;
    case TBoundValue::bvBytes:
        return false;
    }
    return false;
}

QString TBatchUpdateExecutor::LoadTable() const
{
    return FThroughStoredKeys ? TLoaderExecutor::LoadTable() : FBatchTableName;
}

// A load costs the server about half of the INSERT, which it must also prepare anew for every
// batch's new table.
void TBatchUpdateExecutor::FillBatchTable(int first, int rows)
{
    if (!LoadsStopped()) {
        if (TryLoad(first, rows))
            return;
        TakeBackLoad();
        // The rows are numbered from 1 again, which a table whose numbers were used cannot do.
        CreateBatchTable();
    }
    TValuesArrayExecutor::ExecuteBatch(first, rows);
}

void TBatchUpdateExecutor::CreateBatchTable()
{
    TUniConnection *connection = Connection();
    connection->ExecSQL(QStringLiteral("drop temporary table if exists ") + FBatchTableName);
    connection->ExecSQL(FCreateSql);
}

qint64 TBatchUpdateExecutor::ExecuteBatch(int first, int rows)
{
    if (!FBatchable)
        return -1;
    for (int slot = first; slot < first + rows; ++slot) {
        if (!KeyComparesExactly(slot))
            return -1;  // its rows go one at a time
    }
    std::fill(FOutcome.begin() + first, FOutcome.begin() + first + rows, char(roStored));
    if (FThroughStoredKeys)
        return UpdateStoredKeys(first, rows);
    TUniConnection *connection = Connection();
    // A new table for every batch: emptying one leaves the deleted rows for the next batches
    // to step over until the server purges them.
    CreateBatchTable();
    FillBatchTable(first, rows);
    connection->ExecSQL(FUpdateSql);
    // With a unique key every matched row of the table is one row of the batch.
    if (FUniqueKey && connection->LastMatchedRows() == rows)
        return rows;
    TUniQuery query(connection);
    query.SetParamCheck(false);
    query.SetSQL(FUnmatchedSql);
    query.Open();
    qint64 unmatched = 0;
    for (; !query.Eof(); query.Next()) {
        const qint64 row = query.Fields(0).AsLargeInt();
        if (row < 1 || row > rows)
            throw Exception(QStringLiteral("TBatchUpdateExecutor: the batch table numbers a row %1 of %2").arg(row).arg(rows));
        FOutcome[size_t(first + row - 1)] = roNoRowMatched;
        ++unmatched;
    }
    return rows - unmatched;
}

// The whole-number value of a key as bound (KeyComparesExactly): a BIGINT UNSIGNED above the
// largest signed value stays apart from the negative number of the same bits.
__int128 TBatchUpdateExecutor::WholeValue(const TBoundValue &key)
{
    return key.Kind == TBoundValue::bvUnsigned ? __int128(quint64(key.Integer)) : __int128(key.Integer);
}

bool TBatchUpdateExecutor::IsStoredKey(const TBoundValue &key) const
{
    if (key.Kind == TBoundValue::bvNull)
        return false;
    if (key.Kind == TBoundValue::bvInteger && key.Integer < 0)
        return FStoredNegative.count(quint64(key.Integer)) != 0;
    return FStoredNonNegative.count(quint64(key.Integer)) != 0;
}

// The keys are whole numbers (KeyComparesExactly): as literals they compare as the statement's
// parameters do. The stored ones are locked, so they stay until the COMMIT. Keys that fill a
// range without a gap (rows numbered in order, as most sheets are) are asked for as that range,
// which the server reads far faster than thousands of literals and which locks the same rows.
void TBatchUpdateExecutor::ReadStoredKeys(int first, int rows)
{
    FStoredNonNegative.clear();
    FStoredNegative.clear();
    __int128 lowest = 0;
    __int128 highest = 0;
    qint64 keys = 0;
    for (int slot = first; slot < first + rows; ++slot) {
        const TBoundValue &key = KeyAt(slot);
        if (key.Kind == TBoundValue::bvNull)
            continue;
        const __int128 value = WholeValue(key);
        lowest = keys == 0 ? value : qMin(lowest, value);
        highest = keys == 0 ? value : qMax(highest, value);
        ++keys;
    }
    if (keys == 0)
        return;
    const auto literal = [](__int128 value) {
        return value < 0 ? QString::number(qint64(value)) : QString::number(quint64(value));
    };
    QString sql;
    // A batch never repeats a key (StartsNextBatch), so as many keys as the range holds fill it.
    if (highest - lowest + 1 == keys) {
        sql = FStoredRangeHead + literal(lowest) + QStringLiteral(" and ") + literal(highest);
    } else {
        sql = FStoredKeysHead;
        bool anyKey = false;
        for (int slot = first; slot < first + rows; ++slot) {
            const TBoundValue &key = KeyAt(slot);
            if (key.Kind == TBoundValue::bvNull)
                continue;
            if (anyKey)
                sql += QLatin1Char(',');
            sql += literal(WholeValue(key));
            anyKey = true;
        }
        sql += QLatin1Char(')');
    }
    TUniQuery query(Connection());
    query.SetParamCheck(false);
    query.SetSQL(sql + QStringLiteral(" for update"));
    query.Open();
    FStoredNonNegative.reserve(size_t(query.RecordCount()));
    for (int row = 0; row < query.RecordCount(); ++row) {
        const std::optional<QByteArrayView> text = query.ValueAt(row, 0);
        if (!text || text->isEmpty())
            continue;
        const char *begin = text->data();
        const char *end = begin + text->size();
        std::from_chars_result parsed{};
        if (*begin == '-') {
            qint64 value = 0;
            parsed = std::from_chars(begin, end, value);
            FStoredNegative.insert(quint64(value));
        } else {
            quint64 value = 0;
            parsed = std::from_chars(begin, end, value);
            FStoredNonNegative.insert(value);
        }
        if (parsed.ec != std::errc() || parsed.ptr != end)
            throw Exception(QStringLiteral("TBatchUpdateExecutor: the server returned the key %1, which is no whole number")
                                .arg(QString::fromUtf8(text->toByteArray())));
    }
}

void TBatchUpdateExecutor::MatchStoredKeys(int first, int rows)
{
    ReadStoredKeys(first, rows);
    FMatchedSlots.clear();
    for (int slot = first; slot < first + rows; ++slot) {
        const bool matched = IsStoredKey(KeyAt(slot));
        if (matched)
            FMatchedSlots.push_back(slot);
        FOutcome[size_t(slot)] = matched ? roStored : roNoRowMatched;
    }
}

qint64 TBatchUpdateExecutor::UpdateStoredKeys(int first, int rows)
{
    MatchStoredKeys(first, rows);
    if (FMatchedSlots.empty())
        return 0;
    // Every row loaded has its stored row locked: the load replaces each, as the statement
    // below updates each.
    if (!LoadsStopped()) {
        if (TryLoadSlots(FMatchedSlots))
            return qint64(FMatchedSlots.size());
        // The locks went with the load taken back: the keys are read again.
        TakeBackLoad();
        MatchStoredKeys(first, rows);
    }
    const int count = int(FMatchedSlots.size());
    if (count == 0)
        return 0;
    FUpsertBinds.clear();
    FUpsertBinds.reserve(size_t(count) * RowFields().size());
    for (const int slot : FMatchedSlots) {
        const size_t base = size_t(slot) * size_t(FFieldCount);
        for (const int field : RowFields())
            FUpsertBinds.push_back(&FCells[base + size_t(field)]);
    }
    UpsertStatementFor(count).Execute(FUpsertBinds.data());
    return count;
}

TBulkStatement &TBatchUpdateExecutor::UpsertStatementFor(int rows)
{
    const int params = rows * int(RowFields().size());
    if (!FUpsertStatement || FUpsertStatement->ParamCount() != params) {
        QString text;
        text.reserve(FUpsertHead.size() + (RowMarkers().size() + 1) * rows + FUpsertTail.size());
        text += FUpsertHead;
        for (int i = 0; i < rows; ++i) {
            if (i > 0)
                text += QLatin1Char(',');
            text += RowMarkers();
        }
        text += FUpsertTail;
        const QString display = FUpsertHead + QStringLiteral("(...) x %1 rows").arg(rows) + FUpsertTail;
        FUpsertStatement = std::make_unique<TBulkStatement>(Connection(), text, display, params);
    }
    return *FUpsertStatement;
}
