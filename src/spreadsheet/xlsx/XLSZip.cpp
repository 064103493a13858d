/*
 * Reads ZIP archives from a seekable QIODevice and inflates their entries piece by piece. OpenRead
 * builds the entry list from the central directory, or by walking the local headers when there is
 * no end record, and checks it before any entry is opened. Each TXLSZipEntryReader then keeps its
 * own place in one entry and fetches compressed bytes through the archive's ReadData. Readers
 * share the archive's device, whose seek and read are paired under a mutex, and the running total
 * of inflated bytes that is held to a limit. Sizes and offsets from the file are checked against
 * its real length before they are used, and bad ones end in an exception.
 */
#include "spreadsheet/xlsx/XLSZip.h"

#include "frame/base/UException.h"

#include <QIODevice>
#include <algorithm>
#include <cstring>
#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

namespace {

// Signatures are written as U32 reads them, low byte first: the bytes 50 4B 03 04 at the start of
// a local header give 0x04034b50.
constexpr std::uint32_t LocalHeaderSignature = 0x04034b50;
constexpr std::uint32_t CentralHeaderSignature = 0x02014b50;
constexpr std::uint32_t EndRecordSignature = 0x06054b50;
constexpr std::uint32_t Zip64EndRecordSignature = 0x06064b50;
constexpr std::uint32_t Zip64LocatorSignature = 0x07064b50;
// The sizes here cover the fixed part of each record; names, extra fields and comments come after
// it and are added from the lengths it holds.
constexpr int EndRecordSize = 22;
constexpr int Zip64LocatorSize = 20;
constexpr int Zip64EndRecordSize = 56;
constexpr int CentralHeaderSize = 46;
constexpr int LocalHeaderSize = 30;
constexpr int MaxCommentLength = 65535;
constexpr std::int64_t InputBlockSize = 65536;

std::uint16_t U16(const char *p)
{
    // Plain char may be signed, and a byte such as 0xFF would then spread its sign over the high
    // byte. Reading byte by byte also works at odd addresses and on any host byte order.
    const auto *b = reinterpret_cast<const unsigned char *>(p);
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

std::uint32_t U32(const char *p)
{
    const auto *b = reinterpret_cast<const unsigned char *>(p);
    // Each byte is widened to unsigned before its shift: as an int, a top byte of 0x80 or more
    // shifted by 24 would reach the sign bit.
    return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
           (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

std::uint64_t U64(const char *p) { return U32(p) | (static_cast<std::uint64_t>(U32(p + 4)) << 32); }

QString NotValid(const QString &why) { return QStringLiteral("File is not a valid ZIP file: ") + why; }

QString InflateError(int code)
{
    switch (code) {
    case ISAL_INVALID_BLOCK: return QStringLiteral("invalid block");
    case ISAL_INVALID_SYMBOL: return QStringLiteral("invalid code");
    case ISAL_INVALID_LOOKBACK: return QStringLiteral("invalid distance too far back");
    default: return QStringLiteral("inflate error %1").arg(code);
    }
}

// Some writers separate the folders of a name with a backslash; the parts are then looked for under
// their "/" names, so the separator is read as "/".
QString EntryName(const char *bytes, int length, std::uint16_t flags)
{
    // Flag 0x800 marks a UTF-8 name. Other names are read as Latin-1, where each byte is a
    // character, so decoding can not fail, though letters of another code page come out different.
    QString name = (flags & 0x800) ? QString::fromUtf8(bytes, length) : QString::fromLatin1(bytes, length);
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return name;
}

// Folds A to Z only, so "XL/Workbook.xml" equals "xl/workbook.xml" while accented letters must
// match exactly. The result does not depend on the locale.
bool AsciiEqualNoCase(const QString &a, const QString &b)
{
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x >= 'A' && x <= 'Z') x = static_cast<char16_t>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<char16_t>(y + 32);
        if (x != y) return false;
    }
    return true;
}

// Fields of a central header that are 0xFFFF... take their real value from the zip64 extra field,
// in the order uncompressed size, compressed size, local header offset.
void ApplyZip64Extra(TXLSZipFile &entry, const char *extra, int length, bool uncompressedWide, bool compressedWide,
                     bool offsetWide)
{
    int pos = 0;
    // The extra field is a run of blocks, each with a 2-byte id, a 2-byte size and its data.
    // Blocks with another id are stepped over, and a block running past the end leads to the
    // exception below.
    while (pos + 4 <= length) {
        const std::uint16_t id = U16(extra + pos);
        const std::uint16_t size = U16(extra + pos + 2);
        const int dataStart = pos + 4;
        if (dataStart + size > length) break;
        if (id == 0x0001) {
            int at = dataStart;
            const int end = dataStart + size;
            // Takes the next 8 bytes for a wide field and none for the others, so places shift:
            // with just the uncompressed size and the offset wide, the offset is at bytes 8 to 15
            // and not at 16. The three calls below must keep their order.
            auto take = [&](std::uint64_t &field, bool wide) {
                if (!wide) return;
                if (at + 8 > end) throw Exception(NotValid(QStringLiteral("the zip64 field of entry %1 is too short").arg(entry.Name)));
                field = U64(extra + at);
                at += 8;
            };
            take(entry.UncompressedSize, uncompressedWide);
            take(entry.CompressedSize, compressedWide);
            take(entry.LocalHeaderOffset, offsetWide);
            return;
        }
        pos = dataStart + size;
    }
    throw Exception(NotValid(QStringLiteral("entry %1 lacks its zip64 sizes").arg(entry.Name)));
}

}  // namespace

QDateTime TXLSZipFile::ModificationTime() const
{
    // The date packs years since 1980, month and day into 7, 4 and 5 bits: 0x0021 is year 1980,
    // month 1, day 1. Seconds are kept in steps of two, so a stored 29 means 58. A date of 0 has
    // month and day 0, which gives an invalid QDateTime.
    const int year = 1980 + (DosDate >> 9), month = (DosDate >> 5) & 15, day = DosDate & 31;
    const int hour = DosTime >> 11, minute = (DosTime >> 5) & 63, second = (DosTime & 31) * 2;
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

// ---------------------------------------------------------------------------------------------
// Entry reader

// The inflater's state (its code tables and a 64 KB output window, some 90 KB) is made once per
// reader and left uncleared: its start sets what it keeps, and each read sets the buffers.
struct TXLSZipEntryReader::Inflater {
    inflate_state State;
};

// Refuses what can not be read before a byte of data is fetched. The size limit is tested on the
// declared size, which is enough because ReadDeflated does not let an entry give more than it
// declares.
TXLSZipEntryReader::TXLSZipEntryReader(TXLSZipArchive &archive, const TXLSZipFile &entry, bool counted)
    : FArchive(archive), FEntry(entry), FCounted(counted)
{
    if (FEntry.Encrypted()) throw Exception(QStringLiteral("ZIP entry %1 is encrypted; encrypted entries are not supported").arg(FEntry.Name));
    if (FEntry.Method != 0 && FEntry.Method != 8)
        throw Exception(QStringLiteral("ZIP entry %1 (compression method %2): ZIP file is not open").arg(FEntry.Name).arg(FEntry.Method));
    if (FEntry.UncompressedSize > FArchive.Limits().MaxEntrySize)
        throw Exception(QStringLiteral("ZIP entry %1 is too large: %2 bytes uncompressed, more than the limit of %3")
                            .arg(FEntry.Name).arg(FEntry.UncompressedSize).arg(FArchive.Limits().MaxEntrySize));
    if (FEntry.Method == 0) {
        // ReadStored counts by the compressed size and Finish compares with the uncompressed one,
        // so for a stored entry the two must agree.
        if (FEntry.CompressedSize != FEntry.UncompressedSize)
            Damaged(QStringLiteral("a stored entry whose sizes differ"));
    } else {
        // Plain new without parentheses leaves the state uncleared; std::make_unique or new
        // Inflater() would zero all of it for every reader.
        FInflater.reset(new Inflater);
        isal_inflate_init(&FInflater->State);
        // With no input at hand, the first pass of ReadDeflated goes to FillInput.
        FInflater->State.next_in = nullptr;
        FInflater->State.avail_in = 0;
        // Raw deflate; a counted reader has the CRC-32 of what it inflates made on the way.
        FInflater->State.crc_flag = FCounted ? ISAL_GZIP_NO_HDR : ISAL_DEFLATE;
        // A small part's compressed bytes need no full block (nor its zeroing).
        FInput.resize(std::size_t(std::clamp<std::uint64_t>(FEntry.CompressedSize, 1, InputBlockSize)));
    }
    // An empty stored entry has nothing to read and is done at once. An empty deflated one still
    // has a final block to inflate, so it ends in ReadDeflated.
    if (FEntry.UncompressedSize == 0 && FEntry.Method == 0) Finish();
}

// Defined here because Inflater is an incomplete type outside this source, and deleting it needs
// the whole type.
TXLSZipEntryReader::~TXLSZipEntryReader() = default;

// Gives a second reader of the same entry that starts at its beginning. It is not counted, so
// reading the part twice adds its bytes to the archive's total once; it also makes no checksum.
std::unique_ptr<TXLSZipEntryReader> TXLSZipEntryReader::Twin() const
{
    return std::make_unique<TXLSZipEntryReader>(FArchive, FEntry, false);
}

// Does not return: its callers go on as if the condition they tested could not hold.
void TXLSZipEntryReader::Damaged(const QString &what) const
{
    throw Exception(QStringLiteral("ZIP entry %1 is damaged: %2").arg(FEntry.Name, what));
}

// Returns the number of bytes written, 0 at the end of the entry or when maxBytes is not positive.
// Read until it gives 0: the end of a deflated entry, and with it the check of its size, may be
// met only in the call after the last data.
std::int64_t TXLSZipEntryReader::Read(char *buffer, std::int64_t maxBytes)
{
    if (FFinished || maxBytes <= 0) return 0;
    return FEntry.Method == 0 ? ReadStored(buffer, maxBytes) : ReadDeflated(buffer, maxBytes);
}

std::int64_t TXLSZipEntryReader::ReadStored(char *buffer, std::int64_t maxBytes)
{
    const std::uint64_t left = FEntry.CompressedSize - FConsumed;
    const std::int64_t count = static_cast<std::int64_t>(std::min<std::uint64_t>(left, static_cast<std::uint64_t>(maxBytes)));
    // The position is worked out from FConsumed on each read, since other readers move the shared
    // device in between.
    if (!FArchive.ReadData(FEntry.DataOffset + FConsumed, buffer, count)) Damaged(QStringLiteral("its data can not be read"));
    FConsumed += static_cast<std::uint64_t>(count);
    Account(buffer, count);
    if (FConsumed == FEntry.CompressedSize) Finish();
    return count;
}

// Overwrites the input buffer, so it may be called only when the inflater has taken all of it
// (avail_in is 0).
void TXLSZipEntryReader::FillInput()
{
    const std::uint64_t left = FEntry.CompressedSize - FConsumed;
    const std::int64_t count = static_cast<std::int64_t>(std::min<std::uint64_t>(left, InputBlockSize));
    if (!FArchive.ReadData(FEntry.DataOffset + FConsumed, FInput.data(), count)) Damaged(QStringLiteral("its data can not be read"));
    FConsumed += static_cast<std::uint64_t>(count);
    FInflater->State.next_in = reinterpret_cast<std::uint8_t *>(FInput.data());
    FInflater->State.avail_in = static_cast<std::uint32_t>(count);
}

// Once the compressed bytes are all taken the inflater may still hold output (a match that a full
// buffer cut, the last bytes of the data): the data ends early only when a call with no more input
// gives nothing and the stream is not at its end.
std::int64_t TXLSZipEntryReader::ReadDeflated(char *buffer, std::int64_t maxBytes)
{
    inflate_state &state = FInflater->State;
    // The inflater counts its output in 32 bits, so one call gives at most 1 GB; a larger request
    // gets a short read and goes on with the next call.
    const auto want = static_cast<std::uint32_t>(std::min<std::int64_t>(maxBytes, 1 << 30));
    state.next_out = reinterpret_cast<std::uint8_t *>(buffer);
    state.avail_out = want;
    while (state.avail_out > 0 && state.block_state != ISAL_BLOCK_FINISH) {
        if (state.avail_in == 0 && FConsumed < FEntry.CompressedSize) FillInput();
        const std::uint32_t inBefore = state.avail_in, outBefore = state.avail_out;
        const int rc = isal_inflate(&state);
        if (rc < 0) Damaged(QStringLiteral("its deflate data is corrupt (%1)").arg(InflateError(rc)));
        // Any movement of input or output counts as progress and the loop goes on. Without this
        // test, data that moves neither would keep it turning for ever.
        if (state.block_state == ISAL_BLOCK_FINISH || state.avail_in != inBefore || state.avail_out != outBefore) continue;
        if (state.avail_in == 0 && FConsumed == FEntry.CompressedSize) Damaged(QStringLiteral("its deflate data ends early"));
        Damaged(QStringLiteral("its deflate data is corrupt (the inflater takes and gives nothing)"));
    }
    const std::int64_t produced = want - state.avail_out;
    // Tested before Account, so surplus bytes are not added to the totals, and on each call, so a
    // stream that inflates far beyond its declared size is stopped within one buffer of it.
    if (FProduced + static_cast<std::uint64_t>(produced) > FEntry.UncompressedSize)
        Damaged(QStringLiteral("it holds more data than its declared size of %1 bytes").arg(FEntry.UncompressedSize));
    Account(buffer, produced);
    if (state.block_state == ISAL_BLOCK_FINISH) {
        // The inflater's checksum covers the whole entry only at the end of the stream, so FCrc of
        // a deflated entry means nothing before that.
        FCrc = state.crc;
        Finish();
    }
    return produced;
}

void TXLSZipEntryReader::Account(const char *data, std::int64_t count)
{
    if (count <= 0) return;
    // FProduced grows for uncounted readers too, because Finish compares it with the declared
    // size. The checksum and the archive's total are for counted readers.
    FProduced += static_cast<std::uint64_t>(count);
    if (!FCounted) return;
    // the inflater makes a deflated entry's checksum itself
    if (FEntry.Method == 0) FCrc = crc32_gzip_refl(FCrc, reinterpret_cast<const unsigned char *>(data), static_cast<std::uint64_t>(count));
    FArchive.AddInflated(static_cast<std::uint64_t>(count), FEntry.Name);
}

void TXLSZipEntryReader::Finish()
{
    // Set before the check, so a reader whose size turned out wrong gives 0 from then on instead
    // of reading further.
    FFinished = true;
    if (FProduced != FEntry.UncompressedSize)
        Damaged(QStringLiteral("it holds %1 bytes instead of its declared %2").arg(FProduced).arg(FEntry.UncompressedSize));
}

// A wrong checksum is reported as a warning and does not throw, unlike a wrong size or corrupt
// deflate data.
void TXLSZipEntryReader::WarnChecksum() const
{
    FArchive.Warn(QStringLiteral("ZIP entry %1: its CRC-32 does not match; the part is read as it inflated").arg(FEntry.Name));
}

// ---------------------------------------------------------------------------------------------
// Archive

TXLSZipArchive::TXLSZipArchive() = default;
TXLSZipArchive::~TXLSZipArchive() { Close(); }

void TXLSZipArchive::Close()
{
    FEntries.clear();
    // The device is just let go of, neither closed nor deleted; that stays with the caller. The
    // limits and the warning handler are kept for the next OpenRead.
    FDevice = nullptr;
    FSize = 0;
    FTotalInflated = 0;
}

// Gives exactly count bytes or an empty array, so callers need no check for short reads. A count
// of 0 is empty as well, which is why callers with a variable length compare sizes instead of
// testing for empty.
QByteArray TXLSZipArchive::ReadAt(std::uint64_t position, std::uint64_t count)
{
    // Written as a subtraction because position + count may wrap: in a file of 100 bytes, position
    // 90 with a count of 2^64 - 1 would add up to 89 and pass.
    if (position > FSize || count > FSize - position) return {};
    // Seek and read form one step under the lock; another reader's seek between them would fetch
    // bytes from the wrong place.
    std::lock_guard lock(FDeviceMutex);
    if (!FDevice->seek(static_cast<qint64>(position))) return {};
    QByteArray bytes = FDevice->read(static_cast<qint64>(count));
    if (static_cast<std::uint64_t>(bytes.size()) != count) return {};
    return bytes;
}

void TXLSZipArchive::OpenRead(QIODevice *device)
{
    Close();
    // Entries are reached by seeking, so a sequential device such as a socket can not be used.
    if (!device || !device->isOpen() || device->isSequential()) throw Exception(NotValid(QStringLiteral("the stream can not be read")));
    FDevice = device;
    FSize = static_cast<std::uint64_t>(device->size());

    std::uint64_t endPosition = 0;
    QByteArray endRecord;
    if (FindEndRecord(endPosition, endRecord)) {
        ReadCentralDirectory(endRecord, endPosition);
        // The directory gives where an entry's local header is, not where its data starts, so each
        // local header is read as well.
        for (TXLSZipFile &entry : FEntries) ReadLocalHeader(entry);
    } else {
        WalkLocalHeaders();
    }
    // Comes last because it needs the DataOffset that the local headers supply.
    CheckEntries();
}

// The end record is normally the last 22 bytes; behind it there may be a comment of up to 65,535
// bytes, so a second, wider read looks back that far.
bool TXLSZipArchive::FindEndRecord(std::uint64_t &position, QByteArray &record)
{
    if (FSize < EndRecordSize) return false;
    for (std::uint64_t window : {std::uint64_t(EndRecordSize), std::uint64_t(EndRecordSize + MaxCommentLength)}) {
        const std::uint64_t span = std::min(window, FSize);
        const QByteArray tail = ReadAt(FSize - span, span);
        if (tail.isEmpty()) return false;
        // A comment may itself hold the signature: the record whose comment ends exactly at the end
        // of the file wins; a record followed by stray bytes is taken only when there is no such one.
        for (bool exact : {true, false}) {
            // Starts where a whole record still fits and goes backwards, so the match nearest the
            // end of the file is found first.
            for (qsizetype at = tail.size() - EndRecordSize; at >= 0; --at) {
                if (U32(tail.constData() + at) != EndRecordSignature) continue;
                // With a 10-byte comment in a file of 1,000 bytes the record is at 968. The
                // 22-byte window misses it; the wide one covers the whole file and finds 968 + 22
                // + 10 = 1,000, an exact end. A comment length that points past the end is refused
                // in both passes.
                const std::uint64_t end = static_cast<std::uint64_t>(at) + EndRecordSize + U16(tail.constData() + at + 20);
                if (exact ? end != static_cast<std::uint64_t>(tail.size()) : end > static_cast<std::uint64_t>(tail.size())) continue;
                position = FSize - span + static_cast<std::uint64_t>(at);
                record = tail.mid(at, EndRecordSize);
                return true;
            }
        }
    }
    return false;
}

void TXLSZipArchive::ReadCentralDirectory(const QByteArray &endRecord, std::uint64_t endPosition)
{
    const char *e = endRecord.constData();
    const std::uint16_t thisDisk = U16(e + 4), directoryDisk = U16(e + 6);
    std::uint64_t entriesOnDisk = U16(e + 8), totalEntries = U16(e + 10);
    std::uint64_t directorySize = U32(e + 12), directoryOffset = U32(e + 16);
    // The directory has to end at or before this point: the end record, or the zip64 end record
    // once one is found below.
    std::uint64_t directoryEnd = endPosition;

    // A field filled with ones says that its real value is in the zip64 end record. The locator is
    // looked for in any case; this flag decides whether its absence is an error.
    const bool wide = entriesOnDisk == 0xFFFF || totalEntries == 0xFFFF || directorySize == 0xFFFFFFFF || directoryOffset == 0xFFFFFFFF;
    if (endPosition >= Zip64LocatorSize) {
        const QByteArray locator = ReadAt(endPosition - Zip64LocatorSize, Zip64LocatorSize);
        if (!locator.isEmpty() && U32(locator.constData()) == Zip64LocatorSignature) {
            const std::uint64_t recordOffset = U64(locator.constData() + 8);
            const QByteArray record = ReadAt(recordOffset, Zip64EndRecordSize);
            if (record.isEmpty() || U32(record.constData()) != Zip64EndRecordSignature)
                throw Exception(NotValid(QStringLiteral("its zip64 end record is missing")));
            entriesOnDisk = U64(record.constData() + 24);
            totalEntries = U64(record.constData() + 32);
            directorySize = U64(record.constData() + 40);
            directoryOffset = U64(record.constData() + 48);
            directoryEnd = recordOffset;
        } else if (wide) {
            throw Exception(NotValid(QStringLiteral("its zip64 end record is missing")));
        }
    }
    if (thisDisk != directoryDisk || entriesOnDisk != totalEntries)
        throw Exception(QStringLiteral("Split ZIP archives are not supported"));
    // Refused before the directory is read and the list is reserved, so a huge declared count
    // costs no memory.
    if (totalEntries > FLimits.MaxEntries)
        throw Exception(NotValid(QStringLiteral("%1 entries are more than the limit of %2").arg(totalEntries).arg(FLimits.MaxEntries)));
    // Comparing the size with what is left after the offset avoids a sum that could wrap with
    // 64-bit values.
    if (directoryOffset > directoryEnd || directorySize > directoryEnd - directoryOffset)
        throw Exception(NotValid(QStringLiteral("its central directory lies outside the file")));

    const QByteArray directory = ReadAt(directoryOffset, directorySize);
    // A failed read gives an empty array and is caught by its size, while an archive without
    // entries, whose directory has size 0, passes.
    if (directory.size() != static_cast<qsizetype>(directorySize)) throw Exception(QStringLiteral("File is not a valid ZIP file"));
    // The reservation is held to what the directory's bytes can describe: 10,000 declared entries
    // in 460 bytes reserve room for 460 / 46 = 10.
    FEntries.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(totalEntries, directorySize / CentralHeaderSize)));
    qsizetype pos = 0;
    for (std::uint64_t i = 0; i < totalEntries; ++i) {
        if (pos + CentralHeaderSize > directory.size() || U32(directory.constData() + pos) != CentralHeaderSignature)
            throw Exception(QStringLiteral("File is not a valid ZIP file"));
        const char *h = directory.constData() + pos;
        const int nameLength = U16(h + 28), extraLength = U16(h + 30), commentLength = U16(h + 32);
        // Checked before the name and extra field are touched, as both lie behind the fixed header
        // at lengths the file itself gives.
        if (pos + CentralHeaderSize + nameLength + extraLength + commentLength > directory.size())
            throw Exception(QStringLiteral("File is not a valid ZIP file"));
        TXLSZipFile entry;
        entry.VersionNeeded = U16(h + 6);
        entry.Flags = U16(h + 8);
        entry.Method = U16(h + 10);
        entry.DosTime = U16(h + 12);
        entry.DosDate = U16(h + 14);
        entry.Crc32 = U32(h + 16);
        entry.CompressedSize = U32(h + 20);
        entry.UncompressedSize = U32(h + 24);
        entry.ExternalAttributes = U32(h + 38);
        entry.LocalHeaderOffset = U32(h + 42);
        // The name is set ahead of ApplyZip64Extra, which puts it in its error messages.
        entry.Name = EntryName(h + CentralHeaderSize, nameLength, entry.Flags);
        // All three marks are taken before any field is replaced, since the zip64 block holds
        // values just for the marked ones.
        const bool uncompressedWide = entry.UncompressedSize == 0xFFFFFFFF, compressedWide = entry.CompressedSize == 0xFFFFFFFF,
                   offsetWide = entry.LocalHeaderOffset == 0xFFFFFFFF;
        if (uncompressedWide || compressedWide || offsetWide)
            ApplyZip64Extra(entry, h + CentralHeaderSize + nameLength, extraLength, uncompressedWide, compressedWide, offsetWide);
        FEntries.push_back(std::move(entry));
        pos += CentralHeaderSize + nameLength + extraLength + commentLength;
    }
}

