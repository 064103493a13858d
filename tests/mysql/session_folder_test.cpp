// A folder session run from the command line as saved: the folder choice's keys are written by
// the folder choice itself, the session is reopened by the program and run twice, into one table.
#include "CmdLineFixtures.h"

#include "frame/UFolderChoiceOptions.h"

#include <QRegularExpression>

using namespace cmdlinetest;

namespace {

// argv[1] an .xlsx, argv[2] an .xls; each sheet "Data" with id and label. Row 3's label is too long
// for varchar(5), so the server refuses it and the first run leaves a bad-rows file beside b.xls.
const char *kFolderScript = R"(
import sys, openpyxl, xlwt
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Data'
ws.append(['id', 'label'])
ws.append([1, 'ann'])
ws.append([2, 'bob'])
wb.save(sys.argv[1])
book = xlwt.Workbook()
sheet = book.add_sheet('Data')
for r, row in enumerate([['id', 'label'], [3, 'far too long'], [4, 'dee']]):
    for c, value in enumerate(row):
        sheet.write(r, c, value)
book.save(sys.argv[2])
)";

class FolderSessionTest : public CmdLineTest {
protected:
    // A folder session on sheet "Data" into table, every column given by name in order, with the
    // folder choice's keys written by the folder choice itself.
    QString WriteFolderSession(const QString &name, const QStringList &columns, const QString &table,
                               const QString &fields, const QStringList &more, TFolderChoiceOptions &choice)
    {
        QStringList numbers;
        for (int i = 1; i <= columns.size(); ++i) numbers << QString::number(i);
        const QString session = Path(name);
        WriteText(session, SessionText(QStringList{QStringLiteral("ConvertType=ExcelSetToTable"), QStringLiteral("SourceType=ExcelSet"),
                                                   QStringLiteral("DestType=Table"), QStringLiteral("Columns=") + numbers.join(u'|'),
                                                   QStringLiteral("SelectedColumnNames=") + columns.join(u'|'),
                                                   QStringLiteral("MapColumns=1"), QStringLiteral("Sheet=Data"),
                                                   QStringLiteral("Header=-1"), QStringLiteral("DestSchema=") + Database(),
                                                   QStringLiteral("DestTable=") + table, QStringLiteral("LoadType=0"),
                                                   QStringLiteral("DestFields=") + fields, QStringLiteral("ErrorsToAllow=0")} +
                                       more));
        choice.SaveToFile(session, QStringLiteral("Load"));
        return session;
    }
};

