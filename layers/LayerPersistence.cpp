/*
 * Stores nested property sets as plist XML text inside a parent set, finds which numbered keys a
 * saved set holds, and spells the keys of a layer stack. The key builders append a plain decimal
 * index to a fixed prefix, and findStoredIndices recognises exactly that spelling when it
 * searches.
 */
#include "LayerPersistence.h"

#include "core/SxUntrustedText.h"

#include <algorithm>

namespace
{
    // Decimal digits without a leading zero ("0" itself allowed), as the
    // writers produce them, short enough for an int.
    bool isWrittenIndex(const juce::String& text)
    {
        if (text.isEmpty() || text.length() > 9 || ! text.containsOnly("0123456789"))
            return false;
        // "007" is refused, so no two keys can stand for the same index.
        return text == "0" || text[0] != '0';
    }
}

SxPropertySet readChildSetFromText(const juce::PropertySet& parent, const juce::String& key)
{
    SxPropertySet child;
    const auto text = parent.getValue(key, {});
    if (text.isEmpty())
        return child;

    if (auto xml = SxPropertySet::parseXmlText(text))
        child.fromPlistXml(*xml);
    return child;
}

void writeChildSetAsText(const SxPropertySet& child, juce::PropertySet& parent, const juce::String& key)
{
    // The parent keeps the text and not the element, which may therefore go when this returns.
    auto xml = child.toPlistXml(key);
    parent.setValue(key, xml.get());
}

juce::Array<int> findStoredIndices(const juce::PropertySet& set, const juce::String& prefix,
                                   int storedCount, int firstIndex)
{
    juce::Array<int> indices;
    if (storedCount <= 0)
        return indices;

    // Summed in 64 bits: firstIndex 1 with a count of 2147483647 ends at 2147483648, beyond an
    // int.
    const juce::int64 end = (juce::int64) firstIndex + storedCount;
    juce::StringArray keys;
    {
        // The lock covers just the copying of the keys; the loop below works on the copy.
        const juce::ScopedLock lock(set.getLock());
        keys = const_cast<juce::PropertySet&>(set).getAllProperties().getAllKeys();
    }

    // With prefix "ClassName", firstIndex 0 and a count of 3, the keys ClassName2, ClassName0,
    // ClassName7 and ClassName02 give 0 and 2.
    for (const auto& key : keys)
    {
        if (! key.startsWith(prefix))
            continue;
        const auto number = key.substring(prefix.length());
        if (! isWrittenIndex(number))
            continue;
        const int index = SxUntrustedText::readInt(number);
        if (index >= firstIndex && index < end)
            indices.addIfNotAlreadyThere(index);
    }

    std::sort(indices.begin(), indices.end());
    return indices;
}

namespace LayerStackKeys
{
    juce::String className(int index) { return "ClassName" + juce::String(index); }
    juce::String effectDictionary(int index) { return "EffectDictionary" + juce::String(index); }
    juce::String subLayerCount(int index) { return "SubLayerCount" + juce::String(index); }
    // The closing "Sub" keeps parents apart in a prefix search: "SubLayerClassName1Sub" does not
    // match "SubLayerClassName12Sub0".
    juce::String subLayerPrefix(int index) { return "SubLayerClassName" + juce::String(index) + "Sub"; }

    juce::String subLayerClassName(int index, int subIndex)
    {
        return subLayerPrefix(index) + juce::String(subIndex);
    }

    juce::String subLayerEffectDictionary(int index, int subIndex)
    {
        return "SubLayerEffectDictionary" + juce::String(index) + "Sub" + juce::String(subIndex);
    }
}