// Takes the lengths of the name and extra field from the local header because they may differ from
// those in the directory. The sizes stay the directory's: a local header may leave them 0 when
// they follow the data.
void TXLSZipArchive::ReadLocalHeader(TXLSZipFile &entry)
{
    const QByteArray header = ReadAt(entry.LocalHeaderOffset, LocalHeaderSize);
    if (header.isEmpty() || U32(header.constData()) != LocalHeaderSignature)
        throw Exception(QStringLiteral("Unknown zip file: entry %1 has no local header").arg(entry.Name));
    const std::uint64_t nameLength = U16(header.constData() + 26), extraLength = U16(header.constData() + 28);
    entry.DataOffset = entry.LocalHeaderOffset + LocalHeaderSize + nameLength + extraLength;
    // Sets the rule that ReadStored and FillInput build on: the compressed bytes lie wholly inside
    // the file. With 1,000 bytes and data at 900, a size of 100 passes and 101 does not.
    if (entry.DataOffset > FSize || entry.CompressedSize > FSize - entry.DataOffset)
        throw Exception(NotValid(QStringLiteral("entry %1 runs past the end of the file").arg(entry.Name)));
}

// Without an end record the entries are found by walking the local headers from the start. An
// entry whose sizes follow its data (flag bit 3) gives no way to find its end, so the walk stops
// there.
void TXLSZipArchive::WalkLocalHeaders()
{
    std::uint64_t position = 0;
    for (;;) {
        const QByteArray header = ReadAt(position, LocalHeaderSize);
        // Whatever is not a local header ends the walk, be it the central directory, stray bytes
        // or the end of the file. Entries found until then are kept.
        if (header.isEmpty() || U32(header.constData()) != LocalHeaderSignature) break;
        const char *h = header.constData();
        TXLSZipFile entry;
        entry.VersionNeeded = U16(h + 4);
        entry.Flags = U16(h + 6);
        entry.Method = U16(h + 8);
        entry.DosTime = U16(h + 10);
        entry.DosDate = U16(h + 12);
        entry.Crc32 = U32(h + 14);
        entry.CompressedSize = U32(h + 18);
        entry.UncompressedSize = U32(h + 22);
        // A size of 0xFFFFFFFF would need the zip64 field, which the walk does not read, so the
        // next header could not be found.
        if (entry.HasDataDescriptor() || entry.CompressedSize == 0xFFFFFFFF) break;
        const int nameLength = U16(h + 26), extraLength = U16(h + 28);
        const QByteArray name = ReadAt(position + LocalHeaderSize, static_cast<std::uint64_t>(nameLength));
        if (name.size() != nameLength) break;
        entry.Name = EntryName(name.constData(), nameLength, entry.Flags);
        // A local header has no external attributes, so they are set by the name. EntryName has
        // already turned a closing backslash into "/", so such a folder is recognised too.
        entry.ExternalAttributes = entry.Name.endsWith(QLatin1Char('/')) ? 16 : 32;
        entry.LocalHeaderOffset = position;
        entry.DataOffset = position + LocalHeaderSize + static_cast<std::uint64_t>(nameLength) + static_cast<std::uint64_t>(extraLength);
        // An entry cut off by the end of the file is left out and ends the walk, while
        // ReadLocalHeader throws for the same fault.
        if (entry.DataOffset > FSize || entry.CompressedSize > FSize - entry.DataOffset) break;
        if (FEntries.size() >= FLimits.MaxEntries)
            throw Exception(NotValid(QStringLiteral("more entries than the limit of %1").arg(FLimits.MaxEntries)));
        // Moves on by at least the 30 bytes of a header, even for an empty entry, so the walk
        // comes to an end.
        position = entry.DataOffset + entry.CompressedSize;
        FEntries.push_back(std::move(entry));
    }
    if (FEntries.empty()) {
        const QByteArray start = ReadAt(0, 4);
        // Tested only to give a more helpful message; the open fails either way.
        if (start == QByteArray("\xD0\xCF\x11\xE0", 4))
            throw Exception(QStringLiteral("File is not a valid ZIP file: it is a compound document (an encrypted workbook or a .xls file)"));
        throw Exception(QStringLiteral("File is not a valid ZIP file"));
    }
}

