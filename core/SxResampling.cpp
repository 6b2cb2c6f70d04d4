/*
 * Resamples RGBA rasters and byte masks. Drawing reduces a caller's mode to one internal kind,
 * clips the destination to the raster, and then either averages boxes of source pixels or maps
 * destination positions back to source positions and samples there. The resizing methods build a
 * second raster, draw into it and swap its pixels in, so a failed allocation leaves the image as
 * it was. The RGBA and mask versions measure rectangles differently: the RGBA scale counts both
 * edge pixels, the mask scale takes the plain difference of truncated edges.
 */
#include "SxResampling.h"

#include "SxImageAlphaByte.h"
#include "SxImageRgbaBytes.h"
#include "SxPixelOps.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// Weight of a pixel at distance t. Callers must keep the distance within 2, because the outer
// branch does not fall to zero beyond it. Halfway between two pixels the four weights are -0.0625,
// 0.5625, 0.5625 and -0.0625, which add up to 1.
float cubicKernel(float t) noexcept
{
    const float s = std::abs(t);
    if (s < 1.0f)
        return 1.5f * s * s * s - 2.5f * s * s + 1.0f;
    return -0.5f * s * s * s + 2.5f * s * s - 4.0f * s + 2.0f;
}

// Blends a curve fitted around p1 with one fitted around p2, moving from the first to the second
// by the smooth weight s. The result is exactly p1 at t = 0 and p2 at t = 1, and evenly spaced
// inputs stay on their line: 0, 1, 2, 3 at t = 0.5 give 1.5.
float interpolateFourPoints(float t, float p0, float p1, float p2, float p3) noexcept
{
    const float s = t * t * (3.0f - 2.0f * t);
    const float u = 1.0f - t;
    const float left = (p1 - (p0 + p2) * 0.5f) * (1.0f - t * t * t) + p0 + (p2 - p0) * (t + 1.0f) * 0.5f;
    const float right = (p2 - (p1 + p3) * 0.5f) * (1.0f - u * u * u) + p1 + (p3 - p1) * t * 0.5f;
    return left * (1.0f - s) + right * s;
}

namespace
{
    // Far inside the 64-bit range, which leaves room for the additions and subtractions done on
    // truncated indexes.
    constexpr double sampleCoordinateLimit = 1.0e12;

    // trunc toward zero into 64 bits; NaN gives 0 and far-out values are
    // clamped, so no conversion is ever undefined.
    long long truncSampleIndex(double v) noexcept
    {
        if (! (v == v))
            return 0;
        return (long long) std::clamp(v, -sampleCoordinateLimit, sampleCoordinateLimit);
    }

    // The largest integer below v (v itself bounded by a raster side).
    long long lastBelow(double v) noexcept { return truncSampleIndex(std::ceil(v)) - 1; }

    // Rounds by adding a half and truncating, so 127.4 gives 127 and 127.5 gives 128. The limits
    // matter because cubic weights can be negative and push a sum below 0 or above 255; the
    // negated comparison also turns NaN into 0.
    inline uint8_t roundToByte(float v) noexcept
    {
        v += 0.5f;
        if (! (v > 0.0f))
            return 0;
        return v >= 255.0f ? (uint8_t) 255 : (uint8_t) (int) v;
    }

    // Clamped into [0, size - 1] by float comparisons; NaN becomes 0.
    inline float clampPosition(float v, int size) noexcept
    {
        v = v > 0.0f ? v : 0.0f;
        const float last = (float) (size - 1);
        return v < last ? v : last;
    }

    // Common to both raster classes, whose public modes are translated into it. The value nothing
    // is just the starting value before the switch.
    enum class Resampler { nothing, nearest, bilinear, bicubic, box };

    // A destination span (rows or columns) that lies inside the raster.
    struct IndexRange
    {
        long long first = 0, last = -1;
        bool isEmpty() const noexcept { return last < first; }
    };

    // The end is inclusive and both ends are clipped to the raster: -3.5 to 5.9 on a side of 4
    // gives 0 to 3. A span wholly outside comes out with last below first, which isEmpty reports.
    IndexRange visibleRange(float from, float to, int size) noexcept
    {
        return { std::max(truncSampleIndex(from), 0LL), std::min(truncSampleIndex(to), (long long) size - 1) };
    }

