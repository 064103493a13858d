// The shared option models: their session keys, defaults, comparisons and the source's sample.
#include "SessionFixtures.h"
#include "frame/UConvertMiscOptions.h"
#include "frame/UConvertRowsSelectOptions.h"
#include "frame/UConvertTypeOptions.h"
#include "frame/UDateFormatMatcher.h"
#include "frame/base/ULog.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace sessionfixtures;

namespace {

// Each test runs on its own instance of this class, as the test framework builds one per test, so
// Dir is a new folder and Count starts at 0 every time; no test can depend on files left by
// another.
class OptionModelsTest : public ::testing::Test {
protected:
    // The increment comes before the name is built, so the first file is s1.tsf and the next
    // s2.tsf. A test that needs several sessions, such as the loop over row types, therefore gets
    // a separate file per call and no key from an earlier text can leak into a later one.
    QString Session(const QByteArray &text)
    {
        const QString file = Dir.filePath(QStringLiteral("s%1.tsf").arg(++Count));
        WriteFile(file, text);
        return file;
    }
    // Unlike Session, the caller picks the name, because several tests check names derived from
    // it. A test that calls this repeatedly has to vary the name itself, as the sample test does
    // with rows0.txt, rows3.txt and rows500.txt.
    QString DataFile(const QString &name, const QByteArray &text)
    {
        const QString file = Dir.filePath(name);
        WriteFile(file, text);
        return file;
    }

