// The destination table options: session keys (with the legacy ones), the field list, the
// structure built from the live table and the writer they make.
#include "WriterFixtures.h"

#include "frame/base/UMyIniFile.h"
#include "mysql/UDBLogon.h"
#include "mysql/UDestSchemaOptions.h"
#include "mysql/UDestTableOptions.h"
#include "mysql/UMysqlWriter.h"
#include "mysql/USqlWriter.h"
#include "mysql/UTableDestOptions.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>

using namespace writertest;

namespace {

// WriteSession spells the same section name out in its header text, so the two must change
// together; otherwise the loads below would look in a section the file does not have.
const QString kSection = QStringLiteral("Load");

// The body brings its own line ends and lands under the [Load] header. The QFile closes when the
// function returns, so the text is on disk before a test loads it. The open is checked with EXPECT
// because GoogleTest's ASSERT macros cannot be used in a function that returns a value.
QString WriteSession(const QTemporaryDir &dir, const QString &body)
{
    const QString fileName = dir.filePath(QStringLiteral("s.xlf"));
    QFile file(fileName);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write((QStringLiteral("[Load]\r\n") + body).toUtf8());
    return fileName;
}

}  // namespace

TEST(TableDestOptions, KeysRoundTrip)
{
    QTemporaryDir dir;
    TTableDestOptions options;
    options.SchemaOptions->Schema = QStringLiteral("shop");
    options.TableOptions->TableName = QStringLiteral("orders");
    options.TableOptions->LoadType = QStringLiteral("Upsert");
    options.TableOptions->UpdateKey = QStringLiteral("id");
    options.TableOptions->SaveToSqlFile = QStringLiteral("/tmp/out.sql");
    options.TableOptions->SqlToSqlEncoding = QStringLiteral("UTF-8 + BOM");
    // The three values are the field name, its date format and the text that stands for NULL.
    options.AddLoadedItem({QStringLiteral("id"), QString(), QString()});
    options.AddLoadedItem({QStringLiteral("day"), QStringLiteral("dd/mm/yyyy"), QStringLiteral("none")});
    const QString fileName = dir.filePath(QStringLiteral("s.xlf"));
    options.SaveToFile(fileName, kSection);

    TMyIniFile ini(fileName);
    EXPECT_EQ(ini.ReadString(kSection, QStringLiteral("DestSchema"), {}), QStringLiteral("shop"));
    EXPECT_EQ(ini.ReadString(kSection, QStringLiteral("LoadType"), {}), QStringLiteral("3"));
    // An entry has four parts parted by stars: name, type, date format and null text. The type is
    // left empty on saving, so "id" with nothing else set becomes "id***", and "day" has two stars
    // before its format.
    EXPECT_EQ(ini.ReadString(kSection, QStringLiteral("DestFields"), {}), QStringLiteral("id***|day**dd/mm/yyyy*none"));

    TTableDestOptions loaded;
    loaded.LoadFromFile(fileName, kSection);
    EXPECT_TRUE(loaded.IsEqual(options));
    // The schema was set on SchemaOptions only, so finding it here shows that loading hands it on
    // to the table options.
    EXPECT_EQ(loaded.TableOptions->Schema, QStringLiteral("shop"));
    // One changed key must make the models differ; without this check an IsEqual that returned
    // true for everything would pass.
    loaded.TableOptions->UpdateKey = QStringLiteral("other");
    EXPECT_FALSE(loaded.IsEqual(options));
}

TEST(TableDestOptions, LoadTypeNumbersAndTheUpdateKey)
{
    struct Case {
        const char *loadType;
        const char *writtenNumber;  // "" when no key is written
        bool keyWritten;
    };
    // An empty load type is written as 1, the same number as Replace, while "Struct Only" writes
    // no number, so the read falls back to its empty default. All six cases set an update key, but
    // just Update and Upsert, the two that match existing rows, write it.
    const std::vector<Case> cases = {{"Append", "0", false}, {"Replace", "1", false}, {"Update", "2", true},
                                     {"Upsert", "3", true},  {"", "1", false},        {"Struct Only", "", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.loadType);
        QTemporaryDir dir;
        const QString fileName = dir.filePath(QStringLiteral("s.xlf"));
        TDestTableOptions options;
        options.LoadType = QString::fromLatin1(c.loadType);
        options.UpdateKey = QStringLiteral("k");
        options.SaveToFile(fileName, kSection);
        TMyIniFile ini(fileName);
        EXPECT_EQ(ini.ReadString(kSection, QStringLiteral("LoadType"), {}), QString::fromLatin1(c.writtenNumber));
        // ValueExists tells a missing key from an empty one, which ReadString with an empty
        // default cannot do.
        EXPECT_EQ(ini.ValueExists(kSection, QStringLiteral("UpdateKey")), c.keyWritten);
    }
    // The check looks at the object and not at the file: after saving, the model itself must hold
    // the load type that was written for it.
    TDestTableOptions fresh;
    QTemporaryDir dir;
    fresh.SaveToFile(dir.filePath(QStringLiteral("s.xlf")), kSection);
    EXPECT_EQ(fresh.LoadType, QStringLiteral("Replace")) << "a new session saved without a load type replaces";
}

