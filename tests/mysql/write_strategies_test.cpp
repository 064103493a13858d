// The write strategies the MySQL writer never picks by itself ("simple_upsert", "batch_operate",
// "loader"), forced by name and run against the real MariaDB server: rows stored, a refused row
// failing alone with its own values and position, exact numbers, texts that must arrive byte for
// byte, tables without transactions and a connection killed in the middle of a run.
#include "WriterFixtures.h"

#include "mysql/ULoaderExecutor.h"
#include "mysql/UMysqlWriter.h"
#include "mysql/db/ULoadDataBuffer.h"
#include "support/ThrowawayMariaDb.h"

#include <numeric>

using namespace writertest;

namespace {

// The MySQL writer with its strategy given by name instead of chosen by the load type.
class TForcedMethodWriter : public TMysqlWriter {
public:
    explicit TForcedMethodWriter(QString method) : FMethod(std::move(method)) {}
    void ChooseWriteMethod() override { WriteMethod = FMethod; }

private:
    QString FMethod;
};

std::unique_ptr<TForcedMethodWriter> MakeForcedWriter(const QString &method, TUniConnection *connection,
                                                TTableStruct *structure)
{
    return writertest::MakeWriter<TForcedMethodWriter>(connection, structure, method);
}

QString Hex(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toHex().toUpper());
}

// Each strategy with the load type it is tried under ("simple_upsert" needs a key).
struct StrategyCase {
    const char *method;
    const char *loadType;
    const char *key;
};

const std::vector<StrategyCase> kStrategies = {
    {"simple_upsert", "Upsert", "id"},
    {"batch_operate", "Append", ""},
    {"loader", "Append", ""},
};

}  // namespace

class WriteStrategyTest : public DestinationTest {
protected:
    std::unique_ptr<TDBTableStruct> StructFor(const QString &table, const StrategyCase &c)
    {
        return StructOf(table, QString::fromLatin1(c.loadType), QString::fromLatin1(c.key));
    }

    // The writer connection's own status counter (statements it ran of one kind).
    qint64 SessionStatus(const QString &name)
    {
        TUniQuery query(Factory->GetConnection());
        query.SetParamCheck(false);
        query.SetSQL(QStringLiteral("show session status like '%1'").arg(name));
        query.Open();
        return query.Eof() ? -1 : query.Fields(1).AsString().toLongLong();
    }
};

// Enough rows to cross the batches of "batch_operate" (1000), and for the loader its short first
// batches, loaded, then a last batch of three INSERT statements, its load taken back; one name too
// long for its column (in the third statement) fails alone, every other row is stored with its
// exact values.
TEST_F(WriteStrategyTest, StoresRowsAndFailsTheRefusedRowAlone)
{
    // The loader's batches of these six fields, and the rows of the last one.
    const int loadBatch = TLoaderExecutor::MaxRowsPerLoad(6);
    const int lastBatch = 2 * TValuesArrayExecutor::kMaxRowsPerStatement + 2001;
    for (const StrategyCase &c : kStrategies) {
        const QString method = QString::fromLatin1(c.method);
        SCOPED_TRACE(c.method);
        const bool perRow = method == QLatin1String("simple_upsert");
        const bool loader = method == QLatin1String("loader");
        const int count = perRow ? 301 : loader ? RowsBeforeSpanningBatchOf(lastBatch, loadBatch) + lastBatch : 4501;
        const int refused = perRow ? 150 : loader ? count - 1001 : 2700;
        const QString table = CreateTable(QStringLiteral("strat"),
                                          QStringLiteral("(id int primary key, code varchar(10) unique, name "
                                                         "varchar(20) not null, amount decimal(12,2), day date, flag "
                                                         "tinyint(1)) engine=InnoDB"));
        auto structure = StructFor(table, c);
        SetValueOfName(structure->DateFormats, QStringLiteral("day"), QStringLiteral("dd/mm/yyyy"));
        auto writer = MakeForcedWriter(method, Factory->GetConnection(), structure.get());
        QList<QStringList> rows;
        for (int i = 1; i <= count; ++i)
            rows << QStringList{QString::number(i), QStringLiteral("c%1").arg(i),
                                i == refused ? QStringLiteral("a name far too long for it") : QStringLiteral("n%1").arg(i),
                                QStringLiteral("%1.25").arg(i), QStringLiteral("%1/01/2024").arg(i % 28 + 1),
                                QString::number(i % 2)};
        const qint64 loadsBefore = SessionStatus(QStringLiteral("Com_load"));
        const TRunResult result = RunRows(*writer, rows);
        EXPECT_EQ(writer->GetWriteMethod(), method);
        EXPECT_EQ(result.FailedPositions, QStringList{QStringLiteral("Row: %1").arg(refused)})
            << result.MessageText();
        ASSERT_EQ(result.BadValues.size(), 1);
        EXPECT_EQ(result.BadValues[0], rows[refused - 1]);
        EXPECT_TRUE(result.Messages.value(0).contains(QStringLiteral("name"))) << result.Messages.value(0).toStdString();
        EXPECT_EQ(result.Converted, count - 1);
        EXPECT_EQ(result.Converted + result.Failed, result.Read);
        EXPECT_EQ(Single(QStringLiteral("select count(*) from `%1`").arg(table)), QString::number(count - 1));
        EXPECT_EQ(Single(QStringLiteral("select count(*) from `%1` where id = %2").arg(table).arg(refused)),
                  QStringLiteral("0"));
        EXPECT_EQ(Single(QStringLiteral("select * from `%1` where id = 27").arg(table)),
                  QStringLiteral("27|c27|n27|27.25|2024-01-28|1"));
        EXPECT_EQ(Single(QStringLiteral("select * from `%1` where id = %2").arg(table).arg(count)),
                  QStringLiteral("%1|c%1|n%1|%1.25|2024-01-%2|%3")
                      .arg(count)
                      .arg(count % 28 + 1, 2, 10, QLatin1Char('0'))
                      .arg(count % 2));
        if (loader) {
            ASSERT_EQ(SpanningBatches(count, loadBatch).back(), lastBatch);
            EXPECT_EQ(SessionStatus(QStringLiteral("Com_load")) - loadsBefore, qint64(SpanningBatches(count, loadBatch).size()))
                << "one load per batch";
            EXPECT_EQ(writer->WriteCounts()->Text(),
                      QStringLiteral("Stored %1, duplicate keys skipped 0, no row matched 0, refused 1").arg(count - 1));
        }
    }
}

