/*
 * Sets up the notices holder and the pan tool, and decides who receives the keyboard. Keys are
 * offered to the active layer first and then to the current tool, unless a modal component shuts
 * the canvas off. Tool changes here go through setCurrentTool, which keeps the frame, the document
 * and the tool's active state in agreement. Holding the space bar borrows the pan tool through the
 * same function and gives the previous tool back on release.
 */
#include "GenericAppComponent.h"
#include "GenericAppComponentStretchableLayoutResizerBar.h"
#include "GenericAppDocument.h"

#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "online/SxAdvertisementClass.h"
#include "tools/SxPanTool.h"
#include "ui/kit/SxTool.h"
#include "ui/kit/EaseComponentAnimator.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxCheckbox.h"
#include "ui/kit/SxColorComponent.h"
#include "ui/kit/SxImageButton.h"
#include "ui/kit/SxImageComponent.h"
#include "ui/kit/SxInterfaceArt.h"
#include "ui/kit/SxLabel.h"
#include "ui/kit/SxMainLookAndFeel.h"
#include "ui/kit/SxMainMenuButton.h"
#include "ui/kit/SxMainTabController.h"
#include "ui/kit/SxPackedColour.h"
#include "ui/kit/SxTabSegmentController.h"
#include "ui/kit/SxThreeImageButton.h"
#include "tools/SxToolTabController.h"
#include "ui/panels/LayerController.h"
#include "ui/panels/LayerPanelFrame.h"
#include "ui/panels/PresetManager.h"

// --- Frame layout and control handling ---

namespace
{
    // The framework's modal test: true when keys and clicks may reach the
    // canvas past the modal component.
    bool modalComponentBlocks(juce::Component* canvas)
    {
        // The result is true when a modal component is open and keeps events from the canvas; with
        // no modal component it is false.
        auto* modal = juce::Component::getCurrentlyModalComponent();
        return modal != nullptr && ! modal->canModalEventBeSentToComponent(canvas);
    }
}

SxTool* GenericAppComponent::getPanButton() { return panTool; }


void GenericAppComponent::buildNoticesHolder()
{
    noticesHolder = std::make_unique<SxAdvertisementClass>();
    addAndMakeVisible(noticesHolder.get());
    noticesHolder->setBounds(0, 0, 0, 0);
    noticesHolder->setCallback(this);
}




void GenericAppComponent::buildPanTool()
{
    const bool tabBar = usesToolTabBar();
    auto* pan = new SxPanTool("panTool", SxPanTool::getArtImage(0), SxPanTool::getArtImage(1),
                                             SxPanTool::getArtImage(2));
    ownedFrameTools.add(pan);
    pan->setComponentID("panTool");
    if (! tabBar)
        addAndMakeVisible(pan);
    // The last two terms are the right and bottom edges. In a parent 1000 wide, left is (1000 -
    // 386) / 2 + 163 = 470 and right is 520, so the tool is 50 by 30 at y 1.
    setBoundsFromExpression(pan, "(parent.width - 256 - 130)/2 - 62 + 165 + 60, 1, left + 50, top + 30");
    pan->addListener(this);
    pan->setTooltip("Use this to move the image within the app.");
    panTool = pan;
    // Makes pan the starting tool. panTool is set first, since the space bar handling relies on
    // it.
    setCurrentTool(pan);
}

// --- Keys and tools ---

Layer* GenericAppComponent::getActiveLayer() const
{
    if (layerStack == nullptr)
        return nullptr;
    // With the panel the user's selection decides; without it there is no selection to follow, so
    // the first effect layer stands in. Either may be null, and keys then go straight to the tool.
    return usesLayersPanel() ? layerStack->getSelectedLayer() : layerStack->firstEffectLayer();
}

