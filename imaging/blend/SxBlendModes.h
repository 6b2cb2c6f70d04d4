#pragma once

#include "core/SxGeometry.h"

#include <cstdint>

class SxImageRgbaBytes;
class SxImageAlphaByte;

// The twelve composite modes of a layer and the further blend and tone
// operations of the raster library, on straight-alpha A, R, G, B pixels.
//
// Conventions shared by every operation here:
// - A destination, bottom, source or mask without pixels does nothing.
// - The covered area is the bottom image (or the source), limited to the
//   destination as well; a region is clipped to both. Nothing is written
//   outside the destination, nothing read outside an image.
// - Top pixels outside the top image read as (0, 0, 0, 0); other images are
//   read only where they exist.
// - Packed pixels and colours have alpha in bits 0-7, then red, green, blue.
// - mul255(x, y) is the rounded x y / 255 of the system's over rule.

// --- The composite modes --------------------------------------------------------
// Each of these mixes the mode's blend value by the bottom's alpha and puts the
// result over the bottom with the top's alpha. Darken, Color Burn, Screen, Color
// Dodge, Hard Light and Linear Light cover the whole bottom image; Multiply,
// Soft Light and Overlay cover the inclusive region when one is given.

enum SxCompositeMode
{
    compositeModeNormal = 0,
    compositeModeDarken = 1,
    compositeModeMultiply = 2,
    compositeModeColorBurn = 3,
    compositeModeLighten = 4,
    compositeModeScreen = 5,
    compositeModeColorDodge = 6,
    compositeModeOverlay = 7,
    compositeModeSoftLight = 8,
    compositeModeHardLight = 9,
    compositeModeVividLight = 10,
    compositeModeLinearLight = 11
};

void blendDarken(SxImageRgbaBytes& destination, const SxImageRgbaBytes& bottom, const SxImageRgbaBytes& top) noexcept;
// (t x b) >> 8: a division by 256, so white over 200 gives 199.
void blendMultiply(SxImageRgbaBytes& destination, const SxImageRgbaBytes& bottom, const SxImageRgbaBytes& top,
                   const SxRect* region) noexcept;
void blendColorBurn(SxImageRgbaBytes& destination, const SxImageRgbaBytes& bottom,
                    const SxImageRgbaBytes& top) noexcept;
// max(b, trunc(t x factor)) mixed into the destination's channel by the top's
// alpha; the destination's alpha is kept.
void blendLighten(SxImageRgbaBytes& destination, const SxImageRgbaBytes& bottom, const SxImageRgbaBytes& top,
                  float factor) noexcept;
void blendScreen(SxImageRgbaBytes& destination, const SxImageRgbaBytes& bottom, const SxImageRgbaBytes& top) noexcept;
void blendColorDodge(SxImageRgbaBytes& destination, const SxImageRgbaBytes& bottom,
                     const SxImageRgbaBytes& top) noexcept;
// The only mode that rescales the top image when its size differs from the bottom's.
void blendOverlay(SxImageRgbaBytes& destination, const SxImageRgbaBytes& bottom, const SxImageRgbaBytes& top,
                  const SxRect* region) noexcept;
void blendSoftLight(SxImageRgbaBytes& destination, const SxImageRgbaBytes& bottom, const SxImageRgbaBytes& top,
                    const SxRect* region) noexcept;
void blendHardLight(SxImageRgbaBytes& destination, const SxImageRgbaBytes& bottom,
                    const SxImageRgbaBytes& top) noexcept;
void blendLinearLight(SxImageRgbaBytes& destination, const SxImageRgbaBytes& bottom,
                      const SxImageRgbaBytes& top) noexcept;

// One-pixel helpers of Linear Light; the result has the bottom's alpha.
uint32_t blendPixelColorDodge(uint32_t bottom, uint32_t top) noexcept;
uint32_t blendPixelColorBurn(uint32_t bottom, uint32_t top) noexcept;

// --- Further blends ------------------------------------------------------------
// Unless stated: (destination, bottom, top), the destination written pixel by
// pixel without the over step, over the bottom image.

// The bottom's hue and saturation with the top's lightness, shown where the
// bottom is opaque; alpha of the top.
void blendLuminosityOverTop(SxImageRgbaBytes& destination, const SxImageRgbaBytes& bottom,
                            const SxImageRgbaBytes& top) noexcept;
// The same recombination mixed into the destination by the top's alpha.
void blendLuminosityIntoDestination(SxImageRgbaBytes& destination, const SxImageRgbaBytes& bottom,
                                    const SxImageRgbaBytes& top) noexcept;
// The bottom's hue with the top's lightness and saturation, mixed into the
// destination by the top's alpha.
void blendColorIntoDestination(SxImageRgbaBytes& destination, const SxImageRgbaBytes& bottom,
                               const SxImageRgbaBytes& top) noexcept;
// Each source channel screened with the colour, mixed into the destination by
// the colour's alpha (alpha too, toward the colour's alpha).
void screenColourOnto(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, uint32_t colour) noexcept;

void screenMask(SxImageAlphaByte& destination, const SxImageAlphaByte& bottom, const SxImageAlphaByte& top) noexcept;
void hardLightMask(SxImageAlphaByte& destination, const SxImageAlphaByte& bottom,
                   const SxImageAlphaByte& top) noexcept;
