/*
 * Turns a list of captions into a row of buttons inside one holder component and keeps track of
 * the selected one. Adding captions or tooltips just collects text; buildButtons discards the old
 * row, creates the new one and selects its first segment. Clicks and setSelectedSegment both move
 * the highlight through sxMoveSegmentSelection, but only a click reaches the callback.
 */
#include "ui/kit/SegmentController.h"

#include "ui/kit/SxBoundsExpression.h"

void sxMoveSegmentSelection(SxSegmentButton*& selectedButton, SxSegmentButton* next)
{
    if (next == nullptr)
        return;

    if (selectedButton != nullptr)
    {
        // A next that is already highlighted, such as the current selection, needs no repaint.
        if (next->selected)
            return;
        selectedButton->selected = false;
        selectedButton->repaint();
    }
    next->selected = true;
    next->repaint();
    selectedButton = next;
}

SegmentController::SegmentController(bool isEqualWidth) : equalWidth(isEqualWidth)
{
}

SegmentController::~SegmentController()
{
    // The segments are children of the holder, so they must go before deleteAllChildren, which
    // would delete just the holder.
    deleteButtons();
    deleteAllChildren();
}

void SegmentController::addSegments(const juce::String& text, int count)
{
    // The number counts captions already present: with two in the list, three empty ones become
    // "3", "4" and "5".
    for (int i = 0; i < count; ++i)
        captions.add(text.isEmpty() ? juce::String(captions.size() + 1) : text);
}

void SegmentController::addSegmentTooltip(const juce::String& text)
{
    segmentTooltips.add(text);
}

void SegmentController::setSegmentCaption(int index, const juce::String& text)
{
    if (! juce::isPositiveAndBelow(index, captions.size()))
        return;
    captions.set(index, text);
    // Rebuilding moves the selection back to the first segment without telling the callback.
    buildButtons();
}

void SegmentController::clearSegments()
{
    captions.clear();
    deleteButtons();
}

void SegmentController::deleteButtons()
{
    buttons.clear();
    selectedButton = nullptr;
    // The holder deletes nothing by itself: its segments go first.
    if (buttonHolder != nullptr)
        buttonHolder->deleteAllChildren();
    delete buttonHolder;
    buttonHolder = nullptr;
}

void SegmentController::buildButtons()
{
    deleteButtons();

    const int n = captions.size();
    const int w = getWidth(), h = getHeight();

    buttonHolder = new juce::Component();
    addAndMakeVisible(buttonHolder);
    setBoundsFromExpression(buttonHolder, "0, 0, parent.width, parent.height");

    if (n == 0)
        return;

    // A row not sized yet gets empty segments rather than negative widths.
    const int segmentWidth = juce::jmax(0, (equalWidth ? w : w - 10) / n);
    for (int i = 0; i < n; ++i)
    {
        auto* button = sxMakeSegmentButton(i, n, this);
        const int x = i * segmentWidth;
        // The last segment takes what the division leaves over. For three segments in a width of
        // 100, equal widths give 33, 33 and 34; otherwise 90 is divided, giving 30, 30 and 40.
        const bool fillsTheRest = i == n - 1 && x + segmentWidth < w;
        button->setBounds(x, 0, fillsTheRest ? w - x : segmentWidth, h);
        // A tooltip list shorter than the segments leaves the rest with the default.
        button->setTooltip(i < segmentTooltips.size() ? segmentTooltips[i] : defaultTooltip);
        button->addListener(this);
        sxAddSegmentCaption(*button, captions[i], captionFontHeight, segmentWidth - 5);
        buttonHolder->addAndMakeVisible(button);
        buttons.add(button);
    }

    setSelectedSegment(0);
}

void SegmentController::setSelectedSegment(int index)
{
    if (buttons.isEmpty())
        return;
    if (! juce::isPositiveAndBelow(index, buttons.size()))
        index = buttons.size() - 1;
    sxMoveSegmentSelection(selectedButton, buttons[index]);
}

int SegmentController::getSelectedSegment() const
{
    for (int i = 0; i < buttons.size(); ++i)
        if (buttons[i]->selected)
            return i;
    return -1;
}

void SegmentController::setClicksEnabled(bool shouldTakeClicks)
{
    clicksEnabled = shouldTakeClicks;
}

void SegmentController::buttonClicked(juce::Button* button)
{
    if (! clicksEnabled || button == nullptr || button == selectedButton)
        return;

    // Only this row's own segments count, so a click never reports an index
    // outside the row.
    const int index = button->getName().getIntValue();
    // A name without a number reads as 0, so the button itself is compared as well as the index.
    if (! juce::isPositiveAndBelow(index, buttons.size()) || buttons[index] != button)
        return;

    // The selection moves first, so the callback already sees the new index in getSelectedSegment.
    setSelectedSegment(index);
    if (callback != nullptr)
        callback->segmentChanged(index, this);
}
