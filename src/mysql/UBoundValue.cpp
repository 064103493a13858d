#include "mysql/UBoundValue.h"

#include <QStringEncoder>

void TBoundValue::SetText(QStringView text)
{
    Kind = bvText;
    // Encoded into the buffer in place: three bytes per UTF-16 unit are always enough.
    Text.resize(text.size() * 3);
    char *out = Text.data();
    // Most texts are ASCII, whose UTF-8 is the text itself: the encoder is left for the rest.
    const char16_t *in = text.utf16();
    qsizetype ascii = 0;
    while (ascii < text.size() && in[ascii] < 0x80) {
        out[ascii] = char(in[ascii]);
        ++ascii;
    }
    if (ascii == text.size()) {
        Text.truncate(ascii);
        return;
    }
    QStringEncoder encoder(QStringEncoder::Utf8);
    char *end = encoder.appendToBuffer(out + ascii, text.mid(ascii));
    Text.truncate(end - Text.constData());
}
