/*
 * Opens a workbook from a file or a byte array and serves it as record headers and payloads. Open
 * and OpenMemory both end in OpenContent, which looks inside a compound file for the workbook
 * stream or takes the bytes as a raw record stream, and SetContent then points the reader at them.
 * Reads share FPosition, and once SetPassword has accepted a password, Read passes its bytes on to
 * Decrypt. The key state moves with the stream offset, so consecutive reads go on with one
 * keystream and jumps reload it.
 */
#include "spreadsheet/xls/BIFF_Stream.h"

#include "spreadsheet/xls/UCompoundFile.h"

#include <QFile>
#include <QtEndian>
#include <cstring>

bool TRC4EncryptionHeader::Parse(const char *payload, int length)
{
    // Three 16-bit fields and three 16-byte arrays take 6 + 48 = 54 bytes, so past this check the
    // fixed offsets below stay inside the payload.
    if (length < Size) return false;
    encryptionType = qFromLittleEndian<uint16_t>(payload);
    majorVersion = qFromLittleEndian<uint16_t>(payload + 2);
    minorVersion = qFromLittleEndian<uint16_t>(payload + 4);
    std::memcpy(salt, payload + 6, 16);
    std::memcpy(encryptedVerifier, payload + 22, 16);
    std::memcpy(encryptedVerifierHash, payload + 38, 16);
    return true;
}

int TXLSStream::Open(const QString &fileName)
{
    Close();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Cannot open file \"%1\": %2").arg(fileName, file.errorString()));
    // The size is tested before readAll, so an oversized file is refused without being loaded.
    if (file.size() > TCompoundFile::MaxFileSize)
        throw EXLSStreamError(QStringLiteral("The file is too large to be read"));
    QByteArray content = file.readAll();
    // readAll hands back whatever it got, so a read that broke off shows up only through error().
    if (file.error() != QFileDevice::NoError)
        throw EInOutError(QStringLiteral("Cannot read file \"%1\": %2").arg(fileName, file.errorString()));
    return OpenContent(std::move(content));
}

int TXLSStream::OpenMemory(const QByteArray &content)
{
    Close();
    return OpenContent(content);
}

int TXLSStream::OpenContent(QByteArray content)
{
    if (TCompoundFile::HasSignature(content)) {
        TCompoundFile storage;
        try {
            storage.OpenMemory(std::move(content));
        } catch (const ECompoundFileError &e) {
            throw EXLSStreamError(e.Message());
        }
        // "Workbook" is tried first, so a file that holds both streams is read as BIFF8.
        if (storage.HasRootStream(QStringLiteral("Workbook"))) {
            SetContent(storage.OpenRootStream(QStringLiteral("Workbook")));
            FFileVersion = bfvBIFF8;
        } else if (storage.HasRootStream(QStringLiteral("Book"))) {
            SetContent(storage.OpenRootStream(QStringLiteral("Book")));
            FFileVersion = bfvBIFF5;
        } else if (storage.HasRootStream(QStringLiteral("EncryptedPackage"))) {
            throw EXLSEncryptedPackage(QStringLiteral("The workbook is encrypted"));
        } else {
            throw EXLSStreamError(QStringLiteral("The file is not an Excel workbook"));
        }
        FCompound = true;
        return FFileVersion;
    }
    // A raw file is a BIFF2 to BIFF4 record stream that starts with its BOF record.
    SetContent(TCompoundStream(std::move(content)));
    FFileVersion = bfvUnknown;
    // The BOF id is stored low byte first: 09 02 is id 0x0209, BIFF3. Other starts leave
    // bfvUnknown and raise nothing, so the caller has to look at the answer.
    if (FSize >= 2 && uint8_t(FBegin[0]) == 0x09) {
        switch (uint8_t(FBegin[1])) {
        case 0x00: FFileVersion = bfvBIFF2; break;
        case 0x02: FFileVersion = bfvBIFF3; break;
        case 0x04: FFileVersion = bfvBIFF4; break;
        default: break;
        }
    }
    return FFileVersion;
}

void TXLSStream::SetContent(const TCompoundStream &stream)
{
    // Sharing the buffer keeps FBegin valid after the local TCompoundFile in OpenContent is gone.
    FOwner = stream.Owner();
    FBegin = stream.Begin();
    FSize = stream.Size();
    FPosition = 0;
}

void TXLSStream::Close()
{
    FOwner.clear();
    FBegin = nullptr;
    FSize = 0;
    FPosition = 0;
    FFileVersion = bfvUnknown;
    FCompound = false;
    FEncrypted = false;
    FHfinal.clear();
    FKeyBlock = -1;
    FKeyOffset = 0;
}

qint64 TXLSStream::ReadPlain(void *buffer, qint64 count)
{
    // A short stream gives a short read: with 10 bytes left, asking for 16 copies 10 and answers
    // 10. A negative count reads nothing.
    const qint64 n = qBound<qint64>(0, count, FSize - FPosition);
    if (n > 0) std::memcpy(buffer, FBegin + FPosition, size_t(n));
    FPosition += n;
    return n;
}

