#pragma once

#include "SxStroke.h"

#include <cstdint>

class SxBrush;
class SxImageAlphaByte;
class SxImageRgbaBytes;

// The patterns patternStrokes lays; any other value makes no marks.
namespace SxPatternType
{
    constexpr int hatchGrid = 0;
    constexpr int randomMarks = 1;
    constexpr int figureAGrid = 7;
    constexpr int figureBGrid = 9;
}

// How the marks are made, after the photo and the optional mask.
struct SxPatternSettings
{
    int type = SxPatternType::hatchGrid;
    // About how many marks: grid cells for the grids, the exact number of
    // random marks.
    int count = 0;
    // The second value of every seededRandomFloat draw.
    int32_t seed = 0;
    // Mark length, or the figure's size.
    float size = 0.0f;
    // K = 0.7 x variation + 0.2 scales every random spread.
    float variation = 0.0f;
    // Every stroke's diameter, and the grid's jitter distance.
    float diameter = 0.0f;
    // The hatch angle at no brightness, and the angle added at full brightness.
    float angleOffset = 0.0f;
    float angleRange = 360.0f;
    // Hatches and random marks: opacity = mask value / 255.
    bool opacityFromMask = false;
    // Colour from the photo under the mark, else fixedColour.
    bool colourFromImage = true;
    uint32_t fixedColour = SxStroke::opaqueWhite;
};

// Empties the list, then fills it with marks over the photo: short hatches on
// a jittered grid turned by the photo's brightness, straight marks at random
// places and angles, or a small curved figure repeated on a jittered grid
// with random turn and size. A mark is kept only when its colour's alpha is
// above 10 and (hatches and random marks) the mask under its middle, read at
// the nearest mask pixel, is above 10. After the first mark the brush takes
// the diameter, that mark's opacity as strength and softness 1, and its stamp
// is rebuilt. Seeded: the same arguments give the same strokes. A count or
// a diameter below 0, or a size, variation, diameter or angle that is not
// finite, makes nothing.
void patternStrokes(const SxImageRgbaBytes& photo, const SxImageAlphaByte* mask, const SxPatternSettings& settings,
                    SxBrush& brush, SxStrokeList& strokes);
