// The table writer against the real MariaDB server: load types, rows the server refuses, the
// multi-row path and its row-by-row replay, clearing for "Replace", lost connections, exact numbers.
#include "WriterFixtures.h"

#include "frame/LoopFixtures.h"
#include "mysql/UBoundRowsExecutor.h"
#include "mysql/ULoaderExecutor.h"
#include "mysql/UMysqlWriter.h"
#include "mysql/UValuesArrayExecutor.h"

#include <QThread>
#include <functional>

using namespace writertest;

class TableWriterTest : public DestinationTest {};

namespace {
// Each refused row failed alone: its position is one of the refused rows and its bad values are
// that row's own texts.
void ExpectEachRefusedRowAlone(const TRunResult &result, const QList<QStringList> &rows, const QSet<int> &refused)
{
    for (int i = 0; i < result.FailedPositions.size(); ++i) {
        const int row = result.FailedPositions[i].mid(QStringLiteral("Row: ").size()).toInt();
        EXPECT_TRUE(refused.contains(row)) << result.FailedPositions[i].toStdString();
        EXPECT_EQ(result.BadValues[i], rows[row - 1]);
    }
}
}

// One table with a primary key, a unique key and a NOT NULL column, loaded with each load type.
struct LoadTypeCase {
    const char *loadType;
    const char *key;
    QStringList rows;            // id|code|name|amount
    QStringList expected;        // table content ordered by id
    QStringList failed;          // positions of failing rows
};

TEST_F(TableWriterTest, EachLoadTypeOnKeysAndNotNull)
{
    const std::vector<LoadTypeCase> cases = {
        // Duplicates of the primary and the unique key are skipped; a NULL name fails its row only.
        {"Append", "",
         {"1|x1|dup of id|1", "2|b|two|2.50", "3|a|dup of code|3", "4|d|null|4", "5|e|five|1,234.5"},
         {"1|a|one|1.00", "2|b|two|2.50", "5|e|five|1234.50"},
         {"Row: 4"}},
        {"Replace", "",
         {"7|g|seven|7", "8|h|eight|", "9|i|null|9"},
         {"7|g|seven|7.00", "8|h|eight|NULL"},
         {"Row: 3"}},
        // A key that matches no row changes nothing and is no error.
        {"Update", "id",
         {"1|a|uno|10", "99|zz|nobody|0", "1|a|null|1"},
         {"1|a|uno|10.00"},
         {"Row: 3"}},
        {"Upsert", "id",
         {"1|a|uno|10", "2|b|two|2", "2|b|deux|3", "3|c|null|3"},
         {"1|a|uno|10.00", "2|b|deux|3.00"},
         {"Row: 4"}},
    };
    for (const LoadTypeCase &c : cases) {
        SCOPED_TRACE(c.loadType);
        const QString table = CreateTable(
            QStringLiteral("lt"), QStringLiteral("(id int primary key, code varchar(10) unique, name varchar(20) not "
                                                 "null, amount decimal(12,2)) engine=InnoDB"));
        Exec(QStringLiteral("insert into `%1` values (1, 'a', 'one', 1)").arg(table));
        auto structure = StructOf(table, QString::fromLatin1(c.loadType), QString::fromLatin1(c.key));
        auto writer = MakeWriter(Factory->GetConnection(), structure.get());
        const TRunResult result = RunRows(*writer, Split(c.rows));
        EXPECT_EQ(Rows(QStringLiteral("select * from `%1` order by id").arg(table)), c.expected);
        EXPECT_EQ(result.FailedPositions, c.failed) << result.MessageText();
        EXPECT_EQ(result.Converted + result.Failed, result.Read);
    }
}

TEST_F(TableWriterTest, OneRefusedRowOfAThousandLeavesTheOthersStored)
{
    const QString table = CreateTable(QStringLiteral("big"),
                                      QStringLiteral("(id int primary key, label varchar(8), qty int, "
                                                     "created date) engine=InnoDB"));
    auto structure = StructOf(table, QStringLiteral("Append"));
    SetValueOfName(structure->DateFormats, QStringLiteral("created"), QStringLiteral("yyyy-mm-dd"));
    auto writer = MakeWriter(Factory->GetConnection(), structure.get());
    QList<QStringList> rows;
    for (int i = 1; i <= 1001; ++i)
        rows << QStringList{QString::number(i), i == 700 ? QStringLiteral("far too long") : QStringLiteral("ok"),
                            QString::number(i * 3), QStringLiteral("2024-02-%1").arg(i % 28 + 1, 2, 10, QLatin1Char('0'))};
    const TRunResult result = RunRows(*writer, rows);
    EXPECT_EQ(Single(QStringLiteral("select count(*) from `%1`").arg(table)), QStringLiteral("1000"));
    EXPECT_EQ(Single(QStringLiteral("select count(*) from `%1` where id = 700").arg(table)), QStringLiteral("0"));
    EXPECT_EQ(result.FailedPositions, QStringList{QStringLiteral("Row: 700")});
    ASSERT_EQ(result.BadValues.size(), 1);
    EXPECT_EQ(result.BadValues[0].value(1), QStringLiteral("far too long"));
    EXPECT_EQ(result.Converted, 1000);
    EXPECT_EQ(writer->GetWriteMethod(), QStringLiteral("loader"));
    EXPECT_EQ(Single(QStringLiteral("select created from `%1` where id = 27").arg(table)), QStringLiteral("2024-02-28"));
}

