// "Update" and "Upsert" in batches against the real MariaDB server: every case runs twice on
// twin tables, once one statement per row ("one_by_one") and once as the writer chooses, and both
// must end with the same table, the same failed rows (values and positions) and the same counts.
#include "WriterFixtures.h"

using namespace writertest;

namespace {

struct KeyedCase {
    const char *name;
    const char *loadType;
    const char *key;
    const char *definition;  // the table: "(...) engine=..."
    const char *existing;    // rows in the table before the run: an INSERT's values, or empty
    QList<QStringList> rows;
    QStringList failed;      // the positions of the rows that must fail
    const char *counts;      // the writer's counts line
    const char *method;      // the strategy the writer must choose
    QStringList fields = {}; // the fields written, when not all the table's columns
};

QList<QStringList> Source(std::initializer_list<const char *> rows)
{
    QStringList list;
    for (const char *row : rows)
        list << QString::fromUtf8(row);
    return Split(list);
}

// Rows "i|l<i>|<i>.5" for i in [from, to]; the rows at the given 1-based positions get a label
// too long for the column.
QList<QStringList> LabelRows(int from, int to, std::initializer_list<int> tooLong = {})
{
    QList<QStringList> rows;
    for (int i = from; i <= to; ++i)
        rows << QStringList{QString::number(i), QStringLiteral("l%1").arg(i), QStringLiteral("%1.5").arg(i)};
    for (const int position : tooLong)
        rows[position - 1][1] = QStringLiteral("far too long");
    return rows;
}

QStringList Positions(std::initializer_list<int> rows)
{
    QStringList positions;
    for (const int row : rows)
        positions << QStringLiteral("Row: %1").arg(row);
    return positions;
}

const char *const kLabelTable = "(id int primary key, label varchar(6), amount decimal(8,2)) engine=InnoDB";
const char *const kSecondKeyTable =
    "(id int primary key, label varchar(6), amount decimal(8,2), extra int unique) engine=InnoDB";
const QStringList kLabelFields = {QStringLiteral("id"), QStringLiteral("label"), QStringLiteral("amount")};
const char *const kTenRows = "(1,'a',0),(2,'b',0),(3,'c',0),(4,'d',0),(5,'e',0),(6,'f',0),(7,'g',0),(8,'h',0),"
                             "(9,'i',0),(10,'j',0)";

}  // namespace

class KeyedBatchTest : public DestinationTest {
protected:
    struct TOutcome {
        TRunResult Result;
        QString Counts;
        QString Method;
        QStringList Table;
        qint64 Statements = 0;  // INSERT and UPDATE statements the writer's session ran
        qint64 Loads = 0;       // LOAD DATA statements it ran
    };

    qint64 SessionLoads()
    {
        return testdb::QueryRows(*Factory->GetConnection(),
                                 QStringLiteral("select VARIABLE_VALUE from information_schema.SESSION_STATUS where "
                                                "VARIABLE_NAME = 'COM_LOAD'"))
            .value(0)
            .toLongLong();
    }

    qint64 WriteStatements()
    {
        const QStringList rows = testdb::QueryRows(
            *Factory->GetConnection(),
            QStringLiteral("select sum(VARIABLE_VALUE) from information_schema.SESSION_STATUS where VARIABLE_NAME in "
                           "('COM_INSERT', 'COM_UPDATE', 'COM_UPDATE_MULTI', 'COM_STMT_EXECUTE')"));
        return rows.value(0).toLongLong();
    }

    TOutcome Run(const KeyedCase &c, const QString &method)
    {
        const QString table = CreateTable(QStringLiteral("keyed"), QString::fromLatin1(c.definition));
        const QString existing = QString::fromUtf8(c.existing);
        if (!existing.isEmpty())
            Exec(QStringLiteral("insert into `%1` %2 %3")
                     .arg(table, existing.startsWith(QLatin1String("select")) ? QString() : QStringLiteral("values"),
                          existing));
        auto structure = StructOf(table, QString::fromLatin1(c.loadType), QString::fromLatin1(c.key));
        if (!c.fields.isEmpty())
            structure->FieldNames = c.fields;
        auto writer = MakeWriter<TMethodWriter>(Factory->GetConnection(), structure.get(), method);
        TOutcome outcome;
        const qint64 statementsBefore = WriteStatements();
        const qint64 loadsBefore = SessionLoads();
        outcome.Result = RunRows(*writer, c.rows);
        outcome.Statements = WriteStatements() - statementsBefore;
        outcome.Loads = SessionLoads() - loadsBefore;
        // The record loop counts a row whose Write failed as refused, as the writer counts the
        // rows it rejects later.
        TWriteCounts counts = *writer->WriteCounts();
        counts.Refused = outcome.Result.Failed;
        outcome.Counts = counts.Text();
        outcome.Method = writer->GetWriteMethod();
        outcome.Table = Rows(QStringLiteral("select * from `%1` order by 1, 2").arg(table));
        return outcome;
    }