    // The source pixels of one box: indexes first..last, of which those from
    // max(first, 0) are inside the source; count includes the outside ones.
    struct BoxSpan
    {
        long long first = 0, last = -1;
        long long insideFirst() const noexcept { return std::max(first, 0LL); }
        long long count() const noexcept { return std::max(last - first + 1, 0LL); }
    };

    BoxSpan boxSpan(float start, float end, int sourceSize) noexcept
    {
        // A zero, reversed or NaN extent is widened to one pixel, so enlarging or degenerate
        // scales still have something to average.
        if (! (start < end))
            end = start + 1.0f;
        BoxSpan span;
        // Pixels touched in part count whole: 1.5 to 3.5 covers 1, 2 and 3. The upper end is
        // clipped to the source but the lower end may stay negative, so -2 to 2 counts four
        // pixels, two of them inside.
        span.first = truncSampleIndex(start);
        span.last = lastBelow(std::min((double) sourceSize, (double) end));
        return span;
    }

    // Box averages of one byte per channel over the source pixels of each
    // destination pixel; pixels outside the source add 0 but are counted.
    // For each destination row the rows of its box are first summed per
    // source column, then each destination column sums its columns.
    template <int Channels>
    void drawBoxAverage(uint8_t* destination, int destinationStride, const IndexRange& rows, const IndexRange& columns,
                        const uint8_t* source, int sourceWidth, int sourceHeight, float destLeft, float destTop,
                        float sourceLeft, float sourceTop, float scaleX, float scaleY)
    {
        // Column spans do not depend on the row, so they are worked out once and reused for each
        // destination row.
        std::vector<BoxSpan> columnSpans((size_t) (columns.last - columns.first + 1));
        // These start crossed over, so if no box touches the source, usedLast stays below
        // usedFirst and columnSums is left empty.
        long long usedFirst = sourceWidth, usedLast = -1;
        for (long long j = columns.first; j <= columns.last; ++j)
        {
            BoxSpan& span = columnSpans[(size_t) (j - columns.first)];
            span = boxSpan(((float) j - destLeft) * scaleX + sourceLeft,
                           ((float) (j + 1) - destLeft) * scaleX + sourceLeft, sourceWidth);
            if (span.last >= span.insideFirst())
            {
                usedFirst = std::min(usedFirst, span.insideFirst());
                usedLast = std::max(usedLast, span.last);
            }
        }

        // Holds just the source columns that some box uses, with the channels interleaved. A
        // 32-bit entry has room for 16,843,009 rows of 255; the totals across columns use 64 bits.
        std::vector<uint32_t> columnSums(usedLast >= usedFirst ? (size_t) (usedLast - usedFirst + 1) * Channels : 0);
        for (long long i = rows.first; i <= rows.last; ++i)
        {
            const BoxSpan rowSpan = boxSpan(((float) i - destTop) * scaleY + sourceTop,
                                            ((float) (i + 1) - destTop) * scaleY + sourceTop, sourceHeight);
            // The sums belong to one destination row and must be cleared before the next.
            std::fill(columnSums.begin(), columnSums.end(), 0u);
            for (long long k = rowSpan.insideFirst(); k <= rowSpan.last && ! columnSums.empty(); ++k)
            {
                // The row offset is the source width times the channel count, so source rows must
                // be packed without padding.
                const uint8_t* p = source + ((size_t) k * (size_t) sourceWidth + (size_t) usedFirst) * Channels;
                uint32_t* sums = columnSums.data();
                const size_t count = columnSums.size();
                for (size_t n = 0; n < count; ++n)
                    sums[n] += p[n];
            }

            uint8_t* out = destination + (size_t) i * (size_t) destinationStride;
            for (long long j = columns.first; j <= columns.last; ++j)
            {
                const BoxSpan& columnSpan = columnSpans[(size_t) (j - columns.first)];
                uint8_t* o = out + (size_t) j * Channels;
                const double count = (double) rowSpan.count() * (double) columnSpan.count();
                // A box that starts past the right or bottom end of the source has no pixels. It
                // is written as 0, which also avoids the division below.
                if (count <= 0.0)
                {
                    std::memset(o, 0, Channels);
                    continue;
                }
                uint64_t sums[Channels] = {};
                for (long long l = columnSpan.insideFirst(); l <= columnSpan.last; ++l)
                {
                    // Sums are stored from usedFirst on, so a source column index has to be
                    // shifted by it.
                    const uint32_t* column = columnSums.data() + (size_t) (l - usedFirst) * Channels;
                    for (int c = 0; c < Channels; ++c)
                        sums[c] += column[c];
                }
                // The average is truncated, not rounded: 10 and 11 give 10. Dividing by the full
                // count darkens boxes that hang over the top or left edge: two pixels of 200 with
                // two outside give 100. The cap at 255 absorbs float rounding.
                const float inverse = (float) (1.0 / count);
                for (int c = 0; c < Channels; ++c)
                    o[c] = (uint8_t) std::min((int) ((float) sums[c] * inverse), 255);
            }
        }
    }
}