// "Append" and "Replace" go through the loader, except into a table that generates auto-increment
// ids (a load taken back would have used some up) and a table with a binary large object.
TEST_F(TableWriterTest, AppendAndReplaceLoadUnlessTheTableGeneratesIds)
{
    struct ChoiceCase {
        const char *definition;
        const char *loadType;
        QStringList rows;
        const char *method;
    };
    const std::vector<ChoiceCase> cases = {
        {"(id int primary key, label varchar(5))", "Append", {"5|a", "6|b"}, "loader"},
        {"(id int primary key, label varchar(5))", "Replace", {"5|a", "6|b"}, "loader"},
        {"(id int, label varchar(5))", "Append", {"5|a", "6|b"}, "loader"},
        {"(id int auto_increment primary key, label varchar(5))", "Append", {"5|a", "6|b"}, "values_array"},
        {"(n int auto_increment primary key, id int, label varchar(5))", "Append", {"null|5|a", "null|6|b"},
         "values_array"},
        {"(id int primary key, label varchar(5), data blob)", "Append", {"5|a|x", "6|b|y"}, "one_by_one"},
    };
    for (const ChoiceCase &c : cases) {
        SCOPED_TRACE(std::string(c.definition) + " " + c.loadType);
        const QString table = CreateTable(QStringLiteral("choice"), QString::fromLatin1(c.definition) +
                                                                        QStringLiteral(" engine=InnoDB"));
        auto structure = StructOf(table, QString::fromLatin1(c.loadType));
        auto writer = MakeWriter(Factory->GetConnection(), structure.get());
        const TRunResult result = RunRows(*writer, Split(c.rows));
        EXPECT_EQ(writer->GetWriteMethod().toStdString(), c.method);
        EXPECT_EQ(result.Failed, 0) << result.MessageText();
        EXPECT_EQ(Single(QStringLiteral("select group_concat(id, label order by id) from `%1`").arg(table)),
                  QStringLiteral("5a,6b"));
    }
}

// Spreadsheets count a 29 February 1900 and show bare times on day 0 of January 1900; no calendar
// has either day, so their rows fail instead of landing a day off or as a zero date.
TEST_F(TableWriterTest, DatesOnlySpreadsheetsCountFailTheirRows)
{
    const QString table = CreateTable(QStringLiteral("leap"), QStringLiteral("(id int, shown date, serial date) engine=InnoDB"));
    auto structure = StructOf(table, QStringLiteral("Append"));
    SetValueOfName(structure->DateFormats, QStringLiteral("shown"), QStringLiteral("dd/mm/yyyy"));
    SetValueOfName(structure->DateFormats, QStringLiteral("serial"), QStringLiteral("Excel Date"));
    auto writer = MakeWriter(Factory->GetConnection(), structure.get());
    const TRunResult result = RunRows(*writer, Split({"1|14/02/1900|45", "2|29/02/1900|59", "3|00/01/1900|61",
                                                      "4|28/02/1900|60", "5|01/03/1900|61"}));
    // Row 4 fails while its values are set, rows 2 and 3 when the server refuses them.
    QStringList failed = result.FailedPositions;
    failed.sort();
    EXPECT_EQ(failed, (QStringList{QStringLiteral("Row: 2"), QStringLiteral("Row: 3"), QStringLiteral("Row: 4")}))
        << result.MessageText();
    EXPECT_EQ(Rows(QStringLiteral("select * from `%1` order by id").arg(table)),
              (QStringList{QStringLiteral("1|1900-02-14|1900-02-14"), QStringLiteral("5|1900-03-01|1900-03-01")}));
}

// The writer's session is strict even on a server (or session) that is not: a value the server
// would cut with a warning fails its row. The session's own mode is back afterwards.
TEST_F(TableWriterTest, NonStrictSessionStillRefusesTruncation)
{
    const QString table = CreateTable(QStringLiteral("strict"), QStringLiteral("(id int, label varchar(3)) engine=InnoDB"));
    TUniConnection *connection = Factory->GetConnection();
    connection->ExecSQL(QStringLiteral("set SESSION sql_mode = ''"));
    auto structure = StructOf(table, QStringLiteral("Append"));
    auto writer = MakeWriter(connection, structure.get());
    const TRunResult result = RunRows(*writer, Split({"1|abc", "2|abcd", "3|xyz"}));
    EXPECT_EQ(result.FailedPositions, QStringList{QStringLiteral("Row: 2")});
    EXPECT_EQ(Rows(QStringLiteral("select * from `%1` order by id").arg(table)),
              (QStringList{QStringLiteral("1|abc"), QStringLiteral("3|xyz")}));
    TUniQuery mode(connection);
    mode.SetSQL(QStringLiteral("select @@SESSION.sql_mode"));
    mode.Open();
    EXPECT_EQ(mode.Fields(0).AsString(), QString());
}

