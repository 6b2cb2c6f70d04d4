/*
 * Makes fractal grain and adds it to colour images, masks and single pixels. The mask generators
 * meet in fillGrainRows, which sums a row's octaves in accumulateGrainRow and brings the sums down
 * to bytes. The applyGrain forms take a caller's grain mask or let grainMaskFor generate one, then
 * move pixel values by the grain's distance from neutralGrain. addColourGrain builds no mask: it
 * works from the row sums directly, with a different seed per channel. A row of grain depends on
 * its number, the seed and the settings, not on other rows, so bands may run in any order.
 */
#include "imaging/texture/SxGrain.h"

#include "core/SxGeometry.h"
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxOperationError.h"
#include "core/SxPixelOps.h"
#include "imaging/blur/SxFractionalBlur.h"
#include "imaging/raster/SxBlurArea.h"
#include "imaging/raster/SxMaskBandView.h"
#include "imaging/raster/SxParallelBands.h"
#include "imaging/texture/SxFractalNoise.h"
#include "imaging/texture/detail/GenerateGrainThread.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr int grainColourChannels = 3;
// Roughly the work of one pixel and octave: two lattice hashes and the mixing.
constexpr double grainWorkPerPixelOctave = 24.0;

// The pixel-to-lattice divisor; 0 when the settings give none.
float grainCellSize(float grainSize, float imageScale) noexcept
{
    // A grain size of 30 at scale 1 gives g = 2, so a lattice coordinate advances by half the
    // octave's frequency per pixel. Callers test for the 0 before they divide by g.
    const float g = grainSize / 15.0f * imageScale;
    return std::isfinite(g) && g > 0.0f ? g : 0.0f;
}

// A lattice coordinate truncated toward zero, held where the conversion is
// defined (the hash reads the low 16 bits only).
inline int64_t grainLatticeCell(float coordinate) noexcept
{
    // The limit lies just below 2^63, about 9.22e18, so a clamped coordinate fits int64_t.
    constexpr float limit = 9.0e18f;
    return (int64_t) std::clamp(coordinate, -limit, limit);
}

inline uint32_t grainRowKey(int64_t row, int32_t seed) noexcept
{
    // The sum is taken in float, which holds whole numbers exactly up to 2^24, so a larger seed is
    // rounded here. Adding in integers would give such seeds other keys and so other grain.
    const float key = (float) hashLatticePoint((uint32_t) row, (uint32_t) seed) + (float) seed;
    // Going through int64_t lets a negative sum wrap to a key; converting a negative float
    // straight to uint32_t is undefined.
    return (uint32_t) grainLatticeCell(key);
}

// Has zero slope at 0 and 1, so neighbouring cells join without a crease at the lattice lines. An
// input of 0.25 gives 0.15625.
inline float grainSmoothStep(float t) noexcept { return t * t * (3.0f - 2.0f * t); }

// Adds one noise row's octaves into the accumulator of each column. The left
// corners are carried from column to column rather than looked up per cell.
void accumulateGrainRow(int32_t* accumulator, int width, int64_t row, const FractalNoise& noise, int32_t seed,
                        float g) noexcept
{
    // The running sum is cut to an integer after each octave, so the order of the octaves is part
    // of the result: reordering them, or keeping the sum in float, can change the bytes.
    for (int octave = 0; octave < noise.getOctaves(); ++octave)
    {
        const float f = noise.getLatticeFrequency(octave);
        const float amplitude = noise.getAmplitude(octave);

        // With f = 0.5 and g = 2, row 10 lies at 2.5: cell 2, with the fraction 0.5 blending
        // lattice rows 2 and 3.
        const float ly = (float) row * f / g;
        const int64_t cellY = grainLatticeCell(ly);
        const float sy = grainSmoothStep(ly - (float) cellY);
        const uint32_t key0 = grainRowKey(cellY, seed);
        const uint32_t key1 = grainRowKey(cellY + 1, seed);
        int left0 = hashLatticePoint(0, key0);
        int left1 = hashLatticePoint(0, key1);

        float lx = 0.0f;
        for (int c = 0; c < width; ++c)
        {
            const int64_t cellX = grainLatticeCell(lx);
            const float sx = grainSmoothStep(lx - (float) cellX);
            const int right0 = hashLatticePoint((uint32_t) (cellX + 1), key0);
            const int right1 = hashLatticePoint((uint32_t) (cellX + 1), key1);
            // The two horizontal blends are cut to integers before the vertical one. Keeping their
            // fractions would alter the sums.
            const int top = (int) ((float) left0 + (float) (right0 - left0) * sx);
            const int bottom = (int) ((float) left1 + (float) (right1 - left1) * sx);
            const float value = (float) top + (float) (bottom - top) * sy;
            accumulator[c] = (int32_t) (value * amplitude + (float) accumulator[c]);

            lx = (float) (c + 1) * f / g;
            // With f / g = 2.5, column 1 lies in cell 2 but takes as its left corner the value of
            // lattice point 1, which was column 0's right corner. Looking up point 2 instead would
            // change the bytes.
            if (grainLatticeCell(lx) > cellX)
            {
                left0 = right0;
                left1 = right1;
            }
        }
    }
}

