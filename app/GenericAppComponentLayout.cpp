#include "CallbackFileChooserStart.h"
#include "GenericAppComponent.h"
#include "FrameNews.h"
#include "GenericAppComponentStretchableLayoutResizerBar.h"
#include "GenericAppDocument.h"

#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "online/SxAdvertisementClass.h"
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
    auto* document = frameCanvas.getDocument();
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

    if (frameCanvas.canvas != nullptr)
        setBoundsFromExpression(frameCanvas.canvas, "0, subToolBarComp.height + subToolBarComp.top, left + effectControlComponent.left"
                                        " - left + 1, top + presetControlComponent.top - top + 1");
    if (frameLayout.topBarShadow != nullptr)
        frameLayout.topBarShadow->toFront(false);

    // The notice holder comes before the news controller.
    news.buildNoticesHolder();
    news.buildNewsList();
    startNews();
    frameTools.buildPanTool();

    disableControls();
    setWantsKeyboardFocus(true);
    if (isShowing())
    {
        grabKeyboardFocus();
        if (frameCanvas.canvas != nullptr)
            frameCanvas.canvas->grabKeyboardFocus();
    }
    frameLayout.getCalls().repaintCanvas.start(600);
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
