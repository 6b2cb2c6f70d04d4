#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <functional>

// The key/value block of the settings files ("PROP", "CPRP") and of the
// preset and project containers ("VER3", "VER2"): a little-endian 32-bit
// count, then that many pairs of NUL-terminated UTF-8 key and value. The
// bytes are untrusted: text is read as SxUntrustedText reads it.
namespace SxPropertyPairs
{
    using PairReceiver = std::function<void(const juce::String& key, const juce::String& value)>;

    // Hands each complete pair with a non-empty key to receive, in order, and
    // stops at the first pair that is not complete (or after count pairs): a
    // block cut by a crash gives the pairs before the cut, never a shortened
    // value. Fewer than four bytes give none.
    void readComplete(const char* data, size_t size, const PairReceiver& receive);
}
