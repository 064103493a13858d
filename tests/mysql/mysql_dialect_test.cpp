/*
 * Checks the SQL text that the MySQL dialect helper builds, what its base class answers by
 * default, and how field names become parameter names, all by comparing strings without a server.
 * The larger tests walk a table of inputs and expected texts and print the input of a row that
 * fails, so a new case is one more row. Each test makes its own helper, so the tests share no
 * state and run in any order. The column type test differs in that the helper changes the list it
 * is given, and the list is compared afterwards.
 */
#include "frame/base/UException.h"
#include "mysql/UDBParamName.h"
#include "mysql/UMysqlDBHelper.h"

#include <gtest/gtest.h>

// gtest finds PrintTo by argument-dependent lookup, so it has to stand in the namespace of QString
// and not in the unnamed one below; there, failures would not print the text in this readable
// form.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Decodes as UTF-8, so that the literals with umlauts reach the helper as the characters they
// show.
QString Text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// A name that is already a chain of well-formed quoted parts joined by dots stays as it is.
// Anything else is taken as one raw name: each accent is doubled and the whole is wrapped. So
// `s`.t, whose second part has no accents, first becomes ``s``.t and then gets one more accent at
// either end.
TEST(MysqlDBHelper, QuotesEveryIdentifierSoNoNameChangesTheStatement)
{
    const std::pair<const char *, const char *> cases[] = {
        {"orders", "`orders`"},
        {"", "``"},
        {"Order Date", "`Order Date`"},
        {"a`b", "`a``b`"},                        // a grave accent inside is doubled
        {"x`; drop table t; --", "`x``; drop table t; --`"},
        {"`already`", "`already`"},               // a well-formed quoted name stays
        {"`a``b`", "`a``b`"},
        {"`s`.`t`", "`s`.`t`"},                   // a quoted chain stays
        {"`s`.t", "```s``.t`"},                   // not a well-formed chain
        {"`open", "```open`"},
        {"``", "``"},                             // an empty quoted name stays
        {"`a```", "`a```"},                       // a doubled accent before the closing one
        {"`a`b`", "```a``b```"},                  // an accent that closes too early
        {"`a`.", "```a``.`"},                     // a dot with no part after it
        {"`a`.``.`c`", "`a`.``.`c`"},
        {"`a``.`b`", "```a````.``b```"},
        {"O'Reilly", "`O'Reilly`"},
    };
    TMysqlDBHelper helper;
    for (const auto &[name, quoted] : cases)
        EXPECT_EQ(helper.QuoteName(Text(name)), Text(quoted)) << name;
}

// Both parts are trimmed before they are quoted, and a schema that is blank after trimming takes
// its dot with it, so three spaces and orders give `orders` alone. Blanks inside a name stay.
TEST(MysqlDBHelper, QualifiedNamesTrimAndLeaveOutABlankSchema)
{
    const std::tuple<const char *, const char *, const char *> cases[] = {
        {"sales", "orders", "`sales`.`orders`"},
        {"   ", "orders", "`orders`"},
        {"", " orders\t", "`orders`"},
        {" sales ", " order lines ", "`sales`.`order lines`"},
        {"s`x", "t", "`s``x`.`t`"},
    };
    TMysqlDBHelper helper;
    for (const auto &[schema, table, qualified] : cases)
        EXPECT_EQ(helper.GetQualifiedName(Text(schema), Text(table)), Text(qualified)) << schema << "." << table;
    // The list is joined by a bare comma, without a space; the upsert text below relies on the
    // same form.
    EXPECT_EQ(helper.GetQuotedNameList({QStringLiteral("a"), QStringLiteral("b c")}), QStringLiteral("`a`,`b c`"));
}