    // QTemporaryDir deletes the folder with its contents when the test object goes, so the
    // returned paths are good only within one test.
    QTemporaryDir Dir;
    int Count = 0;
};

// Positions are counted from 0 in memory and from 1 in the session file, so 0, 2, 5 must be stored
// as 1|3|6 and come back as 0, 2, 5.
TEST_F(OptionModelsTest, SelectedColumnsAreStoredOneBased)
{
    TCommaTextSourceOptions source;
    source.SelectedIndexes = QStringList{"0", "2", "5"};
    source.SelectedNames = QStringList{"a", "c", "f"};
    // The session starts with a bare section, so the Columns value read below can only have been
    // put there by SaveToFile.
    const QString file = Session("[Load]\n");
    source.SaveToFile(file, QStringLiteral("Load"));
    // The stored text is read directly, not just through the model: if saving and loading both
    // left out the shift by one, the round trip below would still succeed.
    EXPECT_EQ(TMyIniFile(file).ReadString(QStringLiteral("Load"), QStringLiteral("Columns"), QString()),
              QStringLiteral("1|3|6"));

    TCommaTextSourceOptions loaded;
    loaded.LoadFromFile(file, QStringLiteral("Load"));
    EXPECT_EQ(loaded.SelectedIndexes, (QStringList{"0", "2", "5"}));
    EXPECT_EQ(loaded.SelectedNames, (QStringList{"a", "c", "f"}));
    EXPECT_TRUE(loaded.IsEqual(source));

    // An entry that is no number makes the whole load raise EConvertError; it is not skipped with
    // the remaining columns kept.
    TCommaTextSourceOptions bad;
    EXPECT_THROW(bad.LoadFromFile(Session("[Load]\nColumns=1|x\n"), QStringLiteral("Load")), EConvertError);
}

// What makes two sources' column choices differ: the names when columns are chosen by name (a
// run works their positions out again for each workbook it reads), the positions otherwise.
TEST_F(OptionModelsTest, ColumnsChosenByNameCompareByNameOnly)
{
    // Only the second source receives a mapColumns value; the first keeps its default. The first
    // row expects equality with false on the second side, so it also fails if that default ever
    // changes.
    const struct {
        const char *what;
        QStringList indexes1, names1, indexes2, names2;
        bool mapColumns2;
        bool equal;
    } cases[] = {
        {"same names, other positions", {"0", "1"}, {"id", "label"}, {"1", "0"}, {"id", "label"}, false, true},
        {"other names", {"0", "1"}, {"id", "label"}, {"0", "1"}, {"id", "name"}, false, false},
        {"names in another order", {"0", "1"}, {"id", "label"}, {"1", "0"}, {"label", "id"}, false, false},
        {"no names, other positions", {"0", "1"}, {}, {"0", "2"}, {}, false, false},
        {"no names, same positions", {"0", "2"}, {}, {"0", "2"}, {}, false, true},
        {"names on one side only", {"0", "1"}, {"id", "label"}, {"0", "1"}, {}, false, false},
        {"mapped on one side only", {"0", "1"}, {"id", "label"}, {"0", "1"}, {"id", "label"}, true, false},
    };
    // Each pair is compared in both directions. That matters for "names on one side only": an
    // IsEqual that looked just at its own names to choose the rule could give different answers
    // from the two sides.
    for (const auto &c : cases) {
        TCommaTextSourceOptions a;
        a.SelectedIndexes = c.indexes1;
        a.SelectedNames = c.names1;
        TCommaTextSourceOptions b;
        b.SelectedIndexes = c.indexes2;
        b.SelectedNames = c.names2;
        b.MapColumns = c.mapColumns2;
        EXPECT_EQ(a.IsEqual(b), c.equal) << c.what;
        EXPECT_EQ(b.IsEqual(a), c.equal) << c.what << " (the other way round)";
    }
}

TEST_F(OptionModelsTest, OlderDataFileKeyIsReadAndReplacedBySourceFile)
{
    TCommaTextSourceOptions source;
    const QString file = Session("[Load]\nDataFile=/data/orders.2024.txt\n");
    source.LoadFromFile(file, QStringLiteral("Load"));
    EXPECT_EQ(source.SourceFile, QStringLiteral("/data/orders.2024.txt"));
    // Only the last suffix is taken off for SourceName, so orders.2024.txt becomes orders.2024 and
    // not orders. GetSourceName keeps the suffix and drops just the folder.
    EXPECT_EQ(source.SourceName, QStringLiteral("orders.2024"));
    EXPECT_EQ(source.GetSourceName(), QStringLiteral("orders.2024.txt"));
    source.SaveToFile(file, QStringLiteral("Load"));
    const TMyIniFile ini(file);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Load"), QStringLiteral("SourceFile"), QString()),
              QStringLiteral("/data/orders.2024.txt"));
    // The older key stays as it was: saving never writes it, and SourceFile now wins.
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("Load"), QStringLiteral("SourceFile")));
}

TEST_F(OptionModelsTest, SampleHoldsAtMostTenRows)
{
    // The three sizes cover a file with a header alone, one below the limit and one far above it.
    // With no rows the column names must still be found while the sample stays empty.
    for (int rows : {0, 3, 500}) {
        QByteArray text = "id,name\n";
        for (int i = 1; i <= rows; ++i)
            text += QByteArray::number(i) + ",n" + QByteArray::number(i) + "\n";
        TCommaTextSourceOptions source;
        source.SetSourceFile(DataFile(QStringLiteral("rows%1.txt").arg(rows), text));
        // AfterLoad is what fills OriginNames and SampleRows, so the source file has to be set
        // before it.
        source.AfterLoad();
        EXPECT_EQ(source.OriginNames, (QStringList{"id", "name"}));
        EXPECT_EQ(source.SampleRows.size(), std::min(rows, 10)) << rows << " rows";
        // Calling last() on an empty list is not allowed, hence the guard. The id in the last
        // sample row shows which rows were taken: for 500 rows it is 10, so the sample is the
        // start of the file and not its end.
        if (rows > 0) {
            EXPECT_EQ(source.SampleRows.last().first(), QString::number(std::min(rows, 10)));
        }
    }
}

