/*
 * Shows two alerts that slide down from the top of the frame and a message that fades in and out
 * over its parent. Both alerts share the static steps of SxAlertComponent: place the alert above
 * the edge, slide it in, tie it to the parent, slide it out. Deferred calls, timed to the
 * animations, carry each overlay from one stage to the next. The OK alert, a cancelled plugin
 * alert and the fading message end by deleting themselves, so nobody may use their pointers after
 * that.
 */
#include "ui/kit/SxAlertComponent.h"

#include "ui/kit/SxFrame.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxImageButton.h"
#include "ui/kit/SxImageComponent.h"
#include "ui/kit/SxInterfaceArt.h"
#include "ui/kit/SxPanelComponent.h"
#include "ui/kit/SxTooltipHiding.h"

namespace
{
const juce::Colour alertTextColour(250, 250, 250);

SxImageComponent* addIcon(juce::Component& alert, const juce::String& bounds)
{
    auto* icon = new SxImageComponent(juce::String());
    icon->setImage(sxApplicationIcon(), juce::RectanglePlacement::stretchToFit);
    alert.addAndMakeVisible(icon);
    setBoundsFromExpression(icon, bounds);
    return icon;
}

juce::Label* addAlertLabel(juce::Component& alert, const juce::String& text, juce::Justification justification,
                           const juce::String& bounds)
{
    auto* label = new juce::Label("SxAlertLabel", text);
    label->setColour(juce::Label::textColourId, alertTextColour);
    label->setJustificationType(justification);
    alert.addAndMakeVisible(label);
    label->setSize(190, 23);
    setBoundsFromExpression(label, bounds);
    return label;
}

void tellListener(SxControlChangedCallback* listener, juce::Component* control)
{
    if (listener != nullptr)
        listener->controlChanged(control);
}

// Without a registered frame there is no modal state to leave, and nothing happens.
void exitOverlay(juce::Component* alert)
{
    if (auto* frame = getRegisteredFrame())
        frame->exitPanelModalState(alert);
}
}

SxAlertPaintComponent::SxAlertPaintComponent(const juce::String& textToShow)
    : SxComponent(juce::String()), text(textToShow)
{
}

void SxAlertPaintComponent::paint(juce::Graphics& g)
{
    g.setOpacity(1.0f);
    g.setColour(alertTextColour);
    g.setFont(juce::Font(17.0f));
    // The text wraps to at most eight lines; a minimum scale of 1.0 keeps it from being squeezed
    // horizontally to fit.
    g.drawFittedText(text, 0, 0, getWidth(), getHeight(), juce::Justification::topLeft, 8, 1.0f);
}

// Gives the alert its parent, its start position and its background panel. It must run before
// other children are added: the panel has to be the rearmost child, and their expressions refer to
// the alert's size.
void SxAlertComponent::placeAlertOnFrame(SxComponent& alert, const juce::String& componentName)
{
    hideShownTooltips();
    alert.setName(componentName);
    if (auto* frame = getRegisteredFrame())
        frame->getPopupParent().addAndMakeVisible(alert);
    // The last two terms are the right and bottom edges. With a height of 200 the bottom edge lies
    // at -1, just out of sight; in a parent 1000 wide the left edge is 200.
    setBoundsFromExpression(&alert, "(parent.width / 2) - (width / 2), -201, left + 600, top + 200");
    // The expression needs a parent to refer to, so an alert without a frame gets the same size
    // directly.
    if (alert.getParentComponent() == nullptr)
        alert.setBounds(0, -201, 600, 200);

    auto* panel = new SxDialogPanelComponent();
    alert.addAndMakeVisible(panel);
    setBoundsFromExpression(panel, "0, 0, left + parent.width, top + parent.height");
    panel->buildPanel();
}

void SxAlertComponent::slideAlertIn(SxComponent& alert, EaseComponentAnimator& animator, DeferredCall& anchor)
{
    // The empty expression releases the alert from its parent-relative position, so that the
    // animator can move it.
    setBoundsFromExpression(&alert, {});
    const auto b = alert.getBounds();
    // The slide ends at -201 + 200 - 24 = -25, the same top edge that anchorAlert sets. Change the
    // two together, or the alert jumps when the slide is over.
    animator.animateComponent(&alert, b.withY(b.getY() + b.getHeight() - 24), 1.0f, slideMs, false, 0.5, 0.5, 10);
    // Due when the slide ends; from then on the alert stays centred if the parent's width changes.
    anchor.start(slideMs);
    if (auto* frame = getRegisteredFrame())
        frame->enterPanelModalState(&alert, true);
}

