#pragma once

#include "ui/kit/SxComponentCallbacks.h"
#include "ui/kit/SxSegmentButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A row of adjoining caption segments of which exactly one is selected once
// the row is built. Clicking another segment selects it and tells the
// callback; clicking the selected one does nothing. The segments are laid out
// across the row's width when they are built; later size changes keep that
// layout. Deletes its children (the holder with the segments).
class SegmentController : public juce::Component, public juce::Button::Listener
{
public:
    explicit SegmentController(bool equalWidth);
    ~SegmentController() override;

    // Appends count captions; an empty text stands for each segment's number
    // counted from 1.
    virtual void addSegments(const juce::String& text, int count);
    virtual void addSegmentTooltip(const juce::String& text);
    // Replaces one caption and rebuilds the segments; an unknown index is ignored.
    virtual void setSegmentCaption(int index, const juce::String& text);
    // Removes every caption and deletes the segments.
    virtual void clearSegments();
    // Lays the captions out as segments across the current size and selects the first.
    virtual void buildButtons();
    // Highlights one segment without telling anybody. A negative index or one
    // past the end selects the last segment; without segments nothing happens.
    virtual void setSelectedSegment(int index);
    // The first selected segment, or -1.
    virtual int getSelectedSegment() const;
    virtual void setClicksEnabled(bool shouldTakeClicks);

    void buttonClicked(juce::Button* button) override;
    void resized() override {}

    void setDefaultTooltip(const juce::String& text) { defaultTooltip = text; }
    const juce::StringArray& getCaptions() const noexcept { return captions; }
    const juce::Array<SxSegmentButton*>& getButtons() const noexcept { return buttons; }
    juce::Component* getButtonHolder() const noexcept { return buttonHolder; }
    bool areClicksEnabled() const noexcept { return clicksEnabled; }

    const bool equalWidth;
    SegmentControllerCallback* callback = nullptr;
    int captionFontHeight = 12;

private:
    void deleteButtons();

    juce::Component* buttonHolder = nullptr;
    juce::Array<SxSegmentButton*> buttons;
    juce::StringArray captions;
    juce::StringArray segmentTooltips;
    SxSegmentButton* selectedButton = nullptr;
    juce::String defaultTooltip;
    bool clicksEnabled = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SegmentController)
};

// Moves the highlight of a row from its selected segment to next (both may be
// null); shared by the segment rows.
void sxMoveSegmentSelection(SxSegmentButton*& selectedButton, SxSegmentButton* next);
