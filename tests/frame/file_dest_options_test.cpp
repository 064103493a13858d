// File and folder destinations and the N-to-N item map: their session keys (with the older names),
// the field list, the folder's item files, the file date matcher and the selection of map items.
#include "SessionFixtures.h"
#include "frame/IDateFormatParser.h"
#include "frame/UDestFileOptions.h"
#include "frame/UDestFolderOptions.h"
#include "frame/UDestSetContainOptions.h"
#include "frame/UFileDateFormatMatcher.h"
#include "frame/UFileDestOptions.h"
#include "frame/UFileExportOptions.h"
#include "frame/UFileWriter.h"
#include "frame/UFolderContainOptions.h"
#include "frame/UHeavyCache.h"
#include "frame/UNItemDestSetOptions.h"
#include "frame/UNItemSourceSetOptions.h"
#include "frame/USourceSetChoiceOptions.h"
#include "frame/UNToNItemMapOptions.h"
#include "frame/UConvertTypeOptions.h"
#include "frame/UTableStruct.h"
#include "frame/base/USystemUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

using namespace sessionfixtures;

namespace {

// The export model of a test format: keys "TestQuote", a writer of the plain file kind.
class TTestExportOptions : public TFileExportOptions {
public:
    void SaveToFile(const QString &fileName, const QString &section) override
    {
        TMyIniFile(fileName).WriteString(section, QStringLiteral("TestQuote"), Quote);
    }
    void LoadFromFile(const QString &fileName, const QString &section) override
    {
        Quote = SessionIniFile(fileName).ReadString(section, QStringLiteral("TestQuote"), QString());
    }
    // A model of another class fails the cast and counts as different.
    bool IsEqual(const TDataConvertModel &other) const override
    {
        const auto *test = dynamic_cast<const TTestExportOptions *>(&other);
        return test && Quote == test->Quote;
    }
    QString GetDescription() override { return QStringLiteral("(test format)"); }
    QString GetFileType() override { return QStringLiteral("csv"); }
    QString GetFileExt() override { return QStringLiteral("csv"); }
    // The cast is unchecked, so the container must hold the same export class as the item. The
    // reference is kept for the tests to look at.
    void TakeOverItemSettings(const TFileExportOptions &container, const QString &itemReference) override
    {
        Quote = static_cast<const TTestExportOptions &>(container).Quote;
        TakenReference = itemReference;
    }
    void PrepareWriter() override
    {
        // Copied at the moment of the call, so a test can tell that the file name was set before
        // the writer was prepared.
        PreparedFor = DestFile;
        FWriter = std::make_unique<TFileWriter>();
    }
    // Reads the table structure, so the field names must have been filled in before the writer is
    // finished.
    void FinishWriter() override { FinishedFields = FTableStruct->FieldNames; }

    QString Quote;
    QString TakenReference;
    QString PreparedFor;
    QStringList FinishedFields;
};

// Answers layout names from a table and marks what it turns into file notation.
class TTableParser : public IDateFormatParser {
public:
    // A column beyond the list gives an empty name, not an error.
    QString DetectColumnFormat(const TSampleRows &, int column) override { return Formats.value(column); }
    QString DetectColumnDBFormat(const TSampleRows &sample, int column) override
    {
        return ToDBFormat(DetectColumnFormat(sample, column));
    }
    // The prefix shows in a result that the name went through this conversion.
    QString ToDBFormat(const QString &formatName) override { return QStringLiteral("file:") + formatName; }

    QStringList Formats;
};

// Gives the tests a temporary folder, session files with given content and a file destination
// built around the test export model.
class FileDestTest : public ::testing::Test {
protected:
    QString Session(const QByteArray &text)
    {
        // The counter rises before it is used, so the files are s1.tsf, s2.tsf and so on, and one
        // test can hold several at once.
        const QString file = Dir.filePath(QStringLiteral("s%1.tsf").arg(++Count));
        WriteFile(file, text);
        return file;
    }
    std::unique_ptr<TFileDestOptions> NewFileDest()
    {
        return std::make_unique<TFileDestOptions>(QStringLiteral("Test"), std::make_unique<TTestExportOptions>());
    }

