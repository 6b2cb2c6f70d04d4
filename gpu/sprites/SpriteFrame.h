#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

// One named brush shape of a sprite sheet: an inclusive pixel rectangle of the
// sheet image with the frame's place in the sheet's vertex and index lists and
// its average colour.
struct SpriteFrame
{
    juce::String name;
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    // Kept for the record's layout; 0 in every frame made here.
    int32_t reservedValue = 0;
    // The frame's first position in the sheet's index list (6 x frame number).
    int32_t firstIndex = 0;
    // Packed colour (alpha in bits 0-7, then red, green, blue).
    uint32_t averageColour = 0;
    // 0, then L*, a*, b* of averageColour.
    float labColour[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
};

// A quad vertex of a sheet frame: position in the frame's own pixels and
// texture coordinates in the sheet image (16 bytes).
struct SpriteVertex
{
    float x = 0.0f;
    float y = 0.0f;
    float s = 0.0f;
    float t = 0.0f;
};
