/*
 * Produces an RC4 key stream: RC4Init sets up the key, then RC4Crypt and RC4Skip advance the same
 * state, so their order and byte counts matter. XOR makes encrypting and decrypting the same call.
 */
#include "spreadsheet/xls/BIFF_MD5.h"

#include <utility>

// keyLength must be above 0, as it divides; shorter keys repeat across the 256 steps.
void RC4Init(TRC4Key &key, const uint8_t *keyData, int keyLength)
{
    for (int i = 0; i < 256; ++i) key.state[i] = uint8_t(i);
    uint8_t j = 0;
    for (int i = 0; i < 256; ++i) {
        j = uint8_t(j + key.state[i] + keyData[i % keyLength]);
        std::swap(key.state[i], key.state[j]);
    }
    key.x = 0;
    key.y = 0;
}

static inline uint8_t nextKeyByte(TRC4Key &key)
{
    key.x = uint8_t(key.x + 1);
    key.y = uint8_t(key.y + key.state[key.x]);
    std::swap(key.state[key.x], key.state[key.y]);
    return key.state[uint8_t(key.state[key.x] + key.state[key.y])];
}

void RC4Crypt(TRC4Key &key, uint8_t *data, qsizetype count)
{
    for (qsizetype i = 0; i < count; ++i) data[i] ^= nextKeyByte(key);
}

void RC4Skip(TRC4Key &key, qsizetype count)
{
    for (qsizetype i = 0; i < count; ++i) nextKeyByte(key);
}
