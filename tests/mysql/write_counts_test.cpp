// What the run says became of the rows, against what the table holds: the real record loop drives
// the MySQL writer (each strategy forced by name) into the MariaDB test server, and the run log's
// last line of the item, the writer's counts, must match count(*). Then the error limit, which must
// hold also for rows the server refuses long after the loop read them, and the session's SQL mode,
// which a failed start must leave as it found it.
#include "CommitCutter.h"
#include "WriterFixtures.h"

#include "frame/LoopFixtures.h"
#include "frame/UConvertStatus.h"
#include "frame/UGridDataConverter.h"
#include "frame/ULogConvertOutputer.h"
#include "mysql/ULoaderExecutor.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <map>

using writertest::DestinationTest;
using writertest::Split;

namespace {

// The command line's run outputer, keeping its lines instead of appending them to a log file.
class TLinesOutputer : public TLogConvertOutputer {
public:
    void Output(const QString &text) override { Lines << text; }
    QStringList Lines;
};

struct TItemRun {
    QStringList Lines;
    int Converted = 0;
    int Failed = 0;
    int BadRows = 0;  // rows in the bad-rows file
    QString BadText;  // the bad-rows file as written
    bool Raised = false;
    QString Error;  // what the loop raised
    bool HasCounts = false;
    TWriteCounts Counts;  // the writer's account of the item

    QString LastLine() const { return Lines.value(Lines.size() - 1); }
    bool Says(const QString &line) const { return Lines.contains(line); }
    std::string Text() const { return (Lines.join(QLatin1Char('\n')) + QLatin1Char('\n') + Error).toStdString(); }
};

}  // namespace

class WriteCountsTest : public DestinationTest {
protected:
    // One item of rows through the real record loop into writer, as the command line runs it.
    TItemRun RunItem(TDataWriter &writer, const QStringList &fields, const QStringList &rows, int errorsToAllow = 0)
    {
        QTemporaryDir dir;
        const QString badFile = dir.filePath(QStringLiteral("source_bad.csv"));
        loopfixtures::TMemoryReader reader(fields, Split(rows), badFile);
        loopfixtures::TMemoryItem item;
        item.Reader = &reader;
        item.Writer = &writer;
        item.ErrorsToAllow = errorsToAllow;
        if (PrepareReader)
            PrepareReader(reader);
        TGridDataConverter loop;
        loop.SetConvertItem(&item);
        RunningLoop = &loop;
        TLinesOutputer outputer;
        outputer.SetStatus(&loop.GetStatus());
        outputer.Bind();
        TItemRun run;
        try {
            loop.Execute();
        } catch (const std::exception &error) {
            run.Raised = true;
            run.Error = QString::fromUtf8(error.what());
        }
        RunningLoop = nullptr;
        run.Lines = outputer.Lines;
        run.Converted = loop.GetStatus().ConvertedRows;
        run.Failed = loop.GetStatus().FailedRows;
        run.HasCounts = loop.GetStatus().HasWriteCounts;
        run.Counts = loop.GetStatus().WriteCounts;
        QFile file(badFile);
        if (file.open(QIODevice::ReadOnly)) {
            run.BadText = QString::fromUtf8(file.readAll());
            run.BadRows = int(run.BadText.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).size()) - 1;
        }
        return run;
    }

    TItemRun RunItem(const QString &table, const QString &loadType, const QString &key, const QString &method,
                     const QStringList &rows, int errorsToAllow = 0, const QStringList &dateFormats = {})
    {
        auto structure = StructOf(table, loadType, key);
        for (const QString &format : dateFormats)  // "field=format"
            SetValueOfName(structure->DateFormats, format.section(QLatin1Char('='), 0, 0),
                           format.section(QLatin1Char('='), 1));
        auto writer = writertest::MakeWriter<writertest::TMethodWriter>(Factory->GetConnection(), structure.get(), method);
        return RunItem(*writer, structure->FieldNames, rows, errorsToAllow);
    }

    // Set by a test to give the next runs' readers their failures and hooks.
    std::function<void(loopfixtures::TMemoryReader &)> PrepareReader;
    // The record loop of the item running, for a hook that stops it as the window's Stop does.
    TGridDataConverter *RunningLoop = nullptr;

    int CountOf(const QString &table) { return Single(QStringLiteral("select count(*) from `%1`").arg(table)).toInt(); }

    // The writer connection's own status counter (statements it ran of one kind).
    qint64 SessionStatus(const QString &name)
    {
        return testdb::QueryRows(*Factory->GetConnection(), QStringLiteral("show session status like '%1'").arg(name))
            .value(0)
            .section(QLatin1Char('|'), 1)
            .toLongLong();
    }

    QString SqlMode() { return testdb::QueryRows(*Factory->GetConnection(), QStringLiteral("select @@SESSION.sql_mode")).value(0); }
};

// Rows "i|l<i>" for i in [from, to]; a label "toolong" does not fit the column.
static QStringList LabelRows(int from, int to)
{
    QStringList rows;
    for (int i = from; i <= to; ++i)
        rows << QStringLiteral("%1|l%1").arg(i);
    return rows;
}

struct CountsCase {
    const char *name;
    const char *loadType;
    const char *key;
    const char *method;       // empty: the writer's own choice
    const char *engine;
    QStringList existing;     // rows in the table before the run, id|label
    QStringList rows;         // the source, id|label
    const char *line;         // the writer's counts line
    int rowsAfter;            // count(*) after the run
    QStringList changed;      // rows that must hold these values afterwards ("id|label")
};

