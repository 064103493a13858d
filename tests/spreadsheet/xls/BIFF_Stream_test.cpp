// The workbook stream: how a file's version is found, the BIFF value decoders, RC4 and the
// decryption of a stream by offset.
#include "spreadsheet/xls/BIFF_Stream.h"
#include "spreadsheet/xls/BIFF_Utils.h"

#include "CfbBuilder.h"
#include "Rc4TestCrypt.h"

#include <gtest/gtest.h>
#include <cmath>

// Feeds small hand-built byte arrays to TXLSStream and to the free decoding functions, and
// compares the results with expected values. The stream tests open their bytes in memory, so no
// workbook on disk is needed, and compound files are assembled by compoundWith. In the encryption
// tests a password is first turned into a header payload, which is parsed and handed to
// SetPassword on an opened stream. Only after that succeeds does Decrypt have a key to work with.
struct VersionCase {
    const char *what;
    QByteArray content;
    // 0 means the bytes were not recognised as a workbook, which OpenMemory reports by its result
    // and not by throwing.
    int version;
};

class StreamVersion : public ::testing::TestWithParam<VersionCase> {};

TEST_P(StreamVersion, OpenReportsTheVersion)
{
    TXLSStream s;
    EXPECT_EQ(s.OpenMemory(GetParam().content), GetParam().version) << GetParam().what;
}

// Each named stream gets the same 12 bytes, so a different version for "Book" and "Workbook" can
// come only from the stream name. The length is passed explicitly because the bytes contain zeros,
// which would otherwise end the string early.
static QByteArray compoundWith(std::initializer_list<const char *> names)
{
    cfbtest::CfbBuilder b;
    for (const char *n : names) b.add(QString::fromLatin1(n), QByteArray("\x09\x08\x08\x00\x00\x05\x05\x00\x00\x00\x00\x00", 12));
    return b.build();
}

// In the last case "Book" is added first and the other name is in capitals, yet 6 is expected:
// Workbook wins over Book, whatever the order or letter case. Tests are named by index because
// GoogleTest does not accept the spaces in the descriptions.
INSTANTIATE_TEST_SUITE_P(
    Versions, StreamVersion,
    ::testing::Values(VersionCase{"raw BIFF2", QByteArray("\x09\x00\x04\x00\x00\x00\x10\x00", 8), 2},
                      VersionCase{"raw BIFF3", QByteArray("\x09\x02\x06\x00\x00\x00\x10\x00", 8), 3},
                      VersionCase{"raw BIFF4", QByteArray("\x09\x04\x06\x00\x00\x00\x10\x00", 8), 4},
                      VersionCase{"BIFF8 BOF outside a compound file", QByteArray("\x09\x08\x10\x00\x00\x06", 6), 0},
                      VersionCase{"zip file", QByteArray("PK\x03\x04 and more", 14), 0},
                      VersionCase{"empty file", QByteArray(), 0},
                      VersionCase{"compound file with Book", compoundWith({"Book"}), 5},
                      VersionCase{"compound file with Workbook", compoundWith({"Workbook"}), 6},
                      VersionCase{"compound file with both", compoundWith({"Book", "WORKBOOK"}), 6}),
    [](const auto &info) { return "Case" + std::to_string(info.index); });

TEST(StreamOpen, CompoundFileWithoutWorkbookStreamIsRefused)
{
    TXLSStream s;
    // FAIL returns from the test at once, so the second open below runs only if the first threw
    // the expected error. The handler for the encrypted package comes first so that a more general
    // handler cannot take that exception.
    try {
        s.OpenMemory(compoundWith({"SummaryInformation"}));
        FAIL() << "no error";
    } catch (const EXLSEncryptedPackage &) {
        FAIL() << "taken for an encrypted package";
    } catch (const EXLSStreamError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("The file is not an Excel workbook"));
    }
    // The same stream object is used again after a failed open, so a refused file must not block
    // the next one.
    EXPECT_THROW(s.OpenMemory(compoundWith({"EncryptedInfo", "EncryptedPackage"})), EXLSEncryptedPackage);
}

