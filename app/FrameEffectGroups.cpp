/*
 * Keeps groups of effect prototypes, puts the chosen effect on the layer stack and rebuilds the
 * panel that edits it. With the layers panel in use, a new instance of the prototype is appended;
 * otherwise the prototype itself replaces the current effect layer. A switch releases the leaving
 * layer's controls before the stack changes and builds the new ones after it, because pages and
 * tools belong to their layer. An effect index is read within currentGroup, so the group has to be
 * set before the effect is switched.
 */
#include "FrameEffectGroups.h"

#include "GenericAppComponent.h"

#include "core/SxStyleRandom.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "ui/kit/SxTool.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxLabel.h"
#include "ui/kit/SxMainTabComponent.h"
#include "ui/kit/SxMainTabController.h"
#include "ui/kit/SxTabSegmentController.h"
#include "tools/SxToolTabController.h"
#include "ui/panels/PresetManager.h"

namespace
{
    // Deletes a tool bar the frame was handed; tools inside stay with their
    // layer.
    void deleteKeepingTools(juce::Component* bar)
    {
        if (bar == nullptr)
            return;
        // Counts down because removing a child shifts the ones after it. The tools are taken out
        // first so that a bar which deletes its children cannot take them along.
        for (int i = bar->getNumChildComponents(); --i >= 0;)
            if (dynamic_cast<SxTool*>(bar->getChildComponent(i)) != nullptr)
                bar->removeChildComponent(i);
        delete bar;
    }

    // Takes the layer's own tool bar out of the holder; the tool strip, which
    // the layout owns and keeps there, stays, shown only when the frame uses it.
    void clearLayerToolBar(FrameLayout& layout, bool showsStrip)
    {
        if (layout.toolTabHolder == nullptr)
            return;
        // Counts down as well, since children leave the holder inside the loop.
        for (int i = layout.toolTabHolder->getNumChildComponents(); --i >= 0;)
        {
            auto* child = layout.toolTabHolder->getChildComponent(i);
            if (child == layout.toolTabStrip)
                continue;
            layout.toolTabHolder->removeChildComponent(child);
            deleteKeepingTools(child);
        }
        if (layout.toolTabStrip != nullptr)
            layout.toolTabStrip->setVisible(showsStrip);
    }
}

FrameEffectGroups::FrameEffectGroups(GenericAppComponent& owner) : frame(owner) {}

FrameEffectGroups::~FrameEffectGroups() = default;

juce::String FrameEffectGroups::getCurrentGroupName()
{
    // An index outside the array yields null here, so without groups the name comes out empty.
    auto* group = groups[currentGroup];
    return group != nullptr ? group->name : juce::String();
}

juce::Image FrameEffectGroups::getCurrentGroupIcon()
{
    auto* group = groups[currentGroup];
    return group != nullptr ? group->icon : juce::Image();
}

SxEffectGroup* FrameEffectGroups::getCurrentPresetCategory() { return groups[currentGroup]; }

juce::Array<juce::Image> FrameEffectGroups::getGroupIcons()
{
    juce::Array<juce::Image> icons;
    // Same order as getGroupNames, so one group index fits both lists.
    for (auto* group : groups)
        icons.add(group->icon);
    return icons;
}

juce::StringArray FrameEffectGroups::getGroupNames()
{
    juce::StringArray names;
    for (auto* group : groups)
        names.add(group->name);
    return names;
}

void FrameEffectGroups::addEffectGroup(const juce::String& name, const juce::Image& icon,
                                       const juce::Array<Layer*>& effects)
{
    auto* group = groups.add(new SxEffectGroup());
    group->name = name;
    group->icon = icon;
    group->effects = effects;
    // The group added last becomes the current one: after three calls the index is 2. Neither the
    // settings nor the panel follow until a group is selected.
    currentGroup = groups.size() - 1;
}