// Keys that are stored already: the plain INSERT of "batch_operate" refuses those rows (each
// alone, the new row is stored); "loader" skips them as "values_array" does; "simple_upsert"
// updates them, and a row equal to the stored one is neither an error nor inserted twice.
TEST_F(WriteStrategyTest, RowsWhoseKeyIsStoredAlready)
{
    struct DuplicateCase {
        StrategyCase strategy;
        QStringList expected;
        QStringList failed;
    };
    const std::vector<DuplicateCase> cases = {
        {kStrategies[0], {"1|a|one", "2|b|two", "3|c|three"}, {}},
        {kStrategies[1], {"1|a|one", "2|b|old", "3|c|three"}, {"Row: 1", "Row: 2"}},
        {kStrategies[2], {"1|a|one", "2|b|old", "3|c|three"}, {}},
    };
    for (const DuplicateCase &c : cases) {
        SCOPED_TRACE(c.strategy.method);
        const QString table = CreateTable(QStringLiteral("dup"),
                                          QStringLiteral("(id int primary key, code varchar(10), name varchar(20)) "
                                                         "engine=InnoDB"));
        Exec(QStringLiteral("insert into `%1` values (1, 'a', 'one'), (2, 'b', 'old')").arg(table));
        auto structure = StructFor(table, c.strategy);
        auto writer = MakeForcedWriter(QString::fromLatin1(c.strategy.method), Factory->GetConnection(), structure.get());
        const TRunResult result = RunRows(*writer, Split({"1|a|one", "2|b|two", "3|c|three"}));
        QStringList failed = result.FailedPositions;
        failed.sort();
        EXPECT_EQ(failed, c.failed) << result.MessageText();
        EXPECT_EQ(result.Converted + result.Failed, result.Read);
        EXPECT_EQ(Rows(QStringLiteral("select * from `%1` order by id").arg(table)), c.expected);
    }
}

