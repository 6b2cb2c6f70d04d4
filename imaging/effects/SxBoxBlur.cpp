// Moving-average blur of RGBA rasters with running column and window sums.
// Integer sums give the same results as single-precision ones for 8-bit data
// and cannot lose precision on large windows.

#include "imaging/effects/SxBoxBlur.h"

#include "core/SxImageRgbaBytes.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
    // Keeps one sum per column and channel for the rows in the window, then slides a second sum
    // across them, so the work per pixel does not grow with r. Source rows are read again when
    // they leave the window, so destination must not share their memory.
    void runBoxBlur(const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, int r)
    {
        const int w = std::min(source.width, destination.width);
        const int h = std::min(source.height, destination.height);
        if (w <= 0 || h <= 0)
            return;
        // A window reaching the longer side already covers the whole area, so a larger r would
        // change nothing.
        r = std::min(r, std::max(w, h));

        std::vector<long long> columnSums((size_t) w * 4, 0);
        std::vector<uint8_t> outRow((size_t) w * 4);
        int rowsInWindow = 0;

        auto addRow = [&](int y, int sign)
        {
            const uint8_t* p = source.getRow(y);
            for (size_t i = 0; i < (size_t) w * 4; ++i)
                columnSums[i] += sign * (long long) p[i];
            rowsInWindow += sign;
        };

        // Loads only rows 0 to r - 1, because the main loop adds row y + r before using the sums.
        for (int y = 0; y < std::min(r, h); ++y)
            addRow(y, 1);

        for (int y = 0; y < h; ++y)
        {
            if (y + r < h)
                addRow(y + r, 1);
            // With r = 2, row 3 gains row 5 and loses row 0, leaving rows 1 to 5.
            if (y - r - 1 >= 0)
                addRow(y - r - 1, -1);

            long long window[4] = { 0, 0, 0, 0 };
            int columnsInWindow = 0;
            for (int x = 0; x < std::min(r, w); ++x)
            {
                for (int c = 0; c < 4; ++c)
                    window[c] += columnSums[(size_t) x * 4 + (size_t) c];
                ++columnsInWindow;
            }

            for (int x = 0; x < w; ++x)
            {
                if (x + r < w)
                {
                    for (int c = 0; c < 4; ++c)
                        window[c] += columnSums[(size_t) (x + r) * 4 + (size_t) c];
                    ++columnsInWindow;
                }
                if (x - r - 1 >= 0)
                {
                    for (int c = 0; c < 4; ++c)
                        window[c] -= columnSums[(size_t) (x - r - 1) * 4 + (size_t) c];
                    --columnsInWindow;
                }
                // Never zero, since the window contains the pixel itself. A corner with r = 2 in a
                // large enough raster counts 3 x 3 = 9 samples.
                const long long count = (long long) columnsInWindow * rowsInWindow;
                for (int c = 0; c < 4; ++c)
                    outRow[(size_t) x * 4 + (size_t) c] = (uint8_t) (window[c] / count);
            }
            std::memcpy(destination.getRow(y), outRow.data(), (size_t) w * 4);
        }
    }
}

void boxBlur(const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float radius)
{
    if (source.pixels == nullptr || destination.pixels == nullptr)
        return;

    // Written as a negation so that a NaN radius also takes the copying path.
    if (! (radius >= 1.0f))
    {
        if (&destination != &source)
            destination.copyPixelsFrom(source);
        return;
    }

    const float rounded = radius + 0.5f;
    // Capped before the cast, because converting a float beyond int's range is undefined. A radius
    // of 1.5 becomes 2.
    const int r = rounded >= 1.0e9f ? 1000000000 : (int) rounded;

    if (&destination == &source)
    {
        // Blurs from a copy, as finished rows would otherwise be subtracted from the sums in place
        // of the originals. If cloning fails, the image is left unchanged.
        std::unique_ptr<SxImageRgbaBytes> copy(source.clone());
        if (copy == nullptr || ! copy->isValid())
            return;
        runBoxBlur(*copy, destination, r);
        return;
    }
    runBoxBlur(source, destination, r);
}

void boxBlur(SxImageRgbaBytes& image, float radius)
{
    boxBlur(image, image, radius);
}
