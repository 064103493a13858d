/*
 * Checks the SQL text and value literals that the creator makes for a MySQL destination, by
 * comparing strings and without a database connection. The fixture fills one table structure and
 * gives the creator its address, so a test changes the structure first and then asks for a
 * statement, a literal or a parsed value. Reading numbers and dates leaves state behind: a field's
 * first number can settle its decimal separator, and a detected date format is written back into
 * the structure. Prepare resets the number state, so the order of values between two Prepare calls
 * matters.
 */
#include "frame/UTableStruct.h"
#include "frame/base/UException.h"
#include "frame/recognition/UDateFormatParser.h"
#include "mysql/UMysqlClasses.h"
#include "mysql/UMysqlDateFormatParser.h"
#include "mysql/USqlCreator.h"

#include <gtest/gtest.h>

// GoogleTest finds this overload by argument-dependent lookup, so it stands in the global
// namespace next to QString; inside the unnamed namespace below it would not be picked up.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

QString Text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// A destination table "shop"."orders" with a key, a text, a number, a date and a flag column.
class SqlCreatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SetUp runs before each test, so this registration is repeated within one process and has
        // to tolerate that.
        RegisterMysqlDialectClasses();
        Structure.SetDBType(QStringLiteral("Mysql"));
        Structure.SchemaName = QStringLiteral("shop");
        Structure.TableName = QStringLiteral("orders");
        // Tests address fields by their position in this list, so a new field belongs at the end.
        // The space in "Order Date" makes the column name differ from its parameter name,
        // p_Order_Date_0.
        Structure.FieldNames = {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("amount"),
                                QStringLiteral("Order Date"), QStringLiteral("paid")};
        Structure.FieldTypes = {{QStringLiteral("id"), TFieldType::ftInteger},
                                {QStringLiteral("name"), TFieldType::ftString},
                                {QStringLiteral("amount"), TFieldType::ftFloat},
                                {QStringLiteral("Order Date"), TFieldType::ftDateTime},
                                {QStringLiteral("paid"), TFieldType::ftBoolean}};
        Structure.DateFormats = {QStringLiteral("Order Date=%Y-%m-%d")};
        Structure.KeyField = QStringLiteral("id");
        // The creator works on this very object: later changes to Structure show up in the
        // statements without another SetTableStruct call.
        Creator.SetTableStruct(&Structure);
        Creator.SetFormatSettings(TFormatSettings::EnglishUS());
    }

    // Members are destroyed in reverse order, so the structure outlives the creator that points to
    // it.
    TTableStruct Structure;
    TSqlCreator Creator;
};

TEST_F(SqlCreatorTest, TableStructuresGetTheDateParserOfTheirDestination)
{
    EXPECT_NE(dynamic_cast<TMysqlDateFormatParser *>(Structure.GetDateFormatParser()), nullptr);
    // With no database type set, the general parser is expected. The second check rules out the
    // MySQL one, because the first cast alone would also succeed for a derived class.
    TTableStruct fileDestination;
    EXPECT_NE(dynamic_cast<TDateFormatParser *>(fileDestination.GetDateFormatParser()), nullptr);
    EXPECT_EQ(dynamic_cast<TMysqlDateFormatParser *>(fileDestination.GetDateFormatParser()), nullptr);
    // The spelling differs from the fixture's "Mysql", so the type name must match in any case.
    // The parser must also change although one was already fetched.
    fileDestination.SetDBType(QStringLiteral("MySQL"));
    EXPECT_NE(dynamic_cast<TMysqlDateFormatParser *>(fileDestination.GetDateFormatParser()), nullptr);
}