// Two entries whose bytes overlap are the mark of a crafted archive (one compressed block
// inflated many times over); such an archive is refused as a whole.
void TXLSZipArchive::CheckEntries()
{
    // Sorted pointers leave FEntries in its own order, which IndexOf and the callers' indexes go
    // by.
    std::vector<const TXLSZipFile *> byOffset;
    byOffset.reserve(FEntries.size());
    for (const TXLSZipFile &entry : FEntries) byOffset.push_back(&entry);
    std::sort(byOffset.begin(), byOffset.end(),
              [](const TXLSZipFile *a, const TXLSZipFile *b) { return a->LocalHeaderOffset < b->LocalHeaderOffset; });
    for (std::size_t i = 1; i < byOffset.size(); ++i) {
        const TXLSZipFile &before = *byOffset[i - 1];
        // Once sorted, comparing neighbours is enough. Data at 40 with 60 bytes ends at 100, so
        // the next header may start at 100 but not at 99. Two entries that share one local header
        // are caught as well, since data starts at least 30 bytes after its header.
        if (before.DataOffset + before.CompressedSize > byOffset[i]->LocalHeaderOffset)
            throw Exception(NotValid(QStringLiteral("entries %1 and %2 overlap").arg(before.Name, byOffset[i]->Name)));
    }
}