TEST_F(FolderSessionTest, RunsAsSavedKeepingFileNamesAndPassesOverItsOwnFilesNextTime)
{
    if (!testenv::pythonHasModule(QStringLiteral("openpyxl")) || !testenv::pythonHasModule(QStringLiteral("xlwt")))
        GTEST_SKIP() << "python3-openpyxl or python3-xlwt is missing";
    const QString folder = Path(QStringLiteral("books"));
    QDir().mkpath(folder);
    ASSERT_EQ(RunPython(kFolderScript, {folder + QStringLiteral("/a.xlsx"), folder + QStringLiteral("/b.xls")}), QString());
    // What an earlier windowed run of the session left in the folder: its run log.
    WriteText(folder + QStringLiteral("/session.log"), QStringLiteral("an earlier run\r\n"));
    Exec(QStringLiteral("create table f (id int, label varchar(5), source varchar(40))"));

    // The folder page's choice: every file, file names without extension.
    TFolderChoiceOptions choice;
    choice.DataFolder = folder;
    choice.Filter = QStringLiteral("*.*");
    choice.AddFileNameColumn = true;
    choice.FileNameWithoutExt = true;
    const QString session = WriteFolderSession(QStringLiteral("books.xln"), {"id", "label", "FileName"}, QStringLiteral("f"),
                                               QStringLiteral("id*int**|label*varchar(5)**|source*varchar(40)**"),
                                               {QStringLiteral("LogFile=") + folder + QStringLiteral("/session.log")}, choice);

    const QStringList arguments = Logon() << QStringLiteral("session=") + session
                                          << QStringLiteral("logfile=") + Path(QStringLiteral("run.log"));
    const TCall first = StartProgram(arguments);
    EXPECT_EQ(first.ExitCode, 2) << first.Err.toStdString();
    EXPECT_EQ(Rows(QStringLiteral("select id, label, source from f order by id")),
              (QStringList{"1|ann|a", "2|bob|a", "4|dee|b"}));
    ASSERT_TRUE(QFileInfo::exists(folder + QStringLiteral("/b_bad.csv"))) << "the first run's bad-rows file";

    // The second run finds the same two workbooks: not the bad-rows file, not the session's log.
    QFile::remove(Path(QStringLiteral("run.log")));
    const TCall second = StartProgram(arguments);
    EXPECT_EQ(second.ExitCode, 2) << second.Err.toStdString();
    EXPECT_FALSE(second.Err.contains(QStringLiteral("Convert Failed"))) << second.Err.toStdString();
    const QString log = ReadText(Path(QStringLiteral("run.log")));
    EXPECT_TRUE(log.contains(QStringLiteral("Total 2 files"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("_bad.csv Sheet"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("session.log Sheet"))) << log.toStdString();
    EXPECT_EQ(Rows(QStringLiteral("select source, count(*) from f group by source order by source")),
              (QStringList{"a|4", "b|2"}));
}

// argv[1..]: .xlsx files, each sheet "Data" with id and label; the ids of file n start at 10 * n.
const char *kBooksScript = R"(
import sys, openpyxl
for n, path in enumerate(sys.argv[1:], 1):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = 'Data'
    ws.append(['id', 'label'])
    ws.append([10 * n, 'first'])
    ws.append([10 * n + 1, 'second'])
    wb.save(path)
)";

// A workbook that can not be moved to the "move to" folder, because a file of its name is there
// already, stays where it is, and so does the file there: the run says so on standard error and in
// its log, naming both paths, and exits 2, since the next run imports the workbook again. The lock
// file an office program keeps beside an open workbook is no workbook of the set.
TEST_F(FolderSessionTest, AWorkbookThatCanNotBeMovedFailsTheRunAndALockFileIsPassedOver)
{
    if (!testenv::pythonHasModule(QStringLiteral("openpyxl"))) GTEST_SKIP() << "python3-openpyxl is missing";
    const QString folder = Path(QStringLiteral("in"));
    const QString done = Path(QStringLiteral("done"));
    QDir().mkpath(folder);
    QDir().mkpath(done);
    const QString a = folder + QStringLiteral("/a.xlsx");
    const QString b = folder + QStringLiteral("/b.xlsx");
    ASSERT_EQ(RunPython(kBooksScript, {a, b}), QString());
    // What an office program writes while a.xlsx is open in it: the owner's name in a few bytes.
    WriteText(folder + QStringLiteral("/~$a.xlsx"), QStringLiteral("\x05Maria"));
    // An a.xlsx moved there by an earlier run.
    const QString earlier = done + QStringLiteral("/a.xlsx");
    WriteText(earlier, QStringLiteral("the workbook an earlier run moved"));
    Exec(QStringLiteral("create table m (id int, label varchar(9))"));

    TFolderChoiceOptions choice;
    choice.DataFolder = folder;
    choice.Filter = QStringLiteral("*.xlsx");
    choice.MoveFiles = true;
    choice.MoveToFolder = done;
    const QString session = WriteFolderSession(QStringLiteral("move.xln"), {"id", "label"}, QStringLiteral("m"),
                                               QStringLiteral("id*int**|label*varchar(9)**"), {}, choice);

    const QString log = Path(QStringLiteral("move.log"));
    const TCall call = StartProgram(Logon() << QStringLiteral("session=") + session << QStringLiteral("logfile=") + log);
    EXPECT_EQ(call.ExitCode, 2) << call.Err.toStdString();
    EXPECT_EQ(Rows(QStringLiteral("select id, label from m order by id")), (QStringList{"10|first", "11|second", "20|first", "21|second"}));
    const QString failure = QStringLiteral("Can not move file %1 to %2: a file of that name is there already").arg(a, earlier);
    EXPECT_EQ(call.Err.count(failure), 1) << call.Err.toStdString();
    const QString logText = ReadText(log);
    EXPECT_EQ(logText.count(failure), 1) << logText.toStdString();
    EXPECT_EQ(ReadText(earlier), QStringLiteral("the workbook an earlier run moved")) << "never overwritten";
    EXPECT_TRUE(QFileInfo::exists(a)) << "the workbook stays for the next run";
    EXPECT_TRUE(QFileInfo::exists(done + QStringLiteral("/b.xlsx")));
    EXPECT_FALSE(QFileInfo::exists(b));
    EXPECT_TRUE(logText.contains(QStringLiteral("Total 2 files"))) << logText.toStdString();
    EXPECT_FALSE(call.Err.contains(QStringLiteral("~$"))) << call.Err.toStdString();
    EXPECT_FALSE(logText.contains(QStringLiteral("~$"))) << logText.toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/~$a.xlsx")));
}

// A workbook of the folder that does not read, first or later: the run names it with the reader's
// reason, imports every other workbook, and the program's exit code says an item failed.
TEST_F(FolderSessionTest, ADamagedWorkbookIsNamedWithItsReasonAndTheOthersGoIn)
{
    if (!testenv::pythonHasModule(QStringLiteral("openpyxl")))
        GTEST_SKIP() << "python3-openpyxl is missing";
    struct Case {
        const char *what;
        const char *damaged;
        QStringList rows;
    };
    const std::vector<Case> cases = {
        {"the first", "a.xlsx", {"20", "21", "30", "31"}},
        {"a later one", "b.xlsx", {"10", "11", "30", "31"}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        const QString folder = Path(QString::fromLatin1(test.damaged).section(u'.', 0, 0) + QStringLiteral("_books"));
        QDir().mkpath(folder);
        const QStringList books{folder + QStringLiteral("/a.xlsx"), folder + QStringLiteral("/b.xlsx"),
                                folder + QStringLiteral("/c.xlsx")};
        ASSERT_EQ(RunPython(kBooksScript, books), QString());
        const QString damaged = folder + QLatin1Char('/') + QString::fromLatin1(test.damaged);
        WriteText(damaged, QStringLiteral("PK\x03\x04 this is no zip archive"));
        const QString table = QStringLiteral("d_") + QString::fromLatin1(test.damaged).section(u'.', 0, 0);
        Exec(QStringLiteral("create table %1 (id int, label varchar(10))").arg(table));

        const QString session = folder + QStringLiteral(".xln");
        WriteText(session, SessionText({QStringLiteral("ConvertType=ExcelSetToTable"), QStringLiteral("SourceType=ExcelSet"),
                                        QStringLiteral("DestType=Table"), QStringLiteral("Sheet=Data"),
                                        QStringLiteral("Header=-1"), QStringLiteral("DestSchema=") + Database(),
                                        QStringLiteral("DestTable=") + table, QStringLiteral("LoadType=0"),
                                        QStringLiteral("DestFields=id*int**|label*varchar(10)**"),
                                        QStringLiteral("ErrorsToAllow=0"), QStringLiteral("DataFolder=") + folder,
                                        QStringLiteral("Filter=*.xlsx")}));
        const QString log = folder + QStringLiteral(".log");
        const TCall call = StartProgram(Logon() << QStringLiteral("session=") + session << QStringLiteral("logfile=") + log);
        EXPECT_EQ(call.ExitCode, 1) << call.Err.toStdString();
        EXPECT_EQ(Rows(QStringLiteral("select id from %1 order by id").arg(table)), test.rows);

        QStringList lines;
        for (const QString &line : ReadText(log).split(QStringLiteral("\r\n")))
            lines << line.section(QStringLiteral("] "), 1);
        const int failed = lines.indexOf(QStringLiteral("Convert Failed"));
        ASSERT_GE(failed, 0) << ReadText(log).toStdString();
        EXPECT_TRUE(lines.value(failed + 1).startsWith(QStringLiteral("Can not read file \"%1\" as Excel file: ").arg(damaged)))
            << lines.value(failed + 1).toStdString();
        EXPECT_FALSE(ReadText(log).contains(QStringLiteral("ConfigOne"))) << ReadText(log).toStdString();
        // It could not be read at all: it failed, it did not fail partly.
        EXPECT_TRUE(lines.contains(QStringLiteral("Failed 1 files")));
        EXPECT_TRUE(lines.contains(QStringLiteral("Failed (partly) 0 files")));
    }
}

// A folder run that moves what it imported, over a workbook with a row the server refuses and one
// that does not read: both stay in the folder for the next run, which imports each of them whole.
// The run names them with what it stored of each, on standard error too, and counts the one that
// did not read as failed, the other as failed partly.
TEST_F(FolderSessionTest, TheWorkbooksKeptInTheFolderAreNamedWithWhatWasStored)
{
    if (!testenv::pythonHasModule(QStringLiteral("openpyxl"))) GTEST_SKIP() << "python3-openpyxl is missing";
    struct Case {
        const char *what;
        QStringList load;  // the session's load entries
        bool storesAgain;  // a run of the session again stores the kept rows once more
    };
    const std::vector<Case> cases = {
        {"Append", {QStringLiteral("LoadType=0")}, true},
        {"Upsert", {QStringLiteral("LoadType=3"), QStringLiteral("UpdateKey=id")}, false},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        const QString name = QString::fromLatin1(test.what).toLower();
        const QString folder = Path(name);
        const QString done = Path(name + QStringLiteral("_done"));
        QDir().mkpath(folder);
        QDir().mkpath(done);
        const QString good = folder + QStringLiteral("/a.xlsx");
        const QString partly = folder + QStringLiteral("/b.xlsx");
        const QString unreadable = folder + QStringLiteral("/c.xlsx");
        ASSERT_EQ(RunPython(kBooksScript, {good}), QString());
        ASSERT_EQ(RunPython(kTextWorkbookScript, {partly, QStringLiteral("[[20, \"bob\"], [21, \"far too long\"], [22, \"cy\"]]"),
                                                  QStringLiteral("[\"id\", \"label\"]")}),
                  QString());
        WriteText(unreadable, QStringLiteral("PK\x03\x04 this is no zip archive"));
        const QString table = QStringLiteral("kept_") + name;
        Exec(QStringLiteral("create table %1 (id int primary key, label varchar(6))").arg(table));

        const QString session = Path(name + QStringLiteral(".xln"));
        WriteText(session, SessionText(QStringList{QStringLiteral("ConvertType=ExcelSetToTable"), QStringLiteral("SourceType=ExcelSet"),
                                                   QStringLiteral("DestType=Table"), QStringLiteral("Sheet=Data"),
                                                   QStringLiteral("Header=-1"), QStringLiteral("DestSchema=") + Database(),
                                                   QStringLiteral("DestTable=") + table,
                                                   QStringLiteral("DestFields=id*int**|label*varchar(6)**"),
                                                   QStringLiteral("ErrorsToAllow=0"), QStringLiteral("DataFolder=") + folder,
                                                   QStringLiteral("Filter=*.xlsx"), QStringLiteral("MoveFiles=1"),
                                                   QStringLiteral("MoveToFolder=") + done} +
                                       test.load));
        const QString log = Path(name + QStringLiteral(".log"));
        const TCall call = StartProgram(Logon() << QStringLiteral("session=") + session << QStringLiteral("logfile=") + log);
        EXPECT_EQ(call.ExitCode, 1) << call.Err.toStdString();
        EXPECT_EQ(Rows(QStringLiteral("select id from %1 order by id").arg(table)), (QStringList{"10", "11", "20", "22"}));
        EXPECT_TRUE(QFileInfo::exists(done + QStringLiteral("/a.xlsx")));
        EXPECT_TRUE(QFileInfo::exists(partly));
        EXPECT_TRUE(QFileInfo::exists(unreadable));

        QString keptPartly = QStringLiteral("Kept in the folder: %1 (stored 2, refused 1).").arg(partly);
        if (test.storesAgain)
            keptPartly += QStringLiteral(" Running this session again with Append stores its 2 rows again.");
        const QStringList kept{keptPartly, QStringLiteral("Kept in the folder: %1 (stored 0, refused 0).").arg(unreadable)};
        QStringList errLines = call.Err.split(u'\n');
        EXPECT_EQ(errLines.filter(QStringLiteral("Kept in the folder")), kept) << call.Err.toStdString();
        QStringList lines;
        for (const QString &line : ReadText(log).split(QStringLiteral("\r\n")))
            lines << line.section(QStringLiteral("] "), 1);
        EXPECT_EQ(lines.filter(QStringLiteral("Kept in the folder")), kept) << ReadText(log).toStdString();
        for (const char *count : {"Total 3 files", "Converted 3 files", "Succeeded 1 files", "Failed 1 files",
                                  "Failed (partly) 1 files"})
            EXPECT_TRUE(lines.contains(QLatin1String(count))) << count << " in:\n" << ReadText(log).toStdString();
    }
}

// Rows "[id, label]" for kTextWorkbookScript: ids first to last, the label of the ids in `tooLong`
// too long for varchar(6).
QString LabelledRows(int first, int last, const QList<int> &tooLong = {})
{
    QStringList rows;
    for (int id = first; id <= last; ++id)
        rows << QStringLiteral("[%1, \"%2\"]").arg(id).arg(tooLong.contains(id) ? QStringLiteral("far too long") : QStringLiteral("ok"));
    return QLatin1Char('[') + rows.join(u',') + QLatin1Char(']');
}

// A folder "Replace" of three workbooks with one failure allowed, whose second workbook has three
// rows the server refuses: the third workbook is imported after it, so what the emptied table
// holds is said once, after the last workbook, on standard error and in the run log, and it is
// what the table holds.
TEST_F(FolderSessionTest, AFolderReplaceCutShortSaysWhatTheTableHoldsAfterTheLastWorkbook)
{
    if (!testenv::pythonHasModule(QStringLiteral("openpyxl"))) GTEST_SKIP() << "python3-openpyxl is missing";
    const QString folder = Path(QStringLiteral("replace"));
    QDir().mkpath(folder);
    const QStringList books{folder + QStringLiteral("/a.xlsx"), folder + QStringLiteral("/b.xlsx"), folder + QStringLiteral("/c.xlsx")};
    const QString header = QStringLiteral("[\"id\", \"label\"]");
    ASSERT_EQ(RunPython(kTextWorkbookScript, {books[0], LabelledRows(1, 10), header}), QString());
    ASSERT_EQ(RunPython(kTextWorkbookScript, {books[1], LabelledRows(11, 20, {13, 14, 15}), header}), QString());
    ASSERT_EQ(RunPython(kTextWorkbookScript, {books[2], LabelledRows(21, 30), header}), QString());
    Exec(QStringLiteral("create table fr (id int primary key, label varchar(6)) engine=InnoDB"));
    Exec(QStringLiteral("insert into fr select seq, 'old' from seq_1001_to_2000"));

    const QString session = Path(QStringLiteral("replace.xln"));
    WriteText(session, SessionText({QStringLiteral("ConvertType=ExcelSetToTable"), QStringLiteral("SourceType=ExcelSet"),
                                    QStringLiteral("DestType=Table"), QStringLiteral("Sheet=Data"), QStringLiteral("Header=-1"),
                                    QStringLiteral("DestSchema=") + Database(), QStringLiteral("DestTable=fr"),
                                    QStringLiteral("LoadType=1"), QStringLiteral("DestFields=id*int**|label*varchar(6)**"),
                                    QStringLiteral("ErrorsToAllow=1"), QStringLiteral("DataFolder=") + folder,
                                    QStringLiteral("Filter=*.xlsx")}));
    const QString log = Path(QStringLiteral("replace.log"));
    const TCall call = StartProgram(Logon() << QStringLiteral("session=") + session << QStringLiteral("logfile=") + log);
    EXPECT_EQ(call.ExitCode, 1) << call.Err.toStdString();
    const QString inTable = Rows(QStringLiteral("select count(*) from fr")).value(0);
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from fr where id > 1000")), QStringList{"0"}) << "the table was emptied";
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from fr where id > 20")), QStringList{"10"}) << "the third workbook is in";

    const QString said =
        QStringLiteral("The table was emptied before the import (Replace); it now holds the %1 rows stored by this run.").arg(inTable);
    QStringList logLines;
    for (const QString &line : ReadText(log).split(QStringLiteral("\r\n")))
        logLines << line.section(QStringLiteral("] "), 1);
    const QStringList errLines = call.Err.split(u'\n');
    for (const QStringList &lines : {errLines, logLines}) {
        EXPECT_EQ(lines.filter(QStringLiteral("emptied")), QStringList{said}) << lines.join(u'\n').toStdString();
        const int at = lines.indexOf(said);
        EXPECT_GT(at, lines.indexOf(QRegularExpression(QStringLiteral("^From .*c\\.xlsx"))))
            << "after the last workbook:\n" << lines.join(u'\n').toStdString();
        EXPECT_TRUE(lines.value(at + 1).startsWith(QStringLiteral("Total Convert Records: "))) << lines.join(u'\n').toStdString();
    }
}

// A folder run that moves no workbook, under Append: every workbook stays in the folder and a
// second run stores all of them again, which the end says, with as many rows as the second run
// stores, for a folder of three workbooks (one with a row the server refuses) and of one.
TEST_F(FolderSessionTest, AFolderRunThatMovesNothingSaysEveryWorkbookStaysAndWhatASecondRunStores)
{
    if (!testenv::pythonHasModule(QStringLiteral("openpyxl"))) GTEST_SKIP() << "python3-openpyxl is missing";
    struct Case {
        const char *what;
        int workbooks;
        QString stays;
        QString again;  // %1: the rows
    };
    const std::vector<Case> cases = {
        {"three workbooks", 3, QStringLiteral("This session moves no workbook: all 3 workbooks stay in the folder."),
         QStringLiteral("Running it again with Append stores their %1 rows again.")},
        {"one workbook", 1, QStringLiteral("This session moves no workbook: the workbook stays in the folder."),
         QStringLiteral("Running it again with Append stores its %1 rows again.")},
    };
    const QString header = QStringLiteral("[\"id\", \"label\"]");
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        const QString name = QStringLiteral("stay%1").arg(test.workbooks);
        const QString folder = Path(name);
        QDir().mkpath(folder);
        ASSERT_EQ(RunPython(kTextWorkbookScript, {folder + QStringLiteral("/a.xlsx"), LabelledRows(1, 4, {3}), header}), QString());
        if (test.workbooks == 3) {
            ASSERT_EQ(RunPython(kTextWorkbookScript, {folder + QStringLiteral("/b.xlsx"), LabelledRows(11, 15), header}), QString());
            ASSERT_EQ(RunPython(kTextWorkbookScript, {folder + QStringLiteral("/c.xlsx"), LabelledRows(21, 22), header}), QString());
        }
        Exec(QStringLiteral("create table %1 (id int, label varchar(6))").arg(name));
        const QString session = Path(name + QStringLiteral(".xln"));
        WriteText(session, SessionText({QStringLiteral("ConvertType=ExcelSetToTable"), QStringLiteral("SourceType=ExcelSet"),
                                        QStringLiteral("DestType=Table"), QStringLiteral("Sheet=Data"), QStringLiteral("Header=-1"),
                                        QStringLiteral("DestSchema=") + Database(), QStringLiteral("DestTable=") + name,
                                        QStringLiteral("LoadType=0"), QStringLiteral("DestFields=id*int**|label*varchar(6)**"),
                                        QStringLiteral("ErrorsToAllow=0"), QStringLiteral("DataFolder=") + folder,
                                        QStringLiteral("Filter=*.xlsx"), QStringLiteral("MoveFiles=0")}));
        const QString log = Path(name + QStringLiteral(".log"));
        const QStringList arguments = Logon() << QStringLiteral("session=") + session << QStringLiteral("logfile=") + log;
        const TCall first = StartProgram(arguments);
        EXPECT_EQ(first.ExitCode, 2) << first.Err.toStdString();
        const int afterFirst = Rows(QStringLiteral("select count(*) from %1").arg(name)).value(0).toInt();
        EXPECT_EQ(afterFirst, test.workbooks == 3 ? 10 : 3);

        const QRegularExpressionMatch again =
            QRegularExpression(QRegularExpression::escape(test.again.section(QStringLiteral("%1"), 0, 0)) + QStringLiteral("(\\d+)") +
                               QRegularExpression::escape(test.again.section(QStringLiteral("%1"), 1)))
                .match(first.Err);
        ASSERT_TRUE(again.hasMatch()) << first.Err.toStdString();
        const int stored = again.captured(1).toInt();
        QStringList logLines;
        for (const QString &line : ReadText(log).split(QStringLiteral("\r\n")))
            logLines << line.section(QStringLiteral("] "), 1);
        const QStringList said{test.stays, test.again.arg(stored)};
        for (const QStringList &lines : {first.Err.split(u'\n'), logLines}) {
            EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^(This session moves|Running it again)"))), said)
                << lines.join(u'\n').toStdString();
            EXPECT_TRUE(lines.filter(QStringLiteral("Kept in the folder")).isEmpty()) << lines.join(u'\n').toStdString();
        }

        const TCall second = StartProgram(arguments);
        EXPECT_EQ(second.ExitCode, 2) << second.Err.toStdString();
        const int afterSecond = Rows(QStringLiteral("select count(*) from %1").arg(name)).value(0).toInt();
        EXPECT_EQ(afterSecond - afterFirst, stored) << "what the second run stored";
        EXPECT_EQ(stored, afterFirst);
    }
}

}  // namespace
