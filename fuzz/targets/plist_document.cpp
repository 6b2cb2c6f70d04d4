// Property-list documents read from text, then every accessor.
#include "fuzz/FuzzTarget.h"

#include "core/SxPlistDocument.h"
#include "core/SxUntrustedText.h"

SX_FUZZ_TARGET(plist_document)
{
    SxFuzz::initialiseOnce();
    SxPlistDocument document;
    // No outcome is checked here, so the accessors below run whatever the text held.
    document.loadFromText(SxUntrustedText::fromBytes(data, size));
    const int count = document.getRoot().getNumChildElements();
    // The cap bounds the work for one input: a root with 1000 children has indices 0 to 63 read.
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
