#include "mysql/UUniDBWriter.h"

#include "frame/UTableStruct.h"
#include "frame/UIterativeConverter.h"
#include "frame/base/UException.h"
#include "frame/base/ULog.h"
#include "frame/base/ULogger.h"
#include "mysql/UBatchOperateExecutor.h"
#include "mysql/UDBHelper.h"
#include "mysql/UKeyedBatchExecutor.h"
#include "mysql/ULoaderExecutor.h"
#include "mysql/UOneByOneExecutor.h"
#include "mysql/USimpleUpsertExecutor.h"
#include "mysql/USqlCreator.h"
#include "mysql/UValuesArrayExecutor.h"
#include "mysql/db/UDatabaseError.h"
#include "mysql/db/UUniQuery.h"

#include <QElapsedTimer>
#include <QThread>
#include <mysqld_error.h>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

}  // namespace

TUniDBWriter::TUniDBWriter() : Query(std::make_unique<TUniQuery>()) {}

TUniDBWriter::~TUniDBWriter()
{
    // A batch may still be on the strategy's worker thread, which reaches the connection through
    // the query: it is waited for, and rolled back, while the query is still there. No run
    // listens any more; the strategy names the rows it gave up in the log.
    FCounts.NotStored += DiscardExecutor();
}

int TUniDBWriter::DiscardExecutor()
{
    if (!Executor)
        return 0;
    const int notStored = Executor->Discard();
    Executor.reset();
    return notStored;
}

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
    if (!connection->Connected())
        Reconnect(*connection);
    if (connection->Generation() == FSessionGeneration)
        return;
    // The session's mode and packet limit come in one answer: every round trip counts in a short run.
    TUniQuery settings(connection);
    settings.SetParamCheck(false);
    settings.SetSQL(QStringLiteral("select @@SESSION.sql_mode, @@max_allowed_packet"));
    settings.Open();
    const bool answered = !settings.Eof();
    if (!FSqlModeSaved) {
        FSavedSqlMode = answered ? settings.Fields(0).AsString() : QString();
        FSqlModeSaved = true;
    }
    bool ok = false;
    const qsizetype packet = answered ? settings.Fields(1).AsString().toLongLong(&ok) : 0;
    settings.Close();
    // NO_ZERO_IN_DATE: a date with day or month 0 (a spreadsheet's "day 0 of January 1900") is no
    // date, and fails its row instead of being stored as one.
    connection->ExecSQL(QStringLiteral(
        "set SESSION sql_mode = TRIM(BOTH ',' FROM CONCAT(@@SESSION.sql_mode, ',STRICT_ALL_TABLES,NO_ZERO_IN_DATE'))"));
    if (ok && packet > 2 * kPacketReserve)
        FMaxStatementBytes = qMin(packet - kPacketReserve, kMaxStatementBytes);
    FSessionGeneration = connection->Generation();
}

void TUniDBWriter::Reconnect(TUniConnection &connection)
{
    if (!FGoneMessage.isEmpty())
        throw EDestinationGone(FGoneMessage);
    const QString server = connection.Server() + QLatin1Char(':') + QString::number(connection.Port());
    // A warning: the rows the writer held go once more, which the user of the run should know.
    const bool nodeNotReady = connection.LostError().IsNodeNotReady();
    TLog::GetGlobalLogger()->Warn(
        nodeNotReady ? QStringLiteral("TUniDBWriter: the cluster node %1 is not ready (%2), connecting again once it is")
                           .arg(server, NodeErrorText(connection.LostError()))
                     : QStringLiteral("TUniDBWriter: the connection to %1 was lost, connecting again").arg(server));
    const int connectTimeout = connection.ConnectTimeout();
    QElapsedTimer clock;
    clock.start();
    int pauseMs = kFirstReconnectPauseMs;
    QString lastError;
    bool lastErrorIsNode = false;
    for (;;) {
        // A connect attempt never runs past the budget either (a host that does not answer at all).
        connection.SetConnectTimeout(
            qBound(1, int((kReconnectBudgetMs - clock.elapsed() + 999) / 1000), qMax(1, connectTimeout)));
        try {
            connection.Connect();
            if (!nodeNotReady || IsNodeReady(connection)) {
                connection.SetConnectTimeout(connectTimeout);
                TLog::GetGlobalLogger()->Warn(
                    QStringLiteral("TUniDBWriter: connected to %1 again after %2 ms").arg(server).arg(clock.elapsed()));
                return;
            }
            // Connected to a node still outside its cluster's primary component: every statement
            // would be refused, so it is waited for like a server that is away.
            connection.Disconnect();
            lastError = NodeErrorText(connection.LostError());
            lastErrorIsNode = true;
        } catch (const EDatabaseError &error) {
            lastErrorIsNode = error.IsNodeNotReady();
            lastError = lastErrorIsNode ? NodeErrorText(error) : error.ServerMessage();
        }
        const qint64 left = kReconnectBudgetMs - clock.elapsed();
        if (left <= 0)
            break;
        QThread::msleep(ulong(qMin<qint64>(pauseMs, left)));
        pauseMs *= 2;
    }
    connection.SetConnectTimeout(connectTimeout);
    FGoneMessage = lastErrorIsNode
                       ? QStringLiteral("The cluster node %1 did not become ready again within %2 s; it answered %3")
                             .arg(server)
                             .arg(kReconnectBudgetMs / 1000)
                             .arg(lastError)
                       : QStringLiteral("The server %1 could not be reached again within %2 s; the last error was: %3")
                             .arg(server)
                             .arg(kReconnectBudgetMs / 1000)
                             .arg(lastError);
    throw EDestinationGone(FGoneMessage);
}