// Each load type and each write strategy with keys stored already, keys matching no row, rows
// that change nothing and rows the server refuses (a label longer than its column).
TEST_F(WriteCountsTest, CountsMatchTheTableForEveryLoadTypeAndStrategy)
{
    const QStringList appendRows = {"1|one", "2|two", "3|toolong", "4|four", "5|five", "6|toolong", "7|seven"};
    const std::vector<CountsCase> cases = {
        // The case: 7 rows, one key stored already, two refused.
        {"append values_array", "Append", "", "", "InnoDB", {"1|old"}, appendRows,
         "Stored 4, duplicate keys skipped 1, no row matched 0, refused 2", 5, {"1|old", "7|seven"}},
        {"append one_by_one", "Append", "", "one_by_one", "InnoDB", {"1|old"}, appendRows,
         "Stored 4, duplicate keys skipped 1, no row matched 0, refused 2", 5, {"1|old", "7|seven"}},
        // The loader counts as "values_array" does.
        {"append loader", "Append", "", "loader", "InnoDB", {"1|old"}, appendRows,
         "Stored 4, duplicate keys skipped 1, no row matched 0, refused 2", 5, {"1|old", "7|seven"}},
        // The plain INSERT of this strategy refuses a stored key like any other value.
        {"append batch_operate", "Append", "", "batch_operate", "InnoDB", {"1|old"}, appendRows,
         "Stored 4, duplicate keys skipped 0, no row matched 0, refused 3", 5, {"1|old", "7|seven"}},
        {"append without transactions", "Append", "", "", "MyISAM", {"1|old"}, appendRows,
         "Stored 4, duplicate keys skipped 1, no row matched 0, refused 2", 5, {"1|old", "7|seven"}},
        // Every row stored already: nothing is added, and the line says so.
        {"append again", "Append", "", "", "InnoDB", {"1|l1", "2|l2", "3|l3"}, LabelRows(1, 3),
         "Stored 0, duplicate keys skipped 3, no row matched 0, refused 0", 3, {}},
        // The source repeats a key: the table was emptied, the second one is skipped.
        {"replace", "Replace", "", "", "InnoDB", {"9|gone"}, {"1|a", "2|b", "2|again", "3|toolong"},
         "Stored 2, duplicate keys skipped 1, no row matched 0, refused 1", 2, {"2|b"}},
        // Changed, unchanged (still stored), no such key, refused.
        {"update", "Update", "id", "", "InnoDB", {"1|old", "2|same", "3|old"},
         {"1|new", "2|same", "9|nobody", "3|toolong"},
         "Stored 2, duplicate keys skipped 0, no row matched 1, refused 1", 3, {"1|new", "2|same", "3|old"}},
        {"update without transactions", "Update", "id", "", "MyISAM", {"1|old", "2|same"},
         {"1|new", "2|same", "9|nobody"},
         "Stored 2, duplicate keys skipped 0, no row matched 1, refused 0", 2, {"1|new", "2|same"}},
        {"upsert", "Upsert", "id", "", "InnoDB", {"1|old"}, {"1|new", "5|added", "6|toolong"},
         "Stored 2, duplicate keys skipped 0, no row matched 0, refused 1", 2, {"1|new", "5|added"}},
        {"upsert simple_upsert", "Upsert", "id", "simple_upsert", "InnoDB", {"1|old"}, {"1|new", "5|added", "6|toolong"},
         "Stored 2, duplicate keys skipped 0, no row matched 0, refused 1", 2, {"1|new", "5|added"}},
    };
    for (const CountsCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString table = CreateTable(
            QStringLiteral("counts"),
            QStringLiteral("(id int primary key, label varchar(6)) engine=%1").arg(QString::fromLatin1(c.engine)));
        for (const QString &row : c.existing) {
            const QStringList values = row.split(QLatin1Char('|'));
            Exec(QStringLiteral("insert into `%1` values (%2, '%3')").arg(table, values[0], values[1]));
        }
        const TItemRun run = RunItem(table, QString::fromLatin1(c.loadType), QString::fromLatin1(c.key),
                                     QString::fromLatin1(c.method), c.rows);
        EXPECT_FALSE(run.Raised) << run.Text();
        EXPECT_EQ(run.LastLine(), QString::fromLatin1(c.line)) << run.Text();
        EXPECT_EQ(CountOf(table), c.rowsAfter);
        for (const QString &row : c.changed) {
            const QString id = row.section(QLatin1Char('|'), 0, 0);
            EXPECT_EQ(Single(QStringLiteral("select concat(id, '|', label) from `%1` where id = %2").arg(table, id)), row);
        }
        // Every refused row is a failed row and in the bad-rows file.
        const qsizetype refusedAt = QString::fromLatin1(c.line).lastIndexOf(QLatin1Char(' '));
        const int refused = QString::fromLatin1(c.line).mid(refusedAt + 1).toInt();
        EXPECT_EQ(run.Failed, refused);
        EXPECT_EQ(run.BadRows, refused);
    }
}

// Batches of the multi-row strategies: the counts add up across statements, and a batch refused by
// one row still stores and counts all the others.
TEST_F(WriteCountsTest, CountsAddUpAcrossBatches)
{
    for (const char *method : {"batch_operate", "loader", "values_array"}) {
        SCOPED_TRACE(method);
        const QString table =
            CreateTable(QStringLiteral("cbatch"), QStringLiteral("(id int primary key, label varchar(6)) engine=InnoDB"));
        Exec(QStringLiteral("insert into `%1` values (2500, 'old')").arg(table));
        QStringList rows = LabelRows(1, 2600);
        rows[1500] = QStringLiteral("1501|toolong");
        const TItemRun run = RunItem(table, QStringLiteral("Append"), QString(), QString::fromLatin1(method), rows);
        const bool skipsDuplicates = QLatin1String(method) != QLatin1String("batch_operate");
        EXPECT_EQ(run.LastLine(), QStringLiteral("Stored 2598, duplicate keys skipped %1, no row matched 0, refused %2")
                                      .arg(skipsDuplicates ? 1 : 0)
                                      .arg(skipsDuplicates ? 1 : 2))
            << run.Text();
        EXPECT_EQ(CountOf(table), 2599);
    }
}

