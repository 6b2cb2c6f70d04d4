// Stored crease records: the bytes as the plist text of one record, then what
// the crease renderers do with it (prepare it for a segment, save it again),
// and what the crease tool relies on: a saved record loads back equal.
#include "fuzz/FuzzTarget.h"

#include "core/SxPropertySet.h"
#include "core/SxSegment.h"
#include "core/SxUntrustedText.h"
#include "imaging/relief/SxCreaseData.h"

namespace
{
    // The stored form keeps six significant digits of a float, so equal
    // means: the same integers, and the same text when saved again.
    bool loadsBackEqual(const SxCreaseData& saved, const SxPropertySet& parent, const juce::String& key)
    {
        SxCreaseData reloaded;
        reloaded.creaseType = -7;
        reloaded.depth = -1.0f;
        reloaded.loadFromPropertySet(parent, key);
        SxPropertySet again;
        reloaded.saveToPropertySet(again, key);
        return reloaded.creaseType == saved.creaseType && reloaded.wayUp == saved.wayUp
               && reloaded.seed == saved.seed && again.getValue(key) == parent.getValue(key);
    }
}

SX_FUZZ_TARGET(crease_data)
{
    SxFuzz::initialiseOnce();
    SxPropertySet parent;
    parent.setString("value", SxUntrustedText::fromBytes(data, size));

    SxCreaseData crease;
    crease.loadFromPropertySet(parent, "value");
    crease.prepare(SxSegment(SxPoint(3.0f, 4.0f), SxPoint(40.0f, 25.0f)), crease.seed);
    (void) crease.noise.evaluate(12.5f, 7.25f);

    const SxCreaseData copy(crease);
    copy.saveToPropertySet(parent, "crease");

    // Whatever was read saves whole and reads back as saved.
    if (! loadsBackEqual(copy, parent, "crease"))
        __builtin_trap();
    return 0;
}
