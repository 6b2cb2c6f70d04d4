/*
 * Lays out the rows inherited from SxPopoverComboBox in a scrolling list and shows it in a modal
 * call-out box beside an anchor. The background, scroller and content are built once and reused,
 * while each showPopover refills the content and makes a new box. Ownership is split: this class
 * holds the background, scroller, decorations and box, the scroller holds the content, and the row
 * buttons stay with the base. Parts are therefore detached from a parent before that parent goes.
 */
#include "online/SxNewsPopoverComboBox.h"

#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxCallOutBox.h"
#include "ui/kit/SxColorComponent.h"
#include "ui/kit/SxFrame.h"
#include "ui/kit/SxImageComponent.h"
#include "ui/kit/SxInterfaceArt.h"
#include "ui/kit/SxScroller.h"

SxNewsPopoverComboBox::SxNewsPopoverComboBox() : SxPopoverComboBox("newsPopoverBox", popoverWidth, maximumHeight, 0)
{
    setRowHeight(newsRowHeight);
}

SxNewsPopoverComboBox::~SxNewsPopoverComboBox()
{
    if (newsCallOutBox != nullptr && newsCallOutBox->isDismissed())
    {
        // This may run inside the box's own dismissal: it goes on a later turn.
        if (background != nullptr && background->getParentComponent() == newsCallOutBox.get())
            newsCallOutBox->removeChildComponent(background.get());
        // The safe pointer turns null if the box is deleted before the queued call runs. After
        // release() the member is null, so closeNewsCallOutBox below returns at once.
        juce::Component::SafePointer<SxCallOutBox> box(newsCallOutBox.release());
        juce::MessageManager::callAsync([box] { delete box.getComponent(); });
    }
    closeNewsCallOutBox();
    // The rows belong to the base's items, not to the scroller's content.
    clearContent();
    if (newsScroller != nullptr)
        newsScroller->setViewedComponent(nullptr, true);
}

void SxNewsPopoverComboBox::clearContent()
{
    // This only detaches the children; clearing decorations then deletes the fill and the
    // separators, while the row buttons live on.
    if (content != nullptr)
        content->removeAllChildren();
    decorations.clear();
}

void SxNewsPopoverComboBox::buildParts(int visibleHeight)
{
    if (background == nullptr)
    {
        background = std::make_unique<SxColorComponent>();
        background->setOpaque(true);

        newsScroller = std::make_unique<SxScroller>("SxPopoverComponentScroller");
        newsScroller->setScrollBarsShown(true, false);
        newsScroller->setScrollBarThickness(10);
        background->addAndMakeVisible(newsScroller.get());

        content = new SxComponent("SxLayoutComponentScrollerInsideComponent");
        newsScroller->setViewedComponent(content, true);
    }
    background->setSize(popoverWidth, visibleHeight);
    newsScroller->setBounds(0, 0, popoverWidth, visibleHeight);
}

void SxNewsPopoverComboBox::showPopover(juce::Component* anchor)
{
    if (anchor == nullptr)
        return;
    // Also takes the background out of a box that is still open, so that it can go into the new
    // one.
    closeNewsCallOutBox();

    const int rows = getItemCount();
    // Three rows give 381; four give 508, which is cut to 450 while the content keeps its 508 and
    // scrolls.
    const int visibleHeight = juce::jmin(rows * newsRowHeight, maximumHeight);
    // Has to come before content is used, since the first call creates it.
    buildParts(visibleHeight);

    clearContent();
    content->setSize(popoverWidth, rows * newsRowHeight);

    // Added first so that it lies behind the rows.
    auto* fill = decorations.add(new SxColorComponent());
    fill->setOpaque(true);
    fill->setInterceptsMouseClicks(false, false);
    content->addAndMakeVisible(fill);
    setBoundsFromExpression(fill, "0, 0, left + parent.width, top + parent.height");

    const auto separatorArt = sxGetInterfaceArt("breaker-bar_share");
    int y = 0;
    for (int i = 0; i < rows; ++i)
    {
        auto* button = getRowButton(i);
        content->addAndMakeVisible(button);
        button->setBounds(0, y, content->getWidth(), newsRowHeight);

        auto* separator = new SxImageComponent({});
        decorations.add(separator);
        separator->setImage(separatorArt, juce::RectanglePlacement::stretchToFit);
        separator->setInterceptsMouseClicks(false, false);
        content->addAndMakeVisible(separator);
        separator->setBounds(3, y + newsRowHeight + 1, content->getWidth() - 6, separatorArt.getHeight() / 2);
        y += newsRowHeight;
    }

    auto* window = anchor->getTopLevelComponent();
    const auto targetArea = window->getLocalArea(anchor, anchor->getLocalBounds());
    newsCallOutBox = std::make_unique<SxCallOutBox>(background.get(), targetArea, window, false);
    newsCallOutBox->dismissListener = this;
    // A box made modal through the frame is also taken out of that state through the frame, in
    // closeNewsCallOutBox.
    if (auto* frame = getRegisteredFrame())
        frame->enterPanelModalState(newsCallOutBox.get(), false);
    else
        newsCallOutBox->enterModalState(false);
}

void SxNewsPopoverComboBox::closeNewsCallOutBox()
{
    if (newsCallOutBox == nullptr)
        return;
    // The listener is cleared first, so that closing from here is not reported back to this object
    // as a dismissal.
    newsCallOutBox->dismissListener = nullptr;
    if (auto* frame = getRegisteredFrame())
        frame->exitPanelModalState(newsCallOutBox.get());
    if (background != nullptr && background->getParentComponent() == newsCallOutBox.get())
        newsCallOutBox->removeChildComponent(background.get());
    newsCallOutBox.reset();
}

void SxNewsPopoverComboBox::buttonClicked(juce::Button* button)
{
    // The base's click handling may lead to this object being deleted; the pointer is then null
    // and no member is touched.
    juce::Component::SafePointer<SxNewsPopoverComboBox> self(this);
    SxPopoverComboBox::buttonClicked(button);
    if (self != nullptr)
        closeNewsCallOutBox();
}
