#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

class FloatPlane;
class SxImageAlphaByte;
class SxImageRgbaBytes;
class SxShading;

// Shadows of a relief (a float height plane) under the lights of a shading,
// cast onto an RGBA image on the GPU in tiles of the plane. Every tile's
// filter is set up with the whole plane's range and size, so tiles join
// without seams. The shadow density image has the plane's size and is
// enlarged (or reduced) to the destination's before compositing.
//
// The paper operations use light min(lightIndex, count - 1) (a negative index
// the first); the drop shadow every light in list order. An empty light
// list, a destination or plane of width or height 0 leave the destination as
// it is (true). False, with the destination unchanged, for values that are
// not finite, a negative scale, a second plane smaller than the first, a
// margin that leaves no tile inside the GL limit, or any GPU failure. The
// caller holds gpuRenderLock when other threads may use the GPU.

// One light's shadow of the plane, softened by a blur of shadowRadius x 0.25
// x f (f = max(plane width, height) / 1024), laid over the image.
bool renderPaperShadowGpu(SxImageRgbaBytes& destination, const FloatPlane& heights, const SxShading& shading,
                          int lightIndex, float depthScale);

// The same from two planes (the second at least as large as the first),
// without blur.
bool renderPaperShadowDualDepthGpu(SxImageRgbaBytes& destination, const FloatPlane& heights,
                                   const FloatPlane& secondHeights, const SxShading& shading, int lightIndex,
                                   float depthScale);

// For every light the image floats above the plane by the light's shadow
// height (transparent parts lie on the ground); each shadow is blurred by
// (shadowRadius x 0.85 + 3) x scale and laid under the image, each later
// light's under the earlier ones'.
bool renderDropShadowGpu(SxImageRgbaBytes& destination, const FloatPlane& heights, const SxShading& shading,
                         float displacementScale, float scale);

// Ray-marched shadows of the height map as terrain: for every light, each
// map pixel whose ray toward the light is blocked is shadowed; the shadow
// mask is resized to the image, blurred on the GPU by shadowRadius x 0.25 x
// (larger image side / 1024) and laid over the image weighted by the mask
// (null: 255). A flat map casts no shadow. False, with the image unchanged,
// for an amount that is not finite or any GPU failure.
bool renderRayShadows(const SxShading& shading, SxImageRgbaBytes& image, const SxImageAlphaByte* mask,
                      const FloatPlane& heights, float amount);

// Why each refuses its arguments before any GPU work; empty when it takes
// them.
juce::String rayShadowsRefusal(const SxShading& shading, const SxImageRgbaBytes& image, const FloatPlane& heights,
                               float amount);
juce::String paperShadowRefusal(const SxImageRgbaBytes& destination, const FloatPlane& heights, const SxShading& shading,
                                float depthScale);
juce::String dualDepthShadowRefusal(const SxImageRgbaBytes& destination, const FloatPlane& heights,
                                    const FloatPlane& secondHeights, const SxShading& shading, float depthScale);
juce::String dropShadowRefusal(const SxImageRgbaBytes& destination, const FloatPlane& heights, const SxShading& shading,
                               float displacementScale, float scale);

// Tiling ---------------------------------------------------------------------

struct SxShadowTilePlan
{
    int margin = 0;
    int side = 0;
    int columns = 0;
    int rows = 0;
};

// The margins: (int)(f x 40) for the paper shadow, (int)(scale x 40) for the
// drop shadow, and for the dual-depth form (int)(max(|dx|, |dy|) + 5) where
// (dx, dy) is 100 x the light's offset for |max - min| x 0.055 x depthScale x f.
// -1 when the value is not finite or beyond any texture.
int paperShadowMargin(int planeWidth, int planeHeight);
int dropShadowMargin(float scale);
int dualDepthShadowMargin(const FloatPlane& heights, const SxShading& shading, int lightIndex, float depthScale);

// Tiles of at most 2000 and 95 % of the GL limit, shrunk until a tile and
// both margins fit the limit. False when no side fits or the margin is below 0.
bool planShadowTiles(int planeWidth, int planeHeight, int margin, int glTextureLimit, SxShadowTilePlan& plan);

// Compositing (CPU) ------------------------------------------------------------

// Shadow over the image: with m the shadow's R byte, alpha = (int)(m / 255 x
// strength); 0 keeps the pixel, 255 sets the colour as stored (its own alpha
// included), else the colour at that alpha goes over the pixel by the integer
// over rule. The shadow has the image's size.
void layShadowOverImage(SxImageRgbaBytes& image, const SxImageRgbaBytes& shadow, uint32_t colour, uint8_t strength);

// Image over the shadow: K = round(R x strength / 255); a transparent pixel
// becomes the colour at alpha K, an opaque one stays, any other goes over the
// colour at alpha K.
void layImageOverShadow(SxImageRgbaBytes& image, const SxImageRgbaBytes& shadow, uint32_t colour, uint8_t strength);

// Puts the gathered shadows under the image: transparent pixels take the
// shadows' pixel, opaque ones stay, others go over it.
void layImageOverShadows(SxImageRgbaBytes& image, const SxImageRgbaBytes& shadows);

// A light's shadow strength as a byte: (int)(strength x 255), clamped to 0..255.
uint8_t shadowStrengthByte(float shadowStrength);
