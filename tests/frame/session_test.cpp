// Sessions and their files: save and load round trips for both kinds, the file frame, the
// factory's typing of files, the convert item's checks, and a whole run from a session file.
#include "SessionFixtures.h"
#include "frame/UConvertItem.h"
#include "frame/UConvertMiscOptions.h"
#include "frame/UConvertRowsSelectOptions.h"
#include "frame/UConvertSession.h"
#include "frame/UConvertSessionExecutor.h"
#include "frame/UConvertTypeOptions.h"
#include "frame/UDestSetOptions.h"
#include "frame/UFenmarqSessionObjectFactory.h"
#include "frame/ULogConvertOutputer.h"
#include "frame/UNItemSourceSetOptions.h"
#include "frame/USourceSetOptions.h"
#include "frame/base/URegUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

using namespace sessionfixtures;

namespace {

// GoogleTest builds a new fixture for each TEST_F, so every test gets its own temporary folder,
// source file and factory, and no file carries over from one test to the next.
class SessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Source = Path(QStringLiteral("orders.txt"));
        // A header line and three data rows. Several expectations below depend on these counts:
        // three origin columns, three rows in total, and a skip count of 3 that leaves nothing to
        // load.
        WriteFile(Source, "id,name,amount\n1,Ann,10\n2,Bob,20\n3,Cy,30\n");
    }

    // Only joins the name to the temporary folder; nothing is created, so callers write the file
    // or make the folder themselves.
    QString Path(const QString &name) const { return Dir.filePath(name); }

    // Builds the session in memory, with nothing saved yet. The static casts rely on the type
    // TestToMemory giving a comma text source and a memory destination; another convert type here
    // would make them invalid. Its settings differ from one another so that a round trip which
    // drops or swaps one shows up.
    std::unique_ptr<TConvertSession> NewOneFileSession()
    {
        auto session = Factory.NewSession(TConvertTypeOptions::CreateFromConvertType(QStringLiteral("TestToMemory")));
        auto *source = static_cast<TCommaTextSourceOptions *>(session->GetSourceSetOptions()->GetItemOptions());
        source->SetSourceFile(Source);
        // Column indexes count from 0 here, while the saved Columns key counts from 1: columns 0
        // and 2 are written as "1|3".
        source->AddSelectedColumn(0, QStringLiteral("id"));
        source->AddSelectedColumn(2, QStringLiteral("amount"));
        source->MapColumns = true;
        auto *dest = static_cast<TMemoryDestOptions *>(session->GetDestSetOptions()->GetItemOptions());
        dest->Table = QStringLiteral("orders");
        // Two fields for the two selected columns. Selecting more columns than there are fields is
        // an error that the item checks test provokes.
        dest->FieldNames = QStringList{QStringLiteral("id"), QStringLiteral("amount")};
        // The window counts only with the type Part. Skipping 1 row and loading 2 leaves out Ann
        // and keeps Bob and Cy.
        session->GetConvertRowsSelectOptions()->LoadRowsType = QStringLiteral("Part");
        session->GetConvertRowsSelectOptions()->LoadRows = 2;
        session->GetConvertRowsSelectOptions()->SkipRows = 1;
        session->GetConvertMiscOptions()->ErrorsToAllow = 7;
        session->GetConvertMiscOptions()->LogFile = Path(QStringLiteral("run.log"));
        return session;
    }

    // Removes the folder with everything in it when the fixture is destroyed, so tests need no
    // cleanup of their own.
    QTemporaryDir Dir;
    QString Source;
    TTestSessionFactory Factory;
};

