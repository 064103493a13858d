/*
 * Reads compound files, which store several named streams in chains of fixed-size sectors.
 * OpenMemory takes the bytes and Parse builds the tables in order: the FAT, the directory, the
 * mini stream and the list of root children, each step resting on the ones before. Opening a root
 * stream then looks up its directory entry, follows its chain through the FAT or the mini FAT, and
 * yields either a range of the file or an assembled copy. Ids and chain lengths from the file are
 * checked before they are used as positions, and damage is raised as ECompoundFileError.
 */
#include "spreadsheet/xls/UCompoundFile.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace {

const unsigned char Signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// Ids above this are markers such as EndOfChain, not positions in the file.
constexpr uint32_t MaxRegularSector = 0xFFFFFFFA;
constexpr uint32_t EndOfChain = 0xFFFFFFFE;
constexpr uint32_t FreeSector = 0xFFFFFFFF;
// The same value as FreeSector, but it stands in for a directory entry id, not a sector id.
constexpr uint32_t NoStream = 0xFFFFFFFF;
constexpr int DirEntrySize = 128;
// 109 ids of 4 bytes from offset 0x4C end at byte 512.
constexpr int HeaderDifatEntries = 109;

enum : uint8_t { EntryUnused = 0, EntryStorage = 1, EntryStream = 2, EntryRoot = 5 };

uint16_t u16(const char *p) { return qFromLittleEndian<uint16_t>(p); }
uint32_t u32(const char *p) { return qFromLittleEndian<uint32_t>(p); }
uint64_t u64(const char *p) { return qFromLittleEndian<uint64_t>(p); }

// The compound file is the workbook file, so its damage is the workbook's.
[[noreturn]] void damaged(const QString &what)
{
    throw ECompoundFileError(QStringLiteral("the workbook is damaged: ") + what);
}

}  // namespace

qint64 TCompoundStream::Read(char *buffer, qint64 count)
{
    // std::clamp needs its bounds in order, so FPosition must not pass FSize.
    const qint64 n = std::clamp<qint64>(count, 0, FSize - FPosition);
    if (n > 0) std::memcpy(buffer, Begin() + FPosition, size_t(n));
    FPosition += n;
    return n;
}

bool TCompoundFile::HasSignature(const QByteArray &head)
{
    return head.size() >= 8 && std::memcmp(head.constData(), Signature, 8) == 0;
}

bool TCompoundFile::IsCompoundFile(const QString &fileName)
{
    QFile file(fileName);
    // A file that cannot be opened answers false like one of another kind; the reason is not
    // reported.
    if (!file.open(QIODevice::ReadOnly)) return false;
    return HasSignature(file.read(8));
}

void TCompoundFile::OpenFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Cannot open file \"%1\": %2").arg(fileName, file.errorString()));
    if (file.size() > MaxFileSize)
        throw ECompoundFileError(QStringLiteral("The file is too large to be read: ") + fileName);
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EInOutError(QStringLiteral("Cannot read file \"%1\": %2").arg(fileName, file.errorString()));
    OpenMemory(std::move(data));
}

void TCompoundFile::OpenMemory(QByteArray data)
{
    FData = std::move(data);
    FFat.clear();
    FMiniFat.clear();
    FEntries.clear();
    FRootChildren.clear();
    FMiniStream.clear();
    try {
        Parse();
    } catch (...) {
        FData.clear();
        throw;
    }
}

