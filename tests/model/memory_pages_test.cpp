// Making a block present before it is filled keeps every byte of it and of the memory around it:
// the ranges below start and end inside pages that also hold other data (an allocator's
// bookkeeping, a neighbouring block).
#include "model/memory_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace model;

TEST(MemoryPages, PrepareForFillingKeepsTheBlockAndItsNeighbours) {
    struct Case {
        std::size_t offset, bytes;
    };
    const Case cases[] = {
        {0, 0},              // nothing
        {13, 1000},          // under a page
        {13, 64 * 1024 - 1}, // just under the smallest block prepared
        {4093, 300 * 1024},  // whole pages with a ragged start and end
        {1234567, 4500000},  // megabytes of whole pages
    };
    std::vector<std::uint8_t> memory(6 * 1024 * 1024);
    for (std::size_t i = 0; i < memory.size(); ++i)
        memory[i] = static_cast<std::uint8_t>(i * 131 + 7);
    const std::vector<std::uint8_t> expected = memory;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        prepareForFilling(memory.data() + c.offset, c.bytes);
        ASSERT_EQ(memory, expected);
    }
    prepareForFilling(nullptr, 1 << 20); // no block: nothing to do
}
