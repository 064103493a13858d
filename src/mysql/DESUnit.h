#pragma once
// DES (FIPS 46-3) in ECB mode over "byte texts": texts whose characters U+0000..U+00FF each stand
// for one byte. Used only for scrambling saved passwords, whose stored form must stay readable by
// every copy of the program, so the layout below never changes.
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

using TDESBlock = std::array<uint8_t, 8>;

// One DES block with an 8-byte key (parity bits ignored).
TDESBlock DESEncryptBlock(const TDESBlock &block, const TDESBlock &key);
TDESBlock DESDecryptBlock(const TDESBlock &block, const TDESBlock &key);

// The key is the low bytes of the key text's first 8 characters (padded with zero bytes).
// A plain text ending in U+0000 raises "Error: the last char is NULL char."; the text is padded
// with U+0000 to a multiple of 8 characters and each character gives its low byte.
QString DESEncryptString(const QString &plain, const QString &keyText);
// Whole blocks are decrypted (a trailing partial block is dropped); trailing U+0000 are removed.
QString DESDecryptString(const QString &cipher, const QString &keyText);
// DESEncryptString, each character as two upper-case hexadecimal digits.
QString DESEncryptToHex(const QString &plain, const QString &keyText);
// Pairs of hexadecimal digits (a last unpaired digit is ignored), then DESDecryptString.
QString DESDecryptFromHex(const QString &hex, const QString &keyText);
// Base-16 value of the digits; any other character raises "Error: not a Hex String".
int HexToInt(const QString &text);
