// Box blurs of every raster kind on the running-sum core. Integer sums give
// the same results as single-precision ones for 8-bit data and cannot lose
// precision on large windows; the float plane keeps float sums.

#include "imaging/blur/SxBoxBlur.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/blur/detail/SxBlurRowKernels.h"
#include "imaging/blur/detail/SxBoxBlurCore.h"
#include "imaging/blur/detail/SxSymmetricTapSum.h"
#include "imaging/detail/SxKeptScratch.h"
#include "imaging/raster/FloatPlane.h"
#include "imaging/raster/SxBlurArea.h"
#include "imaging/raster/SxRasterView.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace
{
    // Box blur of independent channels of any sample type; ColumnSum and
    // WindowSum hold the sums, the window mean is stored truncated.
    template <typename ColumnSum, typename WindowSum, int Channels, typename Sample>
    void blurIndependentChannels(const SxRasterView<const Sample>& source, const SxRasterView<Sample>& destination,
                                 const SxBlurArea& area, int r)
    {
        // Sums[0] belongs to column begin, channel 0: the source pointer is moved to begin, while
        // sums already starts there. Entering and leaving rows go through the same code, so a row
        // is taken out with exactly the samples that were put in.
        auto addRow = [&](int y, bool entering, int begin, int end, ColumnSum* sums)
        {
            const Sample* p = source.row(y) + (size_t) begin * Channels;
            const size_t n = (size_t) (end - begin) * Channels;
            if constexpr (std::is_same_v<Sample, uint8_t> && std::is_same_v<ColumnSum, uint16_t>)
            {
                const SxBlurRowKernels& rows = sxBlurRowKernels();
                (entering ? rows.addBytesToWordSums : rows.subtractBytesFromWordSums)(sums, p, n);
                return;
            }
            else if constexpr (std::is_same_v<Sample, uint8_t> && std::is_same_v<ColumnSum, int32_t>)
            {
                const SxBlurRowKernels& rows = sxBlurRowKernels();
                (entering ? rows.addBytesToIntSums : rows.subtractBytesFromIntSums)(sums, p, n);
                return;
            }
            // Float and 16-bit samples come here, as the row kernels above take bytes with 16-bit
            // or 32-bit column sums only.
            if (entering)
                for (size_t i = 0; i < n; ++i)
                    sums[i] += (ColumnSum) p[i];
            else
                for (size_t i = 0; i < n; ++i)
                    sums[i] -= (ColumnSum) p[i];
        };
        // Writes the mean of one pixel. The divisor arrives with every call because a window
        // clipped at an edge holds fewer samples than one in the middle.
        auto store = [&](int y, int x, const WindowSum* window, const SxBoxWindowCount& count)
        {
            Sample* out = destination.row(y) + (size_t) x * Channels;
            if constexpr (std::is_floating_point_v<Sample>)
            {
                for (int c = 0; c < Channels; ++c)
                    out[c] = count.reciprocalFloat * (Sample) window[c];
            }
            else if constexpr (sizeof(Sample) == 1)
            {
                for (int c = 0; c < Channels; ++c)
                    out[c] = count.byteMean((int64_t) window[c]);
            }
            else
            {
                for (int c = 0; c < Channels; ++c)
                    out[c] = (Sample) dividedTruncated((int64_t) window[c], count.samples, count.reciprocal);
            }
        };
        // Byte rasters with 32-bit window sums can hand a whole run of pixels to a row kernel.
        // With 64-bit window sums the core gets the single-pixel store alone.
        if constexpr (sizeof(Sample) == 1 && std::is_same_v<WindowSum, int32_t>)
        {
            // The middle of each row divided a row at a time.
            auto storeMiddle = [&](int y, int x, const WindowSum* windows, int n, const SxBoxWindowCount& count)
            {
                uint8_t* out = destination.row(y) + (size_t) x * Channels;
                // The kernel takes the divisor as a 32-bit value and serves only the sample counts
                // this test accepts. Larger windows are divided one sum at a time below.
                if (symmetricTapSumFits(count.samples))
                {
                    sxBlurRowKernels().storeByteMeansRow(out, windows, n * Channels, (int32_t) count.samples);
                    return;
                }
                for (int i = 0; i < n * Channels; ++i)
                    out[i] = count.byteMean((int64_t) windows[i]);
            };
            runBoxBlurCore<ColumnSum, WindowSum, Channels>(area, r, addRow, store, storeMiddle);
        }
        else
            runBoxBlurCore<ColumnSum, WindowSum, Channels>(area, r, addRow, store);
    }

    // Byte blurs keep 16-bit column sums while a full column of 255s fits
    // them (an unsigned sum that dips below 0 on the way comes back exactly),
    // 32-bit window sums while a full window fits, 64-bit ones beyond.
    template <int Channels>
    void blurBytes(const SxRasterView<const uint8_t>& from, const SxRasterView<uint8_t>& to, const SxBlurArea& area,
                   int r)
    {
        // The radius is capped here only to choose the sum types; the blur itself still receives
        // r. The cap and the 64-bit arithmetic keep side * side from overflowing for a huge
        // radius.
        const int64_t side = 2 * (int64_t) std::min(r, std::max(area.width, area.height)) + 1;
        const int64_t columnHeight = std::min<int64_t>(side, area.height);
        // 257 rows of 255 make exactly 65535, so a column of 257 samples is the tallest that
        // 16-bit sums take.
        if (columnHeight * 255 <= (int64_t) UINT16_MAX)
            blurIndependentChannels<uint16_t, int32_t, Channels>(from, to, area, r);
        else if (side * side * 255 < (int64_t) INT32_MAX)
            blurIndependentChannels<int32_t, int32_t, Channels>(from, to, area, r);
        else
            blurIndependentChannels<int32_t, int64_t, Channels>(from, to, area, r);
    }

    // The private copy of a blur in place, kept from call to call.
    struct InPlaceCopy;

    // Runs blur(source view, destination view, area) with a private copy of
    // the source when both are the same raster, and the copy shortcut when
    // the radius asks for it.
    template <typename Sample, typename Blur>
    void blurOrCopy(const SxRasterView<const Sample>& source, const SxRasterView<Sample>& destination,
                    const SxRect* rect, bool copyOnly, Blur blur)
    {
        if (! source.isValid() || ! destination.isValid())
            return;
        const SxBlurArea area = SxBlurArea::clipped(rect, std::min(source.width, destination.width),
                                                    std::min(source.height, destination.height));
        if (area.isEmpty())
            return;
        // Only the first sample's address is compared, so the two rasters must either start at the
        // same address or not overlap at all.
        const bool sameRaster = source.data == destination.data;
        if (copyOnly)
        {
            if (! sameRaster)
                copyRasterArea(source, destination, area);
            return;
        }
        if (! sameRaster)
        {
            blur(source, destination, area);
            return;
        }
        // The window sums subtract source rows again after they were added, and in place such rows
        // could already hold blurred values. The whole raster is copied, not just the area,
        // because windows also read pixels around a rectangle.
        const size_t count = (size_t) source.width * (size_t) source.height * (size_t) source.channels;
        Sample* kept = sxKeptScratch<Sample, InPlaceCopy>(count);
        // Without the buffer the blur is skipped and the raster keeps its values; the caller gets
        // no sign of it.
        if (kept == nullptr)
            return;
        // One block copy relies on the rows following each other without padding. The view built
        // over the copy makes the same assumption.
        std::memcpy(kept, source.data, count * sizeof(Sample));
        blur(SxRasterView<const Sample> { kept, source.width, source.height, source.channels }, destination, area);
    }

    // The test looks at the radius before rounding: 0.9 would round to r = 1, yet it copies.
    // Writing it as a negated >= sends NaN to the copy as well.
    bool boxBlurCopiesOnly(float radius) { return ! (radius >= 1.0f) || ! isUsableSetting(radius); }
}

