#include "frame/base/UBigPages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

// Sizes on both sides of the mapping threshold: every byte is writable and keeps its value, and
// what is mapped starts on a huge-page boundary (where the kernel can back it with one).
TEST(BigPages, EverySizeIsWholeAndWritable)
{
    const std::size_t sizes[] = {0, 1, 4095, 4096, BigPages::MappedFromBytes - 1, BigPages::MappedFromBytes,
                                 BigPages::MappedFromBytes + 1, 3 * BigPages::HugePageBytes + 12345};
    for (std::size_t bytes : sizes) {
        SCOPED_TRACE(bytes);
        auto *memory = static_cast<unsigned char *>(BigPages::Allocate(bytes));
        ASSERT_NE(memory, nullptr);
        for (std::size_t i = 0; i < bytes; ++i) memory[i] = static_cast<unsigned char>(i * 7);
        for (std::size_t i = 0; i < bytes; i += 4093) ASSERT_EQ(memory[i], static_cast<unsigned char>(i * 7));
#if !defined(__SANITIZE_ADDRESS__)
        if (bytes >= BigPages::MappedFromBytes)
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(memory) % BigPages::HugePageBytes, 0u);
#endif
        BigPages::Free(memory, bytes);
    }
}

// A vector growing through the threshold and shrinking back keeps its contents at every step.
TEST(BigPages, AVectorGrowsAcrossTheThresholdKeepingItsContents)
{
    std::vector<std::uint32_t, TBigPageAllocator<std::uint32_t>> values;
    const std::size_t count = 3 * BigPages::HugePageBytes / sizeof(std::uint32_t);
    for (std::size_t i = 0; i < count; ++i) values.push_back(static_cast<std::uint32_t>(i));
    for (std::size_t i = 0; i < count; i += 1021) ASSERT_EQ(values[i], i);
    values.resize(100);
    values.shrink_to_fit();
    for (std::size_t i = 0; i < values.size(); ++i) ASSERT_EQ(values[i], i);
}
