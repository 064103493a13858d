// The table creator, the type map and the proposal for a new table, at the text level. The same
// texts run on the server in table_creator_server_test.cpp.
#include "frame/UTableStruct.h"
#include "frame/base/UException.h"
#include "frame/base/URttiUtil.h"
#include "mysql/UDBImportSettings.h"
#include "mysql/UDBUtil.h"
#include "mysql/UFieldTypeMap.h"
#include "mysql/UMysqlClasses.h"
#include "mysql/UMysqlTableClasses.h"
#include "mysql/UMysqlTableCreator.h"
#include "mysql/UTableCreateHelper.h"
#include "mysql/UTableInfo.h"

#include <gtest/gtest.h>

// Must be in the global namespace, where QString lives, for GoogleTest to find it. Failed
// comparisons then show the text between quotes.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// The test names and values contain UTF-8 bytes outside ASCII, such as full-width parentheses, so
// they are decoded explicitly.
QString Text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Every test starts without a DefaultFieldType setting and leaves none behind.
class TableCreatorTest : public ::testing::Test {
protected:
    // DefaultFieldType is static and changes the type of text columns, so a value left from
    // elsewhere would alter the expected SQL. Clearing it on both sides of a test keeps the tests
    // independent of their order.
    void SetUp() override
    {
        RegisterMysqlDialectClasses();
        TDBImportSettings::DefaultFieldType.clear();
    }
    void TearDown() override { TDBImportSettings::DefaultFieldType.clear(); }
};

// A name as it may stand in a sheet heading, and the form in which the creator proposes it.
struct NameCase {
    const char *name;
    const char *cleaned;
};

TEST_F(TableCreatorTest, NamesAreCleanedForMysql)
{
    // Names become lower case and separators become underscores. Quotes, square brackets and
    // characters such as $ and # vanish, while letters like ü stay. Plain parentheses leave
    // nothing behind, but full-width ones turn into underscores, hence price_eur_ with one at the
    // end. That literal is split before EUR because the E would otherwise be read as another hex
    // digit of the escape.
    const NameCase cases[] = {
        {"Unit Price (EUR)", "unit_price_eur"},
        {"  [Order] \"Qty\"  ", "order_qty"},
        {"a<br/>b<br>c", "a_b_c"},
        {"Cost$#'x", "costx"},
        {"Price\xEF\xBC\x88" "EUR\xEF\xBC\x89", "price_eur_"},
        {"a.b,c;d:e-f+g|h/i\tj", "a_b_c_d_e_f_g_h_i_j"},
        {"Grüße", "grüße"},
    };
    TMysqlTableCreator creator;
    for (const NameCase &c : cases) {
        EXPECT_EQ(creator.NormalizeFieldName(Text(c.name)), Text(c.cleaned)) << c.name;
        EXPECT_EQ(creator.NormalizeTableName(Text(c.name)), Text(c.cleaned)) << c.name;
    }
    // Cleaning also cuts: 70 characters become 64, for fields and tables alike.
    EXPECT_EQ(creator.NormalizeFieldName(QString(70, QLatin1Char('A'))), QString(64, QLatin1Char('a')));
    EXPECT_EQ(creator.NormalizeTableName(QString(300, QLatin1Char('T'))), QString(64, QLatin1Char('t')));
}

TEST_F(TableCreatorTest, NameChecksReportLengthAndCharsNotAllowed)
{
    TMysqlTableCreator creator;
    // The limit is inclusive, so 65 characters are reported and 64 pass. An empty result means
    // that the name is accepted.
    EXPECT_EQ(creator.CheckTableName(QString(65, QLatin1Char('t'))), QStringLiteral("Table Name length can not > 64."));
    EXPECT_EQ(creator.CheckTableName(QString(64, QLatin1Char('t'))), QString());
    // Entries are listed each followed by a blank, the characters not allowed before those replaced.
    EXPECT_EQ(creator.CheckFieldName(QStringLiteral("a b(c)")),
              QStringLiteral("Field Name can not contain char \" ( )    \"."));
    EXPECT_EQ(creator.CheckIndexName(QStringLiteral("ix.a")), QStringLiteral("Index Name can not contain char \" .  \"."));
    EXPECT_EQ(creator.CheckTableName(QStringLiteral("x<br>y")),
              QStringLiteral("Table Name can not contain char \" <br>  \"."));
    // Quotes, brackets and full-width parentheses are removed quietly.
    EXPECT_EQ(creator.CheckFieldName(Text("[a]\"b\"\xEF\xBC\x88")), QString());
    EXPECT_EQ(creator.CheckIndexName(QString(65, QLatin1Char('i'))), QStringLiteral("Index Name length can not > 64."));
}

