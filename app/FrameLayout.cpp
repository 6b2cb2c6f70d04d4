/*
 * Builds the main window's bars, buttons, effect panel and splitter, slides that panel in and out,
 * and switches the controls around modal states. buildUserInterface makes the top bar first, then
 * the preset strip and effect panel, then the sub tool bar, because later bounds expressions refer
 * to components made earlier. A click either runs the action given to setClickAction or, for the
 * frame's other controls, is told apart by name in controlChanged. A slide drops the component's
 * bounds expression, animates it, and leaves a deferred call to finish the job. The flags
 * controlsEnabled and modalToolOpen are shared by the modal methods and decide when the controls
 * may come back.
 */
#include "FrameLayout.h"

#include "CallbackFileChooserStart.h"
#include "FrameNews.h"
#include "GenericAppComponent.h"
#include "GenericAppComponentStretchableLayoutResizerBar.h"
#include "GenericAppDocument.h"

#include "core/SxImageRgbaBytes.h"
#include "core/SxPropertySet.h"
#include "tools/SxToolTabController.h"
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
#include "ui/panels/LayerController.h"
#include "ui/panels/LayerPanelFrame.h"
#include "ui/panels/PresetManager.h"

namespace
{
    // The four parts are left, top, right and bottom. Closed, the panel's left edge sits on the
    // frame's right edge, so in a frame 1024 wide it spans 1024 to 1280, just out of sight. Open,
    // it spans 768 to 1024. Both keep the same width of 256, which the slides rely on.
    const char* const closedPanelExpression = "parent.width, topBar.height, left + 256, presetControlComponent.top";
    const char* const openPanelExpression = "parent.width - 256, topBar.height, left + 256, presetControlComponent.top";
    // In a frame 1024 wide this arrow spans 735 to 776, so it overlaps the open panel's left edge
    // (768) by 8 pixels. The other arrow spans 989 to 1030 and hangs 6 pixels over the frame's
    // right edge.
    const char* const rightArrowExpression = "parent.width - 256 - 33, 33, left + 41, top + 30";
    const char* const leftArrowExpression = "parent.width - 35, 33, left + 41, top + 30";

    // Name and ID are kept equal because lookups use both: findFrameChild and controlChanged
    // compare names, while findChildWithID compares IDs. Changing the string at one call site
    // means changing it in those lookups and in the bounds expressions as well.
    void nameComponent(juce::Component& component, const juce::String& name)
    {
        component.setName(name);
        component.setComponentID(name);
    }

    // The same value goes into red, green and blue, which gives a neutral grey. The caller gets a
    // raw pointer and must hand the panel on to a parent or to addLayoutComponent.
    SxColorComponent* makeColourPanel(const juce::String& name, juce::uint8 grey)
    {
        auto* panel = new SxColorComponent();
        nameComponent(*panel, name);
        panel->setColour(sxPackColour(juce::Colour(grey, grey, grey)));
        return panel;
    }

    // Accepts null because which buttons exist depends on the host and the profile. The fixed name
    // lists in enableControls and disableControls can then name buttons that were never built.
    void enableIfPresent(juce::Component* component, bool enabled)
    {
        if (component != nullptr)
            component->setEnabled(enabled);
    }

    // A modal tool holds the thumbnail list alone; the rest of the strip
    // follows the controls.
    void setPresetListEnabled(GenericAppComponent& frame, bool shouldBeEnabled)
    {
        if (auto* strip = frame.getPresets().getPresetManager())
            if (auto* list = strip->getPresetImageList())
                list->setEnabled(shouldBeEnabled);
    }
}

// The four deferred calls are matched by position to the fields of calls: closing the effect
// panel, opening it, removing the preferences panel, and repainting the canvas. Keep this order in
// step with the fields, or a timer will finish the wrong job.
FrameLayout::FrameLayout(GenericAppComponent& owner)
    : frame(owner),
      calls { DeferredCall { [this] { finishClosingEffectPanel(); } },
              DeferredCall { [this] { finishOpeningEffectPanel(); } },
              DeferredCall { [this] { removePreferencesPanel(); } },
              DeferredCall { [this] {
                  // The canvas is looked up when the call fires, not when it is started, so one
                  // that is missing by then is skipped.
                  if (frame.getCanvas().canvas != nullptr)
                      frame.getCanvas().canvas->repaint();
              } } }
{
}

FrameLayout::~FrameLayout() = default;

// Adds a component to the frame, or to another parent if one is given, and returns it with its own
// type so that calls can be chained. Null counts as the frame. Just the frame's own children are
// recorded in layoutComponents; a component given another parent has to be looked after there.
template <typename ComponentType>
ComponentType* FrameLayout::addLayoutComponent(ComponentType* component, juce::Component* parent, bool visible)
{
    if (parent == &frame || parent == nullptr)
        layoutComponents.add(component);
    auto* target = parent != nullptr ? parent : &frame;
    if (visible)
        target->addAndMakeVisible(component);
    else
        target->addChildComponent(component);
    return component;
}

// --- Building ---

