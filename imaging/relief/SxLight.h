#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

class SxPropertySet;

// Light angles in degrees: azimuth 0 puts the light above the image, 90 to
// its right; the elevation is taken out of 360.
struct SxLightDegrees
{
    float azimuth = 0.0f;
    float elevation = 0.0f;
};

// Light angles as the record keeps them: azimuth in turns, elevation as a
// fraction of the modifier range.
struct SxLightFractions
{
    float azimuth = 0.0f;
    float elevation = 0.0f;
};

// One light of the relief, lighting and shadow operations: where it comes
// from, its colour and strength, and the shadow it casts. Colours are packed
// (bytes alpha, red, green, blue in memory; alpha in bits 0-7).
class SxLight
{
public:
    // The default light: directional, from the upper left at 45 degrees,
    // white at alpha 127, strength 0.5, an opaque black shadow of strength 0.6.
    SxLight();
    // The default light with azimuth (degrees - 90) / 360, elevation
    // degrees / 360 (so 90 is a quarter of the elevation range) and the colour.
    SxLight(const SxLightDegrees& angles, uint32_t colour);
    // The default light with the angles taken as they are and the colour.
    SxLight(const SxLightFractions& angles, uint32_t colour);
    virtual ~SxLight() = default;

    // Stores the light as a plist under key in the parent set: "lightType",
    // "lightDirection.azimuth", "lightDirection.elevation", "lightColor.red",
    // ".green", ".blue", ".alpha", "lightStrength", the "shadowColor" four,
    // "shadowStrength", "shadowHeight", "shadowRadius", "featherDistance",
    // "selected", "lightElevationLowerModifier", "lightElevationUpperModifier".
    virtual void saveToPropertySet(SxPropertySet& parent, const juce::String& key) const;
    // Reads those keys back (missing ones: 0, the upper modifier 1) and
    // refreshes direction; without a readable value under key nothing changes.
    virtual void loadFromPropertySet(const SxPropertySet& parent, const juce::String& key);

    // Unit vector toward the light (x, y in the image plane with y downward,
    // z out of the paper) from azimuth, elevation and the two modifiers.
    std::array<float, 3> getDirection() const noexcept;

    int lightType = 0;                  // 0 directional, 1 spot
    float azimuth = -0.375f;            // turns
    float elevation = 0.5f;             // fraction of the modifier range
    uint32_t lightColor = 0xffffff7fu;
    float lightStrength = 0.5f;
    uint32_t shadowColor = 0x000000ffu;
    float shadowStrength = 0.6f;
    float shadowHeight = 10.0f;
    float shadowRadius = 10.0f;
    float featherDistance = 0.375f;
    std::array<float, 3> direction {};
    float preparedIntensity = 0.0f;
    float preparedRed = 0.0f;
    float preparedGreen = 0.0f;
    float preparedBlue = 0.0f;
    bool selected = false;
    float lightElevationLowerModifier = 0.0f;   // quarter turns
    float lightElevationUpperModifier = 1.0f;   // quarter turns
};
