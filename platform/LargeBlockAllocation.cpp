/*
 * Sets the allocator's mapping threshold and asks the kernel for huge pages within large blocks.
 */
#include "LargeBlockAllocation.h"

#include <cstdint>

#include <malloc.h>
#include <sys/mman.h>

bool LargeBlockAllocation::returnLargeBlocksToTheSystem()
{
    return mallopt(M_MMAP_THRESHOLD, (int) ownMappingThreshold) == 1;
}

bool LargeBlockAllocation::adviseHugePages(void* block, std::size_t bytes) noexcept
{
    constexpr std::uintptr_t hugePageBytes = 2 * 1024 * 1024;
    if (block == nullptr || bytes < ownMappingThreshold)
        return false;
    const auto begin = reinterpret_cast<std::uintptr_t>(block);
    // Only whole 2 MB stretches count: a 5 MB block at address 3 MB rounds to 4 and 8 MB, both
    // inside it.
    const std::uintptr_t first = (begin + hugePageBytes - 1) & ~(hugePageBytes - 1);
    const std::uintptr_t end = (begin + bytes) & ~(hugePageBytes - 1);
    if (end <= first)
        return false;
    return madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE) == 0;
}
