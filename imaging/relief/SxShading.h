#pragma once

#include "SxLight.h"

#include <juce_core/juce_core.h>

#include <cstdint>

class FloatPlane;
class SxImageAlphaByte;
class SxImageRgbaBytes;
class SxMaterial;
class SxPropertySet;
struct SxRect;

// The relief-lighting set-up: an ambient light, an ordered list of lights, a
// caustic term, translucency and an optional flat fill colour. It saves and
// loads itself as a nested property set, prepares its lights for one image
// and lights images as embossed paper whose height is a float plane.
//
// Colours are packed (alpha in bits 0-7, red 8-15, green 16-23, blue 24-31).
// Every shading operation needs prepareLights for the image first.
class SxShading
{
public:
    // One default light, selected.
    SxShading();
    // Copies every setting and new copies of the lights, none selected; the
    // prepared ambient terms of a new copy start at 0.
    SxShading(const SxShading& other);
    // As the copy constructor; the lights held before are released.
    SxShading& operator=(const SxShading& other);
    virtual ~SxShading() = default;

    // Stores the set-up as a plist under key in the parent set: the ambient
    // light's ".red", ".green", ".blue", ".alpha", "caustic",
    // "highlightWidth", "edgeIlliminate", "illuminateAsTranslucent",
    // "lightCount", then each light under "light0", "light1", ...
    virtual void saveToPropertySet(SxPropertySet& parent, const juce::String& key) const;
    // Reads those keys back (missing ones 0 or false) and replaces the lights
    // by "lightCount" lights, each a default light loaded from its key (a
    // missing key leaves it default). The count is held to 0..maximumLoadedLights.
    // Without a readable plist under key nothing changes.
    virtual void loadFromPropertySet(const SxPropertySet& parent, const juce::String& key);

    // Prepares the lights' directions, intensities and colours, the ambient
    // terms and the image size fields for shading image. With normalise set,
    // brightnessNormalisation is chosen so that a flat grey of 64 keeps its
    // value (1 when the lights leave that grey black); otherwise it is 1.
    void prepareLights(const SxImageRgbaBytes& image, const SxMaterial& material, bool normalise);

    // Shades one A, R, G, B pixel in place for the unit normal with the
    // ambient terms and the directional lights' diffuse terms.
    void shadeFlatPixel(uint8_t* pixel, const float* normal, const SxMaterial& material) const noexcept;

    // Shades one pixel at (x, y) in place for the unit normal and the surface
    // height there: fill colour, refraction of the source, the two reflected
    // images, ambient, diffuse, highlight and caustic terms of the lights and
    // the spot lights' pools; the pixel then moves toward the shaded colour
    // by strength. source may be null (no refraction or reflection then).
    void shadeReliefPixel(const SxImageRgbaBytes* source, uint8_t* pixel, const float* normal,
                          const SxMaterial& material, float strength, float height, int x, int y) const noexcept;

    // Lights destination as embossed paper over rect (null: the whole source,
    // or destination without a source). A given rect is clipped in place to
    // every raster involved; pixels outside it never change. Each pixel's
    // normal comes from the texture-adjusted heights around it; the mask's
    // value (255 without a mask; 0 skips the pixel) scales the strength.
    // Unless illuminateAsTranslucent is set, each pixel keeps its alpha.
    void render(const SxImageRgbaBytes* source, SxImageRgbaBytes& destination, const SxImageAlphaByte* mask,
                const FloatPlane& heightMap, const SxMaterial& material, float strength, SxRect* rect) const;

    // For light lightIndex (truncated, clamped to the list) writes each
    // pixel's cosine term into diffuse and its highlight term into highlight
    // over rect (null: the whole height map; clipped in place to the map and
    // both planes).
    void computeLightPlanes(FloatPlane& diffuse, FloatPlane& highlight, const FloatPlane& heightMap,
                            const SxMaterial& material, float lightIndex, SxRect* rect) const;

    // Shades image with the ambient terms and light lightIndex through the
    // two planes of computeLightPlanes and mixes the result in by amount,
    // over rect (null: the whole image; clipped in place).
    void applyLightPlanes(SxImageRgbaBytes& image, const FloatPlane& diffuse, const FloatPlane& highlight,
                          float lightIndex, float amount, SxRect* rect) const;

    // Writes an 8-bit light value per pixel for a default light (whatever
    // the list holds) from the texture-adjusted heights (all 0 without a
    // height map), over rect (null: the whole mask; clipped in place).
    void renderLightMask(SxImageAlphaByte& mask, const FloatPlane* heightMap, const SxMaterial& material,
                         SxRect* rect) const;

