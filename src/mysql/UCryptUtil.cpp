/*
 * Scrambles passwords to hexadecimal DES text and back under one fixed key, with a flag that tells
 * the reader how to turn the bytes into characters again.
 */
#include "mysql/UCryptUtil.h"

#include "mysql/DESUnit.h"
#include "mysql/MD5Unit.h"

namespace {

const QString &PasswordKey()
{
    static const QString key = MD5Hex(QStringLiteral("73918"));
    return key;
}

bool FitsInLatin1(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() > 0xFF) return false;
    return true;
}

}  // namespace

QString EncryptPassword(const QString &plain)
{
    return DESEncryptToHex(plain, PasswordKey());
}

QString DecryptPassword(const QString &hex)
{
    return DESDecryptFromHex(hex, PasswordKey());
}

TStoredPassword ScramblePasswordForStore(const QString &plain)
{
    if (FitsInLatin1(plain)) return {EncryptPassword(plain), PasswordScrambled};
    // Each UTF-8 byte becomes one character, so the low-byte scrambling loses nothing: "€" turns
    // into the three characters E2, 82 and AC, which flag 2 joins again.
    return {EncryptPassword(QString::fromLatin1(plain.toUtf8())), PasswordScrambledUtf8};
}

QString UnscrambleStoredPassword(const QString &text, int flag)
{
    if (flag == PasswordNotScrambled || text.isEmpty()) return text;
    const QString plain = DecryptPassword(text);
    if (flag == PasswordScrambledUtf8) return QString::fromUtf8(plain.toLatin1());
    return plain;
}
