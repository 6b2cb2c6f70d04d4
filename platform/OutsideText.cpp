#include "OutsideText.h"

#include <cstdlib>
#include <cstring>
#include <limits>

std::optional<juce::String> OutsideText::fromCString(const char* text)
{
    if (text == nullptr || ! juce::CharPointer_UTF8::isValidString(text, std::numeric_limits<int>::max()))
        return std::nullopt;
    // The framework's check lets an overlong NUL ("\xc0\x80") through, which
    // its string code then counts as the end while copying on past it: the
    // characters must take exactly the bytes they are written in.
    if (juce::CharPointer_UTF8::getBytesRequiredFor(juce::CharPointer_UTF8(text)) != std::strlen(text))
        return std::nullopt;
    return juce::String::fromUTF8(text);
}

std::optional<juce::String> OutsideText::environmentValue(const char* name) { return fromCString(std::getenv(name)); }

bool OutsideText::isRootedPath(const juce::String& path)
{
    if (! path.startsWithChar('/'))
        return false;
    // The framework drops each ".." with the name before it, the root's empty
    // one too: it reads "/../~" as "~" and "/../x" as a path in the working
    // folder. Empty names count as names there.
    int namesBelowRoot = 0;
    for (const auto& name : juce::StringArray::fromTokens(path.substring(1), "/", {}))
    {
        if (name == "..")
        {
            if (namesBelowRoot == 0)
                return false;
            --namesBelowRoot;
        }
        else if (name != ".")
            ++namesBelowRoot;
    }
    return true;
}
