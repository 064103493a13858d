// The session executor over a session of in-memory items: the lines of the run log, item
// results, stops, failures and the end of a writer shared by several items.
#include "LoopFixtures.h"

#include "frame/UBatchOutputer.h"
#include "frame/UConvertSessionExecutor.h"
#include "frame/UGridDataConverter.h"
#include "frame/ULogConvertOutputer.h"
#include "frame/base/USystemUtil.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace loopfixtures;

namespace {

class RecordingBatchOutputer : public TBatchOutputer {
public:
    void BeginItem(const QString &itemName) override { Calls.append(QStringLiteral("item ") + itemName); }
    void SetResult(const QString &result) override { Calls.append(QStringLiteral("result ") + result); }
    void SetConvertedCount(int rows) override { Calls.append(QStringLiteral("rows ") + QString::number(rows)); }
    void SetDestName(const QString &destName) override { Calls.append(QStringLiteral("dest ") + destName); }
    void Start() override { Calls.append(QStringLiteral("start")); }
    void SetItemCount(int count) override { Calls.append(QStringLiteral("count ") + QString::number(count)); }
    void Finish(int totalRows) override { Calls.append(QStringLiteral("finish ") + QString::number(totalRows)); }
    QStringList Calls;
};

QList<QStringList> RowsWithWriteFailures(int count, std::initializer_list<int> failing)
{
    QList<QStringList> rows = NumberedRows(count);
    for (const int row : failing)
        rows[row - 1][0] = QStringLiteral("!write");
    return rows;
}

class SessionExecutor : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        LogFile = Folder.filePath(QStringLiteral("run.log"));
        Outputer.SetLogFile(LogFile);
        Executor.SetOutputer(&Outputer);
    }

    void Run(bool expected = true)
    {
        Executor.SetSession(&Session);
        EXPECT_EQ(Executor.Execute(), expected);
    }

    QByteArray LogBytesWithoutTimes() const
    {
        QFile file(LogFile);
        if (!file.open(QIODevice::ReadOnly))
            return "<none>";
        QString text = QString::fromLocal8Bit(file.readAll());
        static const QRegularExpression stamp(QStringLiteral(R"(^\[\d{4}-\d\d-\d\d \d\d.\d\d.\d\d.\d{3}\] )"),
                                              QRegularExpression::MultilineOption);
        // Only stamps at the start of a logged line; lines inside one entry have none.
        return text.replace(stamp, QStringLiteral("[T] ")).toUtf8();
    }

    QStringList LogLines() const
    {
        QStringList lines;
        for (const QString &line : QString::fromUtf8(LogBytesWithoutTimes()).split(QStringLiteral("\r\n")))
            if (line.startsWith(QLatin1String("[T] ")))
                lines.append(line.mid(4));
        return lines;
    }

    // a.xlsx (2 rows), b.xlsx (does not open) and c.xlsx (rows 1 and 3 of 4 refused).
    void AddThreeWorkbooks(TMemorySession &session)
    {
        session.AddItem(QStringLiteral("a.xlsx"), NumberedRows(2));
        session.AddItem(QStringLiteral("b.xlsx"), NumberedRows(2));
        session.AddItem(QStringLiteral("c.xlsx"), RowsWithWriteFailures(4, {1, 3})).BadFileName =
            Folder.filePath(QStringLiteral("c_bad.csv"));
        session.ConfigErrors = {1};
    }

    // Runs a session of the test's own with an executor of its own into the run log: its lines.
    QStringList RunAlone(TMemorySession &session)
    {
        TConvertSessionExecutor executor;
        executor.SetOutputer(&Outputer);
        executor.SetSession(&session);
        EXPECT_TRUE(executor.Execute());
        return LogLines();
    }

    QTemporaryDir Folder;
    QString LogFile;
    TMemorySession Session{{QStringLiteral("id"), QStringLiteral("name")}};
    TLogConvertOutputer Outputer;
    TConvertSessionExecutor Executor;
};


}  // namespace

