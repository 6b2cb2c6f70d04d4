/*
 * Stores and reloads a crease's parameters, and turns them together with a segment into the
 * working values and seeded noise a renderer needs. Saving and loading walk one shared field
 * table, so the two cannot drift apart. prepareFoldOver settles the segment first, then calls
 * prepare on it, then measures the flap with the length prepare left behind.
 */
#include "SxCreaseData.h"

#include "core/SxPropertySet.h"
#include "core/SxSegment.h"
#include "core/SxStoredRecord.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr int creaseNoiseOctaves = 7;
    constexpr int creaseSeedFactor = 33;

    // Saved in this order; a missing key reads 0.
    constexpr SxStoredField<SxCreaseData> creaseFields[] = {
        storedInteger("mCreaseType", &SxCreaseData::creaseType),
        storedFiniteNumber("mDepth", &SxCreaseData::depth),
        storedFiniteNumber("mWidth", &SxCreaseData::width),
        storedInteger("mWayup", &SxCreaseData::wayUp),
        storedFiniteNumber("mFrequency", &SxCreaseData::frequency),
        storedInteger("mSeed", &SxCreaseData::seed),
        storedFiniteNumber("mUneven", &SxCreaseData::unevenness),
        storedFiniteNumber("mBumps", &SxCreaseData::bumps),
    };
}

void SxCreaseData::saveToPropertySet(SxPropertySet& parent, const juce::String& key) const
{
    SxPropertySet set;
    saveStoredFields(set, *this, creaseFields);
    parent.setPropertySetValue(key, set);
}

void SxCreaseData::loadFromPropertySet(const SxPropertySet& parent, const juce::String& key)
{
    SxPropertySet set;
    if (readNestedPropertySet(set, parent, key))
        loadStoredFields(*this, set, creaseFields);
}

void SxCreaseData::prepare(const SxSegment& segment, int seedBase)
{
    const float dx = segment.mPt2.x - segment.mPt1.x;
    const float dy = segment.mPt2.y - segment.mPt1.y;
    const double segmentLength = std::sqrt((double) dx * (double) dx + (double) dy * (double) dy);
    length = (float) segmentLength;
    // The end points must differ, since the length is a divisor here and in the normal below.
    inverseLength = (float) (1.0 / segmentLength);
    sign = wayUp != 0 ? 1.0f : -1.0f;

    const float normalLength = std::sqrt(dx * dx + dy * dy);
    normalX = -dy / normalLength;
    normalY = dx / normalLength;

    // Wrapped in 32 bits: a stored seed may be any integer.
    const auto noiseSeed = (uint32_t) seedBase + (uint32_t) creaseSeedFactor * (uint32_t) seed;
    // With the default seed 5 passed as seedBase as well, this is 5 + 33 x 5 = 170.
    noise.setSeed((int) noiseSeed);
    noise.setFrequency(frequency / 25.0f * 0.5f);
    noise.setOctaves(creaseNoiseOctaves);
}

int32_t SxCreaseData::prepareFoldOver(SxSegment& segment, int pictureWidth, int pictureHeight)
{
    const SxRect picture((float) 0, (float) 0, (float) (pictureWidth - 1), (float) (pictureHeight - 1));
    // Stretching comes first: direction and length both follow from the end points.
    segment.extendToRect(picture);
    segment.updateDirection();
    prepare(segment, seed);

    const SxPoint farthest = segment.farthestBorderPoint(picture, 1.0f);
    const auto across = [&segment](float x, float y) {
        return ((double) y - segment.mPt1.y) * segment.unitX - ((double) x - segment.mPt1.x) * segment.unitY;
    };
    if (across(farthest.x, farthest.y) > 0.0)
    {
        // Swapping the ends reverses the direction and so the sign of across, which reads the
        // segment by reference; the length stays as prepared.
        std::swap(segment.mPt1, segment.mPt2);
        segment.updateDirection();
    }

    float reach = 0.0f;
    for (int y = 0; y <= pictureHeight - 2; ++y)
        for (int x = 0; x <= pictureWidth - 2; ++x)
        {
            // Position along the segment in pixels from its first point; the span includes that
            // end and leaves out the other. Without a qualifying pixel the answer is 0.
            const double a = segment.unitX * ((double) x - segment.mPt1.x) + segment.unitY * ((double) y - segment.mPt1.y);
            if (across((float) x, (float) y) <= 0.0 && a >= 0.0 && a < (double) length)
                reach = std::max(reach, segment.distanceToPoint(SxPoint((float) x, (float) y)));
        }
    return (int32_t) reach;
}
