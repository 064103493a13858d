#include "mysql/UBoundValue.h"

#include <QStringEncoder>

bool TBoundValue::SetText(QStringView text)
{
    Kind = bvText;
    const char16_t *in = text.utf16();
    const qsizetype size = text.size();
    qsizetype ascii = 0;
    while (ascii < size && in[ascii] < 0x80)
        ++ascii;
    // Most texts are ASCII, whose UTF-8 is the text itself, so the buffer asks for no more room
    // than the text (a buffer that kept its room from row to row then rarely grows); the rest is
    // encoded in place, where three bytes per UTF-16 unit are always enough.
    Text.resize(ascii + (size - ascii) * 3);
    char *out = Text.data();
    for (qsizetype i = 0; i < ascii; ++i)
        out[i] = char(in[i]);
    if (ascii == size)
        return true;
    QStringEncoder encoder(QStringEncoder::Utf8);
    char *end = encoder.appendToBuffer(out + ascii, text.mid(ascii));
    Text.truncate(end - Text.constData());
    return false;
}