TEST_F(TableCreatorTest, OffersTheMysqlTypesAndTypeModes)
{
    TMysqlTableCreator creator;
    // Stops the test on a wrong count, because first and last must not be called on an empty list.
    ASSERT_EQ(creator.FieldTypes().size(), 32);
    EXPECT_EQ(creator.FieldTypes().first(), QStringLiteral("bigint"));
    EXPECT_EQ(creator.FieldTypes().last(), QStringLiteral("year"));
    EXPECT_EQ(creator.DefaultType(), QStringLiteral("varchar(255)"));
    EXPECT_EQ(creator.FieldTypeModes(), QStringList({QStringLiteral("varchar(255)"), QStringLiteral("text")}));
    // MySQL cannot index a longtext column without a prefix length, so such types are kept away
    // from keys. A varchar has no such restriction.
    EXPECT_TRUE(creator.NonKeyTypes().contains(QStringLiteral("longtext")));
    EXPECT_FALSE(creator.NonKeyTypes().contains(QStringLiteral("varchar")));

    // The second creator is constructed after the setting changes, so it shows the setting's
    // effect on a fresh object.
    TDBImportSettings::DefaultFieldType = QStringLiteral("text");
    TMysqlTableCreator withSetting;
    EXPECT_EQ(withSetting.DefaultType(), QStringLiteral("text"));
    // The type modes name the kind's own default, not the user's setting.
    EXPECT_EQ(withSetting.FieldTypeModes().first(), QStringLiteral("varchar(255)"));
}

TEST_F(TableCreatorTest, MadeByNameThroughTheRegistry)
{
    // Registers the classes by name and has to come before the lookups below, which create objects
    // from nothing but a text.
    InitMysqlTableClasses();
    // The database kind and the role are turned into a "unit.class" name, which the registry then
    // uses as its key.
    const QString name = GetQualifiedClassName(QStringLiteral("MySQL"), QStringLiteral("TableCreator"));
    EXPECT_EQ(name, QStringLiteral("UMysqlTableCreator.TMysqlTableCreator"));
    auto creator = TRttiUtil::CreateObject<TTableCreator>(name);
    ASSERT_NE(creator, nullptr);
    EXPECT_EQ(creator->GetMaxFieldNameLength(), 64);
    // These classes are checked for being creatable by name, which a missing registration would
    // prevent at run time and not at compile time.
    for (const char *name : {"UUniDBReader.TUniDBReader", "UBlobUnloadOptions.TBlobUnloadOptions",
                             "USourceSchemaOptions.TSourceSchemaOptions", "USourceTableOptions.TSourceTableOptions",
                             "UDBFieldTypeMap.TDBFieldTypeMap", "UTableInfoMapper.TTableInfoMapper"})
        EXPECT_NE(TRttiUtil::CreateObject(QLatin1String(name)), nullptr) << name;
}