TEST_F(SessionExecutor, RunLogOfOneItemWithTwoBadRowsByteForByte)
{
    TMemoryReader &reader = Session.AddItem(QStringLiteral("orders"), RowsWithWriteFailures(5, {2, 4}));
    reader.BadFileName = Folder.filePath(QStringLiteral("orders_bad.csv"));
    Run();
    const QByteArray expected =
        "[T] Start Convert\r\n"
        "[T] Write Data Error, at:  Row 2\r\nCol: 0  Value: !write  Length: 6\r\nCol: 1  Value: r2  Length: 2\r\n"
        "\r\nRow refused\r\n"
        "[T] Write Data Error, at:  Row 4\r\nCol: 0  Value: !write  Length: 6\r\nCol: 1  Value: r4  Length: 2\r\n"
        "\r\nRow refused\r\n"
        "[T] On record index 6, Please see the Bad File: " + reader.BadFileName.toUtf8() + ".\r\n"
        "[T] From Memory: " + reader.BadFileName.toUtf8() + "\r\n"
        "[T] To Memory\r\n"
        "[T] 3 records    Elapsed: 00:00:00.  2 rows can not convert.\r\n"
        "[T] Total Convert Records: 3\r\n"
        "[T] End Convert\r\n";
    EXPECT_EQ(LogBytesWithoutTimes(), expected);
    ASSERT_EQ(Executor.GetItemResults().size(), 1);
    EXPECT_EQ(Executor.GetItemResults()[0].Result, QStringLiteral("Partly"));
    EXPECT_TRUE(Session.Handled.isEmpty());
}

TEST_F(SessionExecutor, OneCleanItemHasNoPerItemSummary)
{
    Session.AddItem(QStringLiteral("orders"), NumberedRows(3));
    Run();
    const QStringList lines = LogLines();
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines.first(), QStringLiteral("Start Convert"));
    EXPECT_EQ(lines[3], QStringLiteral("3 records    Elapsed: 00:00:00"));
    EXPECT_EQ(lines.mid(4), (QStringList{"Total Convert Records: 3", "End Convert"}));
    EXPECT_EQ(Executor.GetItemResults()[0].Result, QStringLiteral("Success"));
    EXPECT_EQ(Session.Handled, QStringList{QStringLiteral("orders")});
}

TEST_F(SessionExecutor, FailedAndPartlyItemsAreCountedAndNamed)
{
    Session.AddItem(QStringLiteral("a.xlsx"), NumberedRows(2));
    Session.AddItem(QStringLiteral("b.xlsx"), NumberedRows(2));
    Session.AddItem(QStringLiteral("c.xlsx"), RowsWithWriteFailures(4, {1, 3}));
    Session.ConfigErrors = {1};
    RecordingBatchOutputer batch;
    Executor.SetBatchOutputer(&batch);
    Run();
    const QStringList lines = LogLines();
    // The item that could not be read failed; the one with bad rows failed partly.
    const QStringList summary{"Total Convert Records: 4", "End Convert", "Total 3 files", "Converted 3 files",
                              "Succeeded 1 files", "Failed 1 files", "Failed (partly) 1 files", "Failed files:",
                              "b.xlsx", "Failed (partly) files:", "c.xlsx"};
    ASSERT_GE(lines.size(), summary.size());
    EXPECT_EQ(lines.mid(lines.size() - summary.size()), summary);
    // The item that could not be opened is named by its file, not by the program's step.
    const int failed = lines.indexOf(QStringLiteral("Convert Failed"));
    ASSERT_GE(failed, 0) << lines.join(u'|').toStdString();
    EXPECT_EQ(lines.value(failed + 1), QStringLiteral("b.xlsx: Cannot open item 1"));
    EXPECT_FALSE(lines.join(u'|').contains(QStringLiteral("ConfigOne"))) << lines.join(u'|').toStdString();

    QStringList results;
    for (const TConvertItemResult &result : Executor.GetItemResults())
        results.append(result.Name + QLatin1Char(' ') + result.Result);
    EXPECT_EQ(results, (QStringList{"a.xlsx Success", "b.xlsx Failed", "c.xlsx Partly"}));
    EXPECT_EQ(Session.Handled, QStringList{QStringLiteral("a.xlsx")});
    EXPECT_EQ(batch.Calls, (QStringList{"start", "count 3",
                                        "item a.xlsx", "result Success", "rows 2", "dest orders",
                                        "item b.xlsx", "result Failed", "dest orders",
                                        "item c.xlsx", "result Partly", "rows 2", "dest orders",
                                        "finish 4"}));
}

