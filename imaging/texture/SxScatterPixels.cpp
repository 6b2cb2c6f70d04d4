/*
 * Scatters the pixels of an image or the bytes of a mask within the same raster. One walk seeds
 * the shared generator, draws the offsets and tests the targets; the two public functions supply
 * only the angle range and the way a value is copied.
 */
#include "imaging/texture/SxScatterPixels.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/maths/SxSharedRandom.h"

#include <cmath>
#include <cstring>

namespace
{
    constexpr float scatterPi = 3.14159265358979323846f;

    // Walks every position in order and moves the value at it by a random
    // offset; angleSpan is the angle's range in radians, starting at -pi.
    template <typename MoveValue>
    void scatterWalk(int width, int height, float distance, int32_t seed, float angleSpan, MoveValue&& move) noexcept
    {
        if (! std::isfinite(distance) || distance < 0.0f || width <= 0 || height <= 0)
            return;
        seedSharedRandom(seed);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                // Three separate declarators fix the order of the draws, and they come before the
                // inside test, so dropped moves do not shift the sequence.
                const float r1 = sharedRandomFloat(), r2 = sharedRandomFloat(), r3 = sharedRandomFloat();
                const float angle = r1 * angleSpan - scatterPi;
                // floor rounds towards minus infinity: distance 4, an angle of -3/4 pi and r2 = 1
                // give -2.83, so -3.
                const float dx = std::floor(std::sin(angle) * (2.0f * r2 * distance - distance));
                const float dy = std::floor(std::cos(angle) * (2.0f * r3 * distance - distance));
                // Compared as floats, so that no far offset is converted.
                const float tx = (float) x + dx, ty = (float) y + dy;
                if (tx >= 0.0f && ty >= 0.0f && tx < (float) width && ty < (float) height)
                    move(x, y, (int) tx, (int) ty);
            }
    }
}

void scatterPixelsRgba(SxImageRgbaBytes& image, float distance, int32_t seed) noexcept
{
    if (! image.isValid())
        return;
    scatterWalk(image.width, image.height, distance, seed, scatterPi, [&](int x, int y, int tx, int ty) {
        // memmove, because a zero offset makes source and target the same four bytes.
        std::memmove(image.getRow(ty) + (size_t) tx * 4, image.getRow(y) + (size_t) x * 4, 4);
    });
}

void scatterPixels(SxImageAlphaByte& mask, float distance, int32_t seed) noexcept
{
    if (! mask.isValid())
        return;
    scatterWalk(mask.width, mask.height, distance, seed, 2.0f * scatterPi, [&](int x, int y, int tx, int ty) {
        mask.getRowPointer(ty)[tx] = mask.getRowPointer(y)[x];
    });
}
