#include "frame/base/UBigPages.h"

#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>

namespace {
#if defined(__SANITIZE_ADDRESS__)
// The address checker watches malloc's memory only: under it every buffer stays there.
constexpr bool UseMappings = false;
#else
constexpr bool UseMappings = true;
#endif

std::size_t MappedBytes(std::size_t bytes)
{
    return (bytes + BigPages::HugePageBytes - 1) & ~(BigPages::HugePageBytes - 1);
}

bool Mapped(std::size_t bytes) { return UseMappings && bytes >= BigPages::MappedFromBytes; }

// A mapping of `bytes` (whole huge pages) starting on a huge-page boundary: one huge page more is
// mapped, and the unaligned head and the rest of the tail are given back.
void *MapAligned(std::size_t bytes)
{
    const std::size_t spare = BigPages::HugePageBytes;
    void *raw = mmap(nullptr, bytes + spare, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + spare - 1) & ~(std::uintptr_t(spare) - 1);
    if (aligned > start) munmap(raw, aligned - start);
    const std::size_t tail = spare - (aligned - start);
    if (tail > 0) munmap(reinterpret_cast<void *>(aligned + bytes), tail);
    void *memory = reinterpret_cast<void *>(aligned);
    // Only a request: where huge pages are off, small pages serve as before.
    madvise(memory, bytes, MADV_HUGEPAGE);
    return memory;
}
}  // namespace

void *BigPages::Allocate(std::size_t bytes)
{
    void *memory = Mapped(bytes) ? MapAligned(MappedBytes(bytes)) : std::malloc(bytes ? bytes : 1);
    if (!memory) throw std::bad_alloc();
    return memory;
}

void BigPages::Free(void *memory, std::size_t bytes) noexcept
{
    if (!memory) return;
    if (Mapped(bytes)) munmap(memory, MappedBytes(bytes));
    else std::free(memory);
}