    QTemporaryDir Dir;
    int Count = 0;
};

TEST_F(FileDestTest, FileKeysAndTheirOlderNames)
{
    // DestFile and Encoding win over the older DataFile and UseUnicode when both are present. An
    // old UseUnicode of 1 reads as "Unicode" and 0 as "ANSI", which is also the encoding when no
    // key is given.
    const struct {
        const char *keys;
        const char *file;
        const char *encoding;
    } cases[] = {
        {"DestFile=/out/a.csv\nEncoding=UTF-8\n", "/out/a.csv", "UTF-8"},
        {"DataFile=/out/old.csv\nUseUnicode=1\n", "/out/old.csv", "Unicode"},
        {"DataFile=/out/old.csv\nUseUnicode=0\n", "/out/old.csv", "ANSI"},
        {"DestFile=/out/new.csv\nDataFile=/out/old.csv\nEncoding=UTF-8 + BOM\nUseUnicode=1\n", "/out/new.csv",
         "UTF-8 + BOM"},
        {"", "", "ANSI"},
    };
    for (const auto &c : cases) {
        const QString file = Session(QByteArray("[Unload]\n") + c.keys);
        TDestFileOptions options;
        options.LoadFromFile(file, QStringLiteral("Unload"));
        EXPECT_EQ(options.DestFile, QString::fromUtf8(c.file)) << c.keys;
        EXPECT_EQ(options.Encoding, QString::fromUtf8(c.encoding)) << c.keys;

        // Saved under the current names, the model loads back equal.
        const QString saved = Session("[Unload]\n");
        options.SaveToFile(saved, QStringLiteral("Unload"));
        TDestFileOptions again;
        again.LoadFromFile(saved, QStringLiteral("Unload"));
        EXPECT_TRUE(again.IsEqual(options)) << c.keys;
    }
}

TEST_F(FileDestTest, FolderKeysTheirOlderNamesAndTheDefaultFolder)
{
    TDestFolderOptions fresh;
    // A new model already has a folder, placed below the user's documents.
    EXPECT_EQ(fresh.DestFolder, GetDocumentsFolder() + QStringLiteral("/export_tables"));

    // The folder model follows the same rule as the file model: the current key wins over the
    // older one, and without an encoding key the result is "ANSI".
    const struct {
        const char *keys;
        const char *folder;
        const char *encoding;
    } cases[] = {
        {"DestFolder=/out\nEncoding=UTF-8\n", "/out", "UTF-8"},
        {"DataFolder=/old\nUseUnicode=1\n", "/old", "Unicode"},
        {"DestFolder=/new\nDataFolder=/old\n", "/new", "ANSI"},
    };
    for (const auto &c : cases) {
        TDestFolderOptions options;
        options.LoadFromFile(Session(QByteArray("[Unload]\n") + c.keys), QStringLiteral("Unload"));
        EXPECT_EQ(options.DestFolder, QString::fromUtf8(c.folder)) << c.keys;
        EXPECT_EQ(options.Encoding, QString::fromUtf8(c.encoding)) << c.keys;
        const QString saved = Session("[Unload]\n");
        options.SaveToFile(saved, QStringLiteral("Unload"));
        TDestFolderOptions again;
        again.LoadFromFile(saved, QStringLiteral("Unload"));
        EXPECT_TRUE(again.IsEqual(options)) << c.keys;
    }
}

TEST_F(FileDestTest, FieldListEntriesNeedFourParts)
{
    // Entries are separated by bars and the parts of an entry by stars: name, a part left empty
    // here, date format and null text. "id**" has three parts and is refused, "name*x" has two,
    // and the bar ending "id***|" opens another entry that has too few. An empty text is simply no
    // fields.
    const struct {
        const char *fields;
        int count;
        const char *firstName;
        const char *firstFormat;
        const char *firstNull;
        bool refused;
    } cases[] = {
        {"id***", 1, "id", "", "", false},
        {"born**yyyy-mm-dd*NULL|name***", 2, "born", "yyyy-mm-dd", "NULL", false},
        {"", 0, "", "", "", false},
        {"id**", 0, "", "", "", true},
        {"id***|name*x", 0, "", "", "", true},
        {"id***|", 0, "", "", "", true},
    };
    for (const auto &c : cases) {
        auto dest = NewFileDest();
        const QString file = Session(QByteArray("[Unload]\nFields=") + c.fields + "\n");
        // One bad entry spoils the whole list, even when the entry before it is sound.
        if (c.refused) {
            try {
                dest->LoadFromFile(file, QStringLiteral("Unload"));
                ADD_FAILURE() << "accepted " << c.fields;
            } catch (const Exception &e) {
                EXPECT_EQ(e.Message(), QStringLiteral("TFileDestOptions.LoadFromFile, Parse Fields Error."));
            }
            continue;
        }
        dest->LoadFromFile(file, QStringLiteral("Unload"));
        // Stops the test on a wrong count, since the lines below read field 0.
        ASSERT_EQ(dest->GetItemCount(), c.count) << c.fields;
        if (c.count == 0)
            continue;
        EXPECT_EQ(dest->GetFieldName(0), QString::fromUtf8(c.firstName));
        EXPECT_EQ(dest->GetDateFormat(0), QString::fromUtf8(c.firstFormat));
        EXPECT_EQ(dest->GetNullValue(0), QString::fromUtf8(c.firstNull));
    }
}

TEST_F(FileDestTest, SavesFileExportAndFieldKeysAndLoadsThemBackEqual)
{
    auto dest = NewFileDest();
    dest->SetDestFile(QStringLiteral("/out/orders.csv"));
    dest->SetEncoding(QStringLiteral("UTF-8"));
    // Set on the export model inside the destination, to see whether it is saved along with the
    // destination's own keys.
    static_cast<TTestExportOptions *>(dest->GetExportOptions())->Quote = QStringLiteral("'");
    // The three values are name, date format and null text. The missing ones still leave their
    // stars in the saved text, as in "id***", because loading insists on four parts.
    dest->AddLoadedItem({QStringLiteral("id"), QString(), QString()});
    dest->AddLoadedItem({QStringLiteral("born"), QStringLiteral("dd.mm.yyyy"), QStringLiteral("-")});
    const QString file = Session("[Unload]\n");
    dest->SaveToFile(file, QStringLiteral("Unload"));
    EXPECT_EQ(TMyIniFile(file).ReadString(QStringLiteral("Unload"), QStringLiteral("Fields"), QString()),
              QStringLiteral("id***|born**dd.mm.yyyy*-"));

    auto loaded = NewFileDest();
    loaded->LoadFromFile(file, QStringLiteral("Unload"));
    EXPECT_TRUE(loaded->IsEqual(*dest));
    // The name for display is the file name without its folder; the description adds the full path
    // and the export model's own text.
    EXPECT_EQ(loaded->GetDestName(), QStringLiteral("orders.csv"));
    EXPECT_EQ(loaded->GetDestDescription(), QStringLiteral("File: /out/orders.csv (test format)"));

    // Changes nothing but the nested export model, so the comparison has to look inside it.
    static_cast<TTestExportOptions *>(loaded->GetExportOptions())->Quote = QStringLiteral("\"");
    EXPECT_FALSE(loaded->IsEqual(*dest));
}

TEST_F(FileDestTest, WriterIsPreparedByTheExportModelForTheFileAndFields)
{
    auto dest = NewFileDest();
    dest->SetDestFile(Dir.filePath(QStringLiteral("out.csv")));
    dest->SetEncoding(QStringLiteral("Unicode"));
    dest->InSet = true;
    // The last value flags the field; its name should turn up in FlaggedNames below.
    dest->AddLoadedItem({QStringLiteral("id"), QString(), QStringLiteral("n/a"), true});
    // Carries the destination's settings to the export model and has it prepare and finish a
    // writer.
    dest->PrepareConvert();
    auto *writer = dynamic_cast<TFileWriter *>(dest->GetDataWriter());
    ASSERT_NE(writer, nullptr);
    // The test model creates a bare TFileWriter, so this file name and the encoding were given to
    // it by the code that calls PrepareWriter.
    EXPECT_EQ(writer->FileName, Dir.filePath(QStringLiteral("out.csv")));
    EXPECT_EQ(writer->Encoding, QStringLiteral("Unicode"));
    auto *exportOptions = static_cast<TTestExportOptions *>(dest->GetExportOptions());
    EXPECT_EQ(exportOptions->PreparedFor, Dir.filePath(QStringLiteral("out.csv")));
    EXPECT_EQ(exportOptions->FinishedFields, QStringList{QStringLiteral("id")});
    // Null texts travel as "field=text" entries.
    EXPECT_EQ(exportOptions->GetTableStruct()->NullValues, QStringList{QStringLiteral("id=n/a")});
    EXPECT_EQ(exportOptions->FlaggedNames, QStringList{QStringLiteral("id")});
    EXPECT_TRUE(exportOptions->InSet);
    // The writer pointer taken above must not be used after this call.
    dest->FreeDataWriter();
    EXPECT_EQ(exportOptions->GetWriter(), nullptr);
}

TEST_F(FileDestTest, FileDateMatcherWritesOnlyUsableDetectedFormats)
{
    TTestExportOptions exportOptions;
    auto matcher = exportOptions.NewDateFormatMatcher();
    TTableParser parser;
    matcher->Parser = &parser;
    // The position in this list is the column number, and the expected results below follow the
    // same order.
    parser.Formats = {QStringLiteral("CANNOT DETECT"), QStringLiteral("cannot detect"), QStringLiteral("Excel date"),
                      QStringLiteral("yyyymm"),        QStringLiteral("YYYYMM"),        QStringLiteral("yyyy-mm-dd")};
    // "CANNOT DETECT" is ignored in either letter case, and so is "Excel date". With year and
    // month alone the case decides: "yyyymm" gives nothing, while "YYYYMM" is converted like a
    // full date.
    const QStringList expected = {QString(), QString(), QString(), QString(), QStringLiteral("file:YYYYMM"),
                                  QStringLiteral("file:yyyy-mm-dd")};
    EXPECT_TRUE(matcher->IsEnabled());
    // The field name is the same for each column, so the differences come from the detected format
    // alone.
    for (int column = 0; column < expected.size(); ++column) {
        EXPECT_EQ(matcher->MatchFormat(QStringLiteral("any field"), column, TSampleRows{{QStringLiteral("x")}}),
                  expected[column])
            << parser.Formats[column].toStdString();
    }
}

TEST_F(FileDestTest, FolderContainerNamesEachItemsFileInTheFolder)
{
    // Both kinds of slash become underscores, so an item's name cannot lead into another folder.
    EXPECT_EQ(TDestSetContainOptions::GetItemFileName(QStringLiteral("sub/dir\\orders")), QStringLiteral("sub_dir_orders"));

    auto containerExport = std::make_unique<TTestExportOptions>();
    containerExport->Quote = QStringLiteral("'");
    TFolderContainOptions folder(QStringLiteral("Test"), std::move(containerExport));
    folder.GetFolderOptions()->DestFolder = QStringLiteral("/exports");
    folder.GetFolderOptions()->Encoding = QStringLiteral("UTF-8");
    auto item = NewFileDest();
    // Must be set before the item is configured, because the export model is handed the reference
    // while it takes over the container's settings.
    item->ItemReference = QStringLiteral("ref-7");
    // The file name is built from folder, cleaned item name and the export model's extension:
    // "/exports", "2024_q1_orders" and "csv".
    folder.ConfigItemDestOptions(*item, QStringLiteral("2024/q1\\orders"));
    EXPECT_EQ(item->GetDestFile(), QStringLiteral("/exports/2024_q1_orders.csv"));
    EXPECT_EQ(item->GetEncoding(), QStringLiteral("UTF-8"));
    auto *itemExport = static_cast<TTestExportOptions *>(item->GetExportOptions());
    // The item's export model started without a quote, so this value was copied from the
    // container's.
    EXPECT_EQ(itemExport->Quote, QStringLiteral("'"));
    EXPECT_EQ(itemExport->TakenReference, QStringLiteral("ref-7"));

    // The destination set keeps its keys in the container and lets it point the item options.
    TNItemDestSetOptions set(QStringLiteral("Test"), NewFileDest(),
                             std::make_unique<TFolderContainOptions>(QStringLiteral("Test"),
                                                                     std::make_unique<TTestExportOptions>()));
    auto *container = static_cast<TFolderContainOptions *>(set.GetContainer());
    container->GetFolderOptions()->DestFolder = QStringLiteral("/x");
    // Selecting an item makes the set configure its item options through the container, so the
    // item's file follows the folder set just before.
    set.SelectItem(QStringLiteral("a/b"));
    EXPECT_EQ(static_cast<TFileDestOptions *>(set.GetItemOptions())->GetDestFile(), QStringLiteral("/x/a_b.csv"));
    const QString file = Session("[Unload]\n");
    set.SaveToFile(file, QStringLiteral("Unload"));
    // The folder is a setting of the container, and the set writes it into the same section.
    EXPECT_EQ(TMyIniFile(file).ReadString(QStringLiteral("Unload"), QStringLiteral("DestFolder"), QString()),
              QStringLiteral("/x"));
}

// The parts of an item map that this program has none of: a list and a destination in memory.
class TMemoryItemList : public TItemMapListOptions {
public:
    void SaveToFile(const QString &, const QString &) override {}
    void LoadFromFile(const QString &, const QString &) override {}
    // Treats any two lists as equal, so a comparison of two maps is decided by their items.
    bool IsEqual(const TDataConvertModel &) const override { return true; }
};

// Records what the map asks and tells it, so the tests can check the calls without a database.
class TMemoryItemDest : public TItemMapDestOptions {
public:
    void SaveToFile(const QString &, const QString &) override {}
    void LoadFromFile(const QString &, const QString &) override {}
    bool IsEqual(const TDataConvertModel &) const override { return true; }
    // The index counts all items of the map, selected or not.
    QString GetDestName(int originIndex) override { return (*Items)[originIndex].DestName; }
    QString GetDestItem(const QString &destName) override
    {
        // Recorded before the check below, so a lookup that fails shows up in Asked too.
        Asked << destName;
        // This name plays the destination that cannot be found.
        if (destName == QLatin1String("missing"))
            throw Exception(QStringLiteral("no such table"));
        return QStringLiteral("ref:") + destName;
    }
    void SetSourceName(const QString &sourceName) override { Told << sourceName; }
    void AfterRun() override { ++Runs; }

