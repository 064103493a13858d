// A large result in the SQL window costs little more than its bytes: the rows are kept as the
// server sent them and texts are made only for the cells shown. The check compares the process's
// resident memory before and after the run; the limit is far above what the rows need and far
// below what a copy per cell costs, so it holds on a loaded machine and in a sanitizer build.
#include "WindowsFixture.h"
#include "mysql/db/UUniQuery.h"
#include "ui/UQueryGridModel.h"
#include "ui/USqlForm.h"

#include <QFile>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

constexpr int BigRows = 500000;
constexpr qint64 GrowthLimit = 100LL * 1024 * 1024;

// Resident memory of this process in bytes, from the kernel's own count.
qint64 ResidentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : -1;
}

class SqlWindowMemoryTest : public wintest::TDatabaseWindowTest {};

TEST_F(SqlWindowMemoryTest, HalfAMillionRowsOfThreeShortColumnsGrowMemoryByLessThan100MB)
{
    if (IsSkipped() || HasFatalFailure()) return;
    const QString table = Qualified(QStringLiteral("big"));
    Exec({QStringLiteral("create table %1 (id int primary key, name varchar(20), code char(3))").arg(table),
          QStringLiteral("insert into %1 select seq, concat('name ', seq), 'abc' from %2").arg(table, Qualified(QStringLiteral("seq_1_to_%1").arg(BigRows)))});
    ConnectFactory();
    TSqlForm form;
    form.SetFactory(Factory.get());
    form.resize(900, 700);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    // A small run first, so what every run needs once (fonts, the grid's pieces) is in place.
    form.SetSqlText(QStringLiteral("select id, name, code from big where id <= 100"));
    form.Run();
    ASSERT_TRUE(form.GridShown()) << form.InfoText().toStdString();
    QTest::qWait(50);
    const qint64 before = ResidentBytes();
    ASSERT_GT(before, 0);

    form.SetSqlText(QStringLiteral("select id, name, code from big"));
    form.Run();
    ASSERT_TRUE(form.GridShown()) << form.InfoText().toStdString();
    form.Grid()->scrollToBottom();
    QTest::qWait(50);
    const qint64 growth = ResidentBytes() - before;

    EXPECT_EQ(form.GridModel().rowCount(), BigRows);
    EXPECT_TRUE(form.StatusText().startsWith(QStringLiteral("500000 record(s)  "))) << form.StatusText().toStdString();
    EXPECT_EQ(form.GridModel().Text(BigRows - 1, 1), QStringLiteral("name 500000"));
    EXPECT_LT(growth, GrowthLimit) << "grew by " << growth / (1024 * 1024) << " MB";
    RecordProperty("ResidentGrowthMB", static_cast<int>(growth / (1024 * 1024)));
    std::printf("resident memory grew by %lld MB for %d rows\n", static_cast<long long>(growth / (1024 * 1024)), BigRows);

    // Every row is read when the query runs, so the shared connection is free at once.
    EXPECT_EQ(Factory->GetConnection()->ExecSQL(QStringLiteral("update big set code = 'xyz' where id = 1")), 1);
    form.SetSqlText(QStringLiteral("select code from big where id = 1"));
    form.Run();
    ASSERT_TRUE(form.GridShown()) << form.InfoText().toStdString();
    EXPECT_EQ(form.GridModel().Text(0, 0), QStringLiteral("xyz"));
}

}  // namespace