void boxBlur(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float radius)
{
    const int r = roundedBlurRadius(radius);
    blurOrCopy<uint8_t>(viewOf(source), viewOf(destination), nullptr, boxBlurCopiesOnly(radius),
                        [r](const auto& from, const auto& to, const SxBlurArea& area)
                        { blurBytes<4>(from, to, area, r); });
}

// Both arguments share their pixels, so blurOrCopy reads from its private copy, and a radius below
// 1 leaves the image untouched.
void boxBlur(SxImageRgbaBytes& image, float radius)
{
    boxBlur(image, image, radius);
}

// Take a window of two samples, one with alpha 255 and red 200, the other with alpha 0 and red 0.
// The sums are 255 and 51000, so red stays 51000 / 255 = 200 where a plain mean would give 100,
// while alpha becomes 127.
void boxBlurAlphaWeightedRgba(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float radius)
{
    const int r = roundedBlurRadius(radius);
    // Lanes: alpha, then red, green and blue each times alpha.
    auto blur = [r](const SxRasterView<const uint8_t>& from, const SxRasterView<uint8_t>& to, const SxBlurArea& area)
    {
        auto addRow = [&](int y, bool entering, int begin, int end, int64_t* sums)
        {
            const uint8_t* p = from.row(y) + (size_t) begin * 4;
            // A leaving row repeats the same products with the opposite sign, so in integers it
            // cancels its entry exactly.
            const int64_t sign = entering ? 1 : -1;
            for (int i = 0; i < end - begin; ++i, p += 4, sums += 4)
            {
                const int64_t a = p[0];
                sums[0] += sign * a;
                sums[1] += sign * a * p[1];
                sums[2] += sign * a * p[2];
                sums[3] += sign * a * p[3];
            }
        };
        auto store = [&](int y, int x, const int64_t* window, const SxBoxWindowCount& count)
        {
            uint8_t* out = to.row(y) + (size_t) x * 4;
            const int64_t alphaSum = window[0];
            out[0] = count.byteMean(alphaSum);
            // The test avoids a division by zero where the whole window is transparent. Otherwise
            // the quotient is a weighted average of bytes, so it cannot exceed 255 and the cast
            // loses nothing but the fraction.
            for (int c = 1; c < 4; ++c)
                out[c] = alphaSum > 0 ? (uint8_t) (window[c] / alphaSum) : 0;
        };
        // No row store is passed, because the colours are divided by an alpha sum that differs
        // from pixel to pixel.
        runBoxBlurCore<int64_t, int64_t, 4>(area, r, addRow, store);
    };
    blurOrCopy<uint8_t>(viewOf(source), viewOf(destination), nullptr, boxBlurCopiesOnly(radius), blur);
}

