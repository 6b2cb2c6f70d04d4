#pragma once

#include "extras/wizards/RegisteredWizardFrame.h"
#include "ui/kit/SxComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A first-run tip over the whole frame: the frame darkened, the picture at
// half its pixel size in the middle inside a grey frame. It is shown once per
// tip name (unless forced), modal while shown and closed by a mouse press. It
// deletes itself, also when there is nothing to show.
class SxWizardController : public SxComponent
{
public:
    static constexpr const char* keyPrefix = "SxWizardControllerShouldOpen_";
    static constexpr juce::uint8 backdropAlpha = 195;

    SxWizardController(const juce::Image& picture, const juce::String& name, bool force,
                       PanelFrame& frame = RegisteredWizardFrame::get());

    // Where the picture is drawn in a component of this size.
    juce::Rectangle<int> getPictureArea() const;

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& event) override;

private:
    void close();

    PanelFrame& frame;
    juce::Image picture;
    bool closing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxWizardController)
};
