/*
 * Turns named byte arrays into the image of a complete compound file. add() only queues a stream;
 * build() packs the short ones into 64-byte mini sectors, links the rest through a single FAT
 * sector, and fills in the directory once the start sectors are known. The sector numbers it
 * arrives at stay in public members, and the offset helpers turn them into file positions, so both
 * are meaningful only after build(). A test can then overwrite chosen fields of the returned bytes
 * with putU32().
 */
#pragma once
// Builds small compound files in memory for the tests, so that damaged structures can be made
// on purpose: the layout is fixed (FAT, directory, mini FAT, mini stream, then the streams) and
// every field is reachable for the tests to break.
#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <utility>
#include <vector>

namespace cfbtest {

struct Stream {
    QString name;
    QByteArray data;
};

class CfbBuilder {
public:
    static constexpr uint32_t End = 0xFFFFFFFE;
    static constexpr uint32_t Free = 0xFFFFFFFF;
    static constexpr uint32_t FatSect = 0xFFFFFFFD;

    // Major version 4 selects 4096-byte sectors; every other value gets 512.
    explicit CfbBuilder(int majorVersion = 3) : major(majorVersion), sectorSize(majorVersion == 4 ? 4096 : 512) {}
    void add(const QString &name, const QByteArray &data) { streams.push_back({name, data}); }
    // List the FAT sector in a DIFAT sector instead of the header (as files with many FAT sectors do).
    bool fatListedInDifat = false;
    // Stays End until build() runs with fatListedInDifat set.
    uint32_t difatSector = End;

    // Sector numbers of the parts, known after build().
    uint32_t fatSector = 0, dirSector = 1, miniFatSector = 0, miniStreamStart = 0;
    // Indexed in the order of the add() calls. The number is a mini sector for data under 4096
    // bytes and a regular sector from there on, so it suits fatEntryOffset() only in the second
    // case. An empty stream keeps End.
    std::vector<uint32_t> streamStart;

    QByteArray build()
    {
        std::vector<uint32_t> fat;
        std::vector<QByteArray> sectors;
        // Cuts the bytes into zero-padded sectors and returns the number of the first, or End for
        // empty input. Each sector gets its FAT entry in the same step, so fat[n] describes
        // sectors[n]; a sector added without one would shift the later links.
        auto chainOf = [&](const QByteArray &bytes) -> uint32_t {
            if (bytes.isEmpty()) return End;
            const uint32_t first = uint32_t(sectors.size());
            for (qsizetype off = 0; off < bytes.size(); off += sectorSize) {
                QByteArray s = bytes.mid(off, sectorSize);
                s.append(QByteArray(sectorSize - s.size(), '\0'));
                sectors.push_back(s);
                // The size is already the number of the sector to come, so sector 4 gets the entry
                // 5. The last link of the chain is replaced by End after the loop.
                fat.push_back(uint32_t(sectors.size()));
            }
            fat.back() = End;
            return first;
        };
        // Sector 0: the FAT, filled last.
        sectors.push_back(QByteArray(sectorSize, '\0'));
        fat.push_back(FatSect);

        QByteArray miniStream, miniFat;
        streamStart.assign(streams.size(), End);
        std::vector<QByteArray> big(streams.size());
        for (size_t i = 0; i < streams.size(); ++i) {
            const QByteArray &d = streams[i].data;
            if (d.isEmpty()) continue;
            // Matches the cutoff written to the header at 0x38: 4095 bytes go to the mini stream,
            // 4096 to regular sectors.
            if (d.size() < 4096) {
                const uint32_t first = uint32_t(miniStream.size() / 64);
                for (qsizetype off = 0; off < d.size(); off += 64) {
                    QByteArray s = d.mid(off, 64);
                    s.append(QByteArray(64 - s.size(), '\0'));
                    miniStream.append(s);
                    // The mini stream has grown by now, so its size divided by 64 is the next mini
                    // sector. A first stream of 200 bytes takes mini sectors 0 to 3, with the
                    // entries 1, 2, 3 and End.
                    const uint32_t next = (off + 64 < d.size()) ? uint32_t(miniStream.size() / 64) : End;
                    appendU32(miniFat, next);
                }
                streamStart[i] = first;
            } else {
                big[i] = d;
            }
        }
        // Directory: root, then one entry per stream, chained as right siblings.
        const int entries = int(streams.size()) + 1;
        // Rounded up to whole sectors: five entries make 640 bytes and take 1024 with 512-byte
        // sectors.
        QByteArray dir(((entries * 128 + sectorSize - 1) / sectorSize) * sectorSize, '\0');
        // In unused entries a zero link would name entry 0, the root, so the three links are set
        // to Free.
        for (int e = entries; e < dir.size() / 128; ++e) qToLittleEndian<uint32_t>(Free, dir.data() + e * 128 + 0x44), qToLittleEndian<uint32_t>(Free, dir.data() + e * 128 + 0x48), qToLittleEndian<uint32_t>(Free, dir.data() + e * 128 + 0x4C);
        // Only reserves the sectors, as the entries need start numbers that the calls below
        // produce.
        dirSector = chainOf(dir);
        miniFatSector = chainOf(miniFat);
        miniStreamStart = chainOf(miniStream);
        for (size_t i = 0; i < streams.size(); ++i)
            if (!big[i].isEmpty()) streamStart[i] = chainOf(big[i]);

        char *dirBytes = sectors[dirSector].data();
        QByteArray dirAll;
        // Gathers the directory into one run of bytes, so that an entry can be addressed by its
        // index even when the chain spans sectors; the result is copied back along the same chain.
        for (uint32_t s = dirSector; s != End; s = fat[s]) dirAll.append(sectors[s]);
        // The root entry's start and size describe the mini stream, and its child link leads to
        // the first stream.
        writeEntry(dirAll.data(), QStringLiteral("Root Entry"), 5, Free, Free, streams.empty() ? Free : 1,
                   miniStream.isEmpty() ? End : miniStreamStart, uint64_t(miniStream.size()));
        for (size_t i = 0; i < streams.size(); ++i)
            writeEntry(dirAll.data() + (i + 1) * 128, streams[i].name, 2, Free,
                       i + 1 < streams.size() ? uint32_t(i + 2) : Free, Free, streamStart[i],
                       uint64_t(streams[i].data.size()));
        (void)dirBytes;
        {
            uint32_t s = dirSector;
            for (qsizetype off = 0; off < dirAll.size(); off += sectorSize, s = fat[s]) sectors[s] = dirAll.mid(off, sectorSize);
        }
        if (fatListedInDifat) {
            // One DIFAT sector: the FAT sector's id, free slots, and the end of the chain.
            QByteArray difat;
            appendU32(difat, fatSector);
            while (difat.size() < sectorSize - 4) appendU32(difat, Free);
            appendU32(difat, End);
            difatSector = uint32_t(sectors.size());
            sectors.push_back(difat);
            fat.push_back(0xFFFFFFFC);  // DIFSECT
        }
        // One 512-byte sector holds 128 entries, including the FAT's own; larger input aborts the
        // test program.
        if (fat.size() > size_t(sectorSize / 4)) qFatal("test compound file too large for one FAT sector");
        QByteArray fatBytes;
        for (uint32_t v : fat) appendU32(fatBytes, v);
        // Bytes of 0xFF make the leftover entries read as Free.
        fatBytes.append(QByteArray(sectorSize - fatBytes.size(), char(0xFF)));
        sectors[0] = fatBytes;

        // The header fills a whole sector in both versions, which is why sector n starts at (n +
        // 1) * sectorSize.
        QByteArray header(sectorSize, '\0');
        const unsigned char sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
        memcpy(header.data(), sig, 8);
        char *h = header.data();
        qToLittleEndian<uint16_t>(0x3E, h + 0x18);
        qToLittleEndian<uint16_t>(uint16_t(major), h + 0x1A);
        qToLittleEndian<uint16_t>(0xFFFE, h + 0x1C);
        qToLittleEndian<uint16_t>(major == 4 ? 12 : 9, h + 0x1E);
        qToLittleEndian<uint16_t>(6, h + 0x20);
        qToLittleEndian<uint32_t>(major == 4 ? uint32_t(dir.size() / sectorSize) : 0, h + 0x28);
        qToLittleEndian<uint32_t>(1, h + 0x2C);
        qToLittleEndian<uint32_t>(dirSector, h + 0x30);
        qToLittleEndian<uint32_t>(4096, h + 0x38);
        qToLittleEndian<uint32_t>(miniFat.isEmpty() ? End : miniFatSector, h + 0x3C);
        qToLittleEndian<uint32_t>(uint32_t((miniFat.size() + sectorSize - 1) / sectorSize), h + 0x40);
        qToLittleEndian<uint32_t>(fatListedInDifat ? difatSector : End, h + 0x44);
        qToLittleEndian<uint32_t>(fatListedInDifat ? 1 : 0, h + 0x48);
        // First of the 109 header slots for FAT sector numbers. The 0 is a real sector number
        // here, while Free leaves the DIFAT sector as the only place that names the FAT.
        qToLittleEndian<uint32_t>(fatListedInDifat ? Free : 0, h + 0x4C);
        for (int i = 1; i < 109; ++i) qToLittleEndian<uint32_t>(Free, h + 0x4C + 4 * i);

        QByteArray out = header;
        for (const QByteArray &s : sectors) out.append(s);
        return out;
    }

