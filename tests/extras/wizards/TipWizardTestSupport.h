#pragma once

#include "core/SxSettingsFile.h"
#include "tests/support/MessageLoopWait.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/TestFrame.h"
#include "tests/support/TestPeerMouse.h"

#include <gtest/gtest.h>

#include <memory>

// The test frame, noting each rebuild of the built-in presets it is asked for
// before doing it.
class WizardTestFrame : public TestFrame
{
public:
    void rebuildDefaultPresets() override
    {
        events.add("rebuildDefaultPresets");
        TestFrame::rebuildDefaultPresets();
    }

    juce::StringArray events;
};

// The test frame at 1200 x 800 in its window over a HOME of the test's own,
// for the tips, the settings pop-up, the document size indicator and the
// info wizard (which brings a frame of its own).
template <typename Frame>
class FramedWizardTestOf : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame.setSize(1200, 800);
        window = std::make_unique<TestMainWindow>(frame);
        mouse = std::make_unique<TestPeerMouse>(*window);
    }

    void TearDown() override
    {
        testloop::runPostedMessages();
        mouse.reset();
        window.reset();
    }

    SxSettingsFile& settings() { return *frame.getMainSettings(); }

    // The settings as a fresh reader of the file sees them.
    std::unique_ptr<juce::PropertiesFile> settingsAsStored()
    {
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        return std::make_unique<juce::PropertiesFile>(settings().getFile(), options);
    }

    void click(juce::Component& target, juce::Point<float> at)
    {
        mouse->click(target, at);
    }
    void clickCentre(juce::Component& target) { click(target, target.getLocalBounds().getCentre().toFloat()); }

    static juce::Image solidPicture(int width, int height, juce::Colour colour)
    {
        juce::Image picture(juce::Image::ARGB, width, height, false);
        picture.clear(picture.getBounds(), colour);
        return picture;
    }

    static juce::Colour pixelOf(juce::Component& component, int x, int y)
    {
        return component.createComponentSnapshot(component.getLocalBounds(), false, 1.0f).getPixelAt(x, y);
    }

    TemporaryHome home;
    Frame frame;
    std::unique_ptr<TestMainWindow> window;
    std::unique_ptr<TestPeerMouse> mouse;
};

using FramedWizardTest = FramedWizardTestOf<WizardTestFrame>;
