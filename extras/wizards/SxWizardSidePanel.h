#pragma once

#include "ui/kit/SxComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class SxImageButton;
class SxScroller;

// The side panel of a slide-in wizard: a main tab holding a vertical scroller
// over a fixed column of controls, with an info button, and every control
// change reported to the wizard through uiCallback (set by the wizard right
// after it makes the panel; a panel without one reports to nobody). The
// controls keep their places when the panel is resized: only the main tab
// and the scroller follow its size. It paints nothing itself.
class SxWizardSidePanel : public SxUIComponent, public juce::Button::Listener
{
public:
    static constexpr int panelWidth = 253;
    static constexpr int panelHeight = 456;
    static constexpr int scrollBarThickness = 8;

    SxWizardSidePanel();

    void resized() override;
    void paint(juce::Graphics&) override {}
    void buttonClicked(juce::Button* button) override;

    juce::Component* getMainTab() const noexcept { return mainTab; }
    SxScroller* getScroller() const noexcept { return scroller; }
    // The scrolled column the controls live in.
    juce::Component* getScrollingContent() const noexcept { return scrollingContent; }
    SxImageButton* getInfoButton() const noexcept { return infoButton; }

protected:
    // Passes the control on to the wizard, when there is one.
    void reportControl(juce::Component* control);
    // An image button in the scrolling content, listened to by this panel.
    SxImageButton* addImageButton(const juce::String& name, const juce::String& bounds, const juce::String& normalArt,
                                  const juce::String& downArt);

private:
    SxComponent* mainTab = nullptr;
    SxComponent* scrollingContent = nullptr;
    SxScroller* scroller = nullptr;
    SxImageButton* infoButton = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxWizardSidePanel)
};