TEST_F(TableWriterTest, ReplaceOnAReferencedTableFallsBackToDelete)
{
    const QString parent = CreateTable(QStringLiteral("parent"), QStringLiteral("(id int primary key) engine=InnoDB"));
    const QString child = CreateTable(QStringLiteral("child"),
                                      QStringLiteral("(id int, parent_id int, foreign key (parent_id) references `%1`(id)"
                                                     ") engine=InnoDB")
                                          .arg(parent));
    Exec(QStringLiteral("insert into `%1` values (1), (2)").arg(parent));
    auto structure = StructOf(parent, QStringLiteral("Replace"));
    auto writer = MakeWriter(Factory->GetConnection(), structure.get());
    const TRunResult result = RunRows(*writer, Split({"5", "6"}));
    EXPECT_EQ(result.Failed, 0) << result.MessageText();
    EXPECT_EQ(Rows(QStringLiteral("select id from `%1` order by id").arg(parent)),
              (QStringList{QStringLiteral("5"), QStringLiteral("6")}));
    (void)child;
}

TEST_F(TableWriterTest, ReplaceThatCannotEmptyTheTableStopsBeforeAnyRow)
{
    const QString parent = CreateTable(QStringLiteral("rparent"), QStringLiteral("(id int primary key) engine=InnoDB"));
    const QString child = CreateTable(QStringLiteral("rchild"),
                                      QStringLiteral("(parent_id int, foreign key (parent_id) references `%1`(id)) "
                                                     "engine=InnoDB")
                                          .arg(parent));
    Exec(QStringLiteral("insert into `%1` values (1)").arg(parent));
    Exec(QStringLiteral("insert into `%1` values (1)").arg(child));
    auto structure = StructOf(parent, QStringLiteral("Replace"));
    auto writer = MakeWriter(Factory->GetConnection(), structure.get());
    try {
        writer->BeforeWork();
        FAIL() << "a table whose rows are referenced cannot be emptied";
    } catch (const Exception &error) {
        EXPECT_TRUE(error.Message().startsWith(QStringLiteral("delete from ")));
        EXPECT_TRUE(error.Message().contains(QStringLiteral("foreign key"), Qt::CaseInsensitive));
    }
    EXPECT_EQ(Single(QStringLiteral("select count(*) from `%1`").arg(parent)), QStringLiteral("1"));
}

// The key column first, in the middle and last of the field list.
TEST_F(TableWriterTest, UpsertWithTheKeyInAnyPosition)
{
    const std::vector<std::pair<QString, QString>> layouts = {
        {QStringLiteral("(k int primary key, a varchar(5), b int)"), QStringLiteral("k|a|b")},
        {QStringLiteral("(a varchar(5), k int primary key, b int)"), QStringLiteral("a|k|b")},
        {QStringLiteral("(a varchar(5), b int, k int primary key)"), QStringLiteral("a|b|k")},
    };
    for (const auto &[definition, order] : layouts) {
        // In batches as the writer chooses, and one statement per row.
        for (const QString &method : {QString(), QStringLiteral("one_by_one")}) {
            SCOPED_TRACE(order.toStdString() + " " + method.toStdString());
            const QString table = CreateTable(QStringLiteral("ups"), definition + QStringLiteral(" engine=InnoDB"));
            const QStringList columns = order.split(QLatin1Char('|'));
            auto row = [&](const QString &k, const QString &a, const QString &b) {
                QStringList values;
                for (const QString &column : columns)
                    values << (column == QLatin1String("k") ? k : column == QLatin1String("a") ? a : b);
                return values;
            };
            Exec(QStringLiteral("insert into `%1` (k, a, b) values (1, 'old', 10)").arg(table));
            auto structure = StructOf(table, QStringLiteral("Upsert"), QStringLiteral("k"));
            auto writer = MakeWriter<TMethodWriter>(Factory->GetConnection(), structure.get(), method);
            const TRunResult result =
                RunRows(*writer, {row("1", "new", "11"), row("2", "two", "20"), row("3", "toolong", "30")});
            EXPECT_EQ(Rows(QStringLiteral("select k, a, b from `%1` order by k").arg(table)),
                      (QStringList{QStringLiteral("1|new|11"), QStringLiteral("2|two|20")}));
            EXPECT_EQ(result.FailedPositions, QStringList{QStringLiteral("Row: 3")});
            EXPECT_EQ(writer->GetWriteMethod().toStdString(), method.isEmpty() ? "batch_upsert" : "one_by_one");
        }
    }
}

