#pragma once

#include "core/SxGeometry.h"

#include <juce_core/juce_core.h>

#include <array>

class SxImageRgbaBytes;
class SxImageAlphaByte;

// Relief lighting of an image through an 8-bit bump map under one white
// directional light, drawn on the GPU tile by tile in place. A map of the
// image's size lies on the image; a map of another size is repeated over it,
// each copy texture-scale times the map. The caller holds gpuRenderLock; the
// operations make the shared context current themselves.
//
// True on success, also for an image of width or height 0. False, with the
// image byte-identical, for values that are not finite, a repeated map that
// is empty, has a texture scale not above 0 or exceeds the GL texture limit,
// a program that does not link, an incomplete framebuffer or a GL error.

constexpr int bumpLightingMargin = 20;

struct SxBumpLightingPlan
{
    bool offsetMode = false;         // the map's size differs from the image's
    int side = 0;                    // tile side; 0 when nothing fits
    int columns = 0;
    int rows = 0;
    std::array<float, 3> lightNormal {};
    float normalizedHeight = 0.0f;   // 10 / max(0.4 x scaled height, 0.001)
};

bool planBumpLighting(int width, int height, int bumpWidth, int bumpHeight, int glTextureLimit, float azimuth,
                      float elevation, float reliefHeight, SxBumpLightingPlan& plan);

// One tile of a plan: its read rectangle and insets (the whole image for a
// single tile), the "bumpMapOffset" it is drawn with and the size of the map
// that goes up with it.
struct SxBumpTile
{
    SxRect readRect;
    SxRect insets;
    SxPoint bumpMapOffset;
    SxPoint bumpMapResolution;
};

SxBumpTile bumpTileFor(const SxBumpLightingPlan& plan, int width, int height, int bumpWidth, int bumpHeight,
                       int column, int row);

// Why the lighting refuses its settings before any GPU work (a setting that
// is not finite, or no bump map for an image with pixels); empty when it
// takes them.
juce::String bumpLightingRefusal(const SxImageRgbaBytes& image, const SxImageAlphaByte& bumpMap, float textureScale,
                                 float azimuth, float elevation, float reliefHeight, float highlightGain,
                                 float shadowGain);

bool applyBumpMapLightingGpu(SxImageRgbaBytes& image, const SxImageAlphaByte& bumpMap, float textureScale,
                             float azimuth, float elevation, float reliefHeight, float highlightGain,
                             float shadowGain);

// Lit from azimuth -45 and elevation 55.
bool applyFixedBumpMapLightingGpu(SxImageRgbaBytes& image, const SxImageAlphaByte& bumpMap, float textureScale,
                                  float reliefHeight, float highlightGain, float shadowGain);
