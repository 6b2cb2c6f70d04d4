#pragma once

#include <cstdint>

class SxImageAlphaByte;
class SxImageRgbaBytes;

// Photographic tone effects built from the image's own HLS lightness.
//
// Pixels are packed words (alpha in bits 0-7, then red, green, blue). Mixing
// a result "toward the input by k" means result = input x k + result x (1 - k)
// (mixPixelTowardColour). The shadow weight of a byte v is 1 below 0.45 x 255,
// 0 from 0.6 x 255 on, and falls linearly in between. Strengths below 1 end
// with a mix toward the input by 1 - strength, so strength 0 keeps the input.
//
// The image operations copy the source into the destination first and then
// work on the destination. Blur radii scale with the image: k per 1024 is
// k x max(width, height) / 1024. Source and destination must have the same
// size: rasters of different sizes, or empty ones, are refused (false) and
// the destination is left unchanged.

// Overlays of the lightness with the overlay byte m, weighted by the shadow
// weight of v; saturation is scaled by the saturation factor.
uint32_t toneShadowsPixel(uint32_t pixel, uint8_t overlay, uint8_t weight, float strength, float saturation) noexcept;
// Overlays of the lightness with 255 - e, weighted by the pixel's brightness
// and by how far the blurred lightness c lies above half (none below half).
uint32_t toneHighlightsPixel(uint32_t pixel, uint8_t lightness, uint8_t blurredLightness, float strength,
                             float saturation) noexcept;
// overlayGrayOnPixel with the grey byte, weighted by the shadow weight of v.
uint32_t overlayShadowsPixel(uint32_t pixel, uint8_t grey, uint8_t weight, float strength) noexcept;
// A fixed brightness and contrast step, applied fully at both ends of v and
// not at all at its middle.
uint32_t contrastTonalEndsPixel(uint32_t pixel, uint8_t value, float strength) noexcept;

// Highlights (lightness against its blur at 142 per 1024) and then shadows
// (the inverted lightness blurred at 12 per 1024, weighted by that blurred
// again at 2 per 1024) toned with their own strengths.
bool toneShadowsHighlights(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float shadowStrength,
                           float highlightStrength, float saturation);
// The highlight toning alone at full strength.
bool toneHighlights(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float saturation);
// The inverted lightness overlaid in the shadows, weighted by its smooth blur
// at 17 per 1024.
bool overlayShadows(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float strength);

// The mask becomes 255 where the mean m = (R + G + B) / 3 lies in
// low..high, ramps linearly to 0 over softness below low and above high, and
// is 0 elsewhere. A softness that is not above 0 gives hard edges. A mask of
// another size than the image is refused (false) and left unchanged.
bool tonalRangeMask(SxImageAlphaByte& mask, const SxImageRgbaBytes& image, int low, int high, float softness);

// toneShadowsHighlights of a copy of the source brightened by levels (gamma 0.4).
bool toneAfterLevels(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float shadowStrength,
                     float highlightStrength, float saturation);
// toneAfterLevels, then a dodge and burn of the midtones and a squared
// multiply of the shadows with the toned image itself.
bool toneAndBlendMidtones(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float shadowStrength,
                          float highlightStrength, float saturation);
// The source mixed toward grey by 1 - colour amount, toned after levels with
// saturation 1.25, then an unsharp mask (radius 50 per 1024) of the result
// laid over it outside the deepest shadows.
bool toneAndSharpen(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float shadowStrength,
                    float highlightStrength, float sharpenAmount, float colourAmount);
