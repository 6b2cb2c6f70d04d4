/*
 * Shows a document's size as text at the right end of a host component and lets the user type a
 * new one in a call-out. Setting a size rebuilds the indicator through attach, because its width
 * follows from the measured text. A mouse release on the label opens the call-out, and its button
 * leads to applySize, which hands the typed size to the owner. The stored size changes only in
 * setDocumentSize, so the owner has to call that to accept a choice. The indicator's container
 * sits in the host but is deleted here.
 */
#include "extras/wizards/DocumentSizeAddon.h"

#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxCallOutBox.h"
#include "ui/kit/SxFrame.h"
#include "ui/kit/SxImageComponent.h"
#include "ui/kit/SxInterfaceArt.h"
#include "ui/kit/SxLabel.h"
#include "ui/kit/SxThreeImageButton.h"

#include <cmath>

namespace
{
    const juce::Colour documentSizeTextColour(250, 250, 250);
    const char* const documentSizeDividerArt = "icon_vert_divider";
    const char* const documentSizeAllowedCharacters = "0123456789+-";

    // A whole number without decimals, as the framework writes numbers.
    juce::String documentSizeNumber(float value)
    {
        // Below 1e9 a whole value fits the 64-bit cast, so 1920.0 becomes "1920"; a fraction such
        // as 10.5 takes the float path.
        if (value == std::floor(value) && std::abs(value) < 1.0e9f)
            return juce::String((juce::int64) value);
        return juce::String(value);
    }
}

DocumentSizeAddon::DocumentSizeAddon(DocumentSizeAddonCallback* owner) : callback(owner) {}

DocumentSizeAddon::~DocumentSizeAddon()
{
    // The box was built around popOver's raw pointer, so it goes before popOver does.
    callOut.reset();
    popOver.reset();
    // The pointer is null if the host has already deleted its children, which prevents a second
    // delete here.
    if (auto* c = container.getComponent())
    {
        if (auto* parent = c->getParentComponent())
            parent->removeChildComponent(c);
        delete c;
    }
}

juce::String DocumentSizeAddon::describeSize(SxPoint size)
{
    return "Doc Size: " + documentSizeNumber(size.x) + " x " + documentSizeNumber(size.y);
}

void DocumentSizeAddon::addDivider(const juce::String& bounds)
{
    auto* divider = new SxImageComponent({});
    divider->setImage(sxGetInterfaceArt(documentSizeDividerArt), juce::RectanglePlacement::centred);
    divider->setInterceptsMouseClicks(false, false);
    container->addAndMakeVisible(divider);
    setBoundsFromExpression(divider, bounds);
}

void DocumentSizeAddon::attach(juce::Component* newHost)
{
    if (newHost == nullptr)
        return;
    host = newHost;
    // An existing container is reused and only emptied, so a new size rebuilds the label and
    // dividers inside it.
    if (auto* existing = container.getComponent())
    {
        existing->deleteAllChildren();
        if (existing->getParentComponent() != newHost)
        {
            // The old placement follows the old host; the new one is set below.
            existing->setPositioner(nullptr);
            newHost->addAndMakeVisible(existing);
        }
    }
    else
    {
        auto* created = new SxComponent("DocumentSizeAddonContainer");
        container = created;
        newHost->addAndMakeVisible(created);
        // A provisional width of 200, replaced at the end once the text has been measured.
        setBoundsFromExpression(created, "parent.width - 200, 0, left + 200, top + parent.height");
    }
    // On a rebuild the old label was deleted with the container's children, so the pointer must
    // not be kept.
    sizeLabel = nullptr;

    addDivider("0, 4, left + 2, top + 23");

    sizeLabel = new SxLabel({}, describeSize(documentSize));
    sizeLabel->setColour(juce::Label::textColourId, documentSizeTextColour);
    sizeLabel->setFont(juce::Font(15.0f));
    sizeLabel->setJustificationType(juce::Justification::centredLeft);
    container->addAndMakeVisible(sizeLabel);
    setBoundsFromExpression(sizeLabel, "5, 3, left + 150, top + 22");
    // The label passes its mouse events on, which is how a release on the text reaches mouseUp.
    sizeLabel->addMouseListener(this, true);

    // A text 120 wide puts the second divider at 132 and, with the label at x 5, makes the
    // container 139 wide. Its left edge then lies 159 before the host's right edge, margin
    // included.
    const int textWidth = sizeLabel->getFont().getStringWidth(sizeLabel->getText());
    addDivider(juce::String(textWidth + 12) + ", 4, left + 2, top + 23");

    const int d = textWidth + sizeLabel->getX() + 14;
    setBoundsFromExpression(container.getComponent(), "parent.width - " + juce::String(d) + " - "
                                                          + juce::String(rightMargin) + ", 0, left + "
                                                          + juce::String(d) + ", top + parent.height");
}

