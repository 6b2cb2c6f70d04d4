#pragma once

#include "core/SxGeometry.h"

#include <cstdint>

class SxImageAlphaByte;
class SxImageRgbaBytes;

// Blends of a base image with a top image (or a packed colour) into a
// destination, per channel, weighted by a mask, the top's alpha and an
// opacity (0..1). The destination may be the base image itself.
//
// Overlay rules, b the base channel and c the blend value:
// - 255 form: b < 128 gives 2bc / 255, else 255 - 2(255 - b)(255 - c) / 255;
// - 128 form: b <= 127 gives min(255, bc / 128), else
//   max(0, 255 - (255 - b)(255 - c) / 128).
// "Over" is compositePixelOver: alpha 0 keeps the lower pixel, 255 replaces it.
//
// A region is the rectangle (inclusive, truncated) or, when it is null, the
// whole base image; it is clipped to every raster of the call, so rasters of
// different sizes meet in their overlap. Members without a region work on the
// whole overlap. An opacity or amount that is not finite changes nothing.

// Overlay 255 form of base by top; the top is sampled at the base position
// scaled to its own size. Alpha (base alpha x top alpha / 255) x opacity,
// over the destination.
void blendOverlayImages(SxImageRgbaBytes& destination, const SxImageRgbaBytes& base, const SxImageRgbaBytes& top,
                        float opacity, SxRect rect = {});

// Overlay 255 form; alpha = the exact byte product of base alpha, top alpha
// and the mask, over the destination.
void blendOverlayImagesMasked(SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                              const SxImageRgbaBytes& top, const SxImageAlphaByte& mask, SxRect rect = {});

// Overlay 255 form of base by the colour; alpha = (mask x colour alpha, exact)
// x base alpha / 255, over the destination.
void blendOverlayColourMasked(SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                              const SxImageAlphaByte& mask, uint32_t colour, SxRect rect = {});

// Overlay 128 form of base by top on mask bytes, written directly.
void blendOverlayMasks(SxImageAlphaByte& destination, const SxImageAlphaByte& base, const SxImageAlphaByte& top,
                       SxRect rect = {});

// Overlay 128 form; alpha = |top mean - level| / 255 x top alpha x base alpha
// x opacity / 255 (top mean = (R + G + B) / 3), over the destination: a top
// whose mean is the level leaves the destination.
void blendOverlayByLevelDistance(SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                                 const SxImageRgbaBytes& top, float opacity, int level);

// Overlay 128 form of base by the top's luminance 0.15 R + 0.7 G + 0.15 B,
// alpha base alpha x top alpha / 255 over the destination; the result is then
// mixed with the base pixel by the mask (mask 0 writes the base pixel).
void blendOverlayLuminanceMasked(SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                                 const SxImageRgbaBytes& top, const SxImageAlphaByte& mask, SxRect rect = {});

// p = base x top / 256 per channel, mixed into the destination by
// w = mask x top alpha x opacity / 65535; alpha mixed toward the base's.
void blendMultiplyMasked(SxImageRgbaBytes& destination, const SxImageRgbaBytes& base, const SxImageRgbaBytes& top,
                         const SxImageAlphaByte& mask, float opacity, SxRect rect = {});

// As blendMultiplyMasked with p = (base x top / 256)^2 / 256.
void blendMultiplySquared(SxImageRgbaBytes& destination, const SxImageRgbaBytes& base, const SxImageRgbaBytes& top,
                          const SxImageAlphaByte& mask, float opacity, SxRect rect = {});

// Dodge and burn of the base by the top mixed by the top's own channel, then
// with the destination by the top's alpha; the colour, with alpha
// mask / 255 x destination alpha, is put over the base pixel.
void blendDodgeBurnColour(SxImageRgbaBytes& destination, const SxImageRgbaBytes& base, const SxImageRgbaBytes& top,
                          const SxImageAlphaByte& mask);

// As blendDodgeBurnColour with the top reduced to grey (R + G + B) / 3 first,
// and the alpha scaled by the opacity too.
void blendDodgeBurn(SxImageRgbaBytes& destination, const SxImageRgbaBytes& base, const SxImageRgbaBytes& top,
                    const SxImageAlphaByte& mask, float opacity);

// As blendDodgeBurn without opacity, with the mixed colour's HLS lightness
// replaced by its green channel before the mix with the destination.
void blendDodgeBurnLightness(SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                             const SxImageRgbaBytes& top, const SxImageAlphaByte& mask);

// Burn (dodge) of the base by the top's grey, mixed with the destination by
// the top's alpha; alpha mask / 255 x destination alpha, over the base pixel.
void blendBurnGrey(SxImageRgbaBytes& destination, const SxImageRgbaBytes& base, const SxImageRgbaBytes& top,
                   const SxImageAlphaByte& mask);
void blendDodgeGrey(SxImageRgbaBytes& destination, const SxImageRgbaBytes& base, const SxImageRgbaBytes& top,
                    const SxImageAlphaByte& mask);

// A top texture lightens (above half) or darkens (below) the base in two
// stages, mixed by the amount; the result takes the top's alpha.
void blendLightenDarkenTexture(SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                               const SxImageRgbaBytes& top, float amount);