// Killing the writer's connection in the middle of a run: after it every source row is in the
// table exactly once or among the failed rows, and the counts add up.
TEST_F(TableWriterTest, KilledConnectionLosesAndDuplicatesNoRow)
{
    struct KillCase {
        const char *loadType;
        const char *method;  // empty: the writer's own choice
        int rows;
        std::vector<int> killBefore;  // row indexes before which the connection is killed
    };
    // Append goes through the loader: its batches grow to `load` rows.
    const int load = TLoaderExecutor::MaxRowsPerLoad(2);
    const std::vector<KillCase> cases = {
        {"Append", "", load * 12 / 5, {load / 2, load * 7 / 5}},  // between and inside batches
        {"Upsert", "", 12000, {2500, 7000}},            // between and inside batches
        {"Upsert", "one_by_one", 300, {30, 125, 260}},  // inside transactions of one-row statements
    };
    for (const KillCase &c : cases) {
        SCOPED_TRACE(std::string(c.loadType) + " " + c.method);
        const QString table = CreateTable(QStringLiteral("kill"),
                                          QStringLiteral("(id int primary key, label varchar(10)) engine=InnoDB"));
        auto structure = StructOf(table, QString::fromLatin1(c.loadType), QStringLiteral("id"));
        TUniConnection *connection = Factory->GetConnection();
        auto writer = MakeWriter<TMethodWriter>(connection, structure.get(), QString::fromLatin1(c.method));
        const TRunResult result = RunRowsKilling(*writer, NumberedRows(c.rows), connection, c.killBefore);
        EXPECT_EQ(result.Converted + result.Failed, result.Read);
        const QStringList stored = Rows(QStringLiteral("select id from `%1` order by id").arg(table));
        EXPECT_EQ(Single(QStringLiteral("select count(distinct id) from `%1`").arg(table)), QString::number(stored.size()));
        EXPECT_EQ(stored.size(), result.Converted);
        QSet<QString> storedIds(stored.begin(), stored.end());
        for (const QStringList &bad : result.BadValues)
            EXPECT_FALSE(storedIds.contains(bad.value(0))) << "row stored and failed: " << bad.value(0).toStdString();
        EXPECT_EQ(stored.size() + result.BadValues.size(), c.rows);
        // Rows lost with a rolled-back transaction were written again, not reported.
        EXPECT_EQ(result.Failed, 0) << result.MessageText();
    }
}

