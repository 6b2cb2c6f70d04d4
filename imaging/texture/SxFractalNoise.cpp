/*
 * Produces repeatable noise by hashing whole-numbered grid points and blending smoothly between
 * them. The settings are turned ahead of time into per-octave tables, and the two-dimensional
 * evaluations read only those tables, the seed and, when warping, the frequency. For each octave
 * they scale the point, split it into a cell and a fraction, hash the cell's four corners and
 * interpolate. The one-dimensional noise skips the tables and works from the seed alone. Nothing
 * is drawn at run time, so the same settings and point give the same value again.
 */
#include "imaging/texture/SxFractalNoise.h"

#include <cmath>

namespace
{
// Every lattice value is read through these four tables, so reordering entries changes the noise
// that existing seeds give.
const uint8_t latticeTable1[256] = {
    211, 49, 87, 153, 162, 229, 50, 233, 76, 21, 178, 205, 224, 11, 1, 133,
    7, 199, 53, 180, 146, 122, 191, 232, 80, 15, 19, 59, 242, 186, 164, 32,
    170, 85, 117, 253, 69, 187, 198, 151, 182, 173, 128, 127, 225, 254, 190, 67,
    126, 44, 88, 94, 93, 56, 251, 3, 102, 176, 104, 92, 60, 207, 105, 24,
    107, 27, 90, 124, 135, 51, 103, 5, 42, 169, 8, 227, 235, 43, 39, 129,
    10, 45, 214, 181, 109, 167, 234, 154, 252, 95, 0, 55, 212, 196, 63, 245,
    6, 220, 116, 171, 201, 246, 115, 138, 62, 48, 28, 163, 239, 66, 159, 210,
    58, 75, 194, 83, 113, 165, 35, 4, 160, 81, 22, 231, 240, 136, 175, 243,
    166, 101, 110, 46, 206, 200, 147, 188, 34, 137, 247, 215, 97, 168, 228, 218,
    14, 226, 2, 108, 157, 29, 99, 184, 197, 141, 38, 79, 12, 123, 238, 84,
    57, 255, 213, 119, 47, 77, 89, 140, 161, 111, 209, 36, 221, 9, 202, 82,
    132, 195, 72, 16, 74, 96, 217, 20, 223, 179, 31, 183, 134, 118, 23, 86,
    52, 222, 174, 61, 237, 65, 150, 114, 25, 100, 120, 156, 40, 185, 106, 125,
    192, 70, 54, 155, 189, 17, 250, 241, 236, 244, 248, 121, 41, 152, 130, 216,
    112, 203, 219, 158, 143, 177, 30, 208, 149, 193, 68, 13, 78, 145, 26, 71,
    148, 18, 230, 64, 204, 37, 249, 144, 91, 172, 142, 139, 73, 131, 33, 98,
};

const uint8_t latticeTable2[256] = {
    142, 36, 229, 236, 51, 185, 89, 116, 4, 125, 176, 183, 225, 231, 13, 129,
    204, 56, 105, 146, 151, 233, 155, 210, 205, 218, 44, 250, 152, 21, 206, 165,
    1, 153, 188, 47, 163, 29, 25, 94, 239, 45, 249, 0, 168, 130, 154, 113,
    124, 232, 243, 117, 149, 118, 244, 213, 184, 253, 201, 15, 93, 196, 220, 66,
    86, 72, 169, 3, 235, 71, 197, 103, 46, 127, 164, 161, 251, 139, 131, 254,
    26, 14, 192, 207, 135, 7, 109, 193, 175, 69, 157, 12, 108, 87, 145, 91,
    177, 242, 33, 39, 83, 8, 79, 5, 228, 77, 68, 189, 238, 136, 67, 134,
    58, 166, 30, 137, 50, 216, 90, 223, 215, 80, 97, 174, 55, 230, 22, 111,
    38, 119, 162, 52, 170, 187, 62, 246, 2, 104, 98, 237, 252, 132, 224, 248,
    88, 112, 28, 138, 222, 226, 85, 173, 150, 199, 181, 16, 182, 100, 9, 81,
    96, 76, 241, 214, 61, 10, 74, 59, 24, 133, 200, 92, 54, 123, 191, 57,
    245, 63, 190, 84, 6, 48, 122, 141, 65, 49, 219, 40, 73, 179, 19, 18,
    128, 126, 31, 53, 234, 209, 217, 17, 114, 143, 140, 195, 203, 208, 32, 147,
    156, 221, 75, 43, 247, 41, 115, 148, 211, 240, 255, 202, 167, 194, 160, 158,
    99, 20, 37, 101, 95, 212, 121, 110, 198, 23, 60, 64, 107, 70, 78, 34,
    27, 120, 178, 11, 227, 42, 171, 172, 180, 186, 35, 102, 144, 106, 82, 159,
};

const uint8_t latticeTable3[256] = {
    14, 189, 160, 196, 252, 105, 25, 192, 210, 248, 142, 81, 40, 251, 140, 161,
    153, 132, 127, 5, 191, 112, 199, 30, 174, 175, 139, 156, 187, 65, 224, 102,
    118, 201, 171, 18, 154, 239, 0, 238, 162, 193, 57, 158, 124, 82, 33, 59,
    134, 96, 121, 54, 119, 11, 143, 131, 220, 74, 170, 249, 194, 69, 138, 236,
    35, 172, 94, 92, 163, 24, 123, 38, 86, 129, 217, 4, 182, 255, 181, 150,
    51, 43, 37, 78, 209, 151, 75, 245, 246, 254, 26, 36, 16, 152, 195, 117,
    106, 243, 173, 214, 91, 179, 177, 125, 155, 41, 176, 45, 130, 157, 61, 242,
    198, 20, 232, 216, 9, 221, 76, 235, 29, 135, 56, 206, 234, 23, 17, 48,
    244, 107, 250, 168, 72, 77, 110, 52, 28, 53, 115, 226, 122, 104, 159, 137,
    229, 148, 88, 183, 10, 66, 133, 68, 42, 166, 178, 62, 208, 101, 207, 253,
    2, 46, 225, 136, 97, 190, 218, 89, 95, 169, 230, 149, 116, 98, 223, 228,
    222, 58, 21, 27, 103, 79, 70, 73, 186, 84, 44, 85, 90, 64, 144, 6,
    80, 146, 32, 147, 237, 141, 184, 165, 15, 12, 180, 7, 47, 205, 211, 120,
    164, 145, 200, 215, 227, 22, 167, 49, 31, 19, 109, 114, 39, 203, 128, 3,
    202, 63, 111, 71, 93, 188, 34, 204, 8, 13, 55, 185, 240, 99, 241, 100,
    213, 113, 197, 87, 219, 212, 233, 126, 231, 108, 1, 247, 60, 83, 67, 50,
};

const uint8_t latticeTable4[256] = {
    88, 18, 93, 91, 242, 140, 3, 66, 119, 172, 228, 247, 139, 252, 202, 157,
    149, 37, 134, 143, 83, 51, 42, 11, 92, 53, 124, 97, 106, 243, 207, 90,
    41, 36, 162, 194, 72, 1, 163, 179, 65, 221, 60, 175, 138, 62, 108, 168,
    155, 5, 122, 85, 55, 217, 176, 182, 22, 76, 112, 80, 239, 232, 128, 135,
    137, 178, 244, 8, 115, 31, 142, 215, 173, 26, 73, 240, 81, 216, 12, 69,
    190, 160, 20, 87, 214, 74, 113, 248, 96, 136, 0, 123, 199, 224, 52, 9,
    129, 211, 75, 125, 158, 241, 167, 219, 4, 14, 38, 50, 238, 164, 148, 116,
    253, 152, 183, 102, 10, 27, 19, 58, 187, 21, 23, 16, 197, 45, 133, 223,
    70, 98, 171, 227, 130, 132, 195, 15, 208, 203, 196, 144, 6, 180, 229, 201,
    114, 205, 220, 117, 7, 101, 145, 225, 56, 249, 57, 184, 32, 107, 233, 166,
    200, 49, 210, 104, 254, 39, 109, 71, 59, 120, 159, 84, 153, 246, 150, 63,
    198, 111, 13, 44, 105, 161, 100, 48, 213, 43, 186, 181, 29, 192, 177, 212,
    165, 146, 68, 79, 250, 193, 34, 121, 222, 154, 64, 236, 94, 218, 169, 61,
    251, 77, 185, 189, 67, 40, 95, 78, 30, 174, 204, 235, 103, 33, 131, 46,
    24, 141, 28, 25, 231, 89, 226, 234, 118, 209, 188, 206, 2, 82, 237, 110,
    17, 126, 35, 156, 99, 170, 147, 255, 230, 151, 54, 245, 127, 191, 47, 86,
};
// 1 / 65535 as the noise has always scaled it.
constexpr float latticeValueScale = 1.52590219e-05f;

// Maps 0 to 0 and 1 to 1 with a slope of zero at both ends, so neighbouring cells meet without a
// visible crease; 0.25 becomes 0.15625.
float smoothStep(float t) noexcept { return t * t * (3.0f - 2.0f * t); }

float interpolate(float from, float to, float t) noexcept { return from + (to - from) * t; }

// Lattice coordinates a 32-bit cell index can hold (the float just below 2^31).
bool fitsTheLattice(float scaled) noexcept { return std::abs(scaled) < 2147483520.0f; }

bool usableScale(float value) noexcept { return std::isfinite(value) && value > 0.0f; }

// A cell index and the fraction within the cell; step one cell back for a
// negative coordinate when stepsBackWhenNegative (which the caller decides
// on x itself or on f x, as each evaluation does).
struct LatticeStep
{
    int cell;
    float fraction;
};

// The cast truncates toward zero, so a negative coordinate needs the step back to reach the cell
// below it: -0.3 gives cell -1 and fraction 0.7. An exact -2.0 gives cell -3 and fraction 1, which
// still lands on lattice point -2 once interpolated.
LatticeStep latticeStep(float scaled, bool stepsBack) noexcept
{
    int cell = (int) scaled;
    if (stepsBack)
        cell -= 1;
    return { cell, scaled - (float) cell };
}
} // namespace

