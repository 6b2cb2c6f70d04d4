#include "SxUtilities.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

juce::String stripClassPrefix(const juce::String& typeName)
{
    return typeName.replace("class ", "", true);
}

juce::String getRuntimeClassName(const std::type_info& type)
{
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);

    const juce::String name = (status == 0 && demangled != nullptr) ? juce::String::fromUTF8(demangled.get())
                                                                   : juce::String::fromUTF8(type.name());
    return stripClassPrefix(name);
}
