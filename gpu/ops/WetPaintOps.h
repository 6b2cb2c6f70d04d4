#pragma once

#include <juce_core/juce_core.h>

#include "core/SxGeometry.h"

#include <cstdint>

class SxImageAlphaByte;
class SxImageRgbaBytes;

// The watercolour's second stage. From the tone, ID and edge-tone masks of
// buildRegionMasksGpu (all of the destination's size) it paints each palette
// colour into a white sheet, region k with colour k (a fill and an outline
// pass), and lets the wet paint run along the orientation image `tensors`
// (the encoding of the structure-tensor chain's orientation output, any
// size) for about 255 x 0.7 x (0.75 y + 0.25) passes a tile in all, y =
// wetness x 0.5 plus 0.5 when extraWet is 1. The result, opaque, replaces
// the destination's pixels (which are never read). Colours past 255 cannot be
// named by the ID mask and match nothing.
//
// True on success; a destination of width or height 0 is done at once. False,
// with the destination unchanged, for masks of another size, a tensor image
// without pixels, values that are not finite, a GL limit that leaves no tile,
// a program that does not build or any GPU failure. The caller holds
// gpuRenderLock when other threads may use the GPU.
bool paintWetRegionsGpu(SxImageRgbaBytes& destination, const SxImageRgbaBytes& tensors,
                        const SxImageAlphaByte& toneMask, const SxImageAlphaByte& idMask,
                        const SxImageAlphaByte& edgeToneMask, juce::Array<uint32_t> palette, float wetness,
                        float spread, float outlineDarkness, int extraWet, float scale);
// Why it refuses its arguments before any GPU work; empty when it takes them.
juce::String wetRegionsRefusal(const SxImageRgbaBytes& destination, const SxImageRgbaBytes& tensors,
                               const SxImageAlphaByte& toneMask, const SxImageAlphaByte& idMask,
                               const SxImageAlphaByte& edgeToneMask, float wetness, float spread, float outlineDarkness,
                               float scale);

// The settings of one colour's flow.
struct SxWetFlowSettings
{
    float y = 0.0f;          // the working wetness
    float passes = 0.0f;     // p; the passes drawn are j = 0, 1, ... while j < p
    float sigma = 0.0f;
    float documentScale = 0.0f;
};

// For a palette of colourCount colours, a colour of darkness s (1 - its
// perceived brightness) and n = max(width, height) / 1024 x scale.
SxWetFlowSettings wetFlowSettings(int colourCount, float darkness, float wetness, float spread, int extraWet, float n);

// ceil(p) for p above 0, else 0.
int wetFlowPassCount(float passes);

// The draws of a tile: per colour a fill, an outline and its flow passes; the
// result lies in the buffer of the last draw (draw c goes into buffer c % 2).
struct SxWetDrawPlan
{
    int draws = 0;
    int resultBuffer = 1;
};
SxWetDrawPlan planWetDraws(int colourCount, int flowPassesPerColour);

// The tiles of the destination (as the region masks', margin 150) and the
// tensor image's cut: e = min(tensor width / width, tensor height / height),
// side (int)(T x e), margin (int)(e x 150), same column and row.
struct SxWetTensorCut
{
    float ratio = 1.0f;
    int side = 0;
    int margin = 0;
};
SxWetTensorCut planWetTensorCut(int width, int height, int tensorWidth, int tensorHeight, int side);

// Where a working rectangle of the image lies in its tensor tile, in the
// tile's texture units: tensor position = origin + texture coordinate x span,
// each axis by its own size ratio. The whole image on the whole tensor image
// gives origin 0 and span 1.
struct SxWetTensorPlacement
{
    float originX = 0.0f;
    float originY = 0.0f;
    float spanX = 1.0f;
    float spanY = 1.0f;
};
SxWetTensorPlacement placeTensorTile(int width, int height, int tensorWidth, int tensorHeight, const SxRect& readRect,
                                     const SxRect& tensorRect);
