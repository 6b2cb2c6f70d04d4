/*
 * Supplies a small share list and send-to-program controller when the online header is absent.
 * Headings and items become child components stacked down a running position, nextY, and each
 * button carries its item's id as its name, which is how a click finds its way back to the
 * callback. Resetting empties the list and restores the starting layout, ready for another fill.
 */
#include "app/ShareControllers.h"

#if ! __has_include("online/SxProShareController.h")

SxProShareController::SxProShareController(SxProShareDialogCallback* dialogCallback)
    : SxComponent("SxProShareController"), callback(dialogCallback)
{
    setWantsKeyboardFocus(true);
}

SxProShareController::~SxProShareController() { resetShareList(); }

void SxProShareController::buildShareList(juce::Component*)
{
    built = true;
    grabKeyboardFocus();
}

void SxProShareController::addHeading(const juce::String& text)
{
    // The first heading, at the starting value 8, gets no extra space. It leaves nextY at 23; an
    // item there moves it to 23 + 32 + 8 + 5 = 68.
    if (nextY != 8)
        nextY += 15;
    auto* label = new juce::Label("SxShareDialogButtonLabel", text);
    rows.add(label);
    label->setFont(juce::Font(18.0f));
    label->setColour(juce::Label::textColourId, juce::Colour(250, 250, 250));
    label->setBounds(inset - 15, nextY - 10, 260, 20);
    addAndMakeVisible(label);
    headings.add(text);
    nextY += 10 + 5;
}

void SxProShareController::addItem(const juce::String& text, const juce::Image& image, int id)
{
    auto* item = items.add(new ProShareObject());
    item->text = text;
    item->image = image;
    item->id = id;

    // The constructor's text becomes the component name, which buttonClicked and getItemButton
    // rely on; setButtonText then changes only what is shown. The width is taken from the list
    // now, so the list needs its size before items are added.
    auto* button = new juce::TextButton(juce::String(id));
    rows.add(button);
    button->setButtonText(text);
    button->setBounds(inset, nextY, getWidth() - 2 * inset, rowHeight);
    button->addListener(this);
    addAndMakeVisible(button);
    nextY += rowHeight + gap + 5;
}

void SxProShareController::resetShareList()
{
    for (auto* row : rows)
        if (auto* button = dynamic_cast<juce::Button*>(row))
            button->removeListener(this);
    // Children are detached before rows deletes them.
    removeAllChildren();
    rows.clear();
    items.clear();
    headings.clear();
    rowHeight = 32;
    gap = 8;
    inset = 20;
    nextY = 8;
    built = false;
}

juce::Button* SxProShareController::getItemButton(int id) const
{
    for (auto* row : rows)
        if (auto* button = dynamic_cast<juce::Button*>(row); button != nullptr && button->getName() == juce::String(id))
            return button;
    return nullptr;
}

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
    // Focus can only be taken by a component that is on screen, hence the checks.
    if (getParentComponent() != nullptr && isVisible() && getAlpha() > 0.0f && isShowing())
        grabKeyboardFocus();
}

SxProShareSendToAppController::SxProShareSendToAppController(GenericAppComponent* frame)
    : SxComponent("SxProShareSendToAppController"), owner(frame)
{
    findApps();
}

SxProShareSendToAppController::~SxProShareSendToAppController() { owner = nullptr; }

juce::Image SxProShareSendToAppController::getAppIcon(const juce::File&) { return {}; }

bool SxProShareSendToAppController::sendToApp(int itemId)
{
    // Id 102 means index 2, while 99 gives -1 and is refused.
    const int index = itemId - 100;
    if (owner == nullptr || ! juce::isPositiveAndBelow(index, foundPrograms.size()))
        return false;
    lastSentIndex = index;
    return true;
}

#endif
