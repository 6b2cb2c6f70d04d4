#pragma once

#include "ui/kit/SxComponentCallbacks.h"
#include "ui/kit/SxLayoutComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The tab button of one control page. Its component name is its index in its
// strip; it is sized to half its images, which are drawn at twice the screen
// resolution.
class SxTabSegmentButton : public juce::ImageButton
{
public:
    SxTabSegmentButton();

    juce::Image normalImage, downImage, selectedImage;
    juce::String tabTitle;
    // Set by the tab strip that takes the button; that strip deletes it.
    bool takenByStrip = false;
};

// One control page of an effect: a layout column with its own tab button.
// The page creates the button; the tab strip that takes it deletes it. A
// button no strip has taken stays the page's: it goes when the page gets new
// tab images or is deleted.
class SxMainTabComponent : public SxLayoutComponent, public SxToolCallback, public SxControlChangedCallback
{
public:
    SxMainTabComponent(bool flush, bool scrollable);
    ~SxMainTabComponent() override;

    virtual void setTabImages(const juce::Image& normal, const juce::Image& down, const juce::Image& selected);
    virtual void addTaggedControl(juce::Component* child);
    virtual void addControlTriple(juce::Component* first, juce::Component* second, juce::Component* third,
                                  bool keep);
    // The first slider of that name; null for any other control.
    virtual juce::Component* findControlByName(const juce::String& name);

    void setName(const juce::String& newName) override;
    void resetLayout(int rowGap, int topMargin) override;

    SxTabSegmentButton* getTabButton() const noexcept { return tabButton.getComponent(); }
    const juce::String& getPageTitle() const noexcept { return pageTitle; }

    SxMainTabComponentCallback* pageCallback = nullptr;
    juce::Component* frame = nullptr;

private:
    void deleteUntakenTabButton();

    // Watched: a strip that took the button may delete it at any time.
    juce::Component::SafePointer<SxTabSegmentButton> tabButton;
    juce::String pageTitle;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxMainTabComponent)
};
