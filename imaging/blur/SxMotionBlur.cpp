/*
 * Blurs ARGB pixels (alpha byte first) along a line, each pixel becoming the alpha-weighted mean
 * of the samples it meets. motionBlurRgba checks the settings, turns length and angle into one
 * list of pixel offsets and reads from a private copy when it runs in place; runMotionBlur then
 * fills the rows in bands. Pixels near an edge test every sample and stop at the border, while
 * pixels whose whole line lies inside use ready byte offsets, or slide their sums along the row
 * when that takes fewer reads. These roads meet within a single row, so their rounding has to
 * agree to the byte.
 */
#include "imaging/blur/SxMotionBlur.h"

#include "core/SxImageRgbaBytes.h"
#include "core/SxOperationError.h"
#include "imaging/raster/SxBlurArea.h"
#include "imaging/raster/SxParallelBands.h"
#include "imaging/raster/SxRasterView.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace
{
    // Offset of one sample from the pixel being blurred; the opposite direction negates both
    // parts, so one list serves both.
    struct MotionStep
    {
        int dx = 0;
        int dy = 0;
    };

    // Offsets of the first count samples of the Bresenham line toward
    // (endX, endY), the pixel itself first.
    std::vector<MotionStep> bresenhamOffsets(int64_t endX, int64_t endY, int count)
    {
        // Each step moves one pixel along the longer axis and, when the error reaches 0, one along
        // the shorter. Toward (3, 1) the error starts at 2 - 3 = -1 and goes on to 1 and -3, which
        // gives (0, 0), (1, 0), (2, 1). The line ends by count, not at the end point, so a
        // slanting line can run past (endX, endY).
        const int stepX = endX > 0 ? 1 : (endX < 0 ? -1 : 0);
        const int stepY = endY > 0 ? 1 : (endY < 0 ? -1 : 0);
        const bool xMajor = std::llabs(endX) >= std::llabs(endY);
        const int64_t major = xMajor ? std::llabs(endX) : std::llabs(endY);
        const int64_t minor = xMajor ? std::llabs(endY) : std::llabs(endX);
        std::vector<MotionStep> offsets((size_t) count);
        int64_t error = 2 * minor - major;
        MotionStep at;
        for (int i = 0; i < count; ++i)
        {
            offsets[(size_t) i] = at;
            if (error >= 0)
            {
                (xMajor ? at.dy : at.dx) += xMajor ? stepY : stepX;
                error -= 2 * major;
            }
            (xMajor ? at.dx : at.dy) += xMajor ? stepX : stepY;
            error += 2 * minor;
        }
        return offsets;
    }

    // 64-bit sums for the edge-tested road, which also takes the lines too long for 32 bits; the
    // colours are summed multiplied by their alpha.
    struct MotionSums
    {
        int64_t count = 0, alpha = 0, red = 0, green = 0, blue = 0;
    };

    void addMotionSamples(const SxRasterView<const uint8_t>& source, int width, int height, int x, int y,
                          const std::vector<MotionStep>& offsets, int direction, MotionSums& sums)
    {
        // Stopping at the first outside sample loses nothing: the offsets go one way along each
        // axis, so a line that has left the image does not come back. The count grows only for
        // samples read, so near an edge the mean is taken over the shorter line.
        for (const MotionStep& step : offsets)
        {
            const int sx = x + direction * step.dx, sy = y + direction * step.dy;
            if (sx < 0 || sy < 0 || sx >= width || sy >= height)
                return;
            const uint8_t* p = source.row(sy) + (size_t) sx * 4;
            ++sums.count;
            sums.alpha += p[0];
            sums.red += (int64_t) p[1] * p[0];
            sums.green += (int64_t) p[2] * p[0];
            sums.blue += (int64_t) p[3] * p[0];
        }
    }

    void writeMotionPixel(uint8_t* out, const MotionSums& sums)
    {
        // The pixel itself is always sampled, so the count is at least 1, and a mean above 0 means
        // the alpha sum is not 0 for the divisions below. Alpha 255 with red 200 and alpha 85 with
        // red 100 give alpha 340 / 2 = 170 and red 59500 / 340 = 175. Ten samples with an alpha
        // sum of 7 have mean 0.
        const int64_t alpha = sums.alpha / sums.count;
        out[0] = (uint8_t) alpha;
        if (alpha == 0)
            return;
        out[1] = (uint8_t) (sums.red / sums.alpha);
        out[2] = (uint8_t) (sums.green / sums.alpha);
        out[3] = (uint8_t) (sums.blue / sums.alpha);
    }

    // The samples of a pixel whose whole line lies inside the image, as byte
    // offsets from the pixel, both directions included, with the reach of
    // the line on each side.
    struct MotionInterior
    {
        std::vector<std::ptrdiff_t> byteOffsets;
        int left = 0, right = 0, up = 0, down = 0;
        int64_t count = 0;
        double countReciprocal = 0.0;

        MotionInterior(const std::vector<MotionStep>& offsets, bool bothDirections, int width)
        {
            // Both directions list the pixel itself, which keeps the double weight it has on the
            // edge-tested road. The byte offsets assume rows of exactly width pixels, so width has
            // to be the source's own and not that of the shared area.
            for (int direction : { 1, -1 })
            {
                if (direction < 0 && ! bothDirections)
                    break;
                for (const MotionStep& step : offsets)
                {
                    const int dx = direction * step.dx, dy = direction * step.dy;
                    left = std::max(left, -dx);
                    right = std::max(right, dx);
                    up = std::max(up, -dy);
                    down = std::max(down, dy);
                    byteOffsets.push_back(((std::ptrdiff_t) dy * width + dx) * 4);
                }
            }
            count = (int64_t) byteOffsets.size();
            countReciprocal = 1.0 / (double) count;
        }

        // Sums of up to this many samples fit 32 bits.
        bool sumsFitInt32() const noexcept { return count * 255 * 255 < (int64_t) INT32_MAX; }
    };

    // The same sums and quotients as addMotionSamples and writeMotionPixel,
    // without the edge tests, in 32 bits, divided through reciprocals.
    void blurMotionInterior(const uint8_t* centre, uint8_t* out, const MotionInterior& interior)
    {
        // At 255 x 255 per sample, 32 bits hold 33025 samples (2147450625); runMotionBlur asks
        // sumsFitInt32 before it comes here.
        int32_t alpha = 0, red = 0, green = 0, blue = 0;
        for (const std::ptrdiff_t offset : interior.byteOffsets)
        {
            const uint8_t* p = centre + offset;
            const int32_t a = p[0];
            alpha += a;
            red += p[1] * a;
            green += p[2] * a;
            blue += p[3] * a;
        }
        const int64_t mean = dividedTruncated(alpha, interior.count, interior.countReciprocal);
        out[0] = (uint8_t) mean;
        if (mean == 0)
            return;
        // Reached only with a mean of 1 or more, so alpha is not 0; one reciprocal serves the
        // three colours.
        const double reciprocal = 1.0 / (double) alpha;
        out[1] = (uint8_t) dividedTruncated(red, alpha, reciprocal);
        out[2] = (uint8_t) dividedTruncated(green, alpha, reciprocal);
        out[3] = (uint8_t) dividedTruncated(blue, alpha, reciprocal);
    }

    // The interior sums from one pixel to the next along a row: with c(dx)
    // the samples a line holds at column offset dx of its row offset dy, the
    // sums at x + 1 are those at x plus (c(e - 1) - c(e)) times the sample at
    // offset e, for the offsets where that is not 0. A line with long runs
    // along rows needs far fewer of these than samples; the integer sums are
    // the same.
    struct MotionSlide
    {
        std::vector<std::ptrdiff_t> byteOffsets;
        std::vector<int32_t> weights;

        MotionSlide(const std::vector<MotionStep>& offsets, bool bothDirections, int width)
        {
            // Counting by position merges samples that share a pixel, such as the centre of a
            // two-way line, which counts 2.
            std::map<std::pair<int, int>, int32_t> counts; // (dy, dx) -> samples
            for (int direction : { 1, -1 })
            {
                if (direction < 0 && ! bothDirections)
                    break;
                for (const MotionStep& step : offsets)
                    ++counts[{ direction * step.dy, direction * step.dx }];
            }
            auto countAt = [&](int dy, int dx)
            {
                const auto found = counts.find({ dy, dx });
                return found == counts.end() ? 0 : found->second;
            };
            // A weight can differ from 0 only at a counted column or the one to its right, so
            // those two are tried for each entry; neighbours that meet on a key store the same
            // value. A one-way horizontal line of 5 samples covers columns 0 to 4: the weights are
            // -1 at 0 and +1 at 5, the zeros between are dropped, and 2 reads do the work of 5.
            std::map<std::pair<int, int>, int32_t> changes;
            for (const auto& entry : counts)
                for (int e : { entry.first.second, entry.first.second + 1 })
                    changes[{ entry.first.first, e }] = countAt(entry.first.first, e - 1) - countAt(entry.first.first, e);
            for (const auto& change : changes)
                if (change.second != 0)
                {
                    byteOffsets.push_back(((std::ptrdiff_t) change.first.first * width + change.first.second) * 4);
                    weights.push_back(change.second);
                }
        }
    };

    // Sums carried from pixel to pixel by slideMotionInterior; as exact integers they gather no
    // drift along the row.
    struct MotionLaneSums
    {
        int32_t alpha = 0, red = 0, green = 0, blue = 0;
    };

    void writeMotionInterior(uint8_t* out, const MotionLaneSums& sums, const MotionInterior& interior)
    {
        const int64_t mean = dividedTruncated(sums.alpha, interior.count, interior.countReciprocal);
        out[0] = (uint8_t) mean;
        if (mean == 0)
            return;
        const double reciprocal = 1.0 / (double) sums.alpha;
        out[1] = (uint8_t) dividedTruncated(sums.red, sums.alpha, reciprocal);
        out[2] = (uint8_t) dividedTruncated(sums.green, sums.alpha, reciprocal);
        out[3] = (uint8_t) dividedTruncated(sums.blue, sums.alpha, reciprocal);
    }

    // Pixels first..last of a row whose lines all stay inside, the first
    // summed in full and each next one slid from it.
    void slideMotionInterior(const uint8_t* sourceRow, uint8_t* destinationRow, int first, int last,
                             const MotionInterior& interior, const MotionSlide& slide)
    {
        MotionLaneSums sums;
        const uint8_t* centre = sourceRow + (size_t) first * 4;
        for (const std::ptrdiff_t offset : interior.byteOffsets)
        {
            const uint8_t* p = centre + offset;
            const int32_t a = p[0];
            sums.alpha += a;
            sums.red += p[1] * a;
            sums.green += p[2] * a;
            sums.blue += p[3] * a;
        }
        const size_t changes = slide.byteOffsets.size();
        // The test for last stands between the write and the slide because the slide reads the
        // samples entering at x + 1, which from the last pixel could lie one column past the row.
        // The weights are relative to the old pixel, so centre moves on only after they are
        // applied. The first write comes before any test, so first must not exceed last.
        for (int x = first;; ++x, centre += 4)
        {
            writeMotionInterior(destinationRow + (size_t) x * 4, sums, interior);
            if (x == last)
                break;
            for (size_t k = 0; k < changes; ++k)
            {
                const uint8_t* p = centre + slide.byteOffsets[k];
                // Negative for samples the line leaves behind, positive for those it gains.
                const int32_t wa = slide.weights[k] * (int32_t) p[0];
                sums.alpha += wa;
                sums.red += p[1] * wa;
                sums.green += p[2] * wa;
                sums.blue += p[3] * wa;
            }
        }
    }

    // The source must not share pixels with the destination, as rows are written while other bands
    // may still read them.
    void runMotionBlur(const SxRasterView<const uint8_t>& source, const SxRasterView<uint8_t>& destination,
                       const std::vector<MotionStep>& offsets, bool bothDirections)
    {
        const int width = std::min(source.width, destination.width);
        const int height = std::min(source.height, destination.height);
        const MotionInterior interior(offsets, bothDirections, source.width);
        // Pixels whose lines stay inside take the interior road; the row
        // pointers step by the source's own width.
        const bool interiorRoad = interior.sumsFitInt32() && source.width == width && source.height == height;
        // With right = 9 and left = 0, a row of 100 pixels has its inside at 0 to 90. When the
        // line reaches further than the row is wide, firstInside passes lastInside and no pixel
        // counts as inside.
        const int firstInside = interior.left, lastInside = width - 1 - interior.right;
        const MotionSlide slide(offsets, bothDirections, source.width);
        // A vertical line changes two columns in each row it crosses, 2n reads against n, so it is
        // summed in full for each pixel.
        const bool slides = slide.byteOffsets.size() < interior.byteOffsets.size();
        forEachBand(height, (double) width * (double) offsets.size() * (bothDirections ? 2 : 1), [&](int begin, int end)
        {
            for (int y = begin; y < end; ++y)
            {
                const bool rowInside = interiorRoad && y >= interior.up && y + interior.down < height;
                if (rowInside && slides && firstInside <= lastInside)
                    slideMotionInterior(source.row(y), destination.row(y), firstInside, lastInside, interior, slide);
                for (int x = 0; x < width; ++x)
                {
                    uint8_t* out = destination.row(y) + (size_t) x * 4;
                    if (rowInside && x >= firstInside && x <= lastInside)
                    {
                        if (slides)
                        {
                            // slideMotionInterior has already written this row's whole inside, so
                            // x jumps to its last pixel and the loop's increment goes on with the
                            // right edge.
                            x = lastInside;
                            continue;
                        }
                        blurMotionInterior(source.row(y) + (size_t) x * 4, out, interior);
                        continue;
                    }
                    // Both directions add to one set of sums before the division, so each sample
                    // weighs the same even where an edge cuts one side shorter.
                    MotionSums sums;
                    addMotionSamples(source, width, height, x, y, offsets, 1, sums);
                    if (bothDirections)
                        addMotionSamples(source, width, height, x, y, offsets, -1, sums);
                    writeMotionPixel(out, sums);
                }
            }
        });
    }
}