TEST_F(SessionTest, OneFileSessionRoundTripKeepsForeignSectionsAndABackup)
{
    const QString file = Path(QStringLiteral("one.tsf"));
    // A section that the session does not own. Saving must merge into the existing file rather
    // than replace it, or these settings would be lost.
    const QByteArray previous = "[TargetDB]\r\nServer=127.0.0.1\r\n";
    WriteFile(file, previous);

    std::unique_ptr<TConvertSession> session = NewOneFileSession();
    session->SaveToFile(file);
    // The backup holds the bytes as they were before the save, including the CRLF line ends.
    EXPECT_EQ(ReadFile(file + QStringLiteral(".bak")), previous);

    const TMyIniFile ini(file);
    EXPECT_EQ(ini.ReadString(QStringLiteral("TargetDB"), QStringLiteral("Server"), QString()), QStringLiteral("127.0.0.1"));
    // The list comparison is exact and ordered, so adding, dropping or reordering a saved key
    // fails here. SourceUrl is listed although the session never set it.
    EXPECT_EQ(ini.ReadSection(QStringLiteral("Load")),
              (QStringList{"ConvertType", "SourceType", "DestType", "SourceStoreType", "Columns", "SelectedColumnNames",
                           "MapColumns", "SourceFile", "SourceUrl", "MemoryTable", "MemoryFields", "LoadRowsType",
                           "LoadRows", "SkipRows", "ErrorsToAllow", "LogFile"}));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Load"), QStringLiteral("Columns"), QString()), QStringLiteral("1|3"));

    std::unique_ptr<TConvertSession> loaded = Factory.NewConvertSessionFromFile(file);
    // Compared in both directions, since an IsEqual that looked only at its own side could pass
    // one way and fail the other.
    EXPECT_TRUE(loaded->IsEqual(*session));
    EXPECT_TRUE(session->IsEqual(*loaded));
    // False only because the file now holds the same settings; the change to ErrorsToAllow below,
    // from 7 to 8, is enough to turn it true.
    EXPECT_FALSE(session->IsModified());
    EXPECT_EQ(loaded->GetConvertTypeOptions()->ConvertType, QStringLiteral("TestToMemory"));
    EXPECT_EQ(loaded->GetDefaultExt(), QStringLiteral("tsf"));
    auto *source = loaded->GetSourceSetOptions()->GetItemOptions();
    // The saved "1|3" comes back as the zero-based indexes 0 and 2.
    EXPECT_EQ(source->SelectedIndexes, (QStringList{"0", "2"}));
    EXPECT_EQ(source->OriginNames, (QStringList{"id", "name", "amount"})) << "the sample was read on load";
    // The sample takes all three data rows: the window of skip 1, load 2 does not narrow it, just
    // as the column selection does not narrow OriginNames.
    EXPECT_EQ(source->SampleRows.size(), 3);
    // The path is also entered in the recent list of this session kind, and entry "1" must be the
    // file just used.
    EXPECT_EQ(RegReadString(QStringLiteral("Software\\Korvanta\\Rondelo\\TestSessionList"), QStringLiteral("1")), file);

    // A change makes it differ from its file.
    session->GetConvertMiscOptions()->ErrorsToAllow = 8;
    EXPECT_TRUE(session->IsModified());
}

TEST_F(SessionTest, FolderSessionRoundTrip)
{
    const QString folder = Path(QStringLiteral("in"));
    QDir().mkpath(folder);
    WriteFile(folder + QStringLiteral("/a.txt"), "id,name\n1,x\n");
    WriteFile(folder + QStringLiteral("/b.txt"), "id,name\n2,y\n");
    auto session = Factory.NewSession(TConvertTypeOptions::CreateFromConvertType(QStringLiteral("TestSetToMemory")));
    // A checked cast, because the kind of source set is itself under test; the assertion stops the
    // test before a null pointer is used.
    auto *set = dynamic_cast<TNItemSourceSetOptions *>(session->GetSourceSetOptions());
    ASSERT_NE(set, nullptr);
    auto *choice = static_cast<TFolderChoiceOptions *>(set->GetFolderChoice());
    choice->DataFolder = folder;
    choice->Filter = QStringLiteral("*.txt");
    static_cast<TMemoryDestOptions *>(session->GetDestSetOptions()->GetItemOptions())->Table = QStringLiteral("t");

    const QString file = Path(QStringLiteral("set.tsn"));
    session->SaveToFile(file);
    std::unique_ptr<TConvertSession> loaded = Factory.NewConvertSessionFromFile(file);
    EXPECT_TRUE(loaded->IsEqual(*session));
    // The loaded session finds its items by reading the folder again: a.txt and b.txt both match
    // the filter.
    EXPECT_EQ(loaded->GetItemCount(), 2);
    EXPECT_EQ(loaded->GetSourceSetOptions()->GetItemOptions()->SetType, QStringLiteral("SetTypeNTo1"));
    EXPECT_EQ(static_cast<TFileSourceOptions *>(loaded->GetSourceSetOptions()->GetItemOptions())->SourceFile,
              QDir(folder).filePath(QStringLiteral("a.txt")))
        << "the first file is the template";
}