void FrameLayout::buildUserInterface()
{
    // A second call would add every component again under the same names, and findFrameChild
    // returns the first match.
    if (isBuilt())
        return;

    // The size comes before any component is built, so that parent.width and parent.height in the
    // expressions stand for real values and the top bar's height can be read back while building.
    frame.setSize(1024, 768);
    auto* mainSettings = frame.getSettings().getMainSettings();
    if (mainSettings != nullptr)
    {
        mainSettings->setValue("freshProject", true);
        mainSettings->saveIfNeeded();
    }
    // Missing settings count as tooltips on, the same default that showTooltips uses.
    if (mainSettings == nullptr || mainSettings->getBoolValue("showToolTips", true))
        frame.showTooltips();
    else
        frame.hideTooltips();

    buildTopBar();
    buildEffectPanel();
    buildSubToolBar();

    // The canvas fills what the other parts leave, so it is placed after them. Its right and
    // bottom edges reduce to effectControlComponent.left + 1 and presetControlComponent.top + 1, a
    // one pixel overlap with each neighbour. Since these are expressions, the canvas narrows when
    // the panel slides in and widens when it goes.
    if (auto* canvas = frame.getCanvas().canvas)
        setBoundsFromExpression(canvas, "0, subToolBarComp.height + subToolBarComp.top, left + effectControlComponent.left"
                                              " - left + 1, top + presetControlComponent.top - top + 1");
    // Raised again at the end, since components added later would otherwise cover it. The false
    // keeps it from taking the keyboard focus.
    if (topBarShadow != nullptr)
        topBarShadow->toFront(false);

    // The notice holder comes before the news controller.
    frame.news.buildNoticesHolder();
    frame.news.buildNewsList();
    frame.startNews();
    frame.getTools().buildPanTool();

    // The controls start disabled and come back through enableControls, which insists on a working
    // image. The photo button is not in the disabling list, so an image can still be loaded.
    frame.disableControls();
    frame.setWantsKeyboardFocus(true);
    // JUCE expects a component to be on screen before it takes the keyboard focus, hence the test.
    // The canvas asks last and so ends up with the focus when there is one.
    if (frame.isShowing())
    {
        frame.grabKeyboardFocus();
        if (auto* canvas = frame.getCanvas().canvas)
            canvas->grabKeyboardFocus();
    }
    calls.repaintCanvas.start(600);
}

