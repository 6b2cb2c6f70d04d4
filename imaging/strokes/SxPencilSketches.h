#pragma once

#include "SxStroke.h"

#include <cstdint>

class SxImageAlphaByte;
class SxImageRgbaBytes;

// Pencil sketches of a photo: strokes from the pattern and linked-segment
// builders painted with paintPencilStrokes (resampled) through a pencil brush
// of diameter trunc(diameter), softness 1 and strength 1 made for the call.
// The optional texture grains the painted strokes. The source may be the
// destination: the strokes are built from the photo as it was. A diameter or
// count that is negative or not finite paints nothing.

struct SxPencilTexture
{
    float amount = 0.0f;
    const SxImageAlphaByte* texture = nullptr;
    float scale = 1.0f;
};

// Hatches in the photo's colours (count cells, brightness turning them over
// a half turn from the angle offset) plus sketch-segment strokes at density
// count.
void pencilPatternSketch(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, int count, int32_t seed,
                         float size, float variation, float diameter, float angleOffset,
                         const SxPencilTexture& texture);

// Sketch-segment strokes (sketch size 10) at the density.
void pencilSegmentSketch(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, int density, int32_t seed,
                         float diameter, const SxPencilTexture& texture);

// Edge-segment strokes in one colour (fittedEdgeSegmentStrokes).
void pencilEdgeSketch(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, int density, int32_t seed,
                      float diameter, const SxPencilTexture& texture, uint32_t colour, float edgeSmoothing);

// The size of the working image the edge segments are found on: the
// source fitted into 1500 px (integer arithmetic), plus one on each side, so
// the longer side has 1501.
struct SxEdgeWorkingSize
{
    int width = 0;
    int height = 0;
};
SxEdgeWorkingSize edgeSketchWorkingSize(int width, int height) noexcept;

// edgeSegmentStrokes of the source drawn at the working size, appended with
// every stroke mapped back to the source's size and given the colour.
void fittedEdgeSegmentStrokes(const SxImageRgbaBytes& source, SxStrokeList& strokes, int density, int32_t seed,
                              float diameter, uint32_t colour, float edgeSmoothing);
