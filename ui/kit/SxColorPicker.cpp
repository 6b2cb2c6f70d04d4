/*
 * Paints a colour chip and, on a click, shows the selector the picker owns, in a call-out box or
 * on a panel. buttonClicked chooses the opening mode; slider edits and canvas picks both go into
 * the selector, and its change message reaches changeListenerCallback, which updates the chip and
 * passes the colour on. Done, Escape and a dismissed box end in closeAll, which deletes the box
 * and the panel but keeps the selector for the next opening. The picker registers itself as a
 * plain pointer with the canvas, the box and the panel, so these links are cut before anything is
 * deleted.
 */
#include "ui/kit/SxColorPicker.h"

#include "ui/kit/SxCanvasView.h"
#include "ui/kit/SxFrame.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxCallOutBox.h"
#include "ui/kit/SxColorButton.h"
#include "ui/kit/SxColorSelector.h"
#include "ui/kit/SxImageButton.h"
#include "ui/kit/SxInterfaceArt.h"
#include "ui/kit/SxPackedColour.h"
#include "ui/kit/SxPanelComponent.h"
#include "ui/kit/SxSliderLookAndFeel.h"

#include <utility>

namespace
{
// Colour at top, sliders and colour space; bit 0 adds the alpha channel.
constexpr int standardSelectorFlags = SxColorSelector::colourAtTopFlag | SxColorSelector::slidersFlag
                                      | SxColorSelector::colourSpaceFlag;
constexpr int selectorEdgeGap = 4;
constexpr int selectorSpaceGap = 7;

// The look is shared and not owned by the selector, so whoever drops a selector made here first
// sets its look back to null, as the destructor and replaceSelector do.
std::unique_ptr<SxColorSelector> makeSelector(int flags)
{
    auto made = std::make_unique<SxColorSelector>(flags, selectorEdgeGap, selectorSpaceGap);
    made->setLookAndFeel(getSharedSliderLookAndFeel());
    return made;
}

// Null when no frame is registered or the frame has no canvas view; callers must check.
SxCanvasView* frameCanvas()
{
    auto* frame = getRegisteredFrame();
    return frame != nullptr ? frame->getCanvasView() : nullptr;
}
}

// The picker listens to its own button, so clicks on the chip and on Done arrive in the same
// buttonClicked. The fourth argument is ignored. The selector starts without the alpha channel,
// matching alphaShown, which starts false.
SxColorPicker::SxColorPicker(const juce::String& name, juce::Colour initialColour, juce::Colour frame, bool,
                             bool opensInWindow)
    : juce::Button(name), inWindow(opensInWindow), currentColour(initialColour), frameColour(frame)
{
    setName(name);
    addListener(this);
    selector = makeSelector(standardSelectorFlags);
    selector->addChangeListener(this);
    repaint();
}

SxColorPicker::~SxColorPicker()
{
    // Going away while open (its row or panel deleted under it) must not
    // leave the canvas calling a deleted picker.
    closeAll();
    if (selector != nullptr)
    {
        selector->removeChangeListener(this);
        selector->setLookAndFeel(nullptr);
    }
}

// Compares flags first, so asking for the present state builds nothing. From the standard set 2 +
// 4 + 8 = 14, showing alpha gives 15 and a rebuild; hiding it again clears bit 0 and gives 14.
void SxColorPicker::setAlphaShown(bool shouldShow)
{
    alphaShown = shouldShow;
    const int flags = shouldShow ? (selector->getFlags() | SxColorSelector::alphaChannelFlag)
                                 : (selector->getFlags() & ~SxColorSelector::alphaChannelFlag);
    if (flags != selector->getFlags())
        replaceSelector(flags);
}