    // Offset in the built file of sector n, and of directory entry n (all entries lie in the
    // first directory sector for the small files the tests build).
    qsizetype sectorOffset(uint32_t n) const { return qsizetype(n + 1) * sectorSize; }
    qsizetype entryOffset(int n) const { return sectorOffset(dirSector) + n * 128; }
    qsizetype fatEntryOffset(uint32_t n) const { return sectorOffset(fatSector) + n * 4; }

    const int major;
    const int sectorSize;

private:
    static void appendU32(QByteArray &b, uint32_t v)
    {
        char tmp[4];
        qToLittleEndian<uint32_t>(v, tmp);
        b.append(tmp, 4);
    }
    // Fills one 128-byte entry that was zeroed before. Names must have at most 31 characters,
    // because the length at 0x40 is taken from the whole name: it counts bytes with the closing
    // zero, so "Root Entry" gives 22.
    static void writeEntry(char *e, const QString &name, uint8_t type, uint32_t left, uint32_t right,
                           uint32_t child, uint32_t start, uint64_t size)
    {
        for (int i = 0; i < name.size() && i < 31; ++i) qToLittleEndian<uint16_t>(name[i].unicode(), e + 2 * i);
        qToLittleEndian<uint16_t>(uint16_t((name.size() + 1) * 2), e + 0x40);
        e[0x42] = char(type);
        e[0x43] = 1;
        qToLittleEndian<uint32_t>(left, e + 0x44);
        qToLittleEndian<uint32_t>(right, e + 0x48);
        qToLittleEndian<uint32_t>(child, e + 0x4C);
        qToLittleEndian<uint32_t>(start, e + 0x74);
        qToLittleEndian<uint64_t>(size, e + 0x78);
    }

    std::vector<Stream> streams;
};

// The offset counts from the start of the file, header included, and four bytes must exist there.
inline void putU32(QByteArray &file, qsizetype offset, uint32_t value)
{
    qToLittleEndian<uint32_t>(value, file.data() + offset);
}

}  // namespace cfbtest
