#pragma once
// The table writer over a database connection. At BeforeWork it clears the table for "Replace",
// picks a write strategy by name and hands every value and row end to it. It keeps the writer's
// session: STRICT_ALL_TABLES and NO_ZERO_IN_DATE added to the server's SQL mode (so a value the
// server would truncate or zero, or a date with day or month 0, fails its row instead of passing
// with a warning), set again after a reconnect and put
// back at the end; whether the table keeps transactions; and the size limit of one statement.
#include "mysql/UDBConnectionUser.h"
#include "mysql/UDBWriteExecutor.h"
#include "mysql/UDBWriter.h"

#include <memory>

class TUniQuery;

class TUniDBWriter : public TDBWriter, public IDBConnectionUser, protected IDBWriteHost {
public:
    TUniDBWriter();
    ~TUniDBWriter() override;

    void SetConnection(TUniConnection *connection) override;
    TUniConnection *GetConnection() const;

    void BeforeWork() override;
    void AfterWork() override;
    void SetValue(int index, const QString &value) override;
    void Write() override;
    QString GetDescription() override;
    bool NeedRowPosition() override { return true; }
    void FlushPendingRows() override;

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

protected:
    void EnsureSession() override;
    bool IsTransactionalTable() const override { return FTransactional; }
    qsizetype MaxStatementBytes() const override { return FMaxStatementBytes; }
    const QString &RowPosition() const override { return CurrentRowPosition(); }
    void RowRejected(const TRejectedRow &row) override { RejectRow(row); }

private:
    void ClearTable();
    bool ReadTransactional();
    void RestoreSqlMode();
    void LogItemCounts();
    std::unique_ptr<TDBWriteExecutor> CreateExecutor(const QString &method) const;

    bool FTransactional = true;
    qsizetype FMaxStatementBytes = 1024 * 1024;  // until the server's limit is read
    quint64 FSessionGeneration = 0;
    bool FSqlModeSaved = false;
    QString FSavedSqlMode;
};
