/*
 * Checks small helpers for checksums, one-based character search, splitting, recognising a ZIP
 * stream and testing whether a text fits one byte per character.
 */
#include "spreadsheet/cells/XLSUtils.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {

TEST(XLSUtils, Crc32WithoutFinalInversion)
{
    // The standard check value of CRC-32 over "123456789" is 0xCBF43926 after the final inversion.
    EXPECT_EQ(XLSCrc32("123456789", 9), ~0xCBF43926u);
    EXPECT_EQ(XLSCrc32("", 0), 0xFFFFFFFFu);
    // A negative length counts as empty and leaves the starting value.
    EXPECT_EQ(XLSCrc32("x", -5), 0xFFFFFFFFu);
}

TEST(XLSUtils, CharacterPositionsAndSplitting)
{
    // Positions count from 1, yet a missing character gives -1, not 0.
    EXPECT_EQ(CPos(QLatin1Char('b'), u"abcb"), 2);
    EXPECT_EQ(CRPos(QLatin1Char('b'), u"abcb"), 4);
    EXPECT_EQ(CPos(QLatin1Char('z'), u"abc"), -1);
    QString text = QStringLiteral("key=value=x");
    QString head;
    // Only the first separator splits; without one, the whole text moves to the head.
    SplitAtChar(QLatin1Char('='), text, head);
    EXPECT_EQ(head, QStringLiteral("key"));
    EXPECT_EQ(text, QStringLiteral("value=x"));
    text = QStringLiteral("plain");
    SplitAtChar(QLatin1Char('='), text, head);
    EXPECT_EQ(head, QStringLiteral("plain"));
    EXPECT_TRUE(text.isEmpty());
}

TEST(XLSUtils, ZipSignatureLeavesTheStreamWhereItWas)
{
    QByteArray zip("PK\x03\x04rest", 8);
    QBuffer buffer(&zip);
    buffer.open(QIODevice::ReadOnly);
    EXPECT_TRUE(IsZipStream(buffer));
    EXPECT_EQ(buffer.pos(), 0);
    // Two bytes are fewer than the signature's four; the position must still be restored.
    QByteArray shortData("PK");
    QBuffer other(&shortData);
    other.open(QIODevice::ReadOnly);
    EXPECT_FALSE(IsZipStream(other));
    EXPECT_EQ(other.pos(), 0);
}

TEST(XLSUtils, EightBitTexts)
{
    EXPECT_TRUE(Is8BitText(u"Café ÿ"));
    EXPECT_FALSE(Is8BitText(u"€"));
    EXPECT_TRUE(Is8BitText(u""));
}

}  // namespace