// A run that writes statements to an SQL file says nothing of stored rows.
TEST_F(WriteCountsTest, LineFollowsTheSummaryAndOnlyForTheDatabase)
{
    const QString table =
        CreateTable(QStringLiteral("cline"), QStringLiteral("(id int primary key, label varchar(6)) engine=InnoDB"));
    const TItemRun run = RunItem(table, QStringLiteral("Append"), QString(), QString(), LabelRows(1, 2));
    ASSERT_GE(run.Lines.size(), 2);
    EXPECT_TRUE(run.Lines[run.Lines.size() - 2].startsWith(QStringLiteral("2 records"))) << run.Text();
    EXPECT_EQ(run.LastLine(), QStringLiteral("Stored 2, duplicate keys skipped 0, no row matched 0, refused 0"));

    loopfixtures::TMemoryWriter memory({QStringLiteral("id"), QStringLiteral("label")});
    const TItemRun fileRun = RunItem(memory, memory.Fields, LabelRows(1, 2));
    EXPECT_TRUE(fileRun.LastLine().startsWith(QStringLiteral("2 records"))) << fileRun.Text();
}

struct LimitCase {
    const char *name;
    std::vector<int> refused;  // 1-based rows the CHECK constraint refuses
    int storedRows;            // the successful rows before the fourth failure
};

// "ErrorsToAllow" 3 with rows the server refuses (a CHECK constraint): exactly the successful rows
// before the fourth failure are stored, whether the strategy learns of a refusal at once or only
// when it sends a batch long after the loop read the row, and the limit's message is given.
TEST_F(WriteCountsTest, ErrorLimitHoldsForRowsTheServerRefuses)
{
    const std::vector<LimitCase> cases = {
        {"at the start", {1, 2, 3, 4}, 0},
        {"scattered", {10, 50, 120, 200, 250}, 196},
        {"at the end", {297, 298, 299, 300}, 296},
        {"three only", {5, 6, 7}, 297},
    };
    const std::vector<std::pair<const char *, const char *>> strategies = {
        {"", "Append"}, {"one_by_one", "Append"}, {"loader", "Append"}, {"batch_operate", "Append"},
        {"", "Upsert"}, {"simple_upsert", "Upsert"}, {"", "Update"}, {"one_by_one", "Update"},
    };
    for (const auto &[method, loadType] : strategies) {
        for (const LimitCase &c : cases) {
            SCOPED_TRACE(std::string(method) + " " + loadType + " " + c.name);
            const QString table = CreateTable(
                QStringLiteral("climit"),
                QStringLiteral("(id int primary key, amount int, check (amount >= 0)) engine=InnoDB"));
            // An update finds every row there, with amount 0.
            const bool update = std::string_view(loadType) == "Update";
            if (update)
                Exec(QStringLiteral("insert into `%1` select seq, 0 from seq_1_to_300").arg(table));
            QStringList rows;
            for (int i = 1; i <= 300; ++i) {
                const bool refused = std::find(c.refused.begin(), c.refused.end(), i) != c.refused.end();
                rows << QStringLiteral("%1|%2").arg(i).arg(refused ? -1 : i);
            }
            const TItemRun run = RunItem(table, QString::fromLatin1(loadType),
                                         QString::fromLatin1(loadType) == QLatin1String("Append") ? QString()
                                                                                                   : QStringLiteral("id"),
                                         QString::fromLatin1(method), rows, 3);
            const int failures = int(std::min<size_t>(c.refused.size(), 4));
            const int lastKept = c.refused.size() > 3 ? c.refused[3] : 300;
            EXPECT_EQ(CountOf(table), update ? 300 : c.storedRows);
            EXPECT_EQ(Single(QStringLiteral("select count(*) from `%1` where amount > 0").arg(table)),
                      QString::number(c.storedRows));
            EXPECT_EQ(Single(QStringLiteral("select count(*) from `%1` where id > %2 and amount > 0").arg(table).arg(lastKept)),
                      QStringLiteral("0"));
            EXPECT_EQ(run.Failed, failures) << run.Text();
            EXPECT_EQ(run.BadRows, failures);
            EXPECT_EQ(run.Converted, c.storedRows);
            // The limit's message names the first row left out, unless the failure was the last row.
            const QString unread = lastKept < 300
                                       ? QStringLiteral("The workbook was not imported from Row %1 on.").arg(lastKept + 1)
                                       : QString();
            EXPECT_EQ(run.Says(QStringLiteral("Maxinum error count (3) exceeded. ") + unread), c.refused.size() > 3)
                << run.Text();
            EXPECT_EQ(run.LastLine(),
                      QStringLiteral("Stored %1, duplicate keys skipped 0, no row matched 0, refused %2")
                          .arg(c.storedRows)
                          .arg(failures));
        }
    }
}