// Each result byte depends on both input bytes: one passes through a table, is XORed with the
// other and passes through a second table. The masks keep the indices within 256 entries, and the
// result lies in 0..65535. Only a XOR b counts, so swapping the arguments changes nothing, and
// cells 65536 apart hash alike; a negative cell wraps the same way, -1 acting as 65535.
int hashLatticePoint(uint32_t a, uint32_t b) noexcept
{
    const uint32_t c = a ^ b;
    const uint32_t lo = c & 255u;
    const uint32_t hi = (c >> 8) & 255u;
    const int high = latticeTable4[latticeTable3[lo] ^ hi];
    const int low = latticeTable2[latticeTable1[hi] ^ lo];
    return high * 256 + low;
}

// Hands out the arrays the hash itself reads; they are static, so the pointer stays valid and is
// not the caller's to free.
const uint8_t* latticePermutationTable(int number) noexcept
{
    switch (number)
    {
        case 1: return latticeTable1;
        case 2: return latticeTable2;
        case 3: return latticeTable3;
        case 4: return latticeTable4;
        default: return nullptr;
    }
}

// The seed is held as a float, so beyond 2^24 neighbouring integers can merge: 16777217 becomes
// 16777216. The tables are built here from the default settings, so a new object can be evaluated
// at once.
FractalNoise::FractalNoise(int seedValue) : seed((float) seedValue)
{
    buildOctaveTables();
}