// --- RGBA ------------------------------------------------------------------------

uint8_t* SxImageRgbaBytes::sample(uint8_t* out, float x, float y, SxRgbaSample mode) const noexcept
{
    // An empty raster yields four zero bytes, so out is written whatever happens.
    if (pixels == nullptr || width <= 0 || height <= 0)
    {
        std::memset(out, 0, 4);
        return out;
    }

    // Positions outside the raster are pulled to its border, so the edge pixels repeat outward.
    // After this, truncation gives a valid column and row.
    x = clampPosition(x, width);
    y = clampPosition(y, height);
    const int c0 = (int) x, r0 = (int) y;
    auto at = [this](int column, int row) { return getRow(row) + (size_t) column * 4; };

    if (mode == SxRgbaSample::nearest)
    {
        std::memcpy(out, at(c0, r0), 4);
        return out;
    }

    const float fx = x - (float) c0, fy = y - (float) r0;
    if (mode == SxRgbaSample::bilinear)
    {
        // In the last column or row the neighbour is the pixel itself, which keeps the reads
        // inside the raster.
        const int c1 = c0 < width - 1 ? c0 + 1 : c0;
        const int r1 = r0 < height - 1 ? r0 + 1 : r0;
        uint8_t bottom[4];
        std::memcpy(out, at(c0, r0), 4);
        // The upper and lower pairs are mixed across by fx first, then the two results are mixed
        // down by fy.
        mixPixelTowardColour(out, loadPixelWord(at(c1, r0)), fx);
        std::memcpy(bottom, at(c0, r1), 4);
        mixPixelTowardColour(bottom, loadPixelWord(at(c1, r1)), fx);
        mixPixelTowardColour(out, loadPixelWord(bottom), fy);
        return out;
    }

    // Gathers the 4 by 4 neighbourhood, from one pixel before the position to two after it.
    // Indexes past an edge repeat the edge pixel: at column 0 of a raster at least 3 wide the
    // columns are 0, 0, 1 and 2.
    const uint8_t* p[4][4];
    for (int i = 0; i < 4; ++i)
    {
        const int row = std::clamp(r0 - 1 + i, 0, height - 1);
        for (int j = 0; j < 4; ++j)
            p[i][j] = at(std::clamp(c0 - 1 + j, 0, width - 1), row);
    }

    if (mode == SxRgbaSample::bicubic)
    {
        // The arguments are the distances to the four columns: with fx = 0.25 they are 1.25, 0.25,
        // 0.75 and 1.75, all within the kernel's limit of 2.
        const float wx[4] = { cubicKernel(fx + 1.0f), cubicKernel(fx), cubicKernel(1.0f - fx), cubicKernel(2.0f - fx) };
        const float wy[4] = { cubicKernel(fy + 1.0f), cubicKernel(fy), cubicKernel(1.0f - fy), cubicKernel(2.0f - fy) };
        for (int c = 0; c < 4; ++c)
        {
            float sum = 0.0f;
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j)
                    sum += wx[j] * wy[i] * (float) p[i][j][c];
            out[c] = roundToByte(sum);
        }
        return out;
    }

    // Remaining modes run the four-point curve along the four rows and then down through the
    // results. The row values stay floats, so rounding happens once, at the end.
    for (int c = 0; c < 4; ++c)
    {
        float rowValues[4];
        for (int i = 0; i < 4; ++i)
            rowValues[i] = interpolateFourPoints(fx, p[i][0][c], p[i][1][c], p[i][2][c], p[i][3][c]);
        out[c] = roundToByte(interpolateFourPoints(fy, rowValues[0], rowValues[1], rowValues[2], rowValues[3]));
    }
    return out;
}

