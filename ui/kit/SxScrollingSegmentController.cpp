/*
 * Builds a strip of fixed-width segments inside a scroller and keeps its selection, arrows and
 * placement in step with clicks and size changes. Captions are only collected at first;
 * buildButtons throws away the old strip and makes the holder, scroller, row, arrows and segments
 * from them. An arrow click asks the scroller for an animated move, and the scroller reports back
 * through scrollerMoved, which shows or hides the arrows. The strip pointers are null before a
 * build and after clearing, so the scrolling and placing methods test for that first.
 */
#include "ui/kit/SxScrollingSegmentController.h"

#include "ui/kit/SegmentController.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxInterfaceArt.h"

namespace
{
    juce::ImageComponent* makeDecoration(const juce::String& artName, const juce::String& bounds,
                                         juce::Component& parent)
    {
        // The parent's child list holds the image from here on; buildButtons drops the returned
        // pointer and deleteStrip frees the image with the holder's other children.
        auto* image = new juce::ImageComponent(artName);
        image->setImage(sxGetInterfaceArt(artName), juce::RectanglePlacement::stretchToFit);
        // Clicks go through to the segments below.
        image->setInterceptsMouseClicks(false, false);
        parent.addAndMakeVisible(image);
        setBoundsFromExpression(image, bounds);
        return image;
    }
}

SxScrollingSegmentController::SxScrollingSegmentController(bool isCentred) : centred(isCentred)
{
}

SxScrollingSegmentController::~SxScrollingSegmentController()
{
    // Deletes the holder and nulls the pointers, so the next call meets only children added from
    // elsewhere.
    deleteStrip();
    deleteAllChildren();
}

void SxScrollingSegmentController::addSegment(const juce::String& text)
{
    captions.add(text);
}

void SxScrollingSegmentController::clearSegments()
{
    captions.clear();
    deleteStrip();
}

void SxScrollingSegmentController::deleteStrip()
{
    // Cleared before anything is deleted, so that a scroller report or a resize during the
    // teardown finds nulls and returns.
    buttons.clear();
    selectedButton = nullptr;
    row = nullptr;
    scroller = nullptr;
    leftArrow = rightArrow = nullptr;
    if (holder != nullptr)
    {
        // The scroller deletes its row with the segments; the holder's other
        // children are deleted here.
        holder->deleteAllChildren();
        delete holder;
        holder = nullptr;
    }
}

juce::ImageButton* SxScrollingSegmentController::makeArrow(const juce::String& name, const juce::String& artStem,
                                                           const juce::String& bounds)
{
    auto* arrow = new juce::ImageButton(name);
    arrow->setImages(false, true, true, sxGetInterfaceArt(artStem), 1.0f, {}, sxGetInterfaceArt(artStem + "-hover"),
                     1.0f, {}, sxGetInterfaceArt(artStem + "-down"), 1.0f, {});
    // Added hidden; scrollerMoved and placeStripAndArrows decide when it shows.
    holder->addChildComponent(arrow);
    setBoundsFromExpression(arrow, bounds);
    arrow->addListener(this);
    return arrow;
}

void SxScrollingSegmentController::buildButtons()
{
    deleteStrip();

    const int n = captions.size();
    const int w = segmentWidth;
    const int h = getHeight();
    const juce::String height(h);

    holder = new juce::Component();
    addAndMakeVisible(holder);
    setBoundsFromExpression(holder, "0, 0, left + parent.width, top + parent.height");

    // The bar lies behind the strip: drawn above it, it would hide the segments.
    makeDecoration("ui_butn-bar_preset", "1, 0, left + parent.width - 2, top + " + height, *holder);

    scroller = new SxScroller("SxScrollingSegementControllerScroller");
    scroller->setComponentID("PresetScrollerComponent");
    holder->addAndMakeVisible(scroller);
    setBoundsFromExpression(scroller, "40, 0, left + parent.width-80, top + parent.height");
    scroller->setInterceptsMouseClicks(true, true);
    scroller->setScrollBarsShown(false, false);
    scroller->scrollerCallback = this;

    // The viewport moves the row to scroll it, so the row gets plain bounds: an
    // expression would pin it back to x 0 at every move.
    row = new juce::Component();
    row->setBounds(0, 0, w * n, h);
    scroller->setViewedComponent(row, true);

    // Added after the scroller, so the shadows are drawn over the segments.
    makeDecoration("ui_butn-bar_shadowtop", "1, 0, left + parent.width - 2, top + 2", *holder);
    makeDecoration("ui_butn-bar_shadowbottom", "1, 0 + " + height + ", left + parent.width - 2, top + 2", *holder);

    leftArrow = makeArrow("leftArrowButton", "tool_arrowL", "0, 0, left + 30, top + " + height);
    rightArrow = makeArrow("rightArrowButton", "tool_arrowR", "parent.width-30, 0, left + 30, top + " + height);

    for (int i = 0; i < n; ++i)
    {
        auto* button = sxMakeSegmentButton(i, n, this);
        button->setBounds(i * w, 0, w, h);
        button->addListener(this);
        sxAddSegmentCaption(*button, captions[i], 12, w - 5);
        row->addAndMakeVisible(button);
        buttons.add(button);
    }

    // With four segments of 50 px the strip starts 100 px left of the middle and is 200 px wide.
    // The %f format needs a double, hence the 2.0 and the cast.
    if (centred)
        setBoundsFromExpression(scroller, juce::String::formatted("(parent.width / 2) - %f, 0, left + %f, top + parent.height",
                                                                  w * n / 2.0, (double) (w * n)));

    // A strip built after the row got its size is placed as a resize would.
    if (getWidth() > 0)
        placeStripAndArrows();

    setSelectedSegment(0);
}

