/*
 * Turns the edge of an alpha raster into a ramp of radius pixels, running outwards when grow is
 * non-zero and inwards otherwise. Growing works on inverted alpha, so one distance calculation
 * serves both directions. Squared distances, scaled so that the radius is 1, are first found along
 * each column and each row. The final pass combines the row distances of nearby rows into a
 * two-dimensional distance, so both line passes must be complete before it starts.
 */
#include "imaging/effects/SxAntialiasedGrow.h"

#include "core/SxImageAlphaByte.h"
#include "imaging/effects/SxBevelCallback.h"
#include "imaging/effects/SxParallelBands.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace antialiasedGrowDetail
{
    constexpr int noCrossing = INT_MIN / 4;

    struct Ramp
    {
        // Must be above zero because step divides by it; growAlphaAntialiased returns early for
        // other radii.
        int radius = 1;
        int level = 128;

        // (k / r)^2 capped at 1.
        double step(int k) const noexcept
        {
            const double t = (double) k / (double) radius;
            return std::min(1.0, t * t);
        }

        // The squared distance to a crossing k steps away, between the last
        // inside value m (k - 1 steps) and the outside value n.
        float crossing(int k, int m, int n) const noexcept
        {
            if (k > radius)
                return 1.0f;
            const double span = m - n != 0 ? (double) (m - n) : 0.0001;
            // Interpolates between the squared distances of the two pixels by where the level
            // falls between their values. With radius 4, level 128, k = 2, m = 228 and n = 28, the
            // result is (100 x 0.25 + 100 x 0.0625) / 200 = 0.15625.
            return (float) std::min(1.0, ((m - level) * step(k) + (level - n) * step(k - 1)) / span);
        }
    };

    // Squared distances along one line of values (stride apart): the nearest
    // crossing on either side, carried by the position of the last pixel at
    // or below the level instead of searched backwards. 0 where the pixel is
    // itself at or below the level.
    void lineDistances(const uint8_t* values, size_t stride, int length, const Ramp& ramp, float* out,
                       size_t outStride)
    {
        auto at = [&](int i) { return (int) values[(size_t) i * stride]; };
        int lastOutside = noCrossing;
        for (int i = 0; i < length; ++i)
        {
            float& d = out[(size_t) i * outStride];
            if (at(i) <= ramp.level)
            {
                lastOutside = i;
                d = 0.0f;
                continue;
            }
            // The pixel after lastOutside begins the current inside run, so its value is above the
            // level and the span in crossing is positive. With no crossing yet the distance is the
            // full 1; the raster's border does not count as one.
            d = lastOutside == noCrossing ? 1.0f : ramp.crossing(i - lastOutside, at(lastOutside + 1), at(lastOutside));
        }
        // The backward walk only lowers what the forward walk stored, which leaves the nearer of
        // the two crossings.
        int nextOutside = noCrossing;
        for (int i = length - 1; i >= 0; --i)
        {
            if (at(i) <= ramp.level)
            {
                nextOutside = i;
                continue;
            }
            if (nextOutside != noCrossing)
            {
                float& d = out[(size_t) i * outStride];
                d = std::min(d, ramp.crossing(nextOutside - i, at(nextOutside - 1), at(nextOutside)));
            }
        }
    }

    uint8_t rampByte(double value) noexcept
    {
        return (uint8_t) std::clamp((int) std::trunc(value * 255.0 + 0.5), 0, 255);
    }
}

void growAlphaAntialiased(const SxImageAlphaByte& source, SxImageAlphaByte& destination, int radius, uint8_t grow,
                          const SxBevelCallback* bevel, int level)
{
    using namespace antialiasedGrowDetail;
    if (! source.isValid() || ! destination.isValid())
        return;
    if (radius <= 0)
    {
        destination.copyPixelsFrom(source);
        return;
    }
    const int width = source.width, height = source.height;
    const size_t count = (size_t) width * (size_t) height;
    const bool growing = grow != 0;
    // Copies width x height consecutive bytes, so rows must follow one another without padding.
    // When growing, the level applies to the inverted value: at level 128, alpha 127 becomes 128
    // and counts as distance 0.
    std::vector<uint8_t> value(source.pixels, source.pixels + count);
    if (growing)
        for (uint8_t& v : value)
            v = (uint8_t) (255 - v);
    const Ramp ramp { radius, level };

    // Vertical distances, column by column, then as the byte of pass 1.
    std::vector<float> vertical(count), horizontal(count);
    forEachBand(width, (double) height * 6.0, [&](int begin, int end) {
        for (int x = begin; x < end; ++x)
            lineDistances(value.data() + x, (size_t) width, height, ramp, vertical.data() + x, (size_t) width);
    });
    forEachBand(height, (double) width * 6.0, [&](int begin, int end) {
        for (int y = begin; y < end; ++y)
            lineDistances(value.data() + (size_t) y * (size_t) width, 1, width, ramp,
                          horizontal.data() + (size_t) y * (size_t) width, 1);
    });

    // A separate raster lets destination be the source, whose pixels are still read below. If it
    // can't be allocated, destination stays as it was.
    SxImageAlphaByte result(width, height);
    if (! result.isValid())
        return;
    const int reach = std::min(radius, height - 1);
    forEachBand(height, (double) width * (double) (2 * reach + 2), [&](int begin, int end) {
        for (int y = begin; y < end; ++y)
        {
            const size_t rowStart = (size_t) y * (size_t) width;
            uint8_t* out = result.getRowPointer(y);
            for (int x = 0; x < width; ++x)
            {
                const size_t i = rowStart + (size_t) x;
                // Zero here means alpha 255 when growing and 0 when shrinking. Such pixels keep
                // their alpha and skip the bevel.
                if (value[i] == 0)
                {
                    out[x] = source.pixels[i];
                    continue;
                }
                const double verticalValue = rampByte(std::sqrt((double) vertical[i])) / 255.0;
                double q = 1.0;
                for (int k = 0; k <= reach; ++k)
                {
                    const double offset = ramp.step(k);
                    // Offsets rise with k and row distances are not negative, so no farther row
                    // can lower q.
                    if (offset >= q)
                        break;
                    if (y - k >= 0)
                        q = std::min(q, (double) horizontal[i - (size_t) k * (size_t) width] + offset);
                    // With radius 4, a row two away holding 0.15625 gives 0.25 + 0.15625 =
                    // 0.40625, a distance of about 0.64. Row k = 0 was already handled above.
                    if (k > 0 && y + k < height)
                        q = std::min(q, (double) horizontal[i + (size_t) k * (size_t) width] + offset);
                }
                // The row search moves in whole rows, so only the column distance can place a
                // crossing between two rows.
                double v = std::min(verticalValue, std::sqrt(q));
                // Remaps the distance before it is rounded and, when growing, inverted. The calls
                // come from inside the bands, so the callback must allow simultaneous use.
                if (bevel != nullptr)
                    v = bevelProfileClamped(*bevel, (float) v, (float) x, (float) y);
                const uint8_t stored = rampByte(v);
                out[x] = growing ? (uint8_t) (255 - stored) : stored;
            }
        }
    });
    destination.copyPixelsFrom(result);
}
