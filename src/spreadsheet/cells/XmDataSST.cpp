#include "spreadsheet/cells/XmDataSST.h"

#include "frame/base/UException.h"
#include "spreadsheet/cells/XLSUtils.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Small to start with: the table doubles as texts come, while a first one of 256 KB cost every
// small workbook 64 page faults and a 256 KB fill for a few hundred texts.
constexpr size_t MinHashBuckets = size_t(1) << 10;
// The arena's first chunk comes from malloc, the next ones are huge pages: a small workbook takes
// a little memory, a bigger one lies in huge pages, where a first write faults once per 2 MB
// instead of once per 4 KB (the faults of the small pages were most of its time). A huge page is
// the cheaper from about 32 KB written, which a store that filled its first chunk soon writes.
constexpr size_t FirstArenaChunk = size_t(64) << 10;
constexpr size_t LastArenaChunk = BigPages::HugePageBytes;
// A piece bigger than this takes memory of its own instead of a chunk.
constexpr size_t LargestArenaPiece = LastArenaChunk / 4;

constexpr size_t RoundUp(size_t bytes, size_t alignment) { return (bytes + alignment - 1) & ~(alignment - 1); }
// The longest text, and the most uses of one: what an entry's fields hold.
constexpr int64_t MaxTextLength = (int64_t(1) << 30) - 1;
constexpr uint32_t MaxUseCount = (uint32_t(1) << 31) - 1;

// FNV-1a over the UTF-16 code units, the same for a text held in one byte or two per character.
// A sheet of a few hundred thousand similar texts ("Note 1", "Note 2", ...) must spread evenly:
// a weaker mix gave chains long enough to dominate the reading of such sheets.
constexpr uint32_t HashSeed = 2166136261u;
inline uint32_t HashStep(uint32_t hash, char16_t c)
{
    hash = (hash ^ (c & 0xFF)) * 16777619u;
    return (hash ^ (c >> 8)) * 16777619u;
}

uint32_t TextHash(QStringView text)
{
    uint32_t hash = HashSeed;
    for (QChar c : text) hash = HashStep(hash, c.unicode());
    return hash;
}

uint32_t Latin1Hash(const uint8_t *bytes, int64_t length)
{
    uint32_t hash = HashSeed;
    for (int64_t i = 0; i < length; ++i) hash = HashStep(hash, bytes[i]);
    return hash;
}

uint32_t Utf16Hash(const uint8_t *data, int64_t length)
{
    uint32_t hash = HashSeed;
    for (int64_t i = 0; i < length; ++i) {
        char16_t c;
        std::memcpy(&c, data + 2 * i, 2);
        hash = HashStep(hash, c);
    }
    return hash;
}

// Buckets for `entries` texts: a power of two at least as large, so chains stay about one long.
size_t BucketCountFor(size_t entries)
{
    size_t buckets = MinHashBuckets;
    while (buckets < entries) buckets *= 2;
    return buckets;
}

}  // namespace

// Texts and entry chunks are copied into large chunks instead of one allocation each. Chunks are
// not cleared first: a page of memory costs only once written, and only the part written is paid for.
class TXmDataSST::Arena {
public:
    Arena() = default;
    Arena(const Arena &) = delete;
    Arena &operator=(const Arena &) = delete;
    ~Arena()
    {
        for (const Chunk &chunk : FChunks) BigPages::Free(chunk.Memory, chunk.Size);
    }

    // Memory aligned to `alignment` (a power of two up to 16), at least one byte even for an
    // empty request: a text's characters are packed without gaps.
    uint8_t *Allocate(size_t size, size_t alignment)
    {
        size = std::max(size, size_t(1));
        if (size > LargestArenaPiece) return Take(size);
        size_t at = RoundUp(FUsed, alignment);
        if (at > FChunkSize || FChunkSize - at < size) {
            const size_t chunkSize = std::max(FNextSize, size);
            FCurrent = Take(chunkSize);
            FChunkSize = chunkSize;
            at = 0;
            FNextSize = LastArenaChunk;
        }
        FUsed = at + size;
        return FCurrent + at;
    }

private:
    struct Chunk {
        void *Memory;
        size_t Size;
    };
    uint8_t *Take(size_t size)
    {
        // room first, so the push below cannot fail and leak the memory; doubling, as a push would
        if (FChunks.size() == FChunks.capacity()) FChunks.reserve(2 * FChunks.capacity() + 16);
        void *memory = BigPages::Allocate(size);
        FChunks.push_back({memory, size});
        return static_cast<uint8_t *>(memory);
    }

