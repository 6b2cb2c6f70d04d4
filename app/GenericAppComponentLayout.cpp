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
    // The layers panel's way to the frame's busy overlay and reset.
    class FrameLayersPanelLink : public LayerPanelFrame
    {
    public:
        explicit FrameLayersPanelLink(GenericAppComponent& owner) : frame(owner) {}
        void suppressNextBusyOverlay() override { frame.suppressNextBusyOverlay(); }
        void resetLayersToDefaults() override { frame.resetForNewImage(true); }

    private:
        GenericAppComponent& frame;
    };

    constexpr int effectPanelWidth = 256;
    const char* const closedPanelExpression = "parent.width, topBar.height, left + 256, presetControlComponent.top";
    const char* const openPanelExpression = "parent.width - 256, topBar.height, left + 256, presetControlComponent.top";
    const char* const rightArrowExpression = "parent.width - 256 - 33, 33, left + 41, top + 30";
    const char* const leftArrowExpression = "parent.width - 35, 33, left + 41, top + 30";

    void nameComponent(juce::Component& component, const juce::String& name)
    {
        component.setName(name);
        component.setComponentID(name);
    }

    SxColorComponent* makeColourPanel(const juce::String& name, juce::uint8 grey)
    {
        auto* panel = new SxColorComponent();
        nameComponent(*panel, name);
        panel->setColour(sxPackColour(juce::Colour(grey, grey, grey)));
        return panel;
    }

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

void GenericAppComponent::hideTooltips() { tooltipWindow.reset(); }

void GenericAppComponent::showTooltips()
{
    if (mainSettings != nullptr && ! mainSettings->getBoolValue("showToolTips", true))
        return;
    if (tooltipWindow != nullptr)
        return;
    tooltipWindow = std::make_unique<juce::TooltipWindow>(nullptr, 700);
    tooltipWindow->setMillisecondsBeforeTipAppears(800);
    tooltipWindow->setLookAndFeel(mainLook);
}

void GenericAppComponent::enableControls()
{
    if (getWorkingImage() == nullptr || modalToolOpen)
        return;

    controlsEnabled = true;
    for (auto* name : { "getPhotoButton", "savePhotoButton", "zoomInButton", "undoButton", "cropButton",
                        "zoomOutButton", "redoButton", "originalButton", "randomizeButton" })
        enableIfPresent(findFrameChild(name), true);
    enableIfPresent(randomizeEffectButton, true);
    if (auto* strip = getPresetManager())
        strip->setEnabled(true);
    enableIfPresent(toolTabStrip, true);
    frameCommands.menuItemsChanged();
}

void GenericAppComponent::disableControls()
{
    controlsEnabled = false;
    for (auto* name : { "savePhotoButton", "zoomInButton", "undoButton", "cropButton", "zoomOutButton", "redoButton",
                        "originalButton", "randomizeButton" })
        enableIfPresent(findFrameChild(name), false);
    enableIfPresent(randomizeEffectButton, false);
    if (auto* strip = getPresetManager())
        strip->setEnabled(false);
    enableIfPresent(toolTabStrip, false);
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
    if (topBar != nullptr)
        return;

    setSize(1024, 768);
    if (mainSettings != nullptr)
    {
        mainSettings->setValue("freshProject", true);
        mainSettings->saveIfNeeded();
    }
    if (mainSettings == nullptr || mainSettings->getBoolValue("showToolTips", true))
        showTooltips();
    else
        hideTooltips();

    buildTopBar();
    buildEffectPanel();
    buildSubToolBar();

    if (canvas != nullptr)
        setBoundsFromExpression(canvas, "0, subToolBarComp.height + subToolBarComp.top, left + effectControlComponent.left"
                                        " - left + 1, top + presetControlComponent.top - top + 1");
    if (topBarShadow != nullptr)
        topBarShadow->toFront(false);

    // The notice holder comes before the news controller.
    buildNoticesHolder();
    if (news == nullptr)
        news = std::make_unique<FrameNews>(*this);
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
    layoutCalls.repaintCanvas.start(600);
}