void FrameEffectGroups::selectGroup(int groupIndex, int effectIndex, bool notify)
{
    // Compared before the limit below. Picking the current group again does nothing, even with
    // another effectIndex, but with four groups and group 3 current, an index of 9 passes, is
    // limited to 3 and still switches the effect.
    if (groupIndex == currentGroup || groups.isEmpty())
        return;

    currentGroup = juce::jlimit(0, groups.size() - 1, groupIndex);
    if (auto* mainSettings = frame.getSettings().getMainSettings())
        mainSettings->setValue("LastCategory", currentGroup);

    if (auto* strip = frame.getPresets().getPresetManager())
    {
        // The strip moves to the new group before the effect is switched, because switchEffect
        // ends by selecting the effect in the strip by name.
        strip->setCategoryTitle(groups[currentGroup]->name);
        strip->rebuildTabRow();
    }
    frame.switchEffect(effectIndex, notify);
}

void FrameEffectGroups::selectGroupByName(const juce::String& name, int effectIndex, bool notify)
{
    // A name that matches no group falls back to the first one; case is ignored and the first
    // match wins.
    int index = 0;
    for (int i = 0; i < groups.size(); ++i)
        if (groups[i]->name.equalsIgnoreCase(name))
        {
            index = i;
            break;
        }
    frame.selectGroup(index, effectIndex, notify);
}

void FrameEffectGroups::presetCategoryChanged()
{
    // No thumbnail renderer runs in frames that show stored thumbnails.
    frame.getPresets().getCalls().presetThumbnails.start(500);
}

// Places an effect without touching the panel: unlike switchEffect it neither releases the old
// controls nor builds new ones, and it does not look for a base layer.
void FrameEffectGroups::setEffectLayer(Layer* effect, bool notify)
{
    if (effect == nullptr || frame.getLayerStack() == nullptr)
        return;

    Layer* placed = effect;
    if (frame.usesLayersPanel())
    {
        // The effect passed in serves only as a prototype here, so the same one can be on the
        // stack several times, each with its own random settings.
        placed = effect->createInstance();
        if (placed == nullptr)
            return;
        placed->randomize();
        placed->manager = frame.getLayerStack();
        placed->layerCallback = &frame;
        frame.getLayerStack()->appendLayer(placed);
        placed->sourceImageChanged(frame.getWorkingImage(), false);
    }
    else
    {
        placed->manager = frame.getLayerStack();
        placed->layerCallback = &frame;
        frame.getLayerStack()->replaceEffectLayer(placed, false);
        frame.getLayerStack()->selectLayer(placed, true);
    }
    // Marked before stackChanged, so that whatever the change sets off already finds the layer
    // dirty.
    placed->setDirty(true);
    frame.stackChanged(notify, nullptr);
}

void FrameEffectGroups::switchEffect(int effectIndex, bool notify)
{
    // No photo open: the effect is placed when one is.
    auto* stack = frame.getLayerStack();
    if (stack == nullptr || stack->getNumLayers() == 0 || frame.getPhotoWorkflow().findBaseLayer() == nullptr)
        return;

    // An index from a stale tab or an old snapshot is ignored.
    auto* group = getCurrentPresetCategory();
    if (group == nullptr || ! juce::isPositiveAndBelow(effectIndex, group->effects.size()))
        return;
    auto* prototype = group->effects[effectIndex];
    if (prototype == nullptr)
        return;

    const bool layersMode = frame.usesLayersPanel();
    // Without the layers panel, picking the effect already shown changes nothing. With it, picking
    // the same effect again adds another instance.
    if (! layersMode && frame.getLayerStack()->firstEffectLayer() == prototype)
        return;

    auto* leaving = layersMode ? frame.getLayerStack()->getSelectedLayer() : frame.getLayerStack()->firstEffectLayer();
    auto* tabs = frame.getLayout().mainTabController;
    // Asked before detachEffectPages, which clears the owner. If the leaving layer owns the pages,
    // detaching releases its controls; otherwise that is done separately below, so it happens once
    // either way.
    const bool leavingOwnsPanel = tabs != nullptr && tabs->getPagesOwner() == leaving;
    detachEffectPages();
    if (leaving != nullptr && ! leavingOwnsPanel)
        leaving->releaseControls();

    // Goes through the effects of all groups, not just the leaving one, so prototypes used earlier
    // do not hold on to their images.
    for (auto* eachGroup : groups)
        for (auto* effect : eachGroup->effects)
            if (effect != nullptr)
                effect->releaseCachedImages();

    // The current tool may belong to the leaving layer, so it is dropped before that layer can be
    // replaced.
    frame.setCurrentTool(nullptr);

    Layer* layer = prototype;
    if (layersMode)
    {
        layer = prototype->createInstance();
        if (layer == nullptr)
            return;
        // Only a new instance is randomised; a prototype placed directly keeps the settings it
        // has.
        layer->randomize();
        layer->manager = frame.getLayerStack();
        layer->layerCallback = &frame;
        layer->sourceImageChanged(frame.getWorkingImage(), false);
        frame.getLayerStack()->appendLayer(layer);
    }
    else
    {
        layer->manager = frame.getLayerStack();
        layer->layerCallback = &frame;
        frame.getLayerStack()->replaceEffectLayer(layer, false);
    }

    frame.getLayerStack()->selectLayer(layer, true);
    layer->setDirty(true);
    frame.stackChanged(notify, nullptr);

    // Replaying a recorded host action: the panel is left alone.
    if (frame.getHandOff().replaying || frame.getHandOff().hostActionLength != 0)
        return;

    // Built only now that the layer is on the stack and selected; the old pages were detached
    // before the change.
    rebuildEffectPanelFor(layer);
    if (auto* strip = frame.getPresets().getPresetManager())
        strip->selectEffectByName(layer->getEffectName());
}

