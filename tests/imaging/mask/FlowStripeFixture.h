#pragma once

#include "core/SxImageAlphaByte.h"

#include <algorithm>
#include <memory>

// Light ground with dark diagonal stripes 32 pixels apart along x + y, for
// the flow-line tests on the CPU and on the GPU.
namespace flowStripeFixture
{
    constexpr int period = 32;
    constexpr int stripeSteps = 5;

    inline std::unique_ptr<SxImageAlphaByte> stripes(int side)
    {
        auto mask = std::make_unique<SxImageAlphaByte>(side, side);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                mask->getRowPointer(y)[x] = (x + y) % period < stripeSteps ? 40 : 220;
        return mask;
    }

    // How far, across the stripes, the pixel lies from the nearest one.
    inline double distanceToStripe(int x, int y)
    {
        const int along = (x + y) % period;
        const int steps = along < stripeSteps ? 0 : std::min(along - (stripeSteps - 1), period - along);
        return steps / 1.41421356;
    }

    // Every lit pixel lies within `reach` of a stripe; the number of lit pixels.
    inline int litNearStripes(const SxImageAlphaByte& mask, double reach, bool& allNear)
    {
        int lit = 0;
        allNear = true;
        for (int y = 0; y < mask.height; ++y)
            for (int x = 0; x < mask.width; ++x)
                if (mask.getValue(x, y) != 0)
                {
                    ++lit;
                    allNear = allNear && distanceToStripe(x, y) <= reach;
                }
        return lit;
    }
}
