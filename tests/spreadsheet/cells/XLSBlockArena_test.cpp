/*
 * Checks a block arena by the addresses it returns and the bytes its pieces keep. The tests first
 * use up the heap share, so that later pieces small enough for a chunk come from one. They then
 * release and allocate in chosen orders, directly or through vectors with the arena's allocator.
 * Each piece goes back with the size it was requested with.
 */
#include "spreadsheet/cells/XLSBlockArena.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Past the heap threshold the arena hands out pieces of its chunks.
void FillHeapShare(TXLSBlockArena &arena, std::vector<std::pair<void *, size_t>> &pieces)
{
    for (size_t used = 0; used < TXLSBlockArena::HeapThreshold; used += 4096) pieces.push_back({arena.Allocate(4096), 4096});
}

TEST(BlockArena, PiecesKeepTheirBytesWhileOthersComeAndGo)
{
    TXLSBlockArena arena;
    std::vector<std::pair<void *, size_t>> pieces;
    FillHeapShare(arena, pieces);
    // Sizes up to the largest a chunk takes and beyond it, several chunks' worth.
    const size_t sizes[] = {1, 15, 16, 17, 4000, 65536, 300000, TXLSBlockArena::LargestInChunk, TXLSBlockArena::LargestInChunk + 1};
    for (int round = 0; round < 6; ++round)
        for (size_t size : sizes) pieces.push_back({arena.Allocate(size), size});
    // The fill value follows from the index, so the check below needs no copy of the bytes; modulo
    // 251 keeps it within a byte and makes adjacent pieces differ.
    for (size_t i = 0; i < pieces.size(); ++i) std::memset(pieces[i].first, int(i % 251), pieces[i].second);
    // Release every other piece, take new ones, and check the survivors.
    for (size_t i = 0; i < pieces.size(); i += 2) arena.Release(pieces[i].first, pieces[i].second);
    std::vector<std::pair<void *, size_t>> fresh;
    for (size_t size : sizes) {
        fresh.push_back({arena.Allocate(size), size});
        std::memset(fresh.back().first, 0xEE, size);
    }
    for (size_t i = 1; i < pieces.size(); i += 2) {
        const auto *bytes = static_cast<const unsigned char *>(pieces[i].first);
        for (size_t k = 0; k < pieces[i].second; ++k) ASSERT_EQ(bytes[k], i % 251) << "piece " << i << " byte " << k;
    }
    for (size_t i = 1; i < pieces.size(); i += 2) arena.Release(pieces[i].first, pieces[i].second);
    for (const auto &[p, size] : fresh) arena.Release(p, size);
}

TEST(BlockArena, TheLastPieceAndEmptiedChunksAreTakenBack)
{
    TXLSBlockArena arena;
    std::vector<std::pair<void *, size_t>> pieces;
    FillHeapShare(arena, pieces);
    void *a = arena.Allocate(1000);
    void *b = arena.Allocate(1000);
    arena.Release(b, 1000);
    EXPECT_EQ(arena.Allocate(1000), b);  // the top piece is handed out again
    arena.Release(b, 1000);
    arena.Release(a, 1000);
    // 2000 bytes do not fit into the 1000 that a had, so getting its address back shows that the
    // space of both pieces is free again as one.
    EXPECT_EQ(arena.Allocate(2000), a);  // an emptied chunk starts over
    arena.Release(a, 2000);
    for (const auto &[p, size] : pieces) arena.Release(p, size);
}

TEST(BlockArena, VectorsGrowAndShrinkInIt)
{
    TXLSBlockArena arena;
    using Bytes = std::vector<uint8_t, TXLSArenaAllocator<uint8_t>>;
    std::vector<Bytes> vectors;
    for (int v = 0; v < 40; ++v) {
        vectors.emplace_back(TXLSArenaAllocator<uint8_t>(&arena));
        // Growing by single bytes makes the vector move to larger buffers again and again,
        // releasing the old ones between those of earlier vectors. Final sizes run from 50000 to
        // 89000 bytes.
        for (int i = 0; i < 50000 + v * 1000; ++i) vectors.back().push_back(uint8_t(i * 7 + v));
    }
    for (int v = 0; v < 40; v += 3) vectors[size_t(v)].shrink_to_fit();
    for (int v = 0; v < 40; ++v) {
        const Bytes &bytes = vectors[size_t(v)];
        ASSERT_EQ(bytes.size(), size_t(50000 + v * 1000));
        for (size_t i = 0; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], uint8_t(int(i) * 7 + v)) << v << " " << i;
    }
    // The vectors go first, since their destructors hand their buffers back to the arena.
    vectors.clear();
    arena.Reset();
}

#if defined(__SANITIZE_ADDRESS__)
// The heap share is used up first because AddressSanitizer guards heap blocks by itself; here the
// overrun stays inside a chunk. Valid indexes end at 99, and volatile keeps the compiler from
// dropping the store.
void WritePastAPieceInAChunk()
{
    TXLSBlockArena arena;
    std::vector<std::pair<void *, size_t>> pieces;
    FillHeapShare(arena, pieces);
    auto *p = static_cast<volatile uint8_t *>(arena.Allocate(100));
    arena.Allocate(100);
    p[100] = 1;
}

TEST(BlockArenaDeathTest, WritingPastAPieceIsCaughtUnderAddressSanitizer)
{
    EXPECT_DEATH(WritePastAPieceInAChunk(), "AddressSanitizer");
}
#endif

}  // namespace