// Row by row, the writer's session may be gone before the next row is even sent: closed, opened
// again by another user of the connection, or killed by the server and noticed by a statement
// of someone else. The uncommitted rows of the lost transaction go once more, and the row being
// written goes with them with its own values: each source row is in the table once, as it was
// read, and a row the server refuses at that moment fails alone.
TEST_F(TableWriterTest, RowWrittenAfterTheSessionWentIsStoredWithTheRowsSentAgain)
{
    using TEndSession = std::function<void(TUniConnection &)>;
    struct SessionEnd {
        const char *label;
        TEndSession end;
    };
    const std::vector<SessionEnd> ends = {
        {"closed", [](TUniConnection &connection) { connection.Disconnect(); }},
        {"opened again",
         [](TUniConnection &connection) {
             connection.Disconnect();
             connection.Connect();
         }},
        {"killed and noticed",
         [this](TUniConnection &connection) {
             Exec(QStringLiteral("kill connection %1").arg(connection.ThreadId()));
             EXPECT_THROW(connection.ExecSQL(QStringLiteral("do 1")), EDatabaseError);
         }},
    };
    const int count = 300;
    // Transactions of 50 rows: 30, 25 and 10 rows uncommitted, and one before none is.
    const std::vector<int> endBefore = {30, 50, 125, 260};
    const int refused = 125;  // this row's label is too long for its column
    for (const char *loadType : {"Append", "Upsert", "Update"}) {
        for (const SessionEnd &sessionEnd : ends) {
            SCOPED_TRACE(std::string(loadType) + ", session " + sessionEnd.label);
            const bool update = std::string_view(loadType) == "Update";
            const QString table = CreateTable(QStringLiteral("gone"),
                                              QStringLiteral("(id int primary key, label varchar(10)) engine=InnoDB"));
            if (update)
                Exec(QStringLiteral("insert into `%1` select seq, 'old' from seq_1_to_%2").arg(table).arg(count));
            QList<QStringList> rows = NumberedRows(count);
            rows[refused][1] = QStringLiteral("far too long a label");
            QStringList expected;
            for (int i = 1; i <= count; ++i) {
                if (i != refused + 1)
                    expected << QStringLiteral("%1|r%1").arg(i);
                else if (update)
                    expected << QStringLiteral("%1|old").arg(i);
            }
            auto structure = StructOf(table, QString::fromLatin1(loadType), QStringLiteral("id"));
            TUniConnection *connection = Factory->GetConnection();
            auto writer = MakeWriter<TMethodWriter>(connection, structure.get(), QStringLiteral("one_by_one"));
            const TRunResult result = RunRows(*writer, rows, [&](int r) {
                if (std::find(endBefore.begin(), endBefore.end(), r) != endBefore.end())
                    sessionEnd.end(*connection);
            });
            // One line a row, so a failure shows only the rows that differ.
            const QStringList stored = Rows(QStringLiteral("select id, label from `%1` order by id").arg(table));
            EXPECT_EQ(stored.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
            EXPECT_EQ(result.FailedPositions, QStringList{QStringLiteral("Row: %1").arg(refused + 1)})
                << result.MessageText();
            EXPECT_EQ(result.BadValues.value(0), rows[refused]);
            EXPECT_EQ(result.Converted, count - 1);
            // The record loop, not the writer, counts a row whose own Write failed.
            EXPECT_EQ(writer->WriteCounts()->Text(),
                      QStringLiteral("Stored %1, duplicate keys skipped 0, no row matched 0, refused 0")
                          .arg(count - 1));
        }
    }
}

TEST_F(TableWriterTest, BigIntegersAndDecimalsArriveExactly)
{
    const QString table = CreateTable(QStringLiteral("exact"),
                                      QStringLiteral("(id int, big bigint, ubig bigint unsigned, amount decimal(30,10), "
                                                     "small int) engine=InnoDB"));
    auto structure = StructOf(table, QStringLiteral("Append"));
    auto writer = MakeWriter(Factory->GetConnection(), structure.get());
    const TRunResult result = RunRows(
        *writer, Split({"1|9007199254740993|18446744073709551615|12345678901234567890.1234567891|12345678901",
                        "2|-9223372036854775808|0|-0.0000000001|-5",
                        "3|abc|1|2|3"}));
    EXPECT_EQ(Rows(QStringLiteral("select * from `%1` order by id").arg(table)),
              (QStringList{QStringLiteral("2|-9223372036854775808|0|-0.0000000001|-5")}))
        << "an int column cannot hold 12345678901 and a bigint cannot hold abc";
    QStringList failed = result.FailedPositions;
    failed.sort();
    EXPECT_EQ(failed, (QStringList{QStringLiteral("Row: 1"), QStringLiteral("Row: 3")}));

    Exec(QStringLiteral("alter table `%1` modify small bigint").arg(table));
    auto wider = StructOf(table, QStringLiteral("Append"));
    auto again = MakeWriter(Factory->GetConnection(), wider.get());
    RunRows(*again, Split({"1|9007199254740993|18446744073709551615|12345678901234567890.1234567891|12345678901"}));
    EXPECT_EQ(Single(QStringLiteral("select * from `%1` where id = 1").arg(table)),
              QStringLiteral("1|9007199254740993|18446744073709551615|12345678901234567890.1234567891|12345678901"));
}

// A table without transactions gets one statement per row, so a refused row takes no other row
// with it and nothing is held back.
TEST_F(TableWriterTest, TableWithoutTransactionsIsWrittenRowByRow)
{
    const QString table = CreateTable(QStringLiteral("myisam"),
                                      QStringLiteral("(id int primary key, label varchar(3)) engine=MyISAM"));
    auto structure = StructOf(table, QStringLiteral("Append"));
    auto writer = MakeWriter(Factory->GetConnection(), structure.get());
    const TRunResult result = RunRows(*writer, Split({"1|a", "2|long", "3|c", "1|dup"}));
    EXPECT_EQ(result.FailedPositions, QStringList{QStringLiteral("Row: 2")});
    EXPECT_EQ(Rows(QStringLiteral("select * from `%1` order by id").arg(table)),
              (QStringList{QStringLiteral("1|a"), QStringLiteral("3|c")}));
    auto *executor = dynamic_cast<TValuesArrayExecutor *>(writer->GetExecutor());
    EXPECT_EQ(executor, nullptr) << "the strategy ends with the run";
}

// A source with fewer columns than the table's fields: the others keep their defaults; an
// update key among them is refused before the first row.
TEST_F(TableWriterTest, FieldsPastTheSourceColumnsAreLeftOut)
{
    const QString table = CreateTable(QStringLiteral("narrow"),
                                      QStringLiteral("(id int primary key, label varchar(5), note varchar(9) default "
                                                     "'none', k int default 7) engine=InnoDB"));
    auto structure = StructOf(table, QStringLiteral("Append"));
    auto writer = MakeWriter(Factory->GetConnection(), structure.get());
    writer->SetSourceColumnCount(2);
    const TRunResult result = RunRows(*writer, Split({"1|one", "2|two"}));
    EXPECT_EQ(result.Failed, 0);
    EXPECT_EQ(Rows(QStringLiteral("select * from `%1` order by id").arg(table)),
              (QStringList{QStringLiteral("1|one|none|7"), QStringLiteral("2|two|none|7")}));

    auto keyed = StructOf(table, QStringLiteral("Update"), QStringLiteral("k"));
    auto updater = MakeWriter(Factory->GetConnection(), keyed.get());
    updater->SetSourceColumnCount(2);
    EXPECT_THROW(updater->BeforeWork(), Exception);
}

TEST_F(TableWriterTest, NoFieldListRefusesToStart)
{
    const QString table = CreateTable(QStringLiteral("nofields"), QStringLiteral("(id int) engine=InnoDB"));
    auto structure = StructOf(table, QStringLiteral("Replace"));
    Exec(QStringLiteral("insert into `%1` values (1)").arg(table));
    structure->FieldNames.clear();
    auto writer = MakeWriter(Factory->GetConnection(), structure.get());
    try {
        writer->BeforeWork();
        FAIL();
    } catch (const Exception &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("FieldNames is not init."));
    }
    EXPECT_EQ(Single(QStringLiteral("select count(*) from `%1`").arg(table)), QStringLiteral("1"));
}

