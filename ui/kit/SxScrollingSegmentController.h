#pragma once

#include "ui/kit/SxComponentCallbacks.h"
#include "ui/kit/SxScroller.h"
#include "ui/kit/SxSegmentButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A segmented choice row of fixed-width segments in a horizontally scrolling
// strip, with arrow buttons at the ends that appear while the strip runs on
// past that side. A click on a segment selects it and reports it, also when it
// was already selected; a click on an arrow only scrolls the strip by one
// segment. The callback is given no SegmentController (this row is none).
class SxScrollingSegmentController : public juce::Component,
                                     public juce::Button::Listener,
                                     public SxScrollerCallback
{
public:
    explicit SxScrollingSegmentController(bool centred);
    ~SxScrollingSegmentController() override;

    virtual void addSegment(const juce::String& text);
    virtual void clearSegments();
    // Builds the strip for the current height and selects the first segment.
    virtual void buildButtons();
    // Highlights one segment without telling anybody; an index outside the
    // segments does nothing.
    virtual void setSelectedSegment(int index);
    virtual int getSelectedSegment() const;
    virtual void setClicksEnabled(bool shouldTakeClicks);

    void buttonClicked(juce::Button* button) override;
    void scrollerMoved(SxScroller* movedScroller, const juce::Rectangle<int>& visibleArea) override;
    void resized() override;
    void paint(juce::Graphics&) override {}

    const juce::StringArray& getCaptions() const noexcept { return captions; }
    const juce::Array<SxSegmentButton*>& getButtons() const noexcept { return buttons; }
    SxScroller* getScroller() const noexcept { return scroller; }
    juce::Component* getRow() const noexcept { return row; }
    juce::ImageButton* getLeftArrow() const noexcept { return leftArrow; }
    juce::ImageButton* getRightArrow() const noexcept { return rightArrow; }

    const bool centred;
    // Set by the owner before building.
    int segmentWidth = 50;
    SegmentControllerCallback* callback = nullptr;

    static constexpr int arrowWidth = 30;

private:
    void deleteStrip();
    void placeStripAndArrows();
    void scrollByOneSegment(int direction);
    juce::ImageButton* makeArrow(const juce::String& name, const juce::String& artStem,
                                 const juce::String& bounds);

    juce::Array<SxSegmentButton*> buttons;
    juce::StringArray captions;
    SxSegmentButton* selectedButton = nullptr;
    juce::Component* row = nullptr;
    juce::Component* holder = nullptr;
    SxScroller* scroller = nullptr;
    juce::ImageButton* leftArrow = nullptr;
    juce::ImageButton* rightArrow = nullptr;
    bool clicksEnabled = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxScrollingSegmentController)
};
