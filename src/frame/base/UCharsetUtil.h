#pragma once
// Byte-order marks and the encoding names shared by the text readers: "UTF-8", "Unicode"
// (UTF-16 little-endian), "Unicode Big Endian" and "Ansi".
#include <QByteArray>
#include <QIODevice>
#include <QString>

inline const QString EncodingUtf8 = QStringLiteral("UTF-8");
inline const QString EncodingUnicode = QStringLiteral("Unicode");
inline const QString EncodingUnicodeBigEndian = QStringLiteral("Unicode Big Endian");
inline const QString EncodingAnsi = QStringLiteral("Ansi");

// EF BB BF, FE FF or FF FE when the file starts with one of them; empty otherwise (also for a
// missing file or one under 2 bytes).
QByteArray ReadFileBOM(const QString &fileName);
// EF BB BF "UTF-8", FF FE "Unicode", FE FF "Unicode Big Endian", anything else "Ansi".
QString EncodingFromBOM(const QByteArray &bom);
// From the first 4 bytes: bytes 0 and 2 zero "Unicode Big Endian", bytes 1 and 3 zero "Unicode",
// otherwise (or under 4 bytes) "UTF-8".
QString GuessEncodingWithoutBOM(const QString &fileName);
// The byte at the 1-based position; the stream's position is restored. -1 past the end.
int ReadStreamByteAt(QIODevice &stream, qint64 position);
