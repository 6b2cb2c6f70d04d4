#include "CallbackFileChooserStart.h"
#include "GenericAppComponent.h"
#include "FrameNews.h"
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
        auto* modal = juce::Component::getCurrentlyModalComponent();
        return modal != nullptr && ! modal->canModalEventBeSentToComponent(canvas);
    }

    void enableIfPresent(juce::Component* component, bool enabled)
    {
        if (component != nullptr)
            component->setEnabled(enabled);
    }
}

juce::Component* GenericAppComponent::findFrameChild(const juce::String& name) const
{
    for (auto* child : getChildren())
        if (child->getName() == name)
            return child;
    return nullptr;
}

juce::Button* GenericAppComponent::findFrameButton(const juce::String& name) const
{
    return dynamic_cast<juce::Button*>(findFrameChild(name));
}

SxTool* GenericAppComponent::getPanButton() { return panTool; }


void GenericAppComponent::enableControls()
{
    if (getWorkingImage() == nullptr || modalToolOpen)
        return;

    controlsEnabled = true;
    for (auto* name : { "getPhotoButton", "savePhotoButton", "zoomInButton", "undoButton", "cropButton",
                        "zoomOutButton", "redoButton", "originalButton", "randomizeButton" })
        enableIfPresent(findFrameChild(name), true);
    enableIfPresent(frameLayout.randomizeEffectButton, true);
    if (auto* strip = getPresetManager())
        strip->setEnabled(true);
    enableIfPresent(frameLayout.toolTabStrip, true);
    frameCommands.menuItemsChanged();
}

void GenericAppComponent::disableControls()
{
    controlsEnabled = false;
    for (auto* name : { "savePhotoButton", "zoomInButton", "undoButton", "cropButton", "zoomOutButton", "redoButton",
                        "originalButton", "randomizeButton" })
        enableIfPresent(findFrameChild(name), false);
    enableIfPresent(frameLayout.randomizeEffectButton, false);
    if (auto* strip = getPresetManager())
        strip->setEnabled(false);
    enableIfPresent(frameLayout.toolTabStrip, false);
    frameCommands.menuItemsChanged();
}

void GenericAppComponent::showOriginal(bool shouldShow)
{
    auto* document = getDocument();
    if (shouldShow)
    {
        if (document != nullptr)
            document->setImage(getWorkingImage());
        showingOriginal = true;
        return;
    }

    if (document != nullptr && layerStack != nullptr)
    {
        auto* result = getPreviewResult();
        document->setImage(result != nullptr ? result : getWorkingImage());
    }
    showingOriginal = false;
}

bool GenericAppComponent::isShowingOriginal() const { return showingOriginal; }

// --- Building the interface ---

void GenericAppComponent::buildUserInterface()
{
    if (frameLayout.isBuilt())
        return;

    setSize(1024, 768);
    auto* mainSettings = frameSettings.getMainSettings();
    if (mainSettings != nullptr)
    {
        mainSettings->setValue("freshProject", true);
        mainSettings->saveIfNeeded();
    }
    if (mainSettings == nullptr || mainSettings->getBoolValue("showToolTips", true))
        showTooltips();
    else
        hideTooltips();

    frameLayout.buildTopBar();
    frameLayout.buildEffectPanel();
    frameLayout.buildSubToolBar();

    if (canvas != nullptr)
        setBoundsFromExpression(canvas, "0, subToolBarComp.height + subToolBarComp.top, left + effectControlComponent.left"
                                        " - left + 1, top + presetControlComponent.top - top + 1");
    if (frameLayout.topBarShadow != nullptr)
        frameLayout.topBarShadow->toFront(false);

    // The notice holder comes before the news controller.
    news.buildNoticesHolder();
    news.buildNewsList();
    startNews();
    buildPanTool();

    disableControls();
    setWantsKeyboardFocus(true);
    if (isShowing())
    {
        grabKeyboardFocus();
        if (canvas != nullptr)
            canvas->grabKeyboardFocus();
    }
    frameLayout.getCalls().repaintCanvas.start(600);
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
    setBoundsFromExpression(pan, "(parent.width - 256 - 130)/2 - 62 + 165 + 60, 1, left + 50, top + 30");
    pan->addListener(this);
    pan->setTooltip("Use this to move the image within the app.");
    panTool = pan;
    setCurrentTool(pan);
}

// --- Keys and tools ---

Layer* GenericAppComponent::getActiveLayer() const
{
    if (layerStack == nullptr)
        return nullptr;
    return usesLayersPanel() ? layerStack->getSelectedLayer() : layerStack->firstEffectLayer();
}

