#pragma once

// What the benchmarks that build the program's components share: the
// framework, a home of their own, a wall clock and a paint loop. Header only:
// every benchmark .cpp is its own program.

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <cstdlib>
#include <sys/stat.h>

namespace bench
{
    using Clock = std::chrono::steady_clock;

    inline double secondsSince(Clock::time_point start)
    {
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

    // Started on first use and never shut down. A static initialiser would
    // shut the framework down at exit, after the framework's own shutdown
    // list (first used later, by the desktop that components and mouse events
    // make) was already destroyed, and crash.
    inline void ensureFramework()
    {
        static auto* framework = new juce::ScopedJuceInitialiser_GUI();
        juce::ignoreUnused(framework);
    }

    // The program reads and writes its settings under HOME: keep them out of
    // the user's own. HOME becomes the folder (made when missing) and
    // XDG_CONFIG_HOME its child configName.
    inline void useHome(const juce::File& home, const char* configName)
    {
        home.getChildFile(configName).createDirectory();
        ::setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
        ::setenv("XDG_CONFIG_HOME", home.getChildFile(configName).getFullPathName().toRawUTF8(), 1);
    }

    // A fixed folder of that name in the temporary folder as the home.
    inline void usePrivateHome(const char* folderName)
    {
        useHome(juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile(folderName), ".config");
    }

    // The program runs once per runtime folder: a fresh 0700 "runtime" folder
    // in home as XDG_RUNTIME_DIR keeps it apart from a running copy.
    inline void usePrivateRuntime(const juce::File& home)
    {
        const auto runtime = home.getChildFile("runtime");
        runtime.createDirectory();
        ::chmod(runtime.getFullPathName().toRawUTF8(), 0700);
        ::setenv("XDG_RUNTIME_DIR", runtime.getFullPathName().toRawUTF8(), 1);
    }

    // Whether a home has a runtime folder of its own (see usePrivateRuntime).
    enum class RuntimeFolder
    {
        inherited,
        own
    };

    // A fresh folder in the temporary folder as the home (see useHome),
    // removed with all it holds when this goes.
    class TemporaryHome
    {
    public:
        TemporaryHome(const char* prefix, const char* configName, RuntimeFolder runtime = RuntimeFolder::inherited)
            : folder(juce::File::createTempFile(prefix))
        {
            useHome(folder, configName);
            if (runtime == RuntimeFolder::own)
                usePrivateRuntime(folder);
        }
        ~TemporaryHome() { folder.deleteRecursively(); }

        const juce::File folder;
    };

    // The benchmarks that start the program's frame need an X server: without
    // one the benchmark is skipped and the answer is false.
    inline bool hasDisplay(benchmark::State& state)
    {
        if (std::getenv("DISPLAY") != nullptr)
            return true;
        state.SkipWithError("needs an X server");
        return false;
    }

    // One software paint of the whole component an iteration.
    inline void paintEveryIteration(benchmark::State& state, juce::Component& component)
    {
        juce::Image target(juce::Image::ARGB, component.getWidth(), component.getHeight(), true,
                           juce::SoftwareImageType());
        for (auto _ : state)
        {
            juce::Graphics g(target);
            component.paintEntireComponent(g, true);
        }
    }
}