TEST_F(TableWriterTest, NullTextsAndNullValues)
{
    const QString table = CreateTable(QStringLiteral("nulls"),
                                      QStringLiteral("(id int, label varchar(9), qty int, day date) engine=InnoDB"));
    auto structure = StructOf(table, QStringLiteral("Append"));
    SetValueOfName(structure->NullValues, QStringLiteral("label"), QStringLiteral("nothing"));
    SetValueOfName(structure->DateFormats, QStringLiteral("day"), QStringLiteral("dd/mm/yyyy"));
    auto writer = MakeWriter(Factory->GetConnection(), structure.get());
    const TRunResult result = RunRows(*writer, Split({"1|null|(null)|null", "2|NULL|-|", "3|Nothing|N/A|31/12/2023",
                                                      "4|ok|7|1900-01-01"}));
    EXPECT_EQ(result.Failed, 0) << result.MessageText();
    EXPECT_EQ(Rows(QStringLiteral("select * from `%1` order by id").arg(table)),
              (QStringList{QStringLiteral("1|NULL|NULL|NULL"), QStringLiteral("2|NULL|NULL|NULL"),
                           QStringLiteral("3|NULL|NULL|2023-12-31"), QStringLiteral("4|ok|7|NULL")}));
}

// Batches run on the server while the next rows are converted: rows refused in any of them, also
// in the last one sent at the end, still fail alone with their own values and positions, after
// their Write had returned, and every other row is stored once.
TEST_F(TableWriterTest, RefusedRowsOfOverlappedBatchesFailAlone)
{
    const QString table = CreateTable(QStringLiteral("overlap"),
                                      QStringLiteral("(id int primary key, label varchar(5)) engine=InnoDB"));
    auto structure = StructOf(table, QStringLiteral("Append"));
    auto writer = MakeWriter(Factory->GetConnection(), structure.get());
    const int count = 12001;
    const QSet<int> refused = {10, 5500, 9999, 12001};
    QList<QStringList> rows;
    for (int i = 1; i <= count; ++i)
        rows << QStringList{QString::number(i), refused.contains(i) ? QStringLiteral("long %1").arg(i)
                                                                     : QStringLiteral("r%1").arg(i % 1000)};
    const TRunResult result = RunRows(*writer, rows);
    ASSERT_EQ(result.FailedPositions.size(), refused.size()) << result.MessageText();
    ExpectEachRefusedRowAlone(result, rows, refused);
    for (const QString &message : result.Messages)
        EXPECT_TRUE(message.contains(QStringLiteral("label"))) << message.toStdString();
    EXPECT_EQ(result.Converted, count - int(refused.size()));
    EXPECT_EQ(result.Converted + result.Failed, result.Read);
    EXPECT_EQ(Single(QStringLiteral("select count(*) from `%1`").arg(table)), QString::number(count - refused.size()));
    EXPECT_EQ(Single(QStringLiteral("select label from `%1` where id = 5501").arg(table)), QStringLiteral("r501"));
}

// Rows so long that a few of them fill a statement: a statement never grows past the writer's
// limit (the row that would not fit starts the next one, and later statements keep that row
// count), and every row is stored whole.
TEST_F(TableWriterTest, LongRowsStayWithinTheStatementLimit)
{
    const QString table = CreateTable(QStringLiteral("longrows"),
                                      QStringLiteral("(id int primary key, body longtext) engine=InnoDB"));
    const int rowBytes = 3 * 1024 * 1024;
    const int count = 12;
    auto structure = StructOf(table, QStringLiteral("Append"));
    auto writer = MakeWriter(Factory->GetConnection(), structure.get());
    QList<QStringList> rows;
    for (int i = 1; i <= count; ++i)
        rows << QStringList{QString::number(i), QString(rowBytes, QChar(u'a' + i % 26))};
    int rowsPerStatement = 0;
    const TRunResult result = RunRows(*writer, rows, [&](int r) {
        if (r == count - 1)
            rowsPerStatement = dynamic_cast<TValuesArrayExecutor &>(*writer->GetExecutor()).RowsPerStatement();
    });
    EXPECT_EQ(result.Failed, 0) << result.Messages.join(QStringLiteral("\n")).left(2000).toStdString();
    EXPECT_GE(rowsPerStatement, 1);
    EXPECT_LE(qint64(rowsPerStatement) * rowBytes, TUniDBWriter::kMaxStatementBytes);
    EXPECT_EQ(Single(QStringLiteral("select count(*), min(length(body)), max(length(body)) from `%1`").arg(table)),
              QStringLiteral("%1|%2|%2").arg(count).arg(rowBytes));
    EXPECT_EQ(Single(QStringLiteral("select count(*) from `%1` where body = repeat(char(97 + mod(id, 26)), %2)")
                         .arg(table)
                         .arg(rowBytes)),
              QString::number(count));
}