TEST(TableDestOptions, ReadingKeysOldAndNew)
{
    struct Case {
        const char *name;
        const char *body;
        const char *table;
        const char *schema;
        const char *loadType;
        QStringList fields;
        // Both lists hold "field=value" pairs, with an entry only for a field whose format or null
        // text is not empty, so they can be shorter than the list of names.
        QStringList dateFormats;
        QStringList nullValues;
    };
    // A missing LoadType gives Append, but the unknown number 9 leaves the model's empty value
    // alone. Entries are split at "|" and then into parts. Three parts are name, type and null
    // text: "a,int,-" gives field a with null text "-", and "b,varchar(5)," gives b with none.
    // Four parts put a date format before the null text: " x*int**0 " gives x, trimmed, with no
    // format and null text "0". In the case with both key sets, z from the legacy Fields key must
    // not show up.
    const std::vector<Case> cases = {
        {"no load type is Append", "DestTable=t\r\n", "t", "", "Append", {}, {}, {}},
        {"unknown load number keeps the load type", "DestTable=t\r\nLoadType=9\r\n", "t", "", "", {}, {}, {}},
        {"legacy keys with comma entries of three parts",
         "Table=old\r\nSchema=legacy\r\nLoadType=2\r\nFields=a,int,-|b,varchar(5),\r\n", "old", "legacy", "Update",
         {"a", "b"}, {}, {"a=-"}},
        {"new keys win over legacy ones", "DestTable=new\r\nTable=old\r\nDestFields= x*int**0 | y*date*yyyy-mm-dd* \r\n"
         "Fields=z,int,1\r\n",
         "new", "", "Append", {"x", "y"}, {"y=yyyy-mm-dd"}, {"x=0"}},
        {"an empty date format stays empty after one with a format",
         "DestTable=t\r\nDestFields=a*date*dd.mm.yyyy*|b*date**n/a\r\n", "t", "", "Append", {"a", "b"},
         {"a=dd.mm.yyyy"}, {"b=n/a"}},
        {"hash separates when no star and no comma", "DestTable=t\r\nDestFields=a#int#none\r\n", "t", "", "Append",
         {"a"}, {}, {"a=none"}},
        {"empty field list loads no fields", "DestTable=t\r\nDestFields=\r\n", "t", "", "Append", {}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString fileName = WriteSession(dir, QString::fromLatin1(c.body));
        TTableDestOptions options;
        options.LoadFromFile(fileName, kSection);
        EXPECT_EQ(options.GetDestTable(), QString::fromLatin1(c.table));
        EXPECT_EQ(options.GetDestSchema(), QString::fromLatin1(c.schema));
        EXPECT_EQ(options.GetLoadType(), QString::fromLatin1(c.loadType));
        EXPECT_EQ(options.FieldNames, c.fields);
        EXPECT_EQ(options.DateFormats, c.dateFormats);
        EXPECT_EQ(options.NullValues, c.nullValues);
    }
}

// "a*int" splits into two parts, which fits neither the three-part nor the four-part form, so the
// load raises an error instead of guessing.
TEST(TableDestOptions, FieldEntryOfTwoPartsStopsTheLoad)
{
    QTemporaryDir dir;
    const QString fileName = WriteSession(dir, QStringLiteral("DestTable=t\r\nDestFields=a*int|b*int\r\n"));
    TTableDestOptions options;
    try {
        options.LoadFromFile(fileName, kSection);
        // FAIL records the failure and returns from the test; it throws no Exception, so the
        // handler below cannot swallow it.
        FAIL();
    } catch (const Exception &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("TTableDestOptions.LoadFromFile, Parse Fields Error."));
    }
}

// The server tests need a suite name of their own, since GoogleTest does not allow TEST and TEST_F
// in one suite.
class TableDestOptionsServerTest : public DestinationTest {};