// Big integers and decimals arrive exactly; a boolean reads from its words or an integer, and
// one that cannot be read fails its row.
TEST_F(WriteStrategyTest, NumbersAndBooleansArriveExactly)
{
    for (const StrategyCase &c : kStrategies) {
        SCOPED_TRACE(c.method);
        const QString table = CreateTable(QStringLiteral("exact"),
                                          QStringLiteral("(id int primary key, big bigint, ubig bigint unsigned, "
                                                         "amount decimal(30,10), flag tinyint(1)) engine=InnoDB"));
        auto structure = StructFor(table, c);
        auto writer = MakeForcedWriter(QString::fromLatin1(c.method), Factory->GetConnection(), structure.get());
        const TRunResult result = RunRows(
            *writer, Split({"1|9007199254740993|18446744073709551615|12345678901234567890.1234567891|1",
                            "2|-9223372036854775808|0|-0.0000000001|0", "3|5|5|5|maybe", "4|7|7|7|-1"}));
        EXPECT_EQ(result.FailedPositions, QStringList{QStringLiteral("Row: 3")})
            << result.MessageText();
        EXPECT_EQ(result.Converted + result.Failed, result.Read);
        EXPECT_EQ(Rows(QStringLiteral("select * from `%1` order by id").arg(table)),
                  (QStringList{QStringLiteral("1|9007199254740993|18446744073709551615|12345678901234567890.1234567891|1"),
                               QStringLiteral("2|-9223372036854775808|0|-0.0000000001|0"),
                               QStringLiteral("4|7|7|7.0000000000|-1")}));
    }
}

// Texts with the characters the loader's data format uses for itself, and characters SQL text
// quotes, arrive byte for byte through every strategy, also when the session does not read
// backslashes as escapes.
TEST_F(WriteStrategyTest, TextsArriveByteForByte)
{
    const QStringList texts = {
        QStringLiteral("tab\there"),   QStringLiteral("two\nlines"),  QStringLiteral("crlf\r\nend"),
        QStringLiteral("back\\slash"), QStringLiteral("\\N"),         QStringLiteral("NULL"),
        QString(),                     QStringLiteral("trailing\\"),  QStringLiteral("it's \"quoted\""),
        QStringLiteral("ünïcödé € 😀"), QStringLiteral("nul") + QChar(0) + QStringLiteral("byte"),
        QStringLiteral("\\t\\n\\0 seen as text"),
    };
    for (const char *mode : {"", "NO_BACKSLASH_ESCAPES"}) {
        for (const StrategyCase &c : kStrategies) {
            SCOPED_TRACE(std::string(c.method) + " sql_mode='" + mode + "'");
            const QString table = CreateTable(QStringLiteral("texts"),
                                              QStringLiteral("(id int primary key, label varchar(40)) engine=InnoDB "
                                                             "character set utf8mb4"));
            TUniConnection *connection = Factory->GetConnection();
            connection->ExecSQL(QStringLiteral("set SESSION sql_mode = '%1'").arg(QLatin1String(mode)));
            auto structure = StructFor(table, c);
            auto writer = MakeForcedWriter(QString::fromLatin1(c.method), connection, structure.get());
            QList<QStringList> rows;
            for (int i = 0; i < texts.size(); ++i)
                rows << QStringList{QString::number(i + 1), texts[i]};
            rows << QStringList{QStringLiteral("100"), QStringLiteral("null")};
            const TRunResult result = RunRows(*writer, rows);
            EXPECT_EQ(result.Failed, 0) << result.MessageText();
            QStringList expected;
            for (int i = 0; i < texts.size(); ++i)
                expected << QStringLiteral("%1|%2").arg(i + 1).arg(Hex(texts[i]));
            expected << QStringLiteral("100|NULL");
            EXPECT_EQ(Rows(QStringLiteral("select id, hex(label) from `%1` order by id").arg(table)), expected);
            connection->ExecSQL(QStringLiteral("set SESSION sql_mode = DEFAULT"));
        }
    }
}

// Without transactions every row is a statement of its own: the refused row takes no other
// with it.
TEST_F(WriteStrategyTest, TableWithoutTransactions)
{
    for (const StrategyCase &c : kStrategies) {
        SCOPED_TRACE(c.method);
        const QString table = CreateTable(QStringLiteral("myisam"),
                                          QStringLiteral("(id int primary key, label varchar(3)) engine=MyISAM"));
        auto structure = StructFor(table, c);
        auto writer = MakeForcedWriter(QString::fromLatin1(c.method), Factory->GetConnection(), structure.get());
        const TRunResult result = RunRows(*writer, Split({"1|a", "2|long", "3|c"}));
        EXPECT_EQ(result.FailedPositions, QStringList{QStringLiteral("Row: 2")});
        EXPECT_EQ(result.BadValues.value(0), (QStringList{QStringLiteral("2"), QStringLiteral("long")}));
        EXPECT_EQ(Rows(QStringLiteral("select * from `%1` order by id").arg(table)),
                  (QStringList{QStringLiteral("1|a"), QStringLiteral("3|c")}));
    }
}