TEST_F(SessionTest, FactoryTypesFilesByTheirKeysElseByTheirExtension)
{
    // The keys win over the extension only when they are complete: keys.tsn becomes a one-file
    // session despite its folder extension. An empty SourceType, a missing ConvertType or no Load
    // section falls back to the extension, and "[load]" inside a value does not count as a
    // section. The folder flag says which kind of source set must result.
    const struct {
        const char *name;
        QByteArray text;
        const char *convertType;
        const char *sourceType;
        bool folder;
    } cases[] = {
        {"keys.tsn", "[Load]\nConvertType=TestToMemory\nSourceType=Test\nDestType=Memory\nSourceFile=$SRC\n",
         "TestToMemory", "Test", false},
        {"nokeys.tsn", "[Load]\nErrorsToAllow=3\n", "TestSetToMemory", "TestSet", true},
        // Typed by the extension, and it keeps that type though its own keys name another.
        {"emptysource.tsf", "[LOAD]\nConvertType=TestSetToMemory\nSourceType=\nDestType=Memory\nSourceFile=$SRC\n",
         "TestToMemory", "Test", false},
        {"nosection.tsn", "just text\n", "TestSetToMemory", "TestSet", true},
        {"value.tsn", "[Other]\nNote=[load] is only a value\n", "TestSetToMemory", "TestSet", true},
        {"noconverttype.tsf", "[Load]\nSourceFile=$SRC\n", "TestToMemory", "Test", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = Path(QString::fromLatin1(c.name));
        // The copy is needed because replace changes the array in place and the case is const. The
        // path is known only at run time, hence the $SRC mark in the texts.
        WriteFile(file, QByteArray(c.text).replace("$SRC", Source.toUtf8()));
        std::unique_ptr<TConvertSession> session = Factory.NewConvertSessionFromFile(file);
        EXPECT_EQ(session->GetConvertTypeOptions()->ConvertType, QString::fromLatin1(c.convertType));
        EXPECT_EQ(session->GetConvertTypeOptions()->SourceType, QString::fromLatin1(c.sourceType));
        // The cast gives null for a one-file source set, so comparing with null tells the two
        // kinds apart.
        EXPECT_EQ(dynamic_cast<TNItemSourceSetOptions *>(session->GetSourceSetOptions()) != nullptr, c.folder);
    }
}

TEST_F(SessionTest, FactoryErrorsNameTheTypeAndRole)
{
    // The two lookups differ: IsSessionFileExt takes a path and is case-sensitive, while
    // GetConvertTypeByExt takes an extension with its dot and ignores case. An unknown extension
    // gives an empty string, not an exception.
    EXPECT_FALSE(Factory.IsSessionFileExt(Path(QStringLiteral("x.TSF"))));
    EXPECT_TRUE(Factory.IsSessionFileExt(Path(QStringLiteral("x.tsf"))));
    EXPECT_EQ(Factory.GetConvertTypeByExt(QStringLiteral(".TSF")), QStringLiteral("TestToMemory"));
    EXPECT_EQ(Factory.GetConvertTypeByExt(QStringLiteral(".xyz")), QString());

    // Two lookup failures have different texts: a type that is not registered at all (Csv) reports
    // "Result Empty", and a known type without the asked role (Test with SourceUIPackage) reports
    // "TryGetValue False". TestToMemorySet does split into Test and MemorySet, and fails only when
    // the source set is to be made.
    const struct {
        std::function<void()> make;
        const char *message;
    } cases[] = {
        {[&] { Factory.NewSourceOptions(QStringLiteral("Csv")); },
         "TConvertSessionObjectFactory.GetSourceTypeClass Result Empty Error SourceType/ClassType: Csv/SourceOptions"},
        {[&] { Factory.GetSourceTypeClass(QStringLiteral("Test"), QStringLiteral("SourceUIPackage")); },
         "TConvertSessionObjectFactory.GetSourceTypeClass TryGetValue False Error SourceType/ClassType: Test/SourceUIPackage"},
        {[&] { Factory.NewDestOptions(QStringLiteral("Table")); },
         "TConvertSessionObjectFactory.GetDestTypeClass Result Empty Error DestType/ClassType: Table/DestOptions"},
        {[&] {
             // The section has no keys and the extension is unknown, so the type stays empty, and
             // the message shows nothing before the slash.
             WriteFile(Path(QStringLiteral("unknown.abc")), "[Load]\n");
             Factory.NewConvertSessionFromFile(Path(QStringLiteral("unknown.abc")));
         },
         "TConvertSessionObjectFactory.GetSourceTypeClass Result Empty Error SourceType/ClassType: /SourceOptions"},
        {[&] { Factory.NewSession(TConvertTypeOptions::CreateFromConvertType(QStringLiteral("TestToMemorySet"))); },
         "TConvertSessionObjectFactory.NewSourceSetOptions Error ConvertTypeOptions: ConvertType: TestToMemorySet, "
         "SourceType: Test, DestType: MemorySet, SourceStoreType: "},
    };
    for (const auto &c : cases) {
        try {
            c.make();
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(c.message));
        }
    }
}

