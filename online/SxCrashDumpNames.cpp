#include "online/SxCrashDumpNames.h"

bool SxCrashDumpNames::isKnown(const juce::String& storedNames, const juce::String& name)
{
    if (name.isEmpty())
        return true;
    for (int at = storedNames.indexOf(name); at >= 0; at = storedNames.indexOf(at + 1, name))
    {
        const auto end = at + name.length();
        const bool separatorFollows = end < storedNames.length() && storedNames[end] == separator;
        if (! separatorFollows)
            return true;
        if (at == 0 || storedNames[at - 1] == separator)
            return true;
    }
    return false;
}

juce::String SxCrashDumpNames::withName(const juce::String& storedNames, const juce::String& name)
{
    // In front: a separator after the other programs' last name would make
    // it look like a name cut out of one of ours.
    return name + juce::String::charToString(separator) + storedNames;
}
