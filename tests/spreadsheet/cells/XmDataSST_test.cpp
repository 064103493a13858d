/*
 * Exercises the shared string table and the style sheet of a workbook. Texts enter the table
 * through several adders, get consecutive indexes, and are read back with their length, width and
 * font runs; FindOrAdd is the route that reuses an equal plain text. Readers use the raw adders
 * and call EndRead when done, after which lookups and further additions must still work. The style
 * part covers number formats listed by id and the XFs that refer to them, including ids that lie
 * outside the list.
 */
#include "spreadsheet/cells/XmDataSST.h"
#include "spreadsheet/cells/XLSMask.h"
#include "spreadsheet/cells/XmDataStyleSheet.h"

#include "frame/base/UException.h"

#include <gtest/gtest.h>

namespace {

// One byte holds codes up to 0xFF, so "ÿ" is the last character that fits; a single one above it,
// such as "€", makes the whole text wide.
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
        // Each of the three adders has to choose the width itself, so all are checked with the
        // same text.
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
    // The rich entry takes index 0 and must not be handed out for the plain text of the same
    // characters, which would give a cell fonts it never had. The plain "same" therefore gets 1
    // and "Same" gets 2.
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
    // Only Reference counts a use: the two FindOrAdd calls above add nothing.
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
    // Decoding the escape here would turn the text into "aAb".
    const int index = sst.FindOrAdd(u"a_x0041_b");
    EXPECT_EQ(sst.GetItemText(index), QStringLiteral("a_x0041_b"));
}

TEST(SharedStrings, LongTextsAreKeptWhole)
{
    TXmDataSST sst;
    // The only wide character stands last, so the width check must read to the end. The length is
    // past 65535; a 16-bit count would wrap to 4465.
    const QString text = QString(70000, QLatin1Char('a')) + QStringLiteral("€");
    const int index = sst.AddText(text);
    EXPECT_EQ(sst.GetItemLength(index), 70001);
    EXPECT_EQ(sst.GetItemText(index), text);
}

// Valid indexes run from 0 to Count() - 1, for reading and for Reference alike.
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
    // Clear starts the numbering again, so the next text gets index 0.
    sst.Clear();
    EXPECT_EQ(sst.Count(), 0);
    EXPECT_EQ(sst.FindOrAdd(u"x"), 0);
}

TEST(SharedStrings, ManyDistinctTextsStayFindable)
{
    TXmDataSST sst;
    // ASSERT stops at the first wrong index, since the rest would be off as well.
    for (int i = 0; i < 100000; ++i) ASSERT_EQ(sst.FindOrAdd(QString::number(i)), i);
    // Looking up known texts must not add entries, which the count below confirms.
    for (int i = 0; i < 100000; i += 997) EXPECT_EQ(sst.FindOrAdd(QString::number(i)), i);
    EXPECT_EQ(sst.Count(), 100000);
}

TEST(StyleSheet, BuiltInNumberFormatsAndDefaults)
{
    TXmDataStyleSheet styles;
    const TXmNumberFormats &formats = styles.NumberFormats();
    // The list holds ids 0 to 49 from the start. An id without a built-in format, such as 5, has
    // an entry with an empty text, so a position in the list is always the id.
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
    // Setting id 164 extends the list from 50 to 165 entries, and the ids skipped on the way get
    // empty formats.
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
    // The reference taken at the start is used again after Clear, so the list must be reset in
    // place and not replaced by a new object.
    styles.Clear();
    EXPECT_EQ(formats.Count(), 50);
    EXPECT_EQ(formats.GetItems(14)->Format, QStringLiteral("m/d/yy"));
}

TEST(StyleSheet, NumberFormatOfDamagedXFsIsGeneral)
{
    TXmDataStyleSheet styles;
    // The sheet starts with one XF, so the added one has index 1. Its format 999 is past the list
    // of 50, and both this and an XF index out of range must end at id 0.
    TXmXF &xf = styles.XFs().Add();
    xf.NumberFormat = 999;
    EXPECT_EQ(styles.NumberFormatIdOfXF(1), 0);
    EXPECT_EQ(styles.NumberFormatIdOfXF(50), 0);
    EXPECT_EQ(styles.NumberFormatIdOfXF(-1), 0);
    // With a valid id the same XF returns 14, so the 0 before came from the range check.
    styles.XFs().GetItems(1).NumberFormat = 14;
    EXPECT_EQ(styles.NumberFormatIdOfXF(1), 14);
}

}  // namespace