// Rows refused after their Write returned go to the bad-rows file with the very texts they were
// read with, in every kind of field and by every batching strategy: texts, whole numbers with and
// without leading zeros or a sign, decimals, dates, booleans, blanks, "null" and non-ASCII texts.
TEST_F(TableWriterTest, RefusedRowsKeepTheTextsTheyWereReadWith)
{
    const QStringList codes = {QStringLiteral("A-1"), QStringLiteral("M\u00e4rz"), QString(), QStringLiteral("null"),
                               QStringLiteral(" pad "), QStringLiteral("x\ty"), QStringLiteral("0042")};
    const QStringList quantities = {QStringLiteral("5"),  QStringLiteral("007"), QStringLiteral("-0"),
                                    QStringLiteral("-12"), QStringLiteral(" 8 "), QString(),
                                    QStringLiteral("null"), QStringLiteral("1,234"), QStringLiteral("0")};
    const QStringList prices = {QStringLiteral("12.50"), QStringLiteral("3"),     QStringLiteral("-0.5"),
                                QStringLiteral("1,234.5"), QString(),             QStringLiteral("7.125"),
                                QStringLiteral("0.10"),  QStringLiteral("-007")};
    const QStringList dates = {QStringLiteral("2024-02-03"), QString(), QStringLiteral("2024-12-31")};
    const QStringList flags = {QStringLiteral("TRUE"), QStringLiteral("FALSE"), QStringLiteral("yes"),
                               QStringLiteral("n"),    QStringLiteral("1"),     QStringLiteral("0"), QString()};
    const int count = 240;
    QList<QStringList> rows;
    QSet<int> refused;
    for (int i = 1; i <= count; ++i) {
        const bool refuse = i % 7 == 3;
        if (refuse)
            refused.insert(i);
        rows << QStringList{QString::number(i), codes[i % codes.size()], quantities[i % quantities.size()],
                            prices[i % prices.size()], dates[i % dates.size()], flags[i % flags.size()],
                            refuse ? QStringLiteral("far too long") : QStringLiteral("ok")};
    }
    const std::pair<const char *, const char *> cases[] = {
        {"Append", "loader"}, {"Append", "values_array"}, {"Upsert", ""}, {"Update", ""}};
    for (const auto &[loadType, method] : cases) {
        SCOPED_TRACE(std::string(loadType) + " " + method);
        const QString table = CreateTable(QStringLiteral("texts"),
                                          QStringLiteral("(id int primary key, code varchar(10), qty int, price "
                                                         "decimal(10,2), d date, flag tinyint(1), note varchar(5)) "
                                                         "engine=InnoDB"));
        if (QLatin1String(loadType) == QLatin1String("Update"))
            Exec(QStringLiteral("insert into `%1` (id) select seq from seq_1_to_%2").arg(table).arg(count));
        auto structure = StructOf(table, QString::fromLatin1(loadType), QStringLiteral("id"));
        SetValueOfName(structure->DateFormats, QStringLiteral("d"), QStringLiteral("%Y-%m-%d"));
        auto writer = MakeWriter<TMethodWriter>(Factory->GetConnection(), structure.get(), QString::fromLatin1(method));
        const TRunResult result = RunRows(*writer, rows);
        ASSERT_EQ(result.FailedPositions.size(), refused.size()) << result.MessageText();
        ExpectEachRefusedRowAlone(result, rows, refused);
        EXPECT_EQ(result.Converted, count - int(refused.size()));
        EXPECT_EQ(Rows(QStringLiteral("select * from `%1` where id in (1, 2, 9)").arg(table)),
                  QStringList({QStringLiteral("1|M\u00e4rz|7|3.00|NULL|0|ok"), QStringLiteral("2||0|-0.50|2024-12-31|1|ok"),
                               QStringLiteral("9||5|3.00|2024-02-03|1|ok")}));
    }
}