void SxAlertComponent::anchorAlert(SxComponent& alert)
{
    setBoundsFromExpression(&alert, "(parent.width / 2) - (width / 2), -25, left + 600, top + 200");
}

void SxAlertComponent::slideAlertOut(SxComponent& alert, EaseComponentAnimator& animator)
{
    setBoundsFromExpression(&alert, {});
    const auto b = alert.getBounds();
    // From its resting place the alert goes to -25 - 200 - 47 = -272, so its bottom edge ends at
    // -72, well above the parent.
    animator.animateComponent(&alert, b.withY(b.getY() - b.getHeight() - 47), 1.0f, slideMs, false, 0.5, 0.5, 9);
}

// Creates a button with a caption label as its child; the caller adds it to a parent, which then
// owns it. The size and the pressed image come from the same art for each button, whatever
// normalArt is, so differently coloured buttons match in size.
SxImageButton* SxAlertComponent::makeDialogButton(const juce::String& name, const juce::String& normalArt,
                                                  const juce::String& captionName, const juce::String& caption)
{
    const auto face = sxGetInterfaceArt("butn_blu-dialog-r");
    const auto normal = sxGetInterfaceArt(normalArt);
    const auto down = sxGetInterfaceArt("butn_blu-dialog-r-down");

    auto* button = new SxImageButton(name);
    button->setSize(face.getWidth() / 2, face.getHeight() / 2);
    // One image serves both the normal and the hover state, told apart by opacity: 0.9 and 1.0.
    button->setImages(false, true, true, normal, 0.9f, {}, normal, 1.0f, {}, down, 1.0f, {}, 0.0f);

    auto* label = new juce::Label(captionName, caption);
    label->setFont(juce::Font(12.0f));
    label->setColour(juce::Label::textColourId, alertTextColour);
    label->setJustificationType(juce::Justification::centred);
    // The label lies over the button and would otherwise take its clicks.
    label->setInterceptsMouseClicks(false, false);
    label->setSize(190, 23);
    label->setCentrePosition(juce::roundToInt(button->getWidth() * 0.5f), juce::roundToInt(button->getHeight() * 0.45f));
    button->addAndMakeVisible(label);
    return button;
}

SxAlertComponent::SxAlertComponent(const juce::String& componentName, const juce::String& title,
                                   const juce::String& message, SxControlChangedCallback* listenerToTell)
    : SxComponent(juce::String()),
      listener(listenerToTell),
      calls { DeferredCall { [this] { anchorAlert(*this); } },
              DeferredCall { [this] {
                  // The modal state ends before the listener is told, and the alert still exists
                  // at that point.
                  exitOverlay(this);
                  tellListener(listener, this);
              } },
              DeferredCall { [this] {
                  // Nothing may follow the delete: this lambda is held by calls, which is
                  // destroyed with the alert.
                  deleteAllChildren();
                  delete this;
              } } }
{
    placeAlertOnFrame(*this, componentName);
    addIcon(*this, "20, 55, left + 120, top + 120");
    addAlertLabel(*this, title, juce::Justification::centred,
                  "(parent.width / 2) - (190 / 2), 35, left + 190, top + 23");

    messageArea = new SxAlertPaintComponent(message);
    addAndMakeVisible(messageArea);
    // In the 600 wide alert this area runs from 150 to 585, right of the icon, which ends at 140.
    setBoundsFromExpression(messageArea, "150, 55, left + parent.width - 150 - 15, top + 90");

    auto* ok = makeDialogButton("sxAlertDoneButton", "butn_blu-dialog-r", "doneLabel", "OK");
    okButton = ok;
    ok->addListener(this);
    addAndMakeVisible(ok);
    setBoundsFromExpression(ok, "(parent.width / 2) - (97 / 2), parent.height - 31 - 20, left + 97, top + 31");

    slideAlertIn(*this, animator, calls.anchor);
}

SxAlertComponent::~SxAlertComponent()
{
    deleteAllChildren();
}