QString TUniDBWriter::NodeErrorText(const EDatabaseError &error)
{
    const QString message = error.IsNodeNotReady() ? error.ServerMessage()
                                                   : QStringLiteral("WSREP has not yet prepared node for application use");
    return QStringLiteral("error %1: %2").arg(ER_UNKNOWN_COM_ERROR).arg(message);
}

bool TUniDBWriter::IsNodeReady(TUniConnection &connection)
{
    TUniQuery query(&connection);
    query.SetParamCheck(false);
    query.SetSQL(QStringLiteral("show status like 'wsrep_ready'"));
    query.Open();
    return query.Eof() || query.Fields(1).AsString().compare(QLatin1String("OFF"), Qt::CaseInsensitive) != 0;
}

template <class Step>
void TUniDBWriter::AbandonRowsIfGone(Step step, bool duringEndRow)
{
    try {
        step();
    } catch (const EDestinationGone &gone) {
        if (Executor)
            Executor->AbandonHeldRows(gone.Message(), duringEndRow);
        throw;
    }
}

// The server's mode names: letters, digits and underscores, separated by commas. Such a list can
// stand between quotes as it is.
bool TUniDBWriter::IsPlainModeList(const QString &modes)
{
    for (const QChar c : modes) {
        const char16_t u = c.unicode();
        const bool plain = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' ||
                           u == ',';
        if (!plain)
            return false;
    }
    return true;
}

void TUniDBWriter::RestoreSqlMode()
{
    TUniConnection *connection = GetConnection();
    if (!FSqlModeSaved || !connection || !connection->Connected())
        return;
    FSqlModeSaved = false;
    FSessionGeneration = 0;
    try {
        if (IsPlainModeList(FSavedSqlMode)) {
            // One round trip instead of a statement prepared, run and closed for a single use.
            connection->ExecSQL(QStringLiteral("set SESSION sql_mode = '%1'").arg(FSavedSqlMode));
            return;
        }
        TUniQuery query(connection);
        query.SetSQL(QStringLiteral("set SESSION sql_mode = :mode"));
        query.ParamByName(QStringLiteral("mode")).SetAsString(FSavedSqlMode);
        query.ExecSQL();
    } catch (const std::exception &error) {
        TLog::GetGlobalLogger()->Warn(QStringLiteral("TUniDBWriter: the SQL mode could not be put back: ") +
                                      ErrorMessageOf(error));
    }
}

void TUniDBWriter::ReadTableTraits()
{
    // The table's AUTO_INCREMENT is NULL unless one of its columns generates values.
    TUniQuery query(GetConnection());
    query.SetSQL(QStringLiteral(
        "select IFNULL(e.TRANSACTIONS, 'NO'), t.AUTO_INCREMENT is not null from information_schema.TABLES t "
        "left join information_schema.ENGINES e on e.ENGINE = t.ENGINE "
        "where t.TABLE_SCHEMA = COALESCE(NULLIF(:schema_name, ''), DATABASE()) and t.TABLE_NAME = :table_name"));
    query.ParamByName(QStringLiteral("schema_name")).SetAsString(TableStruct->SchemaName.trimmed());
    query.ParamByName(QStringLiteral("table_name")).SetAsString(TableStruct->TableName.trimmed());
    query.Open();
    FTransactional = !query.Eof() && query.Fields(0).AsString().compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0;
    FAutoIncrement = !query.Eof() && query.Fields(1).AsString() == QLatin1String("1");
}

