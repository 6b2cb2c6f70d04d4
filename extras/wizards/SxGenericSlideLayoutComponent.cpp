/*
 * Runs a side panel that slides in from the parent's right edge, is modal while open, and reports
 * a choice made in it. buildPanel() creates the opener, the container and the scrolled content
 * once, and leaves the container detached. openPanel() attaches and animates it; closePanel()
 * animates it out and schedules the detaching and the end of the modal state for when the slide is
 * over. Open and close requests are ignored during a slide. The opener's name records which of the
 * two its next click does.
 */
#include "extras/wizards/SxGenericSlideLayoutComponent.h"

#include "core/SxSettingsFile.h"
#include "extras/wizards/ImageListContainers.h"
#include "extras/wizards/SxPanelFrameParts.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxCheckbox.h"
#include "ui/kit/SxImageButton.h"
#include "ui/kit/SxInterfaceArt.h"
#include "ui/kit/SxLayoutController.h"
#include "ui/kit/SxScroller.h"
#include "ui/kit/SxThreeImageButton.h"

namespace
{
const char* const slideAutoCloseSetting = "shouldCloseImageList";
const juce::Colour slideCaptionColour(250, 250, 250);

juce::Label* addSlideCaption(juce::Component& button, const juce::String& name, const juce::String& text)
{
    auto* caption = new juce::Label(name, text);
    caption->setFont(juce::Font(12.0f));
    caption->setColour(juce::Label::textColourId, slideCaptionColour);
    caption->setJustificationType(juce::Justification::centred);
    // The caption covers part of the button, so it must let clicks through to it.
    caption->setInterceptsMouseClicks(false, false);
    caption->setSize(190, 23);
    button.addAndMakeVisible(caption);
    // Uses the button's present size, so callers set the button's bounds before adding the
    // caption.
    caption->setCentrePosition(button.getLocalBounds().getCentre());
    return caption;
}

juce::String openBoundsFrom(const char* x)
{
    // The starting and docked positions differ just in x, so they share this text; the right edge
    // is 306 pixels further on.
    return juce::String(x) + ", 34, left + 256 + 50, top + presetControlComponent.top - top + 1";
}
} // namespace

SxGenericSlideLayoutComponentModalContainer::SxGenericSlideLayoutComponentModalContainer(SxGenericSlideLayoutComponent& owner)
    : juce::Component("slideComponent"), panel(owner)
{
}

// Children are held by raw pointer and deleted here, so the panel's pointers to the scroller and
// cancel button are invalid once the container is gone.
SxGenericSlideLayoutComponentModalContainer::~SxGenericSlideLayoutComponentModalContainer() { deleteAllChildren(); }

// A click outside the modal container closes the panel.
void SxGenericSlideLayoutComponentModalContainer::inputAttemptWhenModal() { panel.closePanel(); }

SxGenericSlideLayoutComponent::SxGenericSlideLayoutComponent(const juce::String& name, const juce::String& caption,
                                                             PanelFrame& panelFrame)
    : SxComponent(name), frame(panelFrame), openerCaption(caption), unbuiltColumn(std::make_unique<SxLayoutController>(5)),
      layoutColumn(unbuiltColumn.get())
{
}

SxGenericSlideLayoutComponent::~SxGenericSlideLayoutComponent()
{
    // Pending updates and scheduled calls stop first so that none runs on a half-destroyed panel.
    // The modal state must end while the container still exists, since leaveModalState() hands it
    // to the frame.
    cancelPendingUpdate();
    calls.dock.stop();
    calls.moveOffScreen.stop();
    calls.report.stop();
    calls.leaveModal.stop();
    animator.cancelAllAnimations(false);
    leaveModalState();
    if (container != nullptr)
        if (auto* parent = container->getParentComponent())
            parent->removeChildComponent(container.get());
    container.reset();
}

bool SxGenericSlideLayoutComponent::isSliding() const { return container != nullptr && animator.isAnimating(container.get()); }

bool SxGenericSlideLayoutComponent::autoCloseSetting() const
{
    auto* settings = frame.getMainSettings();
    // Auto-close is on when there are no settings or the key has not been stored.
    return settings == nullptr || settings->getBoolValue(slideAutoCloseSetting, true);
}

void SxGenericSlideLayoutComponent::buildPanel()
{
    // The scroller doubles as the mark that the panel is built, so repeated calls do nothing.
    if (scroller != nullptr)
        return;
    // The component itself ignores clicks but its children, such as the opener, still receive
    // them.
    setInterceptsMouseClicks(false, true);
    scroller = new SxScroller("ImageListScroller");
    scroller->setComponentID("scrollerComponent");
    scroller->setInterceptsMouseClicks(true, true);
    scroller->addMouseListener(this, true);
    buildOpener();
    // The container comes before the content because it sizes the scroller, whose width
    // buildContent() reads.
    buildContainer();
    buildContent();
    // The container had a parent just so its bounds could be worked out; openPanel() attaches it
    // again.
    if (auto* parent = container->getParentComponent())
        parent->removeChildComponent(container.get());
}