void FractalNoise::setScale(float newScale)
{
    // scale / frequency must be a finite cell count for the tables.
    if (! usableScale(newScale))
        return;
    scale = newScale;
    buildOctaveTables();
}

void FractalNoise::setPersistence(float newPersistence)
{
    // A NaN would reach the amplitude total and, through the division by it, every octave's share.
    if (std::isnan(newPersistence))
        return;
    persistence = newPersistence;
    buildOctaveTables();
}

// Despite the name this acts as a divisor: a larger value leaves fewer cells across the scale,
// hence broader features.
void FractalNoise::setFrequency(float newFrequency)
{
    if (! usableScale(newFrequency))
        return;
    frequency = newFrequency;
    buildOctaveTables();
}

// A count below 1 is stored as given; the evaluation loops then run zero times and return 0, and
// the old tables stay until a later count of 1 or more rebuilds them.
void FractalNoise::setOctaves(int count)
{
    // The per-octave tables hold eight entries.
    octaves = count > maxOctaves ? maxOctaves : count;
    buildOctaveTables();
}

// Must run after any change to scale, frequency, persistence or octave count. With the defaults
// (scale 10, frequency 1, persistence 0.5, 4 octaves) the cell counts are 10, 19, 37 and 72, the
// coordinate factors 1, 1.9, 3.7 and 7.2, and the amplitudes about 0.533, 0.267, 0.133 and 0.067.
void FractalNoise::buildOctaveTables()
{
    if (octaves < 1)
        return;

    const float ratio = scale / frequency;
    int cells = (int) ratio;
    if (cells < 2)
        cells = 2;
    // Only a count raised to 2 exceeds the ratio. Scale 3 with frequency 2 gives a ratio of 1.5, 2
    // cells and a correction of 0.75, so the first factor is 2 / 3 x 0.75 = 0.5, which is 1 /
    // frequency, as if the count had not been raised.
    const float correction = (float) cells > ratio ? ratio / (float) cells : 1.0f;

    float amplitude = 1.0f;
    float total = 0.0f;
    for (int i = 0; i < octaves; ++i)
    {
        cellCounts[i] = cells;
        amplitudes[i] = amplitude;
        latticeFrequencies[i] = (float) cells / scale * correction;
        total += amplitude;

        // Each octave has a little under twice the cells of the one before, cut to a whole number:
        // 2, 3, 5, 9. The fallback of one more cell keeps the counts rising.
        const int next = (int) ((float) cells * 1.97f);
        cells = next > cells ? next : cells + 1;
        amplitude *= persistence;
    }

    // Dividing by the total makes the shares add up to 1, so adding octaves does not make the
    // noise brighter overall.
    for (int i = 0; i < octaves; ++i)
        amplitudes[i] /= total;
}