void TCompoundFile::Parse()
{
    // Tested here as well as in OpenFile, because callers of OpenMemory bring their own bytes.
    if (FData.size() > MaxFileSize)
        throw ECompoundFileError(QStringLiteral("The file is too large to be read"));
    if (FData.size() < HeaderSize || !HasSignature(FData))
        throw ECompoundFileError(QStringLiteral("The file is not a compound file"));
    const char *h = FData.constData();
    FMajorVersion = u16(h + 0x1A);
    FSectorShift = u16(h + 0x1E);
    // Shift 9 means 512-byte sectors and 12 means 4096. The check also keeps the shift and the
    // divisions by the sector size below in range.
    if (FSectorShift != 9 && FSectorShift != 12)
        damaged(QStringLiteral("sector size 2^%1 is not supported").arg(FSectorShift));
    FSectorSize = 1 << FSectorShift;
    if (u16(h + 0x20) != 6) damaged(QStringLiteral("mini sector size is not 64 bytes"));
    FMiniSectorSize = 64;
    // Every stream below this size lives in the mini stream; the format fixes it at 4096.
    FMiniStreamCutoff = 4096;
    // The order matters: Chain needs FFat for the directory, and the last two steps need the root
    // entry that ReadDirectory has checked.
    ReadFat();
    ReadDirectory();
    ReadMiniStream();
    CollectRootChildren();
}

uint32_t TCompoundFile::SectorCount() const
{
    // The header occupies the place of sector -1; a last sector cut short by the end of the file
    // still counts (its missing bytes read as zeros).
    const qint64 body = FData.size() - FSectorSize;
    if (body <= 0) return 0;
    // Rounds up: a 1600-byte file with 512-byte sectors has 1088 bytes after the header, which
    // count as 3 sectors, the last holding 64 bytes.
    return uint32_t((body + FSectorSize - 1) / FSectorSize);
}

const char *TCompoundFile::SectorData(uint32_t sector) const
{
    return FData.constData() + (qint64(sector) + 1) * FSectorSize;
}

// The bytes of one sector, zero-padded where the file ends inside it.
static void copySector(const QByteArray &file, qint64 offset, qint64 sectorSize, char *out)
{
    // An offset past the end gives 0 available bytes, and the whole output is zeros.
    const qint64 avail = std::clamp<qint64>(file.size() - offset, 0, sectorSize);
    if (avail > 0) std::memcpy(out, file.constData() + offset, size_t(avail));
    if (avail < sectorSize) std::memset(out + avail, 0, size_t(sectorSize - avail));
}

void TCompoundFile::ReadFat()
{
    const char *h = FData.constData();
    const uint32_t sectors = SectorCount();
    const uint32_t fatSectors = u32(h + 0x2C);
    // Bounding the count by the file's own sectors comes before the reserve, so a false count
    // cannot ask for a huge allocation.
    if (fatSectors > sectors)
        damaged(QStringLiteral("%1 FAT sectors declared, the file holds %2 sectors").arg(fatSectors).arg(sectors));

    std::vector<uint32_t> fatIds;
    fatIds.reserve(fatSectors);
    for (int i = 0; i < HeaderDifatEntries && fatIds.size() < fatSectors; ++i) {
        const uint32_t id = u32(h + 0x4C + 4 * i);
        if (id == FreeSector || id == EndOfChain) break;
        if (id >= sectors) damaged(QStringLiteral("FAT sector %1 lies outside the file").arg(id));
        fatIds.push_back(id);
    }
    // The rest of the FAT sector list continues in a chain of DIFAT sectors, each ending with
    // the id of the next one.
    uint32_t difat = u32(h + 0x44);
    // A 512-byte sector holds 127 FAT sector ids, and its last 4 bytes are the link to the next
    // DIFAT sector.
    const int perDifat = FSectorSize / 4 - 1;
    uint32_t steps = 0;
    std::vector<char> sector(static_cast<size_t>(FSectorSize));
    while (fatIds.size() < fatSectors && difat != EndOfChain && difat != FreeSector) {
        if (difat >= sectors) damaged(QStringLiteral("DIFAT sector %1 lies outside the file").arg(difat));
        // Visiting more sectors than the file has means that one came up twice.
        if (++steps > sectors) damaged(QStringLiteral("the DIFAT chain loops"));
        copySector(FData, (qint64(difat) + 1) * FSectorSize, FSectorSize, sector.data());
        for (int i = 0; i < perDifat && fatIds.size() < fatSectors; ++i) {
            const uint32_t id = u32(sector.data() + 4 * i);
            // Markers are skipped here, while in the header's list above the first one ends the
            // list.
            if (id == FreeSector || id == EndOfChain) continue;
            if (id >= sectors) damaged(QStringLiteral("FAT sector %1 lies outside the file").arg(id));
            fatIds.push_back(id);
        }
        difat = u32(sector.data() + 4 * perDifat);
    }
    // Fewer FAT sectors than declared are accepted as long as there is one; Chain raises an error
    // if a chain later needs a missing part.
    if (fatIds.empty()) damaged(QStringLiteral("it has no FAT"));

    const size_t perSector = size_t(FSectorSize / 4);
    // FFat[n] is the id that follows sector n. With 512-byte sectors, the FAT sector at position i
    // of the list describes sectors i * 128 to i * 128 + 127, so the order of fatIds must be kept.
    FFat.assign(fatIds.size() * perSector, FreeSector);
    for (size_t i = 0; i < fatIds.size(); ++i) {
        copySector(FData, (qint64(fatIds[i]) + 1) * FSectorSize, FSectorSize, sector.data());
        for (size_t j = 0; j < perSector; ++j) FFat[i * perSector + j] = u32(sector.data() + 4 * j);
    }
}

