/*
 * Opens the file, picks byte or pair scanning from the detected encoding, and adds up the line
 * ends chunk by chunk. A half-read pair and the last two bytes seen are kept between reads, so a
 * UTF-16 line end split over two chunks still counts. After the loop those last bytes decide
 * whether an unfinished last line adds one: "a\nb" gives 1 + 1 = 2, "a\nb\n" gives 2.
 */
#include "frame/base/UTxtFileLineCounter.h"

#include "frame/base/UCharsetUtil.h"
#include "frame/base/UFileUtil.h"

#include <QFile>

qint64 TTxtFileLineCounter::Count() const
{
    const QString encoding = DetectFileEncoding(FileName);
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly)) return 0;
    const bool littleEndian = encoding == EncodingUnicode;
    const bool pairs = littleEndian || encoding == EncodingUnicodeBigEndian;
    const char lowByte = littleEndian ? '\n' : '\0';
    const char highByte = littleEndian ? '\0' : '\n';

    qint64 count = 0;
    qint64 size = 0;
    char last = 0, beforeLast = 0;
    QByteArray chunk;
    // The extra byte makes a small file come back as a short read, which ends the loop below in
    // one pass, and gives an empty file a buffer that is not empty.
    chunk.resize(qMin(ChunkSize, file.size() + 1));  // small files need no 64 MiB buffer
    bool oddCarry = false;  // a chunk of odd length left the first byte of a pair behind
    char carried = 0;
    for (;;) {
        const qint64 got = file.read(chunk.data(), chunk.size());
        if (got <= 0) break;
        const char *data = chunk.constData();
        qint64 i = 0;
        if (pairs && oddCarry) {
            if (carried == lowByte && data[0] == highByte) ++count;
            i = 1;
        }
        if (pairs) {
            for (; i + 1 < got; i += 2)
                if (data[i] == lowByte && data[i + 1] == highByte) ++count;
            // With 5 bytes read and no carry, i stops at 4: byte 4 waits to be paired with the
            // first byte of the next chunk.
            oddCarry = i < got;
            if (oddCarry) carried = data[i];
        } else {
            for (; i < got; ++i)
                if (data[i] == '\n') ++count;
        }
        beforeLast = got >= 2 ? data[got - 2] : last;
        last = data[got - 1];
        size += got;
        if (got < chunk.size()) break;
    }
    if (size == 0) return 0;
    bool endsWithLineEnd;
    if (pairs) endsWithLineEnd = size >= 2 && size % 2 == 0 && beforeLast == lowByte && last == highByte;
    else endsWithLineEnd = last == '\n' || (last == '\0' && (beforeLast == '\n' || size == 1));
    return endsWithLineEnd ? count : count + 1;
}