// A folder run names each workbook it leaves in the folder, with what it stored of it; under
// Append a run of the same session stores those rows once more, which the line says.
TEST_F(SessionExecutor, AFolderRunNamesTheWorkbooksItKeepsInTheFolder)
{
    struct Case {
        const char *what;
        bool folderRun;
        const char *loadType;
        QStringList kept;
    };
    const QString failed = QStringLiteral("Kept in the folder: /in/b.xlsx (stored 0, refused 0).");
    const QString partly = QStringLiteral("Kept in the folder: /in/c.xlsx (stored 2, refused 2).");
    const QString again = QStringLiteral(" Running this session again with Append stores its 2 rows again.");
    const std::vector<Case> cases = {
        {"Append", true, "Append", {failed, partly + again}},
        {"Append in capitals", true, "APPEND", {failed, partly + again}},
        {"Upsert", true, "Upsert", {failed, partly}},
        {"Replace", true, "Replace", {failed, partly}},
        {"not a folder", false, "Append", {}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        QFile::remove(LogFile);
        TMemorySession session{{QStringLiteral("id"), QStringLiteral("name")}};
        session.FolderRun = test.folderRun;
        session.Writer.LoadType = QString::fromLatin1(test.loadType);
        AddThreeWorkbooks(session);
        const QStringList lines = RunAlone(session);
        EXPECT_EQ(lines.filter(QStringLiteral("Kept in the folder")), test.kept) << lines.join(u'\n').toStdString();
        // They come after the run's counts, as its last lines.
        if (!test.kept.isEmpty()) {
            EXPECT_EQ(lines.mid(lines.size() - test.kept.size()), test.kept);
        }
    }
}

// A "Replace" that the error limit stops has emptied the table before its first row: the run
// says so, with the rows the table holds now. A run that emptied nothing, or that ran to its
// end, says nothing of it.
TEST_F(SessionExecutor, AReplaceStoppedByTheErrorLimitSaysTheTableWasEmptied)
{
    struct Case {
        const char *what;
        const char *loadType;
        int errorsToAllow;
        QString lostAtRow;  // the destination is gone when this row is written
        QStringList said;
    };
    const QString emptied =
        QStringLiteral("The table was emptied before the import (Replace); it now holds the 2 rows stored by this run.");
    const std::vector<Case> cases = {
        {"Replace stopped", "Replace", 1, {}, {emptied}},
        {"replace stopped", "replace", 1, {}, {emptied}},
        {"Replace of a lost server", "Replace", 0, "5", {emptied}},
        {"Append stopped", "Append", 1, {}, {}},
        {"Append of a lost server", "Append", 0, "5", {}},
        {"a file written", "", 1, {}, {}},
        {"Replace run to its end", "Replace", 2, {}, {}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        QFile::remove(LogFile);
        TMemorySession session{{QStringLiteral("id"), QStringLiteral("name")}};
        session.Writer.LoadType = QString::fromLatin1(test.loadType);
        session.AddItem(QStringLiteral("a.xlsx"), RowsWithWriteFailures(6, {2, 4})).BadFileName =
            Folder.filePath(QStringLiteral("a_bad.csv"));
        session.Item.ErrorsToAllow = test.errorsToAllow;
        session.Writer.OnWrite = [&](TMemoryWriter &writer) {
            if (!test.lostAtRow.isEmpty() && writer.Current.value(0) == test.lostAtRow)
                writer.LoseDestination(QStringLiteral("The server db:3306 could not be reached"));
        };
        TConvertSessionExecutor executor;
        executor.SetOutputer(&Outputer);
        executor.SetSession(&session);
        EXPECT_TRUE(executor.Execute());
        const QStringList lines = LogLines();
        EXPECT_EQ(lines.filter(QStringLiteral("emptied")), test.said) << lines.join(u'\n').toStdString();
    }
}

// A folder "Replace" whose second workbook passes the error limit goes on with the third: what
// the emptied table holds is said once, after the writer has ended and before the totals, with
// the rows of every workbook.
TEST_F(SessionExecutor, AFolderReplaceCutShortSaysWhatTheTableHoldsOnceAtTheEnd)
{
    Session.InSet = true;
    Session.FolderRun = true;
    Session.Writer.LoadType = QStringLiteral("Replace");
    Session.Item.ErrorsToAllow = 1;
    Session.AddItem(QStringLiteral("a.xlsx"), NumberedRows(4));
    // Rows 2 and 3 fail: the limit is passed at row 3, so of b only row 1 is stored.
    Session.AddItem(QStringLiteral("b.xlsx"), RowsWithWriteFailures(6, {2, 3, 4})).BadFileName =
        Folder.filePath(QStringLiteral("b_bad.csv"));
    Session.AddItem(QStringLiteral("c.xlsx"), NumberedRows(5));
    Run();
    EXPECT_EQ(Session.Writer.Stored.size(), 10);
    EXPECT_EQ(Session.Writer.AfterWorkCount, 1);
    const QStringList lines = LogLines();
    const QString said =
        QStringLiteral("The table was emptied before the import (Replace); it now holds the 10 rows stored by this run.");
    EXPECT_EQ(lines.filter(QStringLiteral("emptied")), QStringList{said}) << lines.join(u'\n').toStdString();
    const int at = lines.indexOf(said);
    ASSERT_GE(at, 0);
    EXPECT_EQ(lines.value(at + 1), QStringLiteral("Total Convert Records: 10"));
    EXPECT_GT(at, lines.lastIndexOf(QStringLiteral("5 records    Elapsed: 00:00:00"))) << "after the last workbook";
}

// A folder run that moves no workbook leaves each of them for the next run, which imports all of
// them again: the end says so in place of naming the kept ones, and under Append how many rows
// the next run stores again. A one-workbook session and a run that moves say nothing of it.
TEST_F(SessionExecutor, AFolderRunThatMovesNothingSaysEveryWorkbookStays)
{
    struct Case {
        const char *what;
        bool folderRun;
        bool moves;
        const char *loadType;
        int items;  // a.xlsx (2 rows), b.xlsx (does not open), c.xlsx (2 of 4 rows stored)
        QStringList said;
    };
    const QString all = QStringLiteral("This session moves no workbook: all 3 workbooks stay in the folder.");
    const QString one = QStringLiteral("This session moves no workbook: the workbook stays in the folder.");
    const std::vector<Case> cases = {
        {"Append", true, false, "Append", 3, {all, QStringLiteral("Running it again with Append stores their 4 rows again.")}},
        {"Upsert", true, false, "Upsert", 3, {all}},
        {"one workbook", true, false, "Append", 1, {one, QStringLiteral("Running it again with Append stores its 2 rows again.")}},
        {"one workbook that does not open", true, false, "Append", -1, {one}},
        {"a one-workbook session", false, false, "Append", 1, {}},
        {"a run that moves", true, true, "Append", 3, {}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        QFile::remove(LogFile);
        TMemorySession session{{QStringLiteral("id"), QStringLiteral("name")}};
        session.FolderRun = test.folderRun;
        session.MovesFiles = test.moves;
        session.Writer.LoadType = QString::fromLatin1(test.loadType);
        if (test.items == 3) {
            AddThreeWorkbooks(session);
        } else {
            session.AddItem(QStringLiteral("a.xlsx"), NumberedRows(2));
            if (test.items < 0)
                session.ConfigErrors = {0};
        }
        const QStringList lines = RunAlone(session);
        const QStringList said = lines.filter(QRegularExpression(QStringLiteral("^(This session moves|Running it again)")));
        EXPECT_EQ(said, test.said) << lines.join(u'\n').toStdString();
        if (!test.said.isEmpty()) {
            EXPECT_EQ(lines.mid(lines.size() - test.said.size()), test.said) << "the run's last lines";
            EXPECT_TRUE(lines.filter(QStringLiteral("Kept in the folder")).isEmpty()) << lines.join(u'\n').toStdString();
        }
        if (test.moves) {
            EXPECT_EQ(lines.filter(QStringLiteral("Kept in the folder")).size(), 2) << lines.join(u'\n').toStdString();
        }
    }
}

// The lines of a run that the error limit stopped name the row whose failure passed the limit,
// not the row the reader had got to; a run the limit did not stop names the row the reader is on.
TEST_F(SessionExecutor, TheErrorLimitsRecordIndexIsTheRowThatPassedIt)
{
    struct Case {
        const char *what;
        int errorsToAllow;
        int batchSize;
        std::vector<int> writeFailures;  // rows whose Write fails
        std::vector<int> refused;        // rows the destination refuses after their Write
        QString badFileLine;
    };
    const std::vector<Case> cases = {
        {"refused when written", 1, 0, {2, 4}, {}, "On record index 4, Please see the Bad File: "},
        {"refused at a later flush", 1, 5, {2}, {3}, "On record index 3, Please see the Bad File: "},
        {"not stopped", 0, 0, {2, 4}, {}, "On record index 7, Please see the Bad File: "},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        QFile::remove(LogFile);
        TMemorySession session{{QStringLiteral("id"), QStringLiteral("name")}};
        session.Writer.BatchSize = test.batchSize;
        QList<QStringList> rows = NumberedRows(6);
        for (const int row : test.writeFailures)
            rows[row - 1][0] = QStringLiteral("!write");
        for (const int row : test.refused)
            rows[row - 1][1] = QStringLiteral("!reject");
        session.AddItem(QStringLiteral("a.xlsx"), rows).BadFileName = Folder.filePath(QStringLiteral("a_bad.csv"));
        session.Item.ErrorsToAllow = test.errorsToAllow;
        TConvertSessionExecutor executor;
        executor.SetOutputer(&Outputer);
        executor.SetSession(&session);
        EXPECT_TRUE(executor.Execute());
        const QStringList lines = LogLines().filter(QStringLiteral("Please see the Bad File"));
        ASSERT_EQ(lines.size(), 1) << LogLines().join(u'\n').toStdString();
        EXPECT_TRUE(lines[0].startsWith(test.badFileLine)) << lines[0].toStdString();
    }
}

TEST_F(SessionExecutor, StopInTheSecondOfFiveItems)
{
    for (int i = 1; i <= 5; ++i)
        Session.AddItem(QStringLiteral("f%1.xlsx").arg(i), NumberedRows(10));
    Session.Writer.OnWrite = [&](TMemoryWriter &writer) {
        if (Session.Current == 1 && writer.Current.value(0) == QLatin1String("4"))
            Executor.Stop();
    };
    Run();
    QStringList results;
    for (const TConvertItemResult &result : Executor.GetItemResults())
        results.append(result.Name + QLatin1Char(' ') + result.Result);
    EXPECT_EQ(results, (QStringList{"f1.xlsx Success", "f2.xlsx Partly"}));
    EXPECT_EQ(Executor.GetTotalConverted(), 14);
    const QStringList lines = LogLines();
    EXPECT_TRUE(lines.contains(QStringLiteral("Stopped")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Converted 2 files")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Total 5 files")));
    EXPECT_EQ(Session.Converted, (QList<int>{0, 1}));
}

TEST_F(SessionExecutor, LostDestinationEndsTheRunWithoutStartingLaterItems)
{
    for (int i = 1; i <= 3; ++i)
        Session.AddItem(QStringLiteral("f%1.xlsx").arg(i), NumberedRows(10));
    Session.Writer.OnWrite = [&](TMemoryWriter &writer) {
        if (Session.Current == 1 && writer.Current.value(0) == QLatin1String("4"))
            writer.LoseDestination(QStringLiteral("The server db:3306 could not be reached"));
    };
    Run();
    QStringList results;
    for (const TConvertItemResult &result : Executor.GetItemResults())
        results.append(result.Name + QLatin1Char(' ') + result.Result);
    EXPECT_EQ(results, (QStringList{"f1.xlsx Success", "f2.xlsx Failed"}));
    EXPECT_EQ(Session.Converted, (QList<int>{0}));
    const QStringList lines = LogLines();
    EXPECT_EQ(lines.filter(QStringLiteral("could not be reached")).size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Converted 2 files")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Total 3 files")));
    // The three rows of the second file written before the server went count with the first file's ten.
    EXPECT_TRUE(lines.contains(QStringLiteral("Total Convert Records: 13")));
}

