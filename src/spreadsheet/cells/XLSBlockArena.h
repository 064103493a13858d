#pragma once
// Memory for the row blocks of one cell store. A small store takes its blocks from the ordinary
// heap. Once a store has grown past a threshold, its blocks come from large chunks that the
// system may back with huge pages: a big sheet then costs a handful of page faults instead of one
// for every 4 KB, which is most of the time of reading it where faults are expensive.
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

class TXLSBlockArena {
public:
    static constexpr size_t ChunkSize = size_t(2) << 20;       // one huge page
    static constexpr size_t HeapThreshold = size_t(512) << 10;  // heap bytes before chunks are used
    static constexpr size_t LargestInChunk = ChunkSize / 2;     // bigger requests go to the heap

    TXLSBlockArena() = default;
    ~TXLSBlockArena();
    TXLSBlockArena(const TXLSBlockArena &) = delete;
    TXLSBlockArena &operator=(const TXLSBlockArena &) = delete;

    void *Allocate(size_t bytes);
    void Release(void *p, size_t bytes);
    // Gives the chunks back; every allocation must have been released.
    void Reset();

private:
    struct Chunk {
        uint8_t *Begin = nullptr;
        size_t Top = 0;   // bytes handed out from the front
        size_t Live = 0;  // bytes not yet released
    };
    void *AllocateInChunk(size_t bytes);
    Chunk *FindChunk(const void *p);

    std::vector<Chunk> FChunks;
    size_t FHeapBytes = 0;  // handed out from the heap so far, live or not
    bool FChunksFailed = false;
};

// A vector allocator over an arena. New elements are left uninitialised on resize: the store
// writes every byte it adds.
template <class T>
class TXLSArenaAllocator {
public:
    using value_type = T;
    using propagate_on_container_copy_assignment = std::true_type;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;

    explicit TXLSArenaAllocator(TXLSBlockArena *arena) noexcept : FArena(arena) {}
    template <class U>
    TXLSArenaAllocator(const TXLSArenaAllocator<U> &other) noexcept : FArena(other.Arena()) {}

    T *allocate(size_t n) { return static_cast<T *>(FArena->Allocate(n * sizeof(T))); }
    void deallocate(T *p, size_t n) noexcept { FArena->Release(p, n * sizeof(T)); }
    template <class U>
    void construct(U *p) noexcept
    {
        ::new (static_cast<void *>(p)) U;
    }
    template <class U, class... Args>
    void construct(U *p, Args &&...args)
    {
        ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }

    TXLSBlockArena *Arena() const noexcept { return FArena; }
    template <class U>
    bool operator==(const TXLSArenaAllocator<U> &other) const noexcept { return FArena == other.Arena(); }

private:
    TXLSBlockArena *FArena;
};