TEST_F(SqlCreatorTest, StatementTextForEachLoadType)
{
    // A date-time field of a date format takes a cell's value behind its mark as the column reads it.
    const QString insert = QStringLiteral(
        "insert into `shop`.`orders` (`id`,`name`,`amount`,`Order Date`,`paid`) \r\n"
        "  values (:p_id_0,:p_name_0,:p_amount_0,if(left(:p_Order_Date_0,1)=char(1),substr(:p_Order_Date_0,2),str_to_date(:p_Order_Date_0,'%Y-%m-%d')),:p_paid_0) ");
    // The key appears only in the where clause, not in the set list.
    const QString update = QStringLiteral(
        "update `shop`.`orders` set `name`=:p_name_0,`amount`=:p_amount_0,"
        "`Order Date`=if(left(:p_Order_Date_0,1)=char(1),substr(:p_Order_Date_0,2),str_to_date(:p_Order_Date_0,'%Y-%m-%d')),"
        "`paid`=:p_paid_0\r\nwhere `id`=:p_id_0 ");
    // Non-key parameters occur twice, once in the values and once in the update list, so filling
    // in a value has to reach both places.
    const QString upsert = QStringLiteral(
        "INSERT INTO `shop`.`orders` (`id`,`name`,`amount`,`Order Date`,`paid`)\r\n"
        "VALUES (:p_id_0,:p_name_0,:p_amount_0,if(left(:p_Order_Date_0,1)=char(1),substr(:p_Order_Date_0,2),str_to_date(:p_Order_Date_0,'%Y-%m-%d')),:p_paid_0)\r\n"
        "ON DUPLICATE KEY UPDATE `name`=:p_name_0,`amount`=:p_amount_0,"
        "`Order Date`=if(left(:p_Order_Date_0,1)=char(1),substr(:p_Order_Date_0,2),str_to_date(:p_Order_Date_0,'%Y-%m-%d')),"
        "`paid`=:p_paid_0");
    // "Replace" and an empty load type fall back to the plain insert, and "UPDATE" and "update"
    // give the same text.
    const std::pair<const char *, QString> cases[] = {
        {"Append", insert}, {"Replace", insert}, {"", insert}, {"UPDATE", update}, {"update", update}, {"Upsert", upsert},
    };
    for (const auto &[loadType, sql] : cases) {
        Structure.LoadType = Text(loadType);
        EXPECT_EQ(Creator.GetWriteSql(), sql) << loadType;
    }
    EXPECT_EQ(Creator.GetTruncateSql(), QStringLiteral("truncate table `shop`.`orders`"));
    EXPECT_EQ(Creator.GetDeleteSql(), QStringLiteral("delete from `shop`.`orders`"));
    // This variant binds the date parameter bare, without the str_to_date conversion.
    EXPECT_EQ(Creator.GetInsertParamSql(),
              QStringLiteral("insert into `shop`.`orders` (`id`,`name`,`amount`,`Order Date`,`paid`) \r\n"
                             "  values (:p_id_0,:p_name_0,:p_amount_0,:p_Order_Date_0,:p_paid_0) "));
}

TEST_F(SqlCreatorTest, UpdateKeyMatchesWithoutRegardToCaseAndIsRequired)
{
    Structure.LoadType = QStringLiteral("Update");
    // The where clause takes the field list's spelling, `id`, not the "ID" given as key.
    Structure.KeyField = QStringLiteral("ID");
    EXPECT_TRUE(Creator.GetWriteSql().endsWith(QStringLiteral("\r\nwhere `id`=:p_id_0 ")));
    // An empty key and one outside the field list must both throw, since neither can form the
    // where clause that limits the update.
    for (const char *key : {"", "customer"}) {
        Structure.KeyField = Text(key);
        EXPECT_THROW(Creator.GetWriteSql(), Exception) << "key '" << key << "'";
    }
}

TEST_F(SqlCreatorTest, ClashingParameterNamesGetCounters)
{
    const QString longName = QString(40, QLatin1Char('x'));
    Structure.FieldNames = {QStringLiteral("a b"), QStringLiteral("a_b"), QStringLiteral("a.b"), longName,
                            longName + QStringLiteral("y"), longName + QStringLiteral("z")};
    // The old types and formats belong to fields that are no longer in the list.
    Structure.FieldTypes.clear();
    Structure.DateFormats.clear();
    Creator.Prepare();
    const QString kept = QStringLiteral("p_") + QString(24, QLatin1Char('x'));
    // All three short names reduce to p_a_b_0, so the later ones grow by counters. Long names stay
    // at 30 characters: 2 for "p_", 26 x and 2 for "_0", or 24 x and 4 for "_001", so the counter
    // takes space from the name.
    const QStringList expected = {QStringLiteral("p_a_b_0"), QStringLiteral("p_a_b_0_001"), QStringLiteral("p_a_b_0_001_001"),
                                  QStringLiteral("p_") + QString(26, QLatin1Char('x')) + QStringLiteral("_0"),
                                  kept + QStringLiteral("_001"), kept + QStringLiteral("_002")};
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(Creator.GetParamName(i), expected.at(i)) << i;
}