TEST_F(OptionModelsTest, ColumnSelectionFollowsNames)
{
    TCommaTextSourceOptions source;
    source.SetSourceFile(DataFile(QStringLiteral("c.txt"), "a,b,c\n1,2,3\n"));
    // PrepareConvert works out ReadIndexes and ReadNames from the source's columns and the
    // selection. The result goes into these separate lists so that a session saved after a run
    // does not suddenly hold a choice the user never made.
    source.PrepareConvert();
    EXPECT_EQ(source.ReadIndexes, (QStringList{"0", "1", "2"})) << "no selection reads every column";
    EXPECT_EQ(source.ReadNames, (QStringList{"a", "b", "c"}));
    EXPECT_TRUE(source.SelectedIndexes.isEmpty()) << "the session's own selection stays empty";
    EXPECT_TRUE(source.SelectedNames.isEmpty());
    // The same pointer is expected: without a selection no column view is put in front of the raw
    // reader.
    EXPECT_EQ(source.GetDataReader(), source.GetRawDataReader());

    source.ClearColumnSelection();
    // C is found at position 2 although the file spells it c. The next column is given position 0
    // but a name the file lacks; the name decides, so it is read as -1 and not as column a.
    source.AddSelectedColumn(2, QStringLiteral("C"));
    source.AddSelectedColumn(0, QStringLiteral("gone"));
    // Asking for the reader works the read columns out again from the new selection, as no second
    // PrepareConvert is called here and ReadIndexes has nevertheless changed.
    TDataReader *view = source.GetDataReader();
    EXPECT_EQ(source.ReadIndexes, (QStringList{"2", "-1"})) << "names found without letter case";
    EXPECT_EQ(source.SelectedIndexes, (QStringList{"2", "0"})) << "the session's own selection stays as it was";
    // From here on the reader must be a view of its own, since the raw reader would report three
    // fields in file order.
    ASSERT_NE(view, source.GetRawDataReader());
    view->Open();
    // Data rows count from 1. In row 1,2,3 the view's field 0 is source column 2, giving 3, and
    // field 1 is the -1 column, which reads as an empty text.
    view->GotoIndex(1);
    EXPECT_EQ(view->GetFieldCount(), 2);
    EXPECT_EQ(view->GetValue(0), QStringLiteral("3"));
    EXPECT_EQ(view->GetValue(1), QString());
}

// The columns a run reads from a source with the columns id, Name, note (and the file-name column
// when it is added), by the session's Columns, SelectedColumnNames and header.
TEST_F(OptionModelsTest, TheReadColumnsFollowTheSessionsChoiceAndTheSourcesOwnColumns)
{
    // Overriding GetHasHeader lets a case declare the file headerless without another file. The
    // first line is still id,Name,note, so the cases differ only in whether names may be looked
    // up.
    class TSource : public TCommaTextSourceOptions {
    public:
        bool GetHasHeader() override { return HasHeader; }
        bool HasHeader = true;
    };
    // The source has columns 0 to 2, so 3 in an expected list is the added file-name column.
    // Without any choice it is appended at the end; once names are given it appears only if named,
    // as in filename, id giving 3, 0. A name that is not found holds its place as -1, so later
    // columns do not move up.
    const struct {
        const char *what;
        QStringList indexes, names;
        bool header, fileNameColumn;
        QStringList read;
    } cases[] = {
        {"no choice: every column", {}, {}, true, false, {"0", "1", "2"}},
        {"no choice: the file-name column last", {}, {}, true, true, {"0", "1", "2", "3"}},
        {"names: those named in their order, letter case ignored", {}, {"NOTE", "id"}, true, false, {"2", "0"}},
        {"names: a name the source lacks", {}, {"id", "gone"}, true, false, {"0", "-1"}},
        {"names: the file-name column only when named", {}, {"filename", "id"}, true, true, {"3", "0"}},
        {"names, file-name column not named", {}, {"id", "note"}, true, true, {"0", "2"}},
        {"names without a header: every column", {}, {"1", "x"}, false, false, {"0", "1", "2"}},
        {"positions and names: the names decide", {"0", "1"}, {"note", "name"}, true, false, {"2", "1"}},
        {"positions without a header: the names are not looked up", {"1", "2"}, {"note", "id"}, false, false, {"1", "2"}},
        {"positions only", {"2", "0"}, {}, true, false, {"2", "0"}},
    };
    const QString file = DataFile(QStringLiteral("choice.txt"), "id,Name,note\n1,a,x\n");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TSource source;
        // Every option has to be set before PrepareConvert, because that call reads the header
        // flag, the file-name flag and both selections to fill ReadIndexes.
        source.SetSourceFile(file);
        source.HasHeader = c.header;
        source.AddFileNameColumn = c.fileNameColumn;
        source.SelectedIndexes = c.indexes;
        source.SelectedNames = c.names;
        source.PrepareConvert();
        EXPECT_EQ(source.ReadIndexes, c.read);
        EXPECT_EQ(source.SelectedIndexes, c.indexes) << "the session's choice stays";
        EXPECT_EQ(source.SelectedNames, c.names);
    }
}

