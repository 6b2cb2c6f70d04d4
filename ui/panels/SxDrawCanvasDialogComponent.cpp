/*
 * Runs a modal box in which the user draws on a mask that belongs to the caller. showDialog keeps
 * a copy of the mask, builds the box and gives the surface the strokes and the mask itself, so
 * drawing changes the caller's pixels at once. Cancel, an outside click and destruction with an
 * open box copy the old pixels back, while Apply keeps them and reports the strokes. The mask must
 * therefore stay alive as long as the box is open.
 */
#include "ui/panels/SxDrawCanvasDialogComponent.h"

#include "core/SxImageAlphaByte.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxFrame.h"
#include "ui/kit/SxInputCloseComponent.h"
#include "ui/kit/SxRoundedComponent.h"
#include "ui/kit/SxThreeImageButton.h"

#include <algorithm>

SxDrawCanvasDialogComponent::SxDrawCanvasDialogComponent(const juce::String& name, SxDrawOnCanvasComponentCallback* dialogOwner)
    : SxComponent(name), owner(dialogOwner)
{
}

SxDrawCanvasDialogComponent::~SxDrawCanvasDialogComponent()
{
    // A box still open here counts as cancelled. It is deleted at once, not through a later
    // message as in closeBox.
    if (box != nullptr)
    {
        restoreMask();
        auto* closing = box.getComponent();
        if (auto* frame = getRegisteredFrame())
            frame->exitPanelModalState(closing);
        delete closing;
    }
}

void SxDrawCanvasDialogComponent::setBrushSize(float size)
{
    if (!std::isfinite(size))
        return;
    // Sizes below 1 become 1, so 0.4 is kept as 1; a size that is not finite leaves the old one.
    brushSize = std::max(1.0f, size);
    if (drawing != nullptr)
        drawing->setBrushSize(brushSize);
}

juce::Button* SxDrawCanvasDialogComponent::addButton(juce::Component& parent, const char* name, const char* caption,
                                                     bool alternative, int x)
{
    auto* button = new SxThreeImageButton(name, caption, alternative);
    button->addListener(this);
    parent.addAndMakeVisible(button);
    button->setBounds(x, 330, 72, 26);
    return button;
}

void SxDrawCanvasDialogComponent::showDialog(SxDrawnStrokes strokes, SxImageAlphaByte* mask, const juce::String& title)
{
    if (box != nullptr)
        closeBox();
    auto* frame = getRegisteredFrame();
    if (frame == nullptr)
        return;
    shownMask = mask;
    // Taken before the surface can touch the mask. A null or invalid mask leaves no copy, and
    // restoreMask then does nothing.
    maskAtShow.reset(mask != nullptr && mask->isValid() ? new SxImageAlphaByte(*mask) : nullptr);

    auto* modalBox = new SxInputCloseComponent("sxDrawCanvasDialogComponent");
    modalBox->modalInputCallback = this;
    frame->getPopupParent().addAndMakeVisible(modalBox);
    setBoundsFromExpression(modalBox, "((effectControlComponent.left) / 2) - (800 / 2), ((presetControlComponent.top) / 2) - (396 / 2), left + 800, top + 396");
    box = modalBox;

    auto* rounded = new SxRoundedComponent("sxDrawCanvasDialogComponentBoxRounded", true, false, true);
    rounded->setCornerSize(4.5f);
    modalBox->addAndMakeVisible(rounded);
    setBoundsFromExpression(rounded, "0, 0, left + parent.width, top + parent.height");

    auto* label = new juce::Label("editorLabel", title);
    label->setFont(juce::Font(16.0f));
    label->setColour(juce::Label::textColourId, juce::Colour(250, 250, 250));
    label->setJustificationType(juce::Justification::centred);
    label->setInterceptsMouseClicks(false, false);
    rounded->addAndMakeVisible(label);
    setBoundsFromExpression(label, "((parent.width) / 2) - (100 / 2), 30, left + 100, top + 25");

    auto* surface = new SxDrawOnCanvasComponent("signatureDrawnComponent", this);
    rounded->addAndMakeVisible(surface);
    setBoundsFromExpression(surface, "50, 70, parent.width - 50, top + 250");
    surface->setBrushSize(brushSize);
    // The strokes go in while the surface has no mask yet, so the display is built once, by
    // setMask. Neither call replays the strokes onto the mask.
    surface->setStrokes(std::move(strokes));
    surface->setMask(mask);
    drawing = surface;

    // Buttons are 72 wide: Cancel spans 458 to 530, which leaves 20 before Apply at 550.
    applyButton = addButton(*rounded, "SxDrawCanvasDialogComponentApplyButton", "Apply", true, 550);
    applyButton->setTooltip("Updates the text on-document.");
    cancelButton = addButton(*rounded, "SxDrawCanvasDialogComponentCancelButton", "Cancel", false, 458);
    clearButton = addButton(*rounded, "SxDrawCanvasDialogComponentClearButton", "Clear", false, 258);
}