    std::vector<Chunk> FChunks;
    uint8_t *FCurrent = nullptr;
    size_t FChunkSize = 0;
    size_t FUsed = 0;
    size_t FNextSize = FirstArenaChunk;
};

TXmDataSST::TXmDataSST() : FArena(std::make_unique<Arena>()) {}
TXmDataSST::~TXmDataSST() = default;

void TXmDataSST::Clear()
{
    FChunks.clear();
    FCount = FFindable = 0;
    FArena = std::make_unique<Arena>();
    FBuckets.clear();
    FNextInChain.clear();
    FHashBuilt = false;
}

uint8_t *TXmDataSST::NewEntry(int64_t length, bool oneByte, std::span<const TXmFontRun> runs, bool rich,
                              bool findable, Entry &entry)
{
    if (length < 0 || length > MaxTextLength) throw Exception(QStringLiteral("SST: string too long"));
    if (runs.size() > size_t(INT32_MAX / 2)) throw Exception(QStringLiteral("SST: string too long"));
    if (FCount == INT32_MAX) throw Exception(QStringLiteral("SST: too many strings"));
    const size_t textBytes = size_t(length) * (oneByte ? 1 : 2);
    uint8_t *memory;
    if (rich) {
        // The run count and runs behind the characters, aligned for their 32-bit fields.
        const size_t runsAt = RoundUp(textBytes, 4);
        memory = FArena->Allocate(runsAt + 4 + runs.size() * sizeof(TXmFontRun), 4);
        const int32_t runCount = int32_t(runs.size());
        std::memcpy(memory + runsAt, &runCount, 4);
        if (!runs.empty()) std::memcpy(memory + runsAt + 4, runs.data(), runs.size() * sizeof(TXmFontRun));
    } else {
        memory = FArena->Allocate(textBytes, 1);
    }
    entry.Data = memory;
    entry.Length = uint32_t(length);
    entry.OneByte = oneByte;
    entry.Rich = rich;
    entry.Findable = findable && !rich;
    return memory;
}

int TXmDataSST::FileEntry(const Entry &entry)
{
    static_assert(sizeof(Entry) == 16, "a big sheet holds millions of entries");
    const int index = FCount;
    if (size_t(index) >> ChunkBits >= FChunks.size()) {
        if (FChunks.size() == FChunks.capacity()) FChunks.reserve(2 * FChunks.capacity() + 16);
        FChunks.push_back(reinterpret_cast<Entry *>(FArena->Allocate(ChunkEntries * sizeof(Entry), alignof(Entry))));
    }
    new (&EntryAt(size_t(index))) Entry(entry);
    ++FCount;
    if (!entry.Findable) return index;
    ++FFindable;
    if (FHashBuilt && size_t(FFindable) > FBuckets.size() * 2) {
        RebuildHash();  // takes in the new entry too
    } else if (FHashBuilt) {
        HashInsert(index, entry.OneByte ? Latin1Hash(entry.Data, entry.Length) : Utf16Hash(entry.Data, entry.Length));
    }
    return index;
}

int TXmDataSST::Append(const uint8_t *bytes, int64_t length, bool oneByte, std::span<const TXmFontRun> runs,
                       bool rich, bool findable)
{
    Entry entry;
    uint8_t *memory = NewEntry(length, oneByte, runs, rich, findable, entry);
    if (length > 0) std::memcpy(memory, bytes, size_t(length) * (oneByte ? 1 : 2));
    return FileEntry(entry);
}

int TXmDataSST::AppendText(QStringView text, std::span<const TXmFontRun> runs, bool rich, bool findable)
{
    if (!Is8BitText(text))
        return Append(reinterpret_cast<const uint8_t *>(text.utf16()), text.size(), false, runs, rich, findable);
    // One byte per character, the byte being the character's code (Latin-1), written in place.
    Entry entry;
    uint8_t *bytes = NewEntry(text.size(), true, runs, rich, findable, entry);
    const char16_t *chars = text.utf16();
    for (qsizetype i = 0, n = text.size(); i < n; ++i) bytes[i] = uint8_t(chars[i]);
    return FileEntry(entry);
}

