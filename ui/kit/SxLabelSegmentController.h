#pragma once

#include "ui/kit/SegmentController.h"
#include "ui/kit/SxComponent.h"
#include "ui/kit/SxLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The panel row of a segmented choice: a caption with a SegmentController
// below it (or beside it when compact), bound to an int of its owner. A click
// writes the chosen index into the bound int and then tells the owner through
// controlChangedCallback; updateComponent shows the bound value silently.
class SxLabelSegmentController : public SxComponent, public SegmentControllerCallback
{
public:
    SxLabelSegmentController(const juce::String& componentName, const juce::String& captionText, int* boundIndex,
                             bool compact, bool shortRow);

    virtual void setDefaultSegmentTooltip(const juce::String& text);
    virtual void addSegmentTooltip(const juce::String& text);
    virtual void addSegments(const juce::String& text, int count);
    virtual void clearSegments();
    virtual void buildSegments();
    virtual void setSelectedSegment(int index);
    virtual void setSegmentFontHeight(int height);
    virtual void setValuePointer(int* value);
    // One segment per comma-separated name; fewer than two names are made up
    // to that count plus two blank segments.
    virtual void setSegmentsFromText(const juce::String& text);
    virtual juce::String getSegmentsAsText() const;

    void segmentChanged(int index, SegmentController* controller) override;
    void updateComponent() override;

    SegmentController* getSegments() const noexcept { return segments; }
    SxLabel* getCaption() const noexcept { return caption; }
    int* getValuePointer() const noexcept { return boundIndex; }
    int getSelectedIndex() const noexcept { return selectedIndex; }
    bool isCompact() const noexcept { return compact; }

    // Told after a click has written the bound int; not owned, may be null.
    SxControlChangedCallback* controlChangedCallback = nullptr;

private:
    SegmentController* segments = nullptr;
    const bool compact;
    int* boundIndex = nullptr;
    int selectedIndex = 0;
    SxLabel* caption = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxLabelSegmentController)
};