void FrameLayout::buildTopBar()
{
    topBar = addLayoutComponent(makeColourPanel("topBar", 65), &frame);
    setBoundsFromExpression(topBar, "0, 0, left+parent.width, top+33");

    auto* shadow = new SxImageComponent("topBarShadow");
    nameComponent(*shadow, "topBarShadow");
    shadow->setImage(sxGetInterfaceArt("topbar_shadow"), juce::RectanglePlacement::stretchToFit);
    shadow->setEnabled(false);
    // The shadow falls across the area below the bar, so mouse clicks have to pass through to
    // whatever lies under it.
    shadow->setInterceptsMouseClicks(false, false);
    topBarShadow = addLayoutComponent(shadow, &frame);
    topBarShadow->toBehind(topBar);
    // The bar's height is read once and written into the expression as a number. With a height of
    // 33 the shadow spans 33 to 41, and it won't follow a later change of the bar's height, while
    // its width does follow topBar.width.
    setBoundsFromExpression(topBarShadow, "0, " + juce::String(topBar->getHeight()) + ", topBar.width, top+8");

    auto addMenuButton = [this](const juce::String& name, const char* art, const juce::String& tooltip,
                                const juce::String& expression, juce::Button::Listener* listener)
    {
        auto* button = addLayoutComponent(new SxMainMenuButton(name, sxGetInterfaceArt(art), tooltip), &frame);
        button->setComponentID(name);
        // Null means that the caller supplies another way to handle the click, as addActionButton
        // does with setClickAction. A button that listens through the frame needs a branch for its
        // name in controlChanged.
        if (listener != nullptr)
            button->addListener(listener);
        setBoundsFromExpression(button, expression);
        return button;
    };
    auto addActionButton = [this, &addMenuButton](const juce::String& name, const char* art, const juce::String& tooltip,
                                                  const juce::String& expression, std::function<void()> action)
    {
        auto* button = addMenuButton(name, art, tooltip, expression, nullptr);
        setClickAction(*button, std::move(action));
        return button;
    };

    const bool standalone = frame.isHost(HostKind::none) || frame.isHost(HostKind::touch);
    if (standalone)
        addMenuButton("getPhotoButton", "topbar_getphoto", "Load a photo from your hard drive. ",
                      "16, 1, left + 50, top + 30", &frame);

    // The tooltip also serves as the switch below: if it stays empty, the ordinary save button is
    // built, otherwise the wide apply button. A new host that takes the image back therefore needs
    // a text here.
    juce::String applyTooltip;
    int applyRadius = 1;
    if (frame.getHandOff().isExchangeHost())
    {
        applyTooltip = "Apply your image back to Host.";
        applyRadius = 0;
    }
    else if (frame.isHost(HostKind::lightroom))
        applyTooltip = "Apply your image back to Lightroom.";
    else if (frame.isHost(HostKind::aperture))
        applyTooltip = "Apply your image back to Aperture.";
    else if (frame.isHost(HostKind::photos))
        applyTooltip = "Apply your image back to Photos.";

    if (applyTooltip.isEmpty())
        addMenuButton("savePhotoButton", "topbar_savephoto", "Save your image to your hard drive.",
                      "82, 1, left + 50, top + 30", &frame);
    else
    {
        auto* apply = addLayoutComponent(
            new SxRoundRectangleButton("savePhotoButton", "Apply to Photo", applyTooltip, applyRadius,
                                       sxPackColour(juce::Colour(79, 195, 212)), sxPackColour(juce::Colour(129, 129, 129)),
                                       sxPackColour(juce::Colour(39, 39, 39)), sxPackColour(juce::Colour(49, 49, 49))),
            &frame);
        // Both variants carry the name savePhotoButton. That lets the enabling lists, the save
        // branch in controlChanged and the checkbox's bounds expression work without knowing which
        // one was built.
        nameComponent(*apply, "savePhotoButton");
        apply->setTooltip(applyTooltip);
        apply->addListener(&frame);
        setBoundsFromExpression(apply, "15, 5, left + 130, top + 24");
    }

    if (frame.getProfile().supportsManualRedraw)
    {
        auto* mainSettings = frame.getSettings().getMainSettings();
        auto* checkbox = addLayoutComponent(new SxCheckbox("renderingModeCheckbox", "Auto Render", &frame), &frame);
        nameComponent(*checkbox, "renderingModeCheckbox");
        checkbox->setChecked(mainSettings != nullptr && mainSettings->getBoolValue("manualRedraw", false));
        if (auto* caption = checkbox->getCaptionLabel())
            caption->setColour(juce::Label::textColourId, juce::Colour(154, 155, 157));
        checkbox->getImageButton()->setTooltip("Controls how rendering is handled. Automatically render when you make a change or "
                             "manual updating by hitting the 'Render' button.");
        // Placed from the save button's right edge, since that button has two widths. The apply
        // button ends at 145, so the checkbox starts at 165 and the render button at 200; the
        // ordinary save button ends at 132, which gives 152 and 187.
        setBoundsFromExpression(checkbox, "savePhotoButton.right + 20, 4, left + 30, top + 24");

        auto* render = addLayoutComponent(
            new SxRoundRectangleButton("renderButton", "Render", "Render the project. (Ctrl/Cmd R)", 3,
                                       sxPackColour(juce::Colour(69, 69, 69)), sxPackColour(juce::Colour(129, 129, 129)),
                                       sxPackColour(juce::Colour(79, 195, 212)), sxPackColour(juce::Colour(59, 59, 59))),
            &frame, false);
        nameComponent(*render, "renderButton");
        render->setTooltip("Render the project. (Ctrl/Cmd R)");
        setClickAction(*render, [this] { frame.requestRender(); });
        // The button is built either way and merely hidden, so that toggleManualRedraw can find it
        // by name and show it later.
        render->setVisible(mainSettings != nullptr && mainSettings->getBoolValue("manualRedraw", false));
        setBoundsFromExpression(render, "renderingModeCheckbox.right + 5, 6, left + 75, top + 20");
    }

    // The centred group: crop, zoom in, undo, redo, zoom out, original.
    auto groupExpression = [this](int legacyOffset, int legacyStep, int centredOffset)
    {
        // With the tool tab bar, the first two arguments are ignored and the third counts
        // leftwards from the middle. In a frame 1024 wide with b at 140, zoom in lands at 487 -
        // 260 + 140 = 367, undo at 427 and redo at 487, so neighbours are 60 apart.
        if (frame.usesToolTabBar())
        {
            // The larger value moves the whole group 60 pixels right, which leaves more room for
            // the checkbox and render button on the left.
            const int b = frame.getProfile().supportsManualRedraw ? 200 : 140;
            return "(parent.width / 2 - 25) - " + juce::String(centredOffset) + " + " + juce::String(b)
                   + ", 1, left + 50, top + 30";
        }
        // Without the tool tab bar the order is crop, undo, zoom in, zoom out, redo, original. At
        // a width of 1024 the base is (1024 - 386) / 2 = 319, so undo lands at 319 - 146 + 165 +
        // 20 = 358 and zoom in at 319 - 104 + 165 + 40 = 420, a spacing of 62. The sign is written
        // apart from the number so that a negative offset never reads as "+ -146".
        return "(parent.width - 256 - 130)/2 " + juce::String(legacyOffset < 0 ? "- " : "+ ")
               + juce::String(std::abs(legacyOffset)) + " + 165" + (legacyStep > 0 ? " + " + juce::String(legacyStep) : "")
               + ", 1, left + 50, top + 30";
    };

    auto* document = frame.getCanvas().getDocument();
    // The zoom buttons report straight to the document. The frame stands in as listener if there
    // is no document at build time; this is decided once and not revisited here.
    juce::Button::Listener* zoomListener = document != nullptr ? static_cast<juce::Button::Listener*>(document) : &frame;

    if (standalone && frame.getProfile().hasCropButton)
        addMenuButton("cropButton", "topbar_crop", "Cut off unwanted areas around the image.",
                      groupExpression(-188, 0, 320), &frame)
            ->setEnabled(false);
    addActionButton("undoButton", "topbar_undo", "Undo the last edit", groupExpression(-146, 20, 200),
                    [this] { frame.undo(); });
    addMenuButton("zoomInButton", "topbar_zoomin", "Zoom in to examine small details.", groupExpression(-104, 40, 260),
                  zoomListener);
    addMenuButton("zoomOutButton", "topbar_zoomout", "Zoom Out to view a larger proportion of your image.",
                  groupExpression(-20, 80, 80), zoomListener);
    addActionButton("redoButton", "topbar_redo", "Redo the last edit that was undone.", groupExpression(22, 100, 140),
                    [this] { frame.redo(); });
    if (frame.getProfile().hasOriginalButton)
    {
        auto* original = addMenuButton("originalButton", "topbar_original",
                                       "Hold down to view the original image for a quick comparison.",
                                       groupExpression(64, 120, 20), &frame);
        // The button has to report both edges of a click: controlChanged reads isDown() each time,
        // showing the original on the press and the edited image on the release.
        original->reportsPressAndRelease = true;
        originalButton = original;
    }

    addActionButton("infoButton", "topbar_info",
                    "Opens the Info Page for this product. Internet connection required to view Info Page using web "
                    "browser.",
                    "parent.width - 180, 1, left + 50, top + 30", [this] { openInfo(); });
    addActionButton("productsButton", "topbar_products", "Takes you to our website.",
                    "parent.width - 126, 1, left + 50, top + 30",
                    [this] { frame.openNoticePage(getPublisherProductsAddress()); });

    frame.getNews().buildNewsButton();

    auto* randomize = addActionButton("randomizeButton", "topbar_randomize",
                                      "Randomizes the Styles. This feature creates thousands of variations by "
                                      "switching 'Styles' and adjusting their settings.",
                                      "parent.width - 68, 1, left + 50, top + 30", [this] { frame.randomStyle(); });
    if (frame.usesLayersPanel() && ! frame.getProfile().allowsStyleRandomizeWithLayers)
        randomize->setEnabled(false);
}

