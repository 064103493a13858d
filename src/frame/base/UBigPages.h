#pragma once
// Memory for big buffers (an inflated part read ahead, a growing text store, a batch of rows),
// taken from the system in whole 2 MB pages where the kernel hands them out on request.
// A buffer's first write faults in every small page it touches, and on a virtual machine each
// such fault costs about as much as copying the page a few times: 100 MB written once spent
// a third of a second in 25,000 faults, against a hundred or so with 2 MB pages.
// Smaller requests come from malloc, which reuses freed memory and needs no system call.
#include <cstddef>
#include <new>

namespace BigPages {
constexpr std::size_t HugePageBytes = std::size_t(2) << 20;
// Requests from this size up are mapped in whole huge pages.
constexpr std::size_t MappedFromBytes = HugePageBytes;

// Throws std::bad_alloc. Free with the same byte count.
void *Allocate(std::size_t bytes);
void Free(void *memory, std::size_t bytes) noexcept;
}  // namespace BigPages

// For std::vector and the like: big storage in huge pages, small storage from malloc.
template <class T>
struct TBigPageAllocator {
    using value_type = T;
    TBigPageAllocator() noexcept = default;
    template <class U>
    TBigPageAllocator(const TBigPageAllocator<U> &) noexcept
    {
    }
    T *allocate(std::size_t count)
    {
        if (count > std::size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T *>(BigPages::Allocate(count * sizeof(T)));
    }
    void deallocate(T *memory, std::size_t count) noexcept { BigPages::Free(memory, count * sizeof(T)); }
    template <class U>
    bool operator==(const TBigPageAllocator<U> &) const noexcept
    {
        return true;
    }
};