void DocumentSizeAddon::setDocumentSize(SxPoint size)
{
    // Without a host the size is only kept, and the first attach shows it.
    documentSize = size;
    if (auto* h = host.getComponent())
        attach(h);
}

bool DocumentSizeAddon::isCallOutOpen() const noexcept
{
    // applySize hides the box without deleting it, so a non-null pointer alone does not mean open.
    return callOut != nullptr && ! callOut->isDismissed() && callOut->isVisible();
}

void DocumentSizeAddon::mouseUp(const juce::MouseEvent&) { showSizeCallOut(); }

void DocumentSizeAddon::addCaption(const juce::String& text, const juce::String& bounds)
{
    auto* caption = new SxLabel({}, text);
    caption->setColour(juce::Label::textColourId, documentSizeTextColour);
    caption->setFont(juce::Font(12.0f));
    caption->setJustificationType(juce::Justification::centredLeft);
    popOver->addAndMakeVisible(caption);
    setBoundsFromExpression(caption, bounds);
}

juce::TextEditor* DocumentSizeAddon::addSizeField(const juce::String& name, const juce::String& bounds, float value)
{
    auto* field = new juce::TextEditor(name);
    field->setMultiLine(false);
    field->setColour(juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    field->setColour(juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    field->setSelectAllWhenFocused(true);
    field->setFont(juce::Font(12.0f));
    // Each field has a filter of its own, so neither outlives the other's.
    field->setInputFilter(new juce::TextEditor::LengthAndCharacterRestriction(maximumDigits,
                                                                              documentSizeAllowedCharacters),
                          true);
    field->setText(documentSizeNumber(value), false);
    field->applyFontToAllText(juce::Font(12.0f));
    popOver->addAndMakeVisible(field);
    setBoundsFromExpression(field, bounds);
    return field;
}

void DocumentSizeAddon::showSizeCallOut()
{
    auto* frame = getRegisteredFrame();
    auto* c = container.getComponent();
    if (callback == nullptr || ! callback->canEditDocumentSize(this) || frame == nullptr || c == nullptr)
        return;

    // The old box goes before the content it shows is emptied. The field and button pointers are
    // stale from the emptying until they are assigned again below.
    callOut.reset();
    if (popOver != nullptr)
    {
        popOver->deleteAllChildren();
    }
    else
    {
        popOver = std::make_unique<SxComponent>("DocumentSizeAddonPopOverComp");
        setBoundsFromExpression(popOver.get(), "0, 0, left + 230, top + 80");
        popOver->setSize(230, 80);
    }

    addCaption("Width : ", "5, 5, left + 150, top + 22");
    widthField = addSizeField("DocumentSizeAddonWidthTextEditor", "55, 5, left + 50, top + 23", documentSize.x);
    addCaption("Height : ", "115, 5, left + 150, top + 22");
    heightField = addSizeField("DocumentSizeAddonHeightTextEditor", "168, 5, left + 50, top + 23", documentSize.y);

    auto* apply = new SxThreeImageButton("applyButton", "Apply", false);
    popOver->addAndMakeVisible(apply);
    // In the 230 by 80 content this puts the button at 128, 47.
    setBoundsFromExpression(apply, "parent.width - 102, parent.height - 23 - 10, left + 92, top + 23");
    apply->addListener(this);
    applyButton = apply;

    auto& parent = frame->getPopupParent();
    // The box is aimed at the whole indicator, in the popup parent's coordinates.
    const auto target = parent.getLocalArea(c, c->getLocalBounds());
    callOut = std::make_unique<SxCallOutBox>(popOver.get(), target, &parent, false);
    frame->enterPanelModalState(callOut.get(), false);
    // Focus can only be taken by a component on screen, so this follows the box's opening.
    widthField->grabKeyboardFocus();
}

// applySize checks the width first, so with two bad fields the focus goes to the width.
bool DocumentSizeAddon::checkField(juce::TextEditor& field, int value)
{
    if (value >= 1)
        return true;
    field.grabKeyboardFocus();
    field.selectAll();
    return false;
}

void DocumentSizeAddon::applySize()
{
    // The fields outlive a closed call-out, so the pointers alone would let a late call report
    // again.
    if (widthField == nullptr || heightField == nullptr || ! isCallOutOpen())
        return;
    const int width = widthField->getText().getIntValue();
    const int height = heightField->getText().getIntValue();
    // Empty, zero or negative sizes are no document size: the user corrects them.
    if (! checkField(*widthField, width) || ! checkField(*heightField, height))
        return;

    // The box is hidden, not deleted, because the click being handled came from a button inside
    // its content.
    callOut->setVisible(false);
    if (callback != nullptr)
        callback->documentSizeChosen(this, SxPoint((float) width, (float) height));
}

void DocumentSizeAddon::buttonClicked(juce::Button* button)
{
    if (button != nullptr && button == applyButton)
        applySize();
}
