/*
 * Fills a mask with lattice noise on the CPU, using two threads. generateRoughenImage splits the
 * mask into an upper and a lower band; a GenerateRoughenImageThread fills the upper one while the
 * calling thread fills the lower one, both through fillRoughenNoise. Each band is told its offset
 * in the whole mask, so the noise runs on across the seam. The bands are views into the mask's own
 * pixels, so the worker has to finish before the views or the mask go away.
 */
#include "gpu/ops/GenerateRoughenImageThread.h"

#include "core/SxImageAlphaByte.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "imaging/texture/SxFractalNoise.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{
    // The lattice key of a row: the low 16 bits of hash(row, seed) + seed. A
    // negative seed goes through a signed 64-bit value on its way to the
    // unsigned lattice coordinate.
    uint32_t rowKey(int latticeRow, float seed)
    {
        const uint32_t seedCoordinate = (uint32_t) (int64_t) seed;
        const float keyed = (float) hashLatticePoint((uint32_t) latticeRow, seedCoordinate) + seed;
        return (uint32_t) ((int64_t) keyed & 0xffff);
    }

    bool isUsableCellSize(float cell) { return std::isfinite(cell) && cell > 0.0f; }

    // Eases a fraction from 0 to 1 with a slope of zero at both ends, so neighbouring lattice
    // cells meet without a crease. A fraction of 0.25 becomes 0.15625, and 0.5 stays 0.5.
    double smoothStep(double t) { return t * t * (3.0 - 2.0 * t); }

    // A band view of rows first .. first + rows - 1 of the mask; it does not own
    // its pixels and gives them back before it goes.
    class BandView
    {
    public:
        BandView(SxImageAlphaByte& mask, int first, int rows)
        {
            view.width = mask.width;
            view.height = rows;
            // A band without rows gets no pixels, as there may be no row at that index to point
            // to.
            view.pixels = rows > 0 ? mask.getRowPointer(first) : nullptr;
        }
        ~BandView() { view.pixels = nullptr; }
        BandView(const BandView&) = delete;
        BandView& operator=(const BandView&) = delete;

        SxImageAlphaByte view;
    };
}

// The lower band takes the odd row: height 5 gives 2 and 3, height 1 gives 0 and 1. A negative
// height counts as 0.
SxRoughenBands planRoughenBands(int height) noexcept
{
    SxRoughenBands bands;
    bands.topRows = std::max(height, 0) / 2;
    bands.bottomRows = std::max(height, 0) - bands.topRows;
    return bands;
}

GenerateRoughenImageThread::GenerateRoughenImageThread(SxImageAlphaByte* bandToFill, float size, float scale,
                                                       int seed, const SxPoint& offset)
    : juce::Thread("GenerateRoughenImageThread"), band(bandToFill), noiseSize(size), noiseScale(scale),
      noiseSeed(seed), bandOffset(offset)
{
}

GenerateRoughenImageThread::~GenerateRoughenImageThread()
{
    // The band must not be written once its owner may free it.
    stopThread(-1);
}

// The result is left in filled, which the starting thread reads after this thread has exited.
void GenerateRoughenImageThread::run()
{
    if (band != nullptr)
        filled = fillRoughenNoise(*band, noiseSize, noiseScale, noiseSeed, bandOffset);
}

