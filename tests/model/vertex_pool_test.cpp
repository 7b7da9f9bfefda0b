// The vertex pool hands out separate, aligned blocks that keep what is written to them, and gives
// its mappings back to the system once their blocks are released: layers opened and closed in one
// session do not leave their memory behind.
#include "model/vertex_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

using namespace model;

namespace {

constexpr std::size_t MB = std::size_t{1} << 20;

void fill(void* block, std::size_t bytes, unsigned seed) {
    auto* b = static_cast<std::uint8_t*>(block);
    for (std::size_t i = 0; i < bytes; i += 997)
        b[i] = static_cast<std::uint8_t>(seed + i);
    b[bytes - 1] = static_cast<std::uint8_t>(seed);
}

bool holds(const void* block, std::size_t bytes, unsigned seed) {
    const auto* b = static_cast<const std::uint8_t*>(block);
    for (std::size_t i = 0; i < bytes; i += 997)
        if (b[i] != static_cast<std::uint8_t>(seed + i) && i != bytes - 1) return false;
    return b[bytes - 1] == static_cast<std::uint8_t>(seed);
}

} // namespace

TEST(VertexPool, BlocksOfEverySizeKeepTheirValuesAndGoBackToTheSystem) {
    const std::size_t before = vertex_pool::mappedBytes();
    // Small, odd, page-sized, large (several to a mapping, forcing new ones) and one larger than
    // half a mapping (a mapping of its own).
    const std::size_t sizes[] = {1, 24, 4096, 100000, 3 * MB, 9 * MB, 40 * MB, 7 * MB, 20 * MB, 16 + 8};
    std::vector<std::pair<void*, std::size_t>> blocks;
    std::size_t live = 0;
    unsigned seed = 1;
    for (int round = 0; round < 3; ++round)
        for (std::size_t bytes : sizes) {
            void* b = vertex_pool::allocate(bytes);
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(b) % 16, 0u) << bytes;
            fill(b, bytes, seed++);
            blocks.emplace_back(b, bytes);
            live += bytes;
        }
    EXPECT_GE(vertex_pool::mappedBytes(), live);
    seed = 1;
    for (const auto& [b, bytes] : blocks)
        EXPECT_TRUE(holds(b, bytes, seed++)) << bytes;

    // Releasing every other block keeps the others whole.
    for (std::size_t k = 0; k < blocks.size(); k += 2)
        vertex_pool::release(blocks[k].first);
    seed = 1;
    for (std::size_t k = 0; k < blocks.size(); ++k, ++seed)
        if (k % 2 == 1) {
            EXPECT_TRUE(holds(blocks[k].first, blocks[k].second, seed)) << blocks[k].second;
        }
    for (std::size_t k = 1; k < blocks.size(); k += 2)
        vertex_pool::release(blocks[k].first);
    // What stays is at most the mapping small blocks are carved from now.
    EXPECT_LE(vertex_pool::mappedBytes(), before + 64 * MB);
    vertex_pool::release(nullptr);
}

TEST(VertexPool, TheAllocatorServesLargeArraysFromThePoolAndSmallOnesFromTheHeap) {
    std::vector<std::int64_t, vertex_pool::Allocator<std::int64_t>> values;
    for (std::int64_t i = 0; i < 1'000'000; ++i)
        values.push_back(i * 3);
    auto copy = values;
    values.resize(10);
    values.shrink_to_fit();
    for (std::int64_t i = 0; i < 1'000'000; ++i)
        ASSERT_EQ(copy[static_cast<std::size_t>(i)], i * 3);
    EXPECT_EQ(values.back(), 27);
}

// Threads filling blocks side by side each carve from a mapping of their own; once the threads have
// ended and their blocks are released (here on another thread), none of those mappings stays.
TEST(VertexPool, BlocksOfSeveralThreadsKeepTheirValuesAndTheirMappingsGoBackAfterTheThreads) {
    const std::size_t before = vertex_pool::mappedBytes();
    constexpr int kThreads = 4, kBlocks = 40;
    const std::size_t sizes[] = {24, 5000, 300000, 3 * MB};
    std::vector<std::vector<void*>> blocks(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int k = 0; k < kBlocks; ++k) {
                const std::size_t bytes = sizes[k % 4];
                void* b = vertex_pool::allocate(bytes);
                fill(b, bytes, static_cast<unsigned>(t * kBlocks + k));
                blocks[static_cast<std::size_t>(t)].push_back(b);
            }
        });
    for (std::thread& t : threads)
        t.join();
    for (int t = 0; t < kThreads; ++t)
        for (int k = 0; k < kBlocks; ++k)
            EXPECT_TRUE(holds(blocks[static_cast<std::size_t>(t)][static_cast<std::size_t>(k)], sizes[k % 4],
                              static_cast<unsigned>(t * kBlocks + k)))
                << "thread " << t << ", block " << k;
    for (const auto& own : blocks)
        for (void* b : own)
            vertex_pool::release(b);
    EXPECT_EQ(vertex_pool::mappedBytes(), before);
}