TEST_F(SessionTest, NewSessionIsBlankUntilItHasADestination)
{
    auto session = Factory.NewSession(TConvertTypeOptions::CreateFromConvertType(QStringLiteral("TestToMemory")));
    EXPECT_TRUE(session->IsBlank());
    // A session that was never saved has no file to match and counts as modified, even while
    // blank.
    EXPECT_TRUE(session->IsModified());
    // The destination table alone ends the blank state; the source is still empty, as the empty
    // "From" line below shows.
    static_cast<TMemoryDestOptions *>(session->GetDestSetOptions()->GetItemOptions())->Table = QStringLiteral("t");
    EXPECT_FALSE(session->IsBlank());
    EXPECT_EQ(session->Describe(), QStringLiteral("From : \r\nTo : t"));
    // No description was given to this session, and the getter then returns the generated text.
    EXPECT_EQ(session->GetDescription(), session->Describe());
}

TEST_F(SessionTest, UnreadableSavedFileCountsAsModified)
{
    std::unique_ptr<TConvertSession> session = NewOneFileSession();
    const QString file = Path(QStringLiteral("gone.tsf"));
    session->SaveToFile(file);
    // IsModified has to compare with the saved file, and loading that file reads the source
    // sample. With the source gone the load fails, and the answer must be true rather than an
    // exception. Without this removal the same session would report false, as in the round trip
    // test.
    QFile::remove(Source);  // the saved source can no longer be opened
    EXPECT_TRUE(session->IsModified());
}

TEST_F(SessionTest, ItemChecksBeforeAndAfterTheReaderOpens)
{
    // Each change spoils one setting of an otherwise valid session. The "/./" case shows that the
    // log and source paths must be compared as files and not as plain text. Skipping 3 of 3 rows
    // is already an error, because the check is "greater than or equal".
    const struct {
        const char *name;
        std::function<void(TConvertSession &)> change;
        const char *message;
    } cases[] = {
        {"log is the source", [&](TConvertSession &s) { s.GetConvertMiscOptions()->LogFile = Source; },
         "Log File can not set to Source Data File."},
        {"log names the source another way",
         [&](TConvertSession &s) { s.GetConvertMiscOptions()->LogFile = Dir.path() + QStringLiteral("/./orders.txt"); },
         "Log File can not set to Source Data File."},
        {"skip all rows",
         [](TConvertSession &s) {
             // Capitals on purpose: the row type must be recognised whatever its case, or the skip
             // count would be ignored and no error raised.
             s.GetConvertRowsSelectOptions()->LoadRowsType = QStringLiteral("PART");
             s.GetConvertRowsSelectOptions()->SkipRows = 3;
         },
         "Error: Skip rows (3) >= Total rows (3)"},
        {"negative window",
         [](TConvertSession &s) { s.GetConvertRowsSelectOptions()->SkipRows = -2; },
         "Error: Skip rows (-2) and load rows (2) can not be negative"},
        {"too few fields",
         [](TConvertSession &s) {
             // With no selection all three source columns are read, against the two destination
             // fields, which gives the 3 > 2 in the message.
             s.GetSourceSetOptions()->GetItemOptions()->ClearColumnSelection();
         },
         "ReadColumnCount: 3 > WriteColumnCount: 2, SourceOptions.SelectedColumnCount: 3, "
         "SourceOptions.OriginColumnCount: 3. "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new session for each case, so that one case's change cannot cause the next one's
        // error.
        std::unique_ptr<TConvertSession> session = NewOneFileSession();
        c.change(*session);
        try {
            // The steps go in the order of a run: configure the item, prepare it, open the reader,
            // then check what only an open reader can tell. An error from any of them is accepted;
            // only its text is compared.
            session->ConfigOne(0);
            TConvertItem *item = session->GetItem();
            item->Prepare();
            item->GetDataReader()->Open();
            item->DoAfterDataReaderOpen();
            ADD_FAILURE() << "no error";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(c.message));
        }
    }
}

