#include "mysql/UUniDBWriter.h"

#include "frame/UTableStruct.h"
#include "frame/UIterativeConverter.h"
#include "frame/base/UException.h"
#include "frame/base/ULog.h"
#include "frame/base/ULogger.h"
#include "mysql/UBatchOperateExecutor.h"
#include "mysql/UDBHelper.h"
#include "mysql/ULoaderExecutor.h"
#include "mysql/UOneByOneExecutor.h"
#include "mysql/USimpleUpsertExecutor.h"
#include "mysql/USqlCreator.h"
#include "mysql/UValuesArrayExecutor.h"
#include "mysql/db/UDatabaseError.h"
#include "mysql/db/UUniQuery.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString SingleText(TUniConnection *connection, const QString &sql)
{
    TUniQuery query(connection);
    query.SetParamCheck(false);
    query.SetSQL(sql);
    query.Open();
    return query.Eof() ? QString() : query.Fields(0).AsString();
}

}  // namespace

TUniDBWriter::TUniDBWriter() : Query(std::make_unique<TUniQuery>()) {}

TUniDBWriter::~TUniDBWriter() = default;

void TUniDBWriter::SetConnection(TUniConnection *connection)
{
    Query->SetConnection(connection);
}

TUniConnection *TUniDBWriter::GetConnection() const
{
    return Query->Connection();
}

void TUniDBWriter::EnsureSession()
{
    TUniConnection *connection = GetConnection();
    if (!connection)
        throw Exception(QStringLiteral("The table writer has no database connection"));
    if (!connection->Connected()) {
        TLog::GetGlobalLogger()->Info(QStringLiteral("TUniDBWriter: the connection was lost, connecting again"));
        connection->Connect();
    }
    if (connection->Generation() == FSessionGeneration)
        return;
    if (!FSqlModeSaved) {
        FSavedSqlMode = SingleText(connection, QStringLiteral("select @@SESSION.sql_mode"));
        FSqlModeSaved = true;
    }
    // NO_ZERO_IN_DATE: a date with day or month 0 (a spreadsheet's "day 0 of January 1900") is no
    // date, and fails its row instead of being stored as one.
    connection->ExecSQL(QStringLiteral(
        "set SESSION sql_mode = TRIM(BOTH ',' FROM CONCAT(@@SESSION.sql_mode, ',STRICT_ALL_TABLES,NO_ZERO_IN_DATE'))"));
    bool ok = false;
    const qsizetype packet = SingleText(connection, QStringLiteral("select @@max_allowed_packet")).toLongLong(&ok);
    if (ok && packet > 2 * kPacketReserve)
        FMaxStatementBytes = qMin(packet - kPacketReserve, kMaxStatementBytes);
    FSessionGeneration = connection->Generation();
}

void TUniDBWriter::RestoreSqlMode()
{
    TUniConnection *connection = GetConnection();
    if (!FSqlModeSaved || !connection || !connection->Connected())
        return;
    FSqlModeSaved = false;
    FSessionGeneration = 0;
    try {
        TUniQuery query(connection);
        query.SetSQL(QStringLiteral("set SESSION sql_mode = :mode"));
        query.ParamByName(QStringLiteral("mode")).SetAsString(FSavedSqlMode);
        query.ExecSQL();
    } catch (const std::exception &error) {
        TLog::GetGlobalLogger()->Warn(QStringLiteral("TUniDBWriter: the SQL mode could not be put back: ") +
                                      ErrorMessageOf(error));
    }
}

bool TUniDBWriter::ReadTransactional()
{
    TUniQuery query(GetConnection());
    query.SetSQL(QStringLiteral(
        "select IFNULL(e.TRANSACTIONS, 'NO') from information_schema.TABLES t "
        "left join information_schema.ENGINES e on e.ENGINE = t.ENGINE "
        "where t.TABLE_SCHEMA = COALESCE(NULLIF(:schema_name, ''), DATABASE()) and t.TABLE_NAME = :table_name"));
    query.ParamByName(QStringLiteral("schema_name")).SetAsString(TableStruct->SchemaName.trimmed());
    query.ParamByName(QStringLiteral("table_name")).SetAsString(TableStruct->TableName.trimmed());
    query.Open();
    return !query.Eof() && query.Fields(0).AsString().compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0;
}

