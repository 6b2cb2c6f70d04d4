/*
 * Prepares a relief-lighting set-up for shading, and copies, stores and loads it. prepareLights
 * turns each light's angles and packed colour into the direction and prepared terms that the
 * shading code reads, so it has to run again after a light, the ambient colour or the image size
 * changes. Its optional normalising step sends a test grey through shadeFlatPixel to find
 * brightnessNormalisation. Copies carry the settings but neither the ambient terms nor that
 * factor, so a copy needs preparing before it shades. The shadow offsets come straight from a
 * light's angles and need no preparation.
 */
#include "SxShading.h"

#include "core/SxGeometry.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxPixelOps.h"
#include "core/SxPropertySet.h"
#include "core/SxStoredRecord.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Slightly less than pi on purpose of the tangent in shadingShadowRun: at e = 0 its argument
    // stays below pi / 2, so the result is large and positive and is cut to 10. Pi rounded to
    // float lies above pi and would turn that tangent negative.
    constexpr float shadingPi = 3.141592f;

    uint32_t packShadedColour(float alpha, float red, float green, float blue) noexcept
    {
        return (uint32_t) SxOverRule::truncToByte(alpha * 255.0f)
             | (uint32_t) SxOverRule::truncToByte(red * 255.0f) << 8
             | (uint32_t) SxOverRule::truncToByte(green * 255.0f) << 16
             | (uint32_t) SxOverRule::truncToByte(blue * 255.0f) << 24;
    }

    float colourByteFraction(uint32_t colour, int shift) noexcept { return (float) ((colour >> shift) & 0xffu) / 255.0f; }

    // The horizontal run t per unit of height and the azimuth angle a of the
    // shadow offset toward a light.
    void shadingShadowRun(const SxLight& light, float& run, float& angle) noexcept
    {
        const float low = std::max(light.lightElevationLowerModifier, 0.35f);
        // With modifiers 0 and 1 and elevation 0.5, low is 0.35, e is 0.35 + 0.65 x 0.5 = 0.675
        // and the run is tan(0.325 x pi / 2), about 0.56. Elevation 1 gives a run of 0, a light
        // overhead that displaces nothing.
        const float e = low + (light.lightElevationUpperModifier - low) * light.elevation;
        run = std::min(std::tan((1.0f - e) * shadingPi * 0.5f), 10.0f);
        angle = light.azimuth * shadingPi * 2.0f;
    }

    // Saved in this order, before the lights; a missing key reads 0 (false).
    constexpr SxStoredField<SxShading> shadingFields[] = {
        storedColour("ambientLight", &SxShading::ambientLight),
        storedNumber("caustic", &SxShading::caustic),
        storedNumber("highlightWidth", &SxShading::highlightWidth),
        storedFlag("edgeIlliminate", &SxShading::edgeIlliminate),
        storedFlag("illuminateAsTranslucent", &SxShading::illuminateAsTranslucent),
    };
}

SxShading::SxShading()
{
    auto* light = lights.add(new SxLight());
    light->selected = true;
}

SxShading::SxShading(const SxShading& other) { copySettingsFrom(other); }

SxShading& SxShading::operator=(const SxShading& other)
{
    // Copying from itself would clear the lights before they could be read.
    if (this != &other)
        copySettingsFrom(other);
    return *this;
}

void SxShading::copySettingsFrom(const SxShading& other)
{
    ambientLight = other.ambientLight;
    caustic = other.caustic;
    highlightWidth = other.highlightWidth;
    edgeIlliminate = other.edgeIlliminate;
    reliefDepth = other.reliefDepth;
    imageScale = other.imageScale;
    imageWidth = other.imageWidth;
    imageHeight = other.imageHeight;
    illuminateAsTranslucent = other.illuminateAsTranslucent;
    fillColour = other.fillColour;
    useFillColour = other.useFillColour;
    normalDepth = other.normalDepth;

    lights.clear();
    for (const SxLight* light : other.lights)
    {
        auto* copy = lights.add(new SxLight(*light));
        copy->selected = false;
    }
}

void SxShading::saveToPropertySet(SxPropertySet& parent, const juce::String& key) const
{
    SxPropertySet set;
    // The relief depth, fill colour and image fields are not stored, so loading leaves them at the
    // values the object already holds.
    saveStoredFields(set, *this, shadingFields);
    set.setInt("lightCount", lights.size());
    for (int i = 0; i < lights.size(); ++i)
        lights.getUnchecked(i)->saveToPropertySet(set, "light" + juce::String(i));
    parent.setPropertySetValue(key, set);
}

void SxShading::loadFromPropertySet(const SxPropertySet& parent, const juce::String& key)
{
    SxPropertySet set;
    if (! readNestedPropertySet(set, parent, key))
        return;
    loadStoredFields(*this, set, shadingFields);
    // Clamped before the old lights go: a stored count of 100000 loads 256, and a missing or
    // negative one leaves an empty list.
    const int count = std::clamp(set.readInt("lightCount", 0), 0, maximumLoadedLights);

    lights.clear();
    for (int i = 0; i < count; ++i)
        lights.add(new SxLight())->loadFromPropertySet(set, "light" + juce::String(i));
}

