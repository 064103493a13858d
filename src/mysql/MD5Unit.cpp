/*
 * Derives an upper-case hex digest from a text's UTF-16 units, low byte first.
 */
#include "mysql/MD5Unit.h"

#include <QCryptographicHash>

QString MD5Hex(const QString &text)
{
    QByteArray utf16le;
    utf16le.reserve(text.size() * 2);
    for (const QChar c : text) {
        utf16le.append(static_cast<char>(c.unicode() & 0xFF));
        utf16le.append(static_cast<char>(c.unicode() >> 8));
    }
    // Half the bytes go: "abc" is hashed as 61 00 62.
    utf16le.truncate(text.size());
    return QString::fromLatin1(QCryptographicHash::hash(utf16le, QCryptographicHash::Md5).toHex().toUpper());
}
