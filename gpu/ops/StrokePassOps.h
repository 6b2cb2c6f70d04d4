#pragma once

#include <juce_core/juce_core.h>

class SxImageRgbaBytes;

// How renderStrokePassGpu tiles an image and its orientation field.
struct SxStrokePassPlan
{
    float reach = 0.0f;        // 2.1 x the chain's largest length or radius
    int imageMargin = 0;       // whole pixels of reach
    float fieldScale = 0.0f;   // field width / image width, for both axes
    int side = 0;              // image tile side
    int fieldSide = 0;         // field tile side, side x fieldScale
    int fieldMargin = 0;       // reach x fieldScale
};

// How far a read rectangle may grow so that its edges fall (nearly) on whole
// field pixels: the field part of each tile then maps onto the tile exactly as
// the whole field maps onto the whole image, and tiles show no seams.
constexpr int strokeFieldAlignmentAllowance = 16;

// Works out the plan for an image width, a field width and the GL texture
// limit. The side is at most 2000 and 95 % of the limit, shrunk until the
// image and the field tiles with their margins (and the alignment allowance)
// fit the limit; no tile's part of the field is larger than the whole field,
// so a field that fits the limit whole bounds nothing. False for
// widths below 1, settings that are not finite or negative, a document scale
// of 0 or below, or when no tile fits.
bool planStrokePass(int imageWidth, int fieldWidth, int glTextureLimit, float smoothLength, float motionLength,
                    float sharpenRadius, float lightnessRadius, float docScale, SxStrokePassPlan& plan);

// Keeps plan.side (and plan.fieldSide) to memory, by limitTileSideForMemory
// with the margin grown by the field alignment allowance.
void limitStrokeTilesForMemory(int imageWidth, int imageHeight, SxStrokePassPlan& plan);

// One directional stroke pass over source, written into destination: per
// tile, smoothing along the orientation field (the matching part of the
// field, used at its own resolution), motion blur along motionAngle
// (radians), an unsharp mask on the colours, and an unsharp mask on the
// lightness alone in Lab space. Tiles overlap by 2.1 x the largest of the
// lengths and radii, so a tiled run equals a one-tile run. The caller holds
// gpuRenderLock.
//
// True on success, also for images of size 0. False, with destination
// untouched, when source and destination differ in size or are the same
// raster, the field has no pixels, a setting is not finite (or a length,
// radius or docScale is out of range), or anything fails on the GPU.
bool renderStrokePassGpu(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                         const SxImageRgbaBytes& orientationField, float smoothLength, float motionLength,
                         float motionAngle, float sharpenRadius, float sharpenAmount, float lightnessRadius,
                         float lightnessAmount, float docScale);

// The passes of several motion angles over the same source, merged by
// lighten (per colour channel the larger value, as blendLightenGpu at
// strength 1 merges each pass into the ones before): the result equals one
// renderStrokePassGpu per angle with the later ones lightened into the first.
// Per tile the source is uploaded once, every pass's chain and the merge stay
// on the GPU, and only the merge is read back. Same refusals as
// renderStrokePassGpu, and also false for no angles. Each tile is written
// straight into destination, so a GPU failure after the first tile leaves it
// partly drawn: the caller drops it (a refusal still leaves it untouched).
bool renderStrokePassesGpu(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                           const SxImageRgbaBytes& orientationField, float smoothLength, float motionLength,
                           const float* motionAngles, int angleCount, float sharpenRadius, float sharpenAmount,
                           float lightnessRadius, float lightnessAmount, float docScale);

// Why the stroke passes (and the one-angle form, with its angle as a list of
// one) refuse their arguments before any GPU work; empty when they take them.
juce::String strokePassesRefusal(const SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                                 const SxImageRgbaBytes& orientationField, float smoothLength, float motionLength,
                                 const float* motionAngles, int angleCount, float sharpenRadius, float sharpenAmount,
                                 float lightnessRadius, float lightnessAmount, float docScale);