TEST_F(SessionTest, AllRowsIgnoreTheSkipCount)
{
    std::unique_ptr<TConvertSession> session = NewOneFileSession();
    session->GetConvertRowsSelectOptions()->LoadRowsType = QStringLiteral("All");
    // Far more than the three rows there are. With the type Part this would be an error; with All,
    // both the skip count and the load count of 2 left by the helper have no effect.
    session->GetConvertRowsSelectOptions()->SkipRows = 10;
    session->ConfigOne(0);
    session->GetItem()->Prepare();
    EXPECT_EQ(session->GetItem()->GetDataReader()->GetRowCount(), 3);
}

// The executor runs a session read from its file: the row window and the column selection reach
// the writer, and the run log gets the totals.
TEST_F(SessionTest, SavedSessionRunsThroughTheExecutor)
{
    const QString file = Path(QStringLiteral("run.tsf"));
    // The temporary session is gone after this statement, so the run below can draw only on what
    // was written to the file.
    NewOneFileSession()->SaveToFile(file);
    std::unique_ptr<TConvertSession> session = Factory.NewConvertSessionFromFile(file);
    const QString log = Path(QStringLiteral("cmd.log"));
    std::unique_ptr<TOutputer> outputer = Factory.NewLogOutputer(file, log);
    std::unique_ptr<TSessionExecutor> executor = Factory.NewExecutor(file);
    // The executor gets plain pointers; the session and the outputer stay owned by the test and
    // must live until the run is over.
    executor->SetSession(session.get());
    executor->SetOutputer(outputer.get());
    EXPECT_TRUE(executor->Execute());

    auto *dest = static_cast<TMemoryDestOptions *>(session->GetDestSetOptions()->GetItemOptions());
    // Skip 1 drops Ann, load 2 takes the next two rows, and the selection leaves out the name
    // column: only id and amount arrive.
    EXPECT_EQ(dest->Writer()->Stored, (QList<QStringList>{{"2", "20"}, {"3", "30"}}));
    auto *convertExecutor = static_cast<TConvertSessionExecutor *>(executor.get());
    // An assertion and not an expectation, since first() must not be called on an empty list.
    ASSERT_EQ(convertExecutor->GetItemResults().size(), 1);
    EXPECT_EQ(convertExecutor->GetItemResults().first().Result, QStringLiteral("Success"));
    // The totals are looked for in the log handed to the outputer, not in the run.log that the
    // session itself names.
    EXPECT_TRUE(ReadFile(log).contains("2 records")) << ReadFile(log).constData();
}

