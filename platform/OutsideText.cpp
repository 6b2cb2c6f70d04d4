#include "OutsideText.h"

#include <cstdlib>
#include <limits>

std::optional<juce::String> OutsideText::fromCString(const char* text)
{
    if (text == nullptr || ! juce::CharPointer_UTF8::isValidString(text, std::numeric_limits<int>::max()))
        return std::nullopt;
    return juce::String::fromUTF8(text);
}

std::optional<juce::String> OutsideText::environmentValue(const char* name) { return fromCString(std::getenv(name)); }

bool OutsideText::isRootedPath(const juce::String& path) { return path.startsWithChar('/'); }
