// Parameter parsing and script splitting must agree with how the server reads the text: a ":" or
// ";" inside quotes, quoted names or comments is the user's, not ours.
#include "mysql/db/USqlLexer.h"

#include <gtest/gtest.h>

namespace {

// One case for the parser: the SQL given, the text expected back with a "?" at each parameter, and
// the names in order of appearance. Where the name list is empty, the text must come back
// unchanged.
struct ParamCase {
    const char *sql;
    const char *expectedText;
    std::vector<QString> expectedNames;
};

class ParseNamedParamsTest : public ::testing::TestWithParam<ParamCase> {};

TEST_P(ParseNamedParamsTest, FindsParametersOnlyInPlainText)
{
    const ParamCase &c = GetParam();
    // Decoding as UTF-8 makes the ö and ß of ":größe" single letters, so the name is not cut short
    // at its first non-ASCII byte.
    const TParsedStatement parsed = ParseNamedParams(QString::fromUtf8(c.sql));
    EXPECT_EQ(parsed.Text, QString::fromUtf8(c.expectedText));
    // Comparing the whole vectors checks order, count and spelling: ":p" and ":P" stay two names
    // here.
    EXPECT_EQ(parsed.ParamNames, c.expectedNames);
}

// A quote that is doubled or escaped does not end its literal. In SQL the backslash case reads
// 'a\':x', so ":x" is still inside and only ":y" is found. An open quote runs to the end of the
// text, and "::", ":=" and a lone ":" name nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseNamedParamsTest,
    ::testing::Values(
        ParamCase{"select * from t where a=:a and b = :b_2", "select * from t where a=? and b = ?", {"a", "b_2"}},
        ParamCase{"select ':x', \":y\", `:z` from t where c=:c", "select ':x', \":y\", `:z` from t where c=?", {"c"}},
        ParamCase{"select 1 -- :x\n, :y", "select 1 -- :x\n, ?", {"y"}},
        ParamCase{"select 1 # :x\n, :y", "select 1 # :x\n, ?", {"y"}},
        ParamCase{"/* :x; */ select :y", "/* :x; */ select ?", {"y"}},
        // "--" without a following blank is two minus signs, not a comment.
        ParamCase{"select 1--:a", "select 1--?", {"a"}},
        ParamCase{"select a::int, @v := 1, 'x:' ", "select a::int, @v := 1, 'x:' ", {}},
        ParamCase{"insert into t values (:p, :P)", "insert into t values (?, ?)", {"p", "P"}},
        ParamCase{"select 'it''s :x', :y", "select 'it''s :x', ?", {"y"}},
        ParamCase{"select 'a\\':x', :y", "select 'a\\':x', ?", {"y"}},
        ParamCase{"select `a``:x`, :y", "select `a``:x`, ?", {"y"}},
        ParamCase{"select :größe", "select ?", {QString::fromUtf8("größe")}},
        ParamCase{"select 'unterminated :x", "select 'unterminated :x", {}},
        ParamCase{"select :", "select :", {}}));

// The lines are counted from 1 and pair up with the statements; an empty list leaves them
// unchecked.
struct SplitCase {
    const char *script;
    std::vector<QString> statements;
    std::vector<int> lines;
};

class SplitSqlScriptTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitSqlScriptTest, SplitsOnDelimitersOutsideQuotesAndComments)
{
    const SplitCase &c = GetParam();
    const std::vector<TScriptStatement> statements = SplitSqlScript(QString::fromUtf8(c.script));
    std::vector<QString> texts;
    std::vector<int> lines;
    for (const TScriptStatement &s : statements) {
        texts.push_back(s.Text);
        lines.push_back(s.Line);
    }
    EXPECT_EQ(texts, c.statements);
    if (!c.lines.empty()) {
        EXPECT_EQ(lines, c.lines);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitSqlScriptTest,
    ::testing::Values(
        SplitCase{"select 1;select 2", {"select 1", "select 2"}, {1, 1}},
        SplitCase{"select 1;;  ;\n\nselect 2;\n", {"select 1", "select 2"}, {1, 3}},
        SplitCase{"select ';' ; select \"a;b\"; select `c;d`", {"select ';'", "select \"a;b\"", "select `c;d`"}, {}},
        SplitCase{"select 1; -- c;\nselect 2", {"select 1", "-- c;\nselect 2"}, {1, 2}},
        SplitCase{"select 1 /* a;\nb; */ + 1; select 3", {"select 1 /* a;\nb; */ + 1", "select 3"}, {1, 2}},
        SplitCase{"/* only a comment */; -- another\n;", {}, {}},
        SplitCase{"select 'it''s; fine'; select 'x\\';y'", {"select 'it''s; fine'", "select 'x\\';y'"}, {}},
        SplitCase{"DELIMITER $$\ncreate procedure p() begin select 1; select 2; end$$\nDELIMITER ;\ncall p();",
                  {"create procedure p() begin select 1; select 2; end", "call p()"}, {2, 4}},
        SplitCase{"select 'unterminated; select 2", {"select 'unterminated; select 2"}, {1}},
        SplitCase{"", {}, {}}));

}  // namespace
