#pragma once
// Encrypts like the binary format's RC4 protection does, for tests: the key of every 1024-byte
// block of the workbook stream comes from MD5 over the password and the salt. Written from the
// published algorithm, apart from the reader, so that a reader fault does not cancel out.
#include "spreadsheet/xls/BIFF_MD5.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>
#include <QtEndian>

namespace rc4test {

inline QByteArray md5(const QByteArray &b) { return QCryptographicHash::hash(b, QCryptographicHash::Md5); }

// The state every block key is derived from.
inline QByteArray hfinal(const QString &password, const QByteArray &salt)
{
    QByteArray utf16;
    for (QChar c : password.left(31)) {
        utf16.append(char(c.unicode() & 0xFF));
        utf16.append(char(c.unicode() >> 8));
    }
    const QByteArray piece = md5(utf16).left(5) + salt;
    QByteArray all;
    for (int i = 0; i < 16; ++i) all += piece;
    return md5(all);
}

inline QByteArray blockKey(const QByteArray &hf, uint32_t block)
{
    char n[4];
    qToLittleEndian<uint32_t>(block, n);
    return md5(hf.left(5) + QByteArray(n, 4));
}

// XORs bytes [from, to) of data, which sit at the same offsets of the stream, with the keystream.
inline void cryptRange(QByteArray &data, qsizetype from, qsizetype to, const QByteArray &hf)
{
    for (qsizetype block = from / 1024; block * 1024 < to; ++block) {
        const QByteArray key = blockKey(hf, uint32_t(block));
        TRC4Key state;
        RC4Init(state, reinterpret_cast<const uint8_t *>(key.constData()), 16);
        QByteArray stream(1024, '\0');
        RC4Crypt(state, reinterpret_cast<uint8_t *>(stream.data()), 1024);
        for (qsizetype i = qMax(from, block * 1024); i < qMin(to, (block + 1) * 1024); ++i) data[i] = char(data[i] ^ stream[i - block * 1024]);
    }
}

// The 54-byte FILEPASS payload of RC4 encryption (version 1.1) for a password.
inline QByteArray filePassPayload(const QString &password, const QByteArray &salt, const QByteArray &verifier)
{
    const QByteArray hf = hfinal(password, salt);
    QByteArray secret = verifier + md5(verifier);
    const QByteArray key = blockKey(hf, 0);
    TRC4Key state;
    RC4Init(state, reinterpret_cast<const uint8_t *>(key.constData()), 16);
    RC4Crypt(state, reinterpret_cast<uint8_t *>(secret.data()), 32);
    QByteArray out("\x01\x00\x01\x00\x01\x00", 6);
    return out + salt + secret;
}

}  // namespace rc4test
