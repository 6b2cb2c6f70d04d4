#include "SxHandTintStroke.h"

#include "core/SxPropertySet.h"
#include "core/SxStoredNumber.h"
#include "core/SxUntrustedText.h"
#include "imaging/strokes/SxStoredCount.h"

#include <algorithm>

namespace handTintStrokeDetail
{
    constexpr int64_t bytesPerStoredDiameter = 4;

    struct MaskColourKey
    {
        const char* suffix;
        int shift;
    };

    constexpr MaskColourKey maskColourKeys[] = {
        { ".red", 8 }, { ".green", 16 }, { ".blue", 24 }, { ".alpha", 0 }
    };

    const juce::String maskColourPrefix = "colorMaskColor";

    void writeMaskColours(SxPropertySet& child, const std::vector<uint32_t>& colours)
    {
        child.setInt("count", (int) colours.size());
        for (size_t i = 0; i < colours.size(); ++i)
            for (const MaskColourKey& k : maskColourKeys)
                child.setInt(maskColourPrefix + juce::String((int64_t) i) + k.suffix,
                             (int) ((colours[i] >> k.shift) & 0xffu));
    }

    void readMaskColours(SxPropertySet& child, std::vector<uint32_t>& colours)
    {
        colours.clear();
        const int64_t count = storedCountHeldToKeys(child, "count");
        for (int64_t i = 0; i < count; ++i)
        {
            uint32_t colour = 0;
            for (const MaskColourKey& k : maskColourKeys)
                colour |= ((uint32_t) child.readInt(maskColourPrefix + juce::String(i) + k.suffix, 0) & 0xffu) << k.shift;
            colours.push_back(colour);
        }
    }

    juce::String diameterBlockText(const std::vector<float>& diameters)
    {
        juce::MemoryOutputStream out;
        out.writeInt((int) diameters.size());
        for (float d : diameters)
            out.writeFloat(d);
        out.writeRepeatedByte(0, diameters.size() * (size_t) bytesPerStoredDiameter);
        return out.getMemoryBlock().toBase64Encoding();
    }

    // The diameters the block holds, no more than its count and its length allow.
    void readDiameterBlock(const juce::String& text, std::vector<float>& diameters)
    {
        juce::MemoryBlock block;
        if (! SxUntrustedText::readMemoryBlock(text, block))
            return;
        juce::MemoryInputStream in(block, false);
        const int stored = in.readInt();
        const int64_t count = stored <= 0 ? 0 : std::min<int64_t>(stored, in.getNumBytesRemaining() / bytesPerStoredDiameter);
        diameters.reserve((size_t) count);
        for (int64_t i = 0; i < count; ++i)
            diameters.push_back(in.readFloat());
    }
}

float SxHandTintStroke::rescale(const SxPoint& newSize, const SxPoint& oldSize)
{
    if (oldSize.x == 0.0f || oldSize.y == 0.0f)
        return diameter;
    const float widthRatio = newSize.x / oldSize.x;
    for (float& d : pointDiameters)
        d *= widthRatio;
    return SxStroke::rescale(newSize, oldSize);
}

void SxHandTintStroke::writeToPropertySet(SxPropertySet& set, const juce::String& key) const
{
    using namespace handTintStrokeDetail;
    SxStroke::saveToPropertySet(set, key);
    auto child = SxPropertySet::parseXmlText(set.getValue(key));
    SxPropertySet extended;
    extended.fromPlistXml(*child);
    writeMaskColours(extended, colourMaskColours);
    extended.setFloat("hueVariance", hueVariance);
    extended.setString("brushDiameterList", diameterBlockText(pointDiameters));
    set.setPropertySetValue(key, extended);
}

void SxHandTintStroke::readFromPropertySet(const SxPropertySet& set, const juce::String& key)
{
    using namespace handTintStrokeDetail;
    const auto xml = SxPropertySet::parseXmlText(set.getValue(key));
    if (xml == nullptr)
        return;
    SxStroke::loadFromPropertySet(set, key);
    SxPropertySet child;
    child.fromPlistXml(*xml);
    hueVariance = readStoredFloatOr(child, "hueVariance", 0.0f);
    readMaskColours(child, colourMaskColours);

    pointDiameters.clear();
    const juce::String diameterText = child.getValue("brushDiameterList");
    if (diameterText.isNotEmpty())
        readDiameterBlock(diameterText, pointDiameters);
    else
        pointDiameters.assign(points.size(), diameter);
}
