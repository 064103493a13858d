// Saved passwords move between machines and program versions, so their scrambling must match the
// published DES and MD5 exactly. The expected values are computed here with OpenSSL, never with the
// code under test.
#include "mysql/DESUnit.h"
#include "mysql/MD5Unit.h"
#include "frame/base/UException.h"
#include "mysql/UCryptUtil.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <openssl/des.h>
#include <openssl/md5.h>

namespace {

// The expected scrambled text is built in steps: a password becomes bytes, the bytes are padded to
// whole blocks, and the blocks are encrypted with DES in ECB mode under a key cut from an MD5 hex
// text. The tests check the single DES block and the MD5 text first, then the password functions
// that rest on them, so the first failing test shows the layer at fault. The last ones cover
// malformed input and the stored form, whose flag tells how the text must be read back.
QByteArray OpenSslDesEcb(const QByteArray &plain, const QByteArray &key8)
{
    DES_cblock key;
    memcpy(key, key8.constData(), 8);
    DES_key_schedule schedule;
    // The unchecked call accepts any eight bytes. Random keys and keys made of hex digits seldom
    // have the odd parity that a checked call would demand.
    DES_set_key_unchecked(&key, &schedule);
    QByteArray out(plain.size(), '\0');
    for (int i = 0; i + 8 <= plain.size(); i += 8) {
        DES_cblock in, result;
        memcpy(in, plain.constData() + i, 8);
        DES_ecb_encrypt(&in, &result, &schedule, DES_ENCRYPT);
        memcpy(out.data() + i, result, 8);
    }
    return out;
}

// The key as the scrambling derives it: MD5 of the pass phrase's first five UTF-16LE bytes, its hex
// text in capitals, the first eight digits as ASCII bytes.
QByteArray IndependentPasswordKey()
{
    // The pass phrase is cut by bytes, not characters: five bytes reach only the low half of the
    // third character, so later characters have no influence.
    const unsigned char phrase[5] = {'7', 0, '3', 0, '9'};
    unsigned char digest[16];
    MD5(phrase, sizeof phrase, digest);
    return QByteArray(reinterpret_cast<const char *>(digest), 16).toHex().toUpper().left(8);
}

// Keeps the low byte of each character, so it fits only passwords within Latin-1. Zero bytes fill
// the last block: "secret7" gets one, "8chars!!" none, and an empty password stays empty.
QString IndependentScramble(const QString &password)
{
    QByteArray bytes;
    for (const QChar c : password) bytes.append(static_cast<char>(c.unicode() & 0xFF));
    while (bytes.size() % 8) bytes.append('\0');
    return QString::fromLatin1(OpenSslDesEcb(bytes, IndependentPasswordKey()).toHex().toUpper());
}

TEST(DESUnit, BlocksMatchOpenSsl)
{
    // The fixed seed repeats the same keys and blocks in each run, so a reported round can be
    // reproduced.
    QRandomGenerator random(20240229);
    for (int round = 0; round < 300; ++round) {
        TDESBlock key{}, block{};
        for (auto &b : key) b = static_cast<uint8_t>(random.bounded(256));
        for (auto &b : block) b = static_cast<uint8_t>(random.bounded(256));
        const QByteArray keyBytes(reinterpret_cast<const char *>(key.data()), 8);
        const QByteArray blockBytes(reinterpret_cast<const char *>(block.data()), 8);
        const TDESBlock cipher = DESEncryptBlock(block, key);
        ASSERT_EQ(QByteArray(reinterpret_cast<const char *>(cipher.data()), 8), OpenSslDesEcb(blockBytes, keyBytes)) << round;
        ASSERT_EQ(DESDecryptBlock(cipher, key), block) << round;
    }
}

TEST(MD5Unit, HashesOnlyTheFirstLengthBytesOfUtf16)
{
    EXPECT_EQ(MD5Hex(QStringLiteral("73918")).left(8), QString::fromLatin1(IndependentPasswordKey()));
    unsigned char digest[16];
    MD5(reinterpret_cast<const unsigned char *>(""), 0, digest);
    EXPECT_EQ(MD5Hex(QString()), QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), 16).toHex().toUpper()));
}