std::vector<uint32_t> TCompoundFile::Chain(const std::vector<uint32_t> &table, uint32_t start,
                                           uint32_t limit, const char *what) const
{
    // limit is the number of sectors that exist; a chain longer than that must revisit a sector.
    std::vector<uint32_t> chain;
    uint32_t id = start;
    while (id != EndOfChain) {
        if (id == FreeSector && chain.empty()) break;  // an empty stream may start nowhere
        // Both bounds are needed: the table is made of whole FAT sectors and may cover more
        // sectors than exist, or fewer. A free marker after the first sector also ends up here.
        if (id > MaxRegularSector || id >= limit || id >= table.size())
            damaged(QStringLiteral("the %1 chain names sector %2, which does not exist").arg(QLatin1String(what)).arg(id));
        // With a limit of 3 and links 0 to 1 to 0, the ids 0, 1, 0 are stored and the next one
        // raises the error.
        if (chain.size() >= limit) damaged(QStringLiteral("the %1 chain loops").arg(QLatin1String(what)));
        chain.push_back(id);
        id = table[id];
    }
    return chain;
}

QByteArray TCompoundFile::ReadChain(const std::vector<uint32_t> &chain, int sectorSize,
                                    const QByteArray *miniStream) const
{
    const QByteArray &source = miniStream ? *miniStream : FData;
    const qint64 base = miniStream ? 0 : sectorSize;  // the header takes the place of sector -1
    QByteArray out;
    // The result is whole sectors, so callers that know the exact length cut it afterwards. The
    // ids must have come through Chain, since they are not checked again here.
    out.resize(qsizetype(chain.size()) * sectorSize);
    char *dst = out.data();
    // Sectors that follow each other in the file are copied in one piece.
    for (size_t i = 0; i < chain.size();) {
        // For the chain 5, 6, 7, 10 the first run is 3 sectors from 5, the second is sector 10
        // alone.
        size_t run = 1;
        while (i + run < chain.size() && chain[i + run] == chain[i] + run) ++run;
        copySector(source, base + qint64(chain[i]) * sectorSize, int(run) * sectorSize, dst);
        dst += run * size_t(sectorSize);
        i += run;
    }
    return out;
}