qint64 TXLSStream::Read(void *buffer, qint64 count)
{
    // The offset is taken before ReadPlain moves FPosition, because Decrypt needs the place of the
    // first byte.
    const qint64 offset = FPosition;
    const qint64 n = ReadPlain(buffer, count);
    if (FEncrypted && n > 0) Decrypt(static_cast<uint8_t *>(buffer), n, offset);
    return n;
}

bool TXLSStream::ReadHeader(TBIFFHeader &header)
{
    if (Remaining() < RecordHeaderSize) return false;
    const char *p = FBegin + FPosition;
    header.RecId = qFromLittleEndian<uint16_t>(p);
    header.Length = qFromLittleEndian<uint16_t>(p + 2);
    FPosition += RecordHeaderSize;
    return true;
}

uint16_t TXLSStream::PeekRecordId() const
{
    return Remaining() < RecordHeaderSize ? 0 : qFromLittleEndian<uint16_t>(FBegin + FPosition);
}

uint16_t TXLSStream::PeekRecordLength() const
{
    return Remaining() < RecordHeaderSize ? 0 : qFromLittleEndian<uint16_t>(FBegin + FPosition + 2);
}

bool TXLSStream::SetPassword(const TRC4EncryptionHeader &header, const QString &password)
{
    const QString cut = password.left(MaxPasswordLength);
    QByteArray utf16;
    utf16.reserve(cut.size() * 2);
    // Low byte first on any host, because the hash is taken over UTF-16LE text.
    for (QChar c : cut) {
        utf16.append(char(c.unicode() & 0xFF));
        utf16.append(char(c.unicode() >> 8));
    }
    const QByteArray h0 = TMD5::Digest(utf16);

    // 5 hash bytes and 16 salt bytes make 21, and 16 rounds feed 336 bytes into a single digest.
    QByteArray truncatedHashAndSalt = h0.left(5);
    truncatedHashAndSalt.append(reinterpret_cast<const char *>(header.salt), 16);
    TMD5 md5;
    for (int i = 0; i < 16; ++i) md5.Update(truncatedHashAndSalt.constData(), truncatedHashAndSalt.size());
    const QByteArray hfinal = md5.Final();

    // Verifier and hash are decrypted as one keystream under the key of block 0.
    FHfinal = hfinal;
    FKeyBlock = -1;
    LoadBlockKey(0);
    uint8_t verifier[32];
    std::memcpy(verifier, header.encryptedVerifier, 16);
    std::memcpy(verifier + 16, header.encryptedVerifierHash, 16);
    RC4Crypt(FRC4Key, verifier, 32);
    // The verifier used up 32 bytes of block 0's keystream while FKeyOffset still says 0. Marking
    // no block as loaded makes the next Decrypt start from a fresh key.
    FKeyBlock = -1;

    const QByteArray check = TMD5::Digest(QByteArray(reinterpret_cast<const char *>(verifier), 16));
    if (std::memcmp(check.constData(), verifier + 16, 16) != 0) {
        FHfinal.clear();
        return false;
    }
    FEncrypted = true;
    return true;
}

void TXLSStream::LoadBlockKey(qint64 block)
{
    // Needs the FHfinal that SetPassword sets. Its first 5 bytes and the 4-byte little-endian
    // block number are hashed into the 16-byte RC4 key of that block.
    uint8_t keyInput[9];
    std::memcpy(keyInput, FHfinal.constData(), 5);
    qToLittleEndian<uint32_t>(uint32_t(block), keyInput + 5);
    const QByteArray key = TMD5::Digest(QByteArray(reinterpret_cast<const char *>(keyInput), 9));
    RC4Init(FRC4Key, reinterpret_cast<const uint8_t *>(key.constData()), 16);
    FKeyBlock = block;
    FKeyOffset = block * RC4BlockSize;
}

void TXLSStream::Decrypt(uint8_t *buffer, qint64 count, qint64 offset)
{
    while (count > 0) {
        const qint64 block = offset / RC4BlockSize;
        // RC4 runs forward only, so another block or an earlier offset needs the key set up again;
        // a later offset in the same block is reached by skipping.
        if (block != FKeyBlock || offset < FKeyOffset) LoadBlockKey(block);
        RC4Skip(FRC4Key, offset - FKeyOffset);
        // Stops at the block's end, where the key changes: 100 bytes at offset 1000 are decrypted
        // as 24 under block 0 and 76 under block 1.
        const qint64 inBlock = qMin(count, (block + 1) * RC4BlockSize - offset);
        RC4Crypt(FRC4Key, buffer, inBlock);
        buffer += inBlock;
        offset += inBlock;
        count -= inBlock;
        FKeyOffset = offset;
    }
}
