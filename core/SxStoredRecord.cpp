/*
 * Turns nested property sets, packed colours and single numbers into stored entries and back. The
 * table templates in the header call the colour and number functions here for each matching row.
 */
#include "core/SxStoredRecord.h"

#include "core/SxStoredNumber.h"

#include <cmath>

namespace
{
    const juce::String colourSuffixes[] = { ".red", ".green", ".blue", ".alpha" };
    // Runs parallel to colourSuffixes, so both must keep the same order.
    constexpr int colourShifts[] = { 8, 16, 24, 0 };

    // A stored component is truncated toward zero and its low 8 bits kept
    // (256 reads as 0, 255.9 as 255).
    uint8_t componentFromStored(double stored) noexcept
    {
        const float v = (float) stored;
        if (! std::isfinite(v))
            return 0;
        const double whole = std::trunc((double) v);
        // fmod brings the value within 256 of zero before the cast, so a huge float cannot
        // overflow the integer. The mask then wraps negatives: -1 reads as 255.
        return (uint8_t) ((long long) std::fmod(whole, 256.0) & 0xff);
    }
}

bool readNestedPropertySet(SxPropertySet& nested, const SxPropertySet& parent, const juce::String& key)
{
    if (! parent.containsKey(key))
        return false;
    const auto xml = SxPropertySet::parseXmlText(parent.getValue(key));
    if (xml == nullptr)
        return false;
    nested.fromPlistXml(*xml);
    return true;
}

void saveColourComponents(SxPropertySet& set, const juce::String& key, uint32_t colour)
{
    // For 0x11223344 this stores red 51, green 34, blue 17 and alpha 68.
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

namespace sxStoredRecordDetail
{
    void saveNumber(SxPropertySet& set, const char* key, SxStoredType type, float value)
    {
        set.setFloat(key, type == SxStoredType::finiteNumber ? finiteOrZero(value) : value);
    }

    float loadNumber(const SxPropertySet& set, const char* key, SxStoredType type, double whenMissing)
    {
        // whenMissing is ignored for this type, which reads 0 instead.
        if (type == SxStoredType::finiteNumber)
            return readStoredFloat(set, key);
        return (float) set.readNumber(key, whenMissing);
    }
}