// One model goes through all the steps, and each step starts from what the last one left, so their
// order matters.
TEST_F(TableDestOptionsServerTest, StructureFromTheLiveTableAndTheWriterItMakes)
{
    const QString table = CreateTable(QStringLiteral("dest"),
                                      QStringLiteral("(id int primary key, Name varchar(9), born date, note text)"));
    TTableDestOptions options;
    EXPECT_EQ(options.GetDestSchema(), Server->database) << "a new session starts in the logged-on database";
    options.TableOptions->TableName = table;
    options.TableOptions->LoadType = QStringLiteral("Append");
    // No session file is loaded here, so the step that reads the table's columns is called
    // directly.
    options.AfterLoad();
    // This pointer is used again after the second AfterLoad below, so the test relies on the model
    // refilling the same structure object and not making a new one.
    TDBTableStruct *structure = options.GetTableStruct();
    EXPECT_EQ(structure->FieldNames, (QStringList{"id", "Name", "born", "note"})) << "no field map: every column";
    EXPECT_EQ(structure->GetFieldType(QStringLiteral("born")), TFieldType::ftDate);
    // The column is "Name" but is looked up as "name", so the lookup must ignore letter case.
    EXPECT_EQ(ValueOfName(options.GetDBFieldTypes(), QStringLiteral("name")), QStringLiteral("varchar(9)"));
    EXPECT_EQ(options.GetDestDescription(),
              QStringLiteral("DB: ") + Factory->GetLogon()->GetConnectionTitle() + QStringLiteral(", Table: ") +
                  Server->database + QLatin1Char('.') + table);

    options.InitDefaultItems();
    EXPECT_EQ(options.FieldNames.size(), 4);
    EXPECT_EQ(options.DateFormats, QStringList{QStringLiteral("born=auto detect")}) << "only date columns keep it";

    // Without clearing, the two mapped fields would be added to the four default items.
    options.ClearItems();
    options.AddLoadedItem({QStringLiteral("NAME"), QString(), QString()});
    options.AddLoadedItem({QStringLiteral("born"), QStringLiteral("dd/mm/yyyy"), QString()});
    options.AfterLoad();
    EXPECT_EQ(structure->FieldNames, (QStringList{"Name", "born"})) << "mapped names take the table's spelling";
    EXPECT_EQ(structure->DateFormats, QStringList{QStringLiteral("born=dd/mm/yyyy")});

    // PrepareConvert chooses the writer from SaveToSqlFile: empty gives the one that writes to the
    // server, a file name gives the one that writes SQL text. Setting and then clearing the name
    // shows that the choice is made again on each call. A writer pointer from before a call is not
    // used after it.
    options.PrepareConvert();
    EXPECT_NE(dynamic_cast<TMysqlWriter *>(options.GetDataWriter()), nullptr);
    QTemporaryDir dir;
    options.TableOptions->SaveToSqlFile = dir.filePath(QStringLiteral("out.sql"));
    options.PrepareConvert();
    auto *sqlWriter = dynamic_cast<TSqlWriter *>(options.GetDataWriter());
    ASSERT_NE(sqlWriter, nullptr);
    EXPECT_EQ(sqlWriter->GetFieldNames(), (QStringList{"Name", "born"}));
    options.TableOptions->SaveToSqlFile.clear();
    options.PrepareConvert();
    EXPECT_NE(dynamic_cast<TMysqlWriter *>(options.GetDataWriter()), nullptr);

    options.TableOptions->TableName = QStringLiteral("no_such_table_here");
    EXPECT_THROW(options.AfterLoad(), Exception);
}

// A command-line run loads its session and runs it at once: the run keeps the structure the load
// read, unless what the structure is built from changed between the two. A later run reads the
// live table again. (The windows always read it again; they run no test here.)
TEST_F(TableDestOptionsServerTest, TheFirstRunAfterALoadKeepsTheLoadedStructureOnlyWhenNothingChanged)
{
    struct Case {
        const char *change;
        std::function<void(TTableDestOptions &)> apply;
        bool kept;
    };
    // The two changes stand for the two kinds of input checked: an option of the table and the
    // list of mapped fields. The third case maps only "id" yet expects all live columns, because
    // GetDestFieldNames lists the table's columns and not the mapped ones.
    const std::vector<Case> cases = {
        {"nothing", [](TTableDestOptions &) {}, true},
        {"the load type", [](TTableDestOptions &o) { o.TableOptions->LoadType = QStringLiteral("Replace"); }, false},
        {"the field map", [](TTableDestOptions &o) { o.AddLoadedItem({QStringLiteral("id"), QString(), QString()}); },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.change);
        const QString table = CreateTable(QStringLiteral("kept"), QStringLiteral("(id int primary key, a int)"));
        TTableDestOptions options;
        options.TableOptions->TableName = table;
        options.TableOptions->LoadType = QStringLiteral("Append");
        options.AfterLoad();
        // Column b is added after the load, so the field list shows which structure is in use: id
        // and a mean the loaded one, id, a and b a fresh read.
        Exec(QStringLiteral("alter table `%1` add column b int").arg(table));
        c.apply(options);
        options.PrepareConvert();
        const QStringList loaded{QStringLiteral("id"), QStringLiteral("a")};
        const QStringList live{QStringLiteral("id"), QStringLiteral("a"), QStringLiteral("b")};
        EXPECT_EQ(options.GetDestFieldNames(), c.kept ? loaded : live);
        // The loaded structure serves one run only, so even the unchanged case must see column b
        // now.
        options.PrepareConvert();
        EXPECT_EQ(options.GetDestFieldNames(), live) << "a second run reads the live table";
    }
}
