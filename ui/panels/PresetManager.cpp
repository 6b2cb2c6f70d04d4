/*
 * Runs the strip of effect tabs and preset thumbnails at the bottom of its parent, with an
 * optional row of application groups. The parts are built once, on first use; after that a tab
 * choice sets the thumbnail list's folder name and reloads it. Clicks on segments and thumbnails
 * go on to the callback, segment clicks after a wait when their row first has to scroll. The strip
 * can also slide out of view and back: an animation moves it, then a timed step fixes its resting
 * place and stores whether it is open.
 */
#include "ui/panels/PresetManager.h"

#include "ui/panels/SxPresetFrame.h"
#include "core/SxApplicationFolder.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxColorComponent.h"
#include "ui/kit/SxComponent.h"
#include "ui/kit/SxImageButton.h"
#include "ui/kit/SxInterfaceArt.h"
#include "ui/kit/SxScroller.h"

namespace
{
    const char* const openedKey = "PresetManagerOpened";
    // In the pop-up parent's coordinates: 41 x 30, ending 3 above the bottom edge. In a parent 800
    // high it runs from y 767 to 797.
    const char* const upArrowBounds = "0, parent.height - 33, left + 41, top + 30";

    // The index that waits behind a scroll animation; one for the process.
    int pendingEffectIndex = 0;
    // Kept apart from the effect index because a tab click does not cancel a group choice that is
    // still waiting.
    int pendingGroupIndex = 0;

    // The parameter goes into the right edge; the "width" inside the text is a symbol that the
    // expression resolves itself. For 300 and 28 the text is "(parent.width / 2) - (width / 2), 0,
    // left + 300, top + 28".
    juce::String centredExpression(int width, int height)
    {
        return "(parent.width / 2) - (width / 2), 0, left + " + juce::String(width) + ", top + "
               + juce::String(height);
    }

    juce::String fullWidthExpression(int height) { return "0, 0, left + parent.width, top + " + juce::String(height); }
}

PresetManager::PresetManager() : juce::Component("presetControlComponent")
{
    setComponentID("presetControlComponent");
}

PresetManager::~PresetManager()
{
    // Passing false leaves the animated components where they are instead of moving them to their
    // final places.
    animator.cancelAllAnimations(false);
    // This button sits in the frame's pop-up parent and is not a child of the strip, so
    // deleteAllChildren would not reach it.
    upArrowButton.reset();
    // The list may be the frame's modal panel; it ends that when it goes,
    // and the frame's re-enabling must not reach the parts being deleted.
    deletingParts = true;
    deleteAllChildren();
}

SxSettingsFile* PresetManager::getSettings() const
{
    auto* frame = getRegisteredPresetFrame();
    return frame != nullptr ? frame->getMainSettings() : nullptr;
}

// Saves at once, so the state does not depend on a later save. Without a frame or settings nothing
// is stored.
void PresetManager::storeOpened(bool opened)
{
    if (auto* settings = getSettings())
    {
        settings->setValue(openedKey, opened);
        settings->saveIfNeeded();
    }
}

// --- Looks ---

bool PresetManager::usesTouchLook() const
{
    auto* frame = getRegisteredPresetFrame();
    return frame != nullptr && frame->isHost(HostKind::touch);
}

bool PresetManager::hasApplicationRow() const
{
    auto* frame = getRegisteredPresetFrame();
    if (frame == nullptr || callback == nullptr || usesTouchLook())
        return false;
    // With fewer than two groups there is nothing to choose between, so the row is left out.
    if (callback->getGroupNames().size() < 2)
        return false;
    return ! frame->isHost(HostKind::plugIn) && ! frame->isHost(HostKind::paintShop) && ! frame->isHost(HostKind::photo);
}

// --- Folders ---

juce::File PresetManager::getPresetRootFolder()
{
    const auto applicationFolder = getApplicationFolder();
    return applicationFolder == juce::File() ? juce::File() : applicationFolder.getChildFile("EffectPresets");
}

// Falls back to the root folder whenever no single effect decides: without a frame, in layers
// mode, without an effect layer, or when the effect's folder name is rejected.
juce::File PresetManager::getEffectPresetFolder()
{
    auto* frame = getRegisteredPresetFrame();
    const auto root = getPresetRootFolder();
    if (frame == nullptr || root == juce::File() || frame->usesLayersPanel())
        return root;
    auto* stack = frame->getLayerStack();
    auto* effect = stack != nullptr ? stack->firstEffectLayer() : nullptr;
    if (effect == nullptr)
        return root;
    // getChildFile follows ".." and absolute paths out of the parent folder, so a name is appended
    // only if isPlainFileName accepts it.
    const auto name = effect->getPresetFolderName();
    return isPlainFileName(name) ? root.getChildFile(name) : root;
}

