#pragma once
// Scrambling of saved passwords (database and SSH, in the registry and in session files). Not
// encryption in any strong sense: the key is fixed. Stored texts move between machines, so the
// algorithm is fixed too.
#include <QString>

// DES of the password's characters (low byte each) under the fixed key, as hexadecimal digits.
QString EncryptPassword(const QString &plain);
// The reverse; a text that is not hexadecimal raises "Error: not a Hex String".
QString DecryptPassword(const QString &hex);

// The "PasswordEncrypted" flag values. Readers treat any non-zero flag as scrambled; a password with
// characters beyond Latin-1 (which the byte-per-character scrambling would cut) is stored as its
// UTF-8 bytes under the flag 2, so it reads back exactly here.
inline constexpr int PasswordNotScrambled = 0;
inline constexpr int PasswordScrambled = 1;
inline constexpr int PasswordScrambledUtf8 = 2;

struct TStoredPassword {
    QString Text;   // hexadecimal, or empty
    int Flag = PasswordScrambled;
};

// The stored form of a password: scrambled with flag 1 when every character fits in a byte, else
// its UTF-8 bytes scrambled with flag 2. An empty password stores as empty text with flag 1.
TStoredPassword ScramblePasswordForStore(const QString &plain);
// The password from its stored text and flag: flag 0 or an empty text gives the text unchanged;
// flag 2 decodes the unscrambled bytes as UTF-8; any other non-zero flag as Latin-1.
QString UnscrambleStoredPassword(const QString &text, int flag);