bool GenericAppComponent::keyPressed(const juce::KeyPress& key)
{
    auto* document = getDocument();
    if (document == nullptr || document->getShownImage() == nullptr)
        return false;
    if (modalComponentBlocks(canvas))
        return false;
    if (key == juce::KeyPress::spaceKey)
        return true;
    if (auto* layer = getActiveLayer(); layer != nullptr && layer->keyPressed(key))
        return true;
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
        if (tabPressed)
            toggleHidePanels();
    }

    auto* document = getDocument();
    if (document == nullptr || document->getShownImage() == nullptr || ! (controlsEnabled || modalToolOpen))
        return true;

    const bool inTextEditor = dynamic_cast<juce::TextEditor*>(juce::Component::getCurrentlyFocusedComponent()) != nullptr;
    if (juce::KeyPress::isKeyCurrentlyDown(juce::KeyPress::spaceKey) && ! inTextEditor)
    {
        if (panTool == nullptr || panTool->isActive())
            return true;
        toolBeforeSpaceBar = currentTool;
        setCurrentTool(panTool);
        spaceBarSwitched = true;
        return true;
    }

    if (spaceBarSwitched && toolBeforeSpaceBar != nullptr)
    {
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
    if (auto* layer = getActiveLayer(); layer != nullptr && layer->keyStateChanged(isKeyDown))
        return;
    if (currentTool != nullptr && currentTool->isActive() && ! photoWorkflow.previewRendering)
        currentTool->keyStateChanged(isKeyDown);
}

void GenericAppComponent::setCurrentTool(SxTool* tool)
{
    if (tool == currentTool)
        return;
    if (auto* layer = getActiveLayer(); layer != nullptr && ! layer->allowsToolChange(tool))
        return;

    auto* document = getDocument();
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
    else if (canvas != nullptr)
        canvas->setMouseCursor(juce::MouseCursor::NormalCursor);

    if (canvas != nullptr)
        canvas->repaint();
}

// --- Panel slides ---








juce::String GenericAppComponent::getPublisherProductsAddress() { return "https://www.korvalin.com/products"; }

// --- Splitter layout ---

void GenericAppComponent::resized()
{
    juce::ImageComponent::resized();
    frameLayout.resized();
}

void GenericAppComponent::componentMovedOrResized(juce::Component& component, bool, bool wasResized)
{
    if (wasResized && component.getName() == "effectControlComponent")
        frameLayout.effectPanelResized();
}


// --- Control handling ---

void GenericAppComponent::controlChanged(juce::Component* control)
{
    if (control == nullptr)
        return;
    // The crop pane's reports come while its box holds the frame modal.
    if (crop.handleCropControl(control))
        return;
    // Clicks while a modal component holds the frame are not ours.
    if (modalComponentBlocks(control) && control->getParentComponent() == this)
        return;

    const auto name = control->getName();
    if (name == "randomizeEffectButton")
    {
        if (auto* handler = dynamic_cast<SxControlChangedCallback*>(frameLayout.presetStrip.get()))
            handler->controlChanged(control);
    }
    else if (name == "getPhotoButton")
        (new CallbackFileChooserStart(this))->post();
    else if (name == "arrowRightButton")
        frameLayout.slideEffectPanelOut();
    else if (name == "leftArrowButton")
        frameLayout.slideEffectPanelIn();
    else if (name == "cancelPreferenceButton" || name == "savePreferenceDoneButton")
        frameLayout.closePreferencesPanel();
    else if (name == "savePhotoButton")
        saveImage();
    else if (name == "renderingModeCheckbox")
    {
        auto* mainSettings = frameSettings.getMainSettings();
        const bool wasManual = mainSettings != nullptr && mainSettings->getBoolValue("manualRedraw", false);
        if (mainSettings != nullptr)
            mainSettings->setValue("manualRedraw", ! wasManual);
        if (auto* render = findFrameChild("renderButton"))
            render->setVisible(! wasManual);
        if (wasManual)
            requestRender();
    }
    else if (name == "renderButton")
        requestRender();
    else if (name == "originalButton")
    {
        if (auto* source = getSourceImage(); source != nullptr && source->isValid())
            if (auto* button = dynamic_cast<juce::Button*>(control))
                showOriginal(button->isDown());
    }
    else if (name == "randomizeButton")
        randomStyle();
    else if (name == "undoButton")
        undo();
    else if (name == "redoButton")
        redo();
    else if (name == "infoButton")
    {
        if (hasProductTips())
            showProductTips();
        else
            openProductInfoPage();
    }
    else if (name == "newsButton")
        news.newsButtonClicked(control);
    else if (name == "productsButton")
        openNoticePage(getPublisherProductsAddress());
    else if (name == "pluginQuitAlertApplyButton")
    {
        if (isHost(HostKind::anyHost))
            saveImage();
    }
    else if (name == "pluginQuitAlertQuitButton")
    {
        if (isHost(HostKind::anyHost))
        {
            quitRequested = true;
            if (auto* application = juce::JUCEApplicationBase::getInstance())
                application->quit();
        }
    }
}