TEST(StreamRecords, HeadersAndPeekStopShortOfTheEnd)
{
    TXLSStream s;
    // One complete record, a four-byte header and two data bytes, followed by three bytes that are
    // too few for another header. Numbers are little-endian, so 09 02 reads as 0x0209.
    s.OpenMemory(QByteArray("\x09\x02\x02\x00\xAA\xBB\x0A\x00\x00", 9));
    TBIFFHeader h;
    EXPECT_EQ(s.PeekRecordId(), 0x0209);
    EXPECT_EQ(s.PeekRecordLength(), 2);
    ASSERT_TRUE(s.ReadHeader(h));
    EXPECT_EQ(h.RecId, 0x0209);
    char buf[4];
    EXPECT_EQ(s.Read(buf, 4), 4);  // a read past the record is the caller's affair, not past the data
    // Four header bytes and four read bytes leave one of the nine. Peeking then gives 0 and
    // ReadHeader gives false.
    EXPECT_EQ(s.Remaining(), 1);
    EXPECT_EQ(s.PeekRecordId(), 0);
    EXPECT_FALSE(s.ReadHeader(h));
}

TEST(BiffValues, DecodeRK)
{
    // Bit 0 divides by 100 and bit 1 marks a signed 30-bit integer; otherwise the value holds the
    // top bits of a double. For example, 403 has both bits set: 403 >> 2 is 100, and 100 / 100 is
    // 1. 0xFFFFFFFE must keep its sign when shifted to give -1.
    struct { uint32_t rk; double value; } cases[] = {
        {2, 0}, {10, 2}, {403, 1}, {1072693248, 1.0}, {1072693249, 0.01},
        {0xFFFFFFFE, -1}, {0xFFFFFFFF, -0.01}, {0x3FF80000, 1.5}, {0xC0000000u | 0x0, -2.0}};
    for (const auto &c : cases) EXPECT_DOUBLE_EQ(DecodeRK(c.rk), c.value) << c.rk;
}

TEST(BiffValues, ErrorCodes)
{
    // The last two codes are outside the known set and must give errUnknown with a placeholder
    // text.
    struct { uint8_t code; TXmCellError error; const char *text; } cases[] = {
        {0x00, errNull, "#NULL!"}, {0x07, errDiv0, "#DIV/0!"}, {0x0F, errValue, "#VALUE!"}, {0x17, errRef, "#REF!"},
        {0x1D, errName, "#NAME?"}, {0x24, errNum, "#NUM!"}, {0x2A, errNA, "#N/A"}, {0x2B, errUnknown, "#???"},
        {0xFF, errUnknown, "#???"}};
    for (const auto &c : cases) {
        // The cast makes a failure print the code as a number, since uint8_t would be printed as a
        // character.
        EXPECT_EQ(ErrorCodeToCellError(c.code), c.error) << int(c.code);
        EXPECT_EQ(ErrorCodeToText(c.code), QLatin1String(c.text)) << int(c.code);
    }
}

