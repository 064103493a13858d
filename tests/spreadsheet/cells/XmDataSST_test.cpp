#include "spreadsheet/cells/XmDataSST.h"
#include "spreadsheet/cells/XLSMask.h"
#include "spreadsheet/cells/XmDataStyleSheet.h"

#include "frame/base/UException.h"

#include <gtest/gtest.h>

namespace {

TEST(SharedStrings, TextsBelow256AreKeptOneBytePerCharacter)
{
    struct Case {
        const char *utf8;
        bool oneByte;
    };
    const Case cases[] = {{"", true}, {"plain", true}, {"Café", true}, {"ÿ", true}, {"€ 5", false}, {"日本", false}, {"emoji 😀", false}};
    TXmDataSST sst;
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.utf8);
        for (const int index : {sst.AddText(text), sst.AddRich(text, {}), sst.FindOrAdd(text)}) {
            EXPECT_EQ(sst.IsOneByte(index), c.oneByte) << c.utf8;
            EXPECT_EQ(sst.GetItemText(index), text) << c.utf8;
        }
    }
}

TEST(SharedStrings, RawEntriesKeepTheReadersWidth)
{
    TXmDataSST sst;
    const uint8_t latin1[] = {'C', 'a', 'f', 0xE9};
    const char16_t wide[] = {u'a', u'€'};
    const int a = sst.AddRaw8(latin1, 4);
    const int b = sst.AddRaw16(wide, 2);
    EXPECT_EQ(sst.GetItemText(a), QStringLiteral("Café"));
    EXPECT_EQ(sst.GetItemText(b), QStringLiteral("a€"));
    // A cell text given directly finds the raw entry of the same characters.
    EXPECT_EQ(sst.FindOrAdd(QStringLiteral("Café")), a);
    EXPECT_EQ(sst.FindOrAdd(QStringLiteral("a€")), b);
}

TEST(SharedStrings, FindOrAddSharesPlainTextsOnlyAndCountsUses)
{
    TXmDataSST sst;
    const TXmFontRun runs[] = {{0, 1}, {2, 2}};
    const int rich = sst.AddRich(u"same", runs);
    const int first = sst.FindOrAdd(u"same");
    const int second = sst.FindOrAdd(u"same");
    EXPECT_NE(rich, first);
    EXPECT_EQ(first, second);
    const int otherCase = sst.FindOrAdd(u"Same");  // letter case matters
    EXPECT_NE(otherCase, first);
    EXPECT_EQ(otherCase, 2);
    sst.Reference(first);
    sst.Reference(first);
    EXPECT_EQ(sst.GetUseCount(first), 2);
    EXPECT_EQ(sst.GetRunCount(rich), 2);
    EXPECT_EQ(sst.GetRuns(rich)[1].FontIndex, 2);
    EXPECT_EQ(sst.GetRunCount(first), 0);
}

TEST(SharedStrings, TextsAreStoredAsGiven)
{
    // The Open XML reader decodes _xHHHH_ itself; the table must not escape it a second time.
    TXmDataSST sst;
    sst.SetIsBiff(false);
    const int index = sst.FindOrAdd(u"a_x0041_b");
    EXPECT_EQ(sst.GetItemText(index), QStringLiteral("a_x0041_b"));
}

TEST(SharedStrings, LongTextsAreKeptWhole)
{
    TXmDataSST sst;
    const QString text = QString(70000, QLatin1Char('a')) + QStringLiteral("€");
    const int index = sst.AddText(text);
    EXPECT_EQ(sst.GetItemLength(index), 70001);
    EXPECT_EQ(sst.GetItemText(index), text);
}

TEST(SharedStrings, IndexesOutsideTheTableRaise)
{
    TXmDataSST sst;
    sst.AddText(u"x");
    EXPECT_THROW(sst.GetItemText(1), Exception);
    EXPECT_THROW(sst.GetItemText(-1), Exception);
    EXPECT_THROW(sst.Reference(5), Exception);
    try {
        sst.GetItemText(sst.Count());
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Index out of range"));
    }
    sst.Clear();
    EXPECT_EQ(sst.Count(), 0);
    EXPECT_EQ(sst.FindOrAdd(u"x"), 0);
}

TEST(SharedStrings, ManyDistinctTextsStayFindable)
{
    TXmDataSST sst;
    for (int i = 0; i < 100000; ++i) ASSERT_EQ(sst.FindOrAdd(QString::number(i)), i);
    for (int i = 0; i < 100000; i += 997) EXPECT_EQ(sst.FindOrAdd(QString::number(i)), i);
    EXPECT_EQ(sst.Count(), 100000);
}