void TUniDBWriter::ClearTable()
{
    if (GetLoadType().toLower() != QLatin1String("replace"))
        return;
    try {
        Query->SetSQL(SqlCreator->GetTruncateSql());
        Query->ExecSQL();
        return;
    } catch (const EDatabaseError &) {
        // A table referenced by a foreign key cannot be truncated; it is emptied row by row.
    }
    const QString deleteSql = SqlCreator->GetDeleteSql();
    try {
        EnsureSession();
        Query->SetSQL(deleteSql);
        Query->ExecSQL();
    } catch (const EDatabaseError &error) {
        throw Exception(deleteSql + kCrLf + kCrLf + error.ServerMessage());
    }
}

void TUniDBWriter::BeforeWork()
{
    RowIndex = 0;
    if (GetFieldNames().isEmpty())
        throw Exception(QStringLiteral("FieldNames is not init."));
    PrepareStatementStruct();
    EnsureSession();
    BeforeClearTable();
    ClearTable();
    AfterClearTable();
    SqlCreator->Prepare();
    FTransactional = ReadTransactional();
    ChooseWriteMethod();
    Executor = CreateExecutor(WriteMethod);
    Executor->SqlCreator = SqlCreator.get();
    Executor->FieldNames = SqlCreator->TableStruct()->FieldNames;
    Executor->Host = this;
    Executor->SetDataSet(Query.get());
    Executor->Prepare();
    TLog::GetGlobalLogger()->Debug(QStringLiteral("TUniDBWriter.BeforeWork, WriteMethod: ") + WriteMethod +
                                   QStringLiteral(", BatchSize: ") + QString::number(Executor->BatchSize) +
                                   (FTransactional ? QString() : QStringLiteral(", table without transactions")));
}

std::unique_ptr<TDBWriteExecutor> TUniDBWriter::CreateExecutor(const QString &method) const
{
    if (method == QLatin1String("loader"))
        return std::make_unique<TLoaderExecutor>();
    if (method == QLatin1String("batch_operate"))
        return std::make_unique<TBatchOperateExecutor>();
    if (method == QLatin1String("values_array"))
        return std::make_unique<TValuesArrayExecutor>();
    if (method == QLatin1String("simple_upsert"))
        return std::make_unique<TSimpleUpsertExecutor>();
    return std::make_unique<TOneByOneExecutor>();
}

void TUniDBWriter::ChooseWriteMethod()
{
    WriteMethod = QStringLiteral("one_by_one");
}

void TUniDBWriter::SetValue(int index, const QString &value)
{
    Executor->SetValue(RowIndex, index, value);
}

void TUniDBWriter::Write()
{
    Executor->EndRow(RowIndex);
    ++RowIndex;
}

void TUniDBWriter::LogItemCounts()
{
    if (!Executor)
        return;
    const qint64 duplicates = Executor->TakeSkippedDuplicates();
    const qint64 unchanged = Executor->TakeUnchangedRows();
    if (duplicates > 0)
        TLog::GetGlobalLogger()->Info(QStringLiteral("%1 rows were not stored into %2: their key is stored already.")
                                          .arg(duplicates)
                                          .arg(SqlCreator->GetQualifiedTableName()));
    if (unchanged > 0)
        TLog::GetGlobalLogger()->Info(QStringLiteral("%1 rows changed nothing in %2: no row has their key, or it holds "
                                                     "their values already.")
                                          .arg(unchanged)
                                          .arg(SqlCreator->GetQualifiedTableName()));
}

void TUniDBWriter::FlushPendingRows()
{
    if (!Executor)
        return;
    Executor->FlushPendingRows();
    LogItemCounts();
}

void TUniDBWriter::AfterWork()
{
    if (!Executor)
        return;
    struct TEnd {
        TUniDBWriter *Writer;
        ~TEnd()
        {
            Writer->Executor.reset();
            Writer->RestoreSqlMode();
        }
    } end{this};
    Executor->Flush();
    LogItemCounts();
    AfterWorkDone();
}

QString TUniDBWriter::GetDescription()
{
    return QStringLiteral("To Table: ") + (TableStruct ? SqlCreator->GetQualifiedTableName() : QString());
}
