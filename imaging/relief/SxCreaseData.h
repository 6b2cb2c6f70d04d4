#pragma once

#include "imaging/texture/SxFractalNoise.h"

#include <juce_core/juce_core.h>

#include <cstdint>

class SxPropertySet;
class SxSegment;

// How one crease of a paper crease list looks: its kind, depth, width, which
// way it bends, and the noise that makes it uneven. The crease renderers
// prepare their own copies for each segment, so a caller's record keeps its
// parameters; the working values below are rewritten by every prepare.
class SxCreaseData
{
public:
    // The kinds of crease.
    static constexpr int32_t typeCrease = 0;
    static constexpr int32_t typeFold = 1;
    static constexpr int32_t typeOneSidedRamp = 2;
    static constexpr int32_t typeFoldOver = 3;
    static constexpr int32_t typeTwoSidedRamp = 9;

    // The seed the noise is built with before prepare reseeds it.
    static constexpr int noiseConstructionSeed = 200;

    SxCreaseData() = default;
    // Copies the parameters, the noise and the working values.
    SxCreaseData(const SxCreaseData&) = default;
    SxCreaseData& operator=(const SxCreaseData&) = default;
    virtual ~SxCreaseData() = default;

    // Stores the eight parameters as a plist under key in the parent set:
    // "mCreaseType", "mWayup" and "mSeed" as integers, "mDepth", "mWidth",
    // "mFrequency", "mUneven" and "mBumps" as floats (non-finite ones as 0).
    virtual void saveToPropertySet(SxPropertySet& parent, const juce::String& key) const;
    // Reads the same keys back, 0 for each missing or unreadable one; without
    // a readable plist under key nothing changes. The noise and the working
    // values are left for prepare.
    virtual void loadFromPropertySet(const SxPropertySet& parent, const juce::String& key);

    // Working values from the segment's end points (length, its inverse, the
    // unit normal (-dy, dx) / length), the sign of the bend (+1 way up, -1
    // down), and the noise: its seed becomes seedBase + 33 x mSeed (callers
    // pass mSeed, so 34 x mSeed), frequency mFrequency / 25 x 0.5, 7 octaves.
    void prepare(const SxSegment& segment, int seedBase);

    // Sets the segment up for a fold-over of a width x height picture and
    // measures the flap: the segment is stretched to the picture's chord
    // through its midpoint, its direction derived and the record prepared;
    // the ends are swapped when need be so that the picture's farthest border
    // point lies where s = ux (y - y1) - uy (x - x1) is negative. The answer
    // is the largest distance from the segment of a pixel (up to two short of
    // the far edges) on that side within the segment's span, truncated.
    int32_t prepareFoldOver(SxSegment& segment, int width, int height);

    int32_t creaseType = typeFold;
    float depth = 0.5f;
    // A fraction of the larger image side for creases and folds, pixels for
    // the ramps.
    float width = 0.25f;
    int32_t wayUp = 0;          // 0 bends down, anything else up
    float frequency = 50.0f;
    int32_t seed = 5;
    float unevenness = 0.25f;
    float bumps = 0.65f;
    FractalNoise noise { noiseConstructionSeed };

    // Working values of the last prepare.
    float inverseLength = 0.0f;
    float length = 0.0f;
    float sign = -1.0f;
    float normalX = 0.0f;
    float normalY = 0.0f;
};