void SxGenericSlideLayoutComponent::buildOpener()
{
    opener = new SxThreeImageButton("ImageButtonClosed", {}, false);
    opener->addListener(this);
    addAndMakeVisible(opener);
    setBoundsFromExpression(opener, "8, 0, left + parent.width - 8, top + parent.height");
    addSlideCaption(*opener, "randomButtonButtonLabel", openerCaption);
}

void SxGenericSlideLayoutComponent::buildContainer()
{
    container = std::make_unique<SxGenericSlideLayoutComponentModalContainer>(*this);
    if (auto* column = frame.getEffectControlComponent())
    {
        column->addAndMakeVisible(container.get());
        container->toFront(false);
        setBoundsFromExpression(container.get(), "parent.width + 1, 0, left + parent.width + 50, top+parent.height");
    }
    else
    {
        container->setSize(panelWidth + extraWidth, panelWidth);
    }

    auto& c = *container;
    addFrameTiles(c, extraWidth);
    addFrameInset(c, FrameInset::top, "3, 30, left+parent.width - 6, top+27");
    addFrameInset(c, FrameInset::centre, "3, 27, left+parent.width - 6, parent.height - 27 - 71");
    addFrameInset(c, FrameInset::bottom, "3, parent.height - 27 - 71, left+parent.width - 6, top+27");
    c.addAndMakeVisible(scroller);
    setBoundsFromExpression(scroller, "0, 35, left + parent.width - 50, parent.height - 71");
    addTitleLabel(c, titleText, "0, 3, left + parent.width-45, top + 23");

    auto* cancel = new SxImageButton("ImageListCancel");
    const auto face = sxGetInterfaceArt("butn_blk-dialog-r-down");
    const auto pressed = sxGetInterfaceArt("butn_blk-dialog-r");
    cancel->setImages(true, true, true, face, 1.0f, {}, face, 1.0f, {}, pressed, 1.0f, {}, 0.5f);
    cancel->addListener(this);
    c.addAndMakeVisible(cancel);
    // The 25 pixel shift centres the button on the 256 pixel part, not the full width. At width
    // 306, x = 153 - 46 - 25 = 82, so a button 92 wide has its centre at 128.
    setBoundsFromExpression(cancel, "(parent.width / 2) - (width / 2) - 25, parent.height - 31 - 30 + 1, left + 92, top + 31");
    addSlideCaption(*cancel, "cancelImageListLabel", "Close");
    cancelButton = cancel;

    autoCloseCheckbox = new SxCheckbox("shouldCloseImageListCheckbox", "Check to Auto-Close", this);
    c.addAndMakeVisible(autoCloseCheckbox);
    setBoundsFromExpression(autoCloseCheckbox,
                            "(parent.width / 2) - (width / 2) + 4, parent.height - 31 + 7, left + 160, top + 14");
    if (auto* caption = autoCloseCheckbox->getCaptionLabel())
        caption->setColour(juce::Label::textColourId, juce::Colour(154, 155, 157));
    autoCloseCheckbox->setChecked(autoCloseSetting());
}

void SxGenericSlideLayoutComponent::buildContent()
{
    content = new SxDeleteChildrenComponent("insideComponent");
    // The height is provisional: the column must be laid out at its real width before
    // getTotalHeight() can replace it below.
    content->setBounds(10, 0, scroller->getWidth() - 10, 10000);
    content->setVisible(true);
    // Ownership leaves the unique_ptr here, while layoutColumn keeps pointing at the same object
    // and stays usable.
    content->addAndMakeVisible(unbuiltColumn.release());
    setBoundsFromExpression(layoutColumn, "10, 0, left + parent.width - 12, top + parent.height");
    layoutColumn->relayout();
    if (fillsParent)
        setBoundsFromExpression(content, "0, 0, left + parent.width, top + parent.height");
    else
        content->setSize(content->getWidth(), layoutColumn->getTotalHeight());

    scroller->setScrollBarsShown(true, false);
    scroller->setScrollBarThickness(10);
    scroller->setHorizontalDragging(false);
    scroller->setViewedComponent(content, true);
    content->addMouseListener(scroller, true);
    savedScroll = scroller->getViewPosition();
}

void SxGenericSlideLayoutComponent::toggle()
{
    // Goes through the opener's handler, so its current name decides between opening and closing.
    if (opener != nullptr)
        buttonClicked(opener);
}