void SxShading::prepareLights(const SxImageRgbaBytes& image, const SxMaterial& material, bool normalise)
{
    for (SxLight* light : lights)
    {
        const float lower = light->lightElevationLowerModifier, upper = light->lightElevationUpperModifier;
        // The modifiers act on radians here, while shadingShadowRun blends them as a 0..1
        // fraction. With modifiers 0 and 1, elevation 1 points straight up, (0, 0, 1), and
        // elevation 0 with azimuth 0.25 gives (0, 1, 0).
        const float e = lower + (upper - lower) * (light->elevation * shadingPi * 0.5f);
        const float a = light->azimuth * shadingPi * 2.0f;
        light->direction = { std::cos(e) * std::cos(a), std::cos(e) * std::sin(a), std::sin(e) };

        light->preparedRed = colourByteFraction(light->lightColor, 8);
        light->preparedGreen = colourByteFraction(light->lightColor, 16);
        light->preparedBlue = colourByteFraction(light->lightColor, 24);
        light->preparedIntensity = colourByteFraction(light->lightColor, 0) * light->lightStrength;
        if (light->lightType == 0)
        {
            // Strength 0.75 leaves the colours as they are. The intensity already holds the
            // strength once, so it grows with the square: strength 1.5 doubles the colours but
            // gives alpha x 1.5 x 2 = 3 x alpha.
            const float boost = light->lightStrength / 0.75f;
            light->preparedRed *= boost;
            light->preparedGreen *= boost;
            light->preparedBlue *= boost;
            light->preparedIntensity *= boost;
        }
        else
        {
            light->preparedIntensity *= 0.7f;
        }
    }

    ambientIntensity = colourByteFraction(ambientLight, 0);
    ambientRed = ambientIntensity * colourByteFraction(ambientLight, 8);
    ambientGreen = ambientIntensity * colourByteFraction(ambientLight, 16);
    ambientBlue = ambientIntensity * colourByteFraction(ambientLight, 24);

    brightnessNormalisation = 1.0f;
    if (normalise)
    {
        uint8_t grey[4] = { 255, 64, 64, 64 };
        // Normalised, a positive depth of whatever size becomes (0, 0, 1), so it does not matter
        // that normalDepth is only updated further down.
        float normal[3] = { 0.0f, 0.0f, normalDepth * 0.5f };
        normalizeVector3(normal);
        shadeFlatPixel(grey, normal, material);
        // Only ambient and type 0 lights count here. A mean of 48 gives a factor of 64 / 48 =
        // 1.33, a mean of 80 gives 0.8.
        const int mean = ((int) grey[1] + (int) grey[2] + (int) grey[3]) / 3;
        // A set-up that leaves the grey black cannot be brightened to it.
        if (mean > 0)
            brightnessNormalisation = 64.0f / (float) mean;
    }

    if (! image.isValid())
        return;
    // A longer side of 2048 gives scale 2 and, at relief depth 1, a normalDepth of 0.1. A smaller
    // normalDepth tilts the normals more, so a higher relief depth looks steeper.
    imageScale = (float) std::max(image.width, image.height) / 1024.0f;
    // A relief depth of 0 (or one that is not a number) keeps the last depth.
    const float depth = 0.2f / imageScale / reliefDepth;
    if (std::isfinite(depth))
        normalDepth = depth;
    imageWidth = (float) image.width;
    imageHeight = (float) image.height;
}

void SxShading::shadeFlatPixel(uint8_t* pixel, const float* normal, const SxMaterial&) const noexcept
{
    if (pixel == nullptr || normal == nullptr)
        return;
    const float a = (float) pixel[0] / 255.0f, r = (float) pixel[1] / 255.0f, g = (float) pixel[2] / 255.0f,
                b = (float) pixel[3] / 255.0f;
    float red = r * ambientRed, green = g * ambientGreen, blue = b * ambientBlue, alpha = a * ambientIntensity;
    for (const SxLight* light : lights)
    {
        if (light->lightType != 0)
            continue;
        const auto& L = light->direction;
        const float d = normal[1] * L[1] + normal[0] * L[0] + normal[2] * L[2];
        if (d > 0.0f)
        {
            red += r * light->preparedRed * d;
            green += g * light->preparedGreen * d;
            blue += b * light->preparedBlue * d;
            alpha += a * light->preparedIntensity * d;
        }
    }
    mixPixelTowardColour(pixel,
                         packShadedColour(std::max(0.0f, a + alpha), std::max(0.0f, red), std::max(0.0f, green),
                                          std::max(0.0f, blue)),
                         1.0f);
}

const SxLight* SxShading::lightAt(float lightIndex) const noexcept
{
    if (lights.isEmpty())
        return nullptr;
    const float last = (float) (lights.size() - 1);
    // The comparison sends negative and not-a-number indices to 0, and the minimum comes before
    // the cast so that a huge value cannot overflow it. With three lights, 1.9 picks light 1 and 7
    // picks light 2.
    const int index = lightIndex > 0.0f ? (int) std::min(lightIndex, last) : 0;
    return lights.getUnchecked(index);
}

void SxShading::lightShadowOffset(float* offset, float distance, float lightIndex) const noexcept
{
    const SxLight* light = lightAt(lightIndex);
    if (offset == nullptr || light == nullptr)
        return;
    float t, a;
    shadingShadowRun(*light, t, a);
    offset[0] = std::cos(a) * t * distance - offset[0];
    offset[1] = std::sin(a) * t * distance - offset[1];
}

void SxShading::lightShadowOffsetReversed(float* offset, float distance, float lightIndex) const noexcept
{
    // The light is checked here too: with an empty list lightShadowOffset changes nothing, and the
    // negation below would still flip the caller's offset.
    if (offset == nullptr || lightAt(lightIndex) == nullptr)
        return;
    // x - term is exactly -(term - x).
    lightShadowOffset(offset, distance, lightIndex);
    offset[0] = -offset[0];
    offset[1] = -offset[1];
}