// A table t of schema s with an auto-increment key id and a column name.
TEST_F(TableCreatorTest, CreateTableTextWithAutoIncrementKey)
{
    TTableInfo info;
    info.Schema = QStringLiteral("s");
    info.TableName = QStringLiteral("t");
    info.Columns = {QStringLiteral("id"), QStringLiteral("name")};
    // An entry with nothing after the equals sign counts as no type given, so the column name gets
    // varchar(255).
    info.ColumnTypes = {QStringLiteral("id=int"), QStringLiteral("name=")};
    info.PrimaryKeys = {QStringLiteral("id=-1")};
    // The entry "name=0" is present but switched off. Being listed is not enough to make a column
    // auto-increment.
    info.AutoIncrements = {QStringLiteral("id=-1"), QStringLiteral("name=0")};
    TMysqlTableCreator creator;
    creator.SetTableInfo(&info);
    creator.BuildSql();
    // The comparison is exact down to the blanks: "not null " and " AUTO_INCREMENT" each bring
    // their own, which gives two in a row.
    const QString expected = QStringLiteral(
        "create table `s`.`t` (\r\n"
        "`id` int not null  AUTO_INCREMENT,\r\n"
        "`name` varchar(255),\r\n"
        "CONSTRAINT `pk_t` PRIMARY KEY(`id`)\r\n"
        ") default charset utf8mb4 COLLATE utf8mb4_general_ci");
    EXPECT_EQ(creator.CreateSql(), expected);
    EXPECT_TRUE(creator.IndexSqls().isEmpty());
    // The full text is the CREATE statement closed by a line end. No index statement follows,
    // since IndexSqls is empty.
    EXPECT_EQ(creator.GetSqlText(), expected + QStringLiteral("\r\n"));
    // BuildSql also writes to the description it was given: the key column is now marked NOT NULL
    // there.
    EXPECT_EQ(ValueOfName(info.NotNulls, QStringLiteral("id")), QStringLiteral("-1"));

    // Without a key the last column closes the list; a rebuild replaces the texts.
    info.PrimaryKeys.clear();
    info.AutoIncrements.clear();
    // The first build entered id here, so the mark must be cleared along with the key. Otherwise
    // the second text would still say "not null".
    info.NotNulls.clear();
    info.Schema.clear();
    // SetTableInfo is not repeated: the creator works on the same object through its pointer and
    // sees the changes.
    creator.BuildSql();
    EXPECT_EQ(creator.CreateSql(), QStringLiteral("create table `t` (\r\n`id` int,\r\n`name` varchar(255)\r\n) "
                                                  "default charset utf8mb4 COLLATE utf8mb4_general_ci"));
}

TEST_F(TableCreatorTest, KeyNameIsCleanedCutAndQuoted)
{
    TTableInfo info;
    // The name has a blank, a hyphen and an accent, and it is longer than the limit.
    info.TableName = QStringLiteral("my table-") + QString(70, QLatin1Char('x')) + QStringLiteral("`");
    info.Columns = {QStringLiteral("id")};
    info.PrimaryKeys = {QStringLiteral("id=-1")};
    TMysqlTableCreator creator;
    creator.SetTableInfo(&info);
    creator.BuildSql();
    // In a key name the blank is dropped and the hyphen becomes an underscore. The prefix
    // pk_mytable_ takes 11 characters, so 53 of the 70 x remain within the limit of 64.
    const QString keyName = (QStringLiteral("pk_mytable_") + QString(70, QLatin1Char('x'))).left(64);
    EXPECT_TRUE(creator.CreateSql().contains(QStringLiteral("CONSTRAINT `") + keyName + QStringLiteral("` PRIMARY KEY(`id`)")))
        << creator.CreateSql().toStdString();
}

// The words PRIMARY KEY inside a default value are data: the key is still declared.
TEST_F(TableCreatorTest, PrimaryKeyWordsInADefaultKeepTheKey)
{
    TTableInfo info;
    info.TableName = QStringLiteral("t");
    info.Columns = {QStringLiteral("id"), QStringLiteral("note")};
    info.ColumnTypes = {QStringLiteral("id=int"), QStringLiteral("note=varchar(40)")};
    info.PrimaryKeys = {QStringLiteral("id=-1")};
    // Looking for the words in the whole CREATE text would find them in this default and wrongly
    // leave out the key.
    info.Defaults = {QStringLiteral("note=no primary key here")};
    TMysqlTableCreator creator;
    creator.SetTableInfo(&info);
    creator.BuildSql();
    EXPECT_TRUE(creator.CreateSql().contains(QStringLiteral("CONSTRAINT `pk_t` PRIMARY KEY(`id`)"))) << creator.CreateSql().toStdString();

    // A type text that declares the key itself gets no second declaration.
    info.ColumnTypes = {QStringLiteral("id=int primary key"), QStringLiteral("note=varchar(40)")};
    creator.BuildSql();
    // MySQL refuses a table with two primary key declarations, so the one in the type text has to
    // be the sole one.
    EXPECT_FALSE(creator.CreateSql().contains(QStringLiteral("CONSTRAINT"))) << creator.CreateSql().toStdString();
    // The default that contains the words must survive unchanged. It now ends the column list, so
    // no comma follows it.
    EXPECT_TRUE(creator.CreateSql().contains(QStringLiteral("`note` varchar(40) DEFAULT 'no primary key here' \r\n)")))
        << creator.CreateSql().toStdString();
}