    // The case as the writer chooses and row by row: the same in every respect, and as expected.
    void ExpectSameAsRowByRow(const KeyedCase &c)
    {
        SCOPED_TRACE(c.name);
        const TOutcome rowByRow = Run(c, QStringLiteral("one_by_one"));
        const TOutcome chosen = Run(c, QString());
        EXPECT_EQ(chosen.Method.toStdString(), c.method);
        EXPECT_EQ(rowByRow.Result.FailedPositions, c.failed) << rowByRow.Result.MessageText();
        EXPECT_EQ(chosen.Result.FailedPositions, rowByRow.Result.FailedPositions) << chosen.Result.MessageText();
        EXPECT_EQ(chosen.Result.BadValues, rowByRow.Result.BadValues);
        EXPECT_EQ(chosen.Result.Converted + chosen.Result.Failed, chosen.Result.Read);
        EXPECT_EQ(rowByRow.Counts.toStdString(), c.counts);
        EXPECT_EQ(chosen.Counts.toStdString(), rowByRow.Counts.toStdString());
        EXPECT_EQ(chosen.Table, rowByRow.Table);
        // Thousands of rows go in a few statements, not one each.
        if (c.rows.size() >= 1000 && c.failed.isEmpty()) {
            EXPECT_LT(chosen.Statements * 100, rowByRow.Statements) << chosen.Statements << " statements";
        }
        // Each failure is its own row's, with the server's message about its own value.
        for (const QString &message : chosen.Result.Messages)
            EXPECT_TRUE(message.contains(QStringLiteral("Data too long"))) << message.toStdString();
    }
};

