#pragma once
// A reader of compound files (the structured storage that holds the streams of an .xls workbook).
// The whole file is held in memory; every sector id, chain and directory id read from it is
// checked against what the file really holds, so a damaged file fails with a clear message
// instead of reading out of bounds or looping.
#include "frame/base/UException.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

// Raised for a file that is not a compound file or whose structure is damaged.
class ECompoundFileError : public Exception {
public:
    using Exception::Exception;
};

// One stream of a compound file; read, seek and size like a file. A stream whose sectors lie in
// one run is a view into the file's bytes (which it keeps alive), any other a copy.
class TCompoundStream {
public:
    TCompoundStream() = default;
    explicit TCompoundStream(QByteArray data) : FOwner(std::move(data)), FSize(FOwner.size()) {}
    TCompoundStream(QByteArray owner, qint64 offset, qint64 size) : FOwner(std::move(owner)), FOffset(offset), FSize(size) {}

    qint64 Size() const { return FSize; }
    qint64 Position() const { return FPosition; }
    // Moves to Offset from the start, clamped to 0..Size.
    void Seek(qint64 offset) { FPosition = qBound<qint64>(0, offset, FSize); }
    // Copies up to Count bytes from the position on; answers how many were copied.
    qint64 Read(char *buffer, qint64 count);
    const char *Begin() const { return FOwner.constData() + FOffset; }
    // The bytes that hold the stream's data (the whole file for a view).
    const QByteArray &Owner() const { return FOwner; }
    QByteArray Bytes() const { return QByteArray(Begin(), FSize); }

private:
    QByteArray FOwner;
    qint64 FOffset = 0;
    qint64 FSize = 0;
    qint64 FPosition = 0;
};

class TCompoundFile {
public:
    // Upper bounds on what a compound file may declare, far above real workbooks but low enough
    // that a forged header cannot make the reader allocate or walk without end.
    static constexpr qint64 MaxFileSize = qint64(1) << 31;  // 2 GiB
    static constexpr uint32_t MaxDirectoryEntries = 1u << 20;
    static constexpr int HeaderSize = 512;

    // True when the bytes start with the compound-file signature.
    static bool HasSignature(const QByteArray &head);
    // True when the file exists and starts with the compound-file signature.
    static bool IsCompoundFile(const QString &fileName);

    // Both raise ECompoundFileError (EInOutError when the file cannot be read).
    void OpenFile(const QString &fileName);
    void OpenMemory(QByteArray data);

    bool IsOpen() const { return !FData.isEmpty(); }
    int MajorVersion() const { return FMajorVersion; }
    // Names of the streams directly below the root storage, in directory order.
    QStringList RootStreamNames() const;
    // Whether the root storage holds a stream of that name (compared without regard to case).
    bool HasRootStream(const QString &name) const;
    // The stream of that name below the root storage; raises ECompoundFileError when it is missing.
    TCompoundStream OpenRootStream(const QString &name) const;

private:
    struct DirEntry {
        QString name;
        uint8_t type = 0;  // 0 unused, 1 storage, 2 stream, 5 root
        uint32_t left = 0, right = 0, child = 0;
        uint32_t start = 0;
        uint64_t size = 0;
    };

    void Parse();
    uint32_t SectorCount() const;
    const char *SectorData(uint32_t sector) const;
    std::vector<uint32_t> Chain(const std::vector<uint32_t> &table, uint32_t start, uint32_t limit,
                                const char *what) const;
    QByteArray ReadChain(const std::vector<uint32_t> &chain, int sectorSize,
                         const QByteArray *miniStream) const;
    void ReadFat();
    void ReadDirectory();
    void ReadMiniStream();
    void CollectRootChildren();
    TCompoundStream ReadEntry(const DirEntry &entry) const;
    const DirEntry *FindRootStream(const QString &name) const;

    QByteArray FData;
    int FMajorVersion = 0;
    int FSectorShift = 9;
    int FSectorSize = 512;
    int FMiniSectorSize = 64;
    uint32_t FMiniStreamCutoff = 4096;
    std::vector<uint32_t> FFat;
    std::vector<uint32_t> FMiniFat;
    std::vector<DirEntry> FEntries;
    std::vector<uint32_t> FRootChildren;  // ids of the entries directly below the root, in id order
    QByteArray FMiniStream;
};