// Failures of the loop itself (a cell that cannot be read) and refusals the server reports later
// count in the order of their rows.
TEST_F(WriteCountsTest, ErrorLimitCountsLoopAndServerFailuresInRowOrder)
{
    const QString table = CreateTable(
        QStringLiteral("cmixed"), QStringLiteral("(id int primary key, amount int, check (amount >= 0)) engine=InnoDB"));
    QStringList rows;
    for (int i = 1; i <= 40; ++i)
        rows << QStringLiteral("%1|%2").arg(i).arg(i);
    rows[1] = QStringLiteral("2|-1");      // refused by the server when its batch goes
    rows[9] = QStringLiteral("10|!read");  // a cell the reader cannot read: fails at once
    rows[19] = QStringLiteral("20|-1");    // server
    rows[29] = QStringLiteral("30|-1");    // server: the fourth failure, found only at row 35
    rows[34] = QStringLiteral("35|!read"); // after the fourth failure: neither counted nor kept
    const TItemRun run = RunItem(table, QStringLiteral("Append"), QString(), QString(), rows, 3);
    EXPECT_EQ(CountOf(table), 26);
    EXPECT_EQ(Single(QStringLiteral("select max(id) from `%1`").arg(table)), QStringLiteral("29"));
    EXPECT_EQ(run.Failed, 4) << run.Text();
    EXPECT_EQ(run.BadRows, 3);  // a row that could not be read is not in the bad-rows file
    EXPECT_EQ(run.Converted, 26);
    // Rows 31 to 35 were read but dropped at the limit, 36 to 40 never read: the message names 31.
    EXPECT_TRUE(run.Says(QStringLiteral("Maxinum error count (3) exceeded. The workbook was not imported from Row 31 on.")))
        << run.Text();
}

// A "Replace" whose table cannot be emptied (its rows are referenced) stops before any row and
// leaves the connection, which the SQL window shares, in the SQL mode it had.
TEST_F(WriteCountsTest, FailedReplaceLeavesTheSqlModeAsItWas)
{
    const QString parent = CreateTable(QStringLiteral("mparent"), QStringLiteral("(id int primary key) engine=InnoDB"));
    const QString child = CreateTable(
        QStringLiteral("mchild"),
        QStringLiteral("(parent_id int, foreign key (parent_id) references `%1`(id)) engine=InnoDB").arg(parent));
    Exec(QStringLiteral("insert into `%1` values (1)").arg(parent));
    Exec(QStringLiteral("insert into `%1` values (1)").arg(child));
    Factory->GetConnection()->ExecSQL(QStringLiteral("set SESSION sql_mode = 'NO_ENGINE_SUBSTITUTION'"));
    const TItemRun run = RunItem(parent, QStringLiteral("Replace"), QString(), QString(), {"5"});
    EXPECT_TRUE(run.Raised);
    EXPECT_EQ(SqlMode(), QStringLiteral("NO_ENGINE_SUBSTITUTION"));
    EXPECT_EQ(CountOf(parent), 1);

    // A writer ended without a started strategy puts the mode back too.
    auto structure = StructOf(parent, QStringLiteral("Append"));
    auto writer = writertest::MakeWriter(Factory->GetConnection(), structure.get());
    writer->BeforeWork();
    EXPECT_TRUE(SqlMode().contains(QStringLiteral("STRICT_ALL_TABLES")));
    writer->Executor.reset();
    writer->AfterWork();
    EXPECT_EQ(SqlMode(), QStringLiteral("NO_ENGINE_SUBSTITUTION"));
}

namespace {

// A row of the identity tables: id|code varchar(6) not null|qty int|amount decimal(6,2)|day date
// (dd/mm/yyyy)|flag tinyint(1)|note utf8mb4 varchar(20)|latin latin1 varchar(6)|parent (a key of
// the parent table, which holds 1).
QString CleanRow(int i)
{
    return QStringLiteral("%1|c%2|%1|%2.25|%3/01/2024|%4|n%1|l%2|1").arg(i).arg(i % 10000).arg(i % 28 + 1).arg(i % 2);
}

// Rows that the server takes differently through local data and through an INSERT under the
// writer's strict SQL mode, each with an id of its own above 100000.
const QStringList kTrickyRows = {
    "100001|toolong|1|1.00|01/01/2024|1|too long text|l|1",
    "100002|c|99999999999|1.00|01/01/2024|1|integer out of range|l|1",
    "100003|c|1|123456.78|01/01/2024|1|decimal out of range|l|1",
    "100004|c|1|1.00|31/02/2024|1|no such day|l|1",
    "100005|c||||1|empty number and date|l|1",
    "100006|null|1|1.00|01/01/2024|1|NULL into NOT NULL|l|1",
    "1|dup|1|1.00|01/01/2024|1|key stored already|l|1",
    "100008|c|1|1.00|01/01/2024|1|key twice|l|1",
    "100008|again|1|1.00|01/01/2024|1|key twice, second|l|1",
    "100009|c|1|1.00|01/01/2024|1|ünïcödé € 😀|é|1",
    "100010|c|1|1.00|01/01/2024|1|not latin|😀|1",
    "100011|c|1|1.00|01/01/2024|1|tab\there\nnewline|l|1",
    "100012|c|1|1.00|01/01/2024|1|back\\slash 'q' \"d\" \\N|l|1",
    "100013|ab    |1|1.00|01/01/2024|1|trailing spaces fit|l|1",
    "100014|abcdef   |1|1.00|01/01/2024|1|trailing spaces cut|l|1",
    "100015|c|1|1.234|01/01/2024|1|decimal rounded|l|1",
    "100016|c|1|1.00|01/01/2024|1|no such parent|l|999",
    "100017|c|1|1.00|01/01/2024|maybe|unreadable flag|l|1",
    "100018|c|null|null|null|null|null|null|null",
    "100019|c| 7 |-0|1/1/2024|-1|  spaces around  |l|1",
    "100020|c|0x10|1e2|01/01/2024|1|hex and exponent|l|1",
};

struct IdentityCase {
    const char *name;
    const char *loadType;
    const char *engine;
    int cleanRows;       // clean rows, the tricky rows spread among them
    bool tricky;
    int errorsToAllow;   // 0: no limit
};

}  // namespace