TEST_F(KeyedBatchTest, SameResultsAsOneStatementPerRow)
{
    const std::vector<KeyedCase> cases = {
        {"update: rows 3 and 7 of 10 too long", "Update", "id", kLabelTable, kTenRows, LabelRows(1, 10, {3, 7}),
         Positions({3, 7}), "Stored 8, duplicate keys skipped 0, no row matched 0, refused 2", "batch_update"},
        {"upsert: rows 3 and 7 of 10 too long", "Upsert", "id", kLabelTable, "(1,'a',0),(2,'b',0)",
         LabelRows(1, 10, {3, 7}), Positions({3, 7}), "Stored 8, duplicate keys skipped 0, no row matched 0, refused 2",
         "batch_upsert"},
        {"update: keys matching nothing", "Update", "id", kLabelTable, kTenRows,
         Source({"2|x|1", "40|y|2", "5|z|3", "41|w|4", "null|v|5"}), {},
         "Stored 2, duplicate keys skipped 0, no row matched 3, refused 0", "batch_update"},
        {"upsert: keys matching nothing are inserted", "Upsert", "id", kLabelTable, kTenRows,
         Source({"2|x|1", "40|y|2", "5|z|3", "41|w|4"}), {}, "Stored 4, duplicate keys skipped 0, no row matched 0, refused 0",
         "batch_upsert"},
        {"update: a key repeated in the batch, the later row wins", "Update", "id", kLabelTable, kTenRows,
         Source({"1|x|1", "2|y|2", "1|z|3", "3|toolong|4", "1|last|5", "2|again|6"}), Positions({4}),
         "Stored 5, duplicate keys skipped 0, no row matched 0, refused 1", "batch_update"},
        {"upsert: a new key repeated in the batch is inserted, then updated", "Upsert", "id", kLabelTable, kTenRows,
         Source({"50|x|1", "2|y|2", "50|z|3", "50|toolong|4", "2|w|5"}), Positions({4}),
         "Stored 4, duplicate keys skipped 0, no row matched 0, refused 1", "batch_upsert"},
        // A key that is no unique key of the table: every row of the key changes, and a source
        // row counts once however many rows it changed.
        {"update by a key that is not unique", "Update", "grp",
         "(id int primary key, grp int, label varchar(6), key (grp)) engine=InnoDB",
         "(1,1,'a'),(2,1,'b'),(3,2,'c'),(4,3,'d'),(5,NULL,'e')",
         Source({"1|x", "2|y", "9|none", "1|z", "3|toolong", "null|n"}), Positions({5}),
         "Stored 3, duplicate keys skipped 0, no row matched 2, refused 1", "batch_update",
         {QStringLiteral("grp"), QStringLiteral("label")}},
        // Keys equal only by the column's collation repeat a key too: that batch goes row by row.
        {"update by a varchar key", "Update", "code", "(code varchar(8) primary key, label varchar(6)) engine=InnoDB",
         "('ab','a'),('cd','c'),('ef','e')", Source({"ab|x", "AB|y", "cd |z", "gh|none", "ef|toolong", "cd|w"}),
         Positions({5}), "Stored 4, duplicate keys skipped 0, no row matched 1, refused 1", "batch_update"},
        // Numbers that do not bind as whole numbers compare differently: that batch goes row by row.
        {"update by an integer key given as decimals", "Update", "id", kLabelTable, kTenRows,
         Source({"1.0|x|1", "2.5|y|2", "3|z|3", "12345678901|big|4"}), {},
         "Stored 2, duplicate keys skipped 0, no row matched 2, refused 0", "batch_update"},
        // A key beyond the column's range: the batch table refuses it, and the batch goes row by row.
        {"update by a key beyond the column's range", "Update", "id", kLabelTable, kTenRows,
         Source({"1|x|1", "12345678901|big|2", "2|y|3"}), {},
         "Stored 2, duplicate keys skipped 0, no row matched 1, refused 0", "batch_update"},
        {"update without transactions", "Update", "id",
         "(id int primary key, label varchar(6), amount decimal(8,2)) engine=MyISAM", kTenRows,
         LabelRows(1, 12, {3, 7}), Positions({3, 7}), "Stored 8, duplicate keys skipped 0, no row matched 2, refused 2",
         "batch_update"},
        {"upsert without transactions", "Upsert", "id",
         "(id int primary key, label varchar(6), amount decimal(8,2)) engine=MyISAM", kTenRows,
         LabelRows(1, 12, {3, 7}), Positions({3, 7}), "Stored 10, duplicate keys skipped 0, no row matched 0, refused 2",
         "batch_upsert"},
    };
    for (const KeyedCase &c : cases)
        ExpectSameAsRowByRow(c);
}

// Thousands of rows in batches of 5,000: a batch with a refused row goes row by row, the others
// in a few statements each.
TEST_F(KeyedBatchTest, SameResultsAcrossBatches)
{
    QList<QStringList> manyRows = LabelRows(1, 7000, {2500, 5001, 6999});
    for (int i = 6000; i < 6010; ++i)
        manyRows[i][0] = QString::number(20000 + i);  // keys the table does not hold
    const std::vector<KeyedCase> cases = {
        {"update: 7000 rows", "Update", "id", kLabelTable, "select seq, 'old', 0 from seq_1_to_6990", LabelRows(1, 7000),
         {}, "Stored 6990, duplicate keys skipped 0, no row matched 10, refused 0", "batch_update"},
        {"upsert: 7000 rows", "Upsert", "id", kLabelTable, "select seq, 'old', 0 from seq_1_to_6000", LabelRows(1, 7000),
         {}, "Stored 7000, duplicate keys skipped 0, no row matched 0, refused 0", "batch_upsert"},
        // A second unique key (of a column not written) keeps the update off the stored keys'
        // way: it goes through the batch table.
        {"update through the batch table: 7000 rows", "Update", "id", kSecondKeyTable,
         "select seq, 'old', 0, null from seq_1_to_6990", LabelRows(1, 7000), {},
         "Stored 6990, duplicate keys skipped 0, no row matched 10, refused 0", "batch_update", kLabelFields},
        {"update through the batch table: across batches", "Update", "id", kSecondKeyTable,
         "select seq, 'old', 0, null from seq_1_to_7000", manyRows, Positions({2500, 5001, 6999}),
         "Stored 6987, duplicate keys skipped 0, no row matched 10, refused 3", "batch_update", kLabelFields},
        {"update: across batches", "Update", "id", kLabelTable, "select seq, 'old', 0 from seq_1_to_7000", manyRows,
         Positions({2500, 5001, 6999}), "Stored 6987, duplicate keys skipped 0, no row matched 10, refused 3",
         "batch_update"},
        {"upsert: across batches", "Upsert", "id", kLabelTable, "(5001,'old',1),(300,'old',1)", manyRows,
         Positions({2500, 5001, 6999}), "Stored 6997, duplicate keys skipped 0, no row matched 0, refused 3",
         "batch_upsert"},
    };
    for (const KeyedCase &c : cases)
        ExpectSameAsRowByRow(c);
}