struct LiteralCase {
    int field;  // 0 id, 1 name, 2 amount, 3 Order Date, 4 paid
    const char *value;
    const char *literal;
};

TEST_F(SqlCreatorTest, ValuesBecomeLiteralsThatReadAsTheyWere)
{
    Structure.NullValues = {QStringLiteral("name=-none-")};
    // Backslash, carriage return and escape switch a text to hex, so a\b becomes the bytes 61 5C
    // 62 and does not depend on how the server treats backslashes in quotes. Tab and line feed
    // stay in a quoted literal. The built-in null texts match in lower case only, while the
    // field's own one matches in any case.
    const LiteralCase cases[] = {
        {1, "O'Reilly & Sons", "'O''Reilly & Sons'"},
        {1, "it'&co", "'it''&co'"},                    // text is stored unchanged
        {1, "a\\b", "_utf8mb4 X'615C62'"},
        {1, "line\r\nbreak", "_utf8mb4 X'6C696E650D0A627265616B'"},  // a client reading a file drops the CR
        {1, "tab\tand\nline", "'tab\tand\nline'"},
        {1, "esc\x1b", "_utf8mb4 X'6573631B'"},
        {1, "null", "null"},
        {1, "(null)", "null"},
        {1, "NULL", "'NULL'"},
        {1, "-NONE-", "null"},                          // the field's null text, any case
        {1, ":p_amount_0", "':p_amount_0'"},
        {2, "(12.5)", "-12.5"},
        {2, "1,234.50", "1234.50"},
        {2, "n/a", "null"},
        {2, "NaN", "null"},
        {2, "", "null"},
        {2, "--", "null"},
        {2, "(null)", "null"},
        {3, "2024-05-01", "str_to_date('2024-05-01','%Y-%m-%d')"},
        {3, "1900-01-01", "null"},
        {3, "", "null"},
        {3, "N/A", "null"},
        {3, "null", "null"},
        {3, "(null)", "null"},
        {4, "yes", "1"},
        {4, "0", "0"},
        {4, "", "null"},
        {0, "7", "7"},
    };
    // One Prepare serves the whole table, so the number state left by "(12.5)" is still in force
    // when "1,234.50" is read.
    Creator.Prepare();
    for (const LiteralCase &c : cases)
        EXPECT_EQ(Creator.GetLiteralExpr(c.field, Text(c.value)), Text(c.literal)) << c.value;
}

TEST_F(SqlCreatorTest, NullTextsAreNullOnEveryPath)
{
    Structure.NullValues = {QStringLiteral("name=-none-")};
    // "-none-" counts only for the field it was set for, and an empty name is a text, not a null.
    const std::tuple<const char *, const char *, bool> cases[] = {
        {"name", "null", true}, {"name", "(null)", true}, {"amount", "null", true}, {"name", "-NONE-", true},
        {"name", "NULL", false}, {"amount", "-none-", false}, {"name", "", false},
    };
    for (const auto &[field, value, isNull] : cases)
        EXPECT_EQ(Creator.IsNullValue(Text(field), Text(value)), isNull) << field << " " << value;
}

TEST_F(SqlCreatorTest, NumberTextThatIsNoNumberFailsTheRow)
{
    Creator.Prepare();
    // Number literals stand unquoted in the statement, so text that is not a number must throw
    // instead of being passed on.
    for (const char *value : {"12 (approx)", "abc", "1;drop table t"})
        EXPECT_THROW(Creator.GetLiteralExpr(2, Text(value)), EConvertError) << value;
}

// Without a sample reading, a field's first value fixes its class and its decimal separator.
TEST_F(SqlCreatorTest, FirstValueFixesTheNumberClass)
{
    Creator.Prepare();
    // One digit after the comma cannot be a thousands group, so the comma becomes the decimal
    // separator. From then on "1,234" means 1.234, and "1,234.5" no longer fits.
    EXPECT_EQ(Creator.ParseNumber(2, QStringLiteral("0,5"), QStringLiteral("SQL")), QStringLiteral("0.5"));
    EXPECT_EQ(Creator.NumberClass(2), nfNormal);
    EXPECT_EQ(Creator.DecimalReading(2), drComma);
    EXPECT_EQ(Creator.ParseNumber(2, QStringLiteral("1,234"), QStringLiteral("SQL")), QStringLiteral("1.234"));
    EXPECT_THROW(Creator.ParseNumber(2, QStringLiteral("1,234.5"), QStringLiteral("SQL")), EConvertError);
    // "DB" text follows the format settings, here with a decimal comma, whereas "SQL" text above
    // has a point.
    Creator.SetFormatSettings(TFormatSettings::GermanDE());
    EXPECT_EQ(Creator.ParseNumber(2, QStringLiteral("1.234,5"), QStringLiteral("DB")), QStringLiteral("1234,5"));
    Creator.Prepare();
    EXPECT_EQ(Creator.NumberClass(2), nfUndefined);
    EXPECT_EQ(Creator.DecimalReading(2), drUndecided);
}

