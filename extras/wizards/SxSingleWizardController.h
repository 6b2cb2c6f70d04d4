#pragma once

#include "extras/wizards/RegisteredWizardFrame.h"
#include "ui/kit/EaseComponentAnimator.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A first-run tip: one picture laid over the frame at half its pixel size,
// centred horizontally, resting on the bottom edge or raised by half a
// vertical offset from the middle. It is shown once per tip name (unless
// forced), modal over the frame while shown, and closed by a click on it or
// outside it. It deletes itself, also when there is nothing to show.
class SxSingleWizardController : public juce::Component
{
public:
    static constexpr const char* keyPrefix = "SxSingleWizardShouldOpen_";
    static constexpr int fadeInMs = 700;

    SxSingleWizardController(const juce::Image& picture, const juce::String& name, bool force, bool fadeIn,
                             int verticalOffset, bool atBottom, PanelFrame& frame = RegisteredWizardFrame::get());
    ~SxSingleWizardController() override;

    // The bounds expression of a picture shown at w x h.
    static juce::String boundsExpression(int w, int h, int verticalOffset, bool atBottom);

    const juce::Image& getPicture() const noexcept { return picture; }

    void paint(juce::Graphics& g) override;
    void resized() override {}
    void mouseUp(const juce::MouseEvent& event) override;
    void inputAttemptWhenModal() override;

private:
    void close();

    PanelFrame& frame;
    juce::Image picture;
    EaseComponentAnimator animator;
    bool closing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxSingleWizardController)
};