// An update by a whole-number key that is the table's only unique key matches the stored keys
// exactly: negative keys, BIGINT UNSIGNED keys above the largest signed value, keys that fill a
// range and keys with gaps between them.
TEST_F(KeyedBatchTest, WholeNumberKeysMatchExactly)
{
    const char *const unsignedTable =
        "(id bigint unsigned primary key, label varchar(6), amount decimal(8,2)) engine=InnoDB";
    const char *const signedTable = "(id bigint primary key, label varchar(6), amount decimal(8,2)) engine=InnoDB";
    const std::vector<KeyedCase> cases = {
        {"unsigned keys above the signed range, with gaps", "Update", "id", unsignedTable,
         "(1,'a',0),(9223372036854775807,'b',0),(9223372036854775808,'c',0),(18446744073709551615,'d',0)",
         Source({"9223372036854775808|x|1", "18446744073709551615|y|2", "18446744073709551614|n|3", "1|z|4",
                 "5|m|5"}),
         {}, "Stored 3, duplicate keys skipped 0, no row matched 2, refused 0", "batch_update"},
        {"unsigned keys filling a range across the signed limit", "Update", "id", unsignedTable,
         "(9223372036854775807,'b',0),(9223372036854775808,'c',0)",
         Source({"9223372036854775806|w|1", "9223372036854775807|x|2", "9223372036854775808|y|3",
                 "9223372036854775809|z|4"}),
         {}, "Stored 2, duplicate keys skipped 0, no row matched 2, refused 0", "batch_update"},
        {"negative keys filling a range", "Update", "id", signedTable, "(-3,'a',0),(-1,'b',0),(0,'c',0),(2,'d',0)",
         Source({"-3|u|1", "-2|v|2", "-1|w|3", "0|x|4", "1|y|5", "2|z|6"}), {},
         "Stored 4, duplicate keys skipped 0, no row matched 2, refused 0", "batch_update"},
        {"negative keys with gaps, a null key", "Update", "id", signedTable,
         "(-9223372036854775808,'a',0),(-1,'b',0),(7,'c',0)",
         Source({"-9223372036854775808|u|1", "-5|v|2", "null|w|3", "-1|x|4", "7|y|5"}), {},
         "Stored 3, duplicate keys skipped 0, no row matched 2, refused 0", "batch_update"},
    };
    for (const KeyedCase &c : cases)
        ExpectSameAsRowByRow(c);
}