// Only the first call has an effect; later texts are ignored. The message shrinks to end at 99,
// and the field takes 103 to 129, still above the button row at 149.
void SxAlertComponent::showCopyableText(const juce::String& text)
{
    if (copyableText != nullptr)
        return;
    // The message keeps two lines above the field.
    setBoundsFromExpression(messageArea, "150, 55, left + parent.width - 150 - 15, top + 44");

    auto* field = new juce::TextEditor("SxAlertCopyableText");
    copyableText = field;
    field->setMultiLine(false);
    field->setReadOnly(true);
    field->setCaretVisible(false);
    field->setPopupMenuEnabled(true);
    field->setScrollToShowCursor(true);
    // The editor applies its font and text colour to text added afterwards, so both are set before
    // setText.
    field->setFont(juce::Font(15.0f));
    field->setColour(juce::TextEditor::textColourId, alertTextColour);
    field->setColour(juce::TextEditor::backgroundColourId, juce::Colours::black.withAlpha(0.35f));
    field->setColour(juce::TextEditor::outlineColourId, alertTextColour.withAlpha(0.3f));
    field->setColour(juce::TextEditor::focusedOutlineColourId, alertTextColour.withAlpha(0.6f));
    field->setText(text, false);
    addAndMakeVisible(field);
    setBoundsFromExpression(field, "150, 103, left + parent.width - 150 - 15, top + 26");
}

void SxAlertComponent::buttonClicked(juce::Button* button)
{
    // The animator covers the slides, and the pending deletion covers the gap between the end of
    // the slide out and the delete. A second click can therefore not restart the sequence.
    if (button != okButton || animator.isAnimating(this) || calls.deleteAlert.isPending())
        return;
    slideAlertOut(*this, animator);
    // The listener hears when the slide is over, and the alert lives for one more slide time, so
    // the pointer it receives is valid during that call but must not be kept.
    calls.tellListener.start(slideMs);
    calls.deleteAlert.start(2 * slideMs);
}

SxPluginAlertComponent::SxPluginAlertComponent(const juce::String& componentName, const juce::String& title,
                                               const juce::String& message, SxControlChangedCallback* listenerToTell)
    : SxComponent(juce::String()),
      listener(listenerToTell),
      calls { DeferredCall { [this] { SxAlertComponent::anchorAlert(*this); } },
              DeferredCall { [this] { tellListener(listener, this); } },
              DeferredCall { [this] {
                  deleteAllChildren();
                  delete this;
              } },
              DeferredCall { [this] { tellListener(listener, quitButton); } } }
{
    SxAlertComponent::placeAlertOnFrame(*this, componentName);
    // The last two terms are edges here as well, so the icon is 130 pixels square.
    addIcon(*this, "40, 40, 170, 170");
    addAlertLabel(*this, title, juce::Justification::centredLeft, "220, 35, left + 190, top + 23");
    auto* messageLabel = addAlertLabel(*this, message, juce::Justification::centredLeft, "220, 55, 600, top + 70");

    const auto face = sxGetInterfaceArt("butn_blu-dialog-r");
    const juce::String h(face.getWidth() / 2), v(face.getHeight() / 2);
    // This width is not halved, unlike h and v; it serves as spacing. With art 194 wide in the 600
    // wide alert, Apply starts at 600 - 97 - 30 = 473, Quit at 600 - 194 - 40 = 366 and Cancel at
    // 194.
    const juce::String fullWidth(sxGetInterfaceArt("butn_blk-dialog-r").getWidth());
    // The message label spans 55 to 125, which puts the buttons at 135. The position is read once,
    // so a later move of the label does not shift them.
    const juce::String rowTop(messageLabel->getY() + messageLabel->getHeight() + 10);

    auto addButton = [this, &rowTop, &h, &v](const juce::String& name, const char* art, const char* captionName,
                                             const char* caption, const juce::String& left)
    {
        auto* button = SxAlertComponent::makeDialogButton(name, art, captionName, caption);
        button->addListener(this);
        addAndMakeVisible(button);
        setBoundsFromExpression(button, left + ", " + rowTop + ", left + " + h + ", top + " + v);
        return button;
    };
    applyButton = addButton("pluginQuitAlertApplyButton", "butn_blu-dialog-r", "doneLabel", "Apply",
                            "parent.width - " + h + " - 30");
    quitButton = addButton("pluginQuitAlertQuitButton", "butn_blk-dialog-r", "quitLabel", "Quit",
                           "parent.width - " + fullWidth + " - 40");
    cancelButton = addButton("pluginQuitAlertCancelButton", "butn_blk-dialog-r", "cancelLabel", "Cancel",
                             "0 + " + fullWidth);

    SxAlertComponent::slideAlertIn(*this, animator, calls.anchor);
}

