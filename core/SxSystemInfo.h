#pragma once

#include <juce_core/juce_core.h>

// The operating system's own name: PRETTY_NAME of /etc/os-release, else
// uname's system name and release; never empty.
juce::String getSxOperatingSystemName();
// The name from an os-release text; empty when it has no PRETTY_NAME.
juce::String prettyNameFromOsRelease(const juce::String& osReleaseText);

// The core library's banner.
juce::String getSxCoreBanner();
