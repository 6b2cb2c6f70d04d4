/*
 * Finds a display name for the operating system by trying two os-release files in turn, then
 * uname, then a fixed word, and supplies the core's banner text.
 */
#include "core/SxSystemInfo.h"

#include <sys/utsname.h>

juce::String prettyNameFromOsRelease(const juce::String& osReleaseText)
{
    juce::StringArray lines;
    lines.addLines(osReleaseText);
    for (const auto& line : lines)
    {
        if (! line.startsWith("PRETTY_NAME="))
            continue;
        auto value = line.fromFirstOccurrenceOf("=", false, false).trim();
        // An opening quote is removed together with the last character, so "Some OS" in quotes
        // becomes Some OS. The length test leaves a lone quote as it is.
        if (value.length() >= 2 && (value.startsWithChar('"') || value.startsWithChar('\'')))
            value = value.substring(1, value.length() - 1);
        return value.trim();
    }
    return {};
}

juce::String getSxOperatingSystemName()
{
    for (const char* path : { "/etc/os-release", "/usr/lib/os-release" })
    {
        const juce::File file(path);
        // os-release files are a few hundred bytes; refuse anything odd.
        if (file.existsAsFile() && file.getSize() < 65536)
        {
            const auto name = prettyNameFromOsRelease(file.loadFileAsString());
            // A file without a usable name falls through to the next source.
            if (name.isNotEmpty())
                return name;
        }
    }

    struct utsname system {};
    if (uname(&system) == 0)
        return (juce::String(system.sysname) + " " + juce::String(system.release)).trim();
    return "Linux";
}

juce::String getSxCoreBanner()
{
    return "KORV_CORE image core of Tessaryn Art v3.0.0";
}
