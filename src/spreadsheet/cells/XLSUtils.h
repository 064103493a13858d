#pragma once
// Small shared routines of the workbook component.
#include <QString>
#include <QStringView>
#include <cstdint>

class QIODevice;

// CRC-32 register (reflected, polynomial 0xEDB88320) over Count bytes, starting with all bits set,
// without the final inversion; used as the hash of style records. Count <= 0 answers 0xFFFFFFFF.
uint32_t XLSCrc32(const void *data, int64_t count);

// 1-based position of the first / last occurrence of ch in text, -1 when absent.
int CPos(QChar ch, QStringView text);
int CRPos(QChar ch, QStringView text);

// head := the text before the first ch and text := the text after it; without ch, head := text and
// text := empty.
void SplitAtChar(QChar ch, QString &text, QString &head);

// Reads 4 bytes, steps back and answers whether they were a zip local-file header ("PK" 3 4).
bool IsZipStream(QIODevice &stream);

template <typename T>
constexpr T Clamp(T value, T low, T high) { return value < low ? low : (value > high ? high : value); }

// Every character is at most 255, so the text can be kept in one byte per character (Latin-1).
bool Is8BitText(QStringView text);
