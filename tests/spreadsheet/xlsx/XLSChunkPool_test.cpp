// The chunks a big part is inflated into come from a pool: a freed block of the pool's size is
// handed out again (up to the number kept, the rest go back to the system), a smaller one is never
// kept, and a chunk may outlive every other holder of its pool. Threads taking and freeing chunks
// at once must agree on the blocks (the ThreadSanitizer run covers this file).
#include "spreadsheet/xlsx/XLSChunkPool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t Block = 64 << 10;

TEST(ChunkPool, FreedBlocksComeBackUpToTheNumberKept)
{
    auto pool = TXLSChunkPool::Create(Block, 2);
    std::vector<std::shared_ptr<TXLSChunk>> taken;
    std::set<const char *> blocks;
    for (int i = 0; i < 3; ++i) {
        taken.push_back(pool->Take(Block));
        blocks.insert(taken.back()->Data());
        EXPECT_EQ(taken.back()->Capacity(), Block);
        EXPECT_EQ(taken.back()->Size(), 0u);
    }
    taken.clear();
    EXPECT_EQ(pool->Kept(), 2u);
    for (int i = 0; i < 2; ++i) {
        taken.push_back(pool->Take(Block));
        EXPECT_TRUE(blocks.count(taken.back()->Data())) << i;
    }
    EXPECT_EQ(pool->Kept(), 0u);

    // smaller chunks (a part's last bytes) are never kept, and take no kept block
    taken.clear();
    auto small = pool->Take(100);
    EXPECT_EQ(small->Capacity(), 100u);
    EXPECT_EQ(pool->Kept(), 2u);
    small.reset();
    EXPECT_EQ(pool->Kept(), 2u);
    EXPECT_EQ(pool->Take(0)->Capacity(), 1u);
}

TEST(ChunkPool, AChunkOutlivesItsPoolsOtherHolders)
{
    auto pool = TXLSChunkPool::Create(Block, 4);
    std::shared_ptr<const TXLSChunk> chunk;
    {
        auto filled = pool->Take(Block);
        std::memset(filled->Data(), 'x', 10);
        filled->SetSize(10);
        chunk = std::move(filled);
    }
    pool.reset();
    ASSERT_EQ(chunk->Size(), 10u);
    EXPECT_EQ(std::string(chunk->Data(), chunk->Size()), std::string(10, 'x'));
    chunk.reset();  // gives its block back to the pool it keeps alive, which then ends
}

TEST(ChunkPool, ThreadsSharingChunksAgreeOnTheBlocks)
{
    auto pool = TXLSChunkPool::Create(Block, 3);
    // each thread fills its chunks with its own byte, and hands every other one to the other thread,
    // which reads it after its writer has let go
    std::vector<std::shared_ptr<const TXLSChunk>> passed[2];
    std::thread workers[2];
    for (int t = 0; t < 2; ++t) {
        workers[t] = std::thread([&, t] {
            for (int i = 0; i < 200; ++i) {
                auto chunk = pool->Take(Block);
                std::memset(chunk->Data(), 'a' + t, Block);
                chunk->SetSize(Block);
                if (i % 2) passed[t].push_back(std::move(chunk));
            }
        });
    }
    for (auto &worker : workers) worker.join();
    for (int t = 0; t < 2; ++t) {
        ASSERT_EQ(passed[t].size(), 100u);
        for (const auto &chunk : passed[t])
            EXPECT_EQ(std::string(chunk->Data(), 16), std::string(16, char('a' + t)));
    }
}

}  // namespace