TEST_F(SessionTest, FolderRunWritesEveryFileIntoOneWriterAndMovesTheLoadedOnes)
{
    const QString folder = Path(QStringLiteral("in"));
    QDir().mkpath(folder);
    WriteFile(folder + QStringLiteral("/a.txt"), "id,name\n1,x\n");
    WriteFile(folder + QStringLiteral("/b.txt"), "id,name\n2,y\n3,z\n");
    WriteFile(folder + QStringLiteral("/c.txt"), "id,name\n4,w\n");
    const QString file = Path(QStringLiteral("set.tsn"));
    // The row that the writer refuses. It makes d.txt the one file that does not load completely.
    WriteFile(folder + QStringLiteral("/d.txt"), "id,name\n5,!set\n");
    const QString done = Path(QStringLiteral("done"));
    QDir().mkpath(done);
    // There is no ConvertType key, so the tsn extension makes this a folder session.
    WriteFile(file, "[Load]\nDataFolder=" + folder.toUtf8() + "\nFilter=*.txt\nMemoryTable=t\nMemoryFields=id|name\n"
                    "MoveFiles=1\nMoveToFolder=" + done.toUtf8() + "\n");
    std::unique_ptr<TConvertSession> session = Factory.NewConvertSessionFromFile(file);
    ASSERT_EQ(session->GetItemCount(), 4);
    // Changes how the source describes itself. The moves checked below must still work, so they
    // cannot depend on a description that equals the file name.
    static_cast<TCommaTextSourceOptions *>(session->GetSourceSetOptions()->GetItemOptions())->DescriptionSuffix =
        QStringLiteral(" sheet: 1");

    TConvertSessionExecutor executor;
    TLogConvertOutputer outputer;
    executor.SetSession(session.get());
    executor.SetOutputer(&outputer);
    // A refused row in one file does not make the whole run fail.
    EXPECT_TRUE(executor.Execute());
    auto *dest = static_cast<TMemoryDestOptions *>(session->GetDestSetOptions()->GetItemOptions());
    // One row from a.txt, two from b.txt and one from c.txt; the only row of d.txt was refused.
    EXPECT_EQ(dest->Writer()->Stored.size(), 4);
    // Four files share one writer, which is started before the first and finished after the last,
    // not once for each file.
    EXPECT_EQ(dest->Writer()->BeforeWorkCount, 1);
    EXPECT_EQ(dest->Writer()->AfterWorkCount, 1);
    // The files that loaded completely moved; the one with a refused row stays for another try.
    EXPECT_EQ(QDir(done).entryList(QDir::Files), (QStringList{"a.txt", "b.txt", "c.txt"}));
    // The test never wrote d_bad.csv; the run leaves it beside the file that had the refused row.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{"d.txt", "d_bad.csv"}));
}

// The first file of the folder cannot be read: the writer is started by the next one instead.
TEST_F(SessionTest, FolderRunWhoseFirstFileFailsStillLoadsTheOthers)
{
    const QString folder = Path(QStringLiteral("in"));
    QDir().mkpath(folder);
    // An empty file has not even a header line, so this item fails before it can start the writer.
    WriteFile(folder + QStringLiteral("/a.txt"), "");
    WriteFile(folder + QStringLiteral("/b.txt"), "id,name\n2,y\n");
    WriteFile(folder + QStringLiteral("/c.txt"), "id,name\n3,z\n");
    const QString file = Path(QStringLiteral("set.tsn"));
    // Without a Filter key all three files are still found.
    WriteFile(file, "[Load]\nDataFolder=" + folder.toUtf8() + "\nMemoryTable=t\nMemoryFields=id|name\n");
    std::unique_ptr<TConvertSession> session = Factory.NewConvertSessionFromFile(file);
    ASSERT_EQ(session->GetItemCount(), 3);

    TConvertSessionExecutor executor;
    TLogConvertOutputer outputer;
    executor.SetSession(session.get());
    executor.SetOutputer(&outputer);
    // The return value is left out on purpose of the checks; the result of each item is what
    // matters here.
    executor.Execute();
    QStringList results;
    for (const TConvertItemResult &result : executor.GetItemResults())
        results << result.Result;
    EXPECT_EQ(results, (QStringList{"Failed", "Success", "Success"}));
    auto *dest = static_cast<TMemoryDestOptions *>(session->GetDestSetOptions()->GetItemOptions());
    EXPECT_EQ(dest->Writer()->Stored, (QList<QStringList>{{"2", "y"}, {"3", "z"}}));
    // The writer is still finished exactly once, although the item that would normally have
    // started it failed.
    EXPECT_EQ(dest->Writer()->AfterWorkCount, 1);
}

