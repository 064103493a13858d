#include "spreadsheet/cells/XLSBlockArena.h"

#include <sys/mman.h>

#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#define XLS_ARENA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define XLS_ARENA_ASAN 1
#endif
#endif

#ifdef XLS_ARENA_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace {

constexpr size_t Alignment = 16;

#ifdef XLS_ARENA_ASAN
// Under AddressSanitizer the free parts of a chunk and a gap behind every piece are poisoned, so
// that a block written past its end is caught as it is on the heap.
constexpr size_t Redzone = 32;
void Poison(const void *p, size_t bytes) { ASAN_POISON_MEMORY_REGION(p, bytes); }
void Unpoison(const void *p, size_t bytes) { ASAN_UNPOISON_MEMORY_REGION(p, bytes); }
#else
constexpr size_t Redzone = 0;
void Poison(const void *, size_t) {}
void Unpoison(const void *, size_t) {}
#endif

// The room a piece takes in its chunk.
size_t Footprint(size_t bytes) { return ((bytes + Alignment - 1) & ~(Alignment - 1)) + Redzone; }

// A chunk aligned to its size, so that the system can give it one huge page; null on failure.
uint8_t *MapChunk(size_t size)
{
    void *raw = mmap(nullptr, size * 2, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + size - 1) & ~uintptr_t(size - 1);
    if (aligned > start) munmap(raw, aligned - start);
    const uintptr_t end = start + size * 2;
    if (end > aligned + size) munmap(reinterpret_cast<void *>(aligned + size), end - aligned - size);
    void *chunk = reinterpret_cast<void *>(aligned);
    madvise(chunk, size, MADV_HUGEPAGE);  // a hint: without huge pages the chunk still works
    Poison(chunk, size);
    return static_cast<uint8_t *>(chunk);
}

}  // namespace

TXLSBlockArena::~TXLSBlockArena()
{
    Reset();
}

void TXLSBlockArena::Reset()
{
    for (const Chunk &chunk : FChunks) {
        Unpoison(chunk.Begin, ChunkSize);
        munmap(chunk.Begin, ChunkSize);
    }
    FChunks.clear();
    FHeapBytes = 0;
}

void *TXLSBlockArena::Allocate(size_t bytes)
{
    if (bytes == 0) bytes = 1;
    if (FHeapBytes >= HeapThreshold && bytes <= LargestInChunk && !FChunksFailed)
        if (void *p = AllocateInChunk(Footprint(bytes))) {
            Unpoison(p, bytes);
            return p;
        }
    FHeapBytes += bytes;
    return ::operator new(bytes);
}

void *TXLSBlockArena::AllocateInChunk(size_t bytes)
{
    // The newest chunk first: rows are mostly added at the end of a sheet.
    for (size_t i = FChunks.size(); i-- > 0;) {
        Chunk &chunk = FChunks[i];
        if (chunk.Top + bytes > ChunkSize) continue;
        void *p = chunk.Begin + chunk.Top;
        chunk.Top += bytes;
        chunk.Live += bytes;
        return p;
    }
    uint8_t *begin = MapChunk(ChunkSize);
    if (!begin) {
        FChunksFailed = true;
        return nullptr;
    }
    FChunks.push_back({begin, bytes, bytes});
    return begin;
}

TXLSBlockArena::Chunk *TXLSBlockArena::FindChunk(const void *p)
{
    const auto *byte = static_cast<const uint8_t *>(p);
    for (Chunk &chunk : FChunks)
        if (byte >= chunk.Begin && byte < chunk.Begin + ChunkSize) return &chunk;
    return nullptr;
}

void TXLSBlockArena::Release(void *p, size_t bytes)
{
    if (!p) return;
    Chunk *chunk = FindChunk(p);
    if (!chunk) {
        ::operator delete(p);
        return;
    }
    if (bytes == 0) bytes = 1;
    Poison(p, bytes);
    bytes = Footprint(bytes);
    chunk->Live -= bytes;
    // The last piece handed out is taken back at once (a block that grows or shrinks at the end);
    // an emptied chunk starts over. Other pieces wait for their chunk to empty.
    if (chunk->Live == 0) chunk->Top = 0;
    else if (static_cast<uint8_t *>(p) + bytes == chunk->Begin + chunk->Top) chunk->Top -= bytes;
}