// The row is hashed with the seed first and the seed added again, and the column is hashed with
// this key afterwards. Hashing row and column directly with each other would give (x, y) and (y,
// x) the same value, since the hash sees only their XOR.
int FractalNoise::rowKey(int row) const noexcept
{
    const int seedKey = (int) seed;
    return (int) ((float) hashLatticePoint((uint32_t) seedKey, (uint32_t) row) + seed);
}

int FractalNoise::latticeValue(int key, int column) const noexcept
{
    return hashLatticePoint((uint32_t) key, (uint32_t) column);
}

// Blends the four corners along x on the two rows, then between the rows along y. The sum stays in
// the hash's 0..65535 units until the final scaling.
float FractalNoise::evaluate(float x, float y) const noexcept
{
    int accumulator = 0;
    for (int i = 0; i < usedOctaves(); ++i)
    {
        const float f = latticeFrequencies[i];
        // Factors grow with the octave, so a far point may pass the first octaves and fail a later
        // one; the whole result is then 0, not the partial sum. The limit also leaves room for the
        // neighbouring cell index on either side, and NaN fails the comparison.
        if (! fitsTheLattice(f * x) || ! fitsTheLattice(f * y))
            return 0.0f;
        const auto column = latticeStep(f * x, x < 0.0f);
        const auto row = latticeStep(f * y, y < 0.0f);
        const int key0 = rowKey(row.cell), key1 = rowKey(row.cell + 1);
        const float sx = smoothStep(column.fraction), sy = smoothStep(row.fraction);

        const float top = interpolate((float) latticeValue(key0, column.cell),
                                      (float) latticeValue(key0, column.cell + 1), sx);
        const float bottom = interpolate((float) latticeValue(key1, column.cell),
                                         (float) latticeValue(key1, column.cell + 1), sx);
        const float value = interpolate(top, bottom, sy);
        // The running sum is cut to a whole number after every octave.
        accumulator = (int) (value * amplitudes[i] + (float) accumulator);
    }
    return (float) accumulator * latticeValueScale;
}

// Unlike evaluate, each corner is brought to 0..1 before blending and the sum keeps its fractions
// between octaves.
float FractalNoise::evaluateTurbulence(float x, float y) const noexcept
{
    const auto unit = [](int value) { return (float) ((double) value / 65535.0); };
    float sum = 0.0f;
    for (int i = 0; i < usedOctaves(); ++i)
    {
        const float f = latticeFrequencies[i];
        if (! fitsTheLattice(f * x) || ! fitsTheLattice(f * y))
            return 0.0f;
        const auto column = latticeStep(f * x, f * x < 0.0f);
        const auto row = latticeStep(f * y, f * y < 0.0f);
        const int key0 = rowKey(row.cell), key1 = rowKey(row.cell + 1);
        const float sx = smoothStep(column.fraction), sy = smoothStep(row.fraction);

        const float top = interpolate(unit(latticeValue(key0, column.cell)),
                                      unit(latticeValue(key0, column.cell + 1)), sx);
        const float bottom = interpolate(unit(latticeValue(key1, column.cell)),
                                         unit(latticeValue(key1, column.cell + 1)), sx);
        // Spreads 0..1 to -1..1, and the absolute value then folds it: 0.3 and 0.7 both give 0.4.
        // The fold leaves dark creases where an octave crosses 0.5.
        const float t = (interpolate(top, bottom, sy) - 0.5f) * 2.0f;
        sum += std::abs(t) * amplitudes[i];
    }
    return sum;
}

