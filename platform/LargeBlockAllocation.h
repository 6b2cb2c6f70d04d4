#pragma once

#include <cstddef>

// The C library's allocator keeps freed memory in its heap for reuse, and
// after the first large block is freed it raises its own bar for giving
// blocks pages of their own, up to 32 MB. The program's working images,
// tiles and read-backs are a few to a few hundred megabytes each and come
// and go with every render: kept in the heap, their freed pages stay
// resident and a long session's resident memory grows to about twice what
// it uses. With a fixed bar, each block at or above it gets its own mapping,
// which goes back to the system when the block is freed.
namespace LargeBlockAllocation
{
    // Blocks of this size and above are mapped on their own.
    constexpr std::size_t ownMappingThreshold = 4 * 1024 * 1024;

    // Fixes the bar at ownMappingThreshold for the rest of the process. Called
    // once at start-up, before any image is made; false when the allocator
    // refuses the setting (nothing changes then).
    bool returnLargeBlocksToTheSystem();

    // A fresh mapping is filled in by the kernel one 4 KB page at a time on
    // first touch, and on a virtual machine those faults are most of what
    // making a large image costs (about 200 ms for 12 megapixels). This asks
    // for the block's whole 2 MB stretches to come in as huge pages instead.
    // Call it before the block is first written. Advice only: false (and
    // nothing changed) for a block below ownMappingThreshold or when the
    // kernel takes no such advice.
    bool adviseHugePages(void* block, std::size_t bytes) noexcept;
}