void TCompoundFile::ReadDirectory()
{
    const char *h = FData.constData();
    const auto chain = Chain(FFat, u32(h + 0x30), SectorCount(), "directory");
    const uint64_t entryCount = uint64_t(chain.size()) * uint64_t(FSectorSize / DirEntrySize);
    if (entryCount == 0) damaged(QStringLiteral("it has no directory"));
    // Tested before the chain is read and the entries are allocated, so the limit also bounds the
    // memory used.
    if (entryCount > MaxDirectoryEntries) damaged(QStringLiteral("the directory is too large"));
    const QByteArray dir = ReadChain(chain, FSectorSize, nullptr);

    FEntries.resize(size_t(entryCount));
    for (size_t i = 0; i < FEntries.size(); ++i) {
        const char *e = dir.constData() + i * DirEntrySize;
        DirEntry &entry = FEntries[i];
        entry.type = uint8_t(e[0x42]);
        // The name field is 64 bytes long; capping the stored length keeps the loop from reading
        // the entry's other fields as characters.
        const int nameBytes = std::min<int>(u16(e + 0x40), 64);
        int chars = nameBytes / 2;
        // "Book" is stored with length 10, which is 5 characters and leaves 4 here. A length of 0
        // stays an empty name.
        if (chars > 0) --chars;  // the stored length counts the closing zero
        entry.name.resize(chars);
        for (int c = 0; c < chars; ++c) entry.name[c] = QChar(u16(e + 2 * c));
        const int zero = entry.name.indexOf(QChar(0));
        if (zero >= 0) entry.name.truncate(zero);
        entry.left = u32(e + 0x44);
        entry.right = u32(e + 0x48);
        entry.child = u32(e + 0x4C);
        entry.start = u32(e + 0x74);
        // Version 3 files may leave garbage in the high half of the size.
        entry.size = FMajorVersion == 3 ? u32(e + 0x78) : u64(e + 0x78);
    }
    // The entry count was checked above, so entry 0 exists. ReadMiniStream and CollectRootChildren
    // rely on it being the root.
    if (FEntries[0].type != EntryRoot) damaged(QStringLiteral("the directory has no root entry"));
}

void TCompoundFile::ReadMiniStream()
{
    const char *h = FData.constData();
    const DirEntry &root = FEntries[0];
    // The root entry's size is the length of the mini stream. Without one both mini tables stay
    // empty, and a small stream that names a mini sector is reported as damaged by Chain.
    if (root.size == 0) return;
    // The mini FAT and the mini stream are both ordinary chains; their lengths are bounded by
    // the file, so neither can grow beyond the bytes that exist.
    const auto miniFatChain = Chain(FFat, u32(h + 0x3C), SectorCount(), "mini FAT");
    const QByteArray miniFat = ReadChain(miniFatChain, FSectorSize, nullptr);
    FMiniFat.resize(size_t(miniFat.size() / 4));
    for (size_t i = 0; i < FMiniFat.size(); ++i) FMiniFat[i] = u32(miniFat.constData() + 4 * i);

    const auto streamChain = Chain(FFat, root.start, SectorCount(), "mini stream");
    FMiniStream = ReadChain(streamChain, FSectorSize, nullptr);
    // The chain delivers whole sectors, so the padding after the declared size is cut. A chain
    // that is too short leaves the mini stream shorter than declared.
    if (uint64_t(FMiniStream.size()) > root.size) FMiniStream.truncate(qsizetype(root.size));
}

