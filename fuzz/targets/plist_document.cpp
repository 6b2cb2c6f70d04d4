// Property-list documents read from text, then every accessor.
#include "fuzz/FuzzTarget.h"

#include "core/SxPlistDocument.h"

SX_FUZZ_TARGET(plist_document)
{
    SxFuzz::initialiseOnce();
    SxPlistDocument document;
    document.loadFromText(juce::String::fromUTF8(reinterpret_cast<const char*>(data), (int) size));
    const int count = document.getRoot().getNumChildElements();
    for (int i = 0; i < count && i < 64; ++i)
    {
        document.getStringAt(i);
        document.getIntegerAt(i);
        document.getFloatAt(i);
        document.getBoolAt(i);
    }
    document.getString("key");
    document.getBool("key");
    return 0;
}
