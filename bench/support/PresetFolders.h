#pragma once

// The frame, a home and folders of effect presets for the preset strip's
// benchmarks. Header only: every benchmark .cpp is its own program.

#include "bench/support/BenchFramework.h"
#include "core/SxApplicationFolder.h"
#include "core/SxImageFormatRegistry.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace bench
{
    // The framework, a fresh home and a 1024 x 768 frame of the given kind,
    // for the life of the benchmark program.
    template <typename Frame>
    struct PresetBenchEnvironment
    {
        PresetBenchEnvironment(const char* homePrefix, RuntimeFolder runtime) : home(homePrefix, ".config", runtime)
        {
            frame = std::make_unique<Frame>();
            frame->setSize(1024, 768);
        }
        ~PresetBenchEnvironment() { frame.reset(); }

        // The folder of effect presets of that name, made.
        static juce::File makePresetFolder(const juce::String& name)
        {
            auto folder = getApplicationFolder().getChildFile("EffectPresets").getChildFile(name);
            folder.createDirectory();
            return folder;
        }

        std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        TemporaryHome home;
        std::unique_ptr<Frame> frame;
    };

    // A preset file with a bare header, name.pre, and its picture beside it
    // as name.jpg.
    inline void writePresetWithJpeg(const juce::File& folder, const juce::String& name, const juce::Image& picture)
    {
        juce::FileOutputStream pre(folder.getChildFile(name + ".pre"));
        pre.writeInt(0x32524556);
        pre.writeInt(0);
        juce::FileOutputStream jpeg(folder.getChildFile(name + ".jpg"));
        SxImageFormatRegistry::getInstance().write(picture, jpeg, "JPEG");
    }
}
