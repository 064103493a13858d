#pragma once
#include <QString>

// MD5 (RFC 1321) of the first n bytes of the text's UTF-16LE form, n being the text's length in
// characters, as 32 upper-case hexadecimal digits. That odd byte count is what every stored
// password key was derived with, so it stays.
QString MD5Hex(const QString &text);
