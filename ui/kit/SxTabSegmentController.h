#pragma once

#include "ui/kit/SxComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class SxMainTabController;
class SxTabSegmentButton;

// The row of tab buttons above the effect's control pages. A click on a tab
// shows its title in a short-lived bubble and switches the linked page stack.
// The tab buttons are owned here.
class SxTabSegmentController : public SxComponent, public juce::Button::Listener
{
public:
    SxTabSegmentController();
    ~SxTabSegmentController() override;

    // Listens to the button, names it by its position ("0", "1", ...) and
    // appends it.
    virtual void addTab(SxTabSegmentButton* button);
    // Out-of-range indexes are ignored. With notify, the linked page stack
    // shows the page (storing the index in its layer when storeIndex is set).
    virtual void selectTab(int index, bool notify, bool storeIndex);
    // Deletes the buttons and their strip and forgets the selection.
    virtual void clearTabs();
    // Builds the strip once there are buttons and selects tab 0.
    virtual void layoutTabs();

    void paint(juce::Graphics& g) override;
    void buttonClicked(juce::Button* button) override;

    void setMainTabController(SxMainTabController* controller) noexcept { mainTabController = controller; }
    SxMainTabController* getMainTabController() const noexcept { return mainTabController; }
    int getNumTabs() const noexcept { return tabs.size(); }
    SxTabSegmentButton* getTab(int index) const noexcept { return tabs[index]; }
    SxTabSegmentButton* getSelectedTab() const noexcept { return selectedTab; }
    SxComponent* getStripComponent() const noexcept { return strip; }

    bool centred = true;
    bool showStrip = true;
    int gap = 14;
    juce::uint32 selectedTabColour = 0xff343434;
    juce::uint32 stripBackgroundColour = 0x00ffffff;

private:
    void restoreButtonImages(SxTabSegmentButton* button);
    void showSelectedImage(SxTabSegmentButton* button);

    juce::Array<SxTabSegmentButton*> tabs;
    SxComponent* strip = nullptr;
    SxTabSegmentButton* selectedTab = nullptr;
    SxMainTabController* mainTabController = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxTabSegmentController)
};
