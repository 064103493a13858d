/*
 * Builds LOAD DATA text in one growing byte array. Each append first goes through Separate, which
 * puts a tab before every value but the row's first, and EndRow closes the row and resets that
 * state. The values 1 and null give 1, tab, \N, line feed.
 */
#include "mysql/db/ULoadDataBuffer.h"

#include <charconv>

void TLoadDataBuffer::Separate()
{
    if (FRowStarted)
        FData.append('\t');
    FRowStarted = true;
}

void TLoadDataBuffer::AppendNull()
{
    Separate();
    // Written unescaped: a text value \N has its backslash doubled by AppendBytes, so the two stay
    // distinct.
    FData.append("\\N", 2);
}

void TLoadDataBuffer::AppendInteger(qint64 value)
{
    Separate();
    // The longest 64-bit value takes 20 characters, sign included, so to_chars cannot run out of
    // room.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    FData.append(digits, end - digits);
}

void TLoadDataBuffer::AppendUnsigned(quint64 value)
{
    Separate();
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    FData.append(digits, end - digits);
}

void TLoadDataBuffer::AppendBytes(QByteArrayView bytes)
{
    Separate();
    const char *data = bytes.data();
    const qsizetype size = bytes.size();
    qsizetype plainFrom = 0;
    for (qsizetype i = 0; i < size; ++i) {
        char escaped;
        switch (data[i]) {
        case '\\': escaped = '\\'; break;
        case '\t': escaped = 't'; break;
        case '\n': escaped = 'n'; break;
        case '\r': escaped = 'r'; break;
        case '\0': escaped = '0'; break;
        default: continue;
        }
        // Copies the plain run before the escaped byte in one piece.
        FData.append(data + plainFrom, i - plainFrom);
        FData.append('\\');
        FData.append(escaped);
        plainFrom = i + 1;
    }
    FData.append(data + plainFrom, size - plainFrom);
}

void TLoadDataBuffer::EndRow()
{
    FData.append('\n');
    FRowStarted = false;
}

QString TLoadDataBuffer::FormatClause()
{
    return QStringLiteral("fields terminated by 0x09 escaped by 0x5c lines terminated by 0x0a");
}