// Works with the picker open or closed. The new selector takes its colour from currentColour, set
// quietly and before the listener is attached, so a swap reports no change.
void SxColorPicker::replaceSelector(int flags)
{
    auto replacement = std::make_unique<SxColorSelector>(flags, selector->getEdgeGap(),
                                                         selector->getGapAroundColourSpace());
    replacement->setLookAndFeel(&selector->getLookAndFeel());
    replacement->delegate = selector->delegate;
    replacement->alwaysNotify = selector->alwaysNotify;
    replacement->setCurrentColour(currentColour, juce::dontSendNotification);

    // An open selector is swapped in place, keeping its bounds text.
    if (auto* parent = selector->getParentComponent())
    {
        const auto boundsText = getBoundsExpression(selector.get());
        replacement->setBounds(selector->getBounds());
        parent->addAndMakeVisible(replacement.get());
        if (boundsText.isNotEmpty())
            setBoundsFromExpression(replacement.get(), boundsText);
    }
    // The old selector must lose its listener and look before the move assignment below deletes
    // it. Deleting it also takes it out of its parent, where the replacement already sits.
    selector->removeChangeListener(this);
    selector->setLookAndFeel(nullptr);
    selector = std::move(replacement);
    selector->addChangeListener(this);
}

// Sends no notification, so neither the bound colour nor the callback hears of it. That lets
// updateComponent push the bound value in without the value being written back.
void SxColorPicker::setCurrentColour(uint32_t packedColour)
{
    if (! pickerEnabled)
        return;
    currentColour = sxUnpackColour(packedColour);
    selector->setCurrentColour(currentColour, juce::dontSendNotification);
    repaint();
}

uint32_t SxColorPicker::getCurrentColour() const { return sxPackColour(selector->getCurrentColour()); }

void SxColorPicker::setPickerEnabled(bool shouldBeEnabled)
{
    pickerEnabled = shouldBeEnabled;
    repaint();
}

// Pulls the bound value into chip and selector; without a bound colour, or while disabled, nothing
// changes.
void SxColorPicker::updateComponent()
{
    if (boundColour != nullptr)
        setCurrentColour(*boundColour);
}

juce::Rectangle<int> SxColorPicker::chipAreaIn(juce::Component& target) const
{
    return target.getLocalArea(this, getLocalBounds());
}

void SxColorPicker::buttonClicked(juce::Button* button)
{
    if (button == this)
    {
        // The exchange stands first so that the mark is used up by this click whatever the other
        // tests say; otherwise it could swallow a later, genuine click.
        if (std::exchange(ignoreThisClick, false) || ! pickerEnabled || isOpen())
            return;
        if (inWindow)
            openInWindow();
        else
            openInCallOut();
    }
    else if (button != nullptr && button == doneButton)
    {
        // This deletes the panel and clears doneButton while the button's own click is being
        // delivered, so nothing here may use the button afterwards.
        closeFromDone();
    }
}

// Moves the mark from the dismissal to the click that this press will produce. On an open chip the
// order is: the box is dismissed and sets dismissedDuringPress, this press turns it into
// ignoreThisClick, and buttonClicked consumes that. A press with no dismissal sets ignoreThisClick
// to false, which also clears a mark left by a press that never became a click.
void SxColorPicker::mouseDown(const juce::MouseEvent& event)
{
    ignoreThisClick = std::exchange(dismissedDuringPress, false);
    juce::Button::mouseDown(event);
}

// Without a registered frame the picker's own top-level component hosts the box, and both the
// canvas pick and the panel modal state are left out. The box gets a plain pointer to the
// selector, which stays the picker's.
void SxColorPicker::openInCallOut()
{
    auto* frame = getRegisteredFrame();
    auto* mainWindow = frame != nullptr ? frame->getPopupParent().getTopLevelComponent() : getTopLevelComponent();
    if (mainWindow == nullptr)
        return;

    selector->setBounds(0, 0, 300, 300);
    callOutBox = std::make_unique<SxCallOutBox>(selector.get(), chipAreaIn(*mainWindow), mainWindow, false);
    callOutBox->canvasPassThrough = true;
    callOutBox->dismissListener = this;
    // From here mouse-ups on the canvas come to interceptMouseUp until clearCanvasIntercept runs,
    // so each way of closing has to go through it.
    if (auto* canvas = frameCanvas())
        canvas->setMouseInterceptCallback(this);
    if (frame != nullptr)
        frame->enterPanelModalState(callOutBox.get(), false);
}

