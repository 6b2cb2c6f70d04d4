#pragma once

#include "core/SxGeometry.h"

#include <cstdint>

class FloatPlane;
class SxImageAlphaByte;
class SxImageRgbaBytes;
class SxLight;
class SxShading;

// Pieces shared by the ray-marched shadow operations of SxShading and their
// GPU-blurred form.

// The light's shadowColor with its alpha byte replaced by
// trunc(shadowStrength x 255), held to 0..255.
uint32_t lightShadowColour(const SxLight& light) noexcept;

// The blur radius of a light's projected shadow, (shadowRadius x 0.85 + 3) x
// sizeFactor, and the supersampling of the projection: 3 (2 for a size
// factor above 2) when allowed and the smallest blur radius of the lights is
// 7 or less, else 1 (1 without lights).
float castShadowBlurRadius(const SxLight& light, float sizeFactor) noexcept;
int castShadowSupersampling(const SxShading& shading, float sizeFactor, bool allowed) noexcept;

// The rounded product of two bytes / 255 as the shadows take it:
// (x + ((x + 128) >> 8) + 128) >> 8 with x = a x b.
inline int shadowByteProduct(int a, int b) noexcept
{
    const int x = a * b;
    return (x + ((x + 128) >> 8) + 128) >> 8;
}

// Lays the shadow colour over the pixels of area (inclusive, inside the
// image) with weight w = trunc(shadowByteProduct(v, m) / 255 x sa): v the
// shadow value (the shadow mask has the area's size), m the mask's value at
// the image pixel (255 without a mask; 0 outside it), sa the colour's alpha.
// 255 replaces the pixel, 0 leaves it, anything between goes over it.
void layShadowMaskOverImage(SxImageRgbaBytes& image, const SxImageAlphaByte& shadow, const SxPixelSpan& area,
                            const SxImageAlphaByte* mask, uint32_t shadowColour) noexcept;

// The shadow geometry of the ray-marched form for a map: the map's range d =
// |largest - smallest| with its largest sample, the march distance
// d x 0.15 x amount x (larger map side / 1024) and the rise per step d / 50.
struct SxRayShadowMarch
{
    float largest = 0.0f;
    float distance = 0.0f;
    float rise = 0.0f;
};
SxRayShadowMarch rayShadowMarchFor(const FloatPlane& heights, float amount) noexcept;

// Marks with 255, in a mask of the map's size, every map pixel whose ray
// toward light lightIndex is blocked by the terrain (0 elsewhere). A march
// without rise (a flat map, or an amount of 0) marks nothing.
void marchRayShadowMask(SxImageAlphaByte& shadow, const FloatPlane& heights, const SxShading& shading, int lightIndex,
                        const SxRayShadowMarch& march);

// A mask of the given size from the shadow mask, box averaged when the sizes
// differ (the mask itself when they do not). False when memory ran out.
bool resizeShadowMask(SxImageAlphaByte& shadow, int width, int height);