// Column names as given and as the creator must use them. The label identifies the case in a
// failure message.
struct UniqueNamesCase {
    const char *label;
    QStringList columns;
    QStringList expected;
};

TEST_F(TableCreatorTest, ColumnNamesAreMadeUniqueWithinTheLengthLimit)
{
    const QString n64(64, QLatin1Char('c'));
    const QString n63(63, QLatin1Char('d'));
    const QString n70(70, QLatin1Char('e'));
    const QString e62(62, QLatin1Char('e'));
    // Names are compared without regard to case, but a renamed column keeps its own spelling, as
    // in Total_2. If a_2 is already in use, counting goes on to a_3. A name of 63 characters would
    // reach 65 with the suffix, so it is first cut to 62, just like one of 64. Names over the
    // limit are cut before they are compared.
    const UniqueNamesCase cases[] = {
        {"same name in two cases", {QStringLiteral("total"), QStringLiteral("Total")}, {QStringLiteral("total"), QStringLiteral("Total_2")}},
        {"three times", {QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("a")}, {QStringLiteral("a"), QStringLiteral("a_2"), QStringLiteral("a_3")}},
        {"numbered name taken", {QStringLiteral("a"), QStringLiteral("a_2"), QStringLiteral("a")}, {QStringLiteral("a"), QStringLiteral("a_2"), QStringLiteral("a_3")}},
        {"64 characters", {n64, n64}, {n64, n64.left(62) + QStringLiteral("_2")}},
        {"63 characters", {n63, n63}, {n63, n63.left(62) + QStringLiteral("_2")}},
        {"longer than 64", {n70, n70}, {n70.left(64), e62 + QStringLiteral("_2")}},
    };
    TMysqlTableCreator creator;
    for (const UniqueNamesCase &c : cases) {
        // Each description lives for one pass of the loop, so the shared creator must be given the
        // new one before BuildSql.
        TTableInfo info;
        info.TableName = QStringLiteral("t");
        info.Columns = c.columns;
        creator.SetTableInfo(&info);
        creator.BuildSql();
        EXPECT_EQ(creator.FieldNames(), c.expected) << c.label;
    }
    // Two columns that the dialog cleaned to the same name.
    TTableInfo info;
    info.TableName = QStringLiteral("t");
    // Both headings become "total" when cleaned, so the clash arises before the creator sees the
    // names, and it still has to be resolved.
    info.Columns = {creator.NormalizeFieldName(QStringLiteral("Total")), creator.NormalizeFieldName(QStringLiteral("total"))};
    creator.SetTableInfo(&info);
    creator.BuildSql();
    EXPECT_EQ(creator.FieldNames(), QStringList({QStringLiteral("total"), QStringLiteral("total_2")}));
}

// The clause is what follows the type in the column's line, including the blank on either side.
struct DefaultCase {
    const char *type;
    const char *value;
    const char *clause;
};

// Clauses exactly as written; the same values run on the server in the server test.
const DefaultCase kDefaultCases[] = {
    {"timestamp", "CURRENT_TIMESTAMP", " DEFAULT CURRENT_TIMESTAMP "},
    {"datetime", "now()", " DEFAULT CURRENT_TIMESTAMP "},
    {"datetime", "current_timestamp()", " DEFAULT CURRENT_TIMESTAMP "},
    {"date", "curdate()", " DEFAULT (CURRENT_DATE) "},
    {"date", "NOW()", " DEFAULT (CURRENT_DATE) "},
    {"date", "2021-03-04", " DEFAULT '2021-03-04' "},
    {"datetime", "2021-03-04 05:06:07", " DEFAULT '2021-03-04 05:06:07' "},
    {"varchar(20)", "abc", " DEFAULT 'abc' "},
    {"varchar(20)", "O'Brien", " DEFAULT 'O''Brien' "},
    {"varchar(20)", "a\\b", " DEFAULT _utf8mb4 X'615C62' "},
    {"varchar(20)", "now()", " DEFAULT 'now()' "},
    {"int", "5", " DEFAULT '5' "},
    {"decimal(18, 2)", "-1.5", " DEFAULT '-1.5' "},
    {"boolean", "true", " DEFAULT true "},
    {"boolean", "0", " DEFAULT 0 "},
    {"bit", "b'1'", " DEFAULT b'1' "},
    {"bool", "FALSE", " DEFAULT FALSE "},
};