QList<QStringList> TUniDBWriter::ReadUniqueKeys()
{
    TUniQuery query(GetConnection());
    query.SetSQL(QStringLiteral(
        "select INDEX_NAME, COLUMN_NAME from information_schema.STATISTICS "
        "where TABLE_SCHEMA = COALESCE(NULLIF(:schema_name, ''), DATABASE()) and TABLE_NAME = :table_name "
        "and NON_UNIQUE = 0 order by INDEX_NAME, SEQ_IN_INDEX"));
    query.ParamByName(QStringLiteral("schema_name")).SetAsString(TableStruct->SchemaName.trimmed());
    query.ParamByName(QStringLiteral("table_name")).SetAsString(TableStruct->TableName.trimmed());
    query.Open();
    QList<QStringList> keys;
    QString index;
    for (; !query.Eof(); query.Next()) {
        if (keys.isEmpty() || query.Fields(0).AsString() != index) {
            index = query.Fields(0).AsString();
            keys.append(QStringList());
        }
        keys.last().append(query.Fields(1).AsString());
    }
    return keys;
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
    // A run left without its end may still have a batch on the connection. Its rows belong to
    // that run, not to this one: the strategy names them in the log.
    DiscardExecutor();
    RowIndex = 0;
    FGoneMessage.clear();
    FCounts.Reset();
    if (GetFieldNames().isEmpty())
        throw Exception(QStringLiteral("FieldNames is not init."));
    try {
        PrepareStatementStruct();
        EnsureSession();
        BeforeClearTable();
        ClearTable();
        AfterClearTable();
        ReadTableTraits();
        FUniqueKeys = ReadUniqueKeys();
        StartExecutor();
    } catch (...) {
        // The run does not start, and AfterWork will not come: the connection, which the SQL
        // window shares, gets its SQL mode back now.
        EndWork(false);
        throw;
    }
    TLog::GetGlobalLogger()->Debug(QStringLiteral("TUniDBWriter.BeforeWork, WriteMethod: ") + WriteMethod +
                                   QStringLiteral(", BatchSize: ") + QString::number(Executor->BatchSize) +
                                   (FTransactional ? QString() : QStringLiteral(", table without transactions")));
}

void TUniDBWriter::StartExecutor()
{
    SqlCreator->Prepare();
    ChooseWriteMethod();
    Executor = CreateExecutor(WriteMethod);
    Executor->SqlCreator = SqlCreator.get();
    Executor->FieldNames = SqlCreator->TableStruct()->FieldNames;
    Executor->Host = this;
    Executor->SetDataSet(Query.get());
    Executor->Prepare();
}

void TUniDBWriter::BeforeNextItem()
{
    if (!RefreshStatementStruct() && Executor)
        return;
    // The item before sent and committed its rows at its end: the strategy holds none, and one
    // it still held would be named in the log as not stored. No strategy made for other fields
    // may take this item's rows, so none is left when the new one can not be made.
    DiscardExecutor();
    if (!FGoneMessage.isEmpty())
        throw EDestinationGone(FGoneMessage);
    try {
        EnsureSession();
        StartExecutor();
    } catch (...) {
        DiscardExecutor();
        throw;
    }
    TLog::GetGlobalLogger()->Debug(QStringLiteral("TUniDBWriter.BeforeNextItem, WriteMethod: ") + WriteMethod);
}

std::unique_ptr<TDBWriteExecutor> TUniDBWriter::CreateExecutor(const QString &method) const
{
    if (method == QLatin1String("loader"))
        return std::make_unique<TLoaderExecutor>();
    if (method == QLatin1String("batch_operate"))
        return std::make_unique<TBatchOperateExecutor>();
    if (method == QLatin1String("values_array"))
        return std::make_unique<TValuesArrayExecutor>();
    if (method == QLatin1String("batch_update"))
        return std::make_unique<TBatchUpdateExecutor>();
    if (method == QLatin1String("batch_upsert"))
        return std::make_unique<TBatchUpsertExecutor>();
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

void TUniDBWriter::SetCellValue(int index, const QString &text, const TCellValue &cell)
{
    Executor->SetCellValue(RowIndex, index, text, cell);
}

void TUniDBWriter::Write()
{
    Executor->BeforeEndRow();
    AbandonRowsIfGone([this] { Executor->EndRow(RowIndex); }, true);
    ++RowIndex;
}

void TUniDBWriter::RowRejected(const TRejectedRow &row)
{
    ++FCounts.Refused;
    RejectRow(row);
}

void TUniDBWriter::FlushPendingRows()
{
    if (!Executor)
        return;
    AbandonRowsIfGone([this] { Executor->FlushPendingRows(); }, false);
}

void TUniDBWriter::EndWork(bool flush)
{
    struct TEnd {
        TUniDBWriter *Writer;
        ~TEnd()
        {
            // Rows still held when the end failed are not stored: they leave the run's converted
            // rows and count as such in the item's counts.
            const int notStored = Writer->DiscardExecutor();
            if (notStored > 0) {
                Writer->FCounts.NotStored += notStored;
                Writer->LeaveRowsUnstored(notStored);
            }
            Writer->RestoreSqlMode();
        }
    } end{this};
    // A server that went away has had its rows handed back already; nothing is left to send.
    if (!flush || !Executor || !FGoneMessage.isEmpty())
        return;
    AbandonRowsIfGone([this] { Executor->Flush(); }, false);
    AfterWorkDone();
}

void TUniDBWriter::AfterWork()
{
    EndWork(true);
}

QString TUniDBWriter::GetDescription()
{
    return QStringLiteral("To Table: ") + (TableStruct ? SqlCreator->GetQualifiedTableName() : QString());
}
