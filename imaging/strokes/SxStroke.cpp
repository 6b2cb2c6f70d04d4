/*
 * Holds the stroke's resizing and storage, and the list operations that reorder strokes or
 * recolour them from an image. Saving and loading go through one table of channel keys and shifts,
 * so the packed colour is taken apart and rebuilt the same way.
 */
#include "SxStroke.h"

#include "core/SxImageRgbaBytes.h"
#include "core/SxPropertySet.h"
#include "core/SxStoredNumber.h"
#include "imaging/maths/SxSharedRandom.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
    constexpr float storedDiameterDefault = 50.0f;

    struct StrokeColourKey
    {
        const char* key;
        int shift;
    };

    constexpr StrokeColourKey strokeColourKeys[] = {
        { "mColor.red", 8 }, { "mColor.green", 16 }, { "mColor.blue", 24 }, { "mColor.alpha", 0 }
    };

    int clampedPixelIndex(float v, int size) noexcept
    {
        // Clamping while still a float keeps huge coordinates out of the int conversion. The
        // caller has to rule out NaN and an empty image first.
        return (int) std::clamp(std::trunc(v), 0.0f, (float) (size - 1));
    }
}

SxStroke::SxStroke(SxPointList pathPoints, uint32_t packedColour, float strokeOpacity)
    : points(std::move(pathPoints)), colour(packedColour), opacity(strokeOpacity)
{
}

float SxStroke::rescale(const SxPoint& newSize, const SxPoint& oldSize)
{
    if (oldSize.x == 0.0f || oldSize.y == 0.0f)
        return diameter;
    for (SxPoint& p : points)
        mapPointBetweenSizes(p, newSize, oldSize, SxFitMode::stretch);
    // From 100 x 50 to 200 x 50, x doubles, y stays and a diameter of 10 becomes 20.
    diameter *= newSize.x / oldSize.x;
    return diameter;
}

void SxStroke::saveToPropertySet(SxPropertySet& set, const juce::String& key) const
{
    SxPropertySet child;
    writePointList(points, child, "mLine");
    for (const StrokeColourKey& c : strokeColourKeys)
        child.setInt(c.key, (int) ((colour >> c.shift) & 0xffu));
    child.setFloat("mOpacity", opacity);
    child.setFloat("mDiameter", diameter);
    child.setFloat("mSoftness", softness);
    child.setInt("strokeStyle", strokeStyle);
    set.setPropertySetValue(key, child);
}

void SxStroke::loadFromPropertySet(const SxPropertySet& set, const juce::String& key)
{
    const auto xml = SxPropertySet::parseXmlText(set.getValue(key));
    if (xml == nullptr)
        return;
    SxPropertySet child;
    child.fromPlistXml(*xml);

    readPointList(points, child, "mLine");
    const SxStroke defaults;
    // The channels are ORed in, so the colour has to start from zero.
    colour = 0;
    for (const StrokeColourKey& c : strokeColourKeys)
        colour |= ((uint32_t) child.readInt(c.key, 255) & 0xffu) << c.shift;
    opacity = readStoredFloatOr(child, "mOpacity", defaults.opacity);
    diameter = readStoredFloatOr(child, "mDiameter", storedDiameterDefault);
    softness = readStoredFloatOr(child, "mSoftness", defaults.softness);
    strokeStyle = child.readInt("strokeStyle", defaults.strokeStyle);
}

int shuffleStrokes(SxStrokeList& strokes, int32_t seed)
{
    // Seeding comes before the size check, so even a list too short to shuffle restarts the shared
    // generator.
    seedSharedRandom(seed);
    const int n = (int) strokes.size();
    if (n < 2)
        return 0;
    int swaps = 0;
    for (int j = 0; j <= n - 2; ++j)
    {
        // With n = 4, r below 0.5 gives partner 0, r from 0.5 gives 1 and r from 0.75 gives 2. A
        // stroke may draw itself, which still counts as a swap.
        const float k = sharedRandomFloat() * (float) n - 1.0f;
        const int partner = std::max((int) k, 0);
        std::swap(strokes[(size_t) j], strokes[(size_t) partner]);
        ++swaps;
    }
    return swaps;
}

void pickStrokeColoursFromImage(const SxImageRgbaBytes& image, SxStrokeList& strokes)
{
    if (! image.isValid())
        return;
    for (SxStroke& stroke : strokes)
    {
        if (stroke.points.empty())
            continue;
        // Five points give index 2, and so do four.
        const size_t middle = (size_t) ((float) stroke.points.size() * 0.5f);
        const SxPoint& p = stroke.points[std::min(middle, stroke.points.size() - 1)];
        if (std::isnan(p.x) || std::isnan(p.y))
            continue;
        stroke.colour = image.getPixel(clampedPixelIndex(p.x, image.width), clampedPixelIndex(p.y, image.height));
    }
}