void SxDrawCanvasDialogComponent::restoreMask()
{
    // The pixel count comes from the copy, so a mask whose size has changed since is left alone
    // rather than overrun.
    if (shownMask != nullptr && maskAtShow != nullptr && shownMask->width == maskAtShow->width
        && shownMask->height == maskAtShow->height)
        std::copy(maskAtShow->pixels, maskAtShow->pixels + (size_t) maskAtShow->width * (size_t) maskAtShow->height,
                  shownMask->pixels);
}

void SxDrawCanvasDialogComponent::closeBox()
{
    auto* closing = box.getComponent();
    // Cleared first, so isShowing() is already false while the modal state is being ended.
    box = nullptr;
    shownMask = nullptr;
    maskAtShow.reset();
    if (closing == nullptr)
        return;
    // Detached so that the closing box cannot report an outside click to this dialog any more.
    closing->modalInputCallback = nullptr;
    if (auto* frame = getRegisteredFrame())
        frame->exitPanelModalState(closing);
    else if (closing->isCurrentlyModal(false))
        closing->exitModalState(0);
    closing->setVisible(false);
    // Deleted once the click that closed it has returned.
    juce::Component::SafePointer<juce::Component> doomed(closing);
    // If something else deletes the box before the message runs, the safe pointer is null and the
    // delete does nothing.
    juce::MessageManager::callAsync([doomed] { delete doomed.getComponent(); });
}

void SxDrawCanvasDialogComponent::controlChanged(juce::Component* control)
{
    if (control == nullptr || drawing == nullptr)
        return;
    if (control == clearButton.getComponent())
    {
        drawing->clearDrawing();
    }
    else if (control == cancelButton.getComponent())
    {
        // The mask is detached first so that clearDrawing empties only the strokes and does not
        // whiten the owner's pixels. restoreMask must come before closeBox, which drops the saved
        // copy.
        drawing->setMask(nullptr);
        drawing->clearDrawing();
        restoreMask();
        closeBox();
    }
    else if (control == applyButton.getComponent())
    {
        drawing->setMask(nullptr);
        // Copied because the surface goes away with the box. The box is closed before the owner is
        // told, so the owner finds the dialog no longer showing.
        const SxDrawnStrokes strokes = drawing->getStrokes();
        closeBox();
        if (owner != nullptr)
            owner->drawingChanged(this, strokes);
    }
}

void SxDrawCanvasDialogComponent::modalInputAttempted(juce::Component* sender)
{
    // The box deletes itself after telling us of the outside click.
    if (sender != box.getComponent())
        return;
    // Restoring comes before the reset, which frees the saved pixels. The box is only forgotten
    // here, not deleted.
    restoreMask();
    box = nullptr;
    shownMask = nullptr;
    maskAtShow.reset();
}
