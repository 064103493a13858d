#pragma once
// The byte source of the .xls record reader: the workbook stream of a compound file ("Workbook"
// for BIFF8, "Book" for BIFF5) or a raw BIFF2 to BIFF4 file, with record headers and the RC4
// decryption of workbooks protected under a password.
#include "spreadsheet/xls/BIFF_MD5.h"
#include "spreadsheet/xls/UCompoundFile.h"
#include "frame/base/UException.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

// Raised for a file the stream cannot read as a workbook.
class EXLSStreamError : public Exception {
public:
    using Exception::Exception;
};

// A compound file that holds an encrypted Open XML package instead of a workbook stream.
class EXLSEncryptedPackage : public EXLSStreamError {
public:
    using EXLSStreamError::EXLSStreamError;
};

struct TBIFFHeader {
    uint16_t RecId = 0;
    uint16_t Length = 0;
};

// The versions that Open reports.
enum TBIFFFileVersion : int {
    bfvUnknown = 0,
    bfvBIFF2 = 2,
    bfvBIFF3 = 3,
    bfvBIFF4 = 4,
    bfvBIFF5 = 5,  // stream "Book"
    bfvBIFF8 = 6,  // stream "Workbook"
};

// Layout of an RC4 FILEPASS payload after the 16-bit encryption type.
struct TRC4EncryptionHeader {
    static constexpr int Size = 54;
    uint16_t encryptionType = 0;
    uint16_t majorVersion = 0;
    uint16_t minorVersion = 0;
    uint8_t salt[16] = {};
    uint8_t encryptedVerifier[16] = {};
    uint8_t encryptedVerifierHash[16] = {};
    // False when the payload is too short to hold the header.
    bool Parse(const char *payload, int length);
};

class TXLSStream {
public:
    static constexpr int RecordHeaderSize = 4;
    static constexpr int RC4BlockSize = 1024;
    static constexpr int MaxPasswordLength = 31;

    // Opens a file as a compound file or a raw BIFF file; answers FileVersion (bfvUnknown for a
    // file that is neither). Raises EXLSStreamError for a compound file without a workbook stream
    // and for damaged compound files, EInOutError when the file cannot be read.
    int Open(const QString &fileName);
    // The same for a workbook held in memory.
    int OpenMemory(const QByteArray &content);
    void Close();

    int FileVersion() const { return FFileVersion; }
    bool IsCompound() const { return FCompound; }
    bool Encrypted() const { return FEncrypted; }
    qint64 Size() const { return FSize; }
    qint64 Position() const { return FPosition; }
    qint64 Remaining() const { return FSize - FPosition; }
    void Seek(qint64 offset) { FPosition = qBound<qint64>(0, offset, FSize); }
    // The raw bytes of the workbook stream (still encrypted where the file is), Size() of them.
    const char *RawData() const { return FBegin; }

    // Reads up to Count payload bytes, decrypted when the stream is encrypted; answers the count read.
    qint64 Read(void *buffer, qint64 count);
    // Moves on by up to Count bytes; answers how many.
    qint64 Skip(qint64 count)
    {
        const qint64 n = qBound<qint64>(0, count, FSize - FPosition);
        FPosition += n;
        return n;
    }
    // Reads without decrypting. The keystream follows the stream offset, so it stays in step.
    qint64 ReadPlain(void *buffer, qint64 count);
    // Reads the 4-byte record header (never encrypted); false when fewer than 4 bytes remain.
    bool ReadHeader(TBIFFHeader &header);
    // The id and length of the next record without moving (0 when fewer than 4 bytes remain).
    uint16_t PeekRecordId() const;
    uint16_t PeekRecordLength() const;

    // Verifies Password against an RC4 FILEPASS header; on success the stream decrypts from
    // here on. Answers whether the password fits.
    bool SetPassword(const TRC4EncryptionHeader &header, const QString &password);
    // Decrypts Count bytes that lie at Offset of the stream (the keystream is tied to the
    // absolute offset, so reads may jump).
    void Decrypt(uint8_t *buffer, qint64 count, qint64 offset);

private:
    int OpenContent(QByteArray content);
    void SetContent(const TCompoundStream &stream);
    void LoadBlockKey(qint64 block);

    QByteArray FOwner;  // holds the bytes that FBegin points into
    const char *FBegin = nullptr;
    qint64 FSize = 0;
    qint64 FPosition = 0;
    int FFileVersion = bfvUnknown;
    bool FCompound = false;
    bool FEncrypted = false;
    QByteArray FHfinal;  // only its first 5 bytes take part in the block keys
    TRC4Key FRC4Key;
    qint64 FKeyBlock = -1;
    qint64 FKeyOffset = 0;  // the stream offset that the keystream has reached
};