TEST(StyleSheet, BuiltInNumberFormatsAndDefaults)
{
    TXmDataStyleSheet styles;
    const TXmNumberFormats &formats = styles.NumberFormats();
    ASSERT_EQ(formats.Count(), 50);
    EXPECT_TRUE(formats.GetItems(0)->Format.isEmpty());
    EXPECT_EQ(formats.GetItems(14)->Format, QStringLiteral("m/d/yy"));
    EXPECT_EQ(formats.GetItems(13)->Format, QStringLiteral("# ?\?/?\?"));
    EXPECT_EQ(formats.GetItems(46)->Format, QStringLiteral("[h]:mm:ss"));
    EXPECT_EQ(formats.GetItems(49)->Format, QStringLiteral("@"));
    EXPECT_TRUE(formats.GetItems(5)->Format.isEmpty());
    ASSERT_EQ(styles.XFs().Count(), 1);
    EXPECT_EQ(styles.XFs().GetItems(0).NumberFormat, 0);
}

TEST(StyleSheet, FileFormatsReplaceOrExtendTheList)
{
    TXmDataStyleSheet styles;
    TXmNumberFormats &formats = styles.NumberFormats();
    formats.SetFormat(QStringLiteral("dd/mm/yyyy"), 14);
    EXPECT_EQ(formats.GetItems(14)->Format, QStringLiteral("dd/mm/yyyy"));
    EXPECT_TRUE(formats.GetItems(14)->DefinedByFile);
    formats.SetFormat(QStringLiteral("0.000"), 164);
    EXPECT_EQ(formats.Count(), 165);
    EXPECT_TRUE(formats.GetItems(100)->Format.isEmpty());
    EXPECT_EQ(formats.GetItems(164)->Format, QStringLiteral("0.000"));
    // Hostile ids are ignored instead of growing the list.
    formats.SetFormat(QStringLiteral("0"), 70000);
    formats.SetFormat(QStringLiteral("0"), -3);
    formats.SetFormat(QStringLiteral("0"), 2000000000);
    EXPECT_EQ(formats.Count(), 165);
    // A changed format is parsed again.
    EXPECT_EQ(formats.GetMask(164).MaskText(), QStringLiteral("0.000"));
    formats.SetFormat(QStringLiteral("0.0"), 164);
    EXPECT_EQ(formats.GetMask(164).MaskText(), QStringLiteral("0.0"));
    styles.Clear();
    EXPECT_EQ(formats.Count(), 50);
    EXPECT_EQ(formats.GetItems(14)->Format, QStringLiteral("m/d/yy"));
}

TEST(StyleSheet, NumberFormatOfDamagedXFsIsGeneral)
{
    TXmDataStyleSheet styles;
    TXmXF &xf = styles.XFs().Add();
    xf.NumberFormat = 999;
    EXPECT_EQ(styles.NumberFormatIdOfXF(1), 0);
    EXPECT_EQ(styles.NumberFormatIdOfXF(50), 0);
    EXPECT_EQ(styles.NumberFormatIdOfXF(-1), 0);
    styles.XFs().GetItems(1).NumberFormat = 14;
    EXPECT_EQ(styles.NumberFormatIdOfXF(1), 14);
}

}  // namespace

TEST(SharedStrings, TextsReadBeforeAndAfterTheEndOfAReadAreFound)
{
    // A reader hands texts over raw; lookups come after the read ends, and between reads.
    TXmDataSST sst;
    const QByteArray latin1 = QByteArrayLiteral("caf\xE9");
    const char16_t wide[] = u"\u20AC 5";
    ASSERT_EQ(sst.AddRaw8(reinterpret_cast<const uint8_t *>(latin1.constData()), int(latin1.size())), 0);
    ASSERT_EQ(sst.AddRaw16(wide, 3), 1);
    EXPECT_EQ(sst.FindOrAdd(QStringLiteral("early")), 2);
    ASSERT_EQ(sst.AddRaw8(reinterpret_cast<const uint8_t *>("late"), 4), 3);
    sst.EndRead();
    ASSERT_EQ(sst.AddRaw8(reinterpret_cast<const uint8_t *>("after"), 5), 4);
    EXPECT_EQ(sst.FindOrAdd(QString::fromLatin1(latin1)), 0);
    EXPECT_EQ(sst.FindOrAdd(QString::fromUtf16(wide, 3)), 1);
    EXPECT_EQ(sst.FindOrAdd(QStringLiteral("early")), 2);
    EXPECT_EQ(sst.FindOrAdd(QStringLiteral("late")), 3);
    EXPECT_EQ(sst.FindOrAdd(QStringLiteral("after")), 4);
    EXPECT_EQ(sst.FindOrAdd(QStringLiteral("new")), 5);
    sst.EndRead();
    EXPECT_EQ(sst.FindOrAdd(QStringLiteral("new")), 5);
    EXPECT_EQ(sst.Count(), 6);
}
