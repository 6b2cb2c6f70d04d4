/*
 * Checks raster sizes against a process-wide atomic limit, which a thread can lower for itself
 * while a scoped guard lives.
 */
#include "SxPixelLimit.h"

#include <atomic>

namespace
{
    std::atomic<int64_t> maxPixels { SxPixelLimit::defaultMaxPixels };
    // 0: no lower bound for this thread.
    thread_local int64_t threadMaxPixels = 0;
}

int64_t SxPixelLimit::getMaxPixels() noexcept
{
    const auto shared = maxPixels.load();
    // A thread bound above the shared limit has no effect.
    return threadMaxPixels > 0 && threadMaxPixels < shared ? threadMaxPixels : shared;
}

void SxPixelLimit::setMaxPixels(int64_t newMax) noexcept { maxPixels.store(newMax); }

bool SxPixelLimit::isAcceptableSize(int64_t width, int64_t height) noexcept
{
    if (width <= 0 || height <= 0)
        return false;
    const auto limit = getMaxPixels();
    // Bounding both sides first keeps the product in range: at the default limit it is at most
    // 3.24e16, which fits 64 bits.
    if (width > limit || height > limit)
        return false;
    return width * height <= limit;
}

SxPixelLimit::ScopedThreadLimit::ScopedThreadLimit(int64_t limit) noexcept : previous(threadMaxPixels)
{
    threadMaxPixels = limit;
}

SxPixelLimit::ScopedThreadLimit::~ScopedThreadLimit() { threadMaxPixels = previous; }
