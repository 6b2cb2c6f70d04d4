#include "SxLight.h"

#include "core/SxGeometry.h"
#include "core/SxPropertySet.h"

#include <cmath>

namespace
{
    const juce::String colourSuffixes[] = { ".red", ".green", ".blue", ".alpha" };
    constexpr int colourShifts[] = { 8, 16, 24, 0 };

    // A stored component is truncated toward zero and its low 8 bits kept
    // (256 reads as 0, 255.9 as 255).
    uint8_t componentFromStored(double stored) noexcept
    {
        const float v = (float) stored;
        if (! std::isfinite(v))
            return 0;
        const double whole = std::trunc((double) v);
        return (uint8_t) ((long long) std::fmod(whole, 256.0) & 0xff);
    }

    float readFloat(const SxPropertySet& set, const char* key, float missing)
    {
        return (float) set.readNumber(key, (double) missing);
    }
}

void saveColourComponents(SxPropertySet& set, const juce::String& key, uint32_t colour)
{
    for (int i = 0; i < 4; ++i)
        set.setFloat(key + colourSuffixes[i], (float) ((colour >> colourShifts[i]) & 0xffu));
}

uint32_t loadColourComponents(const SxPropertySet& set, const juce::String& key)
{
    uint32_t colour = 0;
    for (int i = 0; i < 4; ++i)
        colour |= (uint32_t) componentFromStored(set.readNumber(key + colourSuffixes[i], 0.0)) << colourShifts[i];
    return colour;
}

SxLight::SxLight() { direction = getDirection(); }

SxLight::SxLight(const SxLightDegrees& angles, uint32_t colour)
    : SxLight(SxLightFractions { (angles.azimuth - 90.0f) / 360.0f, angles.elevation / 360.0f }, colour)
{
}

SxLight::SxLight(const SxLightFractions& angles, uint32_t colour)
    : azimuth(angles.azimuth), elevation(angles.elevation), lightColor(colour)
{
    direction = getDirection();
}

std::array<float, 3> SxLight::getDirection() const noexcept
{
    const double quarterTurn = juce::MathConstants<double>::halfPi;
    const double e = ((double) lightElevationLowerModifier
                      + ((double) lightElevationUpperModifier - (double) lightElevationLowerModifier) * (double) elevation)
                   * quarterTurn;
    const double a = (double) azimuth * juce::MathConstants<double>::twoPi;
    std::array<float, 3> v { (float) (std::cos(e) * std::cos(a)), (float) (std::cos(e) * std::sin(a)), (float) std::sin(e) };
    normalizeVector3(v.data());
    return v;
}

void SxLight::saveToPropertySet(SxPropertySet& parent, const juce::String& key) const
{
    SxPropertySet set;
    set.setInt("lightType", lightType);
    set.setFloat("lightDirection.azimuth", azimuth);
    set.setFloat("lightDirection.elevation", elevation);
    saveColourComponents(set, "lightColor", lightColor);
    set.setFloat("lightStrength", lightStrength);
    saveColourComponents(set, "shadowColor", shadowColor);
    set.setFloat("shadowStrength", shadowStrength);
    set.setFloat("shadowHeight", shadowHeight);
    set.setFloat("shadowRadius", shadowRadius);
    set.setFloat("featherDistance", featherDistance);
    set.setInt("selected", selected ? 1 : 0);
    set.setFloat("lightElevationLowerModifier", lightElevationLowerModifier);
    set.setFloat("lightElevationUpperModifier", lightElevationUpperModifier);
    parent.setPropertySetValue(key, set);
}

void SxLight::loadFromPropertySet(const SxPropertySet& parent, const juce::String& key)
{
    if (! parent.containsKey(key))
        return;
    const auto xml = SxPropertySet::parseXmlText(parent.getValue(key));
    if (xml == nullptr)
        return;

    SxPropertySet set;
    set.fromPlistXml(*xml);

    lightType = set.readInt("lightType", 0);
    azimuth = readFloat(set, "lightDirection.azimuth", 0.0f);
    elevation = readFloat(set, "lightDirection.elevation", 0.0f);
    lightColor = loadColourComponents(set, "lightColor");
    lightStrength = readFloat(set, "lightStrength", 0.0f);
    shadowColor = loadColourComponents(set, "shadowColor");
    shadowStrength = readFloat(set, "shadowStrength", 0.0f);
    shadowHeight = readFloat(set, "shadowHeight", 0.0f);
    shadowRadius = readFloat(set, "shadowRadius", 0.0f);
    featherDistance = readFloat(set, "featherDistance", 0.0f);
    selected = set.readInt("selected", 0) != 0;
    lightElevationLowerModifier = readFloat(set, "lightElevationLowerModifier", 0.0f);
    lightElevationUpperModifier = readFloat(set, "lightElevationUpperModifier", 1.0f);
    direction = getDirection();
}
