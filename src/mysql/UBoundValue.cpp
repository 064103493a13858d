#include "mysql/UBoundValue.h"

#include <QStringEncoder>

void TBoundValue::SetText(QStringView text)
{
    Kind = bvText;
    // Encoded into the buffer in place: three bytes per UTF-16 unit are always enough.
    Text.resize(text.size() * 3);
    QStringEncoder encoder(QStringEncoder::Utf8);
    char *end = encoder.appendToBuffer(Text.data(), text);
    Text.truncate(end - Text.constData());
}