// A folder run reads each file by the session's own column choice, made again from each file's
// columns when the session selects none; the session saved after the run holds that choice as it
// was loaded, not the columns of a file it read.
TEST_F(SessionTest, FolderRunChoosesEachFilesColumnsAndTheSavedSessionKeepsTheChoice)
{
    // In the second case the order comes from the names, not from the file: NOTE finds the column
    // note despite its case and is stored first, and a.txt, which has no such column, gives an
    // empty value. In the third case the session's own selection keeps the note column of b.txt
    // out.
    const struct {
        const char *what;
        const char *columns;
        const char *names;
        QList<QStringList> stored;
    } cases[] = {
        {"no selection: every column of each file", "", "", {{"1", "x"}, {"2", "y", "n"}}},
        {"names only: the named columns of each file", "", "NOTE|id", {{"", "1"}, {"n", "2"}}},
        {"a selection of the session", "1|2", "id|name", {{"1", "x"}, {"2", "y"}}},
    };
    const QString folder = Path(QStringLiteral("in"));
    QDir().mkpath(folder);
    WriteFile(folder + QStringLiteral("/a.txt"), "id,name\n1,x\n");
    WriteFile(folder + QStringLiteral("/b.txt"), "id,name,note\n2,y,n\n");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Every case writes the same file anew, so nothing of the previous case's settings
        // remains.
        const QString file = Path(QStringLiteral("set.tsn"));
        WriteFile(file, "[Load]\nDataFolder=" + folder.toUtf8() + "\nFilter=*.txt\nMemoryTable=t\nMemoryFields=id|name|note\n"
                        "MapColumns=1\nColumns=" + QByteArray(c.columns) + "\nSelectedColumnNames=" + QByteArray(c.names) + "\n");
        std::unique_ptr<TConvertSession> session = Factory.NewConvertSessionFromFile(file);
        TConvertSessionExecutor executor;
        TLogConvertOutputer outputer;
        executor.SetSession(session.get());
        executor.SetOutputer(&outputer);
        EXPECT_TRUE(executor.Execute());
        EXPECT_EQ(static_cast<TMemoryDestOptions *>(session->GetDestSetOptions()->GetItemOptions())->Writer()->Stored, c.stored);

        const QString saved = Path(QStringLiteral("saved.tsn"));
        session->SaveToFile(saved);
        const TMyIniFile ini(saved);
        // The default "?" tells a missing key from an empty one: the empty choice must be written
        // as an empty value.
        EXPECT_EQ(ini.ReadString(QStringLiteral("Load"), QStringLiteral("Columns"), QStringLiteral("?")), QLatin1String(c.columns));
        EXPECT_EQ(ini.ReadString(QStringLiteral("Load"), QStringLiteral("SelectedColumnNames"), QStringLiteral("?")),
                  QLatin1String(c.names));
        // Loads the untouched session file again and compares it with the session that has run, so
        // any setting altered by the run is caught, not just the two keys above.
        EXPECT_TRUE(session->IsEqual(*Factory.NewConvertSessionFromFile(file))) << "the run changed no setting";
    }
}

TEST_F(SessionTest, SetFlagsMarkTheFirstAndLastItem)
{
    for (int files : {1, 3}) {
        // A folder for each count, so that the file of the first pass is not counted in the
        // second.
        const QString folder = Path(QStringLiteral("flags%1").arg(files));
        QDir().mkpath(folder);
        for (int i = 0; i < files; ++i)
            WriteFile(folder + QStringLiteral("/f%1.txt").arg(i), "id\n1\n");
        auto session = Factory.NewSession(TConvertTypeOptions::CreateFromConvertType(QStringLiteral("TestSetToMemory")));
        auto *choice = static_cast<TFolderChoiceOptions *>(
            static_cast<TNItemSourceSetOptions *>(session->GetSourceSetOptions())->GetFolderChoice());
        choice->DataFolder = folder;
        // The choice was filled in by hand and not loaded from a file, so the step that follows
        // loading is called here, before the items are counted.
        choice->AfterLoad();
        QList<std::pair<bool, bool>> flags;
        for (int i = 0; i < session->GetItemCount(); ++i) {
            // Configuring an item sets the flags for that item, so they are copied into the list
            // before the next pass changes them.
            session->ConfigOne(i);
            TDestOptions *dest = session->GetDestSetOptions()->GetItemOptions();
            EXPECT_TRUE(dest->InSet);
            flags << std::make_pair(dest->IsFirstItem, dest->IsLastItem);
        }
        // A single file is both first and last; of three, the middle one is neither.
        const QList<std::pair<bool, bool>> expected =
            files == 1 ? QList<std::pair<bool, bool>>{{true, true}}
                       : QList<std::pair<bool, bool>>{{true, false}, {false, false}, {false, true}};
        EXPECT_EQ(flags, expected) << files << " files";
    }
}

} // namespace