void SxGenericSlideLayoutComponent::openPanel()
{
    auto* parent = frame.getPopupParent();
    if (parent == nullptr || container == nullptr || isSliding())
        return;
    parent->addAndMakeVisible(container.get());
    // Attached first because the expression refers to the parent. The start is just beyond the
    // right edge.
    setBoundsFromExpression(container.get(), openBoundsFrom("parent.width + 1"));
    auto target = container->getBounds();
    // From parent.width + 1 this lands at parent.width - panelWidth, so the whole panel width is
    // in view.
    target.setX(target.getX() - (panelWidth + 1));
    animator.animateComponent(container.get(), target, 1.0f, slideMs, false, 0.5, 0.5, 10);
    scroller->setViewPosition(savedScroll);
    calls.dock.start(slideMs);
    // A detach still waiting from an earlier close would remove the panel just opened.
    calls.moveOffScreen.stop();
    opener->setName("ImageButtonOpened");
    frame.enterPanelModalState(container.get(), false);
    // Lets leaveModalState() act once for each opening.
    modalEntered = true;
    autoCloseCheckbox->setChecked(autoCloseSetting());
    open = true;
}

void SxGenericSlideLayoutComponent::closePanel()
{
    if (container == nullptr || isSliding() || container->getParentComponent() == nullptr)
        return;
    auto target = container->getBounds();
    target.setX(target.getX() + panelWidth);
    animator.animateComponent(container.get(), target, 1.0f, slideMs, false, 0.5, 0.5, 9);
    // Detaching and leaving the modal state wait for the slide; doing either now would cut the
    // animation short or free the input too early.
    calls.moveOffScreen.start(slideMs);
    calls.leaveModal.start(slideMs);
    // A dock still pending would pull the closing panel back into view.
    calls.dock.stop();
    if (opener != nullptr)
        opener->setName("ImageButtonClosed");
    open = false;
}

void SxGenericSlideLayoutComponent::chooseContent()
{
    // A choice while the panel slides would schedule a report for a close
    // that the slide ignores.
    if (isSliding())
        return;
    // Remembered so that the next openPanel() shows the list where the user left it.
    savedScroll = scroller != nullptr ? scroller->getViewPosition() : savedScroll;
    if (opener == nullptr)
        return;
    if (autoCloseSetting())
    {
        closePanel();
        // closePanel() returns early when the container has no parent, so the flag is cleared here
        // as well.
        open = false;
        calls.report.start(reportDelayMs);
    }
    else
    {
        // With the panel staying open there is no slide to wait for, and several quick choices
        // merge into one update.
        triggerAsyncUpdate();
    }
}

void SxGenericSlideLayoutComponent::buttonClicked(juce::Button* button)
{
    if (button == nullptr)
        return;
    const auto name = button->getName();
    // Opening needs both the name and the opener itself, but closing goes by name alone. Another
    // button landing here counts as a choice, so content buttons must not use these names.
    if (name == "ImageButtonClosed" && button == opener)
        openPanel();
    else if (name == "ImageButtonOpened" || name == "ImageListCancel")
        closePanel();
    else
        chooseContent();
}

void SxGenericSlideLayoutComponent::controlChanged(juce::Component* control)
{
    // Without the null test, a null control would match a checkbox that is itself null and be
    // dereferenced below.
    if (control == nullptr || control != autoCloseCheckbox)
        return;
    if (auto* settings = frame.getMainSettings())
    {
        settings->setValue(slideAutoCloseSetting, autoCloseCheckbox->isChecked());
        settings->saveIfNeeded();
    }
}

void SxGenericSlideLayoutComponent::dock()
{
    // The slide's timer and the animator's frames need not end on the same
    // turn: the slide is finished first.
    animator.cancelAnimation(container.get(), true);
    if (container != nullptr)
        setBoundsFromExpression(container.get(), openBoundsFrom("parent.width - 256"));
}

void SxGenericSlideLayoutComponent::moveOffScreen()
{
    if (container == nullptr)
        return;
    animator.cancelAnimation(container.get(), true);
    if (auto* parent = container->getParentComponent())
    {
        // Parked before detaching, because the expression needs the parent's size.
        setBoundsFromExpression(container.get(), "parent.width + 1, 0, left + parent.width + 50, top+parent.height");
        parent->removeChildComponent(container.get());
    }
}

void SxGenericSlideLayoutComponent::leaveModalState()
{
    if (!modalEntered)
        return;
    // Cleared before the calls below, so a second call, such as the destructor's after a finished
    // close, does nothing.
    modalEntered = false;
    // The frame tries first; the container ends its own modal state just when the frame reports
    // failure and it is still modal, even beneath another modal component.
    if (! frame.exitPanelModalState(container.get()) && container != nullptr && container->isCurrentlyModal(false))
        container->exitModalState(0);
}