juce::String motionBlurRefusal(float length, float angle, float longestLength)
{
    // With the default limit of infinity the last test lets every finite length through.
    if (std::isfinite(length) && std::isfinite(angle) && length >= 0.0f && ! (length > longestLength))
        return {};
    return "motion blur refused: length " + juce::String(length) + ", angle " + juce::String(angle);
}

bool motionBlurRgba(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float length, float angle,
                    uint8_t bothDirections)
{
    // The settings are judged before the sizes, so a bad length or angle is refused even for an
    // empty image.
    const juce::String refusal = motionBlurRefusal(length, angle);
    if (refusal.isNotEmpty())
        return sxRefuse(refusal);
    if (source.width <= 0 || source.height <= 0 || destination.width <= 0 || destination.height <= 0)
        return true;
    const SxRasterView<const uint8_t> from = viewOf(source);
    const SxRasterView<uint8_t> to = viewOf(destination);
    if (! from.isValid() || ! to.isValid())
        return sxRefuse("motion blur refused: the source or the destination has no pixels");
    constexpr int longestLine = 1 << 30;
    const int n = truncatedWithin(length, longestLine);
    if (n <= 0)
        return true;
    // The casts drop the fraction toward 0: for n = 1 at 0.785 radians both ends are 0, and the
    // only offset is the pixel itself.
    const int64_t endX = (int64_t) (std::cos((double) angle) * (double) n);
    const int64_t endY = (int64_t) (std::sin((double) angle) * (double) n);
    // A line leaves the image after at most its longer side's length of steps.
    const int samples = std::min(n, std::max(from.width, from.height) + 1);
    // A list cut short by samples never takes the interior road: its reach along the longer axis
    // equals the image's longer side, so no pixel holds the whole line.
    const std::vector<MotionStep> offsets = bresenhamOffsets(endX, endY, samples);

    if (from.data != to.data)
    {
        runMotionBlur(from, to, offsets, bothDirections != 0);
        return true;
    }
    // Without the copy, pixels would average neighbours already blurred. A failed copy returns
    // before the first write.
    std::vector<uint8_t> privateCopy;
    const SxRasterView<const uint8_t> copy = copyOfRaster(from, privateCopy);
    if (! copy.isValid())
    {
        noteImageAllocationFailure(from.width, from.height);
        return false;
    }
    runMotionBlur(copy, to, offsets, bothDirections != 0);
    return true;
}