juce::File PresetManager::getLayerPresetFolder()
{
    auto* frame = getRegisteredPresetFrame();
    const auto applicationFolder = getApplicationFolder();
    // Layer presets exist only in layers mode; in the other cases the caller gets an empty File
    // and has to test for it.
    if (frame == nullptr || ! frame->usesLayersPanel() || applicationFolder == juce::File())
        return {};
    return applicationFolder.getChildFile("Layer_Presets");
}

void PresetManager::setPresetThumbnail(const juce::File& file, const SxImageRgbaBytes* image)
{
    if (presetImageList != nullptr)
        presetImageList->setRenderedPreview(file, image);
}

void PresetManager::clearRenderedPreviews()
{
    if (presetImageList != nullptr)
        presetImageList->clearRenderedPreviews();
}

void PresetManager::setCategoryTitle(const juce::String&)
{
    // The plain colour background of this strip has no title to set.
}

// --- Tabs ---

Layer* PresetManager::effectAt(int index) const
{
    auto* frame = getRegisteredPresetFrame();
    if (frame == nullptr)
        return nullptr;
    // A tab index counts within the frame's current group, so the same index means another effect
    // once the group changes.
    const auto& groups = frame->getPresetCategories();
    auto* group = groups[frame->getCurrentGroupIndex()];
    return group != nullptr ? group->effects[index] : nullptr;
}

juce::StringArray PresetManager::getTabNames()
{
    juce::StringArray names;
    // The loop has no count: it ends at the first index for which effectAt gives null, which is
    // also what happens at once without a frame or a group.
    for (int i = 0; auto* effect = effectAt(i); ++i)
        names.add(effect->getEffectName());
    return names;
}

// Replaces the whole tab row, since its segments come from the current group's captions. The order
// matters: the segments give the holder its width, the width decides how the scroller is placed,
// and refresh then loads the thumbnails for the selected tab.
void PresetManager::rebuildTabRow()
{
    if (tabRowHolder == nullptr)
        return;

    if (tabRow != nullptr)
    {
        tabRowHolder->removeChildComponent(tabRow);
        delete tabRow;
        tabRow = nullptr;
    }
    tabRow = new PresetSegmentController(true);
    tabRow->setName("presetSegmentController");
    tabRowHolder->addAndMakeVisible(tabRow);
    setBoundsFromExpression(tabRow, "0, 0, left + parent.width, top + parent.height");
    tabRow->callback = this;

    // Each set holds normal and active art for the leading tabs, then the same pair for the last
    // one. With three tabs, 0 and 1 use entries 0 and 1 while tab 2 uses entries 2 and 3; a lone
    // tab counts as the last.
    const char* const* art = nullptr;
    static const char* const normalArt[] = { "butn-style-bar-l_mac", "butn-style-bar-l-active_mac",
                                             "butn-style-bar_mac", "butn-style-bar-active_mac" };
    static const char* const touchArt[] = { "butn-style-bar-l", "butn-style-bar-l-active", "butn-style-bar",
                                            "butn-style-bar-active" };
    static const char* const applicationArt[] = { "butn-style-bar-l_mac_multi", "butn-style-bar-l-active_mac_multi",
                                                  "butn-style-bar_mac_multi", "butn-style-bar-active_mac_multi" };
    art = usesTouchLook() ? touchArt : (hasApplicationRow() ? applicationArt : normalArt);

    const auto names = getTabCaptions();
    for (int i = 0; i < names.size(); ++i)
    {
        const bool last = i == names.size() - 1;
        const auto normal = sxGetInterfaceArt(art[last ? 2 : 0]);
        const auto down = sxGetInterfaceArt(art[last ? 3 : 1]);
        tabRow->addSegment(normal, normal, down, names[i]);
    }
    tabRow->buildSegments();
    tabRow->setAlwaysOnTop(true);
    // The new row knows nothing of an earlier setEnabled call, so the remembered state is applied
    // to it.
    tabRow->setEnabled(enabled);

    // Five tabs of 80 make the holder 400 wide; with no tabs the width is kept at 1 instead of 0.
    tabRowHolder->setSize(juce::jmax(1, names.size() * tabRow->getSegmentWidth()), tabHeight);
    placeTabScroller();
    refresh();
}