    QStringList Asked;
    QStringList Told;
    int Runs = 0;
};

// Builds a map out of the two memory parts and keeps a way to reach its destination part from the
// tests.
class ItemMapTest : public FileDestTest {
protected:
    void SetUp() override
    {
        auto dest = std::make_unique<TMemoryItemDest>();
        // The map takes ownership below; this plain pointer is valid as long as Map lives.
        Dest = dest.get();
        Map = std::make_unique<TNToNItemMapOptions>(std::make_unique<TMemoryItemList>(), std::move(dest));
    }
    // Appends straight to the map's items, so the order of the calls is the order in the map.
    void AddItem(bool selected, const QString &source, const QString &dest)
    {
        TItemMapItem item;
        item.Selected = selected;
        item.SourceName = source;
        item.DestName = dest;
        Map->Items().append(item);
    }

    TMemoryItemDest *Dest = nullptr;
    std::unique_ptr<TNToNItemMapOptions> Map;
};

TEST_F(ItemMapTest, OriginIndexCountsOnlySelectedItems)
{
    // Items b and d are selected, at positions 1 and 3 of the full list. The first selected item,
    // number 0, therefore maps to 1, and number 1 maps to 3.
    AddItem(false, QStringLiteral("a"), QString());
    AddItem(true, QStringLiteral("b"), QString());
    AddItem(false, QStringLiteral("c"), QString());
    AddItem(true, QStringLiteral("d"), QString());
    EXPECT_EQ(Map->GetItemCount(), 2);
    EXPECT_EQ(Map->GetOriginIndex(0), 1);
    EXPECT_EQ(Map->GetOriginIndex(1), 3);
    // 2 is the first number past the two selected items, and -1 lies below the range; both raise
    // an error that names the number.
    for (int beyond : {2, -1}) {
        try {
            Map->GetOriginIndex(beyond);
            ADD_FAILURE() << "index " << beyond;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("TNToNItemMapOptions.GetOriginIndex(%1)").arg(beyond));
        }
    }
}

