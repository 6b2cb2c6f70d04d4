#pragma once

#include "imaging/effect/SxStrokePassSettings.h"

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

// How far the pixels a stroke pass draws read around them, as the GPU tiles'
// margin takes it: 2.1 x the largest of the lengths and radii, the smoothing
// counting at least one step of docScale. The stages' reaches added up can be
// more when two large radii follow one another; the CPU bands take that sum.
float strokePassReach(const SxStrokePassSettings& settings);

// Works out the plan for an image width, a field width and the GL texture
// limit. The side is at most 2000 and 95 % of the limit, shrunk until the
// image and the field tiles with their margins (and the alignment allowance)
// fit the limit; no tile's part of the field is larger than the whole field,
// so a field that fits the limit whole bounds nothing. False for
// widths below 1, lengths or radii that are not finite or negative, a
// document scale of 0 or below, or when no tile fits (the amounts are not
// read).
bool planStrokePass(int imageWidth, int fieldWidth, int glTextureLimit, const SxStrokePassSettings& settings,
                    SxStrokePassPlan& plan);

// Keeps plan.side (and plan.fieldSide) to memory, by limitTileSideForMemory
// with the margin grown by the field alignment allowance.
void limitStrokeTilesForMemory(int imageWidth, int imageHeight, SxStrokePassPlan& plan);

// Why the stroke passes (and the one-angle form, with its angle as a list of
// one) refuse their arguments before any GPU work; empty when they take them.
juce::String strokePassesRefusal(const SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                                 const SxImageRgbaBytes& orientationField, const float* motionAngles, int angleCount,
                                 const SxStrokePassSettings& settings);

// The same for the passes drawn in place over image.
juce::String strokePassesInPlaceRefusal(const SxImageRgbaBytes& image, const SxImageRgbaBytes& orientationField,
                                        const float* motionAngles, int angleCount,
                                        const SxStrokePassSettings& settings);