// The loader's LOAD DATA and the multi-row INSERT of "values_array" leave the same rows, the same
// failures in the bad-rows file and the same counts line, for rows the server takes differently
// through the two (it reads local data leniently) and on every path of the writer: batches
// crossed (the loader's batch then goes as two INSERT statements), the error limit, also passed
// inside such a batch, "Replace", a table without transactions, a trigger's own writes.
TEST_F(WriteCountsTest, LoaderStoresExactlyWhatValuesArrayStores)
{
    const std::vector<IdentityCase> cases = {
        {"clean", "Append", "InnoDB", 300, false, 0},
        {"tricky", "Append", "InnoDB", 60, true, 0},
        {"tricky across batches", "Append", "InnoDB", 5100, true, 0},
        {"error limit", "Append", "InnoDB", 60, true, 3},
        {"error limit in a big batch", "Append", "InnoDB", 5100, true, 8},
        {"replace", "Replace", "InnoDB", 60, true, 0},
        {"without transactions", "Append", "MyISAM", 60, true, 0},
    };
    const QString parent = CreateTable(QStringLiteral("iparent"), QStringLiteral("(id int primary key) engine=InnoDB"));
    Exec(QStringLiteral("insert into `%1` values (1)").arg(parent));
    for (const IdentityCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The loader's first batches are short: rows that cross statements are led by clean rows
        // that fill those, so that they go in one batch of the loader, as many rows as they are.
        const int caseRows = c.cleanRows + (c.tricky ? int(kTrickyRows.size()) : 0);
        const int lead = caseRows > TValuesArrayExecutor::kMaxRowsPerStatement
                             ? writertest::RowsBeforeSpanningBatchOf(caseRows, TLoaderExecutor::MaxRowsPerLoad(9))
                             : 0;
        QStringList rows;
        for (int i = 2; i < c.cleanRows + 2; ++i)
            rows << CleanRow(i);
        if (c.tricky) {
            const int step = qMax(1, int(rows.size() / kTrickyRows.size()));
            for (int t = int(kTrickyRows.size()) - 1; t >= 0; --t)
                rows.insert(qMin(int(rows.size()), t * step + 1), kTrickyRows[t]);
        }
        QStringList led;
        for (int i = 0; i < lead; ++i)
            led << CleanRow(c.cleanRows + 2 + i);
        rows = led + rows;
        struct TOutcome {
            TItemRun Run;
            QStringList Table;
            QString Triggered;
            qint64 Loads = 0;
            qint64 Executes = 0;
        };
        std::map<std::string, TOutcome> outcomes;
        for (const char *method : {"values_array", "loader"}) {
            const QString log = CreateTable(QStringLiteral("ilog"), QStringLiteral("(id int) engine=InnoDB"));
            const QString table = CreateTable(
                QStringLiteral("ident"),
                QStringLiteral("(id int primary key, code varchar(6) not null, qty int, amount decimal(6,2), day date, "
                               "flag tinyint(1), note varchar(20) character set utf8mb4, latin varchar(6) character set "
                               "latin1, parent int, foreign key (parent) references `%1`(id)) engine=%2 "
                               "character set utf8mb4")
                    .arg(parent, QString::fromLatin1(c.engine)));
            Exec(QStringLiteral("create trigger `%1_t` after insert on `%1` for each row insert into `%2` values (new.id)")
                     .arg(table, log));
            Exec(QStringLiteral("insert into `%1` (id, code) values (1, 'old')").arg(table));
            TOutcome &outcome = outcomes[method];
            const qint64 loads = SessionStatus(QStringLiteral("Com_load"));
            const qint64 executes = SessionStatus(QStringLiteral("Com_stmt_execute"));
            outcome.Run = RunItem(table, QString::fromLatin1(c.loadType), QString(), QString::fromLatin1(method), rows,
                                  c.errorsToAllow, {QStringLiteral("day=dd/mm/yyyy")});
            outcome.Loads = SessionStatus(QStringLiteral("Com_load")) - loads;
            outcome.Executes = SessionStatus(QStringLiteral("Com_stmt_execute")) - executes;
            outcome.Run.BadText.replace(table, QStringLiteral("<table>"));
            outcome.Table = Rows(QStringLiteral("select * from `%1` order by id").arg(table));
            outcome.Triggered = Single(QStringLiteral("select concat(count(*), '|', sum(id)) from `%1`").arg(log));
        }
        const TOutcome &inserted = outcomes["values_array"];
        const TOutcome &loaded = outcomes["loader"];
        EXPECT_FALSE(loaded.Run.Raised) << loaded.Run.Text();
        EXPECT_EQ(loaded.Run.LastLine(), inserted.Run.LastLine()) << loaded.Run.Text() << "\n---\n" << inserted.Run.Text();
        EXPECT_EQ(loaded.Run.Converted, inserted.Run.Converted);
        EXPECT_EQ(loaded.Run.Failed, inserted.Run.Failed);
        EXPECT_EQ(loaded.Run.BadText, inserted.Run.BadText);
        EXPECT_EQ(loaded.Table, inserted.Table);
        EXPECT_EQ(loaded.Triggered, inserted.Triggered);
        EXPECT_EQ(inserted.Loads, 0);
        if (QLatin1String(c.engine) == QLatin1String("InnoDB")) {
            EXPECT_GT(loaded.Loads, 0);
        }
        if (c.tricky) {
            EXPECT_GE(inserted.Run.Failed, 4) << inserted.Run.Text();
        } else {
            // Clean rows are stored by one load instead of the one INSERT statement.
            EXPECT_EQ(loaded.Loads, 1);
            EXPECT_EQ(loaded.Executes, inserted.Executes - 1);
            EXPECT_EQ(loaded.Run.LastLine(), QStringLiteral("Stored 300, duplicate keys skipped 0, no row matched 0, refused 0"));
        }
    }
}