void GenericAppComponent::buildNoticesHolder()
{
    noticesHolder = std::make_unique<SxAdvertisementClass>();
    addAndMakeVisible(noticesHolder.get());
    noticesHolder->setBounds(0, 0, 0, 0);
    noticesHolder->setCallback(this);
}

void GenericAppComponent::buildTopBar()
{
    topBar = addLayoutComponent(makeColourPanel("topBar", 65), this);
    setBoundsFromExpression(topBar, "0, 0, left+parent.width, top+33");

    auto* shadow = new SxImageComponent("topBarShadow");
    nameComponent(*shadow, "topBarShadow");
    shadow->setImage(sxGetInterfaceArt("topbar_shadow"), juce::RectanglePlacement::stretchToFit);
    shadow->setEnabled(false);
    shadow->setInterceptsMouseClicks(false, false);
    topBarShadow = addLayoutComponent(shadow, this);
    topBarShadow->toBehind(topBar);
    setBoundsFromExpression(topBarShadow, "0, " + juce::String(topBar->getHeight()) + ", topBar.width, top+8");

    auto addMenuButton = [this](const juce::String& name, const char* art, const juce::String& tooltip,
                                const juce::String& expression, juce::Button::Listener* listener)
    {
        auto* button = addLayoutComponent(new SxMainMenuButton(name, sxGetInterfaceArt(art), tooltip), this);
        button->setComponentID(name);
        button->addListener(listener);
        setBoundsFromExpression(button, expression);
        return button;
    };

    const bool standalone = isHost(HostKind::none) || isHost(HostKind::touch);
    if (standalone)
        addMenuButton("getPhotoButton", "topbar_getphoto", "Load a photo from your hard drive. ",
                      "16, 1, left + 50, top + 30", this);

    juce::String applyTooltip;
    int applyRadius = 1;
    if (isExchangeHost())
    {
        applyTooltip = "Apply your image back to Host.";
        applyRadius = 0;
    }
    else if (isHost(HostKind::lightroom))
        applyTooltip = "Apply your image back to Lightroom.";
    else if (isHost(HostKind::aperture))
        applyTooltip = "Apply your image back to Aperture.";
    else if (isHost(HostKind::photos))
        applyTooltip = "Apply your image back to Photos.";

    if (applyTooltip.isEmpty())
        addMenuButton("savePhotoButton", "topbar_savephoto", "Save your image to your hard drive.",
                      "82, 1, left + 50, top + 30", this);
    else
    {
        auto* apply = addLayoutComponent(
            new SxRoundRectangleButton("savePhotoButton", "Apply to Photo", applyTooltip, applyRadius,
                                       sxPackColour(juce::Colour(79, 195, 212)), sxPackColour(juce::Colour(129, 129, 129)),
                                       sxPackColour(juce::Colour(39, 39, 39)), sxPackColour(juce::Colour(49, 49, 49))),
            this);
        nameComponent(*apply, "savePhotoButton");
        apply->setTooltip(applyTooltip);
        apply->addListener(this);
        setBoundsFromExpression(apply, "15, 5, left + 130, top + 24");
    }

    if (supportsManualRedraw())
    {
        auto* checkbox = addLayoutComponent(new SxCheckbox("renderingModeCheckbox", "Auto Render", this), this);
        nameComponent(*checkbox, "renderingModeCheckbox");
        checkbox->setChecked(mainSettings != nullptr && mainSettings->getBoolValue("manualRedraw", false));
        if (auto* caption = checkbox->getCaptionLabel())
            caption->setColour(juce::Label::textColourId, juce::Colour(154, 155, 157));
        checkbox->getImageButton()->setTooltip("Controls how rendering is handled. Automatically render when you make a change or "
                             "manual updating by hitting the 'Render' button.");
        setBoundsFromExpression(checkbox, "savePhotoButton.right + 20, 4, left + 30, top + 24");

        auto* render = addLayoutComponent(
            new SxRoundRectangleButton("renderButton", "Render", "Render the project. (Ctrl/Cmd R)", 3,
                                       sxPackColour(juce::Colour(69, 69, 69)), sxPackColour(juce::Colour(129, 129, 129)),
                                       sxPackColour(juce::Colour(79, 195, 212)), sxPackColour(juce::Colour(59, 59, 59))),
            this, false);
        nameComponent(*render, "renderButton");
        render->setTooltip("Render the project. (Ctrl/Cmd R)");
        render->addListener(this);
        render->setVisible(mainSettings != nullptr && mainSettings->getBoolValue("manualRedraw", false));
        setBoundsFromExpression(render, "renderingModeCheckbox.right + 5, 6, left + 75, top + 20");
    }

    // The centred group: crop, zoom in, undo, redo, zoom out, original.
    auto groupExpression = [this](int legacyOffset, int legacyStep, int centredOffset)
    {
        if (usesToolTabBar())
        {
            const int b = supportsManualRedraw() ? 200 : 140;
            return "(parent.width / 2 - 25) - " + juce::String(centredOffset) + " + " + juce::String(b)
                   + ", 1, left + 50, top + 30";
        }
        return "(parent.width - 256 - 130)/2 " + juce::String(legacyOffset < 0 ? "- " : "+ ")
               + juce::String(std::abs(legacyOffset)) + " + 165" + (legacyStep > 0 ? " + " + juce::String(legacyStep) : "")
               + ", 1, left + 50, top + 30";
    };

    auto* document = getDocument();
    juce::Button::Listener* zoomListener = document != nullptr ? static_cast<juce::Button::Listener*>(document) : this;

    if (standalone && hasCropButton())
        addMenuButton("cropButton", "topbar_crop", "Cut off unwanted areas around the image.",
                      groupExpression(-188, 0, 320), this)
            ->setEnabled(false);
    addMenuButton("undoButton", "topbar_undo", "Undo the last edit", groupExpression(-146, 20, 200), this);
    addMenuButton("zoomInButton", "topbar_zoomin", "Zoom in to examine small details.", groupExpression(-104, 40, 260),
                  zoomListener);
    addMenuButton("zoomOutButton", "topbar_zoomout", "Zoom Out to view a larger proportion of your image.",
                  groupExpression(-20, 80, 80), zoomListener);
    addMenuButton("redoButton", "topbar_redo", "Redo the last edit that was undone.", groupExpression(22, 100, 140),
                  this);
    if (hasOriginalButton())
        addMenuButton("originalButton", "topbar_original",
                      "Hold down to view the original image for a quick comparison.", groupExpression(64, 120, 20), this)
            ->reportsPressAndRelease = true;

    addMenuButton("infoButton", "topbar_info",
                  "Opens the Info Page for this product. Internet connection required to view Info Page using web "
                  "browser.",
                  "parent.width - 180, 1, left + 50, top + 30", this);
    addMenuButton("productsButton", "topbar_products", "Takes you to our website.",
                  "parent.width - 126, 1, left + 50, top + 30", this);

    if (newsButton == nullptr)
    {
        ownedNewsButton = std::make_unique<SxNotifyButton>("newsButton", sxGetInterfaceArt("topbar_news"),
                                                           "Shows the Latest News.");
        newsButton = ownedNewsButton.get();
        newsButton->setComponentID("newsButton");
        newsButton->addListener(this);
        addChildComponent(newsButton);
        setBoundsFromExpression(newsButton, "parent.width - 234, 1, left + 50, top + 30");
    }

    auto* randomize = addMenuButton("randomizeButton", "topbar_randomize",
                                    "Randomizes the Styles. This feature creates thousands of variations by switching "
                                    "'Styles' and adjusting their settings.",
                                    "parent.width - 68, 1, left + 50, top + 30", this);
    if (usesLayersPanel() && ! allowsStyleRandomizeWithLayers())
        randomize->setEnabled(false);
}