TEST_F(ItemMapTest, EqualMapsHaveTheSameItemsInOrder)
{
    // The list and destination parts report themselves equal, so just the items can make the two
    // maps differ.
    TNToNItemMapOptions other(std::make_unique<TMemoryItemList>(), std::make_unique<TMemoryItemDest>());
    AddItem(true, QStringLiteral("a"), QStringLiteral("x"));
    // One map has an item and the other none, which is already a difference.
    EXPECT_FALSE(Map->IsEqual(other));
    TItemMapItem item;
    item.Selected = true;
    item.SourceName = QStringLiteral("a");
    item.DestName = QStringLiteral("x");
    other.Items().append(item);
    EXPECT_TRUE(Map->IsEqual(other));
    // The names still match; the selection alone makes the maps unequal.
    other.Items()[0].Selected = false;
    EXPECT_FALSE(Map->IsEqual(other));
}

TEST_F(ItemMapTest, PreparingAnItemSelectsItsSourceAndPointsTheDestinationAtIt)
{
    // A real folder source of the test kind, and a destination set of the test file kind.
    TTestSessionFactory factory;
    // A folder of its own keeps the session files, which lie in the parent folder, out of the
    // source items.
    QDir(Dir.path()).mkdir(QStringLiteral("in"));
    const QString folder = Dir.filePath(QStringLiteral("in"));
    for (const char *name : {"a.txt", "b.txt", "c.txt"})
        WriteFile(folder + QLatin1Char('/') + QLatin1String(name), "id\n1\n");
    const QString session = Session(QByteArray("[Load]\nDataFolder=") + folder.toUtf8() + "\nFilter=*.txt\n");
    TNItemSourceSetOptions sources(QStringLiteral("Test"), QStringLiteral("SetTypeNToN"), factory);
    sources.LoadFromFile(session, QStringLiteral("Load"));
    ASSERT_EQ(sources.GetItemCount(), 3);
    TNItemDestSetOptions dests(QStringLiteral("Test"), NewFileDest(),
                               std::make_unique<TFolderContainOptions>(QStringLiteral("Test"),
                                                                       std::make_unique<TTestExportOptions>()));
    Map->SetSourceSet(&sources);
    Map->SetDestSet(&dests);
    // The names are taken from the source set, so the test does not depend on how it writes them.
    const QStringList names = sources.GetItemNames();
    // The text "TO BE CREATED" stands for a destination that does not exist yet. The map then asks
    // for one named after the source item, as the check on Asked shows.
    AddItem(true, names[0], QStringLiteral("TO BE CREATED"));
    // Not selected, so item number 1 below is the third entry and not this one.
    AddItem(false, names[1], QStringLiteral("skipped"));
    AddItem(true, names[2], QStringLiteral("missing"));

    Map->PrepareItem(0);
    // The options object stays the same for the whole set. Preparing another item changes its
    // SourceFile, which is why this pointer is used again after the second call.
    auto *item = static_cast<TFileSourceOptions *>(sources.GetItemOptions());
    EXPECT_EQ(item->SourceFile, sources.GetFolderChoice()->GetFullName(names[0]));
    EXPECT_EQ(Dest->Asked.last(), sources.GetFolderChoice()->GetRelativeName(names[0]));
    // The reference that the destination part returned is passed on to the item options of the
    // destination set.
    EXPECT_EQ(dests.GetItemOptions()->ItemReference, QStringLiteral("ref:") + Dest->Asked.last());
    EXPECT_TRUE(dests.GetItemOptions()->ItemMarked);
    EXPECT_EQ(Dest->Told.last(), names[0]);

    // A destination that cannot be found is logged; the item still runs (and fails on its own).
    Map->PrepareItem(1);
    EXPECT_EQ(item->SourceFile, sources.GetFolderChoice()->GetFullName(names[2]));
    EXPECT_EQ(Dest->Asked.last(), QStringLiteral("missing"));
    // The reference of the item before must be cleared, or this item would be written to that
    // item's destination.
    EXPECT_EQ(dests.GetItemOptions()->ItemReference, QString());
    EXPECT_EQ(Dest->Told.last(), names[2]);

    // The end of the run is passed on to the destination part, once.
    Map->AfterRun();
    EXPECT_EQ(Dest->Runs, 1);
}