// Builds a table with the single column c and no key, then cuts that column's line out of the
// statement. An exception from BuildSql passes through to the caller, which the test for refused
// defaults relies on.
QString ColumnTextOf(const QString &type, const QString &value)
{
    TTableInfo info;
    info.TableName = QStringLiteral("t");
    info.Columns = {QStringLiteral("c")};
    info.ColumnTypes = {QStringLiteral("c=") + type};
    info.Defaults = {QStringLiteral("c=") + value};
    TMysqlTableCreator creator;
    creator.SetTableInfo(&info);
    creator.BuildSql();
    const QString sql = creator.CreateSql();
    const qsizetype start = sql.indexOf(QStringLiteral("`c`"));
    // With no key or index behind it the column is last, so its text ends at the line break before
    // the closing bracket. The blank after a default clause is still included.
    return sql.mid(start, sql.indexOf(QStringLiteral("\r\n)")) - start);
}

TEST_F(TableCreatorTest, DefaultClausesPerType)
{
    // The type decides how a value is written. Given now(), a datetime gets CURRENT_TIMESTAMP, a
    // date gets (CURRENT_DATE) and a varchar gets the quoted text. A quote is doubled, which holds
    // in every SQL mode. A value with a backslash is written as hex bytes, 61 5C 62 for a\b,
    // because the meaning of a backslash in a literal depends on the mode.
    for (const DefaultCase &c : kDefaultCases) {
        EXPECT_EQ(ColumnTextOf(Text(c.type), Text(c.value)), QStringLiteral("`c` ") + Text(c.type) + Text(c.clause))
            << c.type << " " << c.value;
    }
}

TEST_F(TableCreatorTest, BooleanAndBitDefaultsOnlyTakeFlagLiterals)
{
    // Flag defaults go into the statement without quotes, so other text would become part of the
    // SQL. The value b'12' is refused because 2 is not a binary digit, and '1' because it brings
    // its own quotes.
    const char *refused[][2] = {
        {"boolean", "1); drop table t; --"},
        {"boolean", "yes"},
        {"bit", "2"},
        {"bit", "b'12'"},
        {"bool", "'1'"},
    };
    for (const auto &c : refused) {
        try {
            // The returned text is of no interest; the call is expected to throw before it gets
            // that far.
            ColumnTextOf(Text(c[0]), Text(c[1]));
            ADD_FAILURE() << "accepted " << c[0] << " default " << c[1];
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("must be 0, 1, true, false or b'...'"))) << e.Message().toStdString();
            // The message must name the column, so a user with many fields can find the wrong
            // default. Here it is c, the name that ColumnTextOf gives it.
            EXPECT_TRUE(e.Message().contains(QStringLiteral("field c"))) << e.Message().toStdString();
        }
    }
}