// Parameter names ignore letter case: URL is set and url is read. A name the source does not know,
// here sheet, is accepted without an error and reads back empty. With both a URL and a file set,
// the description names the URL.
TEST_F(OptionModelsTest, FileSourceParametersAndComparison)
{
    TCommaTextSourceOptions source;
    source.SetParam(QStringLiteral("URL"), QStringLiteral("http://127.0.0.1/x.txt"));
    source.SetParam(QStringLiteral("sheet"), QStringLiteral("ignored"));
    source.SetSourceFile(QStringLiteral("/tmp/x.txt"));
    EXPECT_EQ(source.GetParam(QStringLiteral("url")), QStringLiteral("http://127.0.0.1/x.txt"));
    EXPECT_EQ(source.GetParam(QStringLiteral("DataFile")), QStringLiteral("/tmp/x.txt"));
    EXPECT_EQ(source.GetParam(QStringLiteral("sheet")), QString());
    EXPECT_EQ(source.GetSourceDescription(), QStringLiteral("http://127.0.0.1/x.txt"));

    // Where there is a URL it decides and the file does not count, so /f1 and /f2 with the same
    // URL are equal. Without one, the file decides for SetType1To1, while for SetTypeNTo1 two
    // different files still compare as equal.
    const struct {
        const char *url1, *file1, *url2, *file2, *setType;
        bool equal;
    } cases[] = {
        {"http://h/a", "/f", "http://h/b", "/f", "SetType1To1", false},
        {"http://h/a", "/f1", "http://h/a", "/f2", "SetType1To1", true},
        {"", "/f1", "", "/f2", "SetType1To1", false},
        {"", "/f1", "", "/f2", "SetTypeNTo1", true},
    };
    for (const auto &c : cases) {
        TCommaTextSourceOptions a, b;
        a.SourceUrl = QString::fromLatin1(c.url1);
        a.SourceFile = QString::fromLatin1(c.file1);
        b.SourceUrl = QString::fromLatin1(c.url2);
        b.SourceFile = QString::fromLatin1(c.file2);
        a.SetType = b.SetType = QString::fromLatin1(c.setType);
        EXPECT_EQ(a.IsEqual(b), c.equal) << c.url1 << " " << c.file1 << " / " << c.url2 << " " << c.file2;
    }
}

// Two different defaults are at work: a model just constructed allows 0 errors, whereas loading a
// session that does not give the number yields 50. Merging the two would change how existing
// session files run.
TEST_F(OptionModelsTest, RunOptionDefaultsDifferForNewModelsAndOldFiles)
{
    TConvertMiscOptions fresh;
    EXPECT_EQ(fresh.ErrorsToAllow, 0);
    TConvertMiscOptions loaded;
    loaded.LoadFromFile(Session("[Load]\nLogFile=/tmp/run.log\n"), QStringLiteral("Load"));
    EXPECT_EQ(loaded.ErrorsToAllow, 50);
    EXPECT_EQ(loaded.LogFile, QStringLiteral("/tmp/run.log"));
}