inline uint8_t grainByteOf(int32_t accumulated) noexcept
{
    // Dividing by 257 maps the 16-bit range onto a byte: 65535 gives 255 and 32767 gives 127. The
    // clamp catches octave sums that run past either end.
    return (uint8_t) std::clamp(accumulated / 257, 0, 255);
}

// The row procedure over every row of the mask with one noise setting.
void fillGrainRows(SxImageAlphaByte& mask, const FractalNoise& noise, float grainSize, float imageScale,
                   int32_t seed, int32_t firstRow)
{
    if (! mask.isValid())
        return;
    const float g = grainCellSize(grainSize, imageScale);
    if (g == 0.0f)
    {
        // One memset covers the mask because its rows are packed without padding, the layout
        // grainAt also reads.
        std::memset(mask.pixels, neutralGrain, (size_t) mask.width * (size_t) mask.height);
        return;
    }
    // A cost estimate for one row, handed to forEachBand; it has no effect on the grain itself.
    const double work = (double) mask.width * noise.getOctaves() * grainWorkPerPixelOctave;
    forEachBand(mask.height, work,
                [&](int begin, int end)
                {
                    // Owned by the band, since bands may run at the same time. It is cleared for
                    // each row because accumulateGrainRow adds to what it finds.
                    std::vector<int32_t> accumulator((size_t) mask.width);
                    for (int r = begin; r < end; ++r)
                    {
                        std::fill(accumulator.begin(), accumulator.end(), 0);
                        // Widened before the addition so that a large firstRow cannot overflow
                        // int.
                        accumulateGrainRow(accumulator.data(), mask.width, (int64_t) r + firstRow, noise, seed, g);
                        uint8_t* out = mask.getRowPointer(r);
                        for (int c = 0; c < mask.width; ++c)
                            out[c] = grainByteOf(accumulator[(size_t) c]);
                    }
                });
}

// The seed goes into the noise object, yet accumulateGrainRow reads just the octave count,
// frequencies and amplitudes from that object and takes the seed as its own argument.
FractalNoise grainNoise(int32_t seed, float frequency, float scale, int octaves, float persistence)
{
    FractalNoise noise(seed);
    noise.setFrequency(frequency);
    noise.setScale(scale);
    noise.setOctaves(octaves);
    noise.setPersistence(persistence);
    return noise;
}

// Clamps before the cast, because converting a float that does not fit the byte is undefined.
inline uint8_t grainClampedByte(float value) noexcept { return (uint8_t) std::clamp(value, 0.0f, 255.0f); }

inline uint8_t grainAt(const SxImageAlphaByte& grain, int x, int y) noexcept
{
    // A grain mask without pixels reads as neutral everywhere, so applying it adds no grain.
    return grain.pixels != nullptr && grain.isInside(x, y) ? grain.pixels[(size_t) y * grain.width + x]
                                                           : neutralGrain;
}

// The caller's grain mask, or a generated one of the raster's size in owned.
const SxImageAlphaByte* grainMaskFor(const SxImageAlphaByte* given, int width, int height, float grainSize,
                                     float imageScale, int32_t seed, std::unique_ptr<SxImageAlphaByte>& owned)
{
    // owned stays empty for a caller's mask; the mask form of applyGrain relies on that to decide
    // whether to blur.
    if (given != nullptr)
        return given;
    owned = std::make_unique<SxImageAlphaByte>(width, height);
    if (! owned->isValid())
        return nullptr;
    generateGrain(*owned, grainSize, imageScale, seed);
    return owned.get();
}

bool refuseGrain(const juce::String& why) { return sxRefuse("grain refused: " + why); }

// Records the failed allocation and gives the false that the apply forms return; they reach this
// before changing a pixel.
bool refuseNoGrainMask(int width, int height)
{
    noteImageAllocationFailure(width, height);
    return false;
}
} // namespace

FractalNoise grainRowNoise(int32_t seed) { return grainNoise(seed, 5.0f, 20.0f, 7, 0.75f); }

FractalNoise grainNoiseWithOctaves(int32_t seed, int octaves, float persistence)
{
    return grainNoise(seed, 20.0f, 10.0f, std::clamp(octaves, 1, FractalNoise::maxOctaves), persistence);
}