void TCompoundFile::CollectRootChildren()
{
    // The children of a storage form a tree through the left and right sibling ids.
    std::vector<bool> seen(FEntries.size(), false);
    // An explicit stack takes the place of recursion, so a long line of siblings cannot exhaust
    // the call stack.
    std::vector<uint32_t> pending;
    if (FEntries[0].child != NoStream) pending.push_back(FEntries[0].child);
    while (!pending.empty()) {
        const uint32_t id = pending.back();
        pending.pop_back();
        if (id >= FEntries.size()) damaged(QStringLiteral("directory entry %1 does not exist").arg(id));
        // Id 0 is the root itself, which cannot be its own child. With seen, each entry is taken
        // at most once, so the walk ends.
        if (seen[id] || id == 0) damaged(QStringLiteral("the directory tree loops"));
        seen[id] = true;
        const DirEntry &entry = FEntries[id];
        // An unused entry is passed over together with its sibling links.
        if (entry.type == EntryUnused) continue;
        FRootChildren.push_back(id);
        // Only sibling links are followed, not entry.child, so what lies inside a storage stays
        // out of the list.
        if (entry.left != NoStream) pending.push_back(entry.left);
        if (entry.right != NoStream) pending.push_back(entry.right);
    }
    // Puts the children in directory order, whatever shape the tree has; the names and the lookup
    // below follow that order.
    std::sort(FRootChildren.begin(), FRootChildren.end());
}

QStringList TCompoundFile::RootStreamNames() const
{
    QStringList names;
    for (uint32_t id : FRootChildren)
        if (FEntries[id].type == EntryStream) names << FEntries[id].name;
    return names;
}

const TCompoundFile::DirEntry *TCompoundFile::FindRootStream(const QString &name) const
{
    for (uint32_t id : FRootChildren) {
        const DirEntry &entry = FEntries[id];
        // Case is ignored, and of several matching names the first in directory order wins. The
        // pointer leads into FEntries and holds until the next OpenMemory.
        if (entry.type == EntryStream && entry.name.compare(name, Qt::CaseInsensitive) == 0) return &entry;
    }
    return nullptr;
}

bool TCompoundFile::HasRootStream(const QString &name) const
{
    return FindRootStream(name) != nullptr;
}

TCompoundStream TCompoundFile::ReadEntry(const DirEntry &entry) const
{
    // An empty stream needs no chain, so its start sector is not looked at.
    if (entry.size == 0) return {};
    // A stream of 4095 bytes lies in the mini stream, one of 4096 in ordinary sectors.
    const bool mini = entry.size < FMiniStreamCutoff;
    const int sectorSize = mini ? FMiniSectorSize : FSectorSize;
    // Rounded up so that a cut last mini sector still counts: 100 bytes make 2 mini sectors of 64.
    const uint32_t limit = mini ? uint32_t((FMiniStream.size() + sectorSize - 1) / sectorSize) : SectorCount();
    const auto chain = Chain(mini ? FMiniFat : FFat, entry.start, limit, mini ? "mini stream" : "stream");
    // A chain shorter than the declared size leaves the stream cut where the chain ends.
    const qint64 size = qMin<qint64>(qint64(entry.size), qint64(chain.size()) * sectorSize);
    // A stream whose sectors follow each other is handed out as a range of the file, without being
    // assembled by ReadChain.
    if (!mini && !chain.empty()) {
        bool oneRun = true;
        for (size_t i = 1; i < chain.size() && oneRun; ++i) oneRun = chain[i] == chain[i - 1] + 1;
        const qint64 offset = (qint64(chain[0]) + 1) * sectorSize;
        // A range that would run past the end of the file goes through ReadChain instead, which
        // fills the missing bytes with zeros.
        if (oneRun && offset + size <= FData.size()) return TCompoundStream(FData, offset, size);
    }
    QByteArray data = ReadChain(chain, sectorSize, mini ? &FMiniStream : nullptr);
    // Cuts the rest of the last sector: 5000 bytes in 512-byte sectors come as 10 sectors, 5120
    // bytes, and end at 5000.
    data.truncate(qsizetype(size));
    return TCompoundStream(std::move(data));
}

TCompoundStream TCompoundFile::OpenRootStream(const QString &name) const
{
    const DirEntry *entry = FindRootStream(name);
    // A missing stream is an error here, so callers ask HasRootStream first when a stream is
    // optional.
    if (!entry) throw ECompoundFileError(QStringLiteral("The compound file holds no stream \"%1\"").arg(name));
    return ReadEntry(*entry);
}
