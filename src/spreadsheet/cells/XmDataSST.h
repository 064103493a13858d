#pragma once
// The shared-string table: every cell text of a workbook, kept once. Texts whose characters are all
// below 256 take one byte per character (Latin-1); others are kept as UTF-16. Cells keep only the
// index of their text.
#include "frame/base/UBigPages.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// A formatting run of a rich text: from character FirstChar on, the text uses font FontIndex of the
// style sheet's font list.
struct TXmFontRun {
    int32_t FirstChar = 0;
    int32_t FontIndex = 0;
};

class TXmDataSST {
public:
    TXmDataSST();
    ~TXmDataSST();
    TXmDataSST(const TXmDataSST &) = delete;
    TXmDataSST &operator=(const TXmDataSST &) = delete;

    // Entries taken as the binary reader hands them over: one byte per character (Latin-1) or UTF-16.
    int AddRaw8(const uint8_t *bytes, int length);
    int AddRaw16(const char16_t *chars, int length);
    // A text with font runs; it never shares its entry with a plain text.
    int AddRich(QStringView text, std::span<const TXmFontRun> runs);
    // A plain text appended as a new entry (the Open XML reader's shared strings, in document order).
    int AddText(QStringView text);
    // The index of an equal plain text, or of a new entry holding it. The text is stored as given.
    int FindOrAdd(QStringView text);
    // A plain text of one cell, appended without a look for an equal one and never found by a later
    // FindOrAdd: for texts that seldom repeat, where the look costs time and saves no memory.
    int AddUnshared(QStringView text);

    // Raises the entry's use count (a cell refers to it) and answers it; an index outside the table
    // raises "Index out of range".
    int Reference(int index);

    int Count() const { return FCount; }
    // An index outside 0 .. Count - 1 raises "Index out of range".
    QString GetItemText(int index) const;
    int GetItemLength(int index) const;
    int GetUseCount(int index) const;
    bool IsRich(int index) const;
    bool IsOneByte(int index) const;
    std::span<const TXmFontRun> GetRuns(int index) const;
    int GetRunCount(int index) const { return int(GetRuns(index).size()); }

    // Called by the hub when a read ends; the text hash is built again by the next FindOrAdd.
    void EndRead();
    void Clear();
    // Told by the hub whether the workbook is a binary (BIFF) one.
    void SetIsBiff(bool isBiff) { FIsBiff = isBiff; }
    bool IsBiff() const { return FIsBiff; }

private:
    // One text: its characters live in the arena; a rich text's run count and runs follow them
    // at the next multiple of 4 bytes. Sixteen bytes, as a big sheet holds millions of entries.
    struct Entry {
        const uint8_t *Data = nullptr;  // Length bytes (one-byte) or Length UTF-16 code units
        uint32_t Length : 30 = 0;       // the limit of a text's length fills these bits
        uint32_t OneByte : 1 = 1;
        uint32_t Rich : 1 = 0;
        uint32_t UseCount : 31 = 0;
        uint32_t Findable : 1 = 1;  // FindOrAdd may answer it (plain texts not added unshared)
    };
    class Arena;
    // Room in the arena for a text of `length` characters and its runs, which are copied there;
    // the caller writes the characters at entry.Data. Limits are checked before anything is taken.
    uint8_t *NewEntry(int64_t length, bool oneByte, std::span<const TXmFontRun> runs, bool rich, bool findable,
                      Entry &entry);
    // Files the entry made by NewEntry once its characters are written; answers its index.
    int FileEntry(const Entry &entry);
    int Append(const uint8_t *bytes, int64_t length, bool oneByte, std::span<const TXmFontRun> runs, bool rich,
               bool findable = true);
    int AppendText(QStringView text, std::span<const TXmFontRun> runs, bool rich, bool findable = true);
    const Entry &At(int index) const;
    bool EntryEquals(const Entry &entry, QStringView text) const;
    void HashInsert(int index, uint32_t hash);
    void RebuildHash();

    // Entries in chunks that never move, taken from the arena: a table of a million cell texts
    // grows without copying, and a big one lies in huge pages with its texts.
    static constexpr int ChunkBits = 11;
    static constexpr size_t ChunkEntries = size_t(1) << ChunkBits;
    Entry &EntryAt(size_t index) { return FChunks[index >> ChunkBits][index & (ChunkEntries - 1)]; }
    const Entry &EntryAt(size_t index) const { return FChunks[index >> ChunkBits][index & (ChunkEntries - 1)]; }
    std::vector<Entry *> FChunks;
    int32_t FCount = 0;
    int32_t FFindable = 0;  // entries FindOrAdd may answer
    std::unique_ptr<Arena> FArena;
    std::vector<int32_t, TBigPageAllocator<int32_t>> FBuckets;  // first entry of each hash chain, -1 when empty
    std::vector<int32_t, TBigPageAllocator<int32_t>> FNextInChain;
    bool FHashBuilt = false;
    bool FIsBiff = false;
};