void GenericAppComponent::buildEffectPanel()
{
    presetStrip = createPresetStrip();
    if (presetStrip == nullptr)
        presetStrip = std::make_unique<juce::Component>();
    nameComponent(*presetStrip, "presetControlComponent");
    addAndMakeVisible(presetStrip.get());

    const bool tallStrip = effectGroups.size() > 1 && ! (isExchangeHost());
    const juce::String stripWidth = isEffectPanelFullHeight() ? "left + parent.width - 256" : "left + parent.width";
    setBoundsFromExpression(presetStrip.get(),
                            "0, parent.height, " + stripWidth + ", top + " + juce::String(tallStrip ? 185 : 155));

    effectPanel = addLayoutComponent(makeColourPanel("effectControlComponent", 52), this);
    setBoundsFromExpression(effectPanel, isEffectPanelFullHeight()
                                             ? "parent.width, topBar.height, left + 256, parent.height"
                                             : closedPanelExpression);

    linkedPanelAnimator.reset(new EaseComponentAnimatorLinkedBottomToTopComponent());
    panelAnimator.reset(new EaseComponentAnimator());

    auto makeArrow = [this](const juce::String& name, const char* art, const juce::String& tooltip)
    {
        auto* arrow = addLayoutComponent(new SxImageButton(name), this);
        nameComponent(*arrow, name);
        const auto image = sxGetInterfaceArt(art);
        arrow->setImages(true, true, true, image, 1.0f, {}, image, 1.0f, {}, image, 1.0f, {});
        arrow->setTooltip(tooltip);
        arrow->addListener(this);
        return arrow;
    };
    rightArrowButton = makeArrow("arrowRightButton", "ui_arrow-right", "Click to hide the Adjust Tab.");
    setBoundsFromExpression(rightArrowButton, rightArrowExpression);
    rightArrowButton->setAlpha(0.0f);
    leftArrowButton = makeArrow("leftArrowButton", "ui_arrow-left", "Click to show the Adjust Tab.");
    setBoundsFromExpression(leftArrowButton, leftArrowExpression);
    leftArrowButton->setAlpha(1.0f);
    leftArrowButton->setEnabled(true);

    presetStrip->toFront(false);

    if (! usesLayersPanel())
    {
        auto* titleBar = makeColourPanel("effectTitleBar", 77);
        effectPanel->addAndMakeVisible(titleBar);
        setBoundsFromExpression(titleBar, "0,0,parent.width, 30");

        effectTitleLabel = new SxLabel("effectTitleLabel", {});
        effectTitleLabel->setFont(juce::Font(13.0f));
        effectTitleLabel->setJustificationType(juce::Justification::centred);
        effectTitleLabel->setColour(juce::Label::textColourId, juce::Colours::white);
        titleBar->addAndMakeVisible(effectTitleLabel);
        setBoundsFromExpression(effectTitleLabel, "0,5, parent.width, top + 23");

        tabSegmentController = new SxTabSegmentController();
        titleBar->addAndMakeVisible(tabSegmentController);
        setBoundsFromExpression(tabSegmentController, "40, 0, parent.width, parent.height");

        mainTabController = new SxMainTabController();
        effectPanel->addAndMakeVisible(mainTabController);
        setBoundsFromExpression(mainTabController, "0, 30, left + parent.width, parent.height");
        mainTabController->setTabStrip(tabSegmentController);
        tabSegmentController->setMainTabController(mainTabController);
        return;
    }

    // Layers mode: the layers panel above the effect controls, a bar between.
    effectPanel->addComponentListener(this);

    layersPanelFrame = std::make_unique<FrameLayersPanelLink>(*this);
    layersPanel = new LayerController(layerStack.get(), this, layersPanelFrame.get());
    nameComponent(*layersPanel, "layerContainer");
    effectPanel->addAndMakeVisible(layersPanel);
    setBoundsFromExpression(layersPanel, "0, 0, parent.width, parent.height/2 - 4");
    layersPanel->updateComponent();

    effectControlsHolder = new SxComponent("effectControlComponent");
    effectControlsHolder->setComponentID("effectControlsHolder");
    effectPanel->addAndMakeVisible(effectControlsHolder);
    setBoundsFromExpression(effectControlsHolder, "0, parent.height/2 + 4, left + parent.width, parent.height");

    auto* titleBar = makeColourPanel("effectTabSegmentTitleBar", 77);
    effectControlsHolder->addAndMakeVisible(titleBar);
    setBoundsFromExpression(titleBar, "0,0,parent.width,30");

    tabSegmentController = new SxTabSegmentController();
    effectControlsHolder->addAndMakeVisible(tabSegmentController);
    setBoundsFromExpression(tabSegmentController, "62, 0, left + parent.width - 62, 30");

    effectTitleLabel = new SxLabel("effectTitleLabel", "ADJUST");
    effectTitleLabel->setFont(juce::Font(14.0f));
    effectTitleLabel->setJustificationType(juce::Justification::centredLeft);
    effectTitleLabel->setColour(juce::Label::textColourId, juce::Colours::white);
    effectControlsHolder->addAndMakeVisible(effectTitleLabel);
    setBoundsFromExpression(effectTitleLabel, "2,3, 300, top + 23");

    auto* randomizeEffect = new SxImageButton("randomizeEffectButton");
    nameComponent(*randomizeEffect, "randomizeEffectButton");
    const auto randomArt = sxGetInterfaceArt("tool_random-style");
    randomizeEffect->setImages(true, true, true, randomArt, 1.0f, {}, sxGetInterfaceArt("tool_random-style-over"), 1.0f,
                               {}, sxGetInterfaceArt("tool_random-style-down"), 1.0f, {});
    randomizeEffect->setTooltip(
        "Randomizes the settings. This feature keeps the chosen 'Style' and varies the adjust settings.");
    randomizeEffect->addListener(this);
    effectControlsHolder->addAndMakeVisible(randomizeEffect);
    setBoundsFromExpression(randomizeEffect, "parent.width - 50, -7, left + 44, top + 44");
    randomizeEffectButton = randomizeEffect;

    mainTabController = new SxMainTabController();
    effectControlsHolder->addAndMakeVisible(mainTabController);
    setBoundsFromExpression(mainTabController, "0, 35, left + parent.width, parent.height");
    mainTabController->setTabStrip(tabSegmentController);
    tabSegmentController->setMainTabController(mainTabController);

    const double layersShare = mainSettings != nullptr ? mainSettings->getDoubleValue("layerSplitterBarSize", 0.25) : 0.25;
    const double controlsShare =
        mainSettings != nullptr ? mainSettings->getDoubleValue("controlSplitterBarSize", 0.75) : 0.75;
    splitterLayout.setItemLayout(0, -0.25, -0.8, -layersShare);
    splitterLayout.setItemLayout(1, 8, 8, 8);
    splitterLayout.setItemLayout(2, -0.25, -0.8, -controlsShare);

    auto* bar = new GenericAppComponentStretchableLayoutResizerBar(&splitterLayout, 1, this);
    bar->setName("splitterBar");
    effectPanel->addAndMakeVisible(bar);
    setBoundsFromExpression(bar, "0, parent.height / 2 -4, parent.width, top + 8");
    splitterBar = bar;
}