// Chooses between two layouts. A row narrower than its parent is centred and needs no arrows;
// otherwise the scroller takes the full width. A holder of 400 is centred in a parent of 630, but
// in a parent of exactly 400 it gets the full width.
void PresetManager::placeTabScroller()
{
    if (tabScroller == nullptr || tabRowHolder == nullptr || scrollerParent == nullptr)
        return;
    if (tabRowHolder->getWidth() < scrollerParent->getWidth())
    {
        setBoundsFromExpression(tabScroller, centredExpression(tabRowHolder->getWidth(), tabHeight));
        leftArrowButton->setVisible(false);
        rightArrowButton->setVisible(false);
    }
    else
    {
        setBoundsFromExpression(tabScroller, fullWidthExpression(tabHeight));
        // Calls the scroll handler directly, so the arrows are right for the current view even if
        // no scroll takes place.
        scrollerMoved(tabScroller, tabScroller->getViewArea());
    }
}

// Makes the same choice as placeTabScroller for the application row, which has no arrows to
// update. It returns early when that row was not built.
void PresetManager::placeApplicationScroller()
{
    if (applicationScroller == nullptr || applicationRowHolder == nullptr || applicationRowParent == nullptr)
        return;
    if (applicationRowHolder->getWidth() < applicationRowParent->getWidth())
        setBoundsFromExpression(applicationScroller, centredExpression(applicationRowHolder->getWidth(), 30));
    else
        setBoundsFromExpression(applicationScroller, fullWidthExpression(30));
}

// Builds the strip if a part is missing, and otherwise reloads the thumbnails. The build itself
// ends up here through rebuildTabRow, by which time the list and the tab row exist, so that call
// takes the second path.
void PresetManager::refresh()
{
    if (! built || presetImageList == nullptr || tabRow == nullptr)
    {
        build();
        return;
    }
    // A negative index, as from a row with no selection, is treated as the first tab. If there is
    // no effect either, the list gets an empty folder name.
    auto* effect = effectAt(juce::jmax(0, tabRow->getSelectedIndex()));
    presetImageList->setFolderName(effect != nullptr ? effect->getPresetFolderName() : juce::String());
    presetImageList->reload();
}

void PresetManager::selectTab(int index)
{
    // This may be the first use of the strip, in which case refresh builds it. The parts are
    // tested again afterwards because they are used directly below.
    if (presetImageList == nullptr || tabRow == nullptr)
        refresh();
    if (tabRow == nullptr || presetImageList == nullptr)
        return;
    tabRow->setSelectedSegment(index);
    auto* effect = effectAt(index);
    presetImageList->setFolderName(effect != nullptr ? effect->getPresetFolderName() : juce::String());
    presetImageList->reload();
}

void PresetManager::selectEffectByName(const juce::String& effectName)
{
    if (presetImageList == nullptr || tabRow == nullptr)
        refresh();
    if (tabRow == nullptr)
        return;
    const auto captions = tabRow->getCaptions();
    // The comparison is exact, including case, and an unknown name leaves the selection alone. The
    // loop does not stop at a match, so with equal captions the last one stays selected.
    for (int i = 0; i < captions.size(); ++i)
        if (captions[i] == effectName)
            selectTab(i);
}

// The index marks the group in the application row only. The tabs and thumbnails are looked up
// through the frame's current group index, so the frame has to be on the new group before this
// call.
void PresetManager::setSelectedGroup(int groupIndex)
{
    if (applicationRow == nullptr)
        return;
    applicationRow->setSelectedSegment(groupIndex);
    if (callback != nullptr)
        setCategoryTitle(callback->getGroupNames()[groupIndex]);
    rebuildTabRow();
    if (applicationScroller != nullptr)
        if (auto* segment = applicationRow->getSegment(groupIndex))
        {
            // Works in the holder's coordinates, because the scroll position counts from the
            // holder's left edge. A segment centred at 500 in a view 300 wide asks for position
            // 350.
            const auto centre = applicationRowHolder->getLocalPoint(segment, segment->getLocalBounds().getCentre());
            applicationScroller->scrollToAnimated({ centre.x - applicationScroller->getViewWidth() / 2, 0 }, false,
                                                  true);
        }
}

// --- Building ---

SxImageButton* PresetManager::makeButton(const juce::String& name, juce::Component& parent, const juce::String& bounds,
                                         const juce::String& normalArt, const juce::String& overArt,
                                         const juce::String& downArt)
{
    // buttonClicked tells the buttons apart by this name, so a changed name also has to be changed
    // there.
    auto* button = new SxImageButton(name);
    button->setComponentID(name);
    button->setImages(false, true, true, sxGetInterfaceArt(normalArt), 1.0f, {}, sxGetInterfaceArt(overArt), 1.0f, {},
                      sxGetInterfaceArt(downArt), 1.0f, {}, 0.0f);
    button->addListener(this);
    parent.addAndMakeVisible(button);
    // The bounds text refers to the parent and may refer to siblings, so it is applied after the
    // button has joined them.
    setBoundsFromExpression(button, bounds);
    return button;
}

