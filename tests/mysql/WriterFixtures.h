#pragma once
// A destination database for the table-writer tests: a connection through the MySQL object
// factory, uniquely named tables dropped at the end, and a small record loop that drives a writer
// as the real one does (rows, positions, failures, rows rejected after their Write).
#include "frame/UDataWriter.h"
#include "frame/UDBConvertApp.h"
#include "frame/base/UException.h"
#include "mysql/UDBConvertObjectFactory.h"
#include "mysql/UDBObjectFactory.h"
#include "mysql/UDBTableStruct.h"
#include "mysql/UMysqlConvertClassInit.h"
#include "mysql/UMysqlDBClassInit.h"
#include "mysql/UMysqlWriter.h"
#include "mysql/UValuesArrayExecutor.h"
#include "mysql/db/UUniConnection.h"
#include "mysql/db/UUniQuery.h"
#include "mysql/db/TestDatabase.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace writertest {

// A name no other test process uses (its pid) nor this process (a count), with a random part for
// a table left over by an earlier process that had the same pid.
inline QString UniqueName(const QString &stem)
{
    static std::atomic<int> made{0};
    return QStringLiteral("%1_%2_%3_%4")
        .arg(stem)
        .arg(QCoreApplication::applicationPid())
        .arg(++made)
        .arg(QRandomGenerator::global()->bounded(1000000));
}

inline void ConfigureConnection(TUniConnection &connection, const testenv::MariaDbServer &server)
{
    connection.SetServer(server.host);
    connection.SetPort(server.port);
    connection.SetUsername(server.user);
    connection.SetPassword(server.password);
    connection.SetDatabase(server.database);
}

// What the record loop would have counted and kept of one run.
struct TRunResult : TRejectedRowSink {
    int Read = 0;
    int Converted = 0;
    int Failed = 0;
    QStringList FailedPositions;  // in the order they failed
    QStringList Messages;
    QList<QStringList> BadValues;

    // Every failure message, one a line, for an assertion's explanation.
    std::string MessageText() const { return Messages.join(QStringLiteral("\n")).toStdString(); }

    void RowRejected(const TRejectedRow &row) override
    {
        --Converted;
        ++Failed;
        FailedPositions << row.PositionText;
        Messages << row.Message;
        BadValues << row.Values;
    }
};

// "a|b|c" rows as value lists.
inline QList<QStringList> Split(const QStringList &rows)
{
    QList<QStringList> result;
    for (const QString &row : rows)
        result << row.split(QLatin1Char('|'));
    return result;
}

// Rows "i|r<i>" for i from 1 to count, for an (id int primary key, label varchar) table.
inline QList<QStringList> NumberedRows(int count)
{
    QList<QStringList> rows;
    for (int i = 1; i <= count; ++i)
        rows << QStringList{QString::number(i), QStringLiteral("r%1").arg(i)};
    return rows;
}

// The rows of the first batch of a strategy whose batches span statements, and of the batch after
// one of `rows` rows, when its full batch holds `fullBatch` rows: the batches start short and
// double up to the full batch (rows small enough that no batch is cut by its bytes).
inline int FirstSpanningBatch(int fullBatch)
{
    return std::min(fullBatch, TValuesArrayExecutor::kFirstSpanningBatchRows);
}

inline int NextSpanningBatch(int rows, int fullBatch)
{
    return std::min(fullBatch, 2 * rows);
}

// The rows of each batch such a strategy sends for `rows` rows, the last one holding what is left.
inline std::vector<int> SpanningBatches(int rows, int fullBatch)
{
    std::vector<int> batches;
    for (int size = FirstSpanningBatch(fullBatch); rows > 0; size = NextSpanningBatch(size, fullBatch)) {
        batches.push_back(std::min(size, rows));
        rows -= batches.back();
    }
    return batches;
}

// The rows of such a strategy's batches before its first batch that holds `rows` rows (at most
// `fullBatch`).
inline int RowsBeforeSpanningBatchOf(int rows, int fullBatch)
{
    int before = 0;
    for (int size = FirstSpanningBatch(fullBatch); size < std::min(rows, fullBatch); size = NextSpanningBatch(size, fullBatch))
        before += size;
    return before;
}

// A MySQL writer (or a test's subclass of it, built from args) on connection, writing to the
// table structure describes.
template <class Writer = TMysqlWriter, class... Args>
std::unique_ptr<Writer> MakeWriter(TUniConnection *connection, TTableStruct *structure, Args &&...args)
{
    auto writer = std::make_unique<Writer>(std::forward<Args>(args)...);
    writer->SetConnection(connection);
    writer->SetTableStruct(structure);
    return writer;
}

// The MySQL writer with its strategy given by name, or its own choice when the name is empty.
class TMethodWriter : public TMysqlWriter {
public:
    explicit TMethodWriter(QString method) : FMethod(std::move(method)) {}
    void ChooseWriteMethod() override
    {
        if (FMethod.isEmpty())
            TMysqlWriter::ChooseWriteMethod();
        else
            WriteMethod = FMethod;
    }

private:
    QString FMethod;
};