void SxImageRgbaBytes::drawScaled(const SxImageRgbaBytes& source, const SxRect& s, const SxRect& d,
                                  SxRgbaResample mode) noexcept
{
    if (pixels == nullptr || source.pixels == nullptr || ! s.isFinite() || ! d.isFinite())
        return;

    const long long extentX = truncSampleIndex(d.right - d.left), extentY = truncSampleIndex(d.bottom - d.top);
    // Equal truncated extents mean a plain copy: 0 to 9.6 drawn onto 20 to 29.2 is 9 on both
    // sides. This comes before the switch, so the mode plays no part in an unscaled draw.
    if (extentX == truncSampleIndex(s.right - s.left) && extentY == truncSampleIndex(s.bottom - s.top))
    {
        copyRectFrom(source, { s.left, s.top, s.left + (float) extentX, s.top + (float) extentY },
                     { d.left, d.top, 1.0f });
        return;
    }

    Resampler kind = Resampler::nothing;
    switch (mode)
    {
        case SxRgbaResample::nearest: kind = Resampler::nearest; break;
        case SxRgbaResample::bilinear:
        case SxRgbaResample(2):
        case SxRgbaResample(5): kind = Resampler::bilinear; break;
        case SxRgbaResample::box: kind = Resampler::box; break;
        case SxRgbaResample::automatic:
            // The choice looks at the width alone: a wider destination interpolates, and an equal
            // or narrower one averages, even if the height grows.
            kind = d.right - d.left > s.right - s.left ? Resampler::bilinear : Resampler::box;
            break;
        default: return;
    }

    const IndexRange rows = visibleRange(d.top, d.bottom, height);
    const IndexRange columns = visibleRange(d.left, d.right, width);
    if (rows.isEmpty() || columns.isEmpty())
        return;

    // Extents with +1; an empty or inverted destination divides by 1.
    const float scaleX = (float) truncSampleIndex(s.right - s.left + 1.0f)
                         / (float) std::max(truncSampleIndex(d.right - d.left + 1.0f), 1LL);
    // With source rows 0 to 99 and destination rows 0 to 49 the scale is 100 / 50 = 2, so
    // destination row 10 reads source row 20.
    const float scaleY = (float) truncSampleIndex(s.bottom - s.top + 1.0f)
                         / (float) std::max(truncSampleIndex(d.bottom - d.top + 1.0f), 1LL);

    if (kind == Resampler::box)
    {
        drawBoxAverage<4>(pixels, width * 4, rows, columns, source.pixels, source.width, source.height, d.left, d.top,
                          s.left, s.top, scaleX, scaleY);
        return;
    }

    for (long long i = rows.first; i <= rows.last; ++i)
    {
        const float y = ((float) i - d.top) * scaleY + s.top;
        uint8_t* out = getRow((int) i);
        for (long long j = columns.first; j <= columns.last; ++j)
        {
            const float x = ((float) j - d.left) * scaleX + s.left;
            uint8_t* o = out + (size_t) j * 4;
            if (kind == Resampler::bilinear)
            {
                // sample() clamps the position, so bilinear repeats the border outside the source,
                // whereas the nearest branch below writes 0 there. That branch accepts values
                // above -1 because truncation toward zero turns -0.4 into index 0.
                source.sample(o, x, y, SxRgbaSample::bilinear);
                continue;
            }
            // Nearest: column trunc(x), row trunc(y); outside the source 0.
            if (x > -1.0f && y > -1.0f && x < (float) source.width && y < (float) source.height)
                std::memcpy(o, source.getRow((int) y) + (size_t) (int) x * 4, 4);
            else
                std::memset(o, 0, 4);
        }
    }
}

namespace
{
    // Moves the new raster's pixels into image; the new raster is left empty.
    void takePixels(SxImageRgbaBytes& image, SxImageRgbaBytes& replacement) noexcept
    {
        // After the swap the replacement holds the old raster. The ownsPixels flag travels with
        // its pointer, so each object keeps the flag that belongs to the buffer it now holds.
        std::swap(image.pixels, replacement.pixels);
        std::swap(image.width, replacement.width);
        std::swap(image.height, replacement.height);
        std::swap(image.ownsPixels, replacement.ownsPixels);
    }
}