TEST(FileDestFactory, MissingPartsEndInErrors)
{
    TTestSessionFactory factory;
    // Each case asks a factory without registrations for one part and gives the full message. The
    // last one asks for a whole item map, whose list is missing, and so ends in the same message
    // as asking for the list itself.
    const struct {
        std::function<void()> make;
        const char *message;
    } cases[] = {
        {[&] { factory.NewFileExportOptions(QStringLiteral("Test")); },
         "TConvertSessionObjectFactory.GetDestTypeClass TryGetValue False Error DestType/ClassType: "
         "Test/FileExportOptions"},
        {[&] { factory.NewDestSetContainOptions(QStringLiteral("Test")); },
         "TConvertSessionObjectFactory.GetDestTypeClass TryGetValue False Error DestType/ClassType: "
         "Test/DestSetContainOptions"},
        {[&] { factory.NewItemMapListOptions(QStringLiteral("TestSet")); },
         "TConvertSessionObjectFactory.NewItemMapListOptions Error SourceType: TestSet, this program has no item "
         "map list of any source type"},
        {[&] { factory.NewItemMapOptions(*TConvertTypeOptions::CreateFromConvertType(QStringLiteral("TestSetToMemorySet"))); },
         "TConvertSessionObjectFactory.NewItemMapListOptions Error SourceType: TestSet, this program has no item "
         "map list of any source type"},
    };
    for (const auto &c : cases) {
        try {
            // The call is expected to throw; reaching the next line means that no error was
            // raised.
            c.make();
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message().toStdString(), c.message);
        }
    }
}

