#pragma once

// The product frame over a private home with a 640 x 480 photo at 300 dpi
// open, and readers of what a project file holds, for the project tests.

#include "PhotoTestSupport.h"

#include "app/PresetContainerFile.h"
#include "app/PresetFileV3.h"
#include "app/ProjectContents.h"
#include "core/SxImageStorage.h"
#include "ui/kit/ColorHistoryAddon.h"
#include "ui/kit/SxPackedColour.h"

#include <gtest/gtest.h>

namespace projecttest
{
    using namespace phototest;

    // The pairs of a property-set byte stream at offset in the bytes, in
    // order, and where the stream ends.
    struct StreamPairs
    {
        juce::StringArray keys, values;
        size_t end = 0;
        bool complete = false;
    };

    inline StreamPairs readStreamPairs(const juce::MemoryBlock& bytes, size_t offset)
    {
        StreamPairs pairs;
        const auto* data = static_cast<const char*>(bytes.getData());
        if (offset + 4 > bytes.getSize())
            return pairs;
        const auto count = (int32_t) juce::ByteOrder::littleEndianInt(data + offset);
        size_t at = offset + 4;
        const auto next = [&](juce::String& text) {
            const auto* start = data + at;
            const auto* nul = static_cast<const char*>(std::memchr(start, 0, bytes.getSize() - at));
            if (nul == nullptr)
                return false;
            text = juce::String::fromUTF8(start, (int) (nul - start));
            at += (size_t) (nul - start) + 1;
            return true;
        };
        for (int32_t i = 0; i < count; ++i)
        {
            juce::String key, value;
            if (! next(key) || ! next(value))
                return pairs;
            pairs.keys.add(key);
            pairs.values.add(value);
        }
        pairs.end = at;
        pairs.complete = true;
        return pairs;
    }

    inline int32_t littleEndianAt(const juce::MemoryBlock& bytes, size_t offset)
    {
        return (int32_t) juce::ByteOrder::littleEndianInt(static_cast<const char*>(bytes.getData()) + offset);
    }

    // A colour history the tests can tell apart from the empty one.
    inline SxColourList someColours(int count, int seed)
    {
        SxColourList list;
        for (int i = 0; i < count; ++i)
            list.add(sxPackColour(255, (juce::uint8) (seed + i), (juce::uint8) (2 * i), (juce::uint8) (200 - i)));
        return list;
    }

    struct RecordingHistoryListener : ColorHistoryChangedCallback
    {
        void colourHistoryChanged(SxColourList colours, bool userChange) override
        {
            lists.push_back(colours);
            userChanges.push_back(userChange);
        }
        std::vector<SxColourList> lists;
        std::vector<bool> userChanges;
    };

    // The product frame with the project state the tests look at.
    class ProjectFrame : public PhotoFrame
    {
    public:
        using PhotoFrame::PhotoFrame;

        void enableProjectMenus() { profile.supportsProjects = true; }

    };

    // What the document is made of, to show that a failed read left it whole.
    struct DocumentState
    {
        SxImageRgbaBytes* source = nullptr;
        SxImageRgbaBytes* working = nullptr;
        SxImageRgbaBytes* shown = nullptr;
        juce::Array<Layer*> layers;
        juce::String imagePath, title;
        SxOwned<SxImageRgbaBytes> sourcePixels;

        bool operator==(const DocumentState& other) const
        {
            return source == other.source && working == other.working && shown == other.shown
                   && layers == other.layers && imagePath == other.imagePath && title == other.title
                   && sourcePixels != nullptr && other.sourcePixels != nullptr
                   && sourcePixels->isEqualTo(*other.sourcePixels);
        }
    };

    class ProjectDesk : public PhotoDesk
    {
    public:
        // The project tests open a 640 x 480 photo: a small preview box keeps
        // their GPU renders quick.
        static constexpr int previewSide = 240;

        void setUpProjectFrame()
        {
            frame.reset();
            projectFrame = new ProjectFrame(previewSide);
            frame.reset(projectFrame);
            window = std::make_unique<juce::DocumentWindow>("Tessaryn Art", juce::Colours::grey, 0);
            window->setContentNonOwned(frame.get(), true);
            window->setVisible(true);
            // No preview render starts by itself: renders are the tests' own.
            frame->setReplaying(true);
        }

        // The 640 x 480 photo at 300 dpi, opened, with its effect settings
        // and a colour history of its own.
        bool openPhoto()
        {
            photo = jpeg("photo.jpg", 640, 480, { 0, 0, 300, 92, false });
            if (photo == juce::File() || ! frame->openImageFile(photo, false))
                return false;
            effect()->randomizeSettings();
            effectSettings = settingsOf(*effect());
            frame->getSettings().getColorHistory().setColours(someColours(5, 40));
            openedSource.reset(frame->getSourceImage()->clone());
            return true;
        }

        Layer* effect() const { return frame->getLayerStack()->firstEffectLayer(); }

        static SxPropertySet settingsOf(Layer& layer)
        {
            SxPropertySet set;
            layer.saveSettings(set, false);
            return set;
        }

        // Opens another photo and changes what a project keeps.
        bool changeDocument()
        {
            auto other = pngWithAlpha("other.png", 320, 200);
            if (other == juce::File() || ! frame->openImageFile(other, false))
                return false;
            effect()->randomizeSettings();
            frame->getSettings().getColorHistory().setColours(someColours(9, 90));
            return true;
        }

        juce::String setting(const juce::String& key) const
        {
            return frame->getMainSettings()->getValue(key, "(missing)");
        }

        DocumentState documentState() const
        {
            DocumentState state;
            state.source = frame->getSourceImage();
            state.working = frame->getWorkingImage();
            state.shown = frame->getCanvas().getDocument()->getShownImage();
            state.layers = frame->getLayerStack()->getLayers();
            state.imagePath = setting("ImagePath");
            state.title = window != nullptr ? window->getName() : juce::String();
            if (state.source != nullptr)
                state.sourcePixels.reset(state.source->clone());
            return state;
        }

        juce::File projectsFolder() const { return home.getHome().getChildFile("projects"); }

        ProjectFrame* projectFrame = nullptr;
        juce::File photo;
        SxPropertySet effectSettings;
        SxOwned<SxImageRgbaBytes> openedSource;
    };
}