TEST(BiffValues, CodePageTexts)
{
    // The 1200 case expects three characters from three bytes, so Decode must not read them as
    // UTF-16 pairs.
    struct { int codePage; QByteArray bytes; QString text; bool known; } cases[] = {
        {1252, QByteArray("Caf\xE9 \x80", 6), QStringLiteral("Café €"), true},
        {1251, QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2", 6), QStringLiteral("Привет"), true},
        {1250, QByteArray("\x8A\xE8", 2), QStringLiteral("Šč"), true},
        {932, QByteArray("\x93\xFA\x96\x7B", 4), QStringLiteral("日本"), true},
        {10000, QByteArray("\x8E", 1), QStringLiteral("é"), true},
        {12345, QByteArray("\xE9", 1), QStringLiteral("é"), false},  // unknown: stays Windows-1252
        {1200, QByteArray("abc", 3), QStringLiteral("abc"), true},
    };
    for (const auto &c : cases) {
        // A new object per case, so the fallback for an unknown page is the initial setting and
        // not the page of the case before.
        TBiffCodePage cp;
        EXPECT_EQ(cp.SetCodePage(c.codePage), c.known) << c.codePage;
        EXPECT_EQ(cp.Decode(c.bytes.constData(), int(c.bytes.size())), c.text) << c.codePage;
    }
}

TEST(RC4, KnownAnswers)
{
    struct { const char *key, *plain, *cipherHex; } cases[] = {
        {"Key", "Plaintext", "bbf316e8d940af0ad3"},
        {"Wiki", "pedia", "1021bf0420"},
        {"Secret", "Attack at dawn", "4543cb48deea40ac797757fb1333"}};
    for (const auto &c : cases) {
        // RC4 changes its key state as it produces output, so each case needs a freshly
        // initialised key.
        TRC4Key key;
        RC4Init(key, reinterpret_cast<const uint8_t *>(c.key), int(strlen(c.key)));
        QByteArray data(c.plain);
        RC4Crypt(key, reinterpret_cast<uint8_t *>(data.data()), data.size());
        EXPECT_EQ(data.toHex(), QByteArray(c.cipherHex)) << c.key;
    }
}

TEST(RC4, PasswordVerification)
{
    const QByteArray salt = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    const QByteArray verifier = QByteArray::fromHex("0f1e2d3c4b5a69788796a5b4c3d2e1f0");
    // Passwords are case-sensitive, as the second case shows. In the last one both strings begin
    // with the same 31 characters and so must match.
    struct { QString written, tried; bool fits; } cases[] = {
        {QStringLiteral("VelvetSweatshop"), QStringLiteral("VelvetSweatshop"), true},
        {QStringLiteral("VelvetSweatshop"), QStringLiteral("velvetsweatshop"), false},
        {QStringLiteral("secret"), QStringLiteral("VelvetSweatshop"), false},
        // Only the first 31 characters of a password count.
        {QString(40, QChar('x')), QString(31, QChar('x')) + QStringLiteral("different"), true},
    };
    for (const auto &c : cases) {
        const QByteArray payload = rc4test::filePassPayload(c.written, salt, verifier);
        TRC4EncryptionHeader header;
        ASSERT_TRUE(header.Parse(payload.constData(), int(payload.size())));
        TXLSStream s;
        s.OpenMemory(QByteArray("\x09\x04\x06\x00", 4));
        EXPECT_EQ(s.SetPassword(header, c.tried), c.fits) << c.written.toStdString() << " / " << c.tried.toStdString();
        // A refused password must leave the stream marked as not encrypted.
        EXPECT_EQ(s.Encrypted(), c.fits);
    }
    TRC4EncryptionHeader header;
    // Two bytes are too short for a header, and Parse has to report that by returning false.
    EXPECT_FALSE(header.Parse("\x01\x00", 2));
}

TEST(RC4, DecryptionFollowsTheStreamOffset)
{
    const QByteArray salt = QByteArray::fromHex("a0a1a2a3a4a5a6a7a8a9aaabacadaeaf");
    const QByteArray verifier(16, 'v');
    QByteArray plain(5000, '\0');
    // Since 7 * 1024 is a multiple of 256, i * 7 alone would repeat in every 1024-byte block.
    // Adding i / 1024 makes blocks differ: byte 0 is 0 and byte 1024 is 1, so a mixed-up block
    // shows.
    for (int i = 0; i < plain.size(); ++i) plain[i] = char(i * 7 + i / 1024);
    QByteArray cipher = plain;
    // RC4 encrypts and decrypts with the same operation, so applying it from offset 0 to the plain
    // bytes gives the cipher text.
    rc4test::cryptRange(cipher, 0, cipher.size(), rc4test::hfinal(QStringLiteral("VelvetSweatshop"), salt));

    const QByteArray payload = rc4test::filePassPayload(QStringLiteral("VelvetSweatshop"), salt, verifier);
    TRC4EncryptionHeader header;
    header.Parse(payload.constData(), int(payload.size()));
    TXLSStream s;
    s.OpenMemory(QByteArray("\x09\x04", 2) + cipher);
    ASSERT_TRUE(s.SetPassword(header, QStringLiteral("VelvetSweatshop")));
    // Spans across block borders, forwards and backwards, as a reader that jumps would read.
    struct { qint64 offset, count; } spans[] = {{1000, 100}, {0, 10}, {1023, 2}, {3000, 2100}, {1024, 1}, {2047, 1025}, {10, 4990}};
    for (const auto &span : spans) {
        // The span at 3000 asks for 2100 bytes but only 2000 are left, so it is cut to the end of
        // the data.
        const qint64 count = qMin<qint64>(span.count, plain.size() - span.offset);
        // mid makes a separate array, so decrypting in place leaves cipher intact for the
        // overlapping spans that follow.
        QByteArray buf = cipher.mid(span.offset, count);
        // The offset selects the block key and the position in its key stream. Reading 2 bytes at
        // 1023 takes the last byte of one block and the first of the next, so the key must change
        // in between.
        s.Decrypt(reinterpret_cast<uint8_t *>(buf.data()), buf.size(), span.offset);
        EXPECT_EQ(buf, plain.mid(span.offset, count)) << span.offset << "+" << span.count;
    }
}