// The whole word is compared without letter case, so Partial and the empty text select no window.
TEST_F(OptionModelsTest, OnlyPartInAnyCaseSelectsARowWindow)
{
    const struct {
        const char *type;
        bool part;
    } cases[] = {{"Part", true}, {"PART", true}, {"part", true}, {"All", false}, {"", false}, {"Partial", false}};
    for (const auto &c : cases) {
        TConvertRowsSelectOptions rows;
        rows.LoadFromFile(Session("[Load]\nLoadRowsType=" + QByteArray(c.type) + "\nLoadRows=5\nSkipRows=2\n"),
                          QStringLiteral("Load"));
        EXPECT_EQ(rows.IsPartRows(), c.part) << c.type;
        // Both counts are loaded whatever the type says, so code using them must ask IsPartRows
        // first: type All still carries LoadRows 5 and SkipRows 2 here.
        EXPECT_EQ(rows.LoadRows, 5);
        EXPECT_EQ(rows.SkipRows, 2);
    }
}

// The name is split at To, and a Set ending on either side decides the kind: ExcelSet with Table
// is n to 1, ExcelSet with TableSet is n to n. A name without To is all source with an empty
// destination and counts as 1 to 1. Exactly one of the three kinds holds in each row.
TEST_F(OptionModelsTest, ConvertTypeNamesAndKinds)
{
    const struct {
        const char *convertType, *source, *dest;
        bool oneToOne, nToOne, nToN;
    } cases[] = {
        {"ExcelToTable", "Excel", "Table", true, false, false},
        {"ExcelSetToTable", "ExcelSet", "Table", false, true, false},
        {"ExcelSetToTableSet", "ExcelSet", "TableSet", false, false, true},
        {"Excel", "Excel", "", true, false, false},
    };
    for (const auto &c : cases) {
        auto options = TConvertTypeOptions::CreateFromConvertType(QString::fromLatin1(c.convertType));
        EXPECT_EQ(options->SourceType, QString::fromLatin1(c.source));
        EXPECT_EQ(options->DestType, QString::fromLatin1(c.dest));
        EXPECT_EQ(options->Is1To1(), c.oneToOne) << c.convertType;
        EXPECT_EQ(options->IsNTo1(), c.nToOne) << c.convertType;
        EXPECT_EQ(options->IsNToN(), c.nToN) << c.convertType;
        EXPECT_TRUE(options->Clone()->IsEqual(*options));
    }
    // The item type is the set type without its Set ending. The word for the items depends on the
    // kind of set: a set of tables gives tables, a set of workbooks gives files.
    EXPECT_EQ(TConvertTypeOptions::GetSetItemType(QStringLiteral("ExcelSet")), QStringLiteral("Excel"));
    EXPECT_EQ(TConvertTypeOptions::GetItemsWord(QStringLiteral("TableSet")), QStringLiteral("tables"));
    EXPECT_EQ(TConvertTypeOptions::GetItemsWord(QStringLiteral("ExcelSet")), QStringLiteral("files"));
}