int TXmDataSST::AddRaw8(const uint8_t *bytes, int length)
{
    return Append(bytes, length, true, {}, false);
}

int TXmDataSST::AddRaw16(const char16_t *chars, int length)
{
    return Append(reinterpret_cast<const uint8_t *>(chars), length, false, {}, false);
}

int TXmDataSST::AddRich(QStringView text, std::span<const TXmFontRun> runs)
{
    // Rich even without runs, so it never merges with a plain cell text of the same characters.
    return AppendText(text, runs, true);
}

int TXmDataSST::AddText(QStringView text)
{
    return AppendText(text, {}, false);
}

int TXmDataSST::AddUnshared(QStringView text)
{
    return AppendText(text, {}, false, false);
}

bool TXmDataSST::EntryEquals(const Entry &entry, QStringView text) const
{
    if (entry.Length != text.size()) return false;
    if (entry.OneByte) {
        for (qsizetype i = 0; i < text.size(); ++i)
            if (text[i].unicode() != entry.Data[i]) return false;
        return true;
    }
    return std::memcmp(entry.Data, text.utf16(), size_t(text.size()) * 2) == 0;
}

void TXmDataSST::HashInsert(int index, uint32_t hash)
{
    if (FNextInChain.size() <= size_t(index)) FNextInChain.resize(std::max(size_t(index) + 1, FNextInChain.size() * 2), -1);
    const size_t bucket = hash & (FBuckets.size() - 1);
    FNextInChain[size_t(index)] = FBuckets[bucket];
    FBuckets[bucket] = index;
}

void TXmDataSST::RebuildHash()
{
    FBuckets.assign(BucketCountFor(size_t(FFindable)), -1);
    FNextInChain.assign(size_t(FCount), -1);
    for (size_t i = 0; i < size_t(FCount); ++i) {
        const Entry &e = EntryAt(i);
        if (!e.Findable) continue;
        HashInsert(int(i), e.OneByte ? Latin1Hash(e.Data, e.Length) : Utf16Hash(e.Data, e.Length));
    }
    FHashBuilt = true;
}

int TXmDataSST::FindOrAdd(QStringView text)
{
    if (!FHashBuilt) RebuildHash();
    const uint32_t hash = TextHash(text);
    for (int32_t i = FBuckets[hash & (FBuckets.size() - 1)]; i >= 0; i = FNextInChain[size_t(i)])
        if (EntryEquals(EntryAt(size_t(i)), text)) return i;
    return AddText(text);
}

void TXmDataSST::EndRead()
{
    // The hash is built by the first FindOrAdd after the read: a workbook only read for its cells
    // never needs it.
    FBuckets.clear();
    FNextInChain.clear();
    FHashBuilt = false;
}

const TXmDataSST::Entry &TXmDataSST::At(int index) const
{
    if (index < 0 || index >= FCount) throw Exception(QStringLiteral("Index out of range"));
    return EntryAt(size_t(index));
}

int TXmDataSST::Reference(int index)
{
    At(index);
    Entry &entry = EntryAt(size_t(index));
    if (entry.UseCount < MaxUseCount) entry.UseCount = entry.UseCount + 1;
    return int(entry.UseCount);
}

QString TXmDataSST::GetItemText(int index) const
{
    const Entry &e = At(index);
    if (e.OneByte) return QString::fromLatin1(reinterpret_cast<const char *>(e.Data), e.Length);
    QString text(e.Length, Qt::Uninitialized);
    std::memcpy(text.data(), e.Data, size_t(e.Length) * 2);
    return text;
}

int TXmDataSST::GetItemLength(int index) const { return At(index).Length; }
int TXmDataSST::GetUseCount(int index) const { return At(index).UseCount; }
bool TXmDataSST::IsRich(int index) const { return At(index).Rich; }
bool TXmDataSST::IsOneByte(int index) const { return At(index).OneByte; }

std::span<const TXmFontRun> TXmDataSST::GetRuns(int index) const
{
    const Entry &e = At(index);
    if (!e.Rich) return {};
    const uint8_t *at = e.Data + RoundUp(size_t(e.Length) * (e.OneByte ? 1 : 2), 4);
    int32_t runCount;
    std::memcpy(&runCount, at, 4);
    if (runCount == 0) return {};
    return {reinterpret_cast<const TXmFontRun *>(at + 4), size_t(runCount)};
}