// Text without a backslash is quoted with its single quotes doubled. One backslash turns the whole
// literal into hexadecimal UTF-8 bytes: a, backslash, b are 61, 5C, 62. In that form a single
// quote needs no doubling and appears as 27.
TEST(MysqlDBHelper, LiteralsReadTheSameUnderEverySqlMode)
{
    const std::pair<const char *, const char *> cases[] = {
        {"plain", "'plain'"},
        {"O'Reilly", "'O''Reilly'"},
        {"", "''"},
        {"a\\b", "_utf8mb4 X'615C62'"},  // a backslash reads differently per mode inside quotes
        {"O'Re\\illy", "_utf8mb4 X'4F2752655C696C6C79'"},
        {"Grüße", "'Grüße'"},
    };
    TMysqlDBHelper helper;
    for (const auto &[text, literal] : cases)
        EXPECT_EQ(helper.QuoteLiteral(Text(text)), Text(literal)) << text;
    // EscapeString adds no outer quotes and has no hexadecimal form; it doubles the single quote
    // and the backslash alike.
    EXPECT_EQ(helper.EscapeString(Text("it's a\\b")), Text("it''s a\\\\b"));
}

// Fields and expressions are paired by position, and the key is inserted but left out of the
// update list. A key that matches no field, such as z, leaves every field in that list.
TEST(MysqlDBHelper, UpsertAssignsEveryFieldButTheKey)
{
    TMysqlDBHelper helper;
    const QStringList fields = {QStringLiteral("a"), QStringLiteral("k"), QStringLiteral("b")};
    const QStringList exprs = {QStringLiteral(":p_a_0"), QStringLiteral(":p_k_0"), QStringLiteral(":p_b_0")};
    // The part that does not depend on the key, line breaks included, since the comparison is
    // exact.
    const QString frame = QStringLiteral("INSERT INTO `s`.`t` (`a`,`k`,`b`)\r\nVALUES (:p_a_0,:p_k_0,:p_b_0)\r\n"
                                         "ON DUPLICATE KEY UPDATE ");
    const std::pair<const char *, const char *> cases[] = {
        {"k", "`a`=:p_a_0,`b`=:p_b_0"},
        {"b", "`a`=:p_a_0,`k`=:p_k_0"},
        {"K", "`a`=:p_a_0,`k`=:p_k_0,`b`=:p_b_0"},  // the key test is case-sensitive
        {"z", "`a`=:p_a_0,`k`=:p_k_0,`b`=:p_b_0"},
    };
    for (const auto &[key, updates] : cases)
        EXPECT_EQ(helper.GetUpsertSql(QStringLiteral("s"), QStringLiteral("t"), exprs, fields, Text(key)),
                  frame + Text(updates))
            << key;
}

TEST(MysqlDBHelper, SmallDialectAnswers)
{
    TMysqlDBHelper helper;
    EXPECT_EQ(helper.GetCommitCount(), 50);
    EXPECT_TRUE(helper.UseTransaction());
    EXPECT_TRUE(helper.HasStringToDate());
    EXPECT_EQ(helper.GetStringToDateFunction(TFieldType::ftDateTime), QStringLiteral("str_to_date"));
    EXPECT_EQ(helper.GetTestSql(), QStringLiteral("select now()"));
    EXPECT_EQ(helper.GetLimitSql(QStringLiteral("select 1"), 10), QStringLiteral("select 1 limit 10"));
    EXPECT_EQ(helper.GetClobTypeName(), QStringLiteral("TEXT"));
    EXPECT_EQ(helper.GetBlobTypeName(), QStringLiteral("BLOB"));
    EXPECT_EQ(helper.GetParamExpr(QStringLiteral("p_a_0"), QStringLiteral("int")), QStringLiteral(":p_a_0"));
    EXPECT_TRUE(helper.GetLiteralDateValue().isEmpty());

    // The answer is true while the text select occurs at most once, whatever its case: show tables
    // has none, the nested query has two, and so has select selected_at because of the column
    // name.
    const std::pair<const char *, bool> recCount[] = {
        {"select * from t", true},
        {"SELECT count(*) from (select a from t) x", false},
        {"select selected_at from t", false},  // counted as text, not as words
        {"show tables", true},
    };
    for (const auto &[sql, expected] : recCount)
        EXPECT_EQ(helper.CanQueryRecCount(Text(sql)), expected) << sql;
}

// Claims a date function but does not override GetStringToDateFunction, so that call reaches the
// base class, as do the other calls the test makes.
class DialectWithoutDateFunction : public TDBHelper {
public:
    QString GetUpsertSql(const QString &, const QString &, const QStringList &, const QStringList &,
                         const QString &) const override { return QString(); }
    bool HasStringToDate() const override { return true; }
};