// Whatever ends an item, every row the loop read is accounted for once: stored, skipped as a
// duplicate key, matched by no row, refused (and in the bad-rows file) or not stored, for every
// load type; the table holds exactly the rows counted as stored, and the converted count is the
// rows the writer accepted. With an error limit the rows are those up to the failure that passes
// it, as a row-by-row run reads them.
TEST_F(WriteCountsTest, EveryRowReadIsAccountedForWhateverEndsTheItem)
{
    enum TEnd { eNormal, eSourceLost, eErrorLimit, eConnectionKilled, eEndFails };
    struct Kind {
        const char *name;
        TEnd end;
        int accounted;  // rows the loop read
    };
    const Kind kinds[] = {
        {"runs to the end", eNormal, 30},
        {"source lost after row 20", eSourceLost, 20},
        {"error limit passed at row 16", eErrorLimit, 16},
        {"connection killed after row 15", eConnectionKilled, 30},
        {"the writer's end fails", eEndFails, 30},
    };
    struct Load {
        const char *loadType;
        const char *method;  // empty: the writer's own choice
    };
    const Load loads[] = {{"Append", ""},  {"Append", "values_array"}, {"Append", "one_by_one"}, {"Replace", ""},
                          {"Update", ""},  {"Update", "one_by_one"},   {"Upsert", ""}};
    for (const Load &load : loads) {
        for (const Kind &kind : kinds) {
            SCOPED_TRACE(std::string(load.loadType) + " " + load.method + ", " + kind.name);
            const QString loadType = QString::fromLatin1(load.loadType);
            const QString table =
                CreateTable(QStringLiteral("cevery"), QStringLiteral("(id int primary key, label varchar(6)) engine=InnoDB"));
            // Keys stored already (duplicates for an Append), and keys an Update finds no row for.
            if (loadType == QLatin1String("Update"))
                Exec(QStringLiteral("insert into `%1` select seq, 'old' from seq_1_to_25").arg(table));
            else
                Exec(QStringLiteral("insert into `%1` values (2, 'old'), (5, 'old')").arg(table));
            QStringList rows = LabelRows(1, 30);
            for (const int refused : kind.end == eErrorLimit ? QList<int>{7, 12, 16} : QList<int>{7})
                rows[refused - 1] = QStringLiteral("%1|toolong").arg(refused);
            auto structure = StructOf(table, loadType, loadType == QLatin1String("Append") ? QString() : QStringLiteral("id"));
            auto writer = writertest::MakeWriter<writertest::TEndFailingWriter>(Factory->GetConnection(), structure.get(),
                                                                              QString::fromLatin1(load.method));
            PrepareReader = [&](loopfixtures::TMemoryReader &reader) {
                if (kind.end == eSourceLost)
                    reader.FailNextAt = 20;
                reader.OnNext = [&](int row) {
                    if (kind.end == eConnectionKilled && row == 15)
                        Exec(QStringLiteral("kill connection %1").arg(Factory->GetConnection()->ThreadId()));
                    if (kind.end == eEndFails && row == 30)
                        writer->Fail = true;
                };
            };
            const TItemRun run =
                RunItem(*writer, structure->FieldNames, rows, kind.end == eErrorLimit ? 2 : 0);
            PrepareReader = nullptr;
            ASSERT_TRUE(run.HasCounts) << run.Text();
            const TWriteCounts &counts = run.Counts;
            EXPECT_EQ(counts.Stored + counts.DuplicateKeys + counts.NoRowMatched + counts.Refused + counts.NotStored,
                      kind.accounted)
                << counts.Text().toStdString() << "\n" << run.Text();
            EXPECT_EQ(run.Converted, counts.Stored + counts.DuplicateKeys + counts.NoRowMatched) << counts.Text().toStdString();
            EXPECT_EQ(run.Failed, counts.Refused);
            EXPECT_EQ(run.BadRows, counts.Refused);
            // A writer that does not set up its session again to commit ends without failing.
            EXPECT_EQ(run.Raised, kind.end == eSourceLost || (kind.end == eEndFails && counts.NotStored > 0))
                << run.Text();
            if (kind.end != eEndFails) {
                EXPECT_EQ(counts.NotStored, 0);
            }
            // Every row stored carries its source label; a skipped or unmatched one does not.
            EXPECT_EQ(Single(QStringLiteral("select count(*) from `%1` where label like 'l%'").arg(table)),
                      QString::number(counts.Stored));
        }
    }
}