void FrameEffectGroups::detachEffectPages()
{
    auto& layout = frame.getLayout();
    if (layout.mainTabController == nullptr)
        return;

    // The layer lets go of its controls first (it may delete its pages
    // itself, while their tab buttons still stand in the strip); then the
    // controller and its strip let go. Pages the layer left behind are
    // nobody's any more and go here.
    juce::Array<juce::Component::SafePointer<juce::Component>> pages;
    // Held through safe pointers because the owner may delete its pages in releaseControls; those
    // entries then read null and are not deleted twice below.
    for (auto* page : layout.mainTabController->getPages())
        pages.add(page);

    auto* owner = layout.mainTabController->getPagesOwner();
    // Cleared before the owner is told to let go, so a nested call would find no owner to release
    // again.
    layout.mainTabController->setPagesOwner(nullptr);
    if (owner != nullptr)
        owner->releaseControls();
    // Pages go while their tab buttons still stand in the strip; the strip
    // deletes the buttons afterwards. Only pointers are compared when the
    // controller lets go, so pages deleted here or by the layer are fine.
    for (auto& page : pages)
        if (auto* alive = page.getComponent())
        {
            layout.mainTabController->removeChildComponent(alive);
            delete alive;
        }
    layout.mainTabController->clearPages();
}

// Fills the panel for one layer: old pages out, new controls built, then the tool area. The tab
// controller is created at the first call and reused afterwards.
void FrameEffectGroups::rebuildEffectPanelFor(Layer* layer)
{
    auto& layout = frame.getLayout();
    if (layer == nullptr || layout.effectPanel == nullptr)
        return;

    // Without a holder for the controls, the pages go straight into the effect panel.
    auto* pageParent = layout.effectControlsHolder != nullptr ? layout.effectControlsHolder : layout.effectPanel;
    if (layout.mainTabController == nullptr)
    {
        layout.mainTabController = new SxMainTabController();
        pageParent->addAndMakeVisible(layout.mainTabController);
        setBoundsFromExpression(layout.mainTabController, "0, 30, left + parent.width, top + parent.height");
        if (layout.tabSegmentController != nullptr)
        {
            layout.mainTabController->setTabStrip(layout.tabSegmentController);
            layout.tabSegmentController->setMainTabController(layout.mainTabController);
        }
    }

    // Has to come before buildControls: when the same layer is rebuilt, it is also the old owner,
    // and releasing it later would take away the controls just made.
    detachEffectPages();
    layout.mainTabController->setPagesOwner(layer);

    if (layout.effectTitleLabel != nullptr)
        layout.effectTitleLabel->setText(frame.usesLayersPanel() ? "ADJUST : " + layer->getEffectName() : layer->getEffectName(),
                                         juce::dontSendNotification);

    // The pages are asked for only after the controls have been built.
    layer->buildControls();
    for (auto* page : layer->getTabPages())
        layout.mainTabController->addPage(page);
    layout.mainTabController->layoutTabs();
    // A negative index means that the layer has no remembered tab, and the first one is shown.
    const int shown = layer->getShownTabIndex();
    layout.mainTabController->showTab(shown >= 0 ? shown : 0, false);

    // The previous layer's bar leaves the holder before the new one is asked for, so two bars
    // never share it.
    clearLayerToolBar(layout, frame.usesToolTabBar());
    if (frame.usesToolTabBar())
    {
        // The strip shows the tools itself; the layer's own bar is not needed.
        deleteKeepingTools(layer->buildToolControls());
        if (layout.subToolBar != nullptr && layout.topBar != nullptr)
        {
            // Places the bar directly under the top bar: with a top bar 33 high it starts at 33
            // and ends at 63, reaching across to the effect panel's left edge.
            setBoundsFromExpression(layout.subToolBar, "0, " + juce::String(layout.topBar->getHeight())
                                                           + ", effectControlComponent.left, top+30");
            layout.subToolBar->setVisible(true);
        }
        if (layout.toolTabHolder != nullptr)
            layout.toolTabHolder->setVisible(true);
        if (layout.toolTabStrip != nullptr)
            layout.toolTabStrip->rebuildToolStrip(true, true);
    }
    else if (layout.toolTabHolder != nullptr)
    {
        auto* controls = layer->buildToolControls();
        if (controls != nullptr && layout.subToolBar != nullptr)
        {
            setBoundsFromExpression(layout.subToolBar, "0, " + juce::String(layout.topBar != nullptr ? layout.topBar->getHeight() : 33)
                                                           + ", effectControlComponent.left, top+30");
            layout.toolTabHolder->addAndMakeVisible(controls);
            // Centres the bar at its own width. A bar 301 wide starts 150 left of the middle,
            // since the half is rounded down, and ends 301 further right.
            setBoundsFromExpression(controls, juce::String::formatted("((parent.width / 2) - %d), 0, left + %d, "
                                                                      "top+parent.height",
                                                                      controls->getWidth() / 2, controls->getWidth()));
            layout.subToolBar->setVisible(true);
            layout.toolTabHolder->setVisible(true);
        }
        else if (layout.subToolBar != nullptr)
        {
            // A layer without tools: the bar's bottom edge lands on the top bar's bottom, so the
            // hidden bar takes up no room below it.
            setBoundsFromExpression(layout.subToolBar, "0, topBar.bottom - 30, effectControlComponent.left, top+30");
            layout.subToolBar->setVisible(false);
            layout.toolTabHolder->setVisible(false);
        }
    }
}

