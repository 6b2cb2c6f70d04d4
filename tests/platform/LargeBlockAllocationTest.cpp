#include "platform/LargeBlockAllocation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace
{
    size_t heapBytesKeptFree() { return mallinfo2().fordblks; }

    // The flags the kernel shows for the mapping holding the address
    // ("hg": huge pages advised), empty when no mapping holds it.
    std::string mappingFlagsAt(const void* address)
    {
        const auto at = reinterpret_cast<std::uintptr_t>(address);
        std::ifstream smaps("/proc/self/smaps");
        std::string line;
        bool inside = false;
        while (std::getline(smaps, line))
        {
            std::uintptr_t begin = 0, end = 0;
            char dash = 0;
            std::istringstream range(line);
            if (range >> std::hex >> begin >> dash >> end && dash == '-' && line.find(':') > line.find(' '))
                inside = at >= begin && at < end;
            else if (inside && line.rfind("VmFlags:", 0) == 0)
                return line;
        }
        return {};
    }

    bool kernelHasHugePages() { return access("/sys/kernel/mm/transparent_hugepage/enabled", R_OK) == 0; }

    struct MappedBlock
    {
        explicit MappedBlock(size_t size) : bytes(size)
        {
            void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            start = mapped == MAP_FAILED ? nullptr : static_cast<char*>(mapped);
        }
        ~MappedBlock()
        {
            if (start != nullptr)
                munmap(start, bytes);
        }
        size_t bytes;
        char* start = nullptr;
    };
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

// Only whole 2 MB stretches of a large block are advised, so a neighbour's
// memory never is; small blocks and no block are left alone.
TEST(LargeBlockAllocation, HugePagesAreAdvisedForTheWholeStretchesOfALargeBlock)
{
    if (! kernelHasHugePages())
        GTEST_SKIP() << "this kernel has no transparent huge pages";
    constexpr size_t hugePage = 2 * 1024 * 1024;
    const size_t size = 3 * LargeBlockAllocation::ownMappingThreshold;
    MappedBlock block(size + hugePage);
    ASSERT_NE(block.start, nullptr);
    // One page past a huge page boundary: the advice starts at the next one.
    const auto boundary = (reinterpret_cast<std::uintptr_t>(block.start) + hugePage - 1) & ~(std::uintptr_t) (hugePage - 1);
    char* begin = reinterpret_cast<char*>(boundary) + 4096;
    ASSERT_LE(begin + size, block.start + block.bytes);

    ASSERT_TRUE(LargeBlockAllocation::adviseHugePages(begin, size));
    EXPECT_EQ(mappingFlagsAt(begin).find(" hg"), std::string::npos) << "the part before the first boundary";
    EXPECT_NE(mappingFlagsAt(begin + hugePage).find(" hg"), std::string::npos);
    EXPECT_NE(mappingFlagsAt(begin + size - hugePage - 4096).find(" hg"), std::string::npos);
    EXPECT_EQ(mappingFlagsAt(begin + size - 1).find(" hg"), std::string::npos) << "the part after the last boundary";

    MappedBlock other(size + hugePage);
    ASSERT_NE(other.start, nullptr);
    const struct
    {
        void* start;
        size_t bytes;
    } refused[] = { { nullptr, size }, { other.start, LargeBlockAllocation::ownMappingThreshold - 1 } };
    for (const auto& entry : refused)
        EXPECT_FALSE(LargeBlockAllocation::adviseHugePages(entry.start, entry.bytes));
    EXPECT_EQ(mappingFlagsAt(other.start + hugePage).find(" hg"), std::string::npos);
}