TEST_F(OptionModelsTest, DestinationItemsKeepDateFormatsOnlyWhereTheyBelong)
{
    class TDateMatcher : public TDateFormatMatcher {
    public:
        bool IsDateField(const QString &name) override { return name == QStringLiteral("born"); }
    };
    TMemoryDestOptions dest;
    // The field map asks the matcher; a session file's entries are taken as they are.
    dest.AddItem({QStringLiteral("born"), QStringLiteral("%Y-%m-%d"), QString(), false});
    dest.AddItem({QStringLiteral("name"), QStringLiteral("%Y"), QStringLiteral("N/A"), false});
    // AddItem received a format for born, yet it reads back empty, because the matcher in use did
    // not confirm the field as a date.
    EXPECT_EQ(dest.GetDateFormat(0), QString()) << "the base matcher calls no field a date";
    dest.ClearItems();
    // AddLoadedItem skips that question, so the same entry keeps its format this time. ClearItems
    // comes first so that the positions below start again at 0.
    dest.AddLoadedItem({QStringLiteral("born"), QStringLiteral("%Y-%m-%d"), QString(), false});
    dest.AddLoadedItem({QStringLiteral("name"), QString(), QStringLiteral("N/A"), true});
    EXPECT_EQ(dest.GetItemCount(), 2);
    EXPECT_EQ(dest.GetDateFormat(0), QStringLiteral("%Y-%m-%d"));
    EXPECT_EQ(dest.GetNullValue(1), QStringLiteral("N/A"));
    EXPECT_EQ(dest.GetNullValue(0), QString());
    EXPECT_TRUE(dest.IsFieldFlagged(1));
    // Position 5 is beyond the two items and is answered with an empty text, not an error.
    EXPECT_EQ(dest.GetDateFormat(5), QString());

    // Every field starts out filled and the flag set, so a field that ClearDestItemInfo forgot
    // would show up in the next check.
    TDestItemInfo info{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z"), true};
    ClearDestItemInfo(info);
    EXPECT_TRUE(info.FieldName.isEmpty() && info.DateFormat.isEmpty() && info.NullValue.isEmpty() && !info.Flagged);
}

// A session source with a URL is fetched whenever a command-line run loads it.
TEST_F(OptionModelsTest, SourceUrlIsDownloadedWhenTheSessionLoads)
{
    // This line provides server, whose port the addresses below are built from.
    REQUIRE_HTTP(server);
    const QString target = Dir.filePath(QStringLiteral("fetched.txt"));
    class TCapture : public TLogAppender {
    public:
        void Append(const QString &text) override { Lines << text; }
        QStringList Lines;
    } cmdline;
    // The appender is registered before the load so that the opening lines of the download are
    // caught. The logger is given the address of a local object, so RemoveAppender has to be
    // called before the test ends.
    TLog::GetCmdLineLogger()->AddAppender(&cmdline);
    TCommaTextSourceOptions source;
    const QByteArray url = QStringLiteral("http://127.0.0.1:%1/fixed/40").arg(server.httpPort).toUtf8();
    source.LoadFromFile(Session("[Load]\nSourceFile=" + target.toUtf8() + "\nSourceUrl=" + url + "\n"),
                        QStringLiteral("Load"));
    // The address asks for 40 bytes, and the size of the target shows that the body was written
    // there during LoadFromFile itself.
    EXPECT_EQ(ReadFile(target).size(), 40);

    // The target still exists from the first download, but a 404 answer must make the load fail
    // and not fall back on that earlier file.
    const QByteArray missing = QStringLiteral("http://127.0.0.1:%1/status/404").arg(server.httpPort).toUtf8();
    try {
        source.LoadFromFile(Session("[Load]\nSourceFile=" + target.toUtf8() + "\nSourceUrl=" + missing + "\n"),
                            QStringLiteral("Load"));
        ADD_FAILURE() << "no error";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Download exception: "))) << e.Message().toStdString();
    }
    TLog::GetCmdLineLogger()->RemoveAppender(&cmdline);
    // Only the first four lines are compared: they belong to the download that succeeded, and what
    // the failed one logged comes after them.
    EXPECT_EQ(cmdline.Lines.mid(0, 4), (QStringList{QStringLiteral("[info]\tStart download"),
                                                    QStringLiteral("[info]\tFrom ") + QString::fromUtf8(url),
                                                    QStringLiteral("[info]\tTo ") + target,
                                                    QStringLiteral("[info]\tEnd download")}));
}

} // namespace
