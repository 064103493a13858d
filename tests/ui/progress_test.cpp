// The on-screen progress of a run and of a batch of items.
#include "UiTestSupport.h"

#include "frame/UConvertStatus.h"
#include "ui/UGUIProgressMonitor.h"
#include "ui/UGridBatchOutputer.h"
#include "ui/UProgressBatchOutputer.h"
#include "ui/UProgressConvertOutputer.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTableWidget>
#include <memory>

namespace {

// Feeds made-up counts and results to the progress classes and compares what the bar, labels, memo
// and grid then show. TProgressPanel holds the widgets of one run, so each test starts from fresh
// ones and passes their addresses to Setup. The run tests fill a TConvertStatus that the outputer
// reads through a pointer, so a changed count shows only after the next Output call. The monitor
// tests pass counts directly, and the batch tests go item by item from Start through BeginItem and
// SetResult. Texts with an elapsed time are compared only at their start and end, as the time
// between varies.
struct TProgressPanel {
    QProgressBar Bar;
    QLabel Status;
    QLabel Percent;
    QLabel Message;
    QPlainTextEdit Memo;
};

struct StepCase {
    int TotalRows;
    int Step;
};

class ProgressStep : public ::testing::TestWithParam<StepCase> {};

}  // namespace

TEST_P(ProgressStep, FollowsTheRunSize)
{
    EXPECT_EQ(TProgressConvertOutputer::ProgressStepFor(GetParam().TotalRows), GetParam().Step);
}

// The steps fit a hundredth of the total rounded up and held between 1 and 100: 101 rows give 2,
// 250 give 3, while 10001 would give 101 and 50000 would give 500 but both stop at 100. Unknown
// (-1) and empty totals still need 1, since a step of 0 could not be used to test for multiples.
INSTANTIATE_TEST_SUITE_P(Cases, ProgressStep,
                         ::testing::Values(StepCase{-1, 1}, StepCase{0, 1}, StepCase{99, 1}, StepCase{100, 1},
                                           StepCase{101, 2}, StepCase{250, 3}, StepCase{10000, 100},
                                           StepCase{10001, 100}, StepCase{50000, 100}));

TEST(RunProgress, TheBarMovesOnlyAtMultiplesOfTheStep)
{
    TProgressPanel panel;
    TConvertStatus status;
    // Set before OutputStart, which takes the bar's maximum from it. 250 rows make the step 3.
    status.TotalRows = 250;
    TProgressConvertOutputer outputer;
    outputer.Setup(&panel.Bar, &panel.Status, &panel.Memo, &panel.Percent, &panel.Message);
    outputer.SetStatus(&status);
    outputer.OutputStart();
    EXPECT_EQ(panel.Bar.maximum(), 250);
    EXPECT_EQ(panel.Bar.value(), 0);
    EXPECT_EQ(panel.Percent.text(), QStringLiteral("0 %"));

    status.ConvertedRows = 4;  // not a multiple of 3
    outputer.OutputProgress();
    EXPECT_EQ(panel.Bar.value(), 0);
    status.ConvertedRows = 6;
    outputer.OutputProgress();
    EXPECT_EQ(panel.Bar.value(), 6);
    EXPECT_TRUE(panel.Status.text().startsWith(QStringLiteral("6 records / 250 records    Elapsed: ")))
        << panel.Status.text().toStdString();
    EXPECT_TRUE(panel.Status.text().contains(QStringLiteral("    Remaining: ")));
    // 249 is 83 steps of 3, so it is shown; 99.6 percent is rounded to 100 although one row is
    // still to come.
    status.ConvertedRows = 249;
    outputer.OutputProgress();
    EXPECT_EQ(panel.Percent.text(), QStringLiteral("100 %"));
}

TEST(RunProgress, TheBarShowsThePercentageOfItsLabel)
{
    struct Case {
        int total;
        int done;
        QString percent;  // empty: neither shows one
    };
    const std::vector<Case> cases = {
        {250, 249, QStringLiteral("100 %")},  // 99.6: a bar of its own would say 99%
        {3, 2, QStringLiteral("67 %")},
        {400, 3, QStringLiteral("1 %")},      // 0.75: a bar of its own would say 0%
        {-1, 5, QString()},                   // an unknown total has no percentage
    };
    // Each case gets its own panel and monitor, so no text of the case before can satisfy a check.
    for (const Case &test : cases) {
        TProgressPanel panel;
        TGUIProgressMonitor monitor;
        monitor.Setup(&panel.Bar, &panel.Status, &panel.Percent, &panel.Message);
        monitor.SetTotal(test.total);
        // With a step of 1 each count is a multiple, so none of the cases is held back from the
        // bar.
        monitor.SetProgressStep(1);
        monitor.Progress(test.done);
        EXPECT_EQ(panel.Percent.text(), test.percent) << test.total << "/" << test.done;
        EXPECT_EQ(panel.Bar.isTextVisible(), !test.percent.isEmpty()) << test.total << "/" << test.done;
        if (!test.percent.isEmpty()) {
            EXPECT_EQ(panel.Bar.text(), test.percent) << test.total << "/" << test.done;
        }
        monitor.Reset();
        EXPECT_FALSE(panel.Bar.isTextVisible()) << "a new run starts without the old percentage";
    }
}

