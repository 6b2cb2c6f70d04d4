#pragma once

#include "core/SxPointList.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

class SxImageRgbaBytes;
class SxPropertySet;

// One painted stroke: the path a brush followed, in image pixels, and how it
// is painted. Each point's weight scales the dab drawn there.
class SxStroke
{
public:
    static constexpr uint32_t opaqueWhite = 0xffffffffu;
    // Any other style paints.
    static constexpr int erasingStyle = 1;

    SxStroke() = default;
    // Style 0, diameter 10 and softness 1 until the caller sets them.
    SxStroke(SxPointList pathPoints, uint32_t packedColour, float strokeOpacity);
    SxStroke(const SxStroke&) = default;
    SxStroke(SxStroke&&) noexcept = default;
    SxStroke& operator=(const SxStroke&) = default;
    SxStroke& operator=(SxStroke&&) noexcept = default;
    virtual ~SxStroke() = default;

    // Stretches every point from oldSize to newSize (x and y hold a width and
    // a height) and scales the diameter by the width ratio; answers the new
    // diameter. An old size with a zero side leaves the stroke as it is.
    virtual float rescale(const SxPoint& newSize, const SxPoint& oldSize);

    // A child set stored as plist XML under the key: "mLine" (the point list),
    // "mColor.red", "mColor.green", "mColor.blue", "mColor.alpha", "mOpacity",
    // "mDiameter", "mSoftness", "strokeStyle".
    virtual void saveToPropertySet(SxPropertySet& set, const juce::String& key) const;
    // Does nothing when the key holds no XML; otherwise every value is read,
    // a missing one taking its reading default (diameter 50, the rest those of
    // an empty stroke). Colour channels keep the low 8 bits of what is stored.
    virtual void loadFromPropertySet(const SxPropertySet& set, const juce::String& key);

    void setDiameter(float d) noexcept { diameter = d; }
    float getDiameter() const noexcept { return diameter; }
    void setSoftness(float s) noexcept { softness = s; }
    float getSoftness() const noexcept { return softness; }
    // Renderers read a value up to 1 as a fraction and a larger one as 0..255.
    void setOpacity(float o) noexcept { opacity = o; }
    float getOpacity() const noexcept { return opacity; }
    // Packed: alpha in bits 0-7, red 8-15, green 16-23, blue 24-31.
    void setColour(uint32_t packedColour) noexcept { colour = packedColour; }
    uint32_t getColour() const noexcept { return colour; }

    bool isErasing() const noexcept { return strokeStyle == erasingStyle; }

    SxPointList points;
    uint32_t colour = opaqueWhite;
    float opacity = 1.0f;
    float diameter = 10.0f;
    float softness = 1.0f;
    int strokeStyle = 0;
};

using SxStrokeList = std::vector<SxStroke>;

// Reorders the list from the shared random generator seeded with the seed:
// stroke j (0 .. n - 2) swaps with stroke trunc(r x n - 1), at least 0, so the
// last stroke never moves. Answers the number of swaps made.
int shuffleStrokes(SxStrokeList& strokes, int32_t seed);

// Each stroke with points takes the colour (alpha included) of the image's
// pixel under its middle point, clamped into the image. Strokes without
// points, with a middle point that is not a number, or an empty image leave
// the colours as they are.
void pickStrokeColoursFromImage(const SxImageRgbaBytes& image, SxStrokeList& strokes);
