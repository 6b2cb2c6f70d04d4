/*
 * Decides which canvas tool is current and where the keyboard goes. A key is offered to the active
 * layer first and then to the current tool, which is passed over while it is inactive or a preview
 * is rendering. Key state changes also drive two shortcuts: Tab toggles the panels, and the space
 * bar switches to the pan tool for as long as it is held. A modal component that shuts out the
 * canvas stops all of this, and the active layer can refuse a tool change.
 */
#include "FrameTools.h"

#include "GenericAppComponent.h"
#include "GenericAppDocument.h"

#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "tools/SxPanTool.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxTool.h"

namespace
{
    // The framework's modal test: true when keys and clicks may reach the
    // canvas past the modal component.
    bool modalComponentBlocks(juce::Component* canvas)
    {
        // Gives true only when a modal component is up and refuses to let events through to the
        // canvas; with none up the answer is false.
        auto* modal = juce::Component::getCurrentlyModalComponent();
        return modal != nullptr && ! modal->canModalEventBeSentToComponent(canvas);
    }
}

FrameTools::FrameTools(GenericAppComponent& owner) : frame(owner) {}

FrameTools::~FrameTools() = default;

juce::Array<SxTool*> FrameTools::getFrameTools()
{
    juce::Array<SxTool*> frameTools;
    if (auto* pan = frame.getPanButton())
        frameTools.add(pan);
    return frameTools;
}

void FrameTools::buildPanTool()
{
    const bool tabBar = frame.usesToolTabBar();
    auto* pan = new SxPanTool("panTool", SxPanTool::getArtImage(0), SxPanTool::getArtImage(1),
                                             SxPanTool::getArtImage(2));
    // The array owns the tool from here on; panTool is only a plain pointer to it.
    ownedFrameTools.add(pan);
    pan->setComponentID("panTool");
    if (! tabBar)
        frame.addAndMakeVisible(pan);
    // In a parent 1386 wide the first term comes to 500 - 62 + 165 + 60 = 663.
    setBoundsFromExpression(pan, "(parent.width - 256 - 130)/2 - 62 + 165 + 60, 1, left + 50, top + 30");
    pan->addListener(&frame);
    pan->setTooltip("Use this to move the image within the app.");
    panTool = pan;
    frame.setCurrentTool(pan);
}

// --- Keys and tools ---

Layer* FrameTools::getActiveLayer() const
{
    auto* stack = frame.getLayerStack();
    if (stack == nullptr)
        return nullptr;
    // Either branch can give null, so callers test the layer before using it.
    return frame.usesLayersPanel() ? stack->getSelectedLayer() : stack->firstEffectLayer();
}

bool FrameTools::keyPressed(const juce::KeyPress& key)
{
    auto* document = frame.getCanvas().getDocument();
    if (document == nullptr || document->getShownImage() == nullptr)
        return false;
    if (modalComponentBlocks(frame.getCanvas().canvas))
        return false;
    // Claimed here so that neither the layer nor the tool sees the press; the switch to the pan
    // tool happens in keyStateChanged.
    if (key == juce::KeyPress::spaceKey)
        return true;
    if (auto* layer = getActiveLayer(); layer != nullptr && layer->keyPressed(key))
        return true;
    if (currentTool != nullptr && currentTool->isActive() && ! frame.getPhotoWorkflow().previewRendering)
        return currentTool->keyPressed(key);
    return false;
}

bool FrameTools::keyStateChanged(bool isKeyDown)
{
    // Every key event comes here while Tab is held (its auto-repeat and any
    // other key pressed with it); only the change from up to down is a press.
    const bool tabDown = juce::KeyPress::isKeyCurrentlyDown(juce::KeyPress::tabKey);
    const bool tabPressed = tabDown && ! tabKeyHeld;
    // Recorded before any early return. If Tab goes down under a blocking modal component that
    // then closes, its repeats still count as held and do not toggle the panels.
    tabKeyHeld = tabDown;

    if (modalComponentBlocks(frame.getCanvas().canvas))
        return false;

    // A modal panel that lets the canvas through (the source wizard's
    // slide-in) holds the controls disabled; key changes still reach the
    // layer and the tool, so that an arrow-key nudge under it settles. Tab
    // and the space bar keep their meaning only without such a panel.
    if (juce::Component::getCurrentlyModalComponent() != nullptr)
    {
        passKeyStateToLayerAndTool(isKeyDown);
        return true;
    }

    if (tabDown)
    {
        if (! frame.getLayout().areControlsEnabled())
            return false;
        if (tabPressed)
            frame.toggleHidePanels();
    }

    auto* document = frame.getCanvas().getDocument();
    if (document == nullptr || document->getShownImage() == nullptr || ! (frame.getLayout().areControlsEnabled() || frame.getLayout().isModalToolOpen()))
        return true;

    const bool inTextEditor = dynamic_cast<juce::TextEditor*>(juce::Component::getCurrentlyFocusedComponent()) != nullptr;
    if (juce::KeyPress::isKeyCurrentlyDown(juce::KeyPress::spaceKey) && ! inTextEditor)
    {
        // Repeats of a held space bar end here once the pan tool is active. Without this test a
        // repeat would store the pan tool as the one to go back to, and the user's tool would be
        // lost. If the pan tool was already current, nothing is stored and the release changes
        // nothing.
        if (panTool == nullptr || panTool->isActive())
            return true;
        toolBeforeSpaceBar = currentTool;
        frame.setCurrentTool(panTool);
        spaceBarSwitched = true;
        return true;
    }

    if (spaceBarSwitched && toolBeforeSpaceBar != nullptr)
    {
        // Both fields are cleared before the switch, so that a further key change does not restore
        // the tool a second time.
        auto* previous = toolBeforeSpaceBar;
        toolBeforeSpaceBar = nullptr;
        spaceBarSwitched = false;
        frame.setCurrentTool(previous);
        return true;
    }

    passKeyStateToLayerAndTool(isKeyDown);
    return true;
}

void FrameTools::passKeyStateToLayerAndTool(bool isKeyDown)
{
    // A layer that uses the change keeps it from the tool.
    if (auto* layer = getActiveLayer(); layer != nullptr && layer->keyStateChanged(isKeyDown))
        return;
    if (currentTool != nullptr && currentTool->isActive() && ! frame.getPhotoWorkflow().previewRendering)
        currentTool->keyStateChanged(isKeyDown);
}

void FrameTools::setCurrentTool(SxTool* tool)
{
    if (tool == currentTool)
        return;
    // The layer is asked before anything is touched, so a refusal leaves the old tool current and
    // active.
    if (auto* layer = getActiveLayer(); layer != nullptr && ! layer->allowsToolChange(tool))
        return;

    auto* document = frame.getCanvas().getDocument();
    // The old tool is switched off and the document's pointer cleared before the new tool comes
    // in, so two tools are not active at once. The new one gets its document before it is made
    // active.
    if (currentTool != nullptr)
        currentTool->setActive(false);
    if (document != nullptr)
        document->setCurrentTool(nullptr);

    currentTool = tool;
    if (tool != nullptr)
    {
        tool->setDocument(document);
        if (document != nullptr)
            document->setCurrentTool(tool);
        tool->setActive(true);
    }
    else if (auto* canvas = frame.getCanvas().canvas)
        canvas->setMouseCursor(juce::MouseCursor::NormalCursor);

    if (auto* canvas = frame.getCanvas().canvas)
        canvas->repaint();
}
