/*
 * Builds a scrolling list of headings and clickable rows from top to bottom and reports clicks and
 * Escape to a callback. nextY is the running position: addHeading and addItem place their parts
 * relative to it, move it down and resize the content. Both build the scroller first when there is
 * none, so either can be the first call. The parts inside the content are made with new and kept
 * only in the component tree, so resetShareList has to delete them itself.
 */
#include "online/SxProShareController.h"

#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxColorComponent.h"
#include "ui/kit/SxImageButton.h"
#include "ui/kit/SxImageComponent.h"
#include "ui/kit/SxInterfaceArt.h"
#include "ui/kit/SxScroller.h"

namespace
{
    const juce::Colour captionColour(250, 250, 250);

    juce::Label* makeCaption(const juce::String& text, float fontHeight)
    {
        auto* label = new juce::Label("SxShareDialogButtonLabel", text);
        label->setFont(juce::Font(fontHeight));
        label->setColour(juce::Label::textColourId, captionColour);
        label->setJustificationType(juce::Justification::centredLeft);
        // Lets a click on the caption reach the row button beneath it.
        label->setInterceptsMouseClicks(false, false);
        return label;
    }
}

SxProShareController::SxProShareController(SxProShareDialogCallback* dialogCallback)
    : SxComponent("SxProShareController"), callback(dialogCallback)
{
    setWantsKeyboardFocus(true);
}

// Inside a destructor this runs the class's own resetShareList, not an override in a derived
// class.
SxProShareController::~SxProShareController() { resetShareList(); }

juce::Component* SxProShareController::getContent() const noexcept
{
    return scroller != nullptr ? scroller->getViewedComponent() : nullptr;
}

int SxProShareController::contentWidth() const
{
    return scroller != nullptr ? scroller->getWidth() : getWidth();
}

void SxProShareController::sizeContent()
{
    // Leaves 5 below the last entry: an empty list is 8 + 5 = 13 high.
    if (auto* content = getContent())
        content->setSize(contentWidth(), nextY + 5);
}

void SxProShareController::buildShareList(juce::Component*)
{
    // Building again discards the entries of the old list and puts nextY back to startY.
    if (scroller != nullptr)
        resetShareList();
    built = true;
    scroller = std::make_unique<SxScroller>("SxProShareControllerScroller");
    scroller->setComponentID("scrollerComponent");
    addAndMakeVisible(scroller.get());
    setBoundsFromExpression(scroller.get(), "0, 0, left + parent.width, top + parent.height");
    scroller->setScrollBarsShown(true, false);
    scroller->setScrollBarThickness(10);

    // Transparent: the call-out box's own fill shows through.
    auto* content = new SxColorComponent();
    content->setColour(sxPackColour(juce::Colours::transparentWhite));
    scroller->setViewedComponent(content, true);
    sizeContent();
    grabKeyboardFocus();
}

void SxProShareController::addSeparator(int x, int y, int width)
{
    const auto art = sxGetInterfaceArt("breaker-bar_share");
    auto* separator = new SxImageComponent({});
    separator->setImage(art, juce::RectanglePlacement::stretchToFit);
    separator->setInterceptsMouseClicks(false, false);
    getContent()->addAndMakeVisible(separator);
    separator->setBounds(x, y, width, art.getHeight() / 2);
}

void SxProShareController::addHeading(const juce::String& text)
{
    if (getContent() == nullptr)
        buildShareList(nullptr);
    // The extra space separates a heading from entries above it; the first one goes without. From
    // nextY 8 its label spans -2 to 18, the separator sits at 18 and the next entry starts at 23.
    if (nextY != startY)
        nextY += 15;
    auto* label = makeCaption(text, 18.0f);
    getContent()->addAndMakeVisible(label);
    label->setBounds(inset - 15, nextY - 10, 260, 20);
    nextY += 10;
    addSeparator(10, nextY, contentWidth() - 20);
    nextY += 5;
    headings.add(text);
    sizeContent();
}

void SxProShareController::addItem(const juce::String& text, const juce::Image& image, int id)
{
    if (getContent() == nullptr)
        buildShareList(nullptr);
    auto* item = items.add(new ProShareObject());
    item->text = text;
    item->image = image;
    item->id = id;

    const auto highlight = sxGetInterfaceArt("ShareTableButton_Down");
    // The button's name carries the id as text: getItemButton searches for it and buttonClicked
    // turns it back into a number. With a repeated id, getItemButton returns the first such row.
    auto* button = new SxImageButton(juce::String(id));
    // One picture serves all three states and only its opacity differs: invisible at rest, 0.9
    // under the mouse, 1.0 when pressed.
    button->setImages(false, true, false, highlight, 0.0f, {}, highlight, 0.9f, {}, highlight, 1.0f, {});
    button->addListener(this);
    getContent()->addAndMakeVisible(button);
    button->setBounds(inset, nextY, contentWidth() - 2 * inset, rowHeight);

    auto* icon = new SxImageComponent({});
    icon->setImage(image, juce::RectanglePlacement::stretchToFit);
    icon->setInterceptsMouseClicks(false, false);
    button->addAndMakeVisible(icon);
    icon->setBounds(5, 2, rowHeight - 4, rowHeight - 4);
    auto* label = makeCaption(text, 14.0f);
    button->addAndMakeVisible(label);
    label->setBounds(icon->getRight() + 3, 7, 190, 20);

    // For a row at 23 the separator lies at 23 + 32 + 5 = 60, and the next entry starts at 23 + 32
    // + 8 + 5 = 68.
    addSeparator(inset + 3, nextY + rowHeight + 5, contentWidth() - inset - 13);
    nextY += rowHeight + gap + 5;
    sizeContent();
}

void SxProShareController::resetShareList()
{
    if (scroller != nullptr)
    {
        removeChildComponent(scroller.get());
        if (auto* content = getContent())
        {
            for (auto* child : content->getChildren())
                if (auto* button = dynamic_cast<juce::Button*>(child))
                    button->removeListener(this);
            // A component does not delete its children, so the icons and captions inside the rows
            // go first, then the rows and the other parts. This has to precede scroller.reset(),
            // as the content is reached through the scroller.
            for (auto* child : content->getChildren())
                child->deleteAllChildren();
            content->deleteAllChildren();
        }
        scroller.reset();
    }
    items.clear();
    headings.clear();
    rowHeight = 32;
    gap = 8;
    inset = 20;
    nextY = startY;
    built = false;
}

juce::Button* SxProShareController::getItemButton(int id) const
{
    if (auto* content = getContent())
        for (auto* child : content->getChildren())
            if (auto* button = dynamic_cast<juce::Button*>(child); button != nullptr && button->getName() == juce::String(id))
                return button;
    return nullptr;
}

// Escape counts as handled even without a callback; other keys are left for the parent components.
bool SxProShareController::keyPressed(const juce::KeyPress& key)
{
    if (key != juce::KeyPress::escapeKey)
        return false;
    if (callback != nullptr)
        callback->closeShareDialog();
    return true;
}

void SxProShareController::buttonClicked(juce::Button* button)
{
    if (callback != nullptr && button != nullptr)
        callback->shareItemChosen(button->getName().getIntValue());
}

void SxProShareController::parentHierarchyChanged()
{
    // Focus lets Escape reach keyPressed. The tests skip the call that comes on removal from a
    // parent, and parents that are not on screen yet.
    if (getParentComponent() != nullptr && isVisible() && getAlpha() > 0.0f && isShowing())
        grabKeyboardFocus();
}
