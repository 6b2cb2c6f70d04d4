#pragma once

#include <juce_core/juce_core.h>

// The "crashDumpNames" value of the shared crash settings: the names of the
// dumps already offered. We write each name followed by "|"; the publisher's
// other programs join theirs without separators, so the value may hold both.
// A name is known when one of its occurrences is our entry (it starts the
// value or follows a "|", and a "|" follows it) or is not followed by "|"
// (the other programs' text, which is only ever searched for a substring).
// Their substring test still finds every name we add.
namespace SxCrashDumpNames
{
    bool isKnown(const juce::String& storedNames, const juce::String& name);
    // The value with the name added as our entry, in front of the others.
    juce::String withName(const juce::String& storedNames, const juce::String& name);

    constexpr juce::juce_wchar separator = '|';
}