TEST(DBHelper, ClaimingAStringToDateFunctionWithoutOneFails)
{
    DialectWithoutDateFunction dialect;
    try {
        dialect.GetStringToDateFunction(TFieldType::ftDate);
        // Reached only when the call did not throw; without it the test would pass silently in
        // that case.
        ADD_FAILURE() << "no error";
    } catch (const Exception &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Class: DialectWithoutDateFunction Should implement GetStringToDateFunction"));
    }
    // The base defaults differ from the MySQL answers above: names stay unquoted, and the commit
    // count is 1000 instead of 50.
    EXPECT_EQ(dialect.QuoteName(QStringLiteral("a b")), QStringLiteral("a b"));
    EXPECT_EQ(dialect.EscapeString(QStringLiteral("it's")), QStringLiteral("it''s"));
    EXPECT_EQ(dialect.GetCommitCount(), 1000);
}

// Varchars(3, 255) gives c0=varchar(255) to c2=varchar(255), in the name=type form that
// AdjustColumnTypes changes in place.
QStringList Varchars(int count, int length)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(QStringLiteral("c%1=varchar(%2)").arg(i).arg(length));
    return list;
}

TEST(MysqlDBHelper, LongVarcharsBecomeTextWhenTheRowPassesTheLimit)
{
    TMysqlDBHelper helper;
    QStringList small = Varchars(3, 255);
    helper.AdjustColumnTypes(small);
    EXPECT_EQ(small, Varchars(3, 255));

    // Eighty columns of 255 characters at four bytes each take 81,600 bytes, past the row limit.
    // All eighty turn to text, not just enough of them to fit, while the varchar(200) column
    // stays.
    QStringList wide = Varchars(80, 255) + QStringList{QStringLiteral("short=varchar(200)")};
    helper.AdjustColumnTypes(wide);
    EXPECT_EQ(wide.count(QStringLiteral("c0=text")), 1);
    EXPECT_EQ(wide.filter(QStringLiteral("=text")).size(), 80);
    EXPECT_EQ(wide.last(), QStringLiteral("short=varchar(200)"));

    // 64 columns of varchar(255) take 65,408 bytes in utf8mb4: below the limit, unchanged...
    QStringList fits = Varchars(64, 255);
    helper.AdjustColumnTypes(fits);
    EXPECT_EQ(fits, Varchars(64, 255));
    // ...and eleven more int columns pass it.
    QStringList passes = Varchars(64, 255);
    for (int i = 0; i < 11; ++i)
        passes.append(QStringLiteral("n%1=int").arg(i));
    helper.AdjustColumnTypes(passes);
    EXPECT_EQ(passes.first(), QStringLiteral("c0=text"));
    EXPECT_EQ(passes.last(), QStringLiteral("n10=int"));

    // A length that is no number raises EConvertError instead of being counted as zero.
    QStringList broken = Varchars(70, 255) + QStringList{QStringLiteral("x=varchar(abc)")};
    EXPECT_THROW(helper.AdjustColumnTypes(broken), EConvertError);
}

// Every name gets the prefix p_ and the suffix _0. A slash cuts off the rest, line breaks vanish,
// and other characters outside ASCII letters, digits and the underscore become one underscore
// each. The long name keeps 26 characters, 30 with prefix and suffix. The result need not be
// unique: a b and a_b both give p_a_b_0.
TEST(DBParamName, FieldNamesBecomeSafeParameterNames)
{
    const std::pair<const char *, const char *> cases[] = {
        {"Order Date", "p_Order_Date_0"},
        {"a/b x", "p_a_0"},
        {"x:y", "p_x_y_0"},
        {"a b", "p_a_b_0"},
        {"a_b", "p_a_b_0"},
        {"it's", "p_it_s_0"},
        {"line\r\nbreak", "p_linebreak_0"},
        {"a,b);drop", "p_a_b__drop_0"},  // nothing that could end the parameter early
        {"Größe", "p_Gr__e_0"},
        {"abcdefghijklmnopqrstuvwxyz0123456789ABCD", "p_abcdefghijklmnopqrstuvwxyz_0"},
    };
    for (const auto &[field, param] : cases)
        EXPECT_EQ(MakeParamName(Text(field)), Text(param)) << field;
}

}  // namespace
