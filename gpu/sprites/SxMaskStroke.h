#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// One recorded dab of a brush mask: where it was stamped, the stored size
// (0.75 of the dab size given), the direction-field angle (radians) and its
// opacity.
struct SxMaskPoint
{
    float x = 0.0f;
    float y = 0.0f;
    float size = 0.0f;
    float angle = 0.0f;
    float opacity = 0.0f;
};

// One painted or erased stroke of a brush mask.
//
// Stored as a block (all little-endian): int32 256, int32 erase (1 or 0),
// int32 point count n, then n times five float32 (x, y, size, angle,
// opacity), kept as the framework's memory-block text.
struct SxMaskStroke
{
    static constexpr int blockVersion = 256;
    static constexpr size_t blockHeaderBytes = 3 * sizeof(int32_t);
    static constexpr size_t blockPointBytes = 5 * sizeof(float);

    std::vector<SxMaskPoint> points;
    bool erase = false;

    void writeToBlock(juce::MemoryBlock& block) const;
    juce::String toBlockText() const;

    // Reads a block written by writeToBlock. The first word is not checked;
    // a negative point count reads none and a count past the bytes the block
    // holds reads the points it does hold. A block shorter than its header
    // reads as a stroke without points.
    static SxMaskStroke fromBlock(const juce::MemoryBlock& block);
    // Empty or undecodable text reads as a stroke without points.
    static SxMaskStroke fromBlockText(const juce::String& text);
};