TEST_F(SessionExecutor, ItemThatFailsPartWayCountsTheRowsItStored)
{
    struct Case {
        const char *Name;
        bool InSet;
        int FailNextAt;           // the first item's source is lost after this row
        QList<int> RejectedRows;  // rows of the first item its writer refuses at a flush
        int Stored;               // rows of the first item in the table
        QByteArray BadRows;       // the first item's bad-rows file
    };
    const Case cases[] = {
        {"source lost after a committed batch", false, 6, {}, 6, ""},
        {"refusals before and after the failure", false, 6, {2, 5}, 4, "\"2\",\"!reject\"\r\n\"5\",\"!reject\"\r\n"},
        {"an item of a set that is not the last", true, 3, {2}, 2, "\"2\",\"!reject\"\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        QFile::remove(LogFile);
        QTemporaryDir folder;
        TMemorySession session{{QStringLiteral("id"), QStringLiteral("name")}};
        session.InSet = c.InSet;
        session.Writer.BatchSize = 4;
        QList<QStringList> rows = NumberedRows(10);
        for (const int row : c.RejectedRows)
            rows[row - 1][1] = QStringLiteral("!reject");
        TMemoryReader &failing = session.AddItem(QStringLiteral("a.xlsx"), rows);
        failing.FailNextAt = c.FailNextAt;
        failing.BadFileName = folder.filePath(QStringLiteral("a_bad.csv"));
        session.AddItem(QStringLiteral("b.xlsx"), NumberedRows(2)).BadFileName = folder.filePath(QStringLiteral("b_bad.csv"));
        RecordingBatchOutputer batch;
        TConvertSessionExecutor executor;
        executor.SetOutputer(&Outputer);
        executor.SetBatchOutputer(&batch);
        executor.SetSession(&session);
        EXPECT_TRUE(executor.Execute());
        EXPECT_EQ(session.Writer.Stored.size(), c.Stored + 2);
        ASSERT_EQ(executor.GetItemResults().size(), 2);
        const TConvertItemResult &first = executor.GetItemResults()[0];
        EXPECT_EQ(first.Result, QStringLiteral("Failed"));
        EXPECT_EQ(first.ConvertedRows, c.Stored);
        EXPECT_EQ(first.FailedRows, c.RejectedRows.size());
        // The second item does not inherit the first one's held rows or their refusals.
        EXPECT_EQ(executor.GetItemResults()[1].Result, QStringLiteral("Success"));
        EXPECT_EQ(executor.GetTotalConverted(), c.Stored + 2);
        EXPECT_TRUE(LogLines().contains(QStringLiteral("Total Convert Records: %1").arg(c.Stored + 2)));
        EXPECT_EQ(batch.Calls.last(), QStringLiteral("finish %1").arg(c.Stored + 2));
        QFile bad(failing.BadFileName);
        const QByteArray badBytes = bad.open(QIODevice::ReadOnly) ? bad.readAll() : QByteArray();
        EXPECT_EQ(badBytes, c.BadRows.isEmpty() ? QByteArray() : "\xEF\xBB\xBF\"id\",\"name\"\r\n" + c.BadRows);
        EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("b_bad.csv"))));
    }
}

