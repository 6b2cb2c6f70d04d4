/*
 * Blurs along rows into a packed buffer of the shared area, then along columns from that buffer
 * into the destination. Both passes use the same line routine, which differs between them only in
 * its byte steps. The cost per pixel does not grow with the radius, because three running sums per
 * channel replace the full window.
 */
#include "imaging/blur/SxStackBlur.h"

#include "core/SxImageRgbaBytes.h"
#include "imaging/blur/detail/SxBoxBlurCore.h"
#include "imaging/raster/SxBlurArea.h"
#include "imaging/raster/SxParallelBands.h"
#include "imaging/raster/SxRasterView.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
    // Keeps (r + 1)^2 x 255 well inside exact doubles.
    constexpr int longestStackRadius = 1 << 20;

    // One line of four-channel pixels, read every inStep bytes and written
    // every outStep bytes. The weighted sum moves by the entering half minus
    // the leaving half; each half moves by one pixel in and one out.
    void stackBlurLine(const uint8_t* in, ptrdiff_t inStep, int length, uint8_t* out, ptrdiff_t outStep, int r)
    {
        // The weights add up to this: for r = 1 they are 1, 2, 1, and the divisor is 4.
        const int64_t divisor = (int64_t) (r + 1) * (r + 1);
        const double reciprocal = 1.0 / (double) divisor;
        // Clamping the index makes the end pixels repeat; it needs a length of at least 1.
        auto at = [&](int64_t i) { return in + (ptrdiff_t) std::clamp<int64_t>(i, 0, length - 1) * inStep; };
        const int64_t tail = std::max<int64_t>((int64_t) r + 1 - length, 0); // weights beyond the last pixel
        int64_t sum[4], entering[4], leaving[4];
        for (int c = 0; c < 4; ++c)
        {
            const int64_t first = in[c];
            const int64_t lastValue = at(length - 1)[c];
            // The first pixel stands for itself and the r positions before it, whose weights 1 ..
            // r + 1 add up to (r + 1)(r + 2) / 2.
            sum[c] = first * (int64_t) (r + 1) * (r + 2) / 2;
            leaving[c] = first * (r + 1);
            entering[c] = 0;
            for (int d = 1; d <= std::min(r, length - 1); ++d)
                sum[c] += (int64_t) (r + 1 - d) * in[(ptrdiff_t) d * inStep + c];
            // Positions length .. r all read the last pixel. With r = 3 and length = 2 their
            // weights are 2 and 1, and tail = 2 gives 2 x 3 / 2 = 3.
            if (r >= length)
                sum[c] += lastValue * tail * (tail + 1) / 2;
            for (int d = 1; d <= std::min(r + 1, length - 1); ++d)
                entering[c] += in[(ptrdiff_t) d * inStep + c];
            // The entering half spans distances 1 .. r + 1, one further than the window, so r + 2
            // - length of them can lie past the end.
            entering[c] += lastValue * std::max<int64_t>((int64_t) r + 1 - (length - 1), 0);
        }
        for (int i = 0; i < length; ++i)
        {
            uint8_t* o = out + (ptrdiff_t) i * outStep;
            const uint8_t* next = at((int64_t) i + 1);
            const uint8_t* far = at((int64_t) i + r + 2);
            // This reads r pixels behind the one being written, so in and out must not overlap.
            const uint8_t* old = at((int64_t) i - r);
            for (int c = 0; c < 4; ++c)
            {
                o[c] = (uint8_t) dividedTruncated(sum[c], divisor, reciprocal);
                // The sum has to move before the halves do. For pixels 10, 20, 30 and r = 1 it
                // starts at 50, entering is 50 and leaving 20, so the next sum is 80 = 10 + 2 x 20
                // + 30.
                sum[c] += entering[c] - leaving[c];
                entering[c] += (int64_t) far[c] - next[c];
                leaving[c] += (int64_t) next[c] - old[c];
            }
        }
    }

    void runStackBlur(const SxRasterView<const uint8_t>& source, const SxRasterView<uint8_t>& destination, int width,
                      int height, int r)
    {
        std::vector<uint8_t> rows((size_t) width * (size_t) height * 4);
        forEachBand(height, (double) width * 16.0, [&](int begin, int end)
        {
            for (int y = begin; y < end; ++y)
                stackBlurLine(source.row(y), 4, width, rows.data() + (size_t) y * (size_t) width * 4, 4, r);
        });
        // Each band writes columns of its own and only reads the buffer. The input stride is the
        // shared width, the output stride the destination's full width.
        forEachBand(width, (double) height * 16.0, [&](int begin, int end)
        {
            for (int x = begin; x < end; ++x)
                stackBlurLine(rows.data() + (size_t) x * 4, (ptrdiff_t) width * 4, height,
                              destination.row(0) + (size_t) x * 4, (ptrdiff_t) destination.width * 4, r);
        });
    }
}

void stackBlurRgba(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float radius)
{
    const SxRasterView<const uint8_t> from = viewOf(source);
    const SxRasterView<uint8_t> to = viewOf(destination);
    if (! from.isValid() || ! to.isValid())
        return;
    const int width = std::min(from.width, to.width);
    const int height = std::min(from.height, to.height);
    const bool sameImage = from.data == to.data;
    // Written as a negated comparison so that NaN also takes the copying branch.
    if (! (radius >= 1.0f) || ! isUsableSetting(radius))
    {
        if (! sameImage)
            copyRasterArea(from, to, SxBlurArea::whole(width, height));
        return;
    }
    const int r = truncatedWithin(radius, longestStackRadius);
    // The horizontal pass writes a private buffer, so the source is read
    // completely before the destination changes.
    runStackBlur(from, to, width, height, r);
}