namespace {

// A row of the date tables: id|d date (%Y-%m-%d)|dt datetime (%Y-%m-%d %H:%i:%s)|dd datetime
// (%Y-%m-%d)|td date (%Y-%m-%d %H:%i:%s)|ts timestamp (%Y-%m-%d %H:%i:%s)|ud date (a user's
// expression): the first two may go straight into their columns, the others never do.
QString PlainDateRow(int i)
{
    const QString day =
        QStringLiteral("2024-%1-%2").arg(i % 12 + 1, 2, 10, QLatin1Char('0')).arg(i % 28 + 1, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1|%2|%2 %3:%4:%5|%2|%2 00:00:00|%2 01:02:03|%2")
        .arg(i)
        .arg(day)
        .arg(i % 24, 2, 10, QLatin1Char('0'))
        .arg(i % 60, 2, 10, QLatin1Char('0'))
        .arg((i * 7) % 60, 2, 10, QLatin1Char('0'));
}

// A writer that keeps the loader's account of its loads, read once every row is sent and before
// the run's end lets the strategy go.
class TLoadsKeepingWriter : public writertest::TMethodWriter {
public:
    using TMethodWriter::TMethodWriter;
    int Loads = 0;
    int StraightDateLoads = 0;

protected:
    void AfterWorkDone() override
    {
        if (const auto *loader = dynamic_cast<const TLoaderExecutor *>(Executor.get())) {
            Loads = loader->Loads();
            StraightDateLoads = loader->StraightDateLoads();
        }
        TMethodWriter::AfterWorkDone();
    }
};

struct DatesCase {
    const char *name;
    QStringList odd;  // rows put among the plain ones
    bool straight;    // the loader's batch loads d and dt straight
};

}  // namespace

// Date texts the DATE and DATETIME columns read as str_to_date does go straight into them when a
// batch holds nothing else of that field; every other batch goes through str_to_date. Either way the
// loader leaves the rows, failures and counts "values_array" leaves, and a batch of plain dates and
// NULLs does take the straight way.
TEST_F(WriteCountsTest, LoaderLoadsPlainDatesStraightAndStoresWhatValuesArrayStores)
{
    const std::vector<DatesCase> cases = {
        {"plain", {}, true},
        {"nulls", {"1001|null|null|null|null|null|null", "1002|null|2024-05-06 07:08:09|null|null|null|null"},
         true},
        {"an early hour of one digit", {"1001|2024-01-05|2024-01-05 3:04:05|2024-01-05|"
                                        "2024-01-05 00:00:00|2024-01-05 01:02:03|2024-01-05"}, true},
        // The reader's empty texts are NULLs before they reach the loader.
        {"empty texts", {"1001||||||"}, true},
        {"no such day", {"1001|2023-02-29|2023-02-29 10:00:00|2023-02-29|"
                         "2023-02-29 00:00:00|2024-01-01 00:00:00|2023-02-29"}, false},
        {"no such month", {"1001|2024-13-01|2024-13-01 00:00:00|2024-13-01|"
                           "2024-13-01 00:00:00|2024-13-01 00:00:00|2024-13-01"}, false},
        {"year below 1000", {"1001|0999-12-31|0999-12-31 10:00:00|0999-12-31|"
                             "0999-12-31 00:00:00|2024-01-01 00:00:00|0999-12-31"}, false},
        {"a date-time for a date, a date for a date-time",
         {"1001|2024-01-05 10:20:30|2024-01-05|2024-01-05 10:20:30|"
          "2024-01-05|2024-01-05|2024-01-05 10:20:30"},
         false},
        {"no such hour", {"1001|2024-02-30|2024-01-05 24:00:00|2024-01-05|"
                          "2024-01-05 24:00:00|2024-01-05 24:00:00|2024-01-05"}, false},
        {"spaces and short forms", {"1001| 2024-01-05|2024-1-5 1:2:3|2024-1-5|"
                                    "2024-01-05 1:02:03 |2024-01-05 01:02:03|2024-01-05 "}, false},
    };
    const QStringList formats = {QStringLiteral("d=%Y-%m-%d"), QStringLiteral("dt=%Y-%m-%d %H:%i:%s"),
                                 QStringLiteral("dd=%Y-%m-%d"), QStringLiteral("td=%Y-%m-%d %H:%i:%s"),
                                 QStringLiteral("ts=%Y-%m-%d %H:%i:%s"),
                                 QStringLiteral("ud=date(str_to_date(ParamName, '%Y-%m-%d'))")};
    for (const DatesCase &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList rows;
        for (int i = 1; i <= 60; ++i)
            rows << PlainDateRow(i);
        for (int o = 0; o < c.odd.size(); ++o)
            rows.insert(10 + 20 * o, c.odd[o]);
        struct TOutcome {
            TItemRun Run;
            QStringList Table;
            int Loads = 0;
            int StraightLoads = 0;
        };
        std::map<std::string, TOutcome> outcomes;
        for (const char *method : {"values_array", "loader"}) {
            const QString table = CreateTable(
                QStringLiteral("idates"),
                QStringLiteral("(id int primary key, d date, dt datetime, dd datetime, td date, ts timestamp null, "
                               "ud date) engine=InnoDB"));
            auto structure = StructOf(table, QStringLiteral("Append"));
            for (const QString &format : formats)
                SetValueOfName(structure->DateFormats, format.section(QLatin1Char('='), 0, 0),
                               format.section(QLatin1Char('='), 1));
            auto writer = writertest::MakeWriter<TLoadsKeepingWriter>(Factory->GetConnection(), structure.get(),
                                                                    QString::fromLatin1(method));
            TOutcome &outcome = outcomes[method];
            outcome.Run = RunItem(*writer, structure->FieldNames, rows);
            outcome.Loads = writer->Loads;
            outcome.StraightLoads = writer->StraightDateLoads;
            outcome.Run.BadText.replace(table, QStringLiteral("<table>"));
            // The lines name the table, the run's own bad-rows file and its time.
            outcome.Run.Lines.replaceInStrings(table, QStringLiteral("<table>"));
            outcome.Run.Lines.replaceInStrings(QRegularExpression(QStringLiteral("\\S*source_bad\\.csv")),
                                               QStringLiteral("<bad file>"));
            outcome.Run.Lines.replaceInStrings(QRegularExpression(QStringLiteral("Elapsed: [0-9:]+")),
                                               QStringLiteral("Elapsed"));
            outcome.Table = Rows(QStringLiteral("select * from `%1` order by id").arg(table));
        }
        const TOutcome &inserted = outcomes["values_array"];
        const TOutcome &loaded = outcomes["loader"];
        EXPECT_FALSE(loaded.Run.Raised) << loaded.Run.Text();
        EXPECT_EQ(loaded.Run.Lines, inserted.Run.Lines) << loaded.Run.Text() << "\n---\n" << inserted.Run.Text();
        EXPECT_EQ(loaded.Run.Converted, inserted.Run.Converted);
        EXPECT_EQ(loaded.Run.Failed, inserted.Run.Failed);
        EXPECT_EQ(loaded.Run.BadText, inserted.Run.BadText);
        EXPECT_EQ(loaded.Table, inserted.Table);
        EXPECT_EQ(loaded.Run.Counts.Text(), inserted.Run.Counts.Text());
        EXPECT_EQ(loaded.StraightLoads, c.straight ? 1 : 0);
        if (c.straight) {
            EXPECT_EQ(loaded.Loads, 1);
            EXPECT_EQ(loaded.Run.Failed, 0) << loaded.Run.Text();
        }
    }
}

namespace {

// Counts the rows the record loop gives it: every Write, also one that fails.
class TGivenCountingWriter : public writertest::TMethodWriter {
public:
    using TMethodWriter::TMethodWriter;
    int Given = 0;
    void Write() override
    {
        ++Given;
        TMethodWriter::Write();
    }
};

}  // namespace

// Whatever ends the run, its counts line adds up: stored, duplicate keys skipped, no row matched,
// refused and not stored are the rows given to the writer, up to the first row the run names as
// not imported (the error limit and a lost server leave the rest out), and refused are exactly the
// rows of the bad-rows file. The server goes away for good through a relay that is pulled; the
// COMMIT's answer is cut by the same relay.
TEST_F(WriteCountsTest, CountsAddUpToTheRowsGivenWhateverEndsTheRun)
{
    enum TEnd { eComplete, eErrorLimit, eServerGone, eLostCommitAnswer, eStopped };
    struct Case {
        const char *name;
        TEnd end;
        const char *loadType;
        const char *method;  // empty: the writer's own choice
        bool keyed;
    };
    const Case cases[] = {
        {"complete", eComplete, "Append", "", true},
        {"error limit, in batches", eErrorLimit, "Append", "", true},
        {"error limit, row by row", eErrorLimit, "Upsert", "one_by_one", true},
        {"server gone, in batches", eServerGone, "Append", "", true},
        {"server gone, row by row", eServerGone, "Upsert", "one_by_one", true},
        {"lost COMMIT answer, keyed", eLostCommitAnswer, "Append", "", true},
        {"lost COMMIT answer, no key", eLostCommitAnswer, "Append", "", false},
        {"stopped as the window's Stop does", eStopped, "Upsert", "", true},
    };
    constexpr int kRows = 3000;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString table = CreateTable(QStringLiteral("csum"), c.keyed ? QStringLiteral("(id int primary key, label varchar(6)) engine=InnoDB")
                                                                          : QStringLiteral("(id int, label varchar(6)) engine=InnoDB"));
        Exec(QStringLiteral("insert into `%1` values (2, 'old'), (5, 'old')").arg(table));
        QStringList rows = LabelRows(1, kRows);
        for (const int refused : c.end == eErrorLimit ? QList<int>{700, 1500, 2200} : QList<int>{7})
            rows[refused - 1] = QStringLiteral("%1|toolong").arg(refused);
        writertest::TCommitCutter cutter(Server->port, writertest::TCommitCutter::cmAfterAnswer,
                                         c.end == eLostCommitAnswer ? 2 : 0);
        testenv::MariaDbServer relayed = *Server;
        relayed.host = QStringLiteral("127.0.0.1");
        relayed.port = cutter.Port();
        TUniConnection connection;
        connection.SetProviderName(QStringLiteral("MySQL"));
        writertest::ConfigureConnection(connection, relayed);
        connection.Connect();
        const QString loadType = QString::fromLatin1(c.loadType);
        auto structure = StructOf(table, loadType, loadType == QLatin1String("Append") ? QString() : QStringLiteral("id"));
        auto writer = writertest::MakeWriter<TGivenCountingWriter>(&connection, structure.get(), QString::fromLatin1(c.method));
        PrepareReader = [&](loopfixtures::TMemoryReader &reader) {
            reader.OnNext = [&](int row) {
                if (row != kRows / 2)
                    return;
                if (c.end == eServerGone)
                    cutter.Pull();
                if (c.end == eStopped)
                    RunningLoop->Stop();
            };
        };
        const TItemRun run = RunItem(*writer, structure->FieldNames, rows, c.end == eErrorLimit ? 2 : 0);
        PrepareReader = nullptr;
        ASSERT_TRUE(run.HasCounts) << run.Text();
        EXPECT_EQ(run.Raised, c.end == eServerGone) << run.Text();
        if (c.end == eLostCommitAnswer) {
            EXPECT_TRUE(cutter.HasCut());
        }
        const TWriteCounts &counts = run.Counts;
        // The rows the writer was given and the run did not name as left out.
        int given = writer->Given;
        const QRegularExpressionMatch notImported =
            QRegularExpression(QStringLiteral("not imported from Row (\\d+) on")).match(run.Lines.join(u'\n') + run.Error);
        if (notImported.hasMatch()) {
            EXPECT_LE(notImported.captured(1).toInt() - 1, given);
            given = notImported.captured(1).toInt() - 1;
        }
        EXPECT_EQ(notImported.hasMatch(), c.end == eErrorLimit || c.end == eServerGone) << run.Text();
        if (c.end == eComplete || c.end == eLostCommitAnswer) {
            EXPECT_EQ(given, kRows);
        }
        if (c.end == eStopped) {
            EXPECT_LT(given, kRows);
        }
        EXPECT_EQ(counts.Stored + counts.DuplicateKeys + counts.NoRowMatched + counts.Refused + counts.NotStored, given)
            << counts.Text().toStdString() << "\n" << run.Text();
        EXPECT_EQ(run.BadRows, counts.Refused) << counts.Text().toStdString();
        EXPECT_EQ(run.Failed, counts.Refused) << counts.Text().toStdString();
        // A run that raised has its counts line written by the session's executor.
        if (!run.Raised) {
            EXPECT_EQ(run.LastLine(), counts.Text()) << run.Text();
        }
    }
}
