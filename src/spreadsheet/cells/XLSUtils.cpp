/*
 * Stateless helpers for hashing, character search, splitting and stream sniffing; the one thing
 * shared is a CRC table filled at program start and only read afterwards.
 */
#include "spreadsheet/cells/XLSUtils.h"

#include <QIODevice>
#include <array>

namespace {

std::array<uint32_t, 256> MakeCrcTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        // Eight shifts put one byte through the register, so XLSCrc32 needs a single lookup per
        // byte.
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

const std::array<uint32_t, 256> CrcTable = MakeCrcTable();

}  // namespace

uint32_t XLSCrc32(const void *data, int64_t count)
{
    uint32_t crc = 0xFFFFFFFFu;
    const auto *bytes = static_cast<const uint8_t *>(data);
    for (int64_t i = 0; i < count; ++i) crc = CrcTable[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

int CPos(QChar ch, QStringView text)
{
    const qsizetype i = text.indexOf(ch);
    return i < 0 ? -1 : int(i) + 1;
}

int CRPos(QChar ch, QStringView text)
{
    const qsizetype i = text.lastIndexOf(ch);
    return i < 0 ? -1 : int(i) + 1;
}

void SplitAtChar(QChar ch, QString &text, QString &head)
{
    const qsizetype i = text.indexOf(ch);
    if (i < 0) {
        head = text;
        text.clear();
        return;
    }
    // The head is taken before text is overwritten, so the two must be different strings: "a,b,c"
    // gives "a" and leaves "b,c".
    head = text.left(i);
    text = text.mid(i + 1);
}

bool IsZipStream(QIODevice &stream)
{
    char head[4];
    const qint64 start = stream.pos();
    const qint64 got = stream.read(head, 4);
    // Steps back even after a short read, so the stream must be seekable.
    stream.seek(start);
    return got == 4 && head[0] == 'P' && head[1] == 'K' && head[2] == 3 && head[3] == 4;
}

bool Is8BitText(QStringView text)
{
    for (QChar c : text)
        if (c.unicode() > 255) return false;
    return true;
}
