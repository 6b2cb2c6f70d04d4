/*
 * Builds a value noise mask row by row: several octaves are summed into an integer accumulator,
 * which is then reduced to bytes. Each octave places pixels on a lattice, hashes the cell corners
 * and blends them with smooth-step weights. FractalNoise supplies only the octave count,
 * frequencies and amplitudes; the corner values come from the local lattice class.
 */
#include "SxNoiseMask.h"

#include "core/SxImageAlphaByte.h"
#include "imaging/texture/SxFractalNoise.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
    constexpr uint8_t neutralNoiseValue = 127;
    // Lattice positions are held here so that their conversion to integers
    // stays defined; the lattice hash uses only their low 16 bits anyway.
    constexpr double noiseLatticeLimit = 4.0e18;

    struct NoiseLatticeCoordinate
    {
        int64_t cell;
        float weight;  // the smooth-step of the fraction within the cell
    };

    int64_t noiseLatticeCell(double r) noexcept
    {
        return (int64_t) std::clamp(r, -noiseLatticeLimit, noiseLatticeLimit);
    }

    // With position 3, frequency 1 and cell size 4, r is 0.75: cell 0, t = 0.75 and weight 0.5625
    // x 1.5 = 0.84375. The weight is flat at both ends of a cell, which hides the seams between
    // cells.
    NoiseLatticeCoordinate noiseCoordinate(int position, float frequency, float cellSize) noexcept
    {
        const double r = (double) ((float) position * frequency / cellSize);
        const int64_t cell = noiseLatticeCell(r);
        const float t = (float) (r - (double) cell);
        return { cell, t * t * (3.0f - 2.0f * t) };
    }

    // Hashes in two stages: seed and row give a row key, then row key and column give the corner
    // value. A row key can thus be reused along a whole row of pixels.
    class NoiseLattice
    {
    public:
        explicit NoiseLattice(int32_t seed) : seedValue((float) seed), seedKey(seed) {}

        int rowKey(int64_t row) const noexcept
        {
            // The sum is made in float, so values beyond 2^24 are rounded. Integer addition would
            // give other keys, and so other masks, for large seeds.
            return (int) ((float) hashLatticePoint((uint32_t) seedKey, (uint32_t) row) + seedValue);
        }

        static int value(int rowKey, int64_t column) noexcept
        {
            return hashLatticePoint((uint32_t) rowKey, (uint32_t) column);
        }

    private:
        float seedValue;
        int32_t seedKey;
    };

    // Adds one octave to the sums of row y. The left corners are carried along, so each pixel
    // hashes only its two right corners.
    void addNoiseOctaveToRow(std::vector<int>& accumulator, const NoiseLattice& lattice, int y, float frequency,
                             float amplitude, float cellSize)
    {
        const NoiseLatticeCoordinate row = noiseCoordinate(y, frequency, cellSize);
        const int topKey = lattice.rowKey(row.cell), bottomKey = lattice.rowKey(row.cell + 1);
        // Column 0 is the left corner of the first pixel, whose lattice position is 0.
        int leftTop = NoiseLattice::value(topKey, 0);
        int leftBottom = NoiseLattice::value(bottomKey, 0);

        const int width = (int) accumulator.size();
        NoiseLatticeCoordinate column = noiseCoordinate(0, frequency, cellSize);
        for (int x = 0; x < width; ++x)
        {
            const int rightTop = NoiseLattice::value(topKey, column.cell + 1);
            const int rightBottom = NoiseLattice::value(bottomKey, column.cell + 1);
            const int top = (int) ((float) leftTop + (float) (rightTop - leftTop) * column.weight);
            const int bottom = (int) ((float) leftBottom + (float) (rightBottom - leftBottom) * column.weight);
            int& sum = accumulator[(size_t) x];
            // Truncated after each octave, so the order of the octaves affects the result. Top
            // 1000, bottom 3000, row weight 0.5, amplitude 0.5 and an earlier sum of 100 give 2000
            // x 0.5 + 100 = 1100.
            sum = (int) (((float) top + (float) (bottom - top) * row.weight) * amplitude + (float) sum);

            const NoiseLatticeCoordinate next = noiseCoordinate(x + 1, frequency, cellSize);
            if (next.cell > column.cell)
            {
                // On stepping to the next cell, the old right corners become the left ones.
                leftTop = rightTop;
                leftBottom = rightBottom;
            }
            column = next;
        }
    }
}

void fillFractalNoise(SxImageAlphaByte& mask, float size, float scale, int32_t seed)
{
    if (! mask.isValid())
        return;
    // Tested before the cell size is used as a divisor; the negated form also sends NaN to the
    // neutral fill.
    if (! (size > 0.0f) || ! (scale > 0.0f))
    {
        std::memset(mask.pixels, neutralNoiseValue, (size_t) mask.width * (size_t) mask.height);
        return;
    }

    FractalNoise noise(seed);
    noise.setFrequency(5.0f);
    noise.setScale(20.0f);
    noise.setOctaves(4);
    noise.setPersistence(0.75f);
    // Size 30 at scale 1 gives cells of 2 pixels before the octave's frequency divides them
    // further.
    const float cellSize = size / 15.0f * scale;
    const NoiseLattice lattice(seed);

    std::vector<int> accumulator((size_t) mask.width);
    for (int y = 0; y < mask.height; ++y)
    {
        // The buffer is reused for each row, so the previous row's sums must be cleared first.
        std::fill(accumulator.begin(), accumulator.end(), 0);
        for (int octave = 0; octave < noise.getOctaves(); ++octave)
            addNoiseOctaveToRow(accumulator, lattice, y, noise.getLatticeFrequency(octave), noise.getAmplitude(octave),
                                cellSize);
        uint8_t* values = mask.getRowPointer(y);
        // 257 x 255 = 65535, so the division maps 0..65535 onto 0..255: 32896 becomes 128. The
        // clamp holds sums outside that range, which would otherwise wrap in the byte.
        for (int x = 0; x < mask.width; ++x)
            values[x] = (uint8_t) std::clamp(accumulator[(size_t) x] / 257, 0, 255);
    }
}