void FrameLayout::buildEffectPanel()
{
    // A plain component stands in when no strip is created. The strip is dereferenced below, and
    // the expressions of the panel and the canvas refer to presetControlComponent by name, so
    // something must carry that name.
    presetStrip = frame.presets.createPresetStrip();
    if (presetStrip == nullptr)
        presetStrip = std::make_unique<juce::Component>();
    nameComponent(*presetStrip, "presetControlComponent");
    frame.addAndMakeVisible(presetStrip.get());

    // More than one effect group needs 30 pixels of extra height, 185 instead of 155, except in an
    // exchange host.
    const bool tallStrip = frame.getEffectGroups().groups.size() > 1 && ! (frame.getHandOff().isExchangeHost());
    const juce::String stripWidth = frame.getProfile().effectPanelFullHeight ? "left + parent.width - 256" : "left + parent.width";
    // The top edge is parent.height, so the strip starts just below the visible frame. Until it
    // moves up, presetControlComponent.top equals the frame's height, and the panel and canvas
    // reach the bottom. With a full height effect panel the strip stops 256 short of the right
    // edge to leave that column free.
    setBoundsFromExpression(presetStrip.get(),
                            "0, parent.height, " + stripWidth + ", top + " + juce::String(tallStrip ? 185 : 155));

    effectPanel = addLayoutComponent(makeColourPanel("effectControlComponent", 52), &frame);
    setBoundsFromExpression(effectPanel, frame.getProfile().effectPanelFullHeight
                                             ? "parent.width, topBar.height, left + 256, parent.height"
                                             : closedPanelExpression);

    // Two animators are kept apart: the linked one moves the effect panel together with the preset
    // strip and fades the arrows, the other slides the preferences panel. Each isAnimating test
    // thus asks about its own slide.
    linkedPanelAnimator.reset(new EaseComponentAnimatorLinkedBottomToTopComponent());
    panelAnimator.reset(new EaseComponentAnimator());

    auto makeArrow = [this](const juce::String& name, const char* art, const juce::String& tooltip,
                            std::function<void()> action)
    {
        auto* arrow = addLayoutComponent(new SxImageButton(name), &frame);
        nameComponent(*arrow, name);
        const auto image = sxGetInterfaceArt(art);
        arrow->setImages(true, true, true, image, 1.0f, {}, image, 1.0f, {}, image, 1.0f, {});
        arrow->setTooltip(tooltip);
        setClickAction(*arrow, std::move(action));
        return arrow;
    };
    rightArrowButton = makeArrow("arrowRightButton", "ui_arrow-right", "Click to hide the Adjust Tab.",
                                 [this] { slideEffectPanelOut(); });
    setBoundsFromExpression(rightArrowButton, rightArrowExpression);
    // The panel starts closed, so the arrow that hides it begins transparent and the one that
    // shows it begins opaque.
    rightArrowButton->setAlpha(0.0f);
    leftArrowButton = makeArrow("leftArrowButton", "ui_arrow-left", "Click to show the Adjust Tab.",
                                [this] { slideEffectPanelIn(); });
    setBoundsFromExpression(leftArrowButton, leftArrowExpression);
    leftArrowButton->setAlpha(1.0f);
    leftArrowButton->setEnabled(true);

    presetStrip->toFront(false);

    // Without layers the title, tabs and pages sit directly in the effect panel and the method
    // returns early. The splitter bar, the controls holder and the randomize button are then not
    // built here, which is why layoutSplitter and the enabling code test for null.
    if (! frame.usesLayersPanel())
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
        // The tab strip and the page controller need each other, so the link is set in both
        // directions, once both exist.
        mainTabController->setTabStrip(tabSegmentController);
        tabSegmentController->setMainTabController(mainTabController);
        return;
    }

    // Layers mode: the layers panel above the effect controls, a bar between.
    effectPanel->addComponentListener(&frame);

    frame.getLayersPanel().build(*effectPanel);

    // The holder has the same name as the effect panel around it but a different ID. Lookups by
    // name through findFrameChild still give the panel, because they search the frame's direct
    // children and the holder is one level down.
    effectControlsHolder = new SxComponent("effectControlComponent");
    effectControlsHolder->setComponentID("effectControlsHolder");
    effectPanel->addAndMakeVisible(effectControlsHolder);
    // An even split for the start. In a panel 800 high the bar spans 396 to 404 and the holder
    // begins at 404. layoutSplitter later drops these expressions and uses the stored shares
    // instead.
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
    // The preset strip varies the settings of the chosen style.
    setClickAction(*randomizeEffect, [this, randomizeEffect]
    {
        if (auto* handler = dynamic_cast<SxControlChangedCallback*>(presetStrip.get()))
            handler->controlChanged(randomizeEffect);
    });
    effectControlsHolder->addAndMakeVisible(randomizeEffect);
    // The button is taller than the 30 pixel title bar but centred on it: it spans -7 to 37, with
    // its middle at 15.
    setBoundsFromExpression(randomizeEffect, "parent.width - 50, -7, left + 44, top + 44");
    randomizeEffectButton = randomizeEffect;

    mainTabController = new SxMainTabController();
    effectControlsHolder->addAndMakeVisible(mainTabController);
    setBoundsFromExpression(mainTabController, "0, 35, left + parent.width, parent.height");
    mainTabController->setTabStrip(tabSegmentController);
    tabSegmentController->setMainTabController(mainTabController);

    auto* mainSettings = frame.getSettings().getMainSettings();
    // The shares are stored as positive fractions and negated below, because the JUCE layout
    // manager reads negative sizes as proportions and positive ones as pixels.
    const double layersShare =
        mainSettings != nullptr ? SxPropertySet::readNumber(*mainSettings, "layerSplitterBarSize", 0.25) : 0.25;
    const double controlsShare =
        mainSettings != nullptr ? SxPropertySet::readNumber(*mainSettings, "controlSplitterBarSize", 0.75) : 0.75;
    // The arguments are minimum, maximum and preferred size. Layers and controls may each take 25
    // to 80 percent of the height, so 200 to 640 in a panel 800 high.
    splitterLayout.setItemLayout(0, -0.25, -0.8, -layersShare);
    // Positive numbers are pixels, and three equal ones fix the bar at 8 whatever the panel's
    // height. It must match the height in the bar's own expression below.
    splitterLayout.setItemLayout(1, 8, 8, 8);
    splitterLayout.setItemLayout(2, -0.25, -0.8, -controlsShare);

    // The 1 is the bar's own index in the layout, between the layers at 0 and the controls at 2.
    auto* bar = new GenericAppComponentStretchableLayoutResizerBar(&splitterLayout, 1, &frame);
    bar->setName("splitterBar");
    effectPanel->addAndMakeVisible(bar);
    setBoundsFromExpression(bar, "0, parent.height / 2 -4, parent.width, top + 8");
    splitterBar = bar;
}