// The run log can no longer be written from a row on (its folder is gone): the line of the first
// row that fails after that ends the item, whether the row failed as it was written or was
// refused at a later flush from inside the writer. From then on nothing is written to the log,
// even once its folder is back, but every line reaches standard error: the failure with the log's
// error once, where the rows not imported begin and the totals. The writer is ended and the next
// workbook is imported.
TEST_F(SessionExecutor, ARunLogThatFailsEndsTheItemAndTheRestStillReachesTheUser)
{
    struct Case {
        const char *what;
        int batchSize;
        std::vector<int> writeFailures;  // rows whose Write fails
        std::vector<int> refused;        // rows the destination refuses at a flush
        int storedOfFirst;
        QString notImportedFrom;
    };
    const std::vector<Case> cases = {
        {"refused when written", 0, {7, 9}, {}, 6, QStringLiteral("The workbook was not imported from Row 8 on.")},
        // Rows 5 to 8 are flushed at row 8; the writer still stores rows 5, 7 and 8.
        {"refused at a flush", 4, {}, {6}, 7, QStringLiteral("The workbook was not imported from Row 9 on.")},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        QTemporaryDir folder;
        const QString logFolder = folder.filePath(QStringLiteral("logs"));
        ASSERT_TRUE(QDir().mkpath(logFolder));
        const QString logFile = logFolder + QStringLiteral("/run.log");
        TLogConvertOutputer outputer;
        outputer.SetLogFile(logFile);
        outputer.SetEchoToStandardError(true);
        TMemorySession session{{QStringLiteral("id"), QStringLiteral("name")}};
        session.Writer.BatchSize = test.batchSize;
        QList<QStringList> rows = NumberedRows(12);
        for (const int row : test.writeFailures)
            rows[row - 1][0] = QStringLiteral("!write");
        for (const int row : test.refused)
            rows[row - 1][1] = QStringLiteral("!reject");
        session.AddItem(QStringLiteral("a.xlsx"), rows).BadFileName = folder.filePath(QStringLiteral("a_bad.csv"));
        TMemoryReader &second = session.AddItem(QStringLiteral("b.xlsx"), NumberedRows(3));
        second.BadFileName = folder.filePath(QStringLiteral("b_bad.csv"));
        session.Writer.OnWrite = [&](TMemoryWriter &writer) {
            if (session.Current == 0 && writer.Current.value(0) == QLatin1String("5"))
                QDir(logFolder).removeRecursively();
        };
        // The folder is back for the second workbook: a log given up stays given up.
        second.OnNext = [&](int) { QDir().mkpath(logFolder); };
        TConvertSessionExecutor executor;
        executor.SetOutputer(&outputer);
        executor.SetSession(&session);
        testing::internal::CaptureStderr();
        const bool ran = executor.Execute();
        const QString err = QString::fromStdString(testing::internal::GetCapturedStderr());
        EXPECT_TRUE(ran);
        EXPECT_FALSE(QFile::exists(logFile)) << "nothing more is written to the log";
        EXPECT_EQ(session.Writer.Stored.size(), test.storedOfFirst + 3);
        EXPECT_EQ(session.Writer.AfterWorkCount, 2) << "each workbook's writer is ended";
        const QStringList lines = err.split(u'\n');
        const int failed = lines.indexOf(QStringLiteral("Convert Failed"));
        ASSERT_GE(failed, 0) << err.toStdString();
        EXPECT_EQ(lines.value(failed + 1), QStringLiteral("ConvertSessionExecutor.Convert GridDataConverter.Execute Exception"));
        EXPECT_TRUE(lines.value(failed + 2).startsWith(QStringLiteral("Cannot open log file \"%1\"").arg(logFile)))
            << err.toStdString();
        EXPECT_EQ(err.count(QStringLiteral("log file")), 1) << err.toStdString();
        EXPECT_EQ(lines.value(failed + 3), test.notImportedFrom) << err.toStdString();
        EXPECT_TRUE(lines.contains(QStringLiteral("Total Convert Records: %1").arg(test.storedOfFirst + 3))) << err.toStdString();
        EXPECT_TRUE(lines.contains(QStringLiteral("End Convert"))) << err.toStdString();
        ASSERT_EQ(executor.GetItemResults().size(), 2);
        EXPECT_EQ(executor.GetItemResults()[0].Result, QStringLiteral("Failed"));
        EXPECT_EQ(executor.GetItemResults()[0].StoredRows, test.storedOfFirst);
        EXPECT_EQ(executor.GetItemResults()[1].Result, QStringLiteral("Success"));
    }
}