// Without a total the maximum is kept at done + 1, so the bar does not look full while rows still
// come: after 2 rows it stands at 2 of 3. Finish then sets the maximum to the real count, 3 of 3.
TEST(RunProgress, AnUnknownTotalGrowsTheBarOneAheadAndShowsACountFromBelow)
{
    TProgressPanel panel;
    TGUIProgressMonitor monitor;
    monitor.Setup(&panel.Bar, &panel.Status, &panel.Percent, &panel.Message);
    monitor.SetTotal(-1);
    monitor.SetProgressStep(1);
    for (int done : {0, 1, 2, 3}) {
        monitor.Progress(done);
        EXPECT_EQ(panel.Bar.maximum(), done + 1);
        EXPECT_EQ(panel.Bar.value(), done);
        // One arg call fills both places, as it replaces each occurrence of %1.
        EXPECT_TRUE(panel.Status.text().startsWith(QStringLiteral("%1 records / > %1 records").arg(done)));
    }
    EXPECT_TRUE(panel.Percent.text().isEmpty());
    monitor.Finish(3);
    EXPECT_EQ(panel.Bar.maximum(), 3);
    EXPECT_EQ(panel.Bar.value(), 3);
}

// A total of 0 gets the same "more than" wording as an unknown one and no percentage, which would
// need a division by zero.
TEST(RunProgress, AZeroTotalShowsNoPercentage)
{
    TProgressPanel panel;
    TGUIProgressMonitor monitor;
    monitor.Setup(&panel.Bar, &panel.Status, &panel.Percent, &panel.Message);
    monitor.SetTotal(0);
    monitor.Progress(0);
    EXPECT_TRUE(panel.Status.text().startsWith(QStringLiteral("0 records / > 0 records")));
    EXPECT_TRUE(panel.Percent.text().isEmpty());
}

// 4000000000 is beyond a signed 32-bit integer, and so is 2000000000 times 100; the arithmetic has
// to be done in 64 bits to arrive at 50. One of three is 33.3 and is rounded down.
TEST(RunProgress, PercentagesOfHugeCountsStayExact)
{
    EXPECT_EQ(TGUIProgressMonitor::PercentText(2000000000LL, 4000000000LL), QStringLiteral("50 %"));
    EXPECT_EQ(TGUIProgressMonitor::PercentText(1, 3), QStringLiteral("33 %"));
}

TEST(RunProgress, TheEndNamesFailedRowsAndPointsToTheLog)
{
    TProgressPanel panel;
    TConvertStatus status;
    status.TotalRows = 10;
    TProgressConvertOutputer outputer;
    outputer.Setup(&panel.Bar, &panel.Status, &panel.Memo, &panel.Percent, &panel.Message);
    outputer.SetStatus(&status);
    // The order matters for the memo: the text from Output comes first, then the row error from
    // OutputError, then the summary from OutputEnd, which gives the three lines checked below.
    outputer.Start();
    outputer.Output(QStringLiteral("Converting..."));
    outputer.OutputStart();
    status.ConvertedRows = 8;
    status.FailedRows = 2;
    status.LastError = QStringLiteral("Row: 3 bad date");
    status.MessageText = QStringLiteral("Too many errors");
    status.SourceDescription = QStringLiteral("orders.xlsx");
    status.DestDescription = QStringLiteral("shop.orders");
    outputer.OutputError();
    outputer.OutputEnd();

    EXPECT_TRUE(panel.Status.text().startsWith(QStringLiteral("8 records,    Elapsed: ")));
    EXPECT_TRUE(panel.Status.text().endsWith(
        QStringLiteral(".    orders.xlsx,    shop.orders.    2 rows can not convert.")))
        << panel.Status.text().toStdString();
    EXPECT_EQ(panel.Message.text(), QStringLiteral("Error, please see log.    Too many errors"));
    const QStringList lines = panel.Memo.toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("Converting..."));
    EXPECT_EQ(lines[1], QStringLiteral("Row: 3 bad date"));
    EXPECT_EQ(lines[2], panel.Status.text());
    // The bar stays at the 8 converted rows of 10; the 2 failed ones do not move it.
    EXPECT_EQ(panel.Bar.value(), 8);
}

// A database run adds what the writer says became of the rows, after the summary; a run that
// writes a file does not.
TEST(RunProgress, TheEndTellsWhatTheTableReceived)
{
    for (const bool database : {true, false}) {
        TProgressPanel panel;
        TConvertStatus status;
        TProgressConvertOutputer outputer;
        outputer.Setup(&panel.Bar, &panel.Status, &panel.Memo, &panel.Percent, &panel.Message);
        outputer.SetStatus(&status);
        outputer.Start();
        outputer.OutputStart();
        status.ConvertedRows = 5;
        // The counts are filled in for both runs, so this flag alone decides whether the second
        // line appears.
        status.HasWriteCounts = database;
        // In the order of the expected line: stored, duplicate keys skipped, no row matched,
        // refused.
        status.WriteCounts = {4, 1, 0, 2};
        outputer.OutputEnd();
        const QStringList lines = panel.Memo.toPlainText().split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), database ? 2 : 1);
        EXPECT_EQ(lines[0], panel.Status.text());
        if (database) {
            EXPECT_EQ(lines[1], QStringLiteral("Stored 4, duplicate keys skipped 1, no row matched 0, refused 2"));
        }
    }
}