// Killing the writer's connection in the middle of a run: every row is stored exactly once,
// rows the server rolled back are written again, and the counts add up.
TEST_F(WriteStrategyTest, KilledConnectionLosesAndDuplicatesNoRow)
{
    for (const StrategyCase &c : kStrategies) {
        SCOPED_TRACE(c.method);
        const bool perRow = std::string_view(c.method) == "simple_upsert";
        const bool loader = std::string_view(c.method) == "loader";
        // Each kill after the writer has reconnected since the one before: the loader's batches
        // grow to a load's rows (`load`), one batch still on the server while the next is filled.
        const int load = TLoaderExecutor::MaxRowsPerLoad(2);
        const int count = perRow ? 200 : loader ? load * 16 / 5 : 6000;
        const std::vector<int> killBefore = perRow   ? std::vector<int>{50, 120}
                                            : loader ? std::vector<int>{load * 3 / 10, load * 38 / 25, load * 63 / 25}
                                                     : std::vector<int>{1500, 2600, 4100};
        const QString table = CreateTable(QStringLiteral("kill"),
                                          QStringLiteral("(id int primary key, label varchar(10)) engine=InnoDB"));
        auto structure = StructFor(table, c);
        TUniConnection *connection = Factory->GetConnection();
        auto writer = MakeForcedWriter(QString::fromLatin1(c.method), connection, structure.get());
        const TRunResult result = RunRowsKilling(*writer, NumberedRows(count), connection, killBefore);
        EXPECT_EQ(result.Failed, 0) << result.MessageText();
        EXPECT_EQ(result.Converted + result.Failed, result.Read);
        EXPECT_EQ(Single(QStringLiteral("select count(distinct id) from `%1`").arg(table)), QString::number(count));
        EXPECT_EQ(Single(QStringLiteral("select count(*) from `%1`").arg(table)), QString::number(count));
    }
}

// Rows the loads keep warning about (a decimal rounded, which the INSERT stores the same): after
// a few batches taken back the loader sends the INSERT straight away, and every row is stored.
TEST_F(WriteStrategyTest, LoaderStopsLoadingRowsThatKeepWarning)
{
    const QString table =
        CreateTable(QStringLiteral("rounded"), QStringLiteral("(id int primary key, amount decimal(8,2)) engine=InnoDB"));
    auto structure = StructOf(table, QStringLiteral("Append"));
    auto writer = MakeForcedWriter(QStringLiteral("loader"), Factory->GetConnection(), structure.get());
    // The batches taken back, the loader's first ones, then two statements' rows that go as the
    // INSERT straight away.
    const int load = TLoaderExecutor::MaxRowsPerLoad(2);
    const int perStatement = TValuesArrayExecutor::kMaxRowsPerStatement;
    const std::vector<int> batches = SpanningBatches(TLoaderExecutor::kTakenBackBeforeStop * load, load);
    const int count =
        std::accumulate(batches.begin(), batches.begin() + TLoaderExecutor::kTakenBackBeforeStop, 0) + 2 * perStatement;
    QList<QStringList> rows;
    for (int i = 1; i <= count; ++i)
        rows << QStringList{QString::number(i), QStringLiteral("%1.125").arg(i % 1000)};
    const qint64 loadsBefore = SessionStatus(QStringLiteral("Com_load"));
    const TRunResult result = RunRows(*writer, rows);
    EXPECT_EQ(result.Failed, 0) << result.MessageText();
    EXPECT_EQ(SessionStatus(QStringLiteral("Com_load")) - loadsBefore, TLoaderExecutor::kTakenBackBeforeStop);
    EXPECT_EQ(Single(QStringLiteral("select count(*) from `%1`").arg(table)), QString::number(count));
    EXPECT_EQ(Single(QStringLiteral("select amount from `%1` where id = 7").arg(table)), QStringLiteral("7.13"));
}