// Needs the panel to exist. The button is half the art's pixel size: art of 240 x 80 gives 120 x
// 40, and with labelCentreY 0.47 the caption is centred at (60, 19).
juce::Button* SxColorPicker::addDoneButton(const juce::String& caption, const juce::String& boundsText,
                                           float labelCentreY)
{
    const auto face = sxGetInterfaceArt("butn_blu-dialog-r");
    const auto down = sxGetInterfaceArt("butn_blu-dialog-r-down");
    const int width = face.getWidth() / 2, height = face.getHeight() / 2;

    auto* button = new SxImageButton("sxAlertDoneButton");
    button->setSize(width, height);
    button->setImages(false, true, true, face, 0.9f, {}, face, 1.0f, {}, down, 1.0f, {}, 0.0f);
    panel->addAndMakeVisible(button);
    // The size is put into the text as numbers before it is parsed, so for a 120 x 40 button "left
    // + %w, top + %h" becomes "left + 120, top + 40".
    setBoundsFromExpression(button, boundsText.replace("%w", juce::String(width)).replace("%h", juce::String(height)));
    button->addListener(this);

    auto* label = new juce::Label("doneLabel", caption);
    label->setFont(juce::Font(12.0f));
    label->setColour(juce::Label::textColourId, juce::Colour(250, 250, 250));
    label->setJustificationType(juce::Justification::centred);
    // The caption lies over the button and would otherwise take the clicks meant for it.
    label->setInterceptsMouseClicks(false, false);
    label->setSize(190, 23);
    label->setCentrePosition(juce::roundToInt(width * 0.5f), juce::roundToInt(height * labelCentreY));
    button->addAndMakeVisible(label);
    return button;
}

// Needs a registered frame and does nothing without one. The full panel becomes a child of the
// popup parent; the compact one is handed to a call-out box instead, so its dismissal runs through
// controlChanged.
void SxColorPicker::openInWindow()
{
    auto* frame = getRegisteredFrame();
    if (frame == nullptr)
        return;

    int width = frame->getPopupParent().getWidth(), height = frame->getPopupParent().getHeight();
    selector->setBounds(15, 15, width - 30, height - 30);
    // Strictly wider: a parent 320 wide still gets the full panel, one of 321 the compact 320 x
    // 405 panel.
    compact = width > compactWidth;
    if (compact)
    {
        width = compactWidth;
        height = compactHeight;
    }

    panel = std::make_unique<SxDialogPanelComponent>();
    if (! compact)
        frame->getPopupParent().addAndMakeVisible(panel.get());
    panel->setBounds(0, 0, width, height);
    panel->setTitle("Select Color");
    panel->buildPanel();
    panel->addAndMakeVisible(selector.get());
    // The four parts are left, top, right and bottom. In the compact panel that is 15, 45, 15 +
    // 320 - 30 = 305 and 45 + 405 - 85 = 365, a selector of 290 x 320. In the full panel the
    // selector ends 95 above the bottom edge, which leaves the strip where the Done button stands,
    // 36 above that edge.
    setBoundsFromExpression(selector.get(), compact ? "15, 45, left + parent.width - 30, top + parent.height - 85"
                                                    : "15, 45, left + parent.width - 30, top + parent.height - 140");

    doneButton = addDoneButton("Done",
                               "(parent.width / 2) - (width / 2), parent.height - %h - 36, left + %w, top + %h",
                               0.47f);

    if (compact)
    {
        // The compact panel closes by dismissal of its box, so its button is made but not shown.
        doneButton->setVisible(false);
        callOutBox = std::make_unique<SxCallOutBox>(panel.get(), chipAreaIn(frame->getPopupParent()), &frame->getPopupParent(), false);
        callOutBox->dismissListener = this;
        frame->enterPanelModalState(callOutBox.get(), false);
    }
    else
    {
        // Escape reaches keyPressed through this listener, and only while the panel or a child of
        // it has the keyboard focus.
        panel->addKeyListener(this);
        panel->setWantsKeyboardFocus(true);
        panel->grabKeyboardFocus();
    }
}

// Clears the intercept only if it is still this picker's, so a picker that closes late does not
// cut off another one that has taken the canvas since.
void SxColorPicker::clearCanvasIntercept()
{
    if (auto* canvas = frameCanvas())
        if (canvas->getMouseInterceptCallback() == this)
            canvas->setMouseInterceptCallback(nullptr);
}