// A description with a key, a unique index on the key, a unique single-column index, a unique
// index over two columns, a plain index and two indexes of one name.
TTableInfo IndexedTable()
{
    TTableInfo info;
    info.Schema = QStringLiteral("s");
    info.TableName = QStringLiteral("items");
    info.Columns = {QStringLiteral("id"), QStringLiteral("code"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("name")};
    info.ColumnTypes = {QStringLiteral("id=int"), QStringLiteral("code=varchar(20)"), QStringLiteral("a=int"), QStringLiteral("b=int"),
                        QStringLiteral("name=varchar(255)")};
    info.PrimaryKeys = {QStringLiteral("id=-1")};
    // The entry for b is an explicit no, which must have the same effect as the missing entry for
    // a.
    info.NotNulls = {QStringLiteral("name=-1"), QStringLiteral("b=0")};
    // The last two names differ in case alone, which MySQL treats as the same index name, so one
    // of them has to change.
    info.IndexColumns = {QStringLiteral("ux_id=id"), QStringLiteral("ux_code=code"), QStringLiteral("ux_ab=a,b"),
                         QStringLiteral("ix name=name"), QStringLiteral("ix_dup=a"), QStringLiteral("IX_DUP=b")};
    info.IndexTypes = {QStringLiteral("ux_id=UNIQUE"), QStringLiteral("ux_code=UNIQUE"), QStringLiteral("ux_ab=UNIQUE"),
                       QStringLiteral("ix name=NON_UNIQUE"), QStringLiteral("ix_dup=NON_UNIQUE"), QStringLiteral("IX_DUP=NON_UNIQUE")};
    return info;
}

TEST_F(TableCreatorTest, IndexesAreDeclaredInsideCreateTable)
{
    TTableInfo info = IndexedTable();
    TMysqlTableCreator creator;
    creator.SetTableInfo(&info);
    creator.BuildSql();
    // Five of the six indexes appear. The one on id is left out because the primary key covers it.
    // Columns id and code became NOT NULL through the key and the single-column unique index, name
    // by request. Comparing as std::string lets GoogleTest show a difference line by line.
    EXPECT_EQ(creator.CreateSql().toStdString(), std::string(
        "create table `s`.`items` (\r\n"
        "`id` int not null ,\r\n"
        "`code` varchar(20) not null ,\r\n"
        "`a` int,\r\n"
        "`b` int,\r\n"
        "`name` varchar(255) not null ,\r\n"
        "CONSTRAINT `pk_items` PRIMARY KEY(`id`),\r\n"
        "unique index `ux_code` (`code`),\r\n"
        "unique index `ux_ab` (`a`,`b`),\r\n"
        "index `ixname` (`name`),\r\n"
        "index `ix_dup` (`a`),\r\n"
        "index `IX__0` (`b`)\r\n"
        ") default charset utf8mb4 COLLATE utf8mb4_general_ci"));
    // Everything is in the one CREATE statement, so no index remains to be added in a second step
    // that could fail after the table exists.
    EXPECT_TRUE(creator.IndexSqls().isEmpty());
    // The user's NOT NULL choices stay; key columns join them.
    for (const char *column : {"id", "code", "name"})
        EXPECT_TRUE(TableInfoFlag(ValueOfName(info.NotNulls, QLatin1String(column)))) << column;
    // Both columns belong to the unique index ux_ab, which must not make them mandatory, as it
    // spans more than one column.
    for (const char *column : {"a", "b"})
        EXPECT_FALSE(TableInfoFlag(ValueOfName(info.NotNulls, QLatin1String(column)))) << column;
}

// An index over a column renamed for uniqueness names the renamed column.
TEST_F(TableCreatorTest, IndexFollowsARenamedColumn)
{
    TTableInfo info;
    info.TableName = QStringLiteral("t");
    info.Columns = {QStringLiteral("x"), QStringLiteral("X")};
    // The reference must match the given spelling exactly: X means the second column, although x
    // equals it when case is ignored. There is no entry in IndexTypes, and the result is a plain
    // index.
    info.IndexColumns = {QStringLiteral("ix=X")};
    TMysqlTableCreator creator;
    creator.SetTableInfo(&info);
    creator.BuildSql();
    EXPECT_TRUE(creator.CreateSql().contains(QStringLiteral("index `ix` (`X_2`)"))) << creator.CreateSql().toStdString();
}

TEST_F(TableCreatorTest, FlagsReadAsBooleans)
{
    // Numbers other than zero count as yes, with blanks around them ignored, and so does "True"
    // with a capital. Other words, "yes" among them, count as no, as does an empty text.
    const std::pair<const char *, bool> cases[] = {{"-1", true}, {"1", true}, {"True", true}, {" 2 ", true},
                                                   {"0", false}, {"", false}, {"false", false}, {"yes", false}};
    for (const auto &[text, flag] : cases)
        EXPECT_EQ(TableInfoFlag(QLatin1String(text)), flag) << text;
}

// A field type name as the sample reader reports it, and the MySQL column type it must lead to.
struct TypeMapCase {
    const char *fieldType;
    const char *columnType;
};

TEST_F(TableCreatorTest, TypeMapForMysql)
{
    TFieldTypeMap map;
    // Before a database kind is selected the map answers with an empty text and does not fail.
    EXPECT_EQ(map.GetColumnType(QStringLiteral("ftString")), QString()) << "nothing selected yet";
    map.SelectDBType(QStringLiteral("MySQL"));
    // Integers are mapped to bigint, so large values fit whatever the sample contained. The types
    // ftSmallint, ftCurrency and ftBCD come out as varchar(255) and not as a numeric type.
    const TypeMapCase cases[] = {
        {"ftString", "varchar(255)"}, {"ftWideString", "varchar(255)"}, {"ftInteger", "bigint"},
        {"ftLargeint", "bigint"},     {"ftFloat", "double"},            {"ftBoolean", "boolean"},
        {"ftDateTime", "datetime"},   {"ftDate", "date"},               {"ftTime", "time"},
        {"ftTimeStamp", "timestamp"}, {"ftMemo", "longtext"},           {"ftBlob", "longblob"},
        {"ftBytes", "binary"},        {"ftGuid", "varchar(255)"},       {"ftSmallint", "varchar(255)"},
        {"ftCurrency", "varchar(255)"}, {"ftBCD", "varchar(255)"},
    };
    for (const TypeMapCase &c : cases)
        EXPECT_EQ(map.GetColumnType(QLatin1String(c.fieldType)), QLatin1String(c.columnType)) << c.fieldType;

    // An unknown kind changes nothing: the map goes on answering for MySQL, which the longtext
    // below shows.
    map.SelectDBType(QStringLiteral("NoSuchKind"));
    EXPECT_EQ(map.GetColumnType(QStringLiteral("ftMemo")), QStringLiteral("longtext")) << "selection kept";
    map.SelectDBType(QStringLiteral("SQL Server"));
    EXPECT_EQ(map.GetColumnType(QStringLiteral("ftGuid")), QStringLiteral("uniqueidentifier"));
    EXPECT_EQ(map.DBTypes().size(), 8);

    // The setting is changed before the kind is selected again. The kind is spelled "Mysql" this
    // time, and both spellings are accepted.
    TDBImportSettings::DefaultFieldType = QStringLiteral("text");
    map.SelectDBType(QStringLiteral("Mysql"));
    EXPECT_EQ(map.GetColumnType(QStringLiteral("ftString")), QStringLiteral("text"));
    // The setting replaces the type for ftString, while ftWideString keeps the built-in one.
    EXPECT_EQ(map.GetColumnType(QStringLiteral("ftWideString")), QStringLiteral("varchar(255)"));
}

// The proposal for a new table from a sheet's sampled values.
TEST_F(TableCreatorTest, ProposalFromASheetSample)
{
    TTableStruct structure;
    structure.SetDBType(QStringLiteral("Mysql"));
    structure.FieldNames = {QStringLiteral("id"), QStringLiteral("price"), QStringLiteral("name"), QStringLiteral("note")};
    // Each inner list is one row, in the order of FieldNames, so a column's type is derived from
    // the values at its position. The note of 300 characters does not fit in varchar(255), and one
    // such value is enough to make the column longtext, although the other is short.
    const TSampleRows sample = {
        {QStringLiteral("1"), QStringLiteral("2.5"), QStringLiteral("apple"), QString(300, QLatin1Char('n'))},
        {QStringLiteral("2"), QStringLiteral("3.25"), QStringLiteral("pear"), QStringLiteral("short")},
    };
    // Has to run before GetFieldTypeTexts, since it works out the field types that the helper then
    // maps.
    structure.ReadSourceSampleForFieldTypes(sample);

    TTableCreateHelper helper;
    helper.MapFieldTypes(structure.GetFieldTypeTexts(), QStringLiteral("Mysql"));
    EXPECT_EQ(helper.FieldTypes, QStringList({QStringLiteral("id=bigint"), QStringLiteral("price=double"),
                                              QStringLiteral("name=varchar(255)"), QStringLiteral("note=longtext")}));

    // With a setting for text columns that makes the row too long, the dialect turns them into text.
    TDBImportSettings::DefaultFieldType = QStringLiteral("varchar(9000)");
    // In utf8mb4 a varchar(9000) may take 9000 * 4 = 36000 bytes, so two of them need 72000 and
    // exceed MySQL's row limit of 65535. Both text columns are changed to text, whose content does
    // not count in full towards that limit, and the bigint stays.
    helper.MapFieldTypes({QStringLiteral("a=ftString"), QStringLiteral("b=ftString"), QStringLiteral("c=ftInteger")},
                         QStringLiteral("Mysql"));
    EXPECT_EQ(helper.FieldTypes, QStringList({QStringLiteral("a=text"), QStringLiteral("b=text"), QStringLiteral("c=bigint")}));
    TDBImportSettings::DefaultFieldType = QStringLiteral("text");
    helper.MapFieldTypes({QStringLiteral("a=ftString")}, QStringLiteral("Mysql"));
    // The helper is used a third time, and the list holds one entry: each call replaces the
    // earlier proposal instead of adding to it.
    EXPECT_EQ(helper.FieldTypes, QStringList({QStringLiteral("a=text")}));
}

}  // namespace
