#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Text the system hands over from outside: environment values, the password
// database's entries, link targets and resolved paths. Such bytes need not be
// UTF-8 (a folder named in another encoding), and the framework's string code
// reads past the end of text that is not, so these are taken only when
// well-formed; a value that is not counts as missing. (The framework's own
// readers of the environment and the home folder take the bytes unchecked.)
namespace OutsideText
{
    // The variable's value; none when it is unset or not UTF-8.
    std::optional<juce::String> environmentValue(const char* name);

    // The C string as text; none for a null pointer or bytes that are not UTF-8.
    std::optional<juce::String> fromCString(const char* text);

    // Whether the text is a path from the root ("/...") whose ".." stay below
    // the root. A value from outside is never "~"-expanded by the system, and
    // the framework takes a path that starts with "~" (or comes to, once its
    // ".." are taken out) as absolute and reads $HOME again for it, with no
    // end when $HOME itself is such a path.
    bool isRootedPath(const juce::String& path);
}
