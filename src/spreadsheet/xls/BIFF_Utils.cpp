/*
 * Converts raw BIFF values into numbers, cell errors and text. The free functions keep no state.
 * TBiffCodePage holds a decoder that SetCodePage chooses and Decode then uses for each text that
 * is not plain ASCII.
 */
#include "spreadsheet/xls/BIFF_Utils.h"

#include <cstring>

double DecodeRK(uint32_t rk)
{
    double value;
    // Bit 1 marks a signed 30-bit integer, and bit 0 a division by 100. 0xC0E7 has both set:
    // shifted right by 2 it is 12345, so the result is 123.45.
    if (rk & 2) {
        value = double(int32_t(rk) >> 2);
    } else {
        // Otherwise the upper 30 bits are the top of a double whose other bits are zero:
        // 0x3FF00000 gives 1.0, and 0x3FF00001 gives 0.01.
        const uint64_t bits = uint64_t(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    if (rk & 1) value /= 100;
    return value;
}

TXmCellError ErrorCodeToCellError(uint8_t code)
{
    switch (code) {
    case 0x00: return errNull;
    case 0x07: return errDiv0;
    case 0x0F: return errValue;
    case 0x17: return errRef;
    case 0x1D: return errName;
    case 0x24: return errNum;
    case 0x2A: return errNA;
    default: return errUnknown;
    }
}

QString ErrorCodeToText(uint8_t code)
{
    // Covers the same codes as ErrorCodeToCellError; a code added to one belongs in the other too.
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    case 0x2A: return QStringLiteral("#N/A");
    default: return QStringLiteral("#???");
    }
}

QString WidenBytes(const char *bytes, int count)
{
    // Bytes 0x80 to 0x9F become control characters here, not the Windows-1252 signs.
    return QString::fromLatin1(bytes, count);
}

namespace {

// A name listed here may still be unknown to the Qt build in use, which is why SetCodePage also
// tests the decoder it gets.
const char *codecName(int codePage)
{
    switch (codePage) {
    case 367: return "US-ASCII";
    case 437: return "IBM437";
    case 737: return "IBM737";
    case 775: return "IBM775";
    case 850: return "IBM850";
    case 852: return "IBM852";
    case 855: return "IBM855";
    case 857: return "IBM857";
    case 860: return "IBM860";
    case 861: return "IBM861";
    case 862: return "IBM862";
    case 863: return "IBM863";
    case 864: return "IBM864";
    case 865: return "IBM865";
    case 866: return "IBM866";
    case 869: return "IBM869";
    case 874: return "windows-874";
    case 932: return "Shift_JIS";
    case 936: return "GBK";
    case 949: return "windows-949";
    case 950: return "Big5";
    case 1250: return "windows-1250";
    case 1251: return "windows-1251";
    case 1252: return "windows-1252";
    case 1253: return "windows-1253";
    case 1254: return "windows-1254";
    case 1255: return "windows-1255";
    case 1256: return "windows-1256";
    case 1257: return "windows-1257";
    case 1258: return "windows-1258";
    case 10000: return "macintosh";
    case 32768: return "macintosh";  // Apple Roman as older Excel versions label it
    case 32769: return "windows-1252";
    default: return nullptr;
    }
}

}  // namespace

bool TBiffCodePage::SetCodePage(int codePage)
{
    if (codePage == 1200) codePage = 1252;  // BIFF8 writes UTF-16 texts; its 8-bit texts are Latin
    const char *name = codecName(codePage);
    // Built in a local first, so the members change together. A failure falls back to 1252 even
    // when another page was set before.
    QStringDecoder decoder(name ? name : "windows-1252");
    if (!name || !decoder.isValid()) {
        FCodePage = 1252;
        FDecoder = QStringDecoder("windows-1252");
        return false;
    }
    FCodePage = codePage;
    FDecoder = std::move(decoder);
    return true;
}

QString TBiffCodePage::Decode(const char *bytes, int count)
{
    // Most texts are plain ASCII, which every code page maps alike.
    bool ascii = true;
    for (int i = 0; i < count && ascii; ++i) ascii = (uint8_t(bytes[i]) < 0x80);
    if (ascii || !FDecoder.isValid()) return QString::fromLatin1(bytes, count);
    // Drops a lead byte left over from the end of the previous text, which would otherwise join
    // the first byte of this one.
    FDecoder.resetState();
    return FDecoder.decode(QByteArrayView(bytes, count));
}
