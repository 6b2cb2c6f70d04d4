/*
 * Runs a modal panel that slides in from the right and deletes itself after sliding out. openPanel
 * parks it past the right edge, fills it and schedules the slide-in, after which it is given its
 * resting bounds. The close button and an input attempt outside the panel both lead to
 * startClosing, which lets just the first one through and schedules the end. finish then tells the
 * owner, leaves the modal state and deletes the object, so the panel must live on the heap and the
 * owner must drop its pointer when told.
 */
#include "ui/kit/SxSlideInComponent.h"

#include "ui/kit/SxFrame.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxMainTabController.h"
#include "ui/kit/SxPanelComponent.h"
#include "ui/kit/SxThreeImageButton.h"

namespace
{
    SxMainTabController* findMainTabController(juce::Component* area)
    {
        // The search goes depth first: a child is tested before its own children, and the first
        // match ends it. The area itself is not tested.
        if (area == nullptr)
            return nullptr;
        for (auto* child : area->getChildren())
        {
            if (auto* tabs = dynamic_cast<SxMainTabController*>(child))
                return tabs;
            if (auto* nested = findMainTabController(child))
                return nested;
        }
        return nullptr;
    }

    int effectAreaWidth()
    {
        if (auto* frame = getRegisteredFrame())
            if (auto* area = frame->getEffectControlComponent())
                return area->getWidth();
        return 0;
    }
}

SxSlideInComponent::SxSlideInComponent(const juce::String& componentName, SxSlideInComponentCallback* ownerToTell)
    : SxComponent(componentName), owner(ownerToTell)
{
}

SxSlideInComponent::~SxSlideInComponent()
{
    // Covers a panel deleted before finish has run; passing false counts it as modal even under
    // another modal component.
    if (isCurrentlyModal(false))
    {
        if (auto* frame = getRegisteredFrame())
            frame->exitPanelModalState(this);
        else
            exitModalState(0);
    }
    // The children go while this is still a whole button listener.
    if (closeButton != nullptr)
        closeButton->removeListener(this);
    deleteAllChildren();
}

void SxSlideInComponent::openPanel(const juce::String& title, juce::Component* content,
                                   const juce::String& closeCaption, bool overMainTabs)
{
    setBoundsFromExpression(this, "parent.width, 0, left + parent.width, top+parent.height");

    auto* frame = getRegisteredFrame();
    juce::Component* parent = frame != nullptr ? frame->getEffectControlComponent() : nullptr;
    // Falls back to the effect area when no tab controller is found inside it.
    if (overMainTabs)
        if (auto* tabs = findMainTabController(parent))
            parent = tabs;
    if (parent != nullptr)
        parent->addAndMakeVisible(this);

    titlePanel = new SxPanelComponent(false, true);
    addAndMakeVisible(titlePanel);
    setBoundsFromExpression(titlePanel, "0, 0, left + parent.width, top + parent.height");
    titlePanel->setTitle(title);
    titlePanel->buildPanel();

    contentArea = new SxComponent("PanelInsideComponent");
    addAndMakeVisible(contentArea);
    // The last two values are the right and bottom edges: at 300 px height the content runs from
    // 33 to 267, and the close button below it from 270 to 293.
    setBoundsFromExpression(contentArea, "0, 33, parent.width, parent.height - 33");
    if (content != nullptr)
        contentArea->addAndMakeVisible(content);

    auto* button = new SxThreeImageButton("closeButton", closeCaption, false);
    addAndMakeVisible(button);
    setBoundsFromExpression(button, "(parent.width / 2) - (100 / 2), parent.height - 30, left + 100, top + 23");
    button->addListener(this);
    closeButton = button;

    calls.slideIn.start(100);
    if (frame != nullptr)
        frame->enterPanelModalState(this, false);
    else
        enterModalState(false);
}

void SxSlideInComponent::slideIn()
{
    animator.animateComponent(this, { 0, 0, getWidth(), getHeight() }, 1.0f, slideInMs, false, 0.5, 0.5, 10);
    calls.settle.start(350);
}

void SxSlideInComponent::settle()
{
    // A panel on its way out must not be pulled back in. With a parent 500 px wide and an effect
    // area of 400 px the panel rests at 100.
    if (! closing)
        setBoundsFromExpression(this, "parent.width - " + juce::String(effectAreaWidth())
                                          + ", 0, left + parent.width, top+parent.height");
}

void SxSlideInComponent::closePanel() { startClosing(calls.closed); }

void SxSlideInComponent::inputAttemptWhenModal() { startClosing(calls.dismissed); }

void SxSlideInComponent::buttonClicked(juce::Button* button)
{
    if (button != nullptr && button->getName() == "closeButton")
        closePanel();
}

void SxSlideInComponent::startClosing(DeferredCall& end)
{
    // However the clicks come, the owner hears once.
    if (closing)
        return;
    closing = true;
    // A panel closed early must not start sliding in or settle while it slides out.
    calls.slideIn.stop();
    calls.settle.stop();
    setBoundsFromExpression(this, {});
    animator.animateComponent(this, { getWidth() + 1, 0, getWidth(), getHeight() }, 1.0f, slideOutMs, false, 0.5,
                              0.5, 10);
    end.start(550);
}

void SxSlideInComponent::finish(bool dismissed)
{
    // The owner is told while the panel still exists and must not delete it there, because the
    // code below goes on using it.
    if (owner != nullptr)
    {
        if (dismissed)
            owner->slideInDismissed(this);
        else
            owner->slideInClosed(this);
    }
    if (auto* frame = getRegisteredFrame())
        frame->exitPanelModalState(this);
    else if (isCurrentlyModal(false))
        exitModalState(0);
    // Has to come last, as no member may be touched afterwards.
    delete this;
}

SxSlideInComponentDocumentActive::SxSlideInComponentDocumentActive(const juce::String& componentName,
                                                                   SxSlideInComponentCallback* ownerToTell)
    : SxSlideInComponent(componentName, ownerToTell)
{
}

// Events for the canvas and its children pass the modal block, so working there does not count as
// an attempt to dismiss the panel. Without a frame nothing passes.
bool SxSlideInComponentDocumentActive::canModalEventBeSentToComponent(const juce::Component* target)
{
    auto* frame = getRegisteredFrame();
    if (frame == nullptr || target == nullptr)
        return false;
    auto* canvas = frame->getCanvasComponent();
    return canvas != nullptr && (target == canvas || canvas->isParentOf(target));
}