bool SxImageRgbaBytes::resize(int newWidth, int newHeight, SxRgbaResample mode)
{
    SxImageRgbaBytes resized(newWidth, newHeight);
    if (! resized.isValid())
        return false;

    // Settled here from the two widths. An equal width with a new height gives bilinear, where
    // drawScaled's own automatic choice would be box.
    if (mode == SxRgbaResample::automatic)
        mode = width > newWidth ? SxRgbaResample::box : SxRgbaResample::bilinear;
    // With blank nothing is drawn, and the new raster keeps the content its constructor gave it.
    if (mode != SxRgbaResample::blank)
        resized.drawScaled(*this, SxRect::forImage(width, height), SxRect::forImage(newWidth, newHeight), mode);

    takePixels(*this, resized);
    return true;
}

// Gives the image the size of rect and draws the old content so that it covers that size with its
// proportions kept, cutting off what sticks out. A rectangle that is not finite, is empty or is
// too large returns false and leaves the image unchanged.
bool SxImageRgbaBytes::fitIntoRect(const SxRect& rect, SxRgbaResample mode)
{
    if (! rect.isFinite())
        return false;

    const long long rw = truncSampleIndex(rect.right - rect.left + 1.0f), rh = truncSampleIndex(rect.bottom - rect.top + 1.0f);
    // The range check has to come before the casts to int below.
    if (rw <= 0 || rh <= 0 || rw > INT32_MAX || rh > INT32_MAX)
        return false;
    SxImageRgbaBytes fitted((int) rw, (int) rh);
    if (! fitted.isValid())
        return false;

    SxRect into = SxRect::forImage(width, height);
    if (width > 0 && height > 0)
    {
        const double aspect = (double) width / (double) height;
        double w = (double) rw, h = (double) rw / aspect;
        // Starts from the full width and switches to the full height if that would leave a gap. A
        // 200 by 100 image for 100 by 100 first gives 100 by 50, then 200 by 100.
        if ((double) rh > h)
        {
            h = (double) rh;
            w = aspect * (double) rh;
        }
        const double left = rect.left - (w - (double) rw) * 0.5, top = rect.top - (h - (double) rh) * 0.5;
        // Right and bottom are the last pixels, hence the -1. In the example above, with rect at
        // the origin, the content runs from -50 to 149 and 50 columns are lost on both sides.
        into = { (float) left, (float) top, (float) (left + w - 1.0), (float) (top + h - 1.0) };
    }

    fitted.drawScaled(*this, SxRect::forImage(width, height), into, mode);
    takePixels(*this, fitted);
    return true;
}

// Shrinks to the largest size within rect's extents that keeps the proportions. It returns true
// without a change when the image would have to grow or would vanish, and false for an empty image
// or a failed resize.
bool SxImageRgbaBytes::shrinkToFit(const SxRect& rect)
{
    if (pixels == nullptr || ! rect.isFinite())
        return pixels != nullptr;

    // Works with last-pixel indexes instead of sizes. A side of one pixel gives 0, which could not
    // serve as a divisor, so such an image is left alone.
    const long long dw = width - 1, dh = height - 1;
    if (dw == 0 || dh == 0)
        return true;

    // Limits both factors to about 2^31, so the products below stay within 2^62 and cannot
    // overflow 64 bits.
    constexpr long long sideLimit = 1LL << 31;
    const long long rw = std::clamp(truncSampleIndex(rect.right - rect.left), -sideLimit, sideLimit);
    const long long rh = std::clamp(truncSampleIndex(rect.bottom - rect.top), -sideLimit, sideLimit);
    // The height that goes with the full rect width. For 201 by 101 pixels and extents of 100 by
    // 100 it is 100 * 100 / 200 = 50, which fits, so the result is 101 by 51.
    const long long fh = dh * rw / dw;
    long long newWidth, newHeight;
    if (rh < fh)
    {
        newWidth = dw * rh / dh + 1;
        newHeight = rh + 1;
    }
    else
    {
        newWidth = rw + 1;
        newHeight = fh + 1;
    }

    if (newWidth > width || newHeight > height || newWidth < 1 || newHeight < 1)
        return true;
    if (newWidth == width && newHeight == height)
        return true;
    return resize((int) newWidth, (int) newHeight, SxRgbaResample::automatic);
}

