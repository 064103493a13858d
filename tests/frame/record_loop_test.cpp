// The record loop over a real in-memory reader and writer: stop rules, row failures, the
// bad-rows file, the per-item log caps and the writer's start and end.
#include "LoopFixtures.h"

#include "frame/UGridDataConverter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

using namespace loopfixtures;

namespace {

// Drives the grid converter from a reader over in-memory rows into a writer that records what it
// stored, then checks stored rows, status counts, error texts and the bad-rows file. A test builds
// a reader, adjusts the item, the writer or the callbacks, and calls Execute. Cells such as
// !write, !set, !read and !reject choose the step at which their row fails. Converter, Item and
// Writer last for the whole test, so a further case or run inherits their state unless the test
// resets it, whereas MakeReader supplies a fresh reader each time.
class RecordLoop : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        Item.Writer = &Writer;
        Converter.SetConvertItem(&Item);
    }

    // Destroys the reader of an earlier call, so a reference kept from that call dangles and
    // Item.Reader must be set again here. The heading "Id" differs in case from the writer's "id",
    // which lets the bad-file checks show that the headings come from the reader.
    TMemoryReader &MakeReader(QList<QStringList> rows)
    {
        Reader = std::make_unique<TMemoryReader>(QStringList{QStringLiteral("Id"), QStringLiteral("Name")},
                                                 std::move(rows), Folder.filePath(QStringLiteral("data_bad.csv")));
        Item.Reader = Reader.get();
        return *Reader;
    }

    QStringList StoredIds() const
    {
        QStringList ids;
        for (const QStringList &row : Writer.Stored)
            ids.append(row.value(0));
        return ids;
    }

    QByteArray BadFileBytes() const
    {
        QFile file(Folder.filePath(QStringLiteral("data_bad.csv")));
        if (!file.open(QIODevice::ReadOnly))
            return "<none>";
        return file.readAll();
    }

    // Members are destroyed in reverse order: the converter and the item with its raw pointers go
    // before the writer and reader they point to, and the folder is removed last. Keep this order
    // when adding members.
    QTemporaryDir Folder;
    std::unique_ptr<TMemoryReader> Reader;
    TMemoryWriter Writer{{QStringLiteral("id"), QStringLiteral("name")}};
    TMemoryItem Item;
    TGridDataConverter Converter;
};

// firstGood is a row number counted from 1. With count 12 and firstGood 11, indexes 0 to 9 are
// marked, so rows 1 to 10 fail and 11 and 12 are good; firstGood = count + 1 makes every row fail.
// Only the first cell is replaced.
QList<QStringList> RowsFailingToWrite(int count, int firstGood)
{
    QList<QStringList> rows = NumberedRows(count);
    for (int i = 0; i < firstGood - 1 && i < count; ++i)
        rows[i][0] = QStringLiteral("!write");
    return rows;
}

}  // namespace

TEST_F(RecordLoop, ErrorLimitStopsAfterTheFailureThatPassesIt)
{
    // A limit of 0 or -1 lets all 12 rows run. With 3, the fourth failure passes the limit, so 4
    // rows run and row 5 is the first unread; with 10, the ten failures only reach the limit and
    // the run goes to its end.
    struct Case {
        int ErrorsToAllow;
        int RowsRun;
        int Failed;
        QString Message;
    };
    // Rows 1 to 10 of 12 fail to be written. The message names the first row left unread.
    const Case cases[] = {
        {0, 12, 10, {}},
        {-1, 12, 10, {}},
        {3, 4, 4, QStringLiteral("Maxinum error count (3) exceeded. The workbook was not imported from Row 5 on.")},
        {9, 10, 10, QStringLiteral("Maxinum error count (9) exceeded. The workbook was not imported from Row 11 on.")},
        {10, 12, 10, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ErrorsToAllow);
        MakeReader(RowsFailingToWrite(12, 11));
        Item.ErrorsToAllow = c.ErrorsToAllow;
        int rowsRun = 0;
        // Counts rows that are then refused too. The callbacks capture locals of this iteration by
        // reference, so they must be replaced before any Execute outside it.
        Writer.OnWrite = [&](TMemoryWriter &) { ++rowsRun; };
        QStringList messages;
        Converter.GetStatus().OnMessage = [&](TConvertStatus &status) { messages.append(status.MessageText); };
        // Being stopped by the error limit still counts as a completed run: Execute returns true
        // and the stop shows only in the message.
        EXPECT_TRUE(Converter.Execute());
        EXPECT_EQ(rowsRun, c.RowsRun);
        EXPECT_EQ(Converter.GetStatus().FailedRows, c.Failed);
        EXPECT_EQ(messages.join(u'|').toStdString(), c.Message.toStdString());
    }
}