// The look is chosen from the host and the callback's groups at this moment, and a second call
// does nothing. The callback therefore has to be set before the first build if the application row
// is to appear.
void PresetManager::build()
{
    if (built)
        return;
    // Set before any part is made, so that a call coming back here through refresh returns instead
    // of building a second set.
    built = true;

    const bool touch = usesTouchLook();
    const bool applicationLook = hasApplicationRow();

    background = new SxColorComponent();
    background->setColour(touch ? juce::Colour(52, 52, 52).getARGB() : juce::Colour(77, 77, 77).getARGB());
    background->setOpaque(true);
    addAndMakeVisible(background);
    setBoundsFromExpression(background, "0, 0, left + parent.width, top + parent.height");

    if (applicationLook)
    {
        auto* titleBand = new SxColorComponent();
        titleBand->setColour(juce::Colour(65, 65, 65).getARGB());
        background->addAndMakeVisible(titleBand);
        setBoundsFromExpression(titleBand, "0, 0, left + parent.width, top + 30");
    }

    // Holds the tabs and thumbnails. In the application look it starts 30 lower, which leaves the
    // top band free for the application row.
    auto* mainInside = new SxComponent();
    mainInside->setComponentID("mainInsideComponent");
    addAndMakeVisible(mainInside);
    setBoundsFromExpression(mainInside, applicationLook ? "0, 30, left + parent.width, top + parent.height"
                                                        : "0, 0, left + parent.width, top + parent.height");

    scrollerParent = new SxComponent();
    // The scroll arrows' bounds below refer to "scrollerParent", so this ID and those texts have
    // to stay the same.
    scrollerParent->setComponentID("scrollerParent");
    mainInside->addAndMakeVisible(scrollerParent);
    setBoundsFromExpression(scrollerParent, getScrollerParentBounds(applicationLook));
    scrollerParent->setAlwaysOnTop(true);

    tabScroller = new SxScroller("PresetScroller");
    tabScroller->setComponentID("PresetScrollerComponent");
    // The horizontal bar is switched on but gets no thickness, so none of it shows; dragging, the
    // arrow buttons and segment clicks move the row.
    tabScroller->setScrollBarsShown(false, true);
    tabScroller->setScrollBarThickness(0);
    tabScroller->setHorizontalDragging(true);
    tabScroller->scrollerCallback = this;
    scrollerParent->addAndMakeVisible(tabScroller);
    setBoundsFromExpression(tabScroller, fullWidthExpression(tabHeight));
    tabScroller->setAlwaysOnTop(true);

    // The width of 32 is a placeholder until rebuildTabRow knows the number of tabs.
    tabRowHolder = new juce::Component("tabRowHolder");
    tabRowHolder->setSize(32, tabHeight);
    tabScroller->setViewedComponent(tabRowHolder, true);

    auto* bar = new juce::ImageComponent("presetTabBar");
    const char* barArt = touch ? "butn-style-bar-stretch"
                               : (applicationLook ? "butn-style-bar-stretch_mac_multiApps" : "butn-style-bar-stretch_mac");
    bar->setImage(sxGetInterfaceArt(barArt), juce::RectanglePlacement::stretchToFit);
    // The bar is a backdrop for the tab row. It lets clicks through, and scrollerParent stays
    // above it by being on top at all times, although the bar is added later.
    bar->setInterceptsMouseClicks(false, false);
    mainInside->addAndMakeVisible(bar);
    setBoundsFromExpression(bar, fullWidthExpression(tabHeight));

    const bool hoverArt = arrowsHaveHoverArt();
    leftArrowButton = makeButton("leftArrowButton", *mainInside, "scrollerParent.left - 30, 0, left + 30, top + 28",
                                 "tool_arrowL", hoverArt ? "tool_arrowL-hover" : "tool_arrowL", "tool_arrowL-down");
    // Hidden at first because the row starts at its left end; placeTabScroller sets both arrows
    // once the tabs are known.
    leftArrowButton->setVisible(false);
    rightArrowButton = makeButton("rightArrowButton", *mainInside, "scrollerParent.right, 0, left + 30, top + 28",
                                  "tool_arrowR", hoverArt ? "tool_arrowR-hover" : "tool_arrowR", "tool_arrowR-down");

    presetImageList = createPresetImageList();
    presetImageList->setName("presetImageList");
    presetImageList->setComponentID("presetImageList");
    presetImageList->setCallback(this);
    presetImageList->setOpaque(true);
    mainInside->addAndMakeVisible(presetImageList);
    // Starts below the 28 of the tab row and is 128 high, so it covers y 28 to 156.
    setBoundsFromExpression(presetImageList, "0, 28, left + parent.width, top + 128");
    // No tab row exists yet, so this load uses the folder name the list was created with.
    // rebuildTabRow later sets the selected effect's folder and reloads.
    presetImageList->reload();

    downArrowButton = makeButton("presetArrowDownButton", *this,
                                 applicationLook ? "0, 0, left + 41, top + 30" : "0, -1, left + 41, top + 30",
                                 applicationLook ? "ui_arrow-down" : "ui_arrow_down_grey",
                                 applicationLook ? "ui_arrow-down" : "ui_arrow_down_grey",
                                 applicationLook ? "ui_arrow-down" : "ui_arrow_down_grey");
    downArrowButton->setTooltip("Click to hide the Style Browser.");

    if (applicationLook)
        buildGroupChoice(*background);

    // Owned separately and placed in the frame's pop-up parent, so that it stays in view when the
    // strip itself has slid below the edge.
    upArrowButton = std::make_unique<SxImageButton>("upArrowButton");
    upArrowButton->setComponentID("upArrowButton");
    const auto upArt = sxGetInterfaceArt("ui_arrow-up");
    upArrowButton->setImages(false, true, true, upArt, 1.0f, {}, upArt, 1.0f, {}, upArt, 1.0f, {}, 0.0f);
    upArrowButton->setTooltip("Click to show the Style Browser.");
    upArrowButton->setAlpha(1.0f);
    upArrowButton->addListener(this);
    placeUpArrow();

    // In the application-row look the normal and pressed art swap.
    const auto addButton = [&](const char* name, const char* bounds, const char* art, const char* downArt) {
        return applicationLook ? makeButton(name, *this, bounds, downArt, downArt, art)
                               : makeButton(name, *this, bounds, art, art, downArt);
    };
    addPresetButton = addButton("addPresetButton", "parent.width - 103, -8, left + 44, top + 44", "tool_save-preset",
                                "tool_save-preset-down");
    addPresetButton->setTooltip("Save Preset. This saves the current settings to a file located in the 'Style "
                                "Browser' and allows you to apply the settings to future projects.");
    removePresetButton = addButton("removePresetButton", "parent.width - 55, -8, left + 44, top + 44",
                                   "tool_delete-preset", "tool_delete-preset-down");
    removePresetButton->setTooltip(
        "Blue delete icons will appear on the preset thumbnails in the 'Style Browser'- use them to delete. If you "
        "delete a default preset (one that came with the app), go to the File menu in Preferences and choose "
        "'Rebuild Default Presets'.");
    randomizeEffectButton = addButton("randomizeEffectButton", "parent.width - 150, -8, left + 44, top + 44",
                                      "tool_random-style", "tool_random-style-down");
    randomizeEffectButton->setTooltip(
        "Randomizes the settings. This feature keeps the chosen 'Style' and varies the adjust settings.");
    randomizeEffectButton->setAlwaysOnTop(true);
    randomizeEffectButton->setVisible(false);

    // Has to follow the making of the holder, the scroller, both arrows and the list, since
    // placing the tabs and refreshing use all of them.
    rebuildTabRow();
    // An earlier setEnabled call could only record its value because the parts did not exist; this
    // applies it to them.
    setEnabled(enabled);
}