bool GenericAppComponent::keyPressed(const juce::KeyPress& key)
{
    auto* document = getDocument();
    if (document == nullptr || document->getShownImage() == nullptr)
        return false;
    if (modalComponentBlocks(canvas))
        return false;
    // Swallowed before the layer or tool sees it, because keyStateChanged gives the space bar its
    // meaning.
    if (key == juce::KeyPress::spaceKey)
        return true;
    if (auto* layer = getActiveLayer(); layer != nullptr && layer->keyPressed(key))
        return true;
    // While a preview renders, the tool gets no keys, though the layer above still does.
    if (currentTool != nullptr && currentTool->isActive() && ! photoWorkflow.previewRendering)
        return currentTool->keyPressed(key);
    return false;
}

bool GenericAppComponent::keyStateChanged(bool isKeyDown)
{
    // Every key event comes here while Tab is held (its auto-repeat and any
    // other key pressed with it); only the change from up to down is a press.
    const bool tabDown = juce::KeyPress::isKeyCurrentlyDown(juce::KeyPress::tabKey);
    const bool tabPressed = tabDown && ! tabKeyHeld;
    // Updated before any return below, so a Tab pressed while a modal component blocks is not
    // taken for a new press once that component has gone.
    tabKeyHeld = tabDown;

    if (modalComponentBlocks(canvas))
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
        if (! controlsEnabled)
            return false;
        // Does not return, so Tab goes on to the layer and the tool after the panels have been
        // toggled.
        if (tabPressed)
            toggleHidePanels();
    }

    auto* document = getDocument();
    if (document == nullptr || document->getShownImage() == nullptr || ! (controlsEnabled || modalToolOpen))
        return true;

    // Typing a space into a text field must not switch tools.
    const bool inTextEditor = dynamic_cast<juce::TextEditor*>(juce::Component::getCurrentlyFocusedComponent()) != nullptr;
    if (juce::KeyPress::isKeyCurrentlyDown(juce::KeyPress::spaceKey) && ! inTextEditor)
    {
        // Further key events while the bar is held stop here; otherwise toolBeforeSpaceBar would
        // be overwritten with the pan tool and the earlier tool lost.
        if (panTool == nullptr || panTool->isActive())
            return true;
        // If the layer refuses the switch, this tool simply stays current, and restoring it later
        // changes nothing.
        toolBeforeSpaceBar = currentTool;
        setCurrentTool(panTool);
        spaceBarSwitched = true;
        return true;
    }

    if (spaceBarSwitched && toolBeforeSpaceBar != nullptr)
    {
        // Both fields are cleared before the switch, so the next key event is handled as an
        // ordinary one.
        auto* previous = toolBeforeSpaceBar;
        toolBeforeSpaceBar = nullptr;
        spaceBarSwitched = false;
        setCurrentTool(previous);
        return true;
    }

    passKeyStateToLayerAndTool(isKeyDown);
    return true;
}

void GenericAppComponent::passKeyStateToLayerAndTool(bool isKeyDown)
{
    // A layer that returns true has used the event, and the tool does not see it.
    if (auto* layer = getActiveLayer(); layer != nullptr && layer->keyStateChanged(isKeyDown))
        return;
    if (currentTool != nullptr && currentTool->isActive() && ! photoWorkflow.previewRendering)
        currentTool->keyStateChanged(isKeyDown);
}

void GenericAppComponent::setCurrentTool(SxTool* tool)
{
    if (tool == currentTool)
        return;
    // The active layer can veto the change, null included, so callers cannot assume that the tool
    // has changed on return.
    if (auto* layer = getActiveLayer(); layer != nullptr && ! layer->allowsToolChange(tool))
        return;

    auto* document = getDocument();
    // The old tool is switched off and taken from the document before currentTool moves on, so two
    // tools are never active together through this path.
    if (currentTool != nullptr)
        currentTool->setActive(false);
    if (document != nullptr)
        document->setCurrentTool(nullptr);

    currentTool = tool;
    if (tool != nullptr)
    {
        // The tool gets its document before it is activated; with no document open it is given
        // null.
        tool->setDocument(document);
        if (document != nullptr)
            document->setCurrentTool(tool);
        tool->setActive(true);
    }
    else if (canvas != nullptr)
        canvas->setMouseCursor(juce::MouseCursor::NormalCursor);

    if (canvas != nullptr)
        canvas->repaint();
}