SxPluginAlertComponent::~SxPluginAlertComponent()
{
    deleteAllChildren();
}

// The component passed to the listener tells the choice: the Apply button, the Quit button, or the
// alert itself for Cancel. Apply is reported at once, the others after the slide out.
void SxPluginAlertComponent::buttonClicked(juce::Button* button)
{
    if (animator.isAnimating(this))
        return;
    if (button != applyButton && button != quitButton && button != cancelButton)
        return;

    SxAlertComponent::slideAlertOut(*this, animator);
    // Modal state ends as the slide begins, where the OK alert waits until the slide is over.
    exitOverlay(this);
    if (button == applyButton)
    {
        tellListener(listener, applyButton);
    }
    else if (button == cancelButton)
    {
        calls.tellListener.start(SxAlertComponent::slideMs);
        // Cancel is the one choice that schedules deletion here; after Apply or Quit the object
        // stays alive off screen.
        calls.deleteAlert.start(2 * SxAlertComponent::slideMs);
    }
    else
    {
        calls.tellQuit.start(SxAlertComponent::slideMs);
    }
}

SxAlertFadeMessage::SxAlertFadeMessage(const juce::String& componentName, const juce::String& text,
                                       int fadeDuration, juce::Component* parent)
    : SxComponent(juce::String()),
      fadeDurationMs(fadeDuration),
      calls { DeferredCall { [this] {
                  // Each step starts the next. With a fade of 500 ms, the fade out begins 500 +
                  // shownMs after this step, and the deletion follows 500 ms later.
                  animator.fadeIn(this, fadeDurationMs);
                  calls.fadeOut.start(fadeDurationMs + shownMs);
              } },
              DeferredCall { [this] {
                  animator.fadeOut(this, fadeDurationMs);
                  // A fade duration of zero still gives a delay of 1, so the deletion runs as a
                  // separate deferred step.
                  calls.deleteMessage.start(juce::jmax(1, fadeDurationMs));
              } },
              DeferredCall { [this] { removeMessage(); } } }
{
    setName(componentName);
    // If the frame offers no parent either, the message is never shown, but its steps still run
    // and delete it.
    if (parent == nullptr)
        parent = getFramePopupParent();
    if (parent != nullptr)
        parent->addAndMakeVisible(this);
    setBoundsFromExpression(this, "0, 0, left + parent.width, top + parent.height");
    // Starts fully transparent; the first deferred step fades it in.
    setAlpha(0.0f);

    const auto backdrop = sxGetInterfaceArt("activity-window2");
    auto* image = new SxImageComponent(juce::String());
    image->setImage(backdrop, juce::RectanglePlacement::stretchToFit);
    image->setSize(backdrop.getWidth() / 2, backdrop.getHeight() / 2);
    // Neither the image nor its label takes clicks, so a press on them reaches mouseDown of the
    // message, which covers the whole parent.
    image->setInterceptsMouseClicks(false, false);
    addAndMakeVisible(image);
    image->setCentrePosition(juce::roundToInt(getWidth() * 0.5f), juce::roundToInt(getHeight() * 0.45f));

    auto* label = new juce::Label("SxAlertFadeMessageLabel", text);
    label->setFont(juce::Font(26.0f));
    label->setColour(juce::Label::textColourId, alertTextColour);
    label->setJustificationType(juce::Justification::centred);
    label->setSize(190, 40);
    // The label is a child of the image, so its centre is given in the image's own coordinates.
    label->setCentrePosition(image->getWidth() / 2, image->getHeight() / 2);
    image->addAndMakeVisible(label);

    calls.fadeIn.start(1);
}

SxAlertFadeMessage::~SxAlertFadeMessage()
{
    deleteAllChildren();
}

// Reached from the last deferred step or from a mouse press at any stage. Callers must return
// without touching a member, because the object is gone.
void SxAlertFadeMessage::removeMessage()
{
    deleteAllChildren();
    delete this;
}

void SxAlertFadeMessage::mouseDown(const juce::MouseEvent&)
{
    removeMessage();
}
