#pragma once
// MD5 and RC4 for the encryption of binary workbooks: the key of every 1024-byte block of the
// workbook stream is derived with MD5 from the password and the salt, and the bytes are XORed
// with the RC4 keystream of that key.
#include <QByteArray>
#include <QCryptographicHash>
#include <cstdint>

// MD5 as RFC 1321 defines it.
class TMD5 {
public:
    TMD5() : FHash(QCryptographicHash::Md5) {}
    void Init() { FHash.reset(); }
    void Update(const void *data, qsizetype count) { FHash.addData(QByteArrayView(static_cast<const char *>(data), count)); }
    // The 16-byte digest of everything added since Init.
    QByteArray Final() const { return FHash.result(); }

    static QByteArray Digest(const QByteArray &data) { return QCryptographicHash::hash(data, QCryptographicHash::Md5); }

private:
    QCryptographicHash FHash;
};

// The RC4 state: a permutation of 0..255 and its two indexes.
struct TRC4Key {
    uint8_t state[256];
    uint8_t x = 0;
    uint8_t y = 0;
};

void RC4Init(TRC4Key &key, const uint8_t *keyData, int keyLength);
// XORs Count bytes with the keystream (encrypts and decrypts alike).
void RC4Crypt(TRC4Key &key, uint8_t *data, qsizetype count);
// Advances the keystream by Count bytes without data.
void RC4Skip(TRC4Key &key, qsizetype count);