// Goes through the list in order, so of two names that differ only in ASCII case the first wins.
// Returns -1 when there is none.
int TXLSZipArchive::IndexOf(const QString &name) const
{
    for (std::size_t i = 0; i < FEntries.size(); ++i)
        if (AsciiEqualNoCase(FEntries[i].Name, name)) return static_cast<int>(i);
    return -1;
}

std::unique_ptr<TXLSZipEntryReader> TXLSZipArchive::OpenFile(const QString &name)
{
    const int index = IndexOf(name);
    if (index < 0) throw Exception(QStringLiteral("Can not find file %1 in ZIP").arg(name));
    return OpenEntry(index);
}

std::unique_ptr<TXLSZipEntryReader> TXLSZipArchive::OpenEntry(int index)
{
    if (!FDevice) throw Exception(QStringLiteral("ZIP file is not open"));
    // Each call makes a new reader with its own place, so one entry can be read several times or
    // by several readers side by side.
    return std::make_unique<TXLSZipEntryReader>(*this, Items(index));
}

bool TXLSZipArchive::ReadData(std::uint64_t position, char *buffer, std::int64_t count)
{
    std::lock_guard lock(FDeviceMutex);
    // False for a closed archive, a failed seek or a short read; the readers turn it into an
    // exception naming the entry.
    return FDevice && FDevice->seek(static_cast<qint64>(position)) && FDevice->read(buffer, count) == count;
}

void TXLSZipArchive::Warn(const QString &text) const
{
    if (OnWarning) OnWarning(text);
}

void TXLSZipArchive::AddInflated(std::uint64_t bytes, const QString &entryName)
{
    // The total runs over all counted readers since OpenRead, and an entry opened again counts
    // again. It bounds the workbook as a whole, where many entries could each stay below
    // MaxEntrySize.
    FTotalInflated += bytes;
    if (FTotalInflated > FLimits.MaxTotalInflated)
        throw Exception(QStringLiteral("ZIP entry %1: the workbook inflates to more than the limit of %2 bytes")
                            .arg(entryName).arg(FLimits.MaxTotalInflated));
}
