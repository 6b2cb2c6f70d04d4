/*
 * Uses noise on masks in two ways, filling them with fractal noise or eating irregularly into
 * their solid shapes, and lays out jittered grid points. The erosion reads edges from an unchanged
 * reference while it clears pixels in the destination, so erodeMaskEdgesWithNoise first makes the
 * two separate and equal in content. EdgeEroder then runs its four scans one after another, with a
 * run length passed along between them. The point grid draws from the shared random generator
 * after seeding it.
 */
#include "imaging/texture/SxMaskNoise.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxOperationError.h"
#include "imaging/maths/SxSharedRandom.h"
#include "imaging/raster/SxParallelBands.h"
#include "imaging/texture/SxFractalNoise.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace maskNoiseDetail
{
    // The four edge scans of the noisy erosion. The run length of the last
    // edge met limits how far the next scan may go, across rows and passes.
    class EdgeEroder
    {
    public:
        // Keeps references to both masks, so they must outlive the object. They must be different
        // masks, or cleared pixels would be read back as new edges.
        EdgeEroder(const SxImageAlphaByte& reference, SxImageAlphaByte& destination, int width, int height,
                   int noiseScale, int seed, double amplitude)
            : r(reference), d(destination), w(width), h(height), scale((float) noiseScale), amplitude(amplitude),
              noise(seed)
        {
        }

        // The order of the scans is part of the result, because each one starts with the run
        // length the one before it left.
        void run()
        {
            for (int y = 0; y < h; ++y)
                scanLeftEdges(y);
            for (int y = 0; y < h; ++y)
                scanRightEdges(y);
            for (int x = 0; x < w; ++x)
                scanTopEdges(x);
            for (int x = 0; x < w; ++x)
                scanBottomEdges(x);
        }

    private:
        uint8_t ref(int x, int y) const noexcept { return r.getRowPointer(y)[x]; }
        void clear(int x, int y) noexcept { d.getRowPointer(y)[x] = 0; }

        void takeRunLength(int x, int y) noexcept
        {
            const double length = (double) noise.evaluate((float) x / scale, (float) y / scale) * amplitude;
            // Negative noise gives a run of 0, which clears nothing. With 0.0 as the first
            // argument, std::max also turns a NaN into 0.
            runLength = std::max(0.0, length);
        }

        void scanLeftEdges(int y)
        {
            for (int x = 2; x < w; ++x)
            {
                // Only 255 counts as solid. A row that is solid throughout has no edge here and is
                // left alone, even at the border.
                if (ref(x - 1, y) == 255)
                    continue;
                // Walks the gap until a solid pixel turns up. An earlier run length shortens the
                // walk: with a width of 100 and a run of 5 it stops after column 95.
                for (int last = 0; x < w && x <= w - runLength && last != 255; ++x)
                {
                    last = ref(x, y);
                    if (last != 255)
                        continue;
                    takeRunLength(x, y);
                    // Clears half the run, rounded up: a run of 5 clears the edge pixel and the
                    // next two. The limit on x + 2 * k keeps the clearing to half the distance
                    // left to the border.
                    for (int k = 0; k < runLength / 2 && x + 2 * k < w; ++k)
                        clear(x + k, y);
                }
            }
        }

        // Mirrors the left scan from the other side, clearing toward lower columns.
        void scanRightEdges(int y)
        {
            for (int x = w - 2; x >= 1; --x)
            {
                if (ref(x + 1, y) == 255)
                    continue;
                for (int last = 0; x > runLength && last != 255; --x)
                {
                    last = ref(x, y);
                    if (last != 255)
                        continue;
                    takeRunLength(x, y);
                    for (int k = 0; k < runLength / 2 && x - 2 * k >= 0; ++k)
                        clear(x - k, y);
                }
            }
        }

        void scanTopEdges(int x)
        {
            for (int y = 1; y < h; ++y)
            {
                if (ref(x, y - 1) == 255)
                    continue;
                for (int last = 0; y < h && y <= h - runLength && last != 255; ++y)
                {
                    last = ref(x, y);
                    if (last != 255)
                        continue;
                    takeRunLength(x, y);
                    // Looks a full run further down the shape. If that row is solid the walk ends;
                    // if not, the shape is thinner than the run and the walk goes on, so the next
                    // solid row takes a run of its own. An edge at row 10 with a run of 6 checks
                    // row 16. The inner min bounds a huge run before the cast to int.
                    last = ref(x, std::min(h - 1, (int) std::min((double) h, y + runLength)));
                    for (int k = 0; k < runLength / 2 && y + 2 * k < h; ++k)
                        clear(x, y + k);
                }
            }
        }

        void scanBottomEdges(int x)
        {
            for (int y = h - 2; y >= 1; --y)
            {
                if (ref(x, y + 1) == 255)
                    continue;
                for (int last = 0; y >= runLength && last != 255; --y)
                {
                    last = ref(x, y);
                    if (last != 255)
                        continue;
                    takeRunLength(x, y);
                    // The same look ahead, upward. The run is bounded at -1 before the cast and
                    // the row then held at 0.
                    last = ref(x, std::max(0, (int) std::max(-1.0, y - runLength)));
                    for (int k = 0; k < runLength / 2 && y - 2 * k > 0; ++k)
                        clear(x, y - k);
                }
            }
        }

        const SxImageAlphaByte& r;
        SxImageAlphaByte& d;
        const int w, h;
        const float scale;
        const double amplitude;
        FractalNoise noise;
        // In pixels and not negative. It starts at 0, so the first walk is not shortened.
        double runLength = 0.0;
    };
}

