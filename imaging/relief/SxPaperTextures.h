#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include "core/SxSmartPtr.h"

class SxImageAlphaByte;
class SxImageRgbaBytes;

// The finishing layers of the painting looks: pencil-line masks, paper and
// paint textures from the resource archive embossed into a picture, a painted
// edge outline and grain masks for watercolour paper. A texture missing from
// the archive skips its operation: the image is left as it was.

// The archive items these operations read.
namespace SxPaperTextureNames
{
    // Stored data names these items: the spelling stays.
    inline const char* const gouachePrefix = "Gouche";
    inline const char* const realismPrefix = "Realism-";
    inline const char* const grainGroup = "General_Velquist_Content";
    inline const char* const grainItem = "GrainF_t";
    // Items prefix + 1 .. prefix + 4.
    constexpr int variants = 4;
}

// Pencil lines: the source divided by its blur of the radius (gamma 0.65 x
// darkness + 0.35), inverted, brightness 0.4 and contrast 0.985, blurred by
// the softening when above 0, then scaled by the limit mask (v x limit /
// 255) when one is given, into the destination.
//
// These three answer false, the destination as it was, when a raster has no
// pixels, a setting is not a number or there is no memory for the lines; the
// reason is the thread's operation error (core/SxOperationError.h).
bool pencilLineMask(SxImageAlphaByte& destination, const SxImageAlphaByte& source, const SxImageAlphaByte* limit,
                    float radius, float darkness, float softening);
// The same from the image's grey (R + G + B) / 3.
bool pencilLineMaskFromImage(SxImageAlphaByte& destination, const SxImageRgbaBytes& image,
                             const SxImageAlphaByte* limit, float radius, float darkness, float softening);
// The same written into the destination as opaque grey.
bool pencilLineImage(SxImageRgbaBytes& destination, const SxImageRgbaBytes& image, const SxImageAlphaByte* limit,
                     float radius, float darkness, float softening);

// The two texture numbers and their mix drawn from the shared generator
// seeded with the seed: k1 and k2 in 1 .. 4 (k2 drawn once more when equal)
// and the mix in [0, 1).
struct SxTexturePicks
{
    int first = 1;
    int second = 1;
    float mix = 0.0f;
};
SxTexturePicks pickArchiveTextures(int32_t seed);

// The archive item stretched over a new width x height mask from its
// top-left part of min(1, textureScale) of its size (automatic resampling),
// inverted; null when the item is missing or the scale is not above 0.
SxOwned<SxImageAlphaByte> archiveTextureMask(const juce::String& group, const juce::String& item, int width,
                                                    int height, float textureScale);

// Two textures prefix + k1 and prefix + k2 of the group, mixed, embossed
// (light from -45 degrees at 55, depth x 45 + 10).
void embossArchivePaper(SxImageRgbaBytes& image, int32_t seed, float depth, const juce::String& group,
                        const juce::String& prefix, float textureScale);
// The image's inverted grey sharpened (amount 2.2, radius larger side / 1024 x
// 0.8) mixed toward two mixed "Gouche" textures by 0.35 (lighter) or 0.65,
// embossed at depth (depth x 45 + 15) x strength with highlight 0.35.
void embossGouacheTexture(SxImageRgbaBytes& image, int32_t seed, float depth, float strength,
                          const juce::String& group, bool lighter, float textureScale);
// Two "Realism-" textures resized whole to the image, inverted and mixed,
// embossed at depth x 50 x strength with highlight 0.35.
void embossRealismTexture(SxImageRgbaBytes& image, int32_t seed, float depth, float strength,
                          const juce::String& group);

// The working size of paintedEdgeOutline for an image of width x height: the
// longer side about 1500 when large, else about the width.
struct SxWorkingSize
{
    int width = 0;
    int height = 0;
};
SxWorkingSize paintedEdgeWorkingSize(int width, int height, bool largeWorkingSize) noexcept;

// Oil-paints a working copy of the image over mid-grey (the oil mask as the
// kernel, radius ((1 - simplify) x 10 + 9) x working scale), makes its edge
// outline into outMask (gain edgeGain x 0.45 + 0.1, smoothing (1 - detail) x
// 0.9 + 0.1), resizes that to the image and scatters it by (1 - simplify) x
// scatter; the painted copy is drawn back over the whole image.
void paintedEdgeOutline(SxImageRgbaBytes& image, SxImageAlphaByte& outMask, const SxImageAlphaByte& oilMask,
                        float detail, float edgeGain, float simplify, float scatter, bool largeWorkingSize);

// Watercolour grain: fractal noise (size 6) taken from grain (size 60), both
// at the scale and seed, through fixed brightness and contrast steps. The
// last grain made is kept for the process and handed out again for any mask
// of its size, whatever the seed and scale; one thread at a time.
void watercolourGrainMask(SxImageAlphaByte& mask, int32_t seed, float scale);

// The archive's "GrainF_t" tiled into the mask at 4500 / texture width x
// 0.15 x scale, offset by offsetCount texture sizes.
void tileGrainTexture(SxImageAlphaByte& mask, int offsetCount, float scale);

// Darkens the mask by the texture resized by the scale (at least 1 x 1) and
// repeated: hard, g = trunc((gain + 0.25) x t) held to 0..255; soft, t / 255
// through brightness -0.15 then contrast 0.45, x 255. Each value v becomes
// trunc(g / 255 x v x amount + (1 - amount) x v). In row bands.
void modulateMaskByTexture(SxImageAlphaByte& mask, const SxImageAlphaByte& texture, float scale, float gain,
                           bool hard, float amount);