PresetImageList* PresetManager::createPresetImageList() { return new PresetImageList({}, false); }

juce::String PresetManager::getScrollerParentBounds(bool applicationLook) const
{
    // The normal look leaves 60 free on the left and 110 on the right for the buttons. In a parent
    // 800 wide the tabs run from 60 to 690, with the arrows at 30 to 60 and 690 to 720.
    return applicationLook ? fullWidthExpression(tabHeight) : "60, 0, left + parent.width-60-110, top + 28";
}

void PresetManager::buildGroupChoice(juce::Component& background) { buildApplicationRow(background); }

// Builds the row in nested parts: a parent that limits the visible width, a scroller in it, a
// holder as the scrolled content, and the segments in the holder. The holder's width against the
// parent's then decides whether the row is centred.
void PresetManager::buildApplicationRow(juce::Component& parent)
{
    applicationRowParent = new SxColorComponent();
    applicationRowParent->setComponentID("appSelectionScrollerParent");
    applicationRowParent->setColour(juce::Colour(77, 77, 77).getARGB());
    applicationRowParent->setOpaque(true);
    parent.addAndMakeVisible(applicationRowParent);
    setBoundsFromExpression(applicationRowParent, "60, 0, left + parent.width-60-110, top + 30");

    applicationScroller = new SxScroller("appSelectionScroller");
    applicationScroller->setComponentID("appSelectionScroller");
    applicationScroller->setScrollBarsShown(false, true);
    applicationScroller->setScrollBarThickness(0);
    applicationScroller->setHorizontalDragging(true);
    applicationScroller->scrollerCallback = this;
    applicationRowParent->addAndMakeVisible(applicationScroller);
    setBoundsFromExpression(applicationScroller, fullWidthExpression(30));

    const auto names = callback != nullptr ? callback->getGroupNames() : juce::StringArray();
    const auto left = sxGetInterfaceArt("tab-app-name-l");
    const auto leftActive = sxGetInterfaceArt("tab-app-name-l-active");
    const auto right = sxGetInterfaceArt("tab-app-name-r");
    const auto rightActive = sxGetInterfaceArt("tab-app-name-r-active");

    applicationRow = new PresetSegmentController(true);
    applicationRow->setName("appSelectionSegmentController");
    applicationRow->selectedCaptionColour = 0xff000000u;
    applicationRow->normalCaptionColour = 0xffffffffu;
    // Each segment gets half the width of its art: art 200 wide and three names give 300. The
    // lower limit of 1 covers missing art and an empty name list.
    applicationRow->setSize(juce::jmax(1, left.getWidth() / 2 * names.size()), 30);
    for (int i = 0; i < names.size(); ++i)
    {
        const bool last = i == names.size() - 1;
        applicationRow->addSegment(last ? right : left, last ? right : left, last ? rightActive : leftActive, names[i]);
    }
    applicationRow->buildSegments();
    applicationRow->callback = this;
    applicationRowHolder = new juce::Component("appSelectionRowHolder");
    applicationRowHolder->setSize(applicationRow->getWidth(), 30);
    applicationRowHolder->addAndMakeVisible(applicationRow);
    applicationScroller->setViewedComponent(applicationRowHolder, true);
    placeApplicationScroller();
}

