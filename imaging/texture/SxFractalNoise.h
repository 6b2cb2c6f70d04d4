#pragma once

#include <cstdint>

// A 16-bit lattice hash of the low 16 bits of a XOR b, from four fixed
// permutation tables (the same in every run).
int hashLatticePoint(uint32_t a, uint32_t b) noexcept;

// One of the four permutation tables of the hash (1 to 4), 256 entries; null
// for any other number.
const uint8_t* latticePermutationTable(int number) noexcept;

// How evaluateWarped moves its point; the numbers are the ones callers pass.
enum class FractalNoiseWarp
{
    shiftBoth = 1,       // both coordinates
    stretchY = 2,        // y only, after stretching it six times
    shiftBothAgain = 5   // as shiftBoth
};

// Settings of a multi-octave value noise: per octave a lattice cell count, a
// normalised amplitude and the factor by which it multiplies coordinates.
// Every setter except setSeed rebuilds the octave tables.
class FractalNoise
{
public:
    static constexpr int maxOctaves = 8;

    explicit FractalNoise(int seed);

    // A scale or frequency that is not a finite number above 0, and a NaN
    // persistence, are ignored: the last tables stay.
    void setScale(float newScale);
    void setPersistence(float newPersistence);
    void setFrequency(float newFrequency);
    // Clamped to 8; below 1 the tables are not built.
    void setOctaves(int count);
    void setSeed(int newSeed) noexcept { seed = (float) newSeed; }

    void buildOctaveTables();

    // The evaluations, each in [0, 1]. The two-dimensional ones answer 0 with
    // fewer than one octave, and for coordinates that are not finite or too
    // far out for the lattice; one object may be evaluated from several
    // threads while no setter runs.

    // Multi-octave value noise at (x, y), usually a pixel's column and row.
    float evaluate(float x, float y) const noexcept;
    // A variant that repeats in y every scale / k units (k: the correction
    // of a first cell count raised to 2), for y of 0 and above.
    float evaluateWrapY(float x, float y) const noexcept;
    // The sum of each octave's distance from the middle grey, doubled.
    float evaluateTurbulence(float x, float y) const noexcept;
    // evaluate at a point moved by a first evaluate at (x, y), times the
    // frequency; a number outside FractalNoiseWarp answers 0.
    float evaluateWarped(float x, float y, FractalNoiseWarp warp) const noexcept;
    // One octave of one-dimensional noise from the seed alone, repeating
    // every 65536 units (x is wrapped into 0 .. 65536).
    float evaluate1D(float x) const noexcept;

    float getSeed() const noexcept { return seed; }
    float getPersistence() const noexcept { return persistence; }
    float getScale() const noexcept { return scale; }
    float getFrequency() const noexcept { return frequency; }
    int getOctaves() const noexcept { return octaves; }
    int getCellCount(int octave) const noexcept { return cellCounts[octave]; }
    float getAmplitude(int octave) const noexcept { return amplitudes[octave]; }
    float getLatticeFrequency(int octave) const noexcept { return latticeFrequencies[octave]; }

private:
    int usedOctaves() const noexcept { return octaves < maxOctaves ? octaves : maxOctaves; }
    // V(X, Y) of the lattice: the row key of Y, then the column X.
    int latticeValue(int rowKey, int column) const noexcept;
    int rowKey(int row) const noexcept;

    float seed;
    float persistence = 0.5f;
    float scale = 10.0f;
    float frequency = 1.0f;
    int cellCounts[maxOctaves] {};
    float amplitudes[maxOctaves] {};
    float latticeFrequencies[maxOctaves] {};
    int octaves = 4;
};