void SxScrollingSegmentController::setSelectedSegment(int index)
{
    if (! juce::isPositiveAndBelow(index, buttons.size()))
        return;
    sxMoveSegmentSelection(selectedButton, buttons[index]);
}

int SxScrollingSegmentController::getSelectedSegment() const
{
    // The buttons' own flags are the source here; the answer is -1 before a build and after
    // clearing.
    for (int i = 0; i < buttons.size(); ++i)
        if (buttons[i]->selected)
            return i;
    return -1;
}

void SxScrollingSegmentController::setClicksEnabled(bool shouldTakeClicks)
{
    clicksEnabled = shouldTakeClicks;
}

void SxScrollingSegmentController::scrollByOneSegment(int direction)
{
    if (scroller == nullptr)
        return;
    const auto position = scroller->getViewPosition();
    // Steps from wherever the view stands, not from a segment edge: at 120 with 50 px segments,
    // the left arrow aims for 70.
    scroller->scrollToAnimated({ position.x + direction * segmentWidth, position.y }, false, true);
}

void SxScrollingSegmentController::buttonClicked(juce::Button* button)
{
    if (! clicksEnabled || button == nullptr)
        return;

    // The arrows scroll; they are never a choice.
    if (button == leftArrow || button == rightArrow)
    {
        scrollByOneSegment(button == leftArrow ? -1 : 1);
        return;
    }

    // sxMakeSegmentButton stores the index as the name. A name that is not a number reads as 0, so
    // the identity test is what keeps a foreign button from passing as the first segment.
    const int index = button->getName().getIntValue();
    if (! juce::isPositiveAndBelow(index, buttons.size()) || buttons[index] != button)
        return;

    setSelectedSegment(index);
    if (callback != nullptr)
        callback->segmentChanged(index, nullptr);
}

void SxScrollingSegmentController::scrollerMoved(SxScroller*, const juce::Rectangle<int>& visibleArea)
{
    // The scroller can already report while buildButtons is setting its bounds and its row, before
    // the arrows exist.
    if (leftArrow == nullptr || rightArrow == nullptr || row == nullptr)
        return;
    // For a 500 px row seen from 120 to 420 both arrows show; seen from 200 to 500 only the left
    // one does.
    rightArrow->setVisible(visibleArea.getRight() < row->getWidth());
    leftArrow->setVisible(visibleArea.getX() != 0);
}

void SxScrollingSegmentController::resized()
{
    placeStripAndArrows();
}

void SxScrollingSegmentController::placeStripAndArrows()
{
    if (row == nullptr || scroller == nullptr)
        return;

    // The scroller fills the control's height. Its own height may still be the
    // old one here: the holder follows a resize only after this call.
    const juce::String scrollerHeight(getHeight());
    // In a 300 px control a 200 px row fits the 240 px between the arrows and is put in the
    // middle, whatever the centred flag says. A row of exactly 240 px takes the scrolling path,
    // where both arrows still end up hidden.
    if (row->getWidth() < getWidth() - 2 * arrowWidth)
    {
        leftArrow->setVisible(false);
        rightArrow->setVisible(false);
        setBoundsFromExpression(scroller, "(parent.width / 2) - (width / 2), 0, left + " + juce::String(row->getWidth())
                                              + ", top + " + scrollerHeight);
        return;
    }

    setBoundsFromExpression(scroller, "30, 0, left + parent.width-60, top + " + scrollerHeight);
    // Read after the new bounds are set, so the arrows follow the new width.
    const auto visible = scroller->getViewArea();
    rightArrow->setVisible(visible.getRight() < row->getWidth());
    leftArrow->setVisible(visible.getX() != 0);
}
