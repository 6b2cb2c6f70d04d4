#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
    std::atomic<long long> allocationCount { 0 };
}

long long allocationsSoFar() noexcept
{
    return allocationCount.load();
}

#if ! defined(__SANITIZE_ADDRESS__) && defined(__GLIBC__)
#define SX_COUNTS_C_ALLOCATOR 1
// The rasters allocate with calloc; the C allocator is counted through
// glibc's own entry points, so nothing else changes.
extern "C"
{
    void* __libc_malloc(std::size_t);
    void* __libc_calloc(std::size_t, std::size_t);
    void* __libc_realloc(void*, std::size_t);

    void* malloc(std::size_t size)
    {
        ++allocationCount;
        return __libc_malloc(size);
    }

    void* calloc(std::size_t count, std::size_t size)
    {
        ++allocationCount;
        return __libc_calloc(count, size);
    }

    void* realloc(void* p, std::size_t size)
    {
        ++allocationCount;
        return __libc_realloc(p, size);
    }
}
#else
#define SX_COUNTS_C_ALLOCATOR 0
#endif

namespace
{
    // operator new's block, counted here only when malloc does not count it.
    void* countedBlock(std::size_t size) noexcept
    {
        if (! SX_COUNTS_C_ALLOCATOR)
            ++allocationCount;
        return std::malloc(size == 0 ? 1 : size);
    }
}

// The replaced operators hand out and take back C-heap blocks themselves;
// GCC cannot see that pairing across them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size)
{
    if (void* p = countedBlock(size))
        return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return countedBlock(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return countedBlock(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

#pragma GCC diagnostic pop
