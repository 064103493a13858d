#pragma once
// Reading of zip archives (.xlsx, .xlsm packages): the central directory, its entries, and streams
// over stored (method 0) and deflated (method 8) entries. Every offset and length from the file is
// checked against the file before it is used, and inflation is bounded so that a hostile archive
// fails quickly instead of filling memory or disk.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QIODevice;
class TXLSZipArchive;

// Bounds on what one archive may make us inflate. The defaults let a real million-row sheet
// through; tests lower them to show that a zip bomb is stopped.
struct TXLSZipLimits {
    static constexpr std::uint64_t DefaultMaxEntrySize = 4ull * 1024 * 1024 * 1024 - 1;     // largest a plain zip can declare
    static constexpr std::uint64_t DefaultMaxTotalInflated = 16ull * 1024 * 1024 * 1024;
    static constexpr std::uint32_t DefaultMaxEntries = 65535;

    std::uint64_t MaxEntrySize = DefaultMaxEntrySize;         // uncompressed bytes of one entry
    std::uint64_t MaxTotalInflated = DefaultMaxTotalInflated; // uncompressed bytes of all entries read
    std::uint32_t MaxEntries = DefaultMaxEntries;
};

// One entry of the archive as its central directory (or its local header) describes it.
class TXLSZipFile {
public:
    QString Name;             // as stored (UTF-8 when flag bit 11 says so, else one character per byte), a backslash read as "/"
    std::uint16_t VersionNeeded = 0;
    std::uint16_t Flags = 0;
    std::uint16_t Method = 0;
    std::uint16_t DosTime = 0;
    std::uint16_t DosDate = 0;
    std::uint32_t Crc32 = 0;
    std::uint64_t CompressedSize = 0;
    std::uint64_t UncompressedSize = 0;
    std::uint32_t ExternalAttributes = 0;
    std::uint64_t LocalHeaderOffset = 0;
    std::uint64_t DataOffset = 0;  // first byte of the entry's data, behind its local header

    bool Encrypted() const { return (Flags & 1) != 0; }
    bool HasDataDescriptor() const { return (Flags & 8) != 0; }
    bool IsDirectory() const { return (ExternalAttributes & 0x10) != 0 || Name.endsWith(QLatin1Char('/')); }
    // 0 normal, 1 maximum, 2 fast, 3 super fast for deflate; 5 for every other method.
    int DeflateLevel() const { return Method == 8 ? (Flags >> 1) & 3 : 5; }
    QDateTime ModificationTime() const;
};

// Reads the uncompressed bytes of one entry. Entries share the archive's device; each reader
// seeks to its own position before every block, so readers may be used one after another or
// interleaved. The declared size is checked when the data ends. So is the CRC-32, but an entry
// whose data inflated whole is kept when only its checksum differs, since refusing would lose
// data that other readers show; the reader of the part warns about it.
class TXLSZipEntryReader {
public:
    TXLSZipEntryReader(TXLSZipArchive &archive, const TXLSZipFile &entry, bool counted = true);
    ~TXLSZipEntryReader();
    TXLSZipEntryReader(const TXLSZipEntryReader &) = delete;
    TXLSZipEntryReader &operator=(const TXLSZipEntryReader &) = delete;

    // Up to maxBytes uncompressed bytes; 0 at the end of the entry. Damage raises Exception.
    std::int64_t Read(char *buffer, std::int64_t maxBytes);
    // Another reader of the same entry from its start, for a look ahead at data this one reads too:
    // it counts nothing against the archive's bound on what a workbook inflates, as that data is
    // counted once by this reader, and checks no checksum. It may read on another thread than
    // this one: the archive's device is read under a lock.
    std::unique_ptr<TXLSZipEntryReader> Twin() const;
    std::uint64_t Size() const { return FEntry.UncompressedSize; }
    std::uint64_t Position() const { return FProduced; }
    bool AtEnd() const { return FFinished; }
    // At the end: whether the data's CRC-32 differs from the declared one. Reported through the
    // archive's warning by whoever reads in the caller's thread (WarnChecksum).
    bool ChecksumDiffers() const { return FCounted && FFinished && FCrc != FEntry.Crc32; }
    void WarnChecksum() const;

private:
    std::int64_t ReadStored(char *buffer, std::int64_t maxBytes);
    std::int64_t ReadDeflated(char *buffer, std::int64_t maxBytes);
    void FillInput();
    void Account(const char *data, std::int64_t count);
    void Finish();
    [[noreturn]] void Damaged(const QString &what) const;

    struct Inflater;
    TXLSZipArchive &FArchive;
    TXLSZipFile FEntry;
    std::unique_ptr<Inflater> FInflater;
    std::vector<char> FInput;
    std::uint64_t FConsumed = 0;   // compressed bytes taken from the archive
    std::uint64_t FProduced = 0;   // uncompressed bytes handed out
    std::uint32_t FCrc = 0;
    bool FFinished = false;
    bool FCounted = true;  // against the archive's bound, with a checksum
};

class TXLSZipArchive {
public:
    TXLSZipArchive();
    ~TXLSZipArchive();
    TXLSZipArchive(const TXLSZipArchive &) = delete;
    TXLSZipArchive &operator=(const TXLSZipArchive &) = delete;

    void SetLimits(const TXLSZipLimits &limits) { FLimits = limits; }
    const TXLSZipLimits &Limits() const { return FLimits; }

    // Opens the archive on the caller's seekable device (not owned; must stay open while entries
    // are read). Raises Exception with a clear message for anything that is not a readable zip.
    void OpenRead(QIODevice *device);
    void Close();

    int Count() const { return static_cast<int>(FEntries.size()); }
    const TXLSZipFile &Items(int index) const { return FEntries.at(static_cast<std::size_t>(index)); }
    // Index of the entry, comparing ASCII letters without regard to case; -1 when absent.
    int IndexOf(const QString &name) const;
    // A reader over the named entry; raises "Can not find file %s in ZIP" when there is none.
    std::unique_ptr<TXLSZipEntryReader> OpenFile(const QString &name);
    std::unique_ptr<TXLSZipEntryReader> OpenEntry(int index);

    // Used by the entry readers: count bytes at position of the device, under a lock.
    bool ReadData(std::uint64_t position, char *buffer, std::int64_t count);
    std::uint64_t DeviceSize() const { return FSize; }
    void AddInflated(std::uint64_t bytes, const QString &entryName);
    void Warn(const QString &text) const;

    // Damage that reading goes past, such as a checksum that does not match.
    std::function<void(const QString &)> OnWarning;

private:
    bool FindEndRecord(std::uint64_t &position, QByteArray &record);
    void ReadCentralDirectory(const QByteArray &endRecord, std::uint64_t endPosition);
    void ReadLocalHeader(TXLSZipFile &entry);
    void WalkLocalHeaders();
    void CheckEntries();
    QByteArray ReadAt(std::uint64_t position, std::uint64_t count);

    QIODevice *FDevice = nullptr;
    std::mutex FDeviceMutex;  // every read of the device: an entry and its twin read on two threads
    std::uint64_t FSize = 0;
    std::uint64_t FTotalInflated = 0;
    TXLSZipLimits FLimits;
    std::vector<TXLSZipFile> FEntries;
};