int FrameEffectGroups::randomEffectIndex()
{
    if (! juce::isPositiveAndBelow(currentGroup, groups.size()))
        return 0;
    const int count = groups[currentGroup]->effects.size();
    // An empty group also gives 0, which switchEffect then rejects as out of range.
    if (count <= 1)
        return 0;
    // With five effects this draws 0 to 4. The effect already shown can come up again; randomStyle
    // still changes its settings then.
    return SxStyleRandom::generator().nextInt(count);
}

void FrameEffectGroups::randomStyle()
{
    if (frame.usesLayersPanel())
    {
        // With the layers panel, a random style is a whole preset, not one effect of the current
        // group.
        frame.pickRandomArchivePreset();
        return;
    }

    frame.switchEffect(frame.randomEffectIndex(), false);
    if (frame.getLayerStack() != nullptr)
    {
        // Randomises after the switch so that the new layer is included, and before the render and
        // the undo state so that both see the final settings.
        frame.getLayerStack()->randomizeAll();
        frame.getLayerStack()->markAllDirty();
    }
    frame.requestRender();
    frame.pushUndoState();
    frame.getPresets().getCalls().presetThumbnails.start(2000);
}

// Goes back to the first effect of the current group; the group itself stays. The render is
// requested even if that effect was already shown.
void FrameEffectGroups::resetEffect()
{
    frame.switchEffect(0, false);
    frame.requestRender();
}
