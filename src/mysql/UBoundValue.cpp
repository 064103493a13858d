#include "mysql/UBoundValue.h"

#include <QStringEncoder>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Copies the leading ASCII characters of `in` into `out` as bytes; returns how many there were.
// Eight characters at a time where the processor allows: a cell's text is converted once per row,
// and most texts are ASCII.
qsizetype CopyAsciiPrefix(const char16_t *in, qsizetype size, char *out)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i nonAscii = _mm_set1_epi16(short(0xFF80));
    for (; i + 8 <= size; i += 8) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i));
        const __m128i high = _mm_and_si128(chunk, nonAscii);
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) != 0xFFFF)
            break;
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out + i), _mm_packus_epi16(chunk, chunk));
    }
#endif
    for (; i < size && in[i] < 0x80; ++i)
        out[i] = char(in[i]);
    return i;
}

}  // namespace

bool TBoundValue::SetText(QStringView text)
{
    Kind = bvText;
    const char16_t *in = text.utf16();
    const qsizetype size = text.size();
    // Most texts are ASCII, whose UTF-8 is the text itself; the rest is encoded in place, where
    // three bytes per UTF-16 unit are always enough. Short texts go inside the value; a longer
    // buffer asks for no more room than the text (a buffer that kept its room from row to row
    // then rarely grows).
    if (size <= kInlineBytes) {
        const qsizetype ascii = CopyAsciiPrefix(in, size, Inline);
        InlineSize = static_cast<unsigned char>(ascii);
        if (ascii == size)
            return true;
        if (ascii + (size - ascii) * 3 <= kInlineBytes) {
            QStringEncoder encoder(QStringEncoder::Utf8);
            char *end = encoder.appendToBuffer(Inline + ascii, text.mid(ascii));
            InlineSize = static_cast<unsigned char>(end - Inline);
            return false;
        }
    }
    InlineSize = kInLong;
    if (Long.size() != size)
        Long.resize(size);
    const qsizetype ascii = CopyAsciiPrefix(in, size, Long.data());
    if (ascii == size)
        return true;
    Long.resize(ascii + (size - ascii) * 3);
    QStringEncoder encoder(QStringEncoder::Utf8);
    char *end = encoder.appendToBuffer(Long.data() + ascii, text.mid(ascii));
    Long.truncate(end - Long.constData());
    return false;
}