bool SxImageRgbaBytes::shrinkIntoRect(const SxRect& rect)
{
    if (pixels == nullptr || ! rect.isFinite())
        return pixels != nullptr;

    const float rectWidth = rect.right - rect.left + 1.0f, rectHeight = rect.bottom - rect.top + 1.0f;
    // Both edge pixels count, so a rect from 0 to 49 is 50 wide. An image that already fits both
    // ways is left as it is.
    if ((float) width <= std::trunc(rectWidth) && (float) height <= std::trunc(rectHeight))
        return true;

    const float aspect = (float) width / (float) height;
    long long newWidth, newHeight;
    if (aspect > 1.0f)
    {
        newHeight = truncSampleIndex(rectHeight);
        newWidth = truncSampleIndex((float) newHeight * aspect);
    }
    else
    {
        newWidth = truncSampleIndex(rectWidth);
        newHeight = truncSampleIndex((float) newWidth / aspect);
    }

    if (newWidth > width || newHeight > height || newWidth < 1 || newHeight < 1)
        return true;
    return resize((int) newWidth, (int) newHeight, SxRgbaResample::automatic);
}

// Repeats the source over the whole raster, enlarged by scale. A scale that is zero, negative or
// not finite draws nothing, as it is used as a divisor.
void SxImageRgbaBytes::fillWithScaledTiles(const SxImageRgbaBytes& source, float scale) noexcept
{
    if (pixels == nullptr || source.pixels == nullptr || ! (scale > 0.0f) || ! std::isfinite(scale))
        return;

    const float sourceWidth = (float) source.width, sourceHeight = (float) source.height;
    for (int i = 0; i < height; ++i)
    {
        // The remainder wraps the position into one tile: at scale 2 with a 10-pixel side, index
        // 25 maps to 12.5 and then to 2.5. Sampling clamps at the tile's border, so neighbouring
        // tiles are not blended into each other.
        const float y = std::fmod((float) i / scale, sourceHeight);
        uint8_t* out = getRow(i);
        for (int j = 0; j < width; ++j)
            source.sample(out + (size_t) j * 4, std::fmod((float) j / scale, sourceWidth), y, SxRgbaSample::bilinear);
    }
}

// Draws a frame from nine images: the corners take their scaled size, the edges stretch between
// them and the centre fills the rest. The outer eight must have pixels or nothing is drawn; the
// centre may be missing.
void SxImageRgbaBytes::drawNineSlice(juce::Array<const SxImageRgbaBytes*> slices, float scale, const SxRect& rect) noexcept
{
    if (pixels == nullptr || slices.size() < 9 || ! std::isfinite(scale) || ! rect.isFinite())
        return;
    for (int i = 0; i < 9; ++i)
        if (i != 4 && (slices[i] == nullptr || slices[i]->pixels == nullptr))
            return;

    // Piece sizes are cut to whole pixels, as the rectangle's edges are, so the joints fall on
    // whole coordinates: a width of 15 at scale 1.5 takes 22.
    auto scaledWidth = [&](int i) { return (float) truncSampleIndex((float) slices[i]->width * scale); };
    auto scaledHeight = [&](int i) { return (float) truncSampleIndex((float) slices[i]->height * scale); };
    const float l = std::trunc(rect.left), t = std::trunc(rect.top), r = std::trunc(rect.right), b = std::trunc(rect.bottom);

    // The order of the names is the order expected in slices: row by row from the top left.
    enum { topLeft, top, topRight, left, centre, right, bottomLeft, bottom, bottomRight };
    auto draw = [&](int i, float x0, float y0, float x1, float y1)
    {
        drawScaled(*slices[i], SxRect::forImage(slices[i]->width, slices[i]->height), { x0, y0, x1, y1 },
                   SxRgbaResample::bilinear);
    };

    // The top left corner's height serves the whole top row, so its three pieces end on one line.
    // With rect from 0 to 99 and corners taking 10, the top piece spans 10 to 89.
    const float topLeftBottom = t + scaledHeight(topLeft);
    draw(topLeft, l, t, l + scaledWidth(topLeft), topLeftBottom);
    draw(top, l + scaledWidth(topLeft), t, r - scaledWidth(topRight), topLeftBottom);
    draw(topRight, r - scaledWidth(topRight), t, r, topLeftBottom);

    // The bottom row likewise takes its height from the bottom left corner, and the side pieces
    // end at this line.
    const float bottomLeftTop = b - scaledHeight(bottomLeft);
    draw(bottomLeft, l, bottomLeftTop, l + scaledWidth(bottomLeft), b);
    draw(bottom, l + scaledWidth(bottomLeft), bottomLeftTop, r - scaledWidth(bottomRight), b);
    draw(bottomRight, r - scaledWidth(bottomRight), bottomLeftTop, r, b);

    draw(left, l, t + scaledHeight(topLeft), l + scaledWidth(left), bottomLeftTop);
    draw(right, r - scaledWidth(right), t + scaledHeight(topRight), r, bottomLeftTop);

    // Without a centre image the middle keeps the pixels it had.
    if (slices[centre] != nullptr && slices[centre]->pixels != nullptr)
        draw(centre, l + scaledWidth(left), t + scaledHeight(top), r - scaledWidth(right), b - scaledHeight(bottom));
}