FractalNoise colourGrainNoise(int32_t seed) { return grainNoise(seed, 5.0f, 20.0f, 4, 0.75f); }

void generateGrainRows(SxImageAlphaByte& mask, float grainSize, float imageScale, int32_t seed, int32_t firstRow)
{
    fillGrainRows(mask, grainRowNoise(seed), grainSize, imageScale, seed, firstRow);
}

void generateGrain(SxImageAlphaByte& mask, float grainSize, float imageScale, int32_t seed)
{
    if (! mask.isValid())
        return;
    // A height of 5 gives 2 rows to the worker and 3 to this thread, whose noise then starts at
    // row 2.
    const int top = mask.height / 2;
    // The views are declared before the worker and so destroyed after it, which keeps the band it
    // writes through alive for its whole life.
    SxMaskBandView topBand(mask, 0, top);
    SxMaskBandView bottomBand(mask, top, mask.height - top);

    GenerateGrainThread worker(topBand.mask(), grainSize, imageScale, seed, SxPoint(0.0f, 0.0f));
    // A mask one row high has top = 0, so no thread starts and the bottom band covers it all. If
    // the thread cannot start, the top band is filled on this thread below.
    const bool started = top > 0 && worker.startThread();
    generateGrainRows(bottomBand.mask(), grainSize, imageScale, seed, top);
    // The worker writes through the top band until it ends: no time limit.
    if (started)
        worker.waitForThreadToExit(-1);
    else if (top > 0)
        worker.fillBand();
}

void generateGrainWithOctaves(SxImageAlphaByte& mask, float grainSize, float imageScale, int octaves,
                              float persistence, int32_t seed)
{
    fillGrainRows(mask, grainNoiseWithOctaves(seed, octaves, persistence), grainSize, imageScale, seed, 0);
}

bool applyGrain(SxImageRgbaBytes& image, const SxImageAlphaByte* grainMask, float grainSize, float imageScale,
                int32_t seed, float amount, const SxRect* rect)
{
    if (! image.isValid())
        return refuseGrain("the image has no pixels");
    if (! std::isfinite(amount) || (rect != nullptr && ! rect->isFinite()))
        return refuseGrain("the amount or the rectangle is not a number");
    SxRect area = rect != nullptr ? *rect : SxRect();
    const SxPixelSpan span = clipRectToImage(area, image.width, image.height);
    // Having nothing to change counts as success, and leaving here saves generating a grain mask.
    if (span.isEmpty())
        return true;
    std::unique_ptr<SxImageAlphaByte> owned;
    // The grain covers the whole image rather than the rectangle, so a pixel gets the same grain
    // whatever rectangle is asked for.
    const SxImageAlphaByte* grain = grainMaskFor(grainMask, image.width, image.height, grainSize, imageScale, seed,
                                                 owned);
    if (grain == nullptr)
        return refuseNoGrainMask(image.width, image.height);

    forEachBand(span.height(), (double) span.width() * 4.0,
                [&](int begin, int end)
                {
                    for (int y = span.top + begin; y < span.top + end; ++y)
                    {
                        uint8_t* pixel = image.getRow(y) + (size_t) span.left * 4;
                        for (int x = span.left; x <= span.right; ++x, pixel += 4)
                        {
                            // The difference is signed: grain 157 at amount 0.5 adds 15, and a
                            // value of 250 stops at 255. The result is truncated, so adding -0.5
                            // to 100 gives 99 while adding 0.5 leaves 100.
                            const float d = (float) (grainAt(*grain, x, y) - neutralGrain) * amount;
                            for (int c = 1; c <= grainColourChannels; ++c)
                                pixel[c] = grainClampedByte(std::trunc((float) pixel[c] + d));
                        }
                    }
                });
    return true;
}