// Can be called repeatedly: it puts the button into the pop-up parent, makes it visible and sets
// its bounds anew. Without a frame the button stays unplaced.
void PresetManager::placeUpArrow()
{
    auto* frame = getRegisteredPresetFrame();
    if (frame == nullptr || upArrowButton == nullptr)
        return;
    frame->getPopupParent().addAndMakeVisible(upArrowButton.get());
    setBoundsFromExpression(upArrowButton.get(), upArrowBounds);
}

void PresetManager::resized()
{
    // A new width can change whether a row fits, so the choice between centred and full width is
    // made again for both rows.
    placeTabScroller();
    placeApplicationScroller();
}

// --- Enabling ---

void PresetManager::setEnabled(bool shouldBeEnabled)
{
    // Ending the modal state during destruction can lead back here while the children are being
    // deleted, and the pointers below would then no longer be valid.
    if (deletingParts)
        return;
    // Covers the parts that choose or change something, each of which may be null if its look does
    // not use it. The arrow buttons are left out, so the strip can still be hidden, shown and
    // scrolled while disabled.
    for (auto* part : { (juce::Component*) tabRow, (juce::Component*) addPresetButton,
                        (juce::Component*) removePresetButton, (juce::Component*) randomizeEffectButton,
                        (juce::Component*) changeAppButton })
        if (part != nullptr)
        {
            // juce::Component::setEnabled is not virtual, so a segment row is called through its
            // own type to reach that class's version.
            if (auto* row = dynamic_cast<PresetSegmentController*>(part))
                row->setEnabled(shouldBeEnabled);
            else
                part->setEnabled(shouldBeEnabled);
        }
    if (applicationRow != nullptr)
        applicationRow->setEnabled(shouldBeEnabled);
    // Remembered for parts made later; build and rebuildTabRow apply it to them.
    enabled = shouldBeEnabled;
}

// --- Clicks ---

void PresetManager::presetClicked(const juce::File& file)
{
    auto* frame = getRegisteredPresetFrame();
    // A preset is applied to the working image, so a click without one is dropped.
    if (callback == nullptr || frame == nullptr || frame->getWorkingImage() == nullptr)
        return;
    callback->presetChosen(file);
}

void PresetManager::presetDeleted(const juce::File& file)
{
    if (callback != nullptr)
        callback->presetDeleted(file);
}