// --- Masks -----------------------------------------------------------------------

uint8_t* SxImageAlphaByte::sample(uint8_t* out, float x, float y, SxMaskSample mode) const noexcept
{
    if (pixels == nullptr || width <= 0 || height <= 0)
    {
        *out = 0;
        return out;
    }

    // As with RGBA, positions beyond the mask repeat its border.
    x = clampPosition(x, width);
    y = clampPosition(y, height);
    const int c0 = (int) x, r0 = (int) y;
    auto at = [this](int column, int row) { return (int) getRowPointer(row)[column]; };

    if (mode == SxMaskSample::nearest || mode == SxMaskSample::clampedNearest)
    {
        *out = (uint8_t) at(c0, r0);
        return out;
    }

    const float fx = x - (float) c0, fy = y - (float) r0;
    if (mode == SxMaskSample::bilinear)
    {
        const int c1 = c0 < width - 1 ? c0 + 1 : c0;
        const int r1 = r0 < height - 1 ? r0 + 1 : r0;
        // The fractions become 256ths and the mixing is done in integers. Adding 127 before the
        // shift rounds to nearest with exact halves going down: 0 and 255 at 0.5 give (128 * 255 +
        // 127) >> 8 = 127. At a fraction of 0 the pixel comes back unchanged.
        const int e = (int) (fx * 256.0f), f = (int) (fy * 256.0f);
        const int top = (((256 - e) * at(c0, r0) + e * at(c1, r0) + 127) >> 8) & 0xff;
        const int bottom = (((256 - e) * at(c0, r1) + e * at(c1, r1) + 127) >> 8) & 0xff;
        *out = (uint8_t) ((((256 - f) * top + f * bottom + 127) >> 8) & 0xff);
        return out;
    }

    // Modes not handled above end up here. The 16 weighted pixels are summed in float, with
    // indexes past an edge repeating the edge pixel.
    const float wx[4] = { cubicKernel(fx + 1.0f), cubicKernel(fx), cubicKernel(1.0f - fx), cubicKernel(2.0f - fx) };
    const float wy[4] = { cubicKernel(fy + 1.0f), cubicKernel(fy), cubicKernel(1.0f - fy), cubicKernel(2.0f - fy) };
    float sum = 0.0f;
    for (int i = 0; i < 4; ++i)
    {
        const int row = std::clamp(r0 - 1 + i, 0, height - 1);
        for (int j = 0; j < 4; ++j)
            sum += wx[j] * wy[i] * (float) at(std::clamp(c0 - 1 + j, 0, width - 1), row);
    }
    *out = roundToByte(sum);
    return out;
}