namespace {

// This program's own registrations; the classes themselves come from the spreadsheet and table
// libraries, which register them in the class registry.
TEST(FenmarqSessionObjectFactory, RegistersTheTwoSessionKindsAndTheirRoles)
{
    TFenmarqSessionObjectFactory factory;
    EXPECT_TRUE(factory.IsSessionFileExt(QStringLiteral("/s/a.xlf")));
    EXPECT_TRUE(factory.IsSessionFileExt(QStringLiteral("/s/a.xln")));
    // The same split as in the test factory: the path check is case-sensitive, the lookup by
    // extension is not.
    EXPECT_FALSE(factory.IsSessionFileExt(QStringLiteral("/s/a.XLF")));
    EXPECT_EQ(factory.GetConvertTypeByExt(QStringLiteral(".XLF")), QStringLiteral("ExcelToTable"));
    EXPECT_EQ(factory.GetConvertTypeByExt(QStringLiteral(".xln")), QStringLiteral("ExcelSetToTable"));

    const TSessionFileSetting one = factory.GetFileSetting(QStringLiteral("ExcelToTable"));
    EXPECT_EQ(one.RecentListName, QStringLiteral("SessionList"));
    EXPECT_EQ(one.Filter, QStringLiteral("1 To 1 Excel Load Session (*.xlf)|*.xlf"));
    EXPECT_EQ(one.DefaultExt, QStringLiteral("xlf"));
    EXPECT_EQ(one.SessionKind, QStringLiteral("Load"));
    const TSessionFileSetting folder = factory.GetFileSetting(QStringLiteral("ExcelSetToTable"));
    EXPECT_EQ(folder.RecentListName, QStringLiteral("NTo1SessionList"));
    EXPECT_EQ(folder.Filter, QStringLiteral("N To 1 Excel Load Session (*.xln)|*.xln"));
    // An unknown convert type gives a setting with empty fields instead of an exception.
    EXPECT_EQ(factory.GetFileSetting(QStringLiteral("Nothing")).Filter, QString());

    // The source flag picks which lookup is asked. The folder choice roles are registered under
    // the source type Excel, though their class names do not carry it.
    const struct {
        bool source;
        const char *type, *role, *shortName;
    } roles[] = {
        {true, "Excel", "SourceUIPackage", "ExcelSourceUIPackage"},
        {true, "Excel", "SourceOptions", "ExcelSourceOptions"},
        {true, "Excel", "SourceController", "ExcelSourceController"},
        {false, "Table", "DestUIPackage", "TableDestUIPackage"},
        {false, "Table", "DestOptions", "TableDestOptions"},
        {false, "Table", "DestController", "TableDestController"},
        {true, "Excel", "SourceSetChoiceUIPackage", "FolderChoiceUIPackage"},
        {true, "Excel", "SourceSetChoiceOptions", "FolderChoiceOptions"},
        {true, "Excel", "SourceSetChoiceController", "FolderChoiceController"},
    };
    for (const auto &r : roles) {
        const QString type = QString::fromLatin1(r.type), role = QString::fromLatin1(r.role);
        EXPECT_EQ(r.source ? factory.GetSourceTypeClass(type, role) : factory.GetDestTypeClass(type, role),
                  QString::fromLatin1(r.shortName));
    }
    // The short name is used twice, with U before it for the unit and T before it for the class.
    EXPECT_EQ(TConvertSessionObjectFactory::QualifiedClassName(QStringLiteral("ExcelSourceOptions")),
              QStringLiteral("UExcelSourceOptions.TExcelSourceOptions"));
    // Goes further than the name lookups above: the class must really be creatable from its
    // registered name.
    EXPECT_NE(factory.NewSourceSetChoiceOptions(QStringLiteral("Excel")), nullptr);
    try {
        factory.NewSourceOptions(QStringLiteral("Csv"));
        ADD_FAILURE() << "no error";
    } catch (const Exception &e) {
        // The message names the base class, not this factory, and matches the one the test factory
        // gives for the same request.
        EXPECT_EQ(e.Message(), QStringLiteral("TConvertSessionObjectFactory.GetSourceTypeClass Result Empty Error "
                                              "SourceType/ClassType: Csv/SourceOptions"));
    }
}

} // namespace