void FrameLayout::buildSubToolBar()
{
    // As with the shadow, the height goes into the expressions as a fixed number, with 33 as the
    // fallback if there is no top bar.
    const auto topHeight = juce::String(topBar != nullptr ? topBar->getHeight() : 33);
    subToolBar = addLayoutComponent(makeColourPanel("subToolBarComp", 77), &frame);
    toolTabHolder = addLayoutComponent(new juce::Component("subToolInsideControlComponent"), &frame);
    toolTabHolder->setComponentID("subToolInsideControlComponent");

    if (frame.usesToolTabBar())
    {
        // The bar and the tab holder both end at the effect panel's left edge, so they shorten as
        // the panel slides in: at a frame width of 1024 their right edge goes from 1024 to 768.
        setBoundsFromExpression(subToolBar, "0, " + topHeight + ", effectControlComponent.left, top+30");
        setBoundsFromExpression(toolTabHolder,
                                "50, " + topHeight + ", left + effectControlComponent.left - left, top+30");
        // The holder is a plain component, which leaves its children alone.
        toolTabStrip = new SxToolTabController(frame.layerStack.get());
        layoutComponents.add(toolTabStrip);
        toolTabStrip->setName("toolTabStrip");
        toolTabHolder->addAndMakeVisible(toolTabStrip);
        // The holder itself ignores the mouse but its children don't, so a click in a gap between
        // the tools reaches what lies beneath.
        toolTabHolder->setInterceptsMouseClicks(false, true);
        setBoundsFromExpression(toolTabStrip, "4, 0, left + parent.width, top + parent.height");
    }
    else
    {
        // In this mode the bar lies at 0 to 30, behind the top bar that is 33 high, and the holder
        // takes the space from 34 to 63 below it.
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

void FrameLayout::slideEffectPanelOut()
{
    // A slide that is already running must finish first. The target is worked out from the current
    // bounds, so starting again halfway would aim at the wrong place.
    if (effectPanel == nullptr || linkedPanelAnimator == nullptr || linkedPanelAnimator->isAnimating(effectPanel))
        return;

    // While an expression is attached, it could put the panel back in its old place during the
    // animation. finishClosingEffectPanel attaches one again, and until then the panel doesn't
    // follow changes of the frame.
    effectPanel->setPositioner(nullptr);
    // Moves the panel right by its own width. From 768 that is 1024, the very spot
    // closedPanelExpression gives, so there is no jump when the expression takes over.
    linkedPanelAnimator->animateComponentLinked(effectPanel, effectPanel->getBounds().translated(effectPanel->getWidth(), 0),
                                                1.0f, 150, false, 0.5, 0.5, 0, presetStrip.get());
    if (rightArrowButton != nullptr)
    {
        linkedPanelAnimator->animateComponent(rightArrowButton, rightArrowButton->getBounds(), 0.0f, 150, false, 0.5,
                                              0.5, 0);
        setBoundsFromExpression(rightArrowButton, rightArrowExpression);
        rightArrowButton->setEnabled(false);
    }
    // The delay equals the animation's 150. If one changes, the other must too, or the closed
    // expression cuts the slide short.
    calls.closeEffectPanel.start(150);
    if (auto* mainSettings = frame.getSettings().getMainSettings())
    {
        mainSettings->setValue("effectControlComponentOpened", juce::String());
        mainSettings->saveIfNeeded();
    }
}

// The mirror of slideEffectPanelOut. It expects a closed panel, since the target is relative: one
// panel width to the left of where the panel stands, so 1024 becomes 768.
void FrameLayout::slideEffectPanelIn()
{
    if (effectPanel == nullptr || linkedPanelAnimator == nullptr || linkedPanelAnimator->isAnimating(effectPanel))
        return;

    effectPanel->setPositioner(nullptr);
    linkedPanelAnimator->animateComponentLinked(effectPanel, effectPanel->getBounds().translated(-effectPanel->getWidth(), 0),
                                                1.0f, 150, false, 0.5, 0.5, 1, presetStrip.get());
    if (rightArrowButton != nullptr)
        linkedPanelAnimator->animateComponent(rightArrowButton, rightArrowButton->getBounds(), 1.0f, 150, false, 0.5,
                                              0.5, 0);
    if (auto* mainSettings = frame.getSettings().getMainSettings())
    {
        mainSettings->setValue("effectControlComponentOpened", true);
        mainSettings->saveIfNeeded();
    }
    if (rightArrowButton != nullptr)
    {
        setBoundsFromExpression(rightArrowButton, rightArrowExpression);
        rightArrowButton->setEnabled(true);
    }
    // Started with the slide and given the same length, so that finishOpeningEffectPanel attaches
    // the open expression as the panel arrives.
    calls.openEffectPanel.start(150);
    if (leftArrowButton != nullptr)
    {
        // This arrow vanishes at once instead of fading, because the panel slides in under it
        // straight away.
        leftArrowButton->setAlpha(0.0f);
        leftArrowButton->setEnabled(false);
        // Hidden over the open panel's title bar, it must not swallow the
        // clicks meant for the buttons there.
        leftArrowButton->setInterceptsMouseClicks(false, false);
        setBoundsFromExpression(leftArrowButton, leftArrowExpression);
    }
}

void FrameLayout::finishClosingEffectPanel()
{
    // Ties the panel to the frame's right edge again after the slide, so that it stays just out of
    // sight when the frame is resized.
    if (effectPanel != nullptr)
        setBoundsFromExpression(effectPanel, closedPanelExpression);
    if (leftArrowButton != nullptr && linkedPanelAnimator != nullptr)
    {
        // Starts from transparent so that the arrow fades in over 300, after the panel has gone.
        leftArrowButton->setAlpha(0.0f);
        linkedPanelAnimator->animateComponent(leftArrowButton, leftArrowButton->getBounds(), 1.0f, 300, false, 0.5,
                                              0.5, 0);
        leftArrowButton->setEnabled(true);
        // Undoes what slideEffectPanelIn switched off; without it the visible arrow would not
        // react to clicks.
        leftArrowButton->setInterceptsMouseClicks(true, true);
        setBoundsFromExpression(leftArrowButton, leftArrowExpression);
    }
}

// Runs once the closing slide is over. The order matters: the modal state ends and the controls
// come back while the panel still exists, then it leaves the frame, and only then is it deleted.
// With no panel it does nothing, so a repeated call is harmless.
void FrameLayout::removePreferencesPanel()
{
    if (preferencesPanel == nullptr)
        return;
    frame.exitPanelModalState(preferencesPanel.get());
    frame.removeChildComponent(preferencesPanel.get());
    preferencesPanel.reset();
}

void FrameLayout::finishOpeningEffectPanel()
{
    // Replaces the animated position with the open expression, so the panel keeps its 256 pixels
    // at the right edge when the frame changes size.
    if (effectPanel != nullptr)
        setBoundsFromExpression(effectPanel, openPanelExpression);
    if (rightArrowButton != nullptr)
        rightArrowButton->setAlpha(1.0f);
}

// Takes ownership of the panel and deletes the one held before; null just drops the old one.
void FrameLayout::setPreferencesPanel(juce::Component* panel)
{
    // Resetting the pointer to the object it already holds would delete that object and leave the
    // pointer dangling.
    if (preferencesPanel.get() == panel)
        return;
    if (preferencesPanel != nullptr && preferencesPanel->getParentComponent() == &frame)
        frame.removeChildComponent(preferencesPanel.get());
    preferencesPanel.reset(panel);
}

void FrameLayout::closePreferencesPanel()
{
    if (preferencesPanel == nullptr || panelAnimator == nullptr || panelAnimator->isAnimating(preferencesPanel.get()))
        return;

    preferencesPanel->setPositioner(nullptr);
    // The panel moves up by its height plus 47. One that is 400 high with its top at 47 ends at
    // -400, fully above the frame.
    const auto bounds = preferencesPanel->getBounds();
    panelAnimator->animateComponent(preferencesPanel.get(),
                                    bounds.withY(bounds.getY() - bounds.getHeight() - 47), 1.0f, 300, false, 0.5, 0.5,
                                    9);
    // The panel is deleted by removePreferencesPanel when this fires, so the delay must not be
    // shorter than the 300 of the slide, during which the animator still uses the panel.
    calls.closePreferences.start(300);
}

// Shares the effect panel's area between the layers, the bar and the controls, and writes the
// resulting shares to the settings if asked. Does nothing outside layers mode or before all the
// parts exist.
void FrameLayout::layoutSplitter(bool storeSizes)
{
    auto* layersPanel = frame.getLayersPanel().getPanel();
    if (! frame.usesLayersPanel() || effectPanel == nullptr || effectControlsHolder == nullptr || layersPanel == nullptr
        || splitterBar == nullptr)
        return;

    // The order has to match the indexes given to setItemLayout: layers 0, bar 1, controls 2.
    // Their starting expressions are dropped because the layout manager sets the bounds from here
    // on.
    juce::Component* items[] = { layersPanel, splitterBar, effectControlsHolder };
    for (auto* item : items)
        item->setPositioner(nullptr);
    // The first true stacks the items vertically, the second also stretches them to the panel's
    // full width.
    splitterLayout.layOutComponents(items, 3, 0, 0, effectPanel->getWidth(), effectPanel->getHeight(), true, true);

    if (auto* mainSettings = frame.getSettings().getMainSettings(); storeSizes && mainSettings != nullptr)
    {
        // The layout manager reports relative sizes as negative numbers, so the sign is turned:
        // 200 of 800 pixels comes back as -0.25 and is stored as 0.25, the form buildEffectPanel
        // reads.
        mainSettings->setValue("layerSplitterBarSize", (float) -splitterLayout.getItemCurrentRelativeSize(0));
        mainSettings->setValue("controlSplitterBarSize", (float) -splitterLayout.getItemCurrentRelativeSize(2));
    }
}

// Tooltips exist as long as this window does. The call respects the stored choice, shows them if
// there are no settings, and keeps an existing window.
void FrameLayout::showTooltips()
{
    if (auto* mainSettings = frame.getSettings().getMainSettings();
        mainSettings != nullptr && ! mainSettings->getBoolValue("showToolTips", true))
        return;
    if (tooltipWindow != nullptr)
        return;
    tooltipWindow = std::make_unique<juce::TooltipWindow>(nullptr, 700);
    // Replaces the delay of 700 given to the constructor, so tips appear after 800 milliseconds.
    tooltipWindow->setMillisecondsBeforeTipAppears(800);
    tooltipWindow->setLookAndFeel(frame.mainLook);
}

void FrameLayout::componentMovedOrResized(juce::Component& component, bool wasResized)
{
    // Moves without a change of size are ignored, so a plain slide of the panel does not lay out
    // its contents again.
    if (wasResized && component.getName() == "effectControlComponent")
        effectPanelResized();
}

// --- Controls ---

juce::Component* FrameLayout::findFrameChild(const juce::String& name) const
{
    // Looks at the frame's direct children only and returns the first match, or null. Components
    // nested deeper, such as the tool tab strip and the randomize button of the effect panel, are
    // reached through their own pointers instead.
    for (auto* child : frame.getChildren())
        if (child->getName() == name)
            return child;
    return nullptr;
}

juce::Button* FrameLayout::findFrameButton(const juce::String& name) const
{
    return dynamic_cast<juce::Button*>(findFrameChild(name));
}

void FrameLayout::enableControls()
{
    // Refuses without an image to work on or while a modal tool is open. Callers may therefore
    // call it freely when a panel closes, but can't take for granted that the controls are on
    // afterwards; controlsEnabled tells.
    if (frame.getWorkingImage() == nullptr || modalToolOpen)
        return;

    controlsEnabled = true;
    for (auto* name : { "getPhotoButton", "savePhotoButton", "zoomInButton", "undoButton", "cropButton",
                        "zoomOutButton", "redoButton", "originalButton", "randomizeButton" })
        enableIfPresent(findFrameChild(name), true);
    enableIfPresent(randomizeEffectButton, true);
    if (auto* strip = frame.getPresets().getPresetManager())
        strip->setEnabled(true);
    enableIfPresent(toolTabStrip, true);
    // The menu has to be told, because its items may depend on the state that has just changed.
    frame.frameCommands.menuItemsChanged();
}

void FrameLayout::disableControls()
{
    // The list below leaves out getPhotoButton on purpose of use: enableControls names it, but it
    // stays usable while the others are off.
    controlsEnabled = false;
    for (auto* name : { "savePhotoButton", "zoomInButton", "undoButton", "cropButton", "zoomOutButton", "redoButton",
                        "originalButton", "randomizeButton" })
        enableIfPresent(findFrameChild(name), false);
    enableIfPresent(randomizeEffectButton, false);
    if (auto* strip = frame.getPresets().getPresetManager())
        strip->setEnabled(false);
    enableIfPresent(toolTabStrip, false);
    frame.frameCommands.menuItemsChanged();
}

void FrameLayout::showOriginal(bool shouldShow)
{
    auto* document = frame.getCanvas().getDocument();
    // Swaps the picture in the document without touching the edits. Showing uses the working
    // image; going back uses the preview result, or the working image again if there is no result
    // yet. Without a layer stack, going back leaves the picture alone and just clears the flag.
    if (shouldShow)
    {
        if (document != nullptr)
            document->setImage(frame.getWorkingImage());
        showingOriginal = true;
        return;
    }

    if (document != nullptr && frame.layerStack != nullptr)
    {
        auto* result = frame.photoWorkflow.getPreviewResult();
        document->setImage(result != nullptr ? result : frame.getWorkingImage());
    }
    showingOriginal = false;
}

juce::String FrameLayout::getPublisherProductsAddress() { return "https://www.korvalin.com/products"; }

// By default a modal component lets no events through this test, not even those for its own
// children. That is why callers also check that the control's parent is the frame: a button inside
// the modal panel itself must still work.
bool FrameLayout::isBlockedByModal(juce::Component* component)
{
    auto* modal = juce::Component::getCurrentlyModalComponent();
    return modal != nullptr && ! modal->canModalEventBeSentToComponent(component);
}

void FrameLayout::controlChanged(juce::Component* control)
{
    // Null has to go first. Below, it would compare equal to an originalButton that was never
    // built, or to the empty entry of a deleted button in clickActionButtons.
    if (control == nullptr)
        return;
    // The crop pane's reports come while its box holds the frame modal.
    if (frame.crop.handleCropControl(control))
        return;
    // Clicks while a modal component holds the frame are not ours.
    if (isBlockedByModal(control) && control->getParentComponent() == &frame)
        return;

    if (hasClickAction(control))
    {
        // The cast holds because setClickAction accepts only buttons, and hasClickAction has just
        // found this control among them.
        static_cast<juce::Button*>(control)->onClick();
        return;
    }
    if (control == originalButton.getComponent())
    {
        if (auto* source = frame.getSourceImage(); source != nullptr && source->isValid())
            frame.showOriginal(originalButton->isDown());
        return;
    }

    // The remaining controls are known by name alone, so a renamed component silently loses its
    // function here. Both preference buttons do no more than close the panel at this point.
    const auto name = control->getName();
    if (name == "getPhotoButton")
        (new CallbackFileChooserStart(&frame))->post();
    else if (name == "cancelPreferenceButton" || name == "savePreferenceDoneButton")
        closePreferencesPanel();
    else if (name == "savePhotoButton")
        frame.saveImage();
    else if (name == "renderingModeCheckbox")
        toggleManualRedraw();
    else if (name == "pluginQuitAlertApplyButton")
    {
        if (frame.isHost(HostKind::anyHost))
            frame.saveImage();
    }
    else if (name == "pluginQuitAlertQuitButton")
    {
        if (frame.isHost(HostKind::anyHost))
        {
            // Set before quit() is called, so that code running during the shutdown can already
            // see it.
            frame.quitRequested = true;
            if (auto* application = juce::JUCEApplicationBase::getInstance())
                application->quit();
        }
    }
}

// Sets the button's action and records the button, so that controlChanged can tell it apart from
// controls handled by name. Entries of deleted buttons have turned null and are cleared out first.
void FrameLayout::setClickAction(juce::Button& button, std::function<void()> action)
{
    clickActionButtons.removeIf([](const auto& held) { return held == nullptr; });
    clickActionButtons.add(&button);
    button.onClick = [this, &button, action = std::move(action)]
    {
        // A real click fires onClick without passing through controlChanged, so the modal test is
        // needed here as well.
        if (isBlockedByModal(&button) && button.getParentComponent() == &frame)
            return;
        action();
    };
}

bool FrameLayout::hasClickAction(juce::Component* control) const
{
    for (const auto& button : clickActionButtons)
        if (button.getComponent() == control)
            return true;
    return false;
}

void FrameLayout::toggleManualRedraw()
{
    auto* mainSettings = frame.getSettings().getMainSettings();
    // Going from manual to automatic stores false, hides the render button and renders at once, to
    // catch up with changes made meanwhile. Going the other way stores true and shows the button
    // without rendering. Missing settings count as automatic.
    const bool wasManual = mainSettings != nullptr && mainSettings->getBoolValue("manualRedraw", false);
    if (mainSettings != nullptr)
        mainSettings->setValue("manualRedraw", ! wasManual);
    if (auto* render = findFrameChild("renderButton"))
        render->setVisible(! wasManual);
    if (wasManual)
        frame.requestRender();
}

void FrameLayout::openInfo()
{
    if (frame.getProfile().hasProductTips)
        frame.showProductTips();
    else
        frame.openProductInfoPage();
}

// --- Modal states ---

void FrameLayout::enterPanelModalState(juce::Component* component, bool shouldBePanelModal)
{
    if (component == nullptr)
        return;

    panelModal = shouldBePanelModal;
    // The framework may end the modal state without a word (a component that
    // is no longer showing, such as one in a hidden window), and its owner
    // then finds nothing to end: the controls come back once nothing modal
    // is left, as exitPanelModalState gives them back.
    juce::Component::SafePointer<juce::Component> frameAlive(&frame);
    // The last argument keeps JUCE from deleting the component when the state ends, as its owner
    // does that. The first leaves the keyboard focus where it is.
    component->enterModalState(false, juce::ModalCallbackFunction::create([this, frameAlive](int) {
                                   // The callback can arrive after the frame has gone, so the
                                   // frame is tested through a safe pointer before this object is
                                   // touched.
                                   if (frameAlive != nullptr)
                                       giveControlsBackIfNothingModal();
                               }),
                               false);
    frame.disableControls();
}

void FrameLayout::giveControlsBackIfNothingModal()
{
    // After a normal exitPanelModalState the controls are usually on already, and the callback has
    // nothing left to do. If another modal component is still open, the controls wait for that one
    // to end.
    if (controlsEnabled || juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0)
        return;
    panelModal = true;
    frame.enableControls();
}

void FrameLayout::exitPanelModalState(juce::Component* component)
{
    // The component may have lost its modal state already, in which case only the controls are
    // left to restore. The false also accepts a component that is modal but not the topmost one.
    if (component != nullptr && component->isCurrentlyModal(false))
        component->exitModalState(1);

    // With modal components nested, ending one must not free the controls behind the others; the
    // last one to go does that.
    if (juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0)
    {
        panelModal = false;
        return;
    }

    panelModal = true;
    frame.enableControls();
}

void FrameLayout::beginModalTool()
{
    frame.disableControls();
    panelModal = false;
    // From here on enableControls refuses, so a panel that closes while the tool is open can't
    // switch the controls back on.
    modalToolOpen = true;
    if (frame.usesToolTabBar())
        if (auto* strip = frame.findChildWithID("toolTabStrip"))
            strip->setEnabled(false);
    setPresetListEnabled(frame, false);
}

void FrameLayout::endModalTool()
{
    // The flag goes first: enabling does nothing while a modal tool is open.
    panelModal = false;
    modalToolOpen = false;
    frame.enableControls();
    if (auto* strip = frame.findChildWithID("toolTabStrip"))
        strip->setEnabled(true);
    // The list has its own enabled flag besides that of the strip around it, so it needs switching
    // back separately from enableControls.
    setPresetListEnabled(frame, true);
}