// A writer whose session can no longer be set up once `Fail` is set: its end fails with an error that
// is neither a refused row nor a lost server, while it still holds rows.
class TEndFailingWriter : public TMethodWriter {
public:
    using TMethodWriter::TMethodWriter;
    bool Fail = false;

protected:
    void EnsureSession() override
    {
        if (Fail)
            throw Exception(QStringLiteral("The session could not be set up"));
        TMethodWriter::EnsureSession();
    }
};

// Runs rows through a writer as the record loop does; `beforeRow` may act between rows.
template <class BeforeRow>
TRunResult RunRows(TDataWriter &writer, const QList<QStringList> &rows, BeforeRow beforeRow)
{
    TRunResult result;
    writer.SetRejectedRowSink(&result);
    writer.BeforeWork();
    for (int r = 0; r < rows.size(); ++r) {
        beforeRow(r);
        ++result.Read;
        const QString position = QStringLiteral("Row: %1").arg(r + 1);
        writer.SetRowPosition(position);
        writer.BeginRecord();
        try {
            for (int c = 0; c < rows[r].size(); ++c)
                writer.SetValue(c, rows[r][c]);
            writer.Write();
            ++result.Converted;
        } catch (const std::exception &error) {
            ++result.Failed;
            result.FailedPositions << position;
            result.Messages << QString::fromUtf8(error.what());
            result.BadValues << rows[r];
        }
    }
    writer.AfterWork();
    writer.SetRejectedRowSink(nullptr);
    return result;
}

inline TRunResult RunRows(TDataWriter &writer, const QList<QStringList> &rows)
{
    return RunRows(writer, rows, [](int) {});
}

class DestinationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_MARIADB_IN(Server);
        RegisterMysqlDBClasses();
        RegisterMysqlConvertClasses();
        Factory = std::make_unique<TDBObjectFactory>(QStringLiteral("Mysql"));
        ConfigureConnection(*Factory->GetConnection(), *Server);
        Factory->GetConnection()->Connect();
        ConvertFactory = std::make_unique<TDBConvertObjectFactory>();
        ConvertFactory->SetConnection(Factory->GetConnection());
        GDestDBObjectFactory = Factory.get();
        GDestConvertObjectFactory = ConvertFactory.get();
        Admin = std::make_unique<TUniConnection>();
        Admin->SetProviderName(QStringLiteral("MySQL"));
        ConfigureConnection(*Admin, *Server);
        Admin->Connect();
    }

    void TearDown() override
    {
        GDestDBObjectFactory = nullptr;
        GDestConvertObjectFactory = nullptr;
        if (!Admin)
            return;
        for (auto it = Tables.crbegin(); it != Tables.crend(); ++it) {
            try {
                Admin->ExecSQL(QStringLiteral("drop table if exists `%1`").arg(*it));
            } catch (const Exception &) {
            }
        }
    }

    // Creates a table named after `stem` from the column text "(...) engine=..."; returns its name.
    QString CreateTable(const QString &stem, const QString &definition)
    {
        const QString name = UniqueName(stem);
        Admin->ExecSQL(QStringLiteral("create table `%1` %2").arg(name, definition));
        Tables << name;
        return name;
    }

    void Exec(const QString &sql) { Admin->ExecSQL(sql); }

    // Every row of the query as "a|b|c" with NULL for null values.
    QStringList Rows(const QString &sql) { return testdb::QueryRows(*Admin, sql); }

    QString Single(const QString &sql) { return Rows(sql).value(0); }

    // Runs rows through writer, killing the server session of connection before each row index
    // in killBefore.
    TRunResult RunRowsKilling(TDataWriter &writer, const QList<QStringList> &rows, TUniConnection *connection,
                              const std::vector<int> &killBefore)
    {
        return RunRows(writer, rows, [&](int r) {
            if (std::find(killBefore.begin(), killBefore.end(), r) != killBefore.end())
                Admin->ExecSQL(QStringLiteral("kill connection %1").arg(connection->ThreadId()));
        });
    }

    // The live structure of a table, as the destination options fill it.
    std::unique_ptr<TDBTableStruct> StructOf(const QString &table, const QString &loadType,
                                             const QString &key = QString())
    {
        auto structure = std::make_unique<TDBTableStruct>();
        structure->SetObjectFactory(Factory.get());
        structure->TableName = table;
        structure->LoadType = loadType;
        structure->KeyField = key;
        structure->FillStruct();
        return structure;
    }

    std::optional<testenv::MariaDbServer> Server;
    std::unique_ptr<TDBObjectFactory> Factory;
    std::unique_ptr<TDBConvertObjectFactory> ConvertFactory;
    std::unique_ptr<TUniConnection> Admin;
    QStringList Tables;
};

}  // namespace writertest
