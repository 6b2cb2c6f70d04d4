#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Environment values as text. A value is bytes from outside: one that is not
// well-formed UTF-8 is taken as unset, since it names nothing the program's
// paths can hold, and the framework's string code reads past the end of such
// text (its own environment and home-folder readers take the bytes unchecked).
namespace EnvironmentText
{
    // The variable's value; none when it is unset or not UTF-8.
    std::optional<juce::String> valueOf(const char* name);

    // The text of a C string from outside (a password database entry, a
    // value read elsewhere); none for a null pointer or bytes that are not
    // UTF-8.
    std::optional<juce::String> fromCString(const char* text);
}
