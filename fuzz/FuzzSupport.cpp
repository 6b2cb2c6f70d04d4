/*
 * Keeps the fuzz entries by name and prepares the process they run in. SxFuzzRegistration objects
 * fill the map while static objects are built, and the lookups read it afterwards.
 * initialiseOnce() points the environment at the scratch folder before it starts the message
 * manager, and writeScratchFile() puts inputs into that same folder, which is removed when the
 * process exits normally.
 */
#include "fuzz/FuzzTarget.h"

#include "core/SxPixelLimit.h"

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <map>
#include <unistd.h>

namespace
{
    std::map<juce::String, SxFuzzEntry>& registry()
    {
        // A local static is built on first use, so registrations from other source files find a
        // ready map whatever order their static objects are built in.
        static std::map<juce::String, SxFuzzEntry> entries;
        return entries;
    }

    juce::File makeScratchFolder()
    {
        auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                          .getChildFile("sx-fuzz-" + juce::String((int) ::getpid()));
        // A run that crashed leaves its folder behind, and process ids come round again, so old
        // contents are cleared first.
        folder.deleteRecursively();
        folder.createDirectory();
        return folder;
    }

    struct ScratchFolderRemover
    {
        juce::File folder;
        ~ScratchFolderRemover() { folder.deleteRecursively(); }
    };
}

SxFuzzRegistration::SxFuzzRegistration(const char* name, SxFuzzEntry entry) { registry()[name] = entry; }

SxFuzzEntry findFuzzEntry(const juce::String& name)
{
    const auto found = registry().find(name);
    return found != registry().end() ? found->second : nullptr;
}

SxFuzzEntry findFuzzEntryNamed(const char* name) { return findFuzzEntry(juce::String::fromUTF8(name)); }

juce::StringArray getFuzzTargetNames()
{
    juce::StringArray names;
    for (const auto& entry : registry())
        names.add(entry.first);
    return names;
}

namespace SxFuzz
{
    juce::File getScratchFolder()
    {
        static ScratchFolderRemover scratch { makeScratchFolder() };
        return scratch.folder;
    }

    void initialiseOnce()
    {
        // Initialising the static runs the lambda once; later calls, one per input, only pass the
        // check.
        static const bool done = []
        {
            const auto folder = getScratchFolder();
            const auto home = folder.getChildFile("home");
            home.getChildFile(".config").createDirectory();
            const auto runtime = folder.getChildFile("runtime");
            runtime.createDirectory();
            runtime.setExecutePermission(true);
            ::setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
            ::setenv("XDG_CONFIG_HOME", home.getChildFile(".config").getFullPathName().toRawUTF8(), 1);
            ::setenv("XDG_RUNTIME_DIR", runtime.getFullPathName().toRawUTF8(), 1);
            // No reader needs a display: without these the framework would
            // connect to whatever X server the shell happens to name.
            ::unsetenv("DISPLAY");
            ::unsetenv("WAYLAND_DISPLAY");
            juce::MessageManager::getInstance();
            SxPixelLimit::setMaxPixels(fuzzPixelLimit);
            return true;
        }();
        juce::ignoreUnused(done);
    }

    juce::File writeScratchFile(const juce::String& fileName, const uint8_t* data, size_t size)
    {
        const auto file = getScratchFolder().getChildFile(fileName);
        file.replaceWithData(data, size);
        return file;
    }
}