// Here the column forms the key and the row is hashed with it, the reverse of evaluate, so the
// same settings give a different pattern. Each octave wraps after its own cell count, and because
// the factor is that count over the scale, all octaves come round at the same y: with scale 10 and
// a correction of 1, every 10 units.
float FractalNoise::evaluateWrapY(float x, float y) const noexcept
{
    float sum = 0.0f;
    for (int i = 0; i < usedOctaves(); ++i)
    {
        const float f = latticeFrequencies[i];
        const int period = cellCounts[i];
        // The period is the divisor of the remainder below, so it must not be zero.
        if (! fitsTheLattice(f * x) || ! fitsTheLattice(f * y) || period < 1)
            return 0.0f;
        const auto column = latticeStep(f * x, false);
        const auto row = latticeStep(f * y, false);
        // The row after the last is the first again: with a period of 10, row 9 blends into row 0,
        // which closes the seam.
        const int y0 = row.cell % period, y1 = (y0 + 1) % period;
        const int key0 = (int) ((float) column.cell + seed);
        const int key1 = (int) ((float) (column.cell + 1) + seed);
        const float sx = smoothStep(column.fraction), sy = smoothStep(row.fraction);

        const float left = interpolate((float) hashLatticePoint((uint32_t) key0, (uint32_t) y0),
                                       (float) hashLatticePoint((uint32_t) key0, (uint32_t) y1), sy)
                           * amplitudes[i];
        const float right = interpolate((float) hashLatticePoint((uint32_t) key1, (uint32_t) y0),
                                        (float) hashLatticePoint((uint32_t) key1, (uint32_t) y1), sy)
                            * amplitudes[i];
        sum += interpolate(left, right, sx);
    }
    return sum * latticeValueScale;
}

// Costs two full evaluations per point, one for the shift and one for the result. An unknown warp
// is turned away before either.
float FractalNoise::evaluateWarped(float x, float y, FractalNoiseWarp warp) const noexcept
{
    if (warp != FractalNoiseWarp::shiftBoth && warp != FractalNoiseWarp::stretchY
        && warp != FractalNoiseWarp::shiftBothAgain)
        return 0.0f;
    // With the first evaluation in 0..1 the shift runs from 0 to the frequency, which is at most
    // the width of one cell in the coarsest octave. It is never negative, so points move only
    // toward larger coordinates.
    const float shift = evaluate(x, y) * frequency;
    // Multiplying y by 6 squeezes the pattern in that direction, which leaves streaks along x.
    if (warp == FractalNoiseWarp::stretchY)
        return evaluate(x, 6.0f * y + shift);
    return evaluate(x + shift, y + shift);
}

// Cells are one unit wide whatever the scale, frequency or octave count, so this works even when
// the octave tables were not built.
float FractalNoise::evaluate1D(float x) const noexcept
{
    constexpr float period = 65536.0f;
    if (! std::isfinite(x))
        return 0.0f;
    // The remainder keeps the sign of x, so a negative one is moved up by a period: -1 becomes
    // 65535.
    x = std::fmod(x, period);
    if (x < 0.0f)
        x += period;
    // A tiny negative x plus the period rounds to exactly 65536 as a float, which belongs to the
    // start of the range.
    if (! (x < period))
        x = 0.0f;

    const int seedKey = (int) seed;
    // In the last cell the next index is 65536, which the hash treats as 0 because it reads 16
    // bits, so the end of the period runs smoothly into its start.
    const int cell = (int) x;
    const float p = (float) hashLatticePoint((uint32_t) seedKey, (uint32_t) cell) * latticeValueScale;
    const float q = (float) hashLatticePoint((uint32_t) seedKey, (uint32_t) (cell + 1)) * latticeValueScale;
    return interpolate(p, q, smoothStep(x - (float) cell));
}
