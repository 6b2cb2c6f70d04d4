/*
 * Shows an enlarged picture of a thumbnail while the pointer is over it, and turns releases on the
 * thumbnail into clicks. Two function-local static pointers, shared by all buttons, record the
 * open call-out box and the button that opened it. Entering a thumbnail closes the previous box
 * before opening a new one; leaving, releasing, the timeout or the button's destruction closes it
 * again. The box shows a pop-up that the button owns, so the box has to go before the pop-up.
 */
#include "ui/panels/PresetImageListButton.h"

#include "ui/panels/SxPresetFrame.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxCallOutBox.h"
#include "ui/kit/SxImageComponent.h"
#include "ui/panels/PresetImageList.h"

namespace
{
    // One hover box at a time across every list. The box may be deleted by
    // someone else (its parent going, the framework), hence the safe pointer.
    juce::Component::SafePointer<SxCallOutBox>& currentHoverCallOut()
    {
        static juce::Component::SafePointer<SxCallOutBox> box;
        return box;
    }

    juce::Component::SafePointer<PresetImageListButton>& currentHoverOwner()
    {
        static juce::Component::SafePointer<PresetImageListButton> owner;
        return owner;
    }
}

// --- Hover pop-up ---

PresetImageButtonHoverOverComponent::PresetImageButtonHoverOverComponent(PresetImageListButton* owner)
    : button(owner)
{
    setName("hoverOverComponent");
    setSize(size, size);
    setColour(juce::Colour(52, 52, 52).getARGB());

    auto* backing = new SxColorComponent();
    backing->setColour(juce::Colour(52, 52, 52).getARGB());
    addAndMakeVisible(backing);
    setBoundsFromExpression(backing, "0, 0, parent.width, parent.height");

    auto* picture = new SxImageComponent("hoverOverImage");
    if (owner != nullptr)
        picture->setImage(owner->getNormalImage(), juce::RectanglePlacement::stretchToFit);
    picture->setInterceptsMouseClicks(false, false);
    addAndMakeVisible(picture);
    // The four values are left, top, right and bottom, so the picture runs from y 22 to 300 and is
    // stretched to 300 x 278.
    setBoundsFromExpression(picture, "0, 22, parent.width, parent.height");

    auto* label = new juce::Label("presetHoverOverLabel");
    if (owner != nullptr && owner->nameLabel != nullptr)
        label->setText(owner->nameLabel->getText(), juce::dontSendNotification);
    label->setFont(juce::Font(17.0f));
    label->setColour(juce::Label::textColourId, juce::Colour(250, 250, 250));
    label->setMinimumHorizontalScale(1.0f);
    label->setJustificationType(juce::Justification::centredTop);
    label->setInterceptsMouseClicks(false, false);
    addAndMakeVisible(label);
    // Centres a label 250 wide: 150 - 125 gives x 25 to 275, and y runs from 3 to 48. It overlaps
    // the top of the picture, so it is added last to lie above it.
    setBoundsFromExpression(label, "(parent.width / 2) - (250 / 2), 3, left + 250, top + 45");
}

// --- Thumbnail button ---

PresetImageListButton::PresetImageListButton(const juce::String& componentName)
    : SxScaleToFillImageButton(componentName)
{
    // A new button leaves the open box alone: the box's own button closes it
    // when it goes, and forgetting it here would leave it open for good when
    // another list builds its buttons.
}

PresetImageListButton::~PresetImageListButton()
{
    // Once the frame is quitting the box is not deleted here; just the owner entry and this
    // button's pop-up are dropped.
    auto* frame = getRegisteredPresetFrame();
    if (frame == nullptr || ! frame->isQuitRequested())
        dismissCurrentHoverCallOut();
    if (currentHoverOwner().getComponent() == this)
        currentHoverOwner() = nullptr;
    deleteHover();
}

SxCallOutBox* PresetImageListButton::getCurrentHoverCallOut() { return currentHoverCallOut().getComponent(); }

void PresetImageListButton::dismissCurrentHoverCallOut()
{
    auto* owner = currentHoverOwner().getComponent();
    if (auto* box = currentHoverCallOut().getComponent())
    {
        // Cleared before the delete, so that code running during the box's destruction finds no
        // current box to delete again.
        currentHoverCallOut() = nullptr;
        delete box;
    }
    currentHoverCallOut() = nullptr;
    currentHoverOwner() = nullptr;
    if (owner != nullptr)
    {
        owner->hoverTimeout.stop();
        owner->deleteHover();
    }
}

void PresetImageListButton::deleteHover() { hover.reset(); }

void PresetImageListButton::openHover()
{
    // Also closes a box this button itself still has open, which deletes its pop-up, so a fresh
    // one is made below with the current picture and name.
    dismissCurrentHoverCallOut();

    auto* frame = getRegisteredPresetFrame();
    if (frame == nullptr || ! frame->getPopupParent().isParentOf(this))
        return;

    if (hover == nullptr)
        hover = std::make_unique<PresetImageButtonHoverOverComponent>(this);

    // The box is placed in the pop-up parent, so the thumbnail's area is converted to that
    // component's coordinates.
    const auto area = frame->getPopupParent().getLocalArea(this, getLocalBounds());
    auto* box = new SxCallOutBox(hover.get(), area, &frame->getPopupParent(), false);
    currentHoverCallOut() = box;
    currentHoverOwner() = this;
    hoverTimeout.start(hoverTimeoutMs);
}

void PresetImageListButton::closeHover()
{
    hoverTimeout.stop();
    if (currentHoverOwner().getComponent() == this)
        dismissCurrentHoverCallOut();
    deleteHover();
}

void PresetImageListButton::mouseEnter(const juce::MouseEvent& e)
{
    SxScaleToFillImageButton::mouseEnter(e);
    if (list != nullptr && list->isHoverEnabled())
        openHover();
}

void PresetImageListButton::mouseExit(const juce::MouseEvent& e)
{
    SxScaleToFillImageButton::mouseExit(e);
    // Another button may have taken over the box before this exit arrives, and its box must stay
    // open.
    if (currentHoverOwner().getComponent() == this)
        closeHover();
}

void PresetImageListButton::mouseDown(const juce::MouseEvent& e) { SxScaleToFillImageButton::mouseDown(e); }

void PresetImageListButton::mouseUp(const juce::MouseEvent& e)
{
    if (list != nullptr && list->isGestureConsumed())
    {
        // The press was a drag, a long press or a toggle: release the button
        // without a click.
        setState(juce::Button::buttonNormal);
        return;
    }
    // Closed before the base class handles the release, since that is what sends the click.
    if (currentHoverOwner().getComponent() == this)
        closeHover();
    SxScaleToFillImageButton::mouseUp(e);
}

// Run by the timer that openHover starts; the owner test keeps a late run from closing another
// button's box.
void PresetImageListButton::closeOwnHover()
{
    if (currentHoverOwner().getComponent() == this)
        closeHover();
}
