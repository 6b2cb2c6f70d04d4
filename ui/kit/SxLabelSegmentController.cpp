/*
 * Puts a caption and a strip of segments in one row and ties the chosen segment to an integer that
 * the owner keeps. Most calls go straight to the strip. A user's choice comes back through
 * segmentChanged(), which stores it before telling the owner, and updateComponent() carries the
 * stored value to the strip.
 */
#include "ui/kit/SxLabelSegmentController.h"

#include "ui/kit/SxBoundsExpression.h"

SxLabelSegmentController::SxLabelSegmentController(const juce::String& componentName, const juce::String& captionText,
                                                   int* boundValue, bool isCompact, bool shortRow)
    : SxComponent(componentName), compact(isCompact), boundIndex(boundValue)
{
    caption = new SxLabel("SxLabelSegmentControllerLabel", captionText);
    caption->setFont(juce::Font(12.0f, juce::Font::plain));
    caption->setColour(juce::Label::textColourId, juce::Colour(250, 250, 250));
    caption->setJustificationType(juce::Justification::centredLeft);
    caption->setInterceptsMouseClicks(false, false);
    caption->setBounds(0, 0, 190, 20);
    addAndMakeVisible(caption);

    segments = new SegmentController(true);
    segments->setName("presetSegmentController");
    segments->callback = this;
    addAndMakeVisible(segments);

    const juce::String rowHeight(shortRow ? 22 : 27);
    if (compact)
    {
        caption->setTopLeftPosition(0, 3);
        // The width depends on the caption's font, so it is measured after the font is set, and
        // only once. A text 40 wide in a parent 200 wide puts the segments at 45 with a width of
        // 155, which reaches the right edge.
        const juce::String textWidth(caption->getPreferredWidth());
        setBoundsFromExpression(segments, textWidth + " + 5, 0, left + parent.width - " + textWidth
                                              + " - 5, top + " + rowHeight);
    }
    else
    {
        setBoundsFromExpression(segments, "8, 20, left + parent.width - 8, top + " + rowHeight);
    }
}

void SxLabelSegmentController::setDefaultSegmentTooltip(const juce::String& text)
{
    segments->setDefaultTooltip(text);
}

void SxLabelSegmentController::addSegmentTooltip(const juce::String& text)
{
    segments->addSegmentTooltip(text);
}

void SxLabelSegmentController::addSegments(const juce::String& text, int count)
{
    segments->addSegments(text, count);
}

void SxLabelSegmentController::clearSegments()
{
    segments->clearSegments();
}

void SxLabelSegmentController::buildSegments()
{
    segments->buildButtons();
}

void SxLabelSegmentController::setSelectedSegment(int index)
{
    segments->setSelectedSegment(index);
}

void SxLabelSegmentController::setSegmentFontHeight(int height)
{
    segments->captionFontHeight = height;
}

void SxLabelSegmentController::setValuePointer(int* value)
{
    boundIndex = value;
}

void SxLabelSegmentController::setSegmentsFromText(const juce::String& text)
{
    juce::StringArray names;
    if (text.isNotEmpty())
        names.addTokens(text, ",", {});

    // The old segments go first, since the names below are added to whatever the strip holds.
    segments->clearSegments();
    // One name is followed by two blank segments, and no name gives two.
    if (names.size() < 2)
    {
        names.add(" ");
        names.add(" ");
    }

    for (const auto& name : names)
        segments->addSegments(name, 1);
    segments->buildButtons();
}

juce::String SxLabelSegmentController::getSegmentsAsText() const
{
    return segments->getCaptions().joinIntoString(",");
}

void SxLabelSegmentController::segmentChanged(int index, SegmentController*)
{
    // Both copies of the index are set before the callback, so the owner can read either one
    // there. Without a bound integer only the row's own copy changes.
    selectedIndex = index;
    if (boundIndex != nullptr)
        *boundIndex = index;
    if (controlChangedCallback != nullptr)
        controlChangedCallback->controlChanged(this);
}

void SxLabelSegmentController::updateComponent()
{
    // With nothing bound the row reports index 0 and leaves the strip as it is.
    if (boundIndex == nullptr)
    {
        selectedIndex = 0;
        return;
    }

    // A stored value outside the segments shows the last one.
    segments->setSelectedSegment(*boundIndex);
    // The row's index follows what the strip shows: a stored 5 over three segments gives 2. If the
    // strip answers with a negative index, the stored value is used instead.
    const int shown = segments->getSelectedSegment();
    selectedIndex = shown >= 0 ? shown : *boundIndex;
}
