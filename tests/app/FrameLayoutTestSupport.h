#pragma once

// The product frame with its interface built and a photo open, for the
// tests of the undo history, the effect groups, the layout and the keys.

#include "PhotoTestSupport.h"

#include "app/GenericAppDocument.h"
#include "core/SxPropertySet.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"

#include <cstdlib>

namespace frametest
{
    class LayoutFrame : public phototest::PhotoFrame
    {
    public:
        LayoutFrame() : phototest::PhotoFrame(96) {}

        ~LayoutFrame() override { photoWorkflow.finishRunningRender(); }

        void buildInterface(int width = 1280, int height = 800)
        {
            buildUserInterface();
            setupTooltips();
            setSize(width, height);
        }

        // Writes a small photo and opens it; true once it is shown and the
        // first render has finished.
        bool openTestPhoto(const juce::File& folder)
        {
            const auto file = folder.getChildFile("photo.jpg");
            if (! phototest::writeJpeg(file, 80, 60))
                return false;
            if (! openImageFile(file, false))
                return false;
            return waitForRender();
        }

        bool waitForRender()
        {
            return phototest::runUntil([this] { return ! FramePhotoWorkflow::isRenderThreadRunning() && ! isPreviewRendering(); }, 20000);
        }

        Layer* effect() const { return getLayerStack() != nullptr ? getLayerStack()->firstEffectLayer() : nullptr; }

        juce::Button* button(const juce::String& name) const { return frameLayout.findFrameButton(name); }
        juce::Component* child(const juce::String& name) const { return frameLayout.findFrameChild(name); }

        juce::Component* getEffectPanel() const noexcept { return frameLayout.effectPanel; }
        juce::Button* getLeftArrow() const noexcept { return frameLayout.leftArrowButton; }
        juce::Button* getRightArrow() const noexcept { return frameLayout.rightArrowButton; }
        bool isModalToolOpen() const noexcept { return frameLayout.isModalToolOpen(); }
        void setHostActionLength(int length) noexcept { handOff.hostActionLength = length; }

        // The real chooser and render request, counted.
        juce::File chooseImageFileToOpen() override
        {
            ++chooserOpens;
            return PhotoFrame::chooseImageFileToOpen();
        }
        void requestRender() override
        {
            ++renderRequests;
            PhotoFrame::requestRender();
        }
        void forgetQuitRequest() noexcept { quitRequested = false; }

        int chooserOpens = 0;
        int renderRequests = 0;
    };

    // The frame as the content of a window on the X display, so that mouse
    // and key events arrive through its peer as the window system sends them.
    class FrameWindow : public juce::DocumentWindow
    {
    public:
        explicit FrameWindow(juce::Component& frame)
            : juce::DocumentWindow("Tessaryn Art", juce::Colours::black, 0)
        {
            setUsingNativeTitleBar(true);
            setContentNonOwned(&frame, true);
            setTopLeftPosition(20, 20);
            setVisible(true);
        }

        ~FrameWindow() override { clearContentComponent(); }

        void closeButtonPressed() override {}
    };

    inline bool hasDisplay() { return std::getenv("DISPLAY") != nullptr; }

    // The effect's value of one setting.
    inline float effectSetting(Layer& layer, const char* key)
    {
        SxPropertySet set;
        layer.saveSettings(set, false);
        return (float) set.getDoubleValue(key, -1.0);
    }

    // A control change as the effect makes it: the new value, then the
    // effect asks for its undo snapshot.
    inline void changeEffectSetting(Layer& layer, const char* key, float value)
    {
        SxPropertySet set;
        layer.saveSettings(set, false);
        set.setFloat(key, value);
        layer.loadSettings(set, false);
        layer.pushUndoState();
    }
}
