#pragma once

#include <juce_core/juce_core.h>

#include <typeinfo>

// Removes every "Class " (any case) from a run-time type name.
juce::String stripClassPrefix(const juce::String& typeName);

// The bare class name of a run-time type, as saved data stores it
// ("TessarynEffect"): demangled, "Class " removed.
juce::String getRuntimeClassName(const std::type_info& type);

template <typename T>
juce::String getRuntimeClassName(const T& object)
{
    return getRuntimeClassName(typeid(object));
}