TEST(CryptUtil, ScramblesLikeThePublishedAlgorithms)
{
    // The lengths 1, 7, 8, 9 and 16 lie on both sides of the block borders.
    const QString passwords[] = {QStringLiteral("a"),        QStringLiteral("secret7"),   QStringLiteral("8chars!!"),
                                 QStringLiteral("9chars!!!"), QStringLiteral("Grüße-ÿ"), QStringLiteral("sixteen-chars-xx"),
                                 QStringLiteral("with space and \"quote\"")};
    for (const QString &password : passwords) {
        const QString scrambled = EncryptPassword(password);
        EXPECT_EQ(scrambled, IndependentScramble(password)) << password.toStdString();
        // Each started block gives 16 hex digits: nine characters make (9 + 7) / 8 = 2 blocks and
        // so 32 digits.
        EXPECT_EQ(scrambled.size(), ((password.size() + 7) / 8) * 16) << password.toStdString();
        EXPECT_EQ(DecryptPassword(scrambled), password) << password.toStdString();
    }
    EXPECT_EQ(EncryptPassword(QString()), QString());
    EXPECT_EQ(DecryptPassword(QString()), QString());
}

TEST(CryptUtil, DecryptEdgeCases)
{
    const QString scrambled = EncryptPassword(QStringLiteral("8chars!!"));
    EXPECT_EQ(DecryptPassword(scrambled + u'F'), QStringLiteral("8chars!!")) << "a last unpaired digit is ignored";
    EXPECT_EQ(DecryptPassword(scrambled.toLower()), QStringLiteral("8chars!!"));
    EXPECT_EQ(DecryptPassword(scrambled + QStringLiteral("00")), QStringLiteral("8chars!!")) << "a partial block is dropped";
    try {
        DecryptPassword(QStringLiteral("zz"));
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Error: not a Hex String"));
    }
    try {
        // A closing NUL could not be told from the zero padding when the password is read back, so
        // it is refused.
        EncryptPassword(QStringLiteral("abc") + QChar(0));
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Error: the last char is NULL char."));
    }
    EXPECT_EQ(HexToInt(QStringLiteral("fF")), 255);
}

TEST(CryptUtil, PasswordsBeyondLatin1ReadBackExactly)
{
    struct Case {
        QString password;
        int flag;
    };
    // The flag depends on the widest character: "ÿ", U+00FF, still fits one byte, while Cyrillic
    // letters and the surrogate pair of U+1F511 need the UTF-8 form.
    const Case cases[] = {{QStringLiteral("plain"), PasswordScrambled},
                          {QStringLiteral("ÿé"), PasswordScrambled},
                          {QStringLiteral("пароль"), PasswordScrambledUtf8},
                          {QStringLiteral("key\U0001F511"), PasswordScrambledUtf8},
                          {QString(), PasswordScrambled}};
    for (const Case &c : cases) {
        const TStoredPassword stored = ScramblePasswordForStore(c.password);
        EXPECT_EQ(stored.Flag, c.flag) << c.password.toStdString();
        EXPECT_EQ(UnscrambleStoredPassword(stored.Text, stored.Flag), c.password) << c.password.toStdString();
        if (c.flag == PasswordScrambled) {
            EXPECT_EQ(stored.Text, EncryptPassword(c.password));
        }
    }
    // This text is not hex, so it comes back only if the flag keeps it from being decoded.
    EXPECT_EQ(UnscrambleStoredPassword(QStringLiteral("not scrambled"), PasswordNotScrambled), QStringLiteral("not scrambled"));
}

}  // namespace

#pragma GCC diagnostic pop
