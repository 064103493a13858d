/*
 * Pins the text, time and version helpers to fixed inputs and results, mostly through tables of
 * cases that each test walks in a loop. A failed row is reported with its input and the loop goes
 * on, so one run shows every broken case. The tests share no state and can run in any order.
 * Results that depend on the clock are tested by passing the moment in.
 */
#include "frame/base/StrUtilsEx.h"
#include "frame/base/UStringUtil.h"
#include "frame/base/UVersionUtil.h"

#include <gtest/gtest.h>

namespace {

TEST(StringUtilTest, SplitText)
{
    const struct {
        const char *text, *delimiter;
        QStringList expected;
    } cases[] = {
        {"  a|b|  ", "|", {"a", "b", ""}},  // trimmed first, pieces not trimmed
        {"a | b", "|", {"a ", " b"}},
        {"", "|", {""}},
        {"   ", ",", {""}},
        {"abc", ",", {"abc"}},
        {",,", ",", {"", "", ""}},
        {"x;y", ";", {"x", "y"}},
    };
    for (const auto &c : cases) {
        // The list starts filled to show that the split replaces its content and does not append.
        // Empty text still gives one empty piece, not an empty list.
        QStringList list{"left over"};
        SplitText(QString::fromLatin1(c.text), QString::fromLatin1(c.delimiter), list);
        EXPECT_EQ(list, c.expected) << "'" << c.text << "'";
    }
}

TEST(StringUtilTest, DequoteAndUnquote)
{
    // The two differ when a quote lacks its partner: DequoteText leaves such text alone,
    // UnquoteText drops the stray quote. With six quotes, taking off the outer pair leaves four,
    // which halve to two; UnquoteText then turns those two into nothing.
    const struct {
        const char *text, *dequoted, *unquoted;
    } cases[] = {
        {"\"abc\"", "abc", "abc"},
        {"\"abc", "\"abc", "abc"},          // no closing quote: lone leading quote dropped
        {"abc\"", "abc\"", "abc"},          // lone trailing quote dropped
        {"\"\"", "", ""},
        {"\"", "", ""},
        {"\"a\"\"b\"", "a\"b", "a\"b"},     // doubled quote inside made single
        {"\"a\"tail", "a", "a"},            // what follows the closing quote is dropped
        {"plain", "plain", "plain"},
        {"", "", ""},
        {"\"\"\"\"", "\"", "\""},
        {"\"\"\"\"\"\"", "\"\"", ""},       // exactly two quotes after dequoting become empty
        {"a\"b", "a\"b", "a\"b"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(DequoteText(QString::fromLatin1(c.text), '"'), QString::fromLatin1(c.dequoted)) << c.text;
        EXPECT_EQ(UnquoteText(QString::fromLatin1(c.text), '"'), QString::fromLatin1(c.unquoted)) << c.text;
    }
}

TEST(StringUtilTest, SmallHelpers)
{
    EXPECT_EQ(CountSubText("aa", "aaaa"), 2);
    // Matches don't overlap: after the one at 0 the search goes on at 2, where a single letter is
    // left.
    EXPECT_EQ(CountSubText("aa", "aaa"), 1);
    EXPECT_EQ(CountSubText("", "abc"), 0);
    EXPECT_EQ(BytesToHexText(QByteArray("\x00\x0A\xFF", 3)), "000AFF");
    // The cut is at the first delimiter. Without one, TextAfter and TextBefore both give empty
    // text, not the whole.
    EXPECT_EQ(TextAfter("key=value=x", "="), "value=x");
    EXPECT_EQ(TextAfter("key", "="), "");
    EXPECT_EQ(TextBefore("key=value", "="), "key");
    EXPECT_EQ(TextBefore("key", "="), "");
    EXPECT_EQ(TextBetween("NumberInt(42)", "(", ")"), "42");
    EXPECT_EQ(PadLeftText("7", 3, '0'), "007");
    EXPECT_EQ(PadLeftText("1234", 3, '0'), "1234");
    // Each CR and each LF becomes its own blank, so CR LF gives two and the length stays the same.
    EXPECT_EQ(LineBreaksToBlanks("a\r\nb\rc\n"), "a  b c ");
    EXPECT_EQ(RightText("abcdef", 2), "ef");
    // A count beyond the length is allowed: RightText then gives the whole text and DropRightText
    // an empty one.
    EXPECT_EQ(RightText("ab", 5), "ab");
    EXPECT_EQ(DropRightText("abcdef", 2), "abcd");
    EXPECT_EQ(DropRightText("ab", 5), "");
    EXPECT_EQ(RemoveTrailingChar("path/", '/'), "path");
    EXPECT_EQ(RemoveTrailingChar("path//", '/'), "path/");
    EXPECT_EQ(RemoveTrailingChar("path", '/'), "path");
}

TEST(StringUtilTest, IsHexText)
{
    // Accepted are whole bytes in capital digits: "123" fails for its odd length, "ff" for its
    // case, "0x1F" for its prefix.
    const struct {
        const char *text;
        bool expected;
    } cases[] = {{"FF", true}, {"1A", true}, {"123", false}, {"ff", false}, {"", false}, {"G1", false}, {"0x1F", false}};
    for (const auto &c : cases) EXPECT_EQ(IsHexText(QString::fromLatin1(c.text)), c.expected) << c.text;
}

TEST(StringUtilTest, FormatElapsedMs)
{
    // Rounds to the nearest second before splitting, so the carry runs through: 59500 ms becomes
    // 60 s and shows as one minute. Hours don't wrap into days; 360000000 ms is 100 hours.
    const struct {
        qint64 ms;
        const char *expected;
    } cases[] = {{0, "00:00:00"},        {3723400, "01:02:03"}, {499, "00:00:00"},   {500, "00:00:01"},
                 {59499, "00:00:59"},    {59500, "00:01:00"},   {59999, "00:01:00"}, {3599600, "01:00:00"},
                 {360000000, "100:00:00"}};
    for (const auto &c : cases) EXPECT_EQ(FormatElapsedMs(c.ms), c.expected) << c.ms;
}

TEST(StringUtilTest, EstimateRemainingMs)
{
    // 25 of 100 took 1000 ms, or 40 ms each, so the other 75 need 3000 ms. With nothing done or no
    // total there is no rate to go by, and the result is 0.
    EXPECT_EQ(EstimateRemainingMs(25, 100, 1000), 3000);
    EXPECT_EQ(EstimateRemainingMs(100, 100, 1000), 0);
    EXPECT_EQ(EstimateRemainingMs(0, 100, 1000), 0);
    EXPECT_EQ(EstimateRemainingMs(10, 0, 1000), 0);
}

TEST(StringUtilTest, ReplaceDateTimeTags)
{
    const QDateTime now(QDate(2024, 2, 9), QTime(7, 5, 3));
    EXPECT_EQ(ReplaceDateTimeTags("out_#YYYY#-#mm#.log", now), "out_2024-02.log");
    // Letter case is ignored, so MM and mm both mean the month and minutes need their own tag, Mi.
    // Each tag brings both its hash signs, which is why neighbours show two in a row.
    EXPECT_EQ(ReplaceDateTimeTags("#yyyy##MM##dd#_#hh##Mi##SS#_#yyyy#", now), "20240209_070503_2024");
    EXPECT_EQ(ReplaceDateTimeTags("no tags", now), "no tags");
    EXPECT_EQ(ReplaceDateTimeTags("#unknown#", now), "#unknown#");
}

TEST(StringUtilTest, FastStringReplace)
{
    // Without rfReplaceAll only the first match changes. Text just put in is not searched again,
    // or turning "-" into "--" would never end. An empty search text leaves the input as it is.
    const struct {
        const char *text, *oldText, *newText;
        int flags;
        const char *expected;
    } cases[] = {
        {"a-b-c", "-", "+", rfReplaceAll, "a+b+c"},
        {"a-b-c", "-", "+", 0, "a+b-c"},
        {"a-b-c", "-", "--", rfReplaceAll, "a--b--c"},
        {"aXbxc", "x", "", rfReplaceAll, "aXbc"},
        {"aXbxc", "x", "", rfReplaceAll | rfIgnoreCase, "abc"},
        {"aaaa", "aa", "b", rfReplaceAll, "bb"},
        {"", "a", "b", rfReplaceAll, ""},
        {"abc", "", "x", rfReplaceAll, "abc"},
        {"abc", "z", "x", rfReplaceAll, "abc"},
        {"1.000,5", ".", "", rfReplaceAll, "1000,5"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FastStringReplace(c.text, c.oldText, c.newText, c.flags), QString::fromLatin1(c.expected)) << c.text;
    // Ignoring case does not make ß equal to SS, so the second word stays.
    EXPECT_EQ(FastStringReplace(QStringLiteral("Straße STRASSE"), "straße", "x", rfReplaceAll | rfIgnoreCase), "x STRASSE");
}

TEST(VersionUtilTest, SplitVersionText)
{
    // The last piece goes to Build, so "1.2" gives Major 1 and Build 2, with x for the two
    // between. For empty text Build is empty while the others are x.
    const struct {
        const char *text, *major, *minor, *release, *build;
    } cases[] = {{"3.7.0.12", "3", "7", "0", "12"},
                 {"1.0.0.0", "1", "0", "0", "0"},
                 {"1.2", "1", "x", "x", "2"},
                 {"", "x", "x", "x", ""},
                 {"x.x.x.x", "x", "x", "x", "x"}};
    for (const auto &c : cases) {
        const TVersionParts parts = SplitVersionText(c.text);
        EXPECT_EQ(parts.Major, c.major) << c.text;
        EXPECT_EQ(parts.Minor, c.minor) << c.text;
        EXPECT_EQ(parts.Release, c.release) << c.text;
        EXPECT_EQ(parts.Build, c.build) << c.text;
    }
}

TEST(VersionUtilTest, OwnVersionIsCompiledIn)
{
    EXPECT_EQ(GetAppFileVersionText().count('.'), 3);
    EXPECT_TRUE(GetAppFileVersionText().startsWith(RONDELO_VERSION));
    // A file without version details gives x in each place, not an empty text or an error.
    EXPECT_EQ(GetFileVersionText("/bin/sh"), "x.x.x.x");
    EXPECT_EQ(GetFileMajorMinorVersion("/bin/sh"), "x.x");
}

}  // namespace
