#pragma once
// The table writer over a database connection. At BeforeWork it clears the table for "Replace",
// picks a write strategy by name and hands every value and row end to it. It keeps the writer's
// session: STRICT_ALL_TABLES and NO_ZERO_IN_DATE added to the server's SQL mode (so a value the
// server would truncate or zero, or a date with day or month 0, fails its row instead of passing
// with a warning), set again after a reconnect and put
// back at the end; whether the table keeps transactions; and the size limit of one statement.
// A lost connection is opened again with growing pauses; when the server stays unreachable the
// rows held unconfirmed go back to the record loop and the run ends with EDestinationGone.
#include "mysql/UDBConnectionUser.h"
#include "mysql/UDBWriteExecutor.h"
#include "mysql/UDBWriter.h"

#include <memory>

class EDatabaseError;
class TUniQuery;

class TUniDBWriter : public TDBWriter, public IDBConnectionUser, protected IDBWriteHost {
public:
    TUniDBWriter();
    ~TUniDBWriter() override;

    void SetConnection(TUniConnection *connection) override;
    TUniConnection *GetConnection() const;

    void BeforeWork() override;
    // The strategy is made again only where the workbook's statements differ from the last one's.
    void BeforeNextItem() override;
    void AfterWork() override;
    void SetValue(int index, const QString &value) override;
    bool TakesCellValue(int index) override { return Executor && Executor->TakesCellValue(index); }
    void SetCellValue(int index, const QString &text, const TCellValue &cell) override;
    void Write() override;
    QString GetDescription() override;
    QString TableLoadType() override { return GetLoadType(); }
    bool NeedRowPosition() override { return true; }
    void FlushPendingRows() override;
    // Each strategy sends and commits what it holds when an item ends.
    bool CommitsEachItem() override { return true; }
    TWriteCounts *WriteCounts() override { return &FCounts; }

    virtual void ChooseWriteMethod();
    virtual void BeforeClearTable() {}
    virtual void AfterClearTable() {}
    virtual void AfterWorkDone() {}

    const QString &GetWriteMethod() const { return WriteMethod; }
    TDBWriteExecutor *GetExecutor() const { return Executor.get(); }
    int GetRowIndex() const { return RowIndex; }

    std::unique_ptr<TDBWriteExecutor> Executor;
    std::unique_ptr<TUniQuery> Query;
    int RowIndex = 0;
    QString WriteMethod;

    // Bytes kept free in a statement below max_allowed_packet for the statement's own framing.
    static constexpr qsizetype kPacketReserve = 64 * 1024;
    // The most bytes of values one statement carries, however large the server's packet limit:
    // larger statements only hold more rows in memory twice and cost more when one is refused.
    static constexpr qsizetype kMaxStatementBytes = 16 * 1024 * 1024;
    // Reconnecting pauses 0.5 s, then twice as long each time, for this long in all: a server
    // that restarts is back well within it, and a server that is gone ends the run soon.
    static constexpr int kFirstReconnectPauseMs = 500;
    static constexpr int kReconnectBudgetMs = 30000;

protected:
    void EnsureSession() override;
    bool IsTransactionalTable() const override { return FTransactional; }
    // A column of the table generates auto-increment values (known once BeforeWork has read it).
    bool HasAutoIncrement() const { return FAutoIncrement; }
    qsizetype MaxStatementBytes() const override { return FMaxStatementBytes; }
    const TRowPosition &RowPosition() const override { return CurrentPosition(); }
    const QList<QStringList> &UniqueKeys() const override { return FUniqueKeys; }
    void RowRejected(const TRejectedRow &row) override;
    TWriteCounts &Counts() override { return FCounts; }
    bool ErrorLimitPassed() const override { return IsErrorLimitPassed(); }
    void RowsDropped(int count, const TRowPosition &first) override { DropRows(count, first); }

private:
    void ClearTable();
    // Connects again with growing pauses until the server answers and, in a cluster, the node is
    // back in its primary component; raises EDestinationGone, naming the server or the node and
    // its last error, when the budget is spent.
    void Reconnect(TUniConnection &connection);
    // The Galera node answers "wsrep_ready" ON. Asked only of a node that said it was not ready:
    // a MariaDB server outside a cluster says OFF too.
    static bool IsNodeReady(TUniConnection &connection);
    // "error 1047: <the node's message>", for the log and the run's last message.
    static QString NodeErrorText(const EDatabaseError &error);
    // Runs a step of the executor; when the server is gone, its held rows go back first.
    template <class Step>
    void AbandonRowsIfGone(Step step, bool duringEndRow);
    // Whether the table keeps transactions and whether it generates auto-increment values.
    void ReadTableTraits();
    QList<QStringList> ReadUniqueKeys();
    void RestoreSqlMode();
    static bool IsPlainModeList(const QString &modes);
    // Ends the strategy and puts the session's SQL mode back, whatever fails on the way.
    void EndWork(bool flush);
    // Ends the strategy (waiting for its work on other threads) and destroys it; the rows it held
    // and thereby did not store.
    int DiscardExecutor();
    std::unique_ptr<TDBWriteExecutor> CreateExecutor(const QString &method) const;
    // Prepares the SQL texts of the statement structure, then chooses, makes and prepares the strategy.
    void StartExecutor();

    bool FTransactional = true;
    bool FAutoIncrement = false;
    QList<QStringList> FUniqueKeys;
    qsizetype FMaxStatementBytes = 1024 * 1024;  // until the server's limit is read
    quint64 FSessionGeneration = 0;
    bool FSqlModeSaved = false;
    QString FSavedSqlMode;
    // Set once reconnecting failed in this run: every later step fails at once with the message.
    QString FGoneMessage;
    TWriteCounts FCounts;
};
