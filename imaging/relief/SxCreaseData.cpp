#include "SxCreaseData.h"

#include "core/SxPropertySet.h"
#include "core/SxSegment.h"
#include "core/SxStoredNumber.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr int creaseNoiseOctaves = 7;
    constexpr int creaseSeedFactor = 33;
}

void SxCreaseData::saveToPropertySet(SxPropertySet& parent, const juce::String& key) const
{
    SxPropertySet set;
    set.setInt("mCreaseType", creaseType);
    set.setFloat("mDepth", finiteOrZero(depth));
    set.setFloat("mWidth", finiteOrZero(width));
    set.setInt("mWayup", wayUp);
    set.setFloat("mFrequency", finiteOrZero(frequency));
    set.setInt("mSeed", seed);
    set.setFloat("mUneven", finiteOrZero(unevenness));
    set.setFloat("mBumps", finiteOrZero(bumps));
    parent.setPropertySetValue(key, set);
}

void SxCreaseData::loadFromPropertySet(const SxPropertySet& parent, const juce::String& key)
{
    if (! parent.containsKey(key))
        return;
    const auto xml = SxPropertySet::parseXmlText(parent.getValue(key));
    if (xml == nullptr)
        return;

    SxPropertySet set;
    set.fromPlistXml(*xml);
    creaseType = set.readInt("mCreaseType", 0);
    depth = readStoredFloat(set, "mDepth");
    width = readStoredFloat(set, "mWidth");
    wayUp = set.readInt("mWayup", 0);
    frequency = readStoredFloat(set, "mFrequency");
    seed = set.readInt("mSeed", 0);
    unevenness = readStoredFloat(set, "mUneven");
    bumps = readStoredFloat(set, "mBumps");
}

void SxCreaseData::prepare(const SxSegment& segment, int seedBase)
{
    const float dx = segment.mPt2.x - segment.mPt1.x;
    const float dy = segment.mPt2.y - segment.mPt1.y;
    const double segmentLength = std::sqrt((double) dx * (double) dx + (double) dy * (double) dy);
    length = (float) segmentLength;
    inverseLength = (float) (1.0 / segmentLength);
    sign = wayUp != 0 ? 1.0f : -1.0f;

    const float normalLength = std::sqrt(dx * dx + dy * dy);
    normalX = -dy / normalLength;
    normalY = dx / normalLength;

    // Wrapped in 32 bits: a stored seed may be any integer.
    const auto noiseSeed = (uint32_t) seedBase + (uint32_t) creaseSeedFactor * (uint32_t) seed;
    noise.setSeed((int) noiseSeed);
    noise.setFrequency(frequency / 25.0f * 0.5f);
    noise.setOctaves(creaseNoiseOctaves);
}

int32_t SxCreaseData::prepareFoldOver(SxSegment& segment, int pictureWidth, int pictureHeight)
{
    const SxRect picture((float) 0, (float) 0, (float) (pictureWidth - 1), (float) (pictureHeight - 1));
    segment.extendToRect(picture);
    segment.updateDirection();
    prepare(segment, seed);

    const SxPoint farthest = segment.farthestBorderPoint(picture, 1.0f);
    const auto across = [&segment](float x, float y) {
        return ((double) y - segment.mPt1.y) * segment.unitX - ((double) x - segment.mPt1.x) * segment.unitY;
    };
    if (across(farthest.x, farthest.y) > 0.0)
    {
        std::swap(segment.mPt1, segment.mPt2);
        segment.updateDirection();
    }

    float reach = 0.0f;
    for (int y = 0; y <= pictureHeight - 2; ++y)
        for (int x = 0; x <= pictureWidth - 2; ++x)
        {
            const double a = segment.unitX * ((double) x - segment.mPt1.x) + segment.unitY * ((double) y - segment.mPt1.y);
            if (across((float) x, (float) y) <= 0.0 && a >= 0.0 && a < (double) length)
                reach = std::max(reach, segment.distanceToPoint(SxPoint((float) x, (float) y)));
        }
    return (int32_t) reach;
}