// May be called when nothing is open, as the destructor does, and repeatedly. It reports no
// colour; callers do that themselves, before or after.
void SxColorPicker::closeAll()
{
    clearCanvasIntercept();
    if (callOutBox != nullptr)
    {
        // Cut first, so that taking the box down cannot come back into controlChanged and start a
        // second close.
        callOutBox->dismissListener = nullptr;
        if (compact)
            if (auto* frame = getRegisteredFrame())
                frame->exitPanelModalState(callOutBox.get());
        callOutBox.reset();
    }
    if (panel != nullptr)
    {
        panel->removeKeyListener(this);
        // The selector outlives the panel, so it is taken out before the panel is deleted.
        if (selector != nullptr)
            panel->removeChildComponent(selector.get());
        panel.reset();
    }
    doneButton = nullptr;
    compact = false;
}

// The callback runs last and finds the picker closed; the colour is still there because closeAll
// keeps the selector.
void SxColorPicker::closeFromDone()
{
    closeAll();
    tellCallback(selector->getCurrentColour());
}

void SxColorPicker::controlChanged(juce::Component* control)
{
    if (control == nullptr || control != callOutBox.get())
        return;
    // A press dismisses the box before the pressed component hears of it;
    // should that be the chip, its click is only the dismissal.
    if (juce::Desktop::getInstance().getMainMouseSource().isDragging())
    {
        dismissedDuringPress = true;
        juce::Component::SafePointer<juce::Component> safeThis(this);
        // The queued call runs after the current press has been handled. If the press was on the
        // chip, mouseDown has taken the mark by then; if it was elsewhere, this clears it so the
        // next click on the chip opens normally. The safe pointer covers a picker deleted in
        // between.
        juce::MessageManager::callAsync(
            [safeThis]
            {
                if (auto* picker = dynamic_cast<SxColorPicker*>(safeThis.getComponent()))
                    picker->dismissedDuringPress = false;
            });
    }
    clearCanvasIntercept();
    if (reportOnClose)
        tellCallback(selector->getCurrentColour());
    closeAll();
}

// With alpha hidden a selector colour of alpha 128 is reported with alpha 255, the same opaque
// colour the chip paints.
juce::Colour SxColorPicker::colourToReport(juce::Colour selectorColour) const
{
    return alphaShown ? selectorColour : selectorColour.withAlpha((juce::uint8) 255);
}

void SxColorPicker::tellCallback(juce::Colour selectorColour)
{
    if (callback != nullptr)
        callback->colourChanged(this, sxPackColour(colourToReport(selectorColour)));
}

// The chip and the bound colour are updated before the callback is told, so a callback that reads
// either one sees the new value. The bound colour receives the selector's own alpha, while the
// callback gets what colourToReport makes of it.
void SxColorPicker::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (source != selector.get() || ! pickerEnabled)
        return;
    const auto colour = selector->getCurrentColour();
    currentColour = colour;
    repaint();
    if (boundColour != nullptr)
        *boundColour = sxPackColour(colour);
    if (reportLiveChanges)
        tellCallback(colour);
}

// Keys other than Escape return false and travel on to other handlers.
bool SxColorPicker::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    if (key.getKeyCode() != juce::KeyPress::escapeKey)
        return false;
    if (doneButton != nullptr)
        closeFromDone();
    return true;
}

void SxColorPicker::interceptMouseUp(const juce::MouseEvent& event)
{
    auto* canvas = frameCanvas();
    if (canvas == nullptr)
        return;

    const auto position = event.getPosition();
    const SxPoint viewPoint((float) position.x, (float) position.y, 1.0f);
    const auto imagePoint = canvas->viewToImagePoint(viewPoint);
    const auto size = canvas->getImageSize();
    // The far edges count as outside: in an image 100 wide, x = 99.5 is inside and x = 100 is not.
    const bool outside = imagePoint.x < 0.0f || imagePoint.y < 0.0f || imagePoint.x >= size.x || imagePoint.y >= size.y;
    if (outside && callOutBox != nullptr)
    {
        // Dismisses the box, which closes the picker.
        callOutBox->inputAttemptWhenModal();
        // The dismissal has run closeAll, so the box is gone and no colour may be picked from this
        // mouse-up.
        return;
    }

    const auto packed = canvas->getColourAtViewPoint(viewPoint);
    const auto colour = sxUnpackColour(packed);
    // A fully transparent result leaves the selector as it was. Any other colour is set with
    // notification, so it takes the same path through changeListenerCallback as a slider edit.
    if (colour.getAlpha() != 0)
        selector->setCurrentColour(colour, juce::sendNotification);
}

