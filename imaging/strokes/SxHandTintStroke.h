#pragma once

#include "imaging/strokes/SxStroke.h"

#include <cstdint>
#include <vector>

// A hand-tint stroke: a stroke that also keeps the brush size at each of its
// points, the colours of a colour-selection mask and a hue variance.
class SxHandTintStroke : public SxStroke
{
public:
    SxHandTintStroke() = default;
    SxHandTintStroke(const SxHandTintStroke&) = default;
    SxHandTintStroke& operator=(const SxHandTintStroke&) = default;
    ~SxHandTintStroke() override = default;

    // The stroke's rescale, with every point diameter following the width ratio.
    float rescale(const SxPoint& newSize, const SxPoint& oldSize) override;

    // The stroke's keys, then "count" and "colorMaskColor<i>.red", ".green",
    // ".blue", ".alpha", "hueVariance" and "brushDiameterList" (memory-block
    // text of int32 n, n float32 diameters, then 4 n zero bytes).
    void writeToPropertySet(SxPropertySet& set, const juce::String& key) const;
    // Nothing changes when the key holds no XML. Without a diameter list each
    // point gets the stroke's diameter.
    void readFromPropertySet(const SxPropertySet& set, const juce::String& key);

    void saveToPropertySet(SxPropertySet& set, const juce::String& key) const override { writeToPropertySet(set, key); }
    void loadFromPropertySet(const SxPropertySet& set, const juce::String& key) override { readFromPropertySet(set, key); }

    // Packed like the stroke's colour.
    std::vector<uint32_t> colourMaskColours;
    float hueVariance = 0.0f;
    std::vector<float> pointDiameters;
};