// A null rectangle blurs all of the area both masks share. The single channel uses the same choice
// of sum types as the RGBA blur.
void boxBlur(SxImageAlphaByte& destination, const SxImageAlphaByte& source, float radius, const SxRect* rect)
{
    const int r = roundedBlurRadius(radius);
    blurOrCopy<uint8_t>(viewOf(source), viewOf(destination), rect, boxBlurCopiesOnly(radius),
                        [r](const auto& from, const auto& to, const SxBlurArea& area)
                        { blurBytes<1>(from, to, area, r); });
}

void boxBlurFloatPlane(FloatPlane& destination, const FloatPlane& source, float radius, const SxRect* rect)
{
    // A radius of 0.2 rounds to 0 and is raised to 1, which gives the 3 x 3 window.
    const int r = std::max(roundedBlurRadius(radius), 1);
    // Only a NaN or infinite radius asks for the copy here, unlike in the other blurs, which also
    // copy below 1.
    blurOrCopy<float>(viewOf(source), viewOf(destination), rect, ! isUsableSetting(radius),
                      [r](const auto& from, const auto& to, const SxBlurArea& area)
                      { blurIndependentChannels<float, float, 1>(from, to, area, r); });
}

// The sums are 64-bit because 16-bit samples soon outgrow 32 bits: a window of 181 x 181 samples
// of 65535 still fits a signed 32-bit sum, one of 183 x 183 does not.
void boxBlurPlane16(Plane16& destination, const Plane16& source, float radius, const SxRect* rect)
{
    const int r = roundedBlurRadius(radius);
    blurOrCopy<uint16_t>(viewOf(source), viewOf(destination), rect, boxBlurCopiesOnly(radius),
                         [r](const auto& from, const auto& to, const SxBlurArea& area)
                         { blurIndependentChannels<int64_t, int64_t, 1>(from, to, area, r); });
}
