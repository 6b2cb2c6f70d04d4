#pragma once

#include <cstdint>

// A 16-bit lattice hash of the low 16 bits of a XOR b, from four fixed
// permutation tables (the same in every run).
int hashLatticePoint(uint32_t a, uint32_t b) noexcept;

// Settings of a multi-octave value noise: per octave a lattice cell count, a
// normalised amplitude and the factor by which it multiplies coordinates.
// Every setter except setSeed rebuilds the octave tables.
class FractalNoise
{
public:
    static constexpr int maxOctaves = 8;

    explicit FractalNoise(int seed);

    void setScale(float newScale);
    void setPersistence(float newPersistence);
    void setFrequency(float newFrequency);
    // Clamped to 8; below 1 the tables are not built.
    void setOctaves(int count);
    void setSeed(int newSeed) noexcept { seed = (float) newSeed; }

    void buildOctaveTables();

    float getSeed() const noexcept { return seed; }
    float getPersistence() const noexcept { return persistence; }
    float getScale() const noexcept { return scale; }
    float getFrequency() const noexcept { return frequency; }
    int getOctaves() const noexcept { return octaves; }
    int getCellCount(int octave) const noexcept { return cellCounts[octave]; }
    float getAmplitude(int octave) const noexcept { return amplitudes[octave]; }
    float getLatticeFrequency(int octave) const noexcept { return latticeFrequencies[octave]; }

private:
    float seed;
    float persistence = 0.5f;
    float scale = 10.0f;
    float frequency = 1.0f;
    int cellCounts[maxOctaves] {};
    float amplitudes[maxOctaves] {};
    float latticeFrequencies[maxOctaves] {};
    int octaves = 4;
};
