/*
 * Describes one light and turns its two angles into a unit vector. The angles and modifiers are
 * the source and direction is a stored result, recomputed at the end of construction and of
 * loading; code that writes those fields directly has to refresh it. Saving and loading walk the
 * same field table, which leaves direction out.
 */
#include "SxLight.h"

#include "core/SxGeometry.h"
#include "core/SxPropertySet.h"
#include "core/SxStoredRecord.h"

#include <cmath>

namespace
{
    // Saved in this order; a missing key reads 0, the upper modifier 1.
    constexpr SxStoredField<SxLight> lightFields[] = {
        storedInteger("lightType", &SxLight::lightType),
        storedNumber("lightDirection.azimuth", &SxLight::azimuth),
        storedNumber("lightDirection.elevation", &SxLight::elevation),
        storedColour("lightColor", &SxLight::lightColor),
        storedNumber("lightStrength", &SxLight::lightStrength),
        storedColour("shadowColor", &SxLight::shadowColor),
        storedNumber("shadowStrength", &SxLight::shadowStrength),
        storedNumber("shadowHeight", &SxLight::shadowHeight),
        storedNumber("shadowRadius", &SxLight::shadowRadius),
        storedNumber("featherDistance", &SxLight::featherDistance),
        storedFlag("selected", &SxLight::selected),
        storedNumber("lightElevationLowerModifier", &SxLight::lightElevationLowerModifier),
        storedNumber("lightElevationUpperModifier", &SxLight::lightElevationUpperModifier, 1.0f),
    };
}

SxLight::SxLight() { direction = getDirection(); }

// Taking off 90 degrees makes azimuth 0 a quarter turn back, which points up where y runs
// downward. Elevation 90 becomes 0.25, which is 22.5 degrees above the paper with the default
// modifiers.
SxLight::SxLight(const SxLightDegrees& angles, uint32_t colour)
    : SxLight(SxLightFractions { (angles.azimuth - 90.0f) / 360.0f, angles.elevation / 360.0f }, colour)
{
}

SxLight::SxLight(const SxLightFractions& angles, uint32_t colour)
    : azimuth(angles.azimuth), elevation(angles.elevation), lightColor(colour)
{
    // Has to run in the body: the modifiers it reads are declared after direction, so they are not
    // yet set when direction is initialised.
    direction = getDirection();
}

std::array<float, 3> SxLight::getDirection() const noexcept
{
    const double quarterTurn = juce::MathConstants<double>::halfPi;
    const double e = ((double) lightElevationLowerModifier
                      + ((double) lightElevationUpperModifier - (double) lightElevationLowerModifier) * (double) elevation)
                   * quarterTurn;
    const double a = (double) azimuth * juce::MathConstants<double>::twoPi;
    // The default azimuth -0.375 and elevation 0.5 give about (-0.5, -0.5, 0.707).
    std::array<float, 3> v { (float) (std::cos(e) * std::cos(a)), (float) (std::cos(e) * std::sin(a)), (float) std::sin(e) };
    normalizeVector3(v.data());
    return v;
}

void SxLight::saveToPropertySet(SxPropertySet& parent, const juce::String& key) const
{
    SxPropertySet set;
    saveStoredFields(set, *this, lightFields);
    parent.setPropertySetValue(key, set);
}

void SxLight::loadFromPropertySet(const SxPropertySet& parent, const juce::String& key)
{
    SxPropertySet set;
    if (! readNestedPropertySet(set, parent, key))
        return;
    loadStoredFields(*this, set, lightFields);
    direction = getDirection();
}
