#include "platform/LargeBlockAllocation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace
{
    size_t heapBytesKeptFree() { return mallinfo2().fordblks; }
}

// Without the fixed bar, freeing a large mapped block raises the allocator's
// own bar above it, and the next block of that size lands in the heap, where
// its pages stay after it is freed.
TEST(LargeBlockAllocation, FreedLargeBlocksLeaveNothingInTheHeap)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's allocator takes no such setting";
#endif
    ASSERT_TRUE(LargeBlockAllocation::returnLargeBlocksToTheSystem());
    const size_t size = 3 * LargeBlockAllocation::ownMappingThreshold;
    for (int round = 0; round < 4; ++round)
    {
        const size_t keptBefore = heapBytesKeptFree();
        auto* block = static_cast<char*>(std::malloc(size));
        ASSERT_NE(block, nullptr);
        std::memset(block, round, size);
        // Keeps the compiler from taking the unused block away.
        asm volatile("" : : "r"(block) : "memory");
        std::free(block);
        EXPECT_LT(heapBytesKeptFree(), keptBefore + LargeBlockAllocation::ownMappingThreshold) << "round " << round;
    }
}