// Handles clicks from both segment rows. The segment is scrolled to the middle first; if that
// starts an animation, the choice is stored and a timer passes it on, otherwise the callback is
// told at once. Clicks from a row that is neither of the two are ignored.
void PresetManager::presetSegmentChanged(int index, PresetSegmentController* row, juce::Button* button)
{
    if (callback == nullptr || row == nullptr || button == nullptr)
        return;

    const bool tabs = row == tabRow;
    auto* scroller = tabs ? tabScroller : (row == applicationRow ? applicationScroller : nullptr);
    if (scroller == nullptr || scroller->getViewedComponent() == nullptr)
        return;

    const bool scrolling = scrollSegmentToCentre(scroller, button);

    // Stopped for either row: a newer tab replaces the waiting one, and after a group click the
    // waiting index would count in the wrong group's tabs.
    calls.pendingEffect.stop();
    if (tabs)
    {
        if (! scrolling)
            callback->effectChosen(index);
        else
        {
            pendingEffectIndex = index;
            calls.pendingEffect.start(pendingClickMs);
        }
        return;
    }

    // Reached only for the application row, so a waiting group choice is replaced by a newer group
    // and not by a tab click.
    calls.pendingGroup.stop();
    if (! scrolling)
        callback->selectGroup(index, 0, true);
    else
    {
        pendingGroupIndex = index;
        calls.pendingGroup.start(pendingClickMs);
    }
}

// Returns whether the scroller started to move, which tells the caller whether to delay the
// choice.
bool PresetManager::scrollSegmentToCentre(SxScroller* scroller, juce::Button* segment)
{
    if (scroller == nullptr || segment == nullptr || scroller->getViewedComponent() == nullptr)
        return false;
    const auto place = scroller->getViewedComponent()->getLocalArea(segment, segment->getLocalBounds());
    // Lines up the middle of the segment with the middle of the view. A segment at 500, 100 wide,
    // in a view of 300 gives 400; one at 0 gives -100, which is raised to 0 below.
    const int targetX = (int) (place.getX() + place.getWidth() * 0.5f - scroller->getViewWidth() * 0.5f);
    return scroller->scrollToAnimated({ juce::jmax(0, targetX), 0 }, false, true);
}

juce::PopupMenu PresetManager::makeGroupMenu() const
{
    juce::PopupMenu menu;
    if (callback == nullptr)
        return menu;
    const auto names = callback->getGroupNames();
    // Item IDs start at 1 because a popup menu reports 0 when it is dismissed without a choice;
    // groupMenuChosen subtracts the 1 again.
    for (int i = 0; i < names.size(); ++i)
        menu.addItem(i + 1, names[i], true, false);
    return menu;
}

void PresetManager::groupMenuChosen(int chosenItemId)
{
    if (chosenItemId > 0 && callback != nullptr)
        callback->selectGroup(chosenItemId - 1, 0, true);
}

void PresetManager::showGroupMenu()
{
    if (callback == nullptr || changeAppButton == nullptr)
        return;
    // The menu is asynchronous and the strip may be deleted while it is open, so the callback
    // holds a SafePointer and tests it.
    juce::Component::SafePointer<PresetManager> strip(this);
    makeGroupMenu().showMenuAsync(juce::PopupMenu::Options().withTargetComponent(changeAppButton),
                                  [strip](int chosen) {
                                      if (strip != nullptr)
                                          strip->groupMenuChosen(chosen);
                                  });
}

// The application scroller reports here too but has no arrows, so it is ignored. For a row of 900
// in a view of 630, position 0 shows only the right arrow and position 270 only the left one.
void PresetManager::scrollerMoved(SxScroller* scroller, const juce::Rectangle<int>& visibleArea)
{
    if (scroller == nullptr || scroller != tabScroller || tabRowHolder == nullptr)
        return;
    if (rightArrowButton != nullptr)
        rightArrowButton->setVisible(visibleArea.getRight() < tabRowHolder->getWidth());
    if (leftArrowButton != nullptr)
        leftArrowButton->setVisible(visibleArea.getX() != 0);
}