TEST_F(RecordLoop, RowWindowDeliversOnlyItsRows)
{
    struct Case {
        int Skip;
        int Load;
        QStringList Ids;
    };
    // The window is cut to what the source has: skipping 10 of 12 rows and loading 5 yields rows
    // 11 and 12, and the total becomes 2. A load count of 0 means no rows, not all of them.
    const Case cases[] = {
        {0, 3, {"1", "2", "3"}},
        {10, 5, {"11", "12"}},
        {4, 1, {"5"}},
        {2, 0, {}},
        {12, 5, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Skip);
        // The writer is shared by the cases, so without this the ids of earlier cases would be
        // compared as well.
        Writer.Stored.clear();
        MakeReader(NumberedRows(12));
        Item.SkipRows = c.Skip;
        Item.LoadRows = c.Load;
        EXPECT_TRUE(Converter.Execute());
        EXPECT_EQ(StoredIds(), c.Ids);
        EXPECT_EQ(Converter.GetStatus().ConvertedRows, c.Ids.size());
        EXPECT_EQ(Converter.GetStatus().TotalRows, c.Ids.size());
    }
}

TEST_F(RecordLoop, SetValueFailureKeepsTheWholeRowInTheBadFile)
{
    QList<QStringList> rows = NumberedRows(3);
    rows[1][1] = QStringLiteral("!set");
    MakeReader(rows);
    EXPECT_TRUE(Converter.Execute());
    EXPECT_EQ(StoredIds(), (QStringList{"1", "3"}));
    EXPECT_EQ(Converter.GetStatus().FailedRows, 1);
    EXPECT_EQ(Converter.GetStatus().ConvertedRows, 2);
    // Compared as bytes, to pin down the UTF-8 byte order mark, the quotes around each value and
    // the CRLF line ends. The whole row is kept, including the id that was set without trouble.
    EXPECT_EQ(BadFileBytes(), QByteArray("\xEF\xBB\xBF\"Id\",\"Name\"\r\n\"2\",\"!set\"\r\n"));
    EXPECT_TRUE(Converter.GetStatus().LastError.startsWith(QStringLiteral("On record index ")));
    EXPECT_TRUE(Converter.GetStatus().LastError.endsWith(
        QStringLiteral("Please see the Bad File: ") + Folder.filePath(QStringLiteral("data_bad.csv")) + QStringLiteral(".")));
}

// A row that could not be read has no dependable values to keep, so no bad-rows file is created.
// The single expected error also shows that no bad-file notice follows.
TEST_F(RecordLoop, ReadFailureIsCountedButNeverWrittenToTheBadFile)
{
    QList<QStringList> rows = NumberedRows(3);
    rows[1][1] = QStringLiteral("!read");
    MakeReader(rows);
    QStringList errors;
    Converter.GetStatus().OnError = [&](TConvertStatus &status) { errors.append(status.LastError); };
    EXPECT_TRUE(Converter.Execute());
    EXPECT_EQ(StoredIds(), (QStringList{"1", "3"}));
    EXPECT_EQ(Converter.GetStatus().FailedRows, 1);
    EXPECT_EQ(BadFileBytes(), QByteArray("<none>"));
    EXPECT_EQ(errors, QStringList{QStringLiteral("Read Data Error, at:  Row 2\r\nDamaged cell")});
}