// A factory that names the file and folder destinations for a type, as a convert type would.
class TFileDestFactory : public TTestSessionFactory {
public:
    // Ties the parts of the destination type "Csv2" to class names. The options and the container
    // use names the factory already knows, while the export model is the test's own class.
    TFileDestFactory()
    {
        RegisterDestClass(QStringLiteral("Csv2"), QStringLiteral("DestOptions"), QStringLiteral("FileDestOptions"));
        RegisterDestClass(QStringLiteral("Csv2"), QStringLiteral("FileExportOptions"), QStringLiteral("TestExportOptions"));
        RegisterDestClass(QStringLiteral("Csv2"), QStringLiteral("DestSetContainOptions"),
                          QStringLiteral("FolderContainOptions"));
        // The name TestExportOptions above leads to an object only after its class is registered
        // here.
        TRttiUtil::RegisterClassType<TTestExportOptions>();
    }
};

TEST(FileDestFactory, SpecialNamesMakeFileAndFolderDestinations)
{
    TFileDestFactory factory;
    // Builds the destination together with its export model, each from the class name registered
    // for the type.
    auto dest = factory.NewDestOptions(QStringLiteral("Csv2"));
    auto *file = dynamic_cast<TFileDestOptions *>(dest.get());
    ASSERT_NE(file, nullptr);
    // The type asked for is handed on to the object, as the class itself serves several types.
    EXPECT_EQ(file->GetDestType(), QStringLiteral("Csv2"));
    EXPECT_NE(dynamic_cast<TTestExportOptions *>(file->GetExportOptions()), nullptr);
    // For a file destination the matcher treats an arbitrary field name as a possible date, so the
    // choice is left to the detected format.
    EXPECT_TRUE(file->GetDateFormatMatcher()->IsDateField(QStringLiteral("anything")));
    auto container = factory.NewDestSetContainOptions(QStringLiteral("Csv2"));
    EXPECT_NE(dynamic_cast<TFolderContainOptions *>(container.get()), nullptr);
}

TEST(HeavyCache, ListLivesBetweenCreationAndFreeing)
{
    // The list is shared by the whole process, so this holds only if whoever created it earlier
    // has freed it too.
    EXPECT_EQ(HeavyCacheList(), nullptr);
    CreateHeavyCacheList();
    ASSERT_NE(HeavyCacheList(), nullptr);
    // Creation gives an empty list, not a null one, so code that uses the cache must check for
    // null before creation and after freeing.
    EXPECT_TRUE(HeavyCacheList()->empty());
    FreeHeavyCacheList();
    EXPECT_EQ(HeavyCacheList(), nullptr);
}

}  // namespace