// Of "Success", "Failed" and "Partly" only "Failed" is left out, so the bar stands at 2 of 3
// before the end. Finish moves it to 3 of 3 and 100 %, yet the status still says 2 files. Its 20
// records are the 10 of each of the two items that count.
TEST(BatchProgress, CountsOnlyItemsThatDidNotFail)
{
    TProgressPanel panel;
    TProgressBatchOutputer outputer;
    outputer.Setup(&panel.Bar, &panel.Status, QStringLiteral("files"), &panel.Percent, &panel.Message);
    outputer.Start();
    outputer.SetItemCount(3);
    const QStringList results = {QStringLiteral("Success"), QStringLiteral("Failed"), QStringLiteral("Partly")};
    for (int i = 0; i < 3; ++i) {
        outputer.BeginItem(QStringLiteral("book%1.xlsx").arg(i));
        outputer.SetResult(results[i]);
        if (results[i] != QLatin1String("Failed"))
            outputer.SetConvertedCount(10);
        outputer.SetDestName(QStringLiteral("orders"));
    }
    EXPECT_EQ(panel.Bar.value(), 2);
    // The run's end fills the bar whatever its items became; the status keeps the items that did not fail.
    outputer.Finish(20);
    EXPECT_EQ(outputer.FinishedItems(), 2);
    EXPECT_EQ(panel.Bar.maximum(), 3);
    EXPECT_EQ(panel.Bar.value(), 3);
    EXPECT_EQ(panel.Percent.text(), QStringLiteral("100 %"));
    EXPECT_TRUE(panel.Status.text().startsWith(QStringLiteral("2 files / 3 files")));
    EXPECT_TRUE(panel.Status.text().endsWith(QStringLiteral("    Total Records: 20")));
}

TEST(GridBatchProgress, ResultsGoIntoTheItemsRowsFoundEvenInAnotherLetterCase)
{
    QTableWidget grid(3, 4);
    const QStringList names = {QStringLiteral("jan.xlsx"), QStringLiteral("Feb.xlsx"), QStringLiteral("mar.xlsx")};
    for (int row = 0; row < 3; ++row) {
        grid.setItem(row, 0, new QTableWidgetItem(names[row]));
        grid.setItem(row, 1, new QTableWidgetItem(QStringLiteral("old")));
    }
    // Held by pointer so that it can be freed while the grid is still alive, which the last check
    // needs.
    auto outputer = std::make_unique<TGridBatchOutputer>();
    // In the order item name, result, converted count and destination name, as the checks on row 1
    // show.
    outputer->SetColumns(0, 1, 2, 3);
    outputer->SetGrid(&grid);
    // Start wipes the results of the run before, here "old"; an empty result has a colour of its
    // own.
    outputer->Start();
    EXPECT_TRUE(grid.item(0, 1)->text().isEmpty());
    EXPECT_EQ(TGridBatchOutputer::ResultColour(grid.item(0, 1)->text()), QColor(0x80, 0x80, 0x00));

    // Matches "Feb.xlsx" in row 1, so the three values set next must land in that row's other
    // columns.
    outputer->BeginItem(QStringLiteral("FEB.XLSX"));
    EXPECT_EQ(outputer->CurrentRow(), 1);
    outputer->SetResult(QStringLiteral("Partly"));
    outputer->SetConvertedCount(12);
    outputer->SetDestName(QStringLiteral("orders"));
    EXPECT_EQ(grid.item(1, 1)->text(), QStringLiteral("Partly"));
    EXPECT_EQ(grid.item(1, 2)->text(), QStringLiteral("12"));
    EXPECT_EQ(grid.item(1, 3)->text(), QStringLiteral("orders"));
    EXPECT_EQ(TGridBatchOutputer::ResultColour(grid.item(1, 1)->text()), QColor(0x80, 0x00, 0x80));
    EXPECT_EQ(TGridBatchOutputer::ResultColour(QStringLiteral("Failed")), QColor(0xFF, 0x00, 0x00));
    EXPECT_EQ(TGridBatchOutputer::ResultColour(QStringLiteral("Success")), QColor(0x00, 0x80, 0x00));

    outputer->BeginItem(QStringLiteral("apr.xlsx"));  // no such row: stays on the last one
    EXPECT_EQ(outputer->CurrentRow(), 1);
    QAbstractItemDelegate *colouring = grid.itemDelegateForColumn(1);
    EXPECT_NE(colouring, nullptr);
    // The grid does not own a delegate set for a column, so the outputer has to take its own off
    // the column before it goes; the grid would otherwise keep a pointer to a freed object.
    outputer.reset();
    EXPECT_EQ(grid.itemDelegateForColumn(1), nullptr) << "freeing the outputer takes the colouring away";
}