TEST_F(RecordLoop, RowFailureTexts)
{
    QList<QStringList> rows = NumberedRows(2);
    // The blanks around "padded" check that the text shows the trimmed value and its trimmed
    // length, 6 rather than 9.
    rows[0] = {QStringLiteral("!write"), QStringLiteral("  padded ")};
    rows[1][1] = QStringLiteral("!set");
    MakeReader(rows);
    QStringList errors;
    Converter.GetStatus().OnError = [&](TConvertStatus &status) { errors.append(status.LastError); };
    EXPECT_TRUE(Converter.Execute());
    // Two row failures and then the bad-file notice, which is an error event of its own.
    ASSERT_EQ(errors.size(), 3);
    EXPECT_EQ(errors[0], QStringLiteral("Write Data Error, at:  Row 1\r\n"
                                        "Col: 0  Value: !write  Length: 6\r\n"
                                        "Col: 1  Value: padded  Length: 6\r\n"
                                        "\r\nRow refused"));
    EXPECT_EQ(errors[1], QStringLiteral("Set Value Error, at  Row 2, Col: 1 [Name], Value: !set\r\nValue refused"));
    EXPECT_TRUE(errors[2].startsWith(QStringLiteral("On record index ")));
}

TEST_F(RecordLoop, UnknownRowCountRunsUntilTheSourceEndsWithoutPositioning)
{
    TMemoryReader &reader = MakeReader(NumberedRows(7));
    reader.UnknownCount = true;
    EXPECT_TRUE(Converter.Execute());
    EXPECT_EQ(Writer.Stored.size(), 7);
    // Without a known row count the loop reads straight on from the start; with a known count, as
    // in the next test, it positions the reader once.
    EXPECT_EQ(reader.GotoCount, 0);
    EXPECT_EQ(Converter.GetStatus().TotalRows, 7);
}