bool fillRoughenNoise(SxImageAlphaByte& mask, float noiseSize, float noiseScale, int noiseSeed, const SxPoint& bandOffset)
{
    // Size 30 with scale 1 gives a cell of 2. The cell divides the coordinates below, so it has to
    // be finite and above zero.
    const float cell = noiseSize / 15.0f * noiseScale;
    if (! isUsableCellSize(cell) || ! std::isfinite(bandOffset.x) || ! std::isfinite(bandOffset.y))
    {
        logGpuFailure("roughen noise refused: cell size " + juce::String(cell));
        return false;
    }
    const int width = mask.width;
    const int height = mask.height;
    if (width <= 0 || height <= 0)
        return true;
    if (mask.pixels == nullptr)
        return false;

    // This object supplies the seed and each octave's frequency and amplitude; the lattice walk
    // itself is written out below.
    FractalNoise noise(noiseSeed);
    noise.setFrequency(5.0f);
    noise.setScale(20.0f);
    noise.setOctaves(4);
    noise.setPersistence(0.75f);
    const float seed = noise.getSeed();
    const double g = cell;
    const double ox = bandOffset.x, oy = bandOffset.y;

    // Holds the running sum of the octaves for one row and is cleared for the next. It is wider
    // than a byte because the sum is brought down to 0 to 255 at the end.
    std::vector<int32_t> accumulator((size_t) width);
    for (int y = 0; y < height; ++y)
    {
        std::fill(accumulator.begin(), accumulator.end(), 0);
        for (int octave = 0; octave < noise.getOctaves(); ++octave)
        {
            const double f = noise.getLatticeFrequency(octave);
            const double w = noise.getAmplitude(octave);
            // The whole part of the lattice position picks the two lattice rows around this pixel
            // row, and the eased fraction blends between them. Both are the same along the row, so
            // they are worked out once per octave.
            const double ly = (y + oy) * f / g;
            const int cy = (int) ly;
            const double sy = smoothStep(ly - cy);
            const uint32_t k0 = rowKey(cy, seed), k1 = rowKey(cy + 1, seed);

            // The walk starts at the band's first lattice column.
            const uint32_t firstColumn = (uint32_t) (int) (ox * f / g);
            // a0 and a1 are the left corners of the current cell on the upper and lower lattice
            // row; b0 and b1 in the loop are the right ones.
            int a0 = hashLatticePoint(firstColumn, k0);
            int a1 = hashLatticePoint(firstColumn, k1);
            for (int x = 0; x < width; ++x)
            {
                const double lx = (x + ox) * f / g;
                const int cx = (int) lx;
                const double sx = smoothStep(lx - cx);
                const int b0 = hashLatticePoint((uint32_t) (cx + 1), k0);
                const int b1 = hashLatticePoint((uint32_t) (cx + 1), k1);
                // Blends along x on both lattice rows, then along y between the two results. The
                // truncation to int at each stage is part of the result, so regrouping the
                // arithmetic can change pixels.
                const int top = (int) (sx * (b0 - a0) + a0);
                const int bottom = (int) (sx * (b1 - a1) + a1);
                accumulator[(size_t) x] = (int32_t) (((bottom - top) * sy + top) * w + accumulator[(size_t) x]);
                // When the next pixel falls in a later lattice column, the right corners become
                // the left ones. At a step of 0.25 per pixel, x = 3 lies at 0.75 and x = 4 at 1.0,
                // so the change comes after x = 3.
                if (cx < (int) ((x + 1 + ox) * f / g))
                {
                    a0 = b0;
                    a1 = b1;
                }
            }
        }
        uint8_t* row = mask.getRowPointer(y);
        // Dividing by 257 maps 65535 to 255 and 32896 to 128; sums outside that range are clamped
        // before the cast to a byte.
        for (int x = 0; x < width; ++x)
            row[x] = (uint8_t) std::max(0, std::min(255, (int) (accumulator[(size_t) x] / 257)));
    }
    return true;
}

bool generateRoughenImage(SxImageAlphaByte& mask, float noiseSize, float noiseScale, int noiseSeed)
{
    // Empty masks and unusable cell sizes go straight to the fill, which decides the result and
    // does the logging in one place without starting a thread.
    if (mask.width <= 0 || mask.height <= 0 || ! isUsableCellSize(noiseSize / 15.0f * noiseScale))
        return fillRoughenNoise(mask, noiseSize, noiseScale, noiseSeed, SxPoint());
    if (mask.pixels == nullptr)
        return false;

    const SxRoughenBands bands = planRoughenBands(mask.height);
    BandView top(mask, 0, bands.topRows);
    BandView bottom(mask, bands.topRows, bands.bottomRows);

    // Starts as true because a mask of one row has no upper band and so no worker to report on it.
    bool topFilled = true;
    bool bottomFilled = false;
    {
        // Declared after the views, so it has exited before they go.
        std::unique_ptr<GenerateRoughenImageThread> worker;
        if (bands.topRows > 0)
        {
            worker = std::make_unique<GenerateRoughenImageThread>(&top.view, noiseSize, noiseScale, noiseSeed,
                                                                  SxPoint(0.0f, 0.0f));
            worker->startThread();
        }
        // The offset is the number of rows above, so row 0 of this band samples the same lattice
        // position as that row would in a single pass over the mask.
        bottomFilled = fillRoughenNoise(bottom.view, noiseSize, noiseScale, noiseSeed,
                                        SxPoint(0.0f, (float) bands.topRows));
        if (worker != nullptr)
        {
            // The job is finite; the views must outlive it, so no deadline.
            worker->waitForThreadToExit(-1);
            topFilled = worker->filled;
        }
    }
    return topFilled && bottomFilled;
}