bool fillMaskWithFractalNoise(SxImageAlphaByte& mask, int seed, float frequency, float scale, float octaves,
                              float frequencyFactor)
{
    if (! mask.isValid())
        return sxRefuse("noise fill refused: the mask has no pixels");
    // Checked first because a NaN would pass through the clamp below and has no defined conversion
    // to int.
    if (! std::isfinite(octaves))
        return sxRefuse("noise fill refused: the octaves are not a number");
    FractalNoise noise(seed);
    noise.setFrequency(frequency * frequencyFactor);
    noise.setScale(scale);
    // The fraction is dropped, so 2.9 octaves act as 2.
    noise.setOctaves((int) std::clamp(octaves, -1.0f, (float) FractalNoise::maxOctaves));

    forEachBand(mask.height, mask.width * 20.0 * noise.getOctaves(), [&](int begin, int end) {
        for (int y = begin; y < end; ++y)
        {
            uint8_t* row = mask.getRowPointer(y);
            for (int x = 0; x < mask.width; ++x)
                row[x] = (uint8_t) std::clamp((int) (noise.evaluate((float) x, (float) y) * 255.0f), 0, 255);
        }
    });
    return true;
}

bool erodeMaskEdgesWithNoise(SxImageAlphaByte& destination, const SxImageAlphaByte& reference, int noiseScale,
                             int seed, double amplitude)
{
    if (! reference.isValid() || ! destination.isValid())
        return sxRefuse("edge erosion refused: the mask or the reference has no pixels");
    if (! std::isfinite(amplitude))
        return sxRefuse("edge erosion refused: the amplitude is not a number");
    // Declared out here so that the copy lives until the scans have finished with source.
    std::unique_ptr<SxImageAlphaByte> privateCopy;
    const SxImageAlphaByte* source = &reference;
    if (source == &destination)
    {
        privateCopy = std::make_unique<SxImageAlphaByte>(reference);
        if (! privateCopy->isValid())
        {
            noteImageAllocationFailure(reference.width, reference.height);
            return false;
        }
        source = privateCopy.get();
    }
    else
    {
        // The scans only ever write zeros, so the destination must already hold the reference's
        // values.
        destination.copyPixelsFrom(reference);
    }

    // The scans index both masks without checks, so they stay within the area both have.
    const int width = std::min(reference.width, destination.width);
    const int height = std::min(reference.height, destination.height);
    maskNoiseDetail::EdgeEroder(*source, destination, width, height, noiseScale, seed, amplitude).run();
    return true;
}

void jitteredGridPoints(SxPointList& points, int width, int height, float spacing, int seed)
{
    if (! std::isfinite(spacing) || spacing <= 0.0f)
        return;
    // The extra 2 carries the grid past the far edge: a height of 100 at spacing 30 gives 5 rows,
    // the last at 120. Counting in double lets a tiny spacing be turned away below before anything
    // is converted to int or reserved.
    const double rows = std::trunc((double) height / spacing + 2.0);
    const double columns = std::trunc((double) width / spacing + 2.0);
    if (rows <= 0.0 || columns <= 0.0 || rows * columns > (double) maxBuiltPointCount)
        return;

    // Seeding before the first draw makes the points depend on the seed and not on earlier draws.
    seedSharedRandom(seed);
    points.reserve(points.size() + (size_t) (rows * columns));
    const float half = spacing / 2.0f;
    for (int row = 0; row < (int) rows; ++row)
        for (int column = 0; column < (int) columns; ++column)
        {
            // Two statements fix the order of the draws, x before y; as arguments of one call
            // their order would be unspecified.
            const float rx = sharedRandomFloat();
            const float ry = sharedRandomFloat();
            // The jitter is centred on the grid point: a draw of 0.75 at spacing 30 in column 2
            // gives 67.5, cut to 67, and a draw of 0.5 gives exactly 60.
            const float x = std::trunc(rx * spacing - half + (float) column * spacing);
            const float y = std::trunc(ry * spacing - half + (float) row * spacing);
            points.emplace_back(x, y, 1.0f);
        }
}