void PresetManager::buttonClicked(juce::Button* button)
{
    if (button == nullptr)
        return;
    // These names have to match the ones given to the buttons when they are made; an unknown name
    // does nothing.
    const auto name = button->getName();
    if (name == "changeAppButton")
        showGroupMenu();
    else if (name == "presetArrowDownButton")
        hideBrowser();
    else if (name == "upArrowButton")
        showBrowser();
    else if (name == "addPresetButton")
    {
        if (auto* frame = getRegisteredPresetFrame())
            frame->showSavePresetDialog();
    }
    else if (name == "removePresetButton")
    {
        if (presetImageList != nullptr)
        {
            // Set before the toggle, so that it is already in force when delete mode changes.
            presetImageList->setDeleteOnly(true);
            presetImageList->toggleDeleteMode();
        }
    }
    else if (name == "randomizeEffectButton")
    {
        if (callback != nullptr)
            callback->randomizeEffect();
    }
    else if (name == "leftArrowButton")
    {
        if (tabScroller != nullptr)
            tabScroller->scrollToAnimated({ 0, 0 }, false, true);
    }
    else if (name == "rightArrowButton")
    {
        // One click heads for the far end of the row, not for the next group of tabs.
        if (tabScroller != nullptr && tabRowHolder != nullptr)
            tabScroller->scrollToAnimated({ tabRowHolder->getWidth(), 0 }, false, true);
    }
}

// --- Sliding ---

bool PresetManager::isSliding() const noexcept { return animator.isAnimating(); }

// Starts the slide and the timer that finishes it. A call during a running slide is ignored, so
// the strip does not reverse half-way.
void PresetManager::startSlide(bool hiding)
{
    if (animator.isAnimating(this) || getParentComponent() == nullptr)
        return;

    // The bounds expression would pull the strip back to its old place when the parent changes. It
    // is dropped for the slide, and restParked or restDocked sets a new one.
    setPositioner(nullptr);
    const auto bounds = getBounds();
    restingHeight = bounds.getHeight();
    // Goes one further than the height. In a parent 800 high, a strip of 156 moves from y 644 to
    // 801 when hiding, and from 800 to 643 when showing; the resting step then corrects these to
    // 800 and 644.
    const auto target = bounds.translated(0, hiding ? bounds.getHeight() + 1 : -bounds.getHeight() - 1);
    // The animation and the timer started after it have the same length but may end in either
    // order, so the resting steps cancel whatever is left of the animation.
    animator.animateComponent(this, target, 1.0f, slideMs, false, 0.5, 0.5, hiding ? 0 : 1);
    (hiding ? calls.parked : calls.docked).start(slideMs);

    auto* frame = getRegisteredPresetFrame();
    if (! hiding && upArrowButton != nullptr)
    {
        // Made transparent at once while the strip comes up; restParked fades it in again after
        // the next hide.
        upArrowButton->setAlpha(0.0f);
        placeUpArrow();
    }
    // In the touch look the shown strip is modal, which makes a press outside it arrive in
    // inputAttemptWhenModal. Hiding ends that state as the slide starts, not when it is over.
    if (usesTouchLook() && frame != nullptr)
    {
        if (hiding)
            frame->exitPanelModalState(this);
        else
            frame->enterPanelModalState(this, true);
    }
}

void PresetManager::hideBrowser() { startSlide(true); }
void PresetManager::showBrowser() { startSlide(false); }

void PresetManager::inputAttemptWhenModal()
{
    if (usesTouchLook())
        hideBrowser();
}

juce::String PresetManager::restingHeightText() const
{
    // Uses the height noted when the slide began; before any slide it is 0 and the current height
    // is taken.
    return juce::String(restingHeight > 0 ? restingHeight : getHeight());
}

void PresetManager::restParked()
{
    const auto height = restingHeightText();
    // The slide's last frame may still be due; the resting place wins.
    animator.cancelAnimation(this, false);
    // The top edge lies on the parent's bottom edge. Being an expression, it keeps the strip out
    // of view when the parent is resized.
    setBoundsFromExpression(this, "0, parent.height, left + parent.width, top + " + height);
    placeUpArrow();
    if (upArrowButton != nullptr)
        animator.fadeIn(upArrowButton.get(), 300);
    storeOpened(false);
}

void PresetManager::restDocked()
{
    const auto height = restingHeightText();
    animator.cancelAnimation(this, false);
    // Ties the strip to the bottom edge: with a height of 156 its top is at parent.height - 156,
    // also after the parent is resized.
    setBoundsFromExpression(this, "0, parent.height - " + height + ", left + parent.width, top + " + height);
    storeOpened(true);
}

void PresetManager::choosePendingEffect()
{
    // Run by the timer, so the callback is tested again: it may have been removed since the click.
    if (callback != nullptr)
        callback->effectChosen(pendingEffectIndex);
}

void PresetManager::choosePendingGroup()
{
    // Passes on the group stored at the click with the same arguments as a choice made without
    // scrolling.
    if (callback != nullptr)
        callback->selectGroup(pendingGroupIndex, 0, true);
}
