/*
 * Turns a list of entries into the bytes of a zip archive. A test queues entries with Add, adjusts
 * the returned Entry or the builder's switches, then calls Build. Build writes local headers and
 * payloads into one buffer while it collects the central directory in a second, then joins the two
 * and closes them with an end record. Declared sizes, checksums, flags and methods go out as
 * given, without a check against the payload, which is how a damaged archive comes about. Build
 * changes no member, so a builder can be altered and built again.
 */
#pragma once
// Builds zip archives in memory for tests, including damaged and hostile ones: wrong CRC or
// sizes, foreign methods, encrypted flags, data descriptors, overlapping entries, long comments.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>
#include <zlib.h>

namespace ziptest {

struct Entry {
    QByteArray Name;
    QByteArray Data;              // uncompressed content
    bool Deflate = true;
    std::uint16_t Method = 0xFFFF; // 0xFFFF: 8 when Deflate, else 0
    std::uint16_t ExtraFlags = 0;  // or-ed into the flags (1 encrypted, 8 data descriptor)
    std::int64_t DeclaredSize = -1; // uncompressed size written to the headers; -1 the real one
    std::int64_t DeclaredCrc = -1;
    int SharesDataWith = -1;        // index of an earlier entry whose local header it points to
    // Null and empty differ here: a null array means the payload is made from Data, while an empty
    // one that is not null stores zero bytes.
    QByteArray Payload;             // the entry's bytes as stored, when not null: a stream the test made or damaged
};

// Compresses in one deflate call. That works because the buffer is sized from deflateBound
// beforehand, so Z_FINISH has room for the whole stream, and the result is then cut to total_out.
inline QByteArray Deflated(const QByteArray &data)
{
    z_stream zs{};
    // Negative window bits give a raw deflate stream without zlib header and checksum, which is
    // the form zip entries hold.
    deflateInit2(&zs, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    QByteArray out;
    out.resize(static_cast<qsizetype>(deflateBound(&zs, static_cast<uLong>(data.size()))) + 16);
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(static_cast<qsizetype>(zs.total_out));
    deflateEnd(&zs);
    return out;
}

class Builder {
public:
    // The reference points into the vector, so it is good only until the next Add, which may move
    // the entries. Set the special fields of one entry before adding another.
    Entry &Add(const QByteArray &name, const QByteArray &data, bool deflate = true)
    {
        Entry e;
        e.Name = name;
        e.Data = data;
        e.Deflate = deflate;
        FEntries.push_back(e);
        return FEntries.back();
    }
    Entry &Add(const char *name, const std::string &data, bool deflate = true)
    {
        return Add(QByteArray(name), QByteArray::fromStdString(data), deflate);
    }

    // Goes only into the plain end record; with Zip64 set, the end record is written with a
    // comment length of 0.
    QByteArray Comment;
    // When false, the archive stops after the last payload, as if it had been cut off before its
    // directory.
    bool WithCentralDirectory = true;
    // Sizes and offsets in zip64 extra fields and a zip64 end record, as writers do for huge archives.
    bool Zip64 = false;

    QByteArray Build() const
    {
        QByteArray out, central;
        // Holds one offset per entry, sharing entries included, so that an entry's index is also
        // its index here. SharesDataWith must therefore name a smaller index than the entry's own.
        std::vector<std::uint32_t> offsets;
        for (std::size_t i = 0; i < FEntries.size(); ++i) {
            const Entry &e = FEntries[i];
            const std::uint16_t method = e.Method != 0xFFFF ? e.Method : (e.Deflate ? 8 : 0);
            // Only method 8 compresses. Another method number is just a label over the plain Data,
            // unless the test supplies a Payload in that format.
            const QByteArray payload = !e.Payload.isNull() ? e.Payload : method == 8 ? Deflated(e.Data) : e.Data;
            // The checksum and size describe Data even when Payload replaces the stored bytes, so
            // a damaged Payload stays at odds with its headers.
            const std::uint32_t crc = e.DeclaredCrc >= 0 ? static_cast<std::uint32_t>(e.DeclaredCrc)
                                                         : static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef *>(e.Data.constData()), static_cast<uInt>(e.Data.size())));
            const std::uint32_t size = e.DeclaredSize >= 0 ? static_cast<std::uint32_t>(e.DeclaredSize) : static_cast<std::uint32_t>(e.Data.size());
            const bool descriptor = e.ExtraFlags & 8;
            std::uint32_t offset;
            // A sharing entry adds nothing to the local part. Its own name, checksum and sizes
            // appear only in the central directory, above the offset of the other entry.
            if (e.SharesDataWith >= 0) {
                offset = offsets[static_cast<std::size_t>(e.SharesDataWith)];
            } else {
                offset = static_cast<std::uint32_t>(out.size());
                Put32(out, 0x04034b50);
                Put16(out, 20);
                Put16(out, e.ExtraFlags);
                Put16(out, method);
                Put16(out, 0);
                Put16(out, 0x5A21);
                // With a data descriptor the header holds zeros and the real values follow the
                // payload. The central directory below carries them in both cases.
                Put32(out, descriptor ? 0 : crc);
                Put32(out, descriptor ? 0 : static_cast<std::uint32_t>(payload.size()));
                Put32(out, descriptor ? 0 : size);
                Put16(out, static_cast<std::uint16_t>(e.Name.size()));
                Put16(out, 0);
                out += e.Name;
                out += payload;
                if (descriptor) {
                    Put32(out, 0x08074b50);
                    Put32(out, crc);
                    Put32(out, static_cast<std::uint32_t>(payload.size()));
                    Put32(out, size);
                }
            }
            offsets.push_back(offset);
            Put32(central, 0x02014b50);
            Put16(central, 20);
            Put16(central, 20);
            Put16(central, e.ExtraFlags);
            Put16(central, method);
            Put16(central, 0);
            Put16(central, 0x5A21);
            Put32(central, crc);
            // All-ones values tell the reader to take the real number from the zip64 extra field
            // written after the name.
            Put32(central, Zip64 ? 0xFFFFFFFF : static_cast<std::uint32_t>(payload.size()));
            Put32(central, Zip64 ? 0xFFFFFFFF : size);
            Put16(central, static_cast<std::uint16_t>(e.Name.size()));
            // 28 bytes: 2 for the id, 2 for the length, and three 8-byte values, which make the 24
            // written as that length.
            Put16(central, Zip64 ? 28 : 0);
            Put16(central, 0);
            Put16(central, 0);
            Put16(central, 0);
            Put32(central, 32);
            Put32(central, Zip64 ? 0xFFFFFFFF : offset);
            central += e.Name;
            if (Zip64) {
                Put16(central, 1);
                Put16(central, 24);
                // The extra field has no tags for its values, so their order matters: uncompressed
                // size first, then stored size, the reverse of the fixed fields above.
                Put64(central, size);
                Put64(central, static_cast<std::uint64_t>(payload.size()));
                Put64(central, offset);
            }
        }
        if (!WithCentralDirectory) return out;
        const std::uint32_t centralOffset = static_cast<std::uint32_t>(out.size());
        out += central;
        if (Zip64) {
            // Taken before the record is appended, because the locator after it must point at the
            // record's first byte.
            const std::uint64_t recordOffset = static_cast<std::uint64_t>(out.size());
            Put32(out, 0x06064b50);
            // Counts the bytes of the record after this field: 2 + 2 + 4 + 4 and four 8-byte
            // values, 44 in all. Adding a field means changing it.
            Put64(out, 44);
            Put16(out, 45);
            Put16(out, 45);
            Put32(out, 0);
            Put32(out, 0);
            Put64(out, FEntries.size());
            Put64(out, FEntries.size());
            Put64(out, static_cast<std::uint64_t>(central.size()));
            Put64(out, centralOffset);
            Put32(out, 0x07064b50);
            Put32(out, 0);
            Put64(out, recordOffset);
            Put32(out, 1);
            Put32(out, 0x06054b50);
            Put16(out, 0);
            Put16(out, 0);
            Put16(out, 0xFFFF);
            Put16(out, 0xFFFF);
            Put32(out, 0xFFFFFFFF);
            Put32(out, 0xFFFFFFFF);
            Put16(out, 0);
            return out;
        }
        Put32(out, 0x06054b50);
        Put16(out, 0);
        Put16(out, 0);
        Put16(out, static_cast<std::uint16_t>(FEntries.size()));
        Put16(out, static_cast<std::uint16_t>(FEntries.size()));
        Put32(out, static_cast<std::uint32_t>(central.size()));
        Put32(out, centralOffset);
        Put16(out, static_cast<std::uint16_t>(Comment.size()));
        out += Comment;
        return out;
    }

private:
    // Zip numbers are little-endian, so 0x1234 goes out as 34 12. Put32 and Put64 keep that order
    // by writing their low half first.
    static void Put16(QByteArray &out, std::uint16_t v)
    {
        out.append(static_cast<char>(v & 0xFF));
        out.append(static_cast<char>(v >> 8));
    }
    static void Put32(QByteArray &out, std::uint32_t v)
    {
        Put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
        Put16(out, static_cast<std::uint16_t>(v >> 16));
    }
    static void Put64(QByteArray &out, std::uint64_t v)
    {
        Put32(out, static_cast<std::uint32_t>(v & 0xFFFFFFFF));
        Put32(out, static_cast<std::uint32_t>(v >> 32));
    }
    std::vector<Entry> FEntries;
};

}  // namespace ziptest
