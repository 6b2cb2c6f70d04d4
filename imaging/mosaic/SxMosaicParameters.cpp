/*
 * Keeps the mosaic lock and the draw counter as function-local statics, built on first use, and
 * turns each counter value into one repeatable random number.
 */
#include "imaging/mosaic/SxMosaicParameters.h"

#include "imaging/maths/SxSharedRandom.h"

#include <atomic>

namespace
{
    std::atomic<uint32_t>& mosaicDrawCounter()
    {
        static std::atomic<uint32_t> counter { 0 };
        return counter;
    }
}

std::mutex& mosaicLock()
{
    static std::mutex lock;
    return lock;
}

float countedMosaicDraw()
{
    // fetch_add returns the old value, so the first draw uses seed 1.
    const uint32_t count = mosaicDrawCounter().fetch_add(1) + 1;
    return seededRandomFloat((int32_t) count, 0);
}

void resetMosaicDrawCounterForTesting()
{
    mosaicDrawCounter().store(0);
}

float mosaicShrinkScale(float tileSize, float tileSpacing) noexcept
{
    if (tileSpacing > tileSize / 2.0f)
        return 0.5f;
    return 1.0f - tileSpacing / tileSize;
}