// Writes the truncated edges back into s and d, so callers see their rectangles changed, even when
// a mask without pixels ends the call. Rectangles that are not finite are left untouched.
void SxImageAlphaByte::drawScaled(const SxImageAlphaByte& source, SxRect& s, SxRect& d, SxMaskResample mode) noexcept
{
    if (! s.isFinite() || ! d.isFinite())
        return;

    s = { std::trunc(s.left), std::trunc(s.top), std::trunc(s.right), std::trunc(s.bottom) };
    d = { std::trunc(d.left), std::trunc(d.top), std::trunc(d.right), std::trunc(d.bottom) };
    if (pixels == nullptr || source.pixels == nullptr)
        return;

    const float extentX = d.right - d.left, extentY = d.bottom - d.top;
    const float sourceExtentX = s.right - s.left, sourceExtentY = s.bottom - s.top;
    // The edges were truncated before subtracting, so 0.5 to 10.4 has an extent of 10 here, where
    // the RGBA version would get 9. Equal extents are copied whatever the mode.
    if (extentX == sourceExtentX && extentY == sourceExtentY)
    {
        SxRect copied { s.left, s.top, s.left + extentX, s.top + extentY };
        copyRectFrom(source, copied, { d.left, d.top, 1.0f });
        return;
    }

    Resampler kind = Resampler::nothing;
    switch (mode)
    {
        case SxMaskResample::nearest: kind = Resampler::nearest; break;
        case SxMaskResample::bilinear: kind = Resampler::bilinear; break;
        case SxMaskResample::bicubic: kind = Resampler::bicubic; break;
        case SxMaskResample::box: kind = Resampler::box; break;
        // Decided by width alone, as in the RGBA version.
        case SxMaskResample::automatic: kind = extentX > sourceExtentX ? Resampler::bilinear : Resampler::box; break;
        default: return;
    }

    const IndexRange rows = visibleRange(d.top, d.bottom, height);
    const IndexRange columns = visibleRange(d.left, d.right, width);
    if (rows.isEmpty() || columns.isEmpty())
        return;

    // Extents without +1; a destination of zero extent divides by 1.
    const float divisorX = std::max(extentX, 1.0f), divisorY = std::max(extentY, 1.0f);
    // With source 0 to 100 and destination 0 to 50 the box scale is 100 / 50 = 2, so a destination
    // pixel averages two source columns.
    if (kind == Resampler::box)
    {
        drawBoxAverage<1>(pixels, width, rows, columns, source.pixels, source.width, source.height, d.left, d.top,
                          s.left, s.top, sourceExtentX / divisorX, sourceExtentY / divisorY);
        return;
    }

    // Matters for the two interpolating kinds; nearest reads the source directly in the loop
    // below.
    const SxMaskSample sampleMode = kind == Resampler::bicubic ? SxMaskSample::bicubic : SxMaskSample::bilinear;
    for (long long i = rows.first; i <= rows.last; ++i)
    {
        const float y = ((float) i - d.top) * sourceExtentY / divisorY + s.top;
        uint8_t* out = getRowPointer((int) i);
        for (long long j = columns.first; j <= columns.last; ++j)
        {
            const float x = ((float) j - d.left) * sourceExtentX / divisorX + s.left;
            if (kind != Resampler::nearest)
            {
                // Interpolation clamps to the source border, unlike the nearest branch, which
                // gives 0 outside.
                source.sample(out + j, x, y, sampleMode);
                continue;
            }
            // Outside the source mask gives 0, as the RGBA twin does.
            if (x > -1.0f && y > -1.0f && x < (float) source.width && y < (float) source.height)
                out[j] = source.getRowPointer((int) y)[(int) x];
            else
                out[j] = 0;
        }
    }
}

// Draws into a new mask first, so if that one is not valid this mask keeps its pixels and size and
// false is returned.
bool SxImageAlphaByte::resize(int newWidth, int newHeight, SxMaskResample mode)
{
    SxImageAlphaByte resized(newWidth, newHeight);
    if (! resized.isValid())
        return false;

    // Resolved before drawing: a narrower result averages, an equal or wider one interpolates.
    if (mode == SxMaskResample::automatic)
        mode = width > newWidth ? SxMaskResample::box : SxMaskResample::bilinear;
    if (mode != SxMaskResample::blank)
    {
        SxRect from { 0.0f, 0.0f, (float) width, (float) height };
        // The right and bottom edges lie one past the last pixel, because the mask scale is a
        // plain difference: 100 to 50 gives exactly 2. visibleRange then clips column 50 to 49.
        SxRect into { 0.0f, 0.0f, (float) newWidth, (float) newHeight };
        resized.drawScaled(*this, from, into, mode);
    }

    // The resized mask takes the old bytes with it when it goes.
    std::swap(pixels, resized.pixels);
    // The size has to move together with the pixel pointer, or row lookups would run on the wrong
    // width.
    std::swap(width, resized.width);
    std::swap(height, resized.height);
    return true;
}