TEST_F(SessionExecutor, LockedFileHintFollowsTheMessageEvenWithBlanksAround)
{
    Session.AddItem(QStringLiteral("locked.xlsx"), NumberedRows(2));
    Session.PrepareErrors = {0};
    Run();
    const QStringList lines = LogLines();
    const QStringList expected{"Convert Failed", "ConvertSessionExecutor.Convert GridDataConverter.Execute Exception",
                               "I/O error 32 ", "Please close data file if it is opened in other application."};
    const int at = lines.indexOf(QStringLiteral("Convert Failed"));
    ASSERT_GE(at, 0);
    EXPECT_EQ(lines.mid(at, 4), expected);
    EXPECT_EQ(Executor.GetItemResults()[0].Result, QStringLiteral("Failed"));
}

TEST_F(SessionExecutor, WithoutALogFileEveryItemStillRuns)
{
    Outputer.SetLogFile(QString());
    Session.AddItem(QStringLiteral("a.xlsx"), NumberedRows(2));
    Session.AddItem(QStringLiteral("b.xlsx"), NumberedRows(3));
    Run();
    EXPECT_FALSE(QFile::exists(LogFile));
    EXPECT_EQ(Session.Writer.Stored.size(), 5);
    EXPECT_EQ(Executor.GetTotalConverted(), 5);
}

