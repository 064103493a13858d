/*
 * Opens the named file afresh for each question and turns its first few bytes into an encoding
 * name, from a byte-order mark or, without one, from where zero bytes fall. The last function
 * looks at one byte of a stream that is already open.
 */
#include "frame/base/UCharsetUtil.h"

#include <QFile>

namespace {

QByteArray ReadHead(const QString &fileName, int count)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return QByteArray();
    return file.read(count);
}

}  // namespace

QByteArray ReadFileBOM(const QString &fileName)
{
    const QByteArray head = ReadHead(fileName, 3);
    if (head.startsWith("\xEF\xBB\xBF")) return head;
    if (head.startsWith("\xFE\xFF") || head.startsWith("\xFF\xFE")) return head.left(2);
    return QByteArray();
}

QString EncodingFromBOM(const QByteArray &bom)
{
    if (bom == "\xEF\xBB\xBF") return EncodingUtf8;
    if (bom == "\xFF\xFE") return EncodingUnicode;
    if (bom == "\xFE\xFF") return EncodingUnicodeBigEndian;
    return EncodingAnsi;
}

QString GuessEncodingWithoutBOM(const QString &fileName)
{
    const QByteArray head = ReadHead(fileName, 4);
    if (head.size() < 4) return EncodingUtf8;
    // Latin letters in UTF-16 have a zero high byte: "AB" is 00 41 00 42 big-endian and 41 00 42
    // 00 little-endian.
    if (head[0] == 0 && head[2] == 0) return EncodingUnicodeBigEndian;
    if (head[1] == 0 && head[3] == 0) return EncodingUnicode;
    return EncodingUtf8;
}

int ReadStreamByteAt(QIODevice &stream, qint64 position)
{
    const qint64 saved = stream.pos();
    int result = -1;
    char byte = 0;
    // The cast keeps a byte FF at 255, apart from the -1 for no byte.
    if (position >= 1 && stream.seek(position - 1) && stream.getChar(&byte)) result = quint8(byte);
    stream.seek(saved);
    return result;
}
