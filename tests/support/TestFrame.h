#pragma once

#include "app/GenericAppComponent.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// A frame for tests that need the application folder: answers the product's
// name and is published through getGenericAppComponent() while it lives.
//
// For the widget kit it also stands in for the product frame: a canvas, the
// 256-px "effectControlComponent", a dialog host, stand-ins for the top-bar
// buttons, the preset strip and the tool tab strip (so enabling and disabling
// can be observed), a main settings file opened on first use under the
// current HOME, and a record of the controls that reported a change. Its
// own menus (the frame's) are the menu bar of TestMainWindow.
class TestFrame : public GenericAppComponent
{
public:
    TestFrame();
    ~TestFrame() override;

    // --- What the widget kit asks of the frame ---
    juce::Component* getCanvasComponent() override { return &canvas; }
    juce::Component* getEffectControlComponent() override { return &effectControlComponent; }
    juce::Component* getDialogHostComponent() override { return &dialogHost; }
    SxSettingsFile* getMainSettings() override;
    void enableControls() override;
    void disableControls() override;
    void controlChanged(juce::Component* control) override;

    void setQuitRequested(bool requested) noexcept { quitRequested = requested; }
    const juce::StringArray& getControlChangedNames() const noexcept { return controlChangedNames; }

    // The stand-ins that disableControls switches off (all but the get-photo
    // button) and enableControls on again.
    juce::Array<juce::Component*> getMainControls();
    bool areMainControlsEnabled();
    bool areMainControlsDisabled();
    juce::Button* getTopBarButton(const juce::String& name);
    juce::Component& getPresetStrip() noexcept { return presetStrip; }
    juce::Component& getToolTabStrip() noexcept { return toolTabStrip; }

    void resized() override;


private:
    juce::Component canvas { "canvas" };
    juce::Component effectControlComponent { "effectControlComponent" };
    juce::Component dialogHost { "dialogHostComponent" };
    juce::Component presetStrip { "presetControlComponent" };
    juce::Component toolTabStrip { "toolTabStrip" };
    juce::OwnedArray<juce::TextButton> topBarButtons;
    std::unique_ptr<SxSettingsFile> mainSettings;
    juce::StringArray controlChangedNames;
};

// The main window of the tests: the dark window look, the frame as content
// and as the model of its menu bar. Shown on construction.
class TestMainWindow : public juce::DocumentWindow
{
public:
    explicit TestMainWindow(TestFrame& frame);
    ~TestMainWindow() override;

    void closeButtonPressed() override {}
};