void GenericAppComponent::buildSubToolBar()
{
    const auto topHeight = juce::String(topBar != nullptr ? topBar->getHeight() : 33);
    subToolBar = addLayoutComponent(makeColourPanel("subToolBarComp", 77), this);
    toolTabHolder = addLayoutComponent(new juce::Component("subToolInsideControlComponent"), this);
    toolTabHolder->setComponentID("subToolInsideControlComponent");

    if (usesToolTabBar())
    {
        setBoundsFromExpression(subToolBar, "0, " + topHeight + ", effectControlComponent.left, top+30");
        setBoundsFromExpression(toolTabHolder,
                                "50, " + topHeight + ", left + effectControlComponent.left - left, top+30");
        // The holder is a plain component, which leaves its children alone.
        toolTabStrip = new SxToolTabController(layerStack.get());
        layoutComponents.add(toolTabStrip);
        toolTabStrip->setName("toolTabStrip");
        toolTabHolder->addAndMakeVisible(toolTabStrip);
        toolTabHolder->setInterceptsMouseClicks(false, true);
        setBoundsFromExpression(toolTabStrip, "4, 0, left + parent.width, top + parent.height");
    }
    else
    {
        setBoundsFromExpression(subToolBar, "0, 0, effectControlComponent.left, top+30");
        setBoundsFromExpression(toolTabHolder,
                                "0, 1+" + topHeight + ", left + effectControlComponent.left - left, top+29");
    }

    if (topBar != nullptr)
    {
        subToolBar->toBehind(topBar);
        toolTabHolder->toBehind(topBar);
    }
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

void GenericAppComponent::slideEffectPanelOut()
{
    if (effectPanel == nullptr || linkedPanelAnimator == nullptr || linkedPanelAnimator->isAnimating(effectPanel))
        return;

    effectPanel->setPositioner(nullptr);
    linkedPanelAnimator->animateComponentLinked(effectPanel, effectPanel->getBounds().translated(effectPanel->getWidth(), 0),
                                                1.0f, 150, false, 0.5, 0.5, 0, presetStrip.get());
    if (rightArrowButton != nullptr)
    {
        linkedPanelAnimator->animateComponent(rightArrowButton, rightArrowButton->getBounds(), 0.0f, 150, false, 0.5,
                                              0.5, 0);
        setBoundsFromExpression(rightArrowButton, rightArrowExpression);
        rightArrowButton->setEnabled(false);
    }
    layoutCalls.closeEffectPanel.start(150);
    if (mainSettings != nullptr)
    {
        mainSettings->setValue("effectControlComponentOpened", juce::String());
        mainSettings->saveIfNeeded();
    }
}

void GenericAppComponent::slideEffectPanelIn()
{
    if (effectPanel == nullptr || linkedPanelAnimator == nullptr || linkedPanelAnimator->isAnimating(effectPanel))
        return;

    effectPanel->setPositioner(nullptr);
    linkedPanelAnimator->animateComponentLinked(effectPanel, effectPanel->getBounds().translated(-effectPanel->getWidth(), 0),
                                                1.0f, 150, false, 0.5, 0.5, 1, presetStrip.get());
    if (rightArrowButton != nullptr)
        linkedPanelAnimator->animateComponent(rightArrowButton, rightArrowButton->getBounds(), 1.0f, 150, false, 0.5,
                                              0.5, 0);
    if (mainSettings != nullptr)
    {
        mainSettings->setValue("effectControlComponentOpened", true);
        mainSettings->saveIfNeeded();
    }
    if (rightArrowButton != nullptr)
    {
        setBoundsFromExpression(rightArrowButton, rightArrowExpression);
        rightArrowButton->setEnabled(true);
    }
    layoutCalls.openEffectPanel.start(150);
    if (leftArrowButton != nullptr)
    {
        leftArrowButton->setAlpha(0.0f);
        leftArrowButton->setEnabled(false);
        // Hidden over the open panel's title bar, it must not swallow the
        // clicks meant for the buttons there.
        leftArrowButton->setInterceptsMouseClicks(false, false);
        setBoundsFromExpression(leftArrowButton, leftArrowExpression);
    }
}

void GenericAppComponent::finishClosingEffectPanel()
{
    if (effectPanel != nullptr)
        setBoundsFromExpression(effectPanel, closedPanelExpression);
    if (leftArrowButton != nullptr && linkedPanelAnimator != nullptr)
    {
        leftArrowButton->setAlpha(0.0f);
        linkedPanelAnimator->animateComponent(leftArrowButton, leftArrowButton->getBounds(), 1.0f, 300, false, 0.5,
                                              0.5, 0);
        leftArrowButton->setEnabled(true);
        leftArrowButton->setInterceptsMouseClicks(true, true);
        setBoundsFromExpression(leftArrowButton, leftArrowExpression);
    }
}

void GenericAppComponent::removePreferencesPanel()
{
    if (preferencesPanel == nullptr)
        return;
    exitPanelModalState(preferencesPanel.get());
    removeChildComponent(preferencesPanel.get());
    preferencesPanel.reset();
}

void GenericAppComponent::finishOpeningEffectPanel()
{
    if (effectPanel != nullptr)
        setBoundsFromExpression(effectPanel, openPanelExpression);
    if (rightArrowButton != nullptr)
        rightArrowButton->setAlpha(1.0f);
}

void GenericAppComponent::setPreferencesPanel(juce::Component* panel)
{
    if (preferencesPanel.get() == panel)
        return;
    if (preferencesPanel != nullptr && preferencesPanel->getParentComponent() == this)
        removeChildComponent(preferencesPanel.get());
    preferencesPanel.reset(panel);
}

void GenericAppComponent::closePreferencesPanel()
{
    if (preferencesPanel == nullptr || panelAnimator == nullptr || panelAnimator->isAnimating(preferencesPanel.get()))
        return;

    preferencesPanel->setPositioner(nullptr);
    const auto bounds = preferencesPanel->getBounds();
    panelAnimator->animateComponent(preferencesPanel.get(),
                                    bounds.withY(bounds.getY() - bounds.getHeight() - 47), 1.0f, 300, false, 0.5, 0.5,
                                    9);
    layoutCalls.closePreferences.start(300);
}

juce::String GenericAppComponent::getPublisherProductsAddress() { return "https://www.korvalin.com/products"; }

// --- Splitter layout ---

void GenericAppComponent::resized()
{
    juce::ImageComponent::resized();
    layoutSplitter(true);
}

void GenericAppComponent::componentMovedOrResized(juce::Component& component, bool, bool wasResized)
{
    if (wasResized && component.getName() == "effectControlComponent")
        layoutSplitter(false);
}

void GenericAppComponent::layoutSplitter(bool storeSizes)
{
    if (! usesLayersPanel() || effectPanel == nullptr || effectControlsHolder == nullptr || layersPanel == nullptr
        || splitterBar == nullptr)
        return;

    juce::Component* items[] = { layersPanel, splitterBar, effectControlsHolder };
    for (auto* item : items)
        item->setPositioner(nullptr);
    splitterLayout.layOutComponents(items, 3, 0, 0, effectPanel->getWidth(), effectPanel->getHeight(), true, true);

    if (storeSizes && mainSettings != nullptr)
    {
        mainSettings->setValue("layerSplitterBarSize", (float) -splitterLayout.getItemCurrentRelativeSize(0));
        mainSettings->setValue("controlSplitterBarSize", (float) -splitterLayout.getItemCurrentRelativeSize(2));
    }
}

// --- Control handling ---

void GenericAppComponent::controlChanged(juce::Component* control)
{
    if (control == nullptr)
        return;
    // The crop pane's reports come while its box holds the frame modal.
    if (handleCropControl(control))
        return;
    // Clicks while a modal component holds the frame are not ours.
    if (modalComponentBlocks(control) && control->getParentComponent() == this)
        return;

    const auto name = control->getName();
    if (name == "randomizeEffectButton")
    {
        if (auto* handler = dynamic_cast<SxControlChangedCallback*>(presetStrip.get()))
            handler->controlChanged(control);
    }
    else if (name == "getPhotoButton")
        (new CallbackFileChooserStart(this))->post();
    else if (name == "arrowRightButton")
        slideEffectPanelOut();
    else if (name == "leftArrowButton")
        slideEffectPanelIn();
    else if (name == "cancelPreferenceButton" || name == "savePreferenceDoneButton")
        closePreferencesPanel();
    else if (name == "savePhotoButton")
        saveImage();
    else if (name == "renderingModeCheckbox")
    {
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
    {
        if (news != nullptr)
            news->newsButtonClicked(control);
    }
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