// The decimal separator the structure read from the sample holds from the field's first value on:
// a first value that fits both readings, or only the other one, changes nothing.
TEST_F(SqlCreatorTest, TheSampleReadingHoldsFromTheFirstValue)
{
    struct Case {
        TDecimalReading sampleReading;
        const char *first;
        const char *firstText;  // nullptr: refused
        const char *later;
        const char *laterText;
    };
    // Under drPoint "2,000" is 2000, and "2,5" is refused because its group has one digit. A
    // refused first value must leave the reading alone, so "3,500" still gives 3500.
    const Case cases[] = {
        {drPoint, "2,000", "2000", "1,250.00", "1250.00"},
        {drPoint, "(1,234)", "-1234", "1,234", "1234"},
        {drPoint, "12-", "-12", "1,234", "1234"},
        {drPoint, "2,5", nullptr, "3,500", "3500"},
        {drComma, "1,234", "1.234", "2.000", "2000"},
        {drComma, "1,234.5", nullptr, "2,5", "2.5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.first);
        Structure.DecimalReadings = {{QStringLiteral("amount"), c.sampleReading}};
        // Prepare takes the sample reading over before any value is seen and drops what the
        // previous case left.
        Creator.Prepare();
        EXPECT_EQ(Creator.DecimalReading(2), c.sampleReading);
        if (c.firstText)
            EXPECT_EQ(Creator.ParseNumber(2, Text(c.first), QStringLiteral("SQL")), Text(c.firstText));
        else
            EXPECT_THROW(Creator.ParseNumber(2, Text(c.first), QStringLiteral("SQL")), EConvertError);
        // The later value goes through GetLiteralExpr to show that it shares the reading with
        // ParseNumber.
        EXPECT_EQ(Creator.GetLiteralExpr(2, Text(c.later)), Text(c.laterText));
    }
}

TEST_F(SqlCreatorTest, RowsBuiltInOnePassKeepEveryValueApart)
{
    Structure.LoadType = QStringLiteral("Upsert");
    Creator.Prepare();
    // One value per field, in field order. The second contains the text of the amount placeholder,
    // and its backslash forces the hex form.
    const QStringList values = {QStringLiteral("7"), QStringLiteral(":p_amount_0 O'Re\\illy"), QStringLiteral("3.5"),
                                QStringLiteral("2024-05-01"), QStringLiteral("no")};
    const QString expected = QStringLiteral(
        "INSERT INTO `shop`.`orders` (`id`,`name`,`amount`,`Order Date`,`paid`)\r\n"
        "VALUES (7,_utf8mb4 X'3A705F616D6F756E745F30204F2752655C696C6C79',3.5,str_to_date('2024-05-01','%Y-%m-%d'),0)\r\n"
        "ON DUPLICATE KEY UPDATE `name`=_utf8mb4 X'3A705F616D6F756E745F30204F2752655C696C6C79',`amount`=3.5,"
        "`Order Date`=str_to_date('2024-05-01','%Y-%m-%d'),`paid`=0");
    EXPECT_EQ(Creator.GetWriteSqlWithValues(values), expected);

    // Field by field on the parameterised text gives the same statement: a value that looks like a
    // later placeholder is not replaced again.
    QString sql = Creator.GetUpsertSql();
    // For the date, the whole if(...) expression has to give way to the literal, not just the
    // placeholder inside it; otherwise the result would differ from the one-pass text.
    for (int i = 0; i < values.size(); ++i)
        sql = Creator.ReplaceParamWithValue(sql, i, values.at(i));
    EXPECT_EQ(sql, expected);
}

TEST_F(SqlCreatorTest, ParameterThatStartsWithAnotherOnesNameIsReplacedOnItsOwn)
{
    // These fields get p_a_b_0 and p_a_b_0_001. A plain text replacement of the first would also
    // hit the start of the second and leave 'first'_001 behind.
    Structure.FieldNames = {QStringLiteral("a b"), QStringLiteral("a_b")};
    Structure.FieldTypes.clear();
    Structure.DateFormats.clear();
    Structure.LoadType = QStringLiteral("Append");
    const QString sql = Creator.GetWriteSql();
    EXPECT_EQ(Creator.ReplaceParamWithValue(Creator.ReplaceParamWithValue(sql, 0, QStringLiteral("first")), 1,
                                            QStringLiteral("second")),
              QStringLiteral("insert into `shop`.`orders` (`a b`,`a_b`) \r\n  values ('first','second') "));
}

TEST_F(SqlCreatorTest, DateFormatsInTheStatementAreQuotedAndMayCarryAnExpression)
{
    // Where a format reads the field's texts, a cell's value comes behind its mark past the format;
    // the user's own expression reads the text alone.
    const auto marked = [](const char *expr) {
        // A text that starts with character 1 is used from its second character on, unparsed;
        // other texts go through expr. The arg call runs once on the template, so percent signs
        // within expr stay as they are.
        return QStringLiteral("if(left(:p_Order_Date_0,1)=char(1),substr(:p_Order_Date_0,2),%1)").arg(QLatin1String(expr));
    };
    // ParamName in a user's expression becomes the placeholder, and a quote inside a format is
    // doubled so that it stays within the literal. The full date and time format gets no mark
    // branch.
    const std::pair<const char *, QString> cases[] = {
        {"%d/%m/%Y", marked("str_to_date(:p_Order_Date_0,'%d/%m/%Y')")},
        {"dd/mm/yyyy hh:mi:ss AM", marked("str_to_date(:p_Order_Date_0,'%d/%m/%Y %h:%i:%s %p')")},
        {"date_format(ParamName,'%d.%m.%Y %H:%i')", QStringLiteral("date_format(:p_Order_Date_0,'%d.%m.%Y %H:%i')")},
        {"%d.%m.%Y', now()) --", marked("str_to_date(:p_Order_Date_0,'%d.%m.%Y'', now()) --')")},
        {"auto detect", QStringLiteral(":p_Order_Date_0")},
        {"", QStringLiteral(":p_Order_Date_0")},
        {"Excel Date", marked("str_to_date(:p_Order_Date_0,'%Y-%m-%d')")},
        {"%Y-%m-%d %H:%i:%s", QStringLiteral("str_to_date(:p_Order_Date_0,'%Y-%m-%d %H:%i:%s')")},
        {"date_format(ParamName,'%Y')", QStringLiteral("date_format(:p_Order_Date_0,'%Y')")},
    };
    // With a single field, the values list consists of the date expression alone and can be
    // matched whole.
    Structure.FieldNames = {QStringLiteral("Order Date")};
    for (const auto &[format, expr] : cases) {
        Structure.DateFormats = {QStringLiteral("Order Date=") + Text(format)};
        Structure.LoadType = QStringLiteral("Append");
        EXPECT_TRUE(Creator.GetWriteSql().contains(QStringLiteral("values (") + expr + QStringLiteral(") ")))
            << format << ": " << Creator.GetWriteSql().toStdString();
    }
}

TEST_F(SqlCreatorTest, DatesParseUnderTheFieldFormatOrTheDetectedOne)
{
    Creator.Prepare();
    // QDateTime compares points in time, so the expected values are built in UTC, like the parsed
    // ones.
    EXPECT_EQ(Creator.ParseDate(3, QStringLiteral("2024-05-01")), QDateTime(QDate(2024, 5, 1), QTime(0, 0), Qt::UTC));
    Creator.ClearDateFormats();
    // 01/02 fits both day-first and month-first; detection takes the day first, giving 1 February.
    EXPECT_EQ(Creator.ParseDate(3, QStringLiteral("01/02/2024 10:20:30")),
              QDateTime(QDate(2024, 2, 1), QTime(10, 20, 30), Qt::UTC));
    // The detected format lands in the shared structure and then binds the field, so a date in the
    // earlier format is now refused.
    EXPECT_EQ(ValueOfName(Structure.DateFormats, QStringLiteral("Order Date")), QStringLiteral("dd/mm/yyyy hh24:mi:ss"));
    EXPECT_THROW(Creator.ParseDate(3, QStringLiteral("2024-05-01")), EConvertError);
}

}  // namespace