// Paints in layers: colour or checkerboard, then the press or hover shade, then the frame, so the
// shade does not cover the outline.
void SxColorPicker::paintButton(juce::Graphics& g, bool mouseOver, bool down)
{
    const auto bounds = getLocalBounds();
    const auto base = alphaShown ? currentColour : currentColour.withAlpha((juce::uint8) 255);
    if (alphaShown && currentColour.getAlpha() == 0)
    {
        // Starts one pixel outside the chip: for a width of 20 it runs from -1 over 21 pixels and
        // ends exactly at the right edge.
        SxChipPainting::fillCheckerboard(g, { -1, -1, getWidth() + 1, getHeight() + 1 }, 2, 2);
    }
    else
    {
        g.setColour(pickerEnabled ? base : juce::Colour(105, 105, 105));
        g.fillRect(bounds);
    }
    SxChipPainting::fillPressOrHoverShade(g, bounds, mouseOver, down);

    if (frameColour == juce::Colours::black)
    {
        g.setColour(frameColour);
        g.drawRect(bounds, 1);
    }
    else
    {
        SxChipPainting::drawDoubleOutline(g, bounds, frameColour);
    }
}

//==============================================================================
SxTransparentColorPicker::SxTransparentColorPicker(const juce::String& name, juce::Colour initialColour,
                                                   juce::Colour frame, bool unused, bool opensInWindow)
    : SxColorPicker(name, initialColour, frame, unused, opensInWindow)
{
    // Rebuilds the base class's selector with flags 15, which also carries initialColour into it.
    // alphaShown stays false; the overrides of this class do not consult it.
    replaceSelector(standardSelectorFlags | SxColorSelector::alphaChannelFlag);
    repaint();
}

// No call-out box is made here, so compact stays false. In a parent 600 high the selector ends at
// 500 and the OK button is centred at 540.
void SxTransparentColorPicker::openInWindow()
{
    auto* frame = getRegisteredFrame();
    if (frame == nullptr)
        return;

    compact = false;
    selector->setBounds(15, 15, frame->getPopupParent().getWidth() - 30, frame->getPopupParent().getHeight() - 30);
    panel = std::make_unique<SxDialogPanelComponent>();
    frame->getPopupParent().addAndMakeVisible(panel.get());
    setBoundsFromExpression(panel.get(), "0, 0, left + parent.width, top + parent.height");
    panel->setTitle("Select Color");
    panel->buildPanel();
    panel->addAndMakeVisible(selector.get());
    setBoundsFromExpression(selector.get(), "0, 0, left + parent.width, top + parent.height - 100");
    doneButton = addDoneButton("OK", "(parent.width * 0.5) - (width / 2), (parent.height * 0.9) - (height / 2), "
                                     "left + %w, top + %h",
                               0.45f);
}

// Unlike the base class it does not consult reportLiveChanges: every accepted change goes to the
// callback.
void SxTransparentColorPicker::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (source != selector.get() || ! pickerEnabled)
        return;
    currentColour = selector->getCurrentColour();
    repaint();
    tellCallback(currentColour);
}

// Transparency shows whatever alphaShown says, and a black frame gets the double outline too,
// where the base class draws a single line.
void SxTransparentColorPicker::paintButton(juce::Graphics& g, bool mouseOver, bool down)
{
    const auto bounds = getLocalBounds();
    if (currentColour.getAlpha() == 0)
    {
        SxChipPainting::fillCheckerboard(g, { -1, -1, getWidth() + 1, getHeight() + 1 }, 2, 2);
    }
    else
    {
        g.setColour(pickerEnabled ? currentColour : juce::Colour(105, 105, 105));
        g.fillRect(bounds);
    }
    SxChipPainting::fillPressOrHoverShade(g, bounds, mouseOver, down);
    SxChipPainting::drawDoubleOutline(g, bounds, frameColour);
}