// The rows of an upsert, and the matched rows of an update by stored keys, go as a load that
// replaces rows only where that leaves what the statements leave: an integer key that is the
// table's only unique key, every column written, no automatic numbers, no trigger, no foreign key,
// no system versioning. An update through the batch table fills it by a load. A load with a
// warning is taken back (the batch table is made anew, its rows numbered from 1 again). Either
// way the table ends as one statement per row leaves it.
TEST_F(KeyedBatchTest, LoadsOnlyWhereTheyLeaveTheSame)
{
    struct Case {
        const char *name;
        const char *loadType;
        const char *definition;
        const char *existing;
        QStringList fields;  // empty: every column
        QList<QStringList> rows;
        bool loads;
    };
    const QList<QStringList> threeRows = Source({"1|x|1.5", "3|z|3.5", "12|new|4"});
    const QStringList keyAndLabel = {QStringLiteral("id"), QStringLiteral("label")};
    const std::vector<Case> cases = {
        {"update, every column written", "Update", kLabelTable, kTenRows, {}, threeRows, true},
        {"upsert, every column written", "Upsert", kLabelTable, kTenRows, {}, threeRows, true},
        {"update, a value the load would cut", "Update", kLabelTable, kTenRows, {},
         Source({"1|x|1.5", "3|toolong|3.5", "4|y|4.125"}), true},
        {"upsert, a value the load would round", "Upsert", kLabelTable, kTenRows, {},
         Source({"1|x|1.5", "30|z|3.125"}), true},
        // A key repeated in a load: inserted by its first row and replaced by the next, as the
        // statement inserts and then updates it; a row equal to the stored one is kept as it is.
        {"upsert, keys repeated in the batch, a row as stored", "Upsert", kLabelTable, kTenRows, {},
         Source({"50|x|1", "2|y|2", "50|z|3", "1|a|0", "2|w|5", "50|last|6"}), true},
        {"update, a column not written", "Update", "(id int primary key, label varchar(6), note int null) engine=InnoDB",
         "(1,'a',7),(2,'b',8),(3,'c',9)", keyAndLabel, Source({"1|x", "3|z", "4|none"}), false},
        {"upsert, a column not written", "Upsert", "(id int primary key, label varchar(6), note int null) engine=InnoDB",
         "(1,'a',7),(2,'b',8),(3,'c',9)", keyAndLabel, Source({"1|x", "3|z", "4|new"}), false},
        {"upsert, a varchar key", "Upsert", "(id varchar(8) primary key, label varchar(6)) engine=InnoDB",
         "('ab','a'),('cd','c')", {}, Source({"AB|x", "cd |y", "ef|z"}), false},
        {"upsert, a second unique key", "Upsert",
         "(id int primary key, label varchar(6), amount decimal(8,2) unique) engine=InnoDB", "(1,'a',1),(2,'b',2)", {},
         Source({"1|x|5", "3|y|2"}), false},
        {"upsert, an automatic number written", "Upsert",
         "(id int auto_increment primary key, label varchar(6)) engine=InnoDB", "(1,'a'),(2,'b')", {},
         Source({"1|x", "5|y"}), false},
        {"update through the batch table, keys matching nothing", "Update", kSecondKeyTable,
         "(1,'a',0,1),(2,'b',0,2),(3,'c',0,3),(4,'d',0,4)", kLabelFields,
         Source({"1|x|1.5", "9|none|2", "3|z|3.5", "8|none|4", "4|w|5"}), true},
        {"update through the batch table, a value the load would round, keys matching nothing", "Update",
         kSecondKeyTable, "(1,'a',0,1),(2,'b',0,2),(3,'c',0,3),(4,'d',0,4)", kLabelFields,
         Source({"1|x|1.5", "9|none|2", "3|z|3.125", "8|none|4", "4|w|5"}), true},
        {"update, system versioning", "Update",
         "(id int primary key, label varchar(6), amount decimal(8,2)) engine=InnoDB with system versioning", kTenRows,
         {}, threeRows, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KeyedCase keyed{c.name, c.loadType, "id", c.definition, c.existing, c.rows, {}, "", "", c.fields};
        const TOutcome rowByRow = Run(keyed, QStringLiteral("one_by_one"));
        const TOutcome chosen = Run(keyed, QString());
        EXPECT_EQ(chosen.Loads > 0, c.loads) << chosen.Loads << " loads, " << chosen.Method.toStdString();
        EXPECT_EQ(chosen.Table, rowByRow.Table);
        EXPECT_EQ(chosen.Result.FailedPositions, rowByRow.Result.FailedPositions) << chosen.Result.MessageText();
        EXPECT_EQ(chosen.Result.BadValues, rowByRow.Result.BadValues);
        EXPECT_EQ(chosen.Counts, rowByRow.Counts);
    }
}

// A table that another table's rows reference, deleting theirs with it: a load that replaces a
// row would take them out; the statements keep them.
TEST_F(KeyedBatchTest, ReferencedTableIsNotLoaded)
{
    for (const char *loadType : {"Update", "Upsert"}) {
        SCOPED_TRACE(loadType);
        const QString parent = CreateTable(QStringLiteral("parent"), QString::fromLatin1(kLabelTable));
        const QString child = CreateTable(
            QStringLiteral("child"),
            QStringLiteral("(pid int, foreign key (pid) references `%1` (id) on delete cascade) engine=InnoDB").arg(parent));
        Exec(QStringLiteral("insert into `%1` values %2").arg(parent, QString::fromLatin1(kTenRows)));
        Exec(QStringLiteral("insert into `%1` values (1), (3), (3)").arg(child));
        auto structure = StructOf(parent, QString::fromLatin1(loadType), QStringLiteral("id"));
        auto writer = MakeWriter(Factory->GetConnection(), structure.get());
        const qint64 loadsBefore = SessionLoads();
        const TRunResult result = RunRows(*writer, Source({"1|x|1.5", "3|z|3.5"}));
        EXPECT_EQ(result.Failed, 0) << result.MessageText();
        EXPECT_EQ(SessionLoads(), loadsBefore);
        EXPECT_EQ(Single(QStringLiteral("select count(*) from `%1`").arg(child)), QStringLiteral("3"));
        EXPECT_EQ(Rows(QStringLiteral("select label from `%1` where id in (1, 3) order by id").arg(parent)),
                  (QStringList{QStringLiteral("x"), QStringLiteral("z")}));
        Exec(QStringLiteral("drop table `%1`").arg(child));
    }
}

// Where batches could end otherwise than one statement per row, the writer keeps to one
// statement per row.
TEST_F(KeyedBatchTest, TablesThatCannotBatchGoRowByRow)
{
    struct Case {
        const char *name;
        const char *loadType;
        const char *definition;
        const char *fields;  // the fields written
        const char *row;
        const char *method;
    };
    const std::vector<Case> cases = {
        {"upsert, auto-increment column not written", "Upsert",
         "(id int primary key, label varchar(6), serial int auto_increment unique) engine=InnoDB", "id|label", "1|a",
         "one_by_one"},
        {"upsert, auto-increment column written", "Upsert",
         "(id int primary key, label varchar(6), serial int auto_increment unique) engine=InnoDB", "id|label|serial",
         "1|a|5", "batch_upsert"},
        {"update, a written column in a unique key", "Update",
         "(id int primary key, label varchar(6) unique) engine=InnoDB", "id|label", "1|a", "one_by_one"},
        {"update, decimal key", "Update", "(id decimal(6,2) primary key, label varchar(6)) engine=InnoDB", "id|label",
         "1|a", "one_by_one"},
        {"update, timestamp column", "Update",
         "(id int primary key, label varchar(6), stamp timestamp null) engine=InnoDB", "id|label|stamp",
         "1|a|2024-01-02 03:04:05", "one_by_one"},
        {"update, plain table", "Update", "(id int primary key, label varchar(6)) engine=InnoDB", "id|label", "1|a",
         "batch_update"},
        {"upsert, plain table", "Upsert", "(id int primary key, label varchar(6)) engine=InnoDB", "id|label", "1|a",
         "batch_upsert"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString table = CreateTable(QStringLiteral("choice"), QString::fromLatin1(c.definition));
        auto structure = StructOf(table, QString::fromLatin1(c.loadType), QStringLiteral("id"));
        structure->FieldNames = QString::fromLatin1(c.fields).split(QLatin1Char('|'));
        auto writer = MakeWriter(Factory->GetConnection(), structure.get());
        const TRunResult result = RunRows(*writer, Source({c.row}));
        EXPECT_EQ(writer->GetWriteMethod().toStdString(), c.method);
        EXPECT_EQ(result.Failed, 0) << result.MessageText();
    }
    // A table with a trigger: the rows would reach it in another order.
    const QString table =
        CreateTable(QStringLiteral("trig"), QStringLiteral("(id int primary key, label varchar(6)) engine=InnoDB"));
    const QString log = CreateTable(QStringLiteral("trig_log"), QStringLiteral("(label varchar(6)) engine=InnoDB"));
    Exec(QStringLiteral("create trigger `%1_t` after update on `%1` for each row insert into `%2` values (new.label)")
             .arg(table, log));
    auto structure = StructOf(table, QStringLiteral("Update"), QStringLiteral("id"));
    auto writer = MakeWriter(Factory->GetConnection(), structure.get());
    RunRows(*writer, Source({"1|a"}));
    EXPECT_EQ(writer->GetWriteMethod().toStdString(), "one_by_one");
}

// An update by an integer key that is the table's only unique key reads the stored keys and
// sends their rows as one INSERT ... ON DUPLICATE KEY UPDATE; any other table, and one whose
// unwritten column an INSERT would have to give, goes through the batch table (a multi-table
// UPDATE). Both leave the same rows.
TEST_F(KeyedBatchTest, UpdateTakesTheWayTheTableAllows)
{
    struct Case {
        const char *name;
        const char *definition;
        bool throughBatchTable;
    };
    const std::vector<Case> cases = {
        {"only the key is unique", "(id int primary key, label varchar(6), note int null) engine=InnoDB", false},
        {"a second unique key", "(id int primary key, label varchar(6), note int null unique) engine=InnoDB", true},
        {"an unwritten column without a default", "(id int primary key, label varchar(6), note int not null) engine=InnoDB",
         true},
        {"a varchar key", "(id varchar(8) primary key, label varchar(6), note int null) engine=InnoDB", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString table = CreateTable(QStringLiteral("way"), QString::fromLatin1(c.definition));
        Exec(QStringLiteral("insert into `%1` values (1, 'a', 7), (2, 'b', 8), (3, 'c', 9)").arg(table));
        auto structure = StructOf(table, QStringLiteral("Update"), QStringLiteral("id"));
        structure->FieldNames = QStringList{QStringLiteral("id"), QStringLiteral("label")};
        auto writer = MakeWriter(Factory->GetConnection(), structure.get());
        const QString multiUpdates = QStringLiteral(
            "select VARIABLE_VALUE from information_schema.SESSION_STATUS where VARIABLE_NAME = 'COM_UPDATE_MULTI'");
        const qint64 before = testdb::QueryRows(*Factory->GetConnection(), multiUpdates).value(0).toLongLong();
        const TRunResult result = RunRows(*writer, Source({"1|x", "3|z", "4|none"}));
        const qint64 after = testdb::QueryRows(*Factory->GetConnection(), multiUpdates).value(0).toLongLong();
        EXPECT_EQ(writer->GetWriteMethod().toStdString(), "batch_update");
        EXPECT_EQ(after > before, c.throughBatchTable);
        EXPECT_EQ(result.Failed, 0) << result.MessageText();
        EXPECT_EQ(writer->WriteCounts()->Text().toStdString(),
                  "Stored 2, duplicate keys skipped 0, no row matched 1, refused 0");
        EXPECT_EQ(Rows(QStringLiteral("select id, label, note from `%1` order by id").arg(table)),
                  (QStringList{QStringLiteral("1|x|7"), QStringLiteral("2|b|8"), QStringLiteral("3|z|9")}));
    }
}

// The writer's connection killed in the middle of batches: every row is stored once, none is
// lost or reported, and the counts are exact.
TEST_F(KeyedBatchTest, KilledConnectionMidBatchLosesAndRepeatsNoRow)
{
    const std::vector<std::pair<const char *, const char *>> cases = {
        {"Update", kLabelTable}, {"Update", kSecondKeyTable}, {"Upsert", kLabelTable}};
    for (const auto &[loadType, definition] : cases) {
        SCOPED_TRACE(std::string(loadType) + " " + definition);
        const int count = 12000;
        const QString table = CreateTable(QStringLiteral("kbkill"), QString::fromLatin1(definition));
        const bool update = std::string_view(loadType) == "Update";
        Exec(QStringLiteral("insert into `%1` (id, label, amount) select seq, 'old', 0 from seq_1_to_%2")
                 .arg(table)
                 .arg(update ? count : 3000));
        auto structure = StructOf(table, QString::fromLatin1(loadType), QStringLiteral("id"));
        structure->FieldNames = kLabelFields;
        TUniConnection *connection = Factory->GetConnection();
        auto writer = MakeWriter(connection, structure.get());
        const TRunResult result = RunRowsKilling(*writer, LabelRows(1, count), connection, {2600, 7000, 11000});
        EXPECT_NE(writer->GetWriteMethod().toStdString(), "one_by_one");
        EXPECT_EQ(result.Failed, 0) << result.MessageText();
        EXPECT_EQ(result.Converted, count);
        EXPECT_EQ(writer->WriteCounts()->Text().toStdString(),
                  QStringLiteral("Stored %1, duplicate keys skipped 0, no row matched 0, refused 0").arg(count).toStdString());
        EXPECT_EQ(Single(QStringLiteral("select count(*) from `%1`").arg(table)), QString::number(count));
        EXPECT_EQ(Single(QStringLiteral("select count(*) from `%1` where label = concat('l', id) and amount = id + 0.5")
                             .arg(table)),
                  QString::number(count));
    }
}