// The row-by-row strategy logs the date texts of a row the server refuses while few rows are stored
// yet, where a date layout that does not fit the column shows first; later refusals log nothing
// more. The row index is the count of rows stored before the row.
TEST_F(TableWriterTest, RowByRowLogsTheDatesOfARowRefusedEarly)
{
    struct Case {
        const char *what;
        int refusedRow;  // 1-based; every row before it is stored
        QStringList dateLines;
    };
    const QString line = QStringLiteral("[error]\tIn TUniDBWriter.Write, All Date: shown=>\"29/02/1900\"    kept=>\"\"    ");
    const std::vector<Case> cases = {
        {"refused at row index 3", 4, {line}},
        {"refused at row index 20", 21, {line}},
        {"refused at row index 21", 22, {}},
        {"refused at row index 25", 26, {}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        const QString table = CreateTable(QStringLiteral("datelog"),
                                          QStringLiteral("(id int primary key, shown date, note varchar(9), kept date) "
                                                         "engine=InnoDB"));
        auto structure = StructOf(table, QStringLiteral("Append"));
        SetValueOfName(structure->DateFormats, QStringLiteral("shown"), QStringLiteral("dd/mm/yyyy"));
        SetValueOfName(structure->DateFormats, QStringLiteral("kept"), QStringLiteral("dd/mm/yyyy"));
        auto writer = MakeWriter<TMethodWriter>(Factory->GetConnection(), structure.get(), QStringLiteral("one_by_one"));
        QList<QStringList> rows;
        for (int i = 1; i <= 30; ++i)
            rows << QStringList{QString::number(i), QStringLiteral("14/02/1900"), QStringLiteral("n%1").arg(i), QString()};
        rows[test.refusedRow - 1][1] = QStringLiteral(" 29/02/1900 ");
        loopfixtures::TLogCapture log;
        const TRunResult result = RunRows(*writer, rows);
        EXPECT_EQ(result.FailedPositions, QStringList{QStringLiteral("Row: %1").arg(test.refusedRow)}) << result.MessageText();
        EXPECT_EQ(log.Lines.filter(QStringLiteral("All Date")), test.dateLines) << log.Lines.join(u'\n').toStdString();
    }
}

namespace {
// A bound-rows strategy whose slots are set by hand, as a ring buffer leaves them after it wrapped.
class THeldSlots : public TBoundRowsExecutor {
public:
    enum TState { sHeld, sRefused, sStored };
    void Prepare() override {}
    void Flush() override {}
    void EndRow(int) override {}
    void AddSlot(qint64 sheetRow, TState state)
    {
        FPositions.push_back({QStringLiteral(" Sheet Data"), sheetRow});
        FHeld.push_back(state == sHeld ? 1 : 0);
        FRejected.push_back(state == sRefused ? 1 : 0);
    }
    // A held row whose position is a text without a row number.
    void AddTextSlot(const QString &position)
    {
        FPositions.push_back({position, 0, false});
        FHeld.push_back(1);
        FRejected.push_back(0);
    }
};
}  // namespace

// The rows a strategy still held when its item ended are named from the lowest row to the highest,
// whichever slots of its buffer they lie in.
TEST(BoundRowsDiscard, NamesTheRowsHeldFromTheLowestToTheHighest)
{
    using Held = THeldSlots;
    struct Case {
        const char *what;
        std::vector<std::pair<qint64, Held::TState>> buffer;  // slots in buffer order
        int held;
        QString named;  // "" when no line is logged
    };
    const std::vector<Case> cases = {
        {"in row order", {{2, Held::sHeld}, {3, Held::sHeld}, {4, Held::sHeld}}, 3, "3 rows, from Sheet Data Row 2 to Sheet Data Row 4,"},
        {"wrapped around the buffer",
         {{2007, Held::sHeld}, {2008, Held::sHeld}, {2002, Held::sHeld}, {2003, Held::sHeld}, {2004, Held::sHeld}},
         5, "5 rows, from Sheet Data Row 2002 to Sheet Data Row 2008,"},
        {"lowest and highest in the middle",
         {{40, Held::sHeld}, {12, Held::sHeld}, {90, Held::sHeld}, {33, Held::sHeld}}, 4, "4 rows, from Sheet Data Row 12 to Sheet Data Row 90,"},
        {"refused and stored rows are not among them",
         {{5, Held::sRefused}, {9, Held::sHeld}, {1, Held::sStored}, {7, Held::sHeld}, {99, Held::sRefused}},
         2, "2 rows, from Sheet Data Row 7 to Sheet Data Row 9,"},
        {"nothing held", {{5, Held::sStored}, {6, Held::sRefused}}, 0, ""},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        THeldSlots strategy;
        for (const auto &[row, state] : test.buffer)
            strategy.AddSlot(row, state);
        loopfixtures::TLogCapture log;
        EXPECT_EQ(strategy.Discard(), test.held);
        const QStringList lines = log.Lines.filter(QStringLiteral("were not stored"));
        if (test.named.isEmpty()) {
            EXPECT_TRUE(lines.isEmpty()) << lines.join(u'\n').toStdString();
            continue;
        }
        ASSERT_EQ(lines.size(), 1) << log.Lines.join(u'\n').toStdString();
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("[warn]\t") + test.named)) << lines[0].toStdString();
        EXPECT_EQ(strategy.Discard(), 0) << "a second end finds nothing held";
    }
    // Positions without row numbers give no order of their own: the buffer's order stands.
    THeldSlots strategy;
    strategy.AddTextSlot(QStringLiteral("Row: 9"));
    strategy.AddTextSlot(QStringLiteral("Row: 3"));
    loopfixtures::TLogCapture log;
    EXPECT_EQ(strategy.Discard(), 2);
    EXPECT_EQ(log.Lines.filter(QStringLiteral("2 rows, from Row: 9 to Row: 3, were not stored")).size(), 1)
        << log.Lines.join(u'\n').toStdString();
}