TEST_F(SessionExecutor, SharedWriterEndsOnceWhicheverItemFails)
{
    struct Case {
        const char *Name;
        QSet<int> ConfigErrors;
        QSet<int> PrepareErrors;
        int StopAtItem;
        int Stored;
    };
    const Case cases[] = {
        {"all items run", {}, {}, -1, 6},
        {"first item cannot be configured", {0}, {}, -1, 4},
        {"last item cannot be configured", {2}, {}, -1, 4},
        {"last item fails to prepare", {}, {2}, -1, 4},
        {"stopped in the second item", {}, {}, 1, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TMemorySession session{{QStringLiteral("id"), QStringLiteral("name")}};
        session.InSet = true;
        for (int i = 0; i < 3; ++i)
            session.AddItem(QStringLiteral("f%1.xlsx").arg(i), NumberedRows(2));
        session.ConfigErrors = c.ConfigErrors;
        session.PrepareErrors = c.PrepareErrors;
        TConvertSessionExecutor executor;
        executor.SetOutputer(&Outputer);
        session.Writer.OnWrite = [&](TMemoryWriter &writer) {
            if (session.Current == c.StopAtItem && writer.Current.value(0) == QLatin1String("1"))
                executor.Stop();
        };
        executor.SetSession(&session);
        EXPECT_TRUE(executor.Execute());
        EXPECT_EQ(session.Writer.BeforeWorkCount, 1);
        EXPECT_EQ(session.Writer.AfterWorkCount, 1);
        EXPECT_EQ(session.Writer.Stored.size(), c.Stored);
    }
}

TEST_F(SessionExecutor, FailedFinalCommitFailsEveryItemWrittenIntoIt)
{
    Session.InSet = true;
    Session.AddItem(QStringLiteral("a.xlsx"), NumberedRows(2));
    Session.AddItem(QStringLiteral("b.xlsx"), NumberedRows(2));
    Session.Writer.FailAfterWork = true;
    Run();
    QStringList results;
    for (const TConvertItemResult &result : Executor.GetItemResults())
        results.append(result.Name + QLatin1Char(' ') + result.Result);
    // The commit belongs to the last item's run; the rows of the first were in the same
    // uncommitted writer, so neither counts as imported and no file is handed back to be moved.
    EXPECT_EQ(results, (QStringList{"a.xlsx Failed", "b.xlsx Failed"}));
    EXPECT_TRUE(Session.Handled.isEmpty());
    EXPECT_EQ(Executor.GetTotalConverted(), 0);
    EXPECT_TRUE(LogLines().contains(QStringLiteral("Commit failed")));
}

TEST_F(SessionExecutor, FailedEndOfAWriterThatCommitsEachItemFailsOnlyTheLastItem)
{
    // A database writer commits the rows of each item when the item ends: the earlier item's
    // rows stay stored, counted and handed back, whatever the last item's end does.
    class TCommittingWriter : public TMemoryWriter {
    public:
        using TMemoryWriter::TMemoryWriter;
        bool CommitsEachItem() override { return true; }
    };
    TCommittingWriter writer{{QStringLiteral("id"), QStringLiteral("name")}};
    writer.FailAfterWork = true;
    writer.BatchSize = 4;
    Session.InSet = true;
    Session.AddItem(QStringLiteral("a.xlsx"), NumberedRows(3)).BadFileName = Folder.filePath(QStringLiteral("a_bad.csv"));
    Session.AddItem(QStringLiteral("b.xlsx"), NumberedRows(2)).BadFileName = Folder.filePath(QStringLiteral("b_bad.csv"));
    Session.WriterOverride = &writer;
    Run();
    QStringList results;
    for (const TConvertItemResult &result : Executor.GetItemResults())
        results.append(result.Name + QLatin1Char(' ') + result.Result + QLatin1Char(' ') +
                       QString::number(result.ConvertedRows));
    EXPECT_EQ(results, (QStringList{"a.xlsx Success 3", "b.xlsx Failed 2"}));
    EXPECT_EQ(Session.Handled, QStringList{QStringLiteral("a.xlsx")});
    EXPECT_EQ(Executor.GetTotalConverted(), 5);
    EXPECT_TRUE(LogLines().contains(QStringLiteral("Total Convert Records: 5")));
}

TEST_F(SessionExecutor, RowsTheWriterDidNotStoreMakeTheItemPartly)
{
    // A writer that ends without an error yet says it gave rows up: the item is not a success,
    // so the command line does not end with 0 and the file is not handed back to be moved.
    class TGivingUpWriter : public TMemoryWriter {
    public:
        using TMemoryWriter::TMemoryWriter;
        TWriteCounts *WriteCounts() override { return &Counts; }
        void AfterWork() override
        {
            TMemoryWriter::AfterWork();
            Counts.Stored = 2;
            Counts.NotStored = 1;
        }
        TWriteCounts Counts;
    };
    TGivingUpWriter writer{{QStringLiteral("id"), QStringLiteral("name")}};
    Session.AddItem(QStringLiteral("a.xlsx"), NumberedRows(3)).BadFileName = Folder.filePath(QStringLiteral("a_bad.csv"));
    Session.WriterOverride = &writer;
    Run();
    ASSERT_EQ(Executor.GetItemResults().size(), 1);
    EXPECT_EQ(Executor.GetItemResults()[0].Result, QStringLiteral("Partly"));
    EXPECT_TRUE(Session.Handled.isEmpty());
    EXPECT_TRUE(LogLines().contains(
        QStringLiteral("Stored 2, duplicate keys skipped 0, no row matched 0, refused 0, not stored because the item ended 1")));
}

TEST_F(SessionExecutor, AWorkbookReadPastDamageMakesItsItemPartly)
{
    // Every row is stored, yet the values may not be the workbook's own: the item is not a
    // success, the command line does not end with 0, and the file is not handed back to be moved.
    Session.AddItem(QStringLiteral("sound.xlsx"), NumberedRows(2));
    Session.AddItem(QStringLiteral("damaged.xlsx"), NumberedRows(3)).Damaged = true;
    Session.AddItem(QStringLiteral("after.xlsx"), NumberedRows(1));
    Run();
    QStringList results;
    for (const TConvertItemResult &item : Executor.GetItemResults())
        results.append(item.Name + QLatin1Char(' ') + item.Result + QLatin1Char(' ') + QString::number(item.ConvertedRows));
    EXPECT_EQ(results, (QStringList{"sound.xlsx Success 2", "damaged.xlsx Partly 3", "after.xlsx Success 1"}));
    EXPECT_EQ(Session.Handled, (QStringList{"sound.xlsx", "after.xlsx"}));
    EXPECT_EQ(Executor.GetTotalConverted(), 6);
}

TEST_F(SessionExecutor, OutputerThatIsNotAConvertOutputerFailsTheRun)
{
    class PlainOutputer : public TOutputer {
    public:
        void Bind() override {}
    } plain;
    Executor.SetOutputer(&plain);
    Session.AddItem(QStringLiteral("a.xlsx"), NumberedRows(1));
    TLogCapture log;
    Run(false);
    EXPECT_EQ(log.Count(QStringLiteral("[error]\tIn TConvertSessionExecutor.Execute, Cast Error: ")), 1);
}

TEST_F(SessionExecutor, WindowedRunKeepsACopyOfTheSession)
{
    Session.AddItem(QStringLiteral("a.xlsx"), NumberedRows(1));
    Executor.SetDumpRecentSession(true);
    TLogCapture log;
    Run();
    const QString recent = GetAppDataSubFolder(QStringLiteral("Rondelo")) + QStringLiteral("recent.xlf");
    QFile file(recent);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("[Load]\r\nConvertType=ExcelSetToTable\r\n"));
    EXPECT_TRUE(log.Lines.contains(QStringLiteral("[debug]\t[Load]\r\nConvertType=ExcelSetToTable\r\n")));
}