// A batch whose load is taken back (here for a key its own earlier row stored) goes as several
// INSERT statements in its one transaction: the later statement sees the rows of the earlier one,
// so the repeated key is skipped as one statement would skip it, and the counts are exact. The
// short batches before it are loaded.
TEST_F(WriteStrategyTest, LoaderBatchTakenBackGoesAsSeveralStatements)
{
    const QString table =
        CreateTable(QStringLiteral("spans"), QStringLiteral("(id int primary key, label varchar(10)) engine=InnoDB"));
    auto structure = StructOf(table, QStringLiteral("Append"));
    auto writer = MakeForcedWriter(QStringLiteral("loader"), Factory->GetConnection(), structure.get());
    const int perStatement = TValuesArrayExecutor::kMaxRowsPerStatement;
    const int loadBatch = TLoaderExecutor::MaxRowsPerLoad(2);
    const int lastBatch = 2 * perStatement + 2001;
    const int before = RowsBeforeSpanningBatchOf(lastBatch, loadBatch);
    const int count = before + lastBatch;
    ASSERT_EQ(SpanningBatches(count, loadBatch).back(), lastBatch);
    // The third row of the last batch, in its first statement, comes again in its third.
    const QString repeated = QString::number(before + 3);
    QList<QStringList> rows = NumberedRows(count);
    rows[count - 1001] = QStringList{repeated, QStringLiteral("again")};
    const qint64 loadsBefore = SessionStatus(QStringLiteral("Com_load"));
    const qint64 executesBefore = SessionStatus(QStringLiteral("Com_stmt_execute"));
    const TRunResult result = RunRows(*writer, rows);
    EXPECT_EQ(result.Failed, 0) << result.MessageText();
    EXPECT_EQ(writer->WriteCounts()->Text(),
              QStringLiteral("Stored %1, duplicate keys skipped 1, no row matched 0, refused 0").arg(count - 1));
    EXPECT_EQ(SessionStatus(QStringLiteral("Com_load")) - loadsBefore, qint64(SpanningBatches(count, loadBatch).size()));
    // Three statements, and no statement per row: the writer's own few prepared queries aside.
    EXPECT_LT(SessionStatus(QStringLiteral("Com_stmt_execute")) - executesBefore, 10);
    EXPECT_EQ(Single(QStringLiteral("select label from `%1` where id = %2").arg(table, repeated)), QStringLiteral("r") + repeated);
    EXPECT_EQ(Single(QStringLiteral("select count(*) from `%1`").arg(table)), QString::number(count - 1));
}

// A server that does not take local data (the default of MySQL 8): the loader's rows go as the
// INSERT, with the same failures and counts, after one refused load.
TEST_F(WriteStrategyTest, LoaderOnAServerWithoutLocalData)
{
    testenv::TThrowawayMariaDb own;
    RONDELO_REQUIRE_OWN_MARIADB(own);
    TUniConnection *connection = Factory->GetConnection();
    connection->Disconnect();
    ConfigureConnection(*connection, own.Server());
    connection->Connect();
    connection->ExecSQL(QStringLiteral("set global local_infile = 0"));
    connection->ExecSQL(QStringLiteral("create table noload (id int primary key, label varchar(6)) engine=InnoDB"));
    connection->ExecSQL(QStringLiteral("insert into noload values (2, 'old')"));
    auto structure = StructOf(QStringLiteral("noload"), QStringLiteral("Append"));
    auto writer = MakeForcedWriter(QStringLiteral("loader"), connection, structure.get());
    QList<QStringList> rows = NumberedRows(6000);
    rows[4499][1] = QStringLiteral("too long");
    const TRunResult result = RunRows(*writer, rows);
    EXPECT_EQ(result.FailedPositions, QStringList{QStringLiteral("Row: 4500")}) << result.MessageText();
    EXPECT_EQ(writer->WriteCounts()->Text(), QStringLiteral("Stored 5998, duplicate keys skipped 1, no row matched 0, refused 1"));
    EXPECT_EQ(SessionStatus(QStringLiteral("Com_load")), 1);
    EXPECT_EQ(testdb::QueryRows(*connection, QStringLiteral("select count(*), max(label) from noload")),
              QStringList{QStringLiteral("5999|r999")});
    connection->Disconnect();
}

// The loader's data layout: separators and escapes inside values are escaped, NULL is \N.
TEST(LoadDataBufferTest, EscapesEveryCharacterTheLayoutUses)
{
    struct Case {
        QByteArray value;
        QByteArray written;
    };
    const std::vector<Case> cases = {
        {"plain", "plain"},
        {"a\tb", "a\\tb"},
        {"a\nb\r", "a\\nb\\r"},
        {"c:\\dir\\", "c:\\\\dir\\\\"},
        {QByteArray("x\0y", 3), "x\\0y"},
        {"\\N", "\\\\N"},
        {"", ""},
    };
    for (const Case &c : cases) {
        TLoadDataBuffer buffer;
        buffer.AppendBytes(c.value);
        buffer.AppendNull();
        buffer.AppendInteger(-42);
        buffer.EndRow();
        EXPECT_EQ(buffer.Data().toByteArray(), c.written + "\t\\N\t-42\n") << c.value.toStdString();
    }
}