// Raw entries and lookups alternate, so FindOrAdd has to know of raw texts added since the
// previous lookup: "late" comes after "early" was looked up, and "after" comes once the read has
// ended.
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
    // Ending a read again must neither lose nor duplicate entries: the four raw texts plus "early"
    // and "new" make six.
    sst.EndRead();
    EXPECT_EQ(sst.FindOrAdd(QStringLiteral("new")), 5);
    EXPECT_EQ(sst.Count(), 6);
}

namespace {

// A text of `length` characters made from its index, so every entry differs from its neighbours.
QString MadeText(int index, int length, bool wide)
{
    // The memory starts unset, so the loop has to write each character. The wide alphabet begins
    // at 0x3041, above the one-byte range, while the other stays within "a" to "z".
    QString text(length, Qt::Uninitialized);
    for (int i = 0; i < length; ++i) text[i] = QChar(char16_t((wide ? 0x3041 : 'a') + (index + i) % 26));
    return text;
}

}  // namespace

TEST(SharedStrings, TextsAcrossTheStorageChunksReadBackEqual)
{
    // The store's memory grows in chunks (small ones first, then huge pages) and texts above a
    // size get memory of their own: every entry must read back whole wherever it landed, with its
    // runs, however the lengths fall against the chunk edges.
    struct Case {
        const char *name;
        int count;
        int minLength;
        int maxLength;  // lengths cycle from min to max
        bool wide;
        bool rich;
    };
    const Case cases[] = {
        {"many short one-byte texts past several chunks", 300000, 0, 40, false, false},
        {"short UTF-16 texts with runs", 40000, 1, 30, true, true},
        {"texts near a quarter of a huge page", 12, 260000, 262200, false, false},
        {"texts of a whole huge page and more", 3, 1048570, 1048580, true, false},
        {"odd lengths whose runs follow unaligned text", 5000, 1, 7, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TXmDataSST sst;
        std::vector<int> lengths;
        const TXmFontRun runs[] = {{0, 3}, {1, 5}, {2, 7}};
        const int span = c.maxLength - c.minLength + 1;
        for (int i = 0; i < c.count; ++i) {
            const int length = c.minLength + i % span;
            const QString text = MadeText(i, length, c.wide);
            // Run counts cycle through 1, 2, 3 and 0, so entries without runs lie between entries
            // with them.
            const std::span<const TXmFontRun> its(runs, size_t(i % 4 == 3 ? 0 : i % 4 + 1));
            ASSERT_EQ(c.rich ? sst.AddRich(text, its) : sst.AddUnshared(text), i);
            lengths.push_back(length);
        }
        ASSERT_EQ(sst.Count(), c.count);
        // Reading back starts only after all entries are in, so damage done to an early entry by
        // later growth shows up.
        for (int i = 0; i < c.count; ++i) {
            ASSERT_EQ(sst.GetItemLength(i), lengths[size_t(i)]) << i;
            ASSERT_EQ(sst.GetItemText(i), MadeText(i, lengths[size_t(i)], c.wide)) << i;
            // An empty text has no character above 0xFF and counts as one-byte in either alphabet.
            ASSERT_EQ(sst.IsOneByte(i), !c.wide || lengths[size_t(i)] == 0) << i;
            const int runCount = c.rich ? (i % 4 == 3 ? 0 : i % 4 + 1) : 0;
            ASSERT_EQ(sst.GetRunCount(i), runCount) << i;
            for (int r = 0; r < runCount; ++r) ASSERT_EQ(sst.GetRuns(i)[size_t(r)].FontIndex, runs[r].FontIndex) << i;
        }
        // Texts added unshared are never found; a text added to be found is, among all of them.
        EXPECT_EQ(sst.FindOrAdd(MadeText(0, lengths[0], c.wide)), c.count);
        EXPECT_EQ(sst.FindOrAdd(MadeText(0, lengths[0], c.wide)), c.count);
    }
}

TEST(SharedStrings, ATextPastTheLengthLimitIsRefusedBeforeItIsStored)
{
    TXmDataSST sst;
    const uint8_t byte = 'x';
    const char16_t wide = u'x';
    // The length is checked before the bytes are read or memory is taken for them.
    EXPECT_THROW(sst.AddRaw8(&byte, INT32_MAX / 2 + 1), Exception);
    EXPECT_THROW(sst.AddRaw16(&wide, INT32_MAX), Exception);
    EXPECT_THROW(sst.AddRaw8(&byte, -1), Exception);
    // A refused text leaves no entry behind, so the next valid one gets index 0.
    EXPECT_EQ(sst.Count(), 0);
    EXPECT_EQ(sst.AddRaw8(&byte, 1), 0);
    EXPECT_EQ(sst.GetItemText(0), QStringLiteral("x"));
}