    // For light lightIndex (truncated; clamped to the list) and a height
    // distance, sets offset[0], offset[1] (x, y, in and out) to
    // (d t cos a - x, d t sin a - y), where a is the light's azimuth angle and
    // t = min(tan((1 - e) pi / 2), 10) its horizontal run per unit of height
    // (e: the effective elevation, the lower modifier raised to at least 0.35).
    // From (0, 0) this is the shadow displacement. An empty list leaves the
    // offset unchanged.
    void lightShadowOffset(float* offset, float distance, float lightIndex) const noexcept;
    // The same terms the other way: (x - d t cos a, y - d t sin a).
    void lightShadowOffsetReversed(float* offset, float distance, float lightIndex) const noexcept;

    // Shadows cast by raised paper -------------------------------------------
    // Every light's shadow colour is its shadowColor with the alpha byte
    // trunc(shadowStrength x 255). An empty light list leaves the image.

    // Projected shadows: the mask (null: the image's alpha) is a cut-out
    // lifted by heightScale x the height map; each covered pixel is projected
    // away from each light, the projection blurred by (shadowRadius x 0.85 +
    // 3) x sizeFactor and laid under the image inside region (null: the
    // whole image; clipped in place to the image, the mask and the map).
    // Pixels under a mask value of 255 never change. Supersampling (3x, 2x
    // for a size factor above 2) is used when allowed and some light's blur
    // radius is 7 or less.
    void renderCastShadows(SxImageRgbaBytes& image, const SxImageAlphaByte* mask, const FloatPlane& heightMap,
                           SxRect* region, float sizeFactor, float heightScale, bool supersample) const;
    // The same from the image's alpha, supersampling allowed.
    void renderCastShadowsFromAlpha(SxImageRgbaBytes& image, const FloatPlane& heightMap, SxRect* region,
                                    float sizeFactor, float heightScale) const;
    // The rectangle renderCastShadows may change for region (clipped in
    // place to the map, then copied to bounds and grown by every light's
    // projection and blur reach).
    void shadowBounds(SxRect& bounds, SxRect& region, const FloatPlane& heightMap, float sizeFactor,
                      float heightScale) const;

    // Ray-marched shadows of the height map as terrain, laid over the image
    // (the map's shadow mask resized to the image), each pixel weighted by
    // the mask (null: 255; read at the image pixel). A flat map casts none.
    // Half-pixel steps with height tolerances, not blurred:
    void renderBandShadows(SxImageRgbaBytes& image, const SxImageAlphaByte* mask, const FloatPlane& heightMap,
                           float amount) const;
    // Against two planes of the same size, inside region of the map (null:
    // the whole map and image; clipped to both planes, the image region the
    // pixels the map region covers at scale image width / map width, from
    // the one holding its first edge to the one before its far edge):
    void renderShadowPaper(SxImageRgbaBytes& image, const SxImageAlphaByte* mask, const FloatPlane& heightMap,
                           const FloatPlane& secondPlane, float amount, const SxRect* region) const;
    // renderShadowPaper over the whole map, each light's shadow mask marched
    // in row bands on OpenCV's pool when there are two or more logical CPUs;
    // every split gives the one-band result.
    void renderShadowPaperThreaded(SxImageRgbaBytes& image, const SxImageAlphaByte* mask, const FloatPlane& heightMap,
                                   const FloatPlane& secondPlane, float amount) const;

    // The most lights a stored set-up loads.
    static constexpr int maximumLoadedLights = 256;

    uint32_t ambientLight = 0xffffff7fu;
    float caustic = 0.0f;
    float highlightWidth = 0.25f;
    bool edgeIlliminate = false;
    float reliefDepth = 1.0f;
    float imageScale = 1.0f;
    float imageWidth = 0.0f;
    float imageHeight = 0.0f;
    bool illuminateAsTranslucent = false;
    uint32_t fillColour = 0xffffffffu;
    bool useFillColour = false;
    float normalDepth = 0.02f;
    float ambientIntensity = 0.0f;
    float ambientRed = 0.0f;
    float ambientGreen = 0.0f;
    float ambientBlue = 0.0f;
    juce::OwnedArray<SxLight> lights;
    float brightnessNormalisation = 1.0f;

private:
    void copySettingsFrom(const SxShading& other);
    // The light an index names (truncated, clamped to the list); null when
    // the list is empty.
    const SxLight* lightAt(float lightIndex) const noexcept;
};