bool applyGrain(SxImageAlphaByte& mask, const SxImageAlphaByte* grainMask, float grainSize, float imageScale,
                int32_t seed, float amount)
{
    if (! mask.isValid())
        return refuseGrain("the mask has no pixels");
    if (! std::isfinite(amount))
        return refuseGrain("the amount is not a number");
    std::unique_ptr<SxImageAlphaByte> owned;
    const SxImageAlphaByte* grain = grainMaskFor(grainMask, mask.width, mask.height, grainSize, imageScale, seed,
                                                 owned);
    if (grain == nullptr)
        return refuseNoGrainMask(mask.width, mask.height);
    // Only generated grain is softened here; a caller's mask is const and keeps its own texture.
    if (owned != nullptr)
        blurAlphaSmoother(*owned, *owned, imageScale * 1.5f);

    // The weight of the value before the call, in 8.8 fixed point.
    const int64_t keep = truncatedWithin((double) (1.0f - amount) * 256.0, 1 << 24);
    forEachBand(mask.height, (double) mask.width * 4.0,
                [&](int begin, int end)
                {
                    for (int y = begin; y < end; ++y)
                    {
                        uint8_t* row = mask.getRowPointer(y);
                        for (int x = 0; x < mask.width; ++x)
                        {
                            const int64_t v = row[x];
                            // The grained value is held to a byte before mixing, so the mix starts
                            // from a value the mask could really hold.
                            const int64_t m = std::clamp<int64_t>(grainAt(*grain, x, y) - neutralGrain + v, 0, 255);
                            // With amount 0.25 keep is 192. A value of 100 under grain 157 has m =
                            // 130, and (130 * 64 + 100 * 192 + 127) >> 8 is 107: the exact 107.5
                            // is rounded down by the 127. An amount outside 0..1 extrapolates,
                            // which the clamp below bounds.
                            const int64_t mixed = (m * (256 - keep) + v * keep + 127) >> 8;
                            row[x] = (uint8_t) std::clamp<int64_t>(mixed, 0, 255);
                        }
                    }
                });
    return true;
}

bool addColourGrain(SxImageRgbaBytes& image, float grainSize, float imageScale, int32_t seed, float amount)
{
    if (! image.isValid())
        return refuseGrain("the image has no pixels");
    if (! std::isfinite(amount) || ! std::isfinite(grainSize) || ! std::isfinite(imageScale))
        return refuseGrain("the amount, the grain size or the scale is not a number");
    // A grain of no size changes nothing.
    const float g = grainCellSize(grainSize, imageScale);
    if (g == 0.0f)
        return true;
    // One noise object serves all three channels, as the seed that tells them apart is passed to
    // accumulateGrainRow separately.
    const FractalNoise noise = colourGrainNoise(seed);
    const int width = image.width;
    const double work = (double) width * grainColourChannels * noise.getOctaves() * grainWorkPerPixelOctave;
    forEachBand(image.height, work,
                [&](int begin, int end)
                {
                    // Three planes of one row, one after the other: channel c at column x is
                    // element c * width + x.
                    std::vector<int32_t> accumulators((size_t) width * grainColourChannels);
                    for (int r = begin; r < end; ++r)
                    {
                        std::fill(accumulators.begin(), accumulators.end(), 0);
                        for (int channel = 0; channel < grainColourChannels; ++channel)
                        {
                            // Added as unsigned so that the largest seed wraps round instead of
                            // overflowing a signed integer.
                            const auto channelSeed = (int32_t) ((uint32_t) seed + (uint32_t) channel);
                            accumulateGrainRow(accumulators.data() + (size_t) channel * width, width, r, noise,
                                               channelSeed, g);
                        }
                        uint8_t* pixel = image.getRow(r);
                        for (int x = 0; x < width; ++x, pixel += 4)
                            for (int channel = 0; channel < grainColourChannels; ++channel)
                            {
                                // A sum of 40000 gives 155 - 127 = 28, which moves the channel by
                                // 14 at amount 0.5. Unlike grainByteOf this does not clamp the
                                // grain, so a large sum may move a channel by more than a byte of
                                // grain could.
                                const int grain = accumulators[(size_t) channel * width + x] / 257 - neutralGrain;
                                pixel[1 + channel] =
                                    grainClampedByte(std::trunc((float) pixel[1 + channel] + (float) grain * amount));
                            }
                    }
                });
    return true;
}

void applyGrainToPixel(uint8_t* pixel, uint8_t grain, float amount) noexcept
{
    applyGrainToPixelChannels(pixel, grain, grain, grain, amount);
}

void applyGrainToPixelChannels(uint8_t* pixel, uint8_t redGrain, uint8_t greenGrain, uint8_t blueGrain,
                               float amount) noexcept
{
    if (pixel == nullptr || ! std::isfinite(amount))
        return;
    // Taken before the loop overwrites the channels, since the mix at the end needs the ungrained
    // colour.
    const uint32_t before = loadPixelWord(pixel);
    const uint8_t grains[grainColourChannels] = { redGrain, greenGrain, blueGrain };
    for (int c = 0; c < grainColourChannels; ++c)
        pixel[1 + c] = (uint8_t) std::clamp(pixel[1 + c] + grains[c] - neutralGrain, 0, 255);
    // The grain was clamped at full strength first, so results near the limits differ from
    // applyGrain: 250 with grain 157 at amount 0.5 reaches 255 there, but here it goes about
    // halfway back from 255 to 250.
    mixPixelTowardColour(pixel, before, 1.0f - amount);
}