TEST_F(RecordLoop, StopsAtTheAnnouncedRowCountEvenWhenTheReaderHasMore)
{
    TMemoryReader &reader = MakeReader(NumberedRows(8));
    reader.ReportedCount = 5;
    EXPECT_TRUE(Converter.Execute());
    EXPECT_EQ(StoredIds(), (QStringList{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(reader.GotoCount, 1);
}

TEST_F(RecordLoop, TotalFollowsTheConvertedCountWhenNothingFailed)
{
    TMemoryReader &reader = MakeReader(NumberedRows(5));
    // The reader announces 9 rows but ends after 5. As nothing failed and nobody stopped the run,
    // the total is corrected to 5.
    reader.ReportedCount = 9;
    EXPECT_TRUE(Converter.Execute());
    EXPECT_EQ(Converter.GetStatus().ConvertedRows, 5);
    EXPECT_EQ(Converter.GetStatus().TotalRows, 5);
}

TEST_F(RecordLoop, StopEndsTheLoopBeforeTheNextRowAndKeepsTheTotal)
{
    MakeReader(NumberedRows(200));
    // Stop is called while row 100 is being written. That row is still stored and row 101 is not
    // begun, and the total stays at 200 instead of shrinking to the converted count.
    Writer.OnWrite = [&](TMemoryWriter &writer) {
        if (writer.Current.value(0) == QLatin1String("100"))
            Converter.Stop();
    };
    EXPECT_TRUE(Converter.Execute());
    EXPECT_EQ(Writer.Stored.size(), 100);
    EXPECT_TRUE(Converter.IsStopped());
    EXPECT_EQ(Converter.GetStatus().TotalRows, 200);
    EXPECT_EQ(Writer.AfterWorkCount, 1);
}

TEST_F(RecordLoop, PendingEventsRunBetweenRowsSoAStopButtonIsSeen)
{
    MakeReader(NumberedRows(50));
    Writer.OnWrite = [&](TMemoryWriter &writer) {
        if (writer.Current.value(0) == QLatin1String("3")) {
            // The click arrives as an event; the loop must process it before row 4.
            QTimer::singleShot(0, [&] { Converter.Stop(); });
            // Sleeping past the message interval makes the loop due to process events after this
            // row. The sleep itself runs no events, so Stop can only come from the loop's own
            // processing.
            QThread::msleep(TIterativeConverter::kMessageIntervalMs + 20);
        }
    };
    EXPECT_TRUE(Converter.Execute());
    EXPECT_EQ(StoredIds(), (QStringList{"1", "2", "3"}));
}

TEST_F(RecordLoop, LogsAreCappedPerItem)
{
    MakeReader(RowsFailingToWrite(25, 26));
    TLogCapture log;
    EXPECT_TRUE(Converter.Execute());
    EXPECT_EQ(Converter.GetStatus().FailedRows, 25);
    // Five row failures and the bad-file notice.
    EXPECT_EQ(log.Count(QStringLiteral("[error]\t")), 6);
    EXPECT_EQ(log.Count(QStringLiteral("[error]\tPlease see the Bad File: ")), 1);
    // Twenty row lines plus the closing "Error Count>20" line, which begins with the same text and
    // so is counted here too.
    EXPECT_EQ(log.Count(QStringLiteral("[debug]\tTGridDataConverter.ConvertOneRecord DataWriter.Write")), 21);
    EXPECT_EQ(log.Count(QStringLiteral("[debug]\tTGridDataConverter.ConvertOneRecord DataWriter.Write Error Count>20")), 1);

    // The cap starts again with the next run.
    TLogCapture second;
    // Runs the same reader again without MakeReader, so all 25 rows must be read and fail afresh
    // for the count of 6 to return.
    EXPECT_TRUE(Converter.Execute());
    EXPECT_EQ(second.Count(QStringLiteral("[error]\t")), 6);
}

TEST_F(RecordLoop, RowTextsStopAfterAHundredPerItemWhileTheBadFileKeepsEveryRow)
{
    struct Case {
        int failing;
        int reported;       // row texts in the error events
        QString moreLine;   // the closing line, empty when none
    };
    const Case cases[] = {
        {100, 100, QString()},
        {101, 100, QStringLiteral("and 1 more; see the bad-rows file")},
        {250, 100, QStringLiteral("and 150 more; see the bad-rows file")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.failing);
        // Three good rows follow the failing ones, so the run goes on past the last failure.
        MakeReader(RowsFailingToWrite(c.failing + 3, c.failing + 1));
        QStringList errors;
        Converter.GetStatus().OnError = [&](TConvertStatus &status) { errors.append(status.LastError); };
        EXPECT_TRUE(Converter.Execute());
        EXPECT_EQ(Converter.GetStatus().FailedRows, c.failing);
        EXPECT_EQ(errors.filter(QStringLiteral("Write Data Error, at: ")).size(), c.reported);
        // The closing line comes before the bad-file notice, which stays the last event.
        ASSERT_GE(errors.size(), 2);
        EXPECT_TRUE(errors.last().contains(QStringLiteral("Please see the Bad File: "))) << errors.last().toStdString();
        // For 100 failures this looks for "and 0 more", which must be absent; for 101 and 250 it
        // looks for 1 and 150.
        EXPECT_EQ(errors.contains(QStringLiteral("and %1 more; see the bad-rows file").arg(c.failing - 100)),
                  !c.moreLine.isEmpty());
        if (!c.moreLine.isEmpty()) {
            EXPECT_EQ(errors[errors.size() - 2], c.moreLine);
        }
        const QByteArray bad = BadFileBytes();
        // The path is the same for every case, so an exact count also shows that each run starts
        // the file anew: 101 in the second case, not 201.
        EXPECT_EQ(bad.count("\"!write\""), c.failing);
    }
}

TEST_F(RecordLoop, LostDestinationEndsTheRunWithOneMessageAndEveryRowAccountedFor)
{
    MakeReader(NumberedRows(10));
    // Rows 1 to 4 go out as a full batch and are confirmed. Rows 5 and 6 wait in the next batch
    // when row 7 loses the destination, which leaves 3 unconfirmed rows and row 8 as the first
    // unread.
    Writer.BatchSize = 4;
    Writer.OnWrite = [](TMemoryWriter &writer) {
        if (writer.Current.value(0) == QLatin1String("7"))
            writer.LoseDestination(QStringLiteral("The server db:3306 could not be reached"));
    };
    QStringList errors;
    Converter.GetStatus().OnError = [&](TConvertStatus &status) { errors.append(status.LastError); };
    QString message;
    // If Execute did not throw, message would stay empty and the comparison below would fail.
    try {
        Converter.Execute();
    } catch (const EDestinationGone &gone) {
        message = gone.Message();
    }
    EXPECT_EQ(message, QStringLiteral("The server db:3306 could not be reached. 3 rows read but not confirmed as "
                                      "stored are in the bad-rows file %1. The workbook was not imported from "
                                      "Row 8 on.")
                           .arg(Folder.filePath(QStringLiteral("data_bad.csv"))));
    // Rows 5 and 6 were sent, 7 was being written: all three are kept, none is a row text of its own.
    EXPECT_EQ(StoredIds(), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(BadFileBytes(),
              QByteArray("\xEF\xBB\xBF\"Id\",\"Name\"\r\n\"5\",\"r5\"\r\n\"6\",\"r6\"\r\n\"7\",\"r7\"\r\n"));
    // The exception alone carries the report; an error event as well would tell the user the same
    // thing twice.
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Converter.GetStatus().FailedRows, 3);
    EXPECT_EQ(Converter.GetStatus().ConvertedRows, 4);
    EXPECT_EQ(Writer.AfterWorkCount, 1);
}

TEST_F(RecordLoop, RowsRefusedAfterTheirWriteReachTheBadFileWithTheirOwnValues)
{
    QList<QStringList> rows = NumberedRows(10);
    rows[2][1] = QStringLiteral("!reject");
    rows[8][1] = QStringLiteral("!reject");
    MakeReader(rows);
    // The batches are rows 1 to 4, 5 to 8 and the remainder 9 and 10, so one refusal falls in a
    // full batch and the other in the last partial one.
    Writer.BatchSize = 4;
    QStringList errors;
    Converter.GetStatus().OnError = [&](TConvertStatus &status) { errors.append(status.LastError); };
    EXPECT_TRUE(Converter.Execute());
    EXPECT_EQ(StoredIds(), (QStringList{"1", "2", "4", "5", "6", "7", "8", "10"}));
    EXPECT_EQ(Converter.GetStatus().FailedRows, 2);
    EXPECT_EQ(Converter.GetStatus().ConvertedRows, 8);
    // Row 3 is refused while the reader stands on row 4, row 9 at the final flush.
    EXPECT_EQ(BadFileBytes(), QByteArray("\xEF\xBB\xBF\"Id\",\"Name\"\r\n\"3\",\"!reject\"\r\n\"9\",\"!reject\"\r\n"));
    ASSERT_GE(errors.size(), 2);
    // The text must carry the number and values of row 3, although row 4 is the current one when
    // the refusal arrives.
    EXPECT_EQ(errors[0], QStringLiteral("Write Data Error, at:  Row 3\r\n"
                                        "Col: 0  Value: 3  Length: 1\r\n"
                                        "Col: 1  Value: !reject  Length: 7\r\n"
                                        "\r\nDuplicate entry"));
}

TEST_F(RecordLoop, WriterEndsExactlyOnceHoweverTheRunEnds)
{
    struct Case {
        const char *Name;
        int FailNextAt;
        bool FailAfterWork;
        bool Raises;
        int BeforeWork;
        int AfterWork;
    };
    const Case cases[] = {
        {"normal end", -1, false, false, 1, 1},
        {"source lost mid-run", 3, false, true, 1, 1},
        {"final commit fails", -1, true, true, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // The counters belong to the shared writer and would otherwise add up over the cases.
        Writer.BeforeWorkCount = Writer.AfterWorkCount = 0;
        Writer.FailAfterWork = c.FailAfterWork;
        MakeReader(NumberedRows(6)).FailNextAt = c.FailNextAt;
        bool raised = false;
        try {
            Converter.Execute();
        } catch (const Exception &) {
            raised = true;
        }
        EXPECT_EQ(raised, c.Raises);
        EXPECT_EQ(Writer.BeforeWorkCount, c.BeforeWork);
        EXPECT_EQ(Writer.AfterWorkCount, c.AfterWork);
        // Holds even when AfterWork itself raised: the writer is not ended a second time, and the
        // next case can start it again.
        EXPECT_FALSE(Converter.IsWriterStarted());
        EXPECT_EQ(Reader->CloseCount, 1);
    }
}

TEST_F(RecordLoop, SetWriterStartsWithTheFirstItemThatReachesItAndEndsWithTheLast)
{
    Item.InSet = true;
    // The first item of the set failed before the loop: the second one starts the writer.
    Item.FirstItem = false;
    Item.LastItem = false;
    MakeReader(NumberedRows(2));
    EXPECT_TRUE(Converter.Execute());
    // The start depends on whether the writer is already running, not on the FirstItem flag, which
    // is false for both items here.
    EXPECT_EQ(Writer.BeforeWorkCount, 1);
    EXPECT_EQ(Writer.AfterWorkCount, 0);
    EXPECT_TRUE(Converter.IsWriterStarted());

    Item.LastItem = true;
    MakeReader(NumberedRows(3));
    EXPECT_TRUE(Converter.Execute());
    EXPECT_EQ(Writer.BeforeWorkCount, 1);
    EXPECT_EQ(Writer.AfterWorkCount, 1);
    // The 2 rows of the first run and the 3 of the second, both in the one writer.
    EXPECT_EQ(Writer.Stored.size(), 5);
}

TEST_F(RecordLoop, InitFailurePassesOutAfterCleanup)
{
    MakeReader(NumberedRows(2));
    Item.PrepareError = QStringLiteral("Can not find file: x.xlsx");
    try {
        Converter.Execute();
        FAIL() << "no error";
    } catch (const Exception &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Can not find file: x.xlsx"));
    }
    // The item is prepared before the writer is started and the reader opened, so this failure
    // leaves neither of them to be ended.
    EXPECT_EQ(Writer.BeforeWorkCount, 0);
    EXPECT_EQ(Reader->OpenCount, 0);
}

TEST_F(RecordLoop, RowsRefusedInASharedWriterAreReportedWithTheItemThatReadThem)
{
    // Far more than the rows of either item, so no batch fills up. The refusal must already be
    // known when the first Execute returns, which requires the pending rows to be sent at the end
    // of each item.
    Writer.BatchSize = 100;
    Item.InSet = true;
    Item.FirstItem = true;
    QList<QStringList> first = NumberedRows(3);
    first[1][1] = QStringLiteral("!reject");
    MakeReader(first);
    EXPECT_TRUE(Converter.Execute());
    EXPECT_EQ(Converter.GetStatus().FailedRows, 1);
    EXPECT_EQ(Converter.GetStatus().ConvertedRows, 2);
    EXPECT_EQ(BadFileBytes(), QByteArray("\xEF\xBB\xBF\"Id\",\"Name\"\r\n\"2\",\"!reject\"\r\n"));

    Item.FirstItem = false;
    Item.LastItem = true;
    MakeReader(NumberedRows(2));
    EXPECT_TRUE(Converter.Execute());
    // The refusal of the first item must not be counted again: the status starts from zero with
    // each run, though the writer goes on.
    EXPECT_EQ(Converter.GetStatus().FailedRows, 0);
    EXPECT_EQ(Converter.GetStatus().ConvertedRows, 2);
    EXPECT_EQ(Writer.Stored.size(), 4);
}
