// The substitution step of the SQL window: DEFINE pairs, "&&name" references and "&name" macros.
#include "ui/UDefinedValuesParser.h"

#include <QHash>
#include <gtest/gtest.h>

namespace {

struct SplitCase {
    const char *text;
    QStringList arguments;
};

class SplitArgumentsTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitArgumentsTest, SplitsAtBlanksOutsideQuotes)
{
    EXPECT_EQ(SplitArguments(QString::fromUtf8(GetParam().text)), GetParam().arguments);
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitArgumentsTest,
                         ::testing::Values(SplitCase{"DEFINE a=1 b=\"x y\"", {"DEFINE", "a=1", "b=x y"}},
                                           SplitCase{"  \t DEFINE   a=1  ", {"DEFINE", "a=1"}},
                                           SplitCase{"\"\"DEFINE a=1", {"DEFINE", "a=1"}},
                                           SplitCase{"DEFINE", {"DEFINE"}},
                                           SplitCase{"", {}},
                                           SplitCase{"DEFINE p=\"a\"\"b\"", {"DEFINE", "p=ab"}}));

struct DefineCase {
    const char *script;
    QStringList pairs;
    const char *replaced;
};

class DefineTest : public ::testing::TestWithParam<DefineCase> {};

TEST_P(DefineTest, CollectsPairsAndReplacesReferences)
{
    const QString script = QString::fromUtf8(GetParam().script);
    TDefinedValuesParser parser;
    parser.CollectDefines(script.split(QLatin1Char('\n')));
    EXPECT_EQ(parser.Pairs(), GetParam().pairs);
    EXPECT_EQ(parser.ReplaceDefines(script), QString::fromUtf8(GetParam().replaced));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DefineTest,
    ::testing::Values(
        // The DEFINE line stays; the reference takes the value.
        DefineCase{"DEFINE tbl=orders\nselect * from &&tbl", {"tbl=orders"}, "DEFINE tbl=orders\nselect * from orders"},
        // Blanks around "=" are dropped; quotes group blanks.
        DefineCase{"DEFINE a = 1 b=\"x y\"\nselect &&a, '&&b'", {"a=1", "b=x y"}, "DEFINE a = 1 b=\"x y\"\nselect 1, 'x y'"},
        // A reference without a definition reaches the server unchanged.
        DefineCase{"DEFINE a=1\nselect &&zz, &&a", {"a=1"}, "DEFINE a=1\nselect &&zz, 1"},
        // A DEFINE without arguments adds nothing, so nothing is replaced.
        DefineCase{"DEFINE\nselect &&a", {}, "DEFINE\nselect &&a"},
        // Once a is referenced, its definition also changes the longer reference ab;
        // a lone reference to ab names no definition and stays.
        DefineCase{"DEFINE a=X\nselect &&a, &&ab", {"a=X"}, "DEFINE a=X\nselect X, Xb"},
        DefineCase{"DEFINE a=X\nselect &&ab", {"a=X"}, "DEFINE a=X\nselect &&ab"},
        // DEFINE is matched with its letter case.
        DefineCase{"define a=1\nselect &&a", {}, "define a=1\nselect &&a"},
        // Every occurrence of a reference is replaced.
        DefineCase{"DEFINE t=x\n&&t &&t &&t", {"t=x"}, "DEFINE t=x\nx x x"}));

struct MacroCase {
    const char *text;
    QStringList macros;
};

class MacroTest : public ::testing::TestWithParam<MacroCase> {};

TEST_P(MacroTest, FindsMacrosOutsideQuotesAndComments)
{
    EXPECT_EQ(TDefinedValuesParser::FindMacros(QString::fromUtf8(GetParam().text)), GetParam().macros);
}

INSTANTIATE_TEST_SUITE_P(Cases, MacroTest,
                         ::testing::Values(MacroCase{"select * from t where id = &id and n = &name", {"id", "name"}},
                                           MacroCase{"select '&notme', \"&nor\" from t -- &comment", {}},
                                           MacroCase{"select a && b, &x, &x from t /* &c */", {"x"}},
                                           MacroCase{"select 1 & 2, a &1", {}},
                                           MacroCase{"select 'it''s &q' , &p", {"p"}}));

TEST(MacroReplaceTest, ReplacesEveryOccurrenceButLeavesQuotedTextAlone)
{
    const QHash<QString, QString> values{{QStringLiteral("id"), QStringLiteral("42")}};
    EXPECT_EQ(TDefinedValuesParser::ReplaceMacros(QStringLiteral("select '&id', &id, &id2 from t where x=&id"), values),
              QStringLiteral("select '&id', 42, &id2 from t where x=42"));
}

} // namespace
