#include "SxPixelLimit.h"

#include <atomic>

namespace
{
    std::atomic<int64_t> maxPixels { SxPixelLimit::defaultMaxPixels };
}

int64_t SxPixelLimit::getMaxPixels() noexcept { return maxPixels.load(); }

void SxPixelLimit::setMaxPixels(int64_t newMax) noexcept { maxPixels.store(newMax); }

bool SxPixelLimit::isAcceptableSize(int64_t width, int64_t height) noexcept
{
    if (width <= 0 || height <= 0)
        return false;
    if (width > maxPixels.load() || height > maxPixels.load())
        return false;
    return width * height <= maxPixels.load();
}