void multiplyMask(SxImageAlphaByte& destination, const SxImageAlphaByte& bottom, const SxImageAlphaByte& top) noexcept;
// v = max(bottom, top x factor); the image byte moves toward v by top / 255.
void lightenMask(SxImageAlphaByte& image, const SxImageAlphaByte& bottom, const SxImageAlphaByte& top,
                 float factor) noexcept;

// The top over the bottom, then mixed into the destination by the result's alpha.
void compositeNormalIntoDestination(SxImageRgbaBytes& destination, const SxImageRgbaBytes& bottom,
                                    const SxImageRgbaBytes& top) noexcept;
// Color Burn of each source channel with the mask byte as top value (0 where
// the mask is 0), mixed with the source by opacity; over region (null: the
// whole source) clipped to the source.
void colorBurnThroughMask(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                          const SxImageAlphaByte& mask, float opacity, const SxRect* region) noexcept;
// In place: channel x 256 / (256 - the colour's channel), or / (256 - the
// colour's alpha), capped at 255; alpha kept.
void dodgePixelByColour(uint8_t* pixel, uint32_t colour) noexcept;
void dodgePixelByAlpha(uint8_t* pixel, uint32_t colour) noexcept;
// max(0, t + b - 255) mixed into the destination by the top's alpha.
void blendLinearBurnIntoDestination(SxImageRgbaBytes& destination, const SxImageRgbaBytes& bottom,
                                    const SxImageRgbaBytes& top) noexcept;
// Source x colour, mixed into the destination by mul255(mask, colour alpha) / 255.
void multiplyByColourThroughMask(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                                 const SxImageAlphaByte& mask, uint32_t colour) noexcept;
// Source x mask byte, mixed with the source by opacity when it is not 1.
void multiplyThroughMask(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                         const SxImageAlphaByte& mask, float opacity) noexcept;
// As above; where secondMask (may be null) is 0 nothing is written, elsewhere
// its value / 255 scales the opacity.
void multiplyThroughMasks(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                          const SxImageAlphaByte& mask, const SxImageAlphaByte* secondMask, float opacity) noexcept;
// In place where the mask is not 0: image x other, mixed in by
// mul255(other alpha, mask) / 255 x opacity.
void multiplyImageThroughMask(SxImageRgbaBytes& image, const SxImageRgbaBytes& other, const SxImageAlphaByte& mask,
                              float opacity) noexcept;
// The top's grey crossfades colour-burn and colour-dodge of the bottom, that is
// averaged with the bottom, softened by a soft-light step and mixed by opacity.
void blendGreyLinearLight(SxImageRgbaBytes& destination, const SxImageRgbaBytes& bottom,
                          const SxImageRgbaBytes& top, float opacity) noexcept;
// Mask byte = clamp(R x wR + G x wG + B x wB), over region (null: the whole mask).
void weightedChannelsToMask(SxImageAlphaByte& mask, const SxImageRgbaBytes& image, float redWeight,
                            float greenWeight, float blueWeight, const SxRect* region) noexcept;
// b + t >= 256: 255 - (255 - b) x 128 / t, else t x 128 / (255 - b) (0 for a
// white bottom under a black top); alpha of the top.
void blendBurnDodgeSplit(SxImageRgbaBytes& destination, const SxImageRgbaBytes& bottom,
                         const SxImageRgbaBytes& top) noexcept;
// Hard Light of the colour onto the pixel (the colour decides), alpha pixel
// alpha x colour alpha / 255, composited over the destination pixel.
void hardLightColourOnPixel(uint8_t* destination, uint32_t colour, const uint8_t* pixel) noexcept;
// The image becomes the source's inverted, blurred grey soft-lit over the source.
void softGlow(SxImageRgbaBytes& image, const SxImageRgbaBytes& source);
// In place: the hue moves by trunc(amount x 100) around the 255-unit circle.
void shiftHue(SxImageRgbaBytes& image, float amount) noexcept;
// In place: byte = clamp(trunc((byte / 255)^exponent x 255)).
void applyGammaMask(SxImageAlphaByte& mask, float exponent) noexcept;
// In place: each colour channel takes its own power as above; alpha kept.
void applyGamma(SxImageRgbaBytes& image, float exponent) noexcept;
// In place: per channel min(a, b) mixed with a by opacity; alpha of a.
void darkenWithOpacity(SxImageRgbaBytes& image, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b,
                       float opacity) noexcept;
// 255 where b is 255, else min(255, t x t / (255 - b)); alpha of the top.
void blendGlow(SxImageRgbaBytes& destination, const SxImageRgbaBytes& bottom, const SxImageRgbaBytes& top) noexcept;
// The first value whose running count reaches n; 0 when none does.
int histogramPercentile(const int* counts256, int n) noexcept;
// Per-channel median over a (2r + 1)^2 window clipped at the edges, r the
// rounded radius. Copies the source when r is 0 or 3r exceeds the width or
// height. The destination may be the source.
void medianFilterRgbaClipped(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float radius);
// Each colour channel of 128 or more becomes 255 minus itself; alpha copied.
void invertBrightChannels(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source) noexcept;
