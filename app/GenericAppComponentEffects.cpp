/*
 * Keeps the groups of effects, moves the frame from one effect to another, and builds the control
 * pages and tool bar of the effect in use. Choosing a group leads to switchEffect, which detaches
 * the old pages, places the new layer in the stack and has rebuildEffectPanelFor fill the panel.
 * With a layers panel a new instance of the effect is appended; without one the group's own layer
 * object takes the single effect place. Old pages must be gone before a layer builds new ones.
 */
#include "GenericAppComponent.h"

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

// --- Effect groups and the current effect ---

namespace
{
    // Deletes a tool bar the frame was handed; tools inside stay with their
    // layer.
    void deleteKeepingTools(juce::Component* bar)
    {
        if (bar == nullptr)
            return;
        // Counts down because removing a child shifts the ones after it. Tools are taken off
        // before the delete so that the bar's destructor cannot reach them.
        for (int i = bar->getNumChildComponents(); --i >= 0;)
            if (dynamic_cast<SxTool*>(bar->getChildComponent(i)) != nullptr)
                bar->removeChildComponent(i);
        delete bar;
    }
}

// OwnedArray returns null for an index out of range, so the null test also covers having no groups
// at all.
juce::String GenericAppComponent::getCurrentGroupName()
{
    auto* group = effectGroups[currentGroup];
    return group != nullptr ? group->name : juce::String();
}

juce::Image GenericAppComponent::getCurrentGroupIcon()
{
    auto* group = effectGroups[currentGroup];
    return group != nullptr ? group->icon : juce::Image();
}

int GenericAppComponent::getCurrentGroupIndex() { return currentGroup; }
const juce::OwnedArray<SxEffectGroup>& GenericAppComponent::getPresetCategories() { return effectGroups; }

SxEffectGroup* GenericAppComponent::getCurrentPresetCategory() { return effectGroups[currentGroup]; }

// Icons, like the names below, come in group order, so a position in the list is the index
// selectGroup takes.
juce::Array<juce::Image> GenericAppComponent::getGroupIcons()
{
    juce::Array<juce::Image> icons;
    for (auto* group : effectGroups)
        icons.add(group->icon);
    return icons;
}

juce::StringArray GenericAppComponent::getGroupNames()
{
    juce::StringArray names;
    for (auto* group : effectGroups)
        names.add(group->name);
    return names;
}

// The newest group becomes the current one: added to three groups, it gets index 3 and
// currentGroup becomes 3.
void GenericAppComponent::addEffectGroup(const juce::String& name, const juce::Image& icon,
                                         const juce::Array<Layer*>& effects)
{
    auto* group = effectGroups.add(new SxEffectGroup());
    group->name = name;
    group->icon = icon;
    group->effects = effects;
    currentGroup = effectGroups.size() - 1;
}

// Asking for the current group does nothing, not even a change of effect; within the same group
// switchEffect has to be called directly.
void GenericAppComponent::selectGroup(int groupIndex, int effectIndex, bool notify)
{
    if (groupIndex == currentGroup || effectGroups.isEmpty())
        return;

    // Out-of-range requests land on the nearest group: with four groups, 9 becomes 3 and -1
    // becomes 0. The list is known not to be empty here, so the upper limit is at least 0.
    currentGroup = juce::jlimit(0, effectGroups.size() - 1, groupIndex);
    if (auto* mainSettings = frameSettings.getMainSettings())
        mainSettings->setValue("LastCategory", currentGroup);

    // The strip is brought to the new group before the effect changes, because switchEffect then
    // selects the effect in it by name.
    if (auto* strip = getPresetManager())
    {
        strip->setCategoryTitle(effectGroups[currentGroup]->name);
        strip->rebuildTabRow();
    }
    switchEffect(effectIndex, notify);
}

void GenericAppComponent::selectGroupByName(const juce::String& name, int effectIndex, bool notify)
{
    // A name that matches no group falls back to the first group. Case is ignored, and the first
    // match wins when names repeat.
    int index = 0;
    for (int i = 0; i < effectGroups.size(); ++i)
        if (effectGroups[i]->name.equalsIgnoreCase(name))
        {
            index = i;
            break;
        }
    selectGroup(index, effectIndex, notify);
}

void GenericAppComponent::presetCategoryChanged()
{
    // No thumbnail renderer runs in frames that show stored thumbnails.
    presets.getCalls().presetThumbnails.start(500);
}

// Places a given effect without touching the control panel or the preset strip, unlike
// switchEffect. Nothing happens before a layer stack exists.
void GenericAppComponent::setEffectLayer(Layer* effect, bool notify)
{
    if (effect == nullptr || layerStack == nullptr)
        return;

    Layer* placed = effect;
    if (usesLayersPanel())
    {
        // The effect passed in serves as a pattern here; the stack gets its own instance, so the
        // same effect can be in it several times.
        placed = effect->createInstance();
        if (placed == nullptr)
            return;
        placed->randomize();
        placed->manager = layerStack.get();
        placed->layerCallback = this;
        layerStack->appendLayer(placed);
        // The new instance has not seen the open photo yet, so it is handed the working image
        // before stackChanged is called.
        placed->sourceImageChanged(getWorkingImage(), false);
    }
    else
    {
        placed->manager = layerStack.get();
        placed->layerCallback = this;
        layerStack->replaceEffectLayer(placed, false);
        layerStack->selectLayer(placed, true);
    }
    placed->setDirty(true);
    stackChanged(notify, nullptr);
}

void GenericAppComponent::switchEffect(int effectIndex, bool notify)
{
    // No photo open: the effect is placed when one is.
    if (layerStack == nullptr || layerStack->getNumLayers() == 0 || findBaseLayer() == nullptr)
        return;

    // An index from a stale tab or an old snapshot is ignored.
    auto* group = getCurrentPresetCategory();
    // A group of five effects accepts 0 to 4; anything else leaves the current effect in place.
    if (group == nullptr || ! juce::isPositiveAndBelow(effectIndex, group->effects.size()))
        return;
    auto* prototype = group->effects[effectIndex];
    if (prototype == nullptr)
        return;

    // Choosing the effect already in place changes nothing in the single-effect mode. With a
    // layers panel the same choice adds one more instance.
    const bool layersMode = usesLayersPanel();
    if (! layersMode && layerStack->firstEffectLayer() == prototype)
        return;

    auto* leaving = layersMode ? layerStack->getSelectedLayer() : layerStack->firstEffectLayer();
    // This has to be read before detachEffectPages, which clears the owner. If the leaving layer
    // owned the pages, detachEffectPages releases its controls; otherwise it is done just below,
    // so the release happens once either way.
    const bool leavingOwnsPanel = frameLayout.mainTabController != nullptr && frameLayout.mainTabController->getPagesOwner() == leaving;
    detachEffectPages();
    if (leaving != nullptr && ! leavingOwnsPanel)
        leaving->releaseControls();

    // Goes through the effects listed in the groups, whichever one is leaving, so that cached
    // images do not pile up as the user tries effects. Instances made for the layers panel are not
    // in these lists.
    for (auto* eachGroup : effectGroups)
        for (auto* effect : eachGroup->effects)
            if (effect != nullptr)
                effect->releaseCachedImages();

    // The current tool may belong to the layer that is leaving, so it is let go before the stack
    // changes.
    setCurrentTool(nullptr);

    Layer* layer = prototype;
    if (layersMode)
    {
        layer = prototype->createInstance();
        if (layer == nullptr)
            return;
        layer->randomize();
        layer->manager = layerStack.get();
        layer->layerCallback = this;
        layer->sourceImageChanged(getWorkingImage(), false);
        layerStack->appendLayer(layer);
    }
    else
    {
        layer->manager = layerStack.get();
        layer->layerCallback = this;
        layerStack->replaceEffectLayer(layer, false);
    }

    layerStack->selectLayer(layer, true);
    layer->setDirty(true);
    stackChanged(notify, nullptr);

    // Replaying a recorded host action: the panel is left alone.
    if (handOff.replaying || handOff.hostActionLength != 0)
        return;

    // When a replay finds no matching effect, editInsteadOfReplaying carries out these two steps
    // later, so a change here is likely to be needed there too.
    rebuildEffectPanelFor(layer);
    if (auto* strip = getPresetManager())
        strip->selectEffectByName(layer->getEffectName());
}

// Empties the tab controller and leaves it in place for the next effect. Calling it with no pages
// and no owner does no harm, which lets switchEffect and rebuildEffectPanelFor both call it.
void GenericAppComponent::detachEffectPages()
{
    if (frameLayout.mainTabController == nullptr)
        return;

    // The layer lets go of its controls first (it may delete its pages
    // itself, while their tab buttons still stand in the strip); then the
    // controller and its strip let go. Pages the layer left behind are
    // nobody's any more and go here.
    juce::Array<juce::Component::SafePointer<juce::Component>> pages;
    // Each SafePointer turns null if the layer deletes its page in releaseControls, so the loop
    // further down deletes only the pages still alive. Plain pointers would lead to a second
    // delete.
    for (auto* page : frameLayout.mainTabController->getPages())
        pages.add(page);

    auto* owner = frameLayout.mainTabController->getPagesOwner();
    frameLayout.mainTabController->setPagesOwner(nullptr);
    if (owner != nullptr)
        owner->releaseControls();
    // Pages go while their tab buttons still stand in the strip; the strip
    // deletes the buttons afterwards. Only pointers are compared when the
    // controller lets go, so pages deleted here or by the layer are fine.
    for (auto& page : pages)
        if (auto* alive = page.getComponent())
        {
            frameLayout.mainTabController->removeChildComponent(alive);
            delete alive;
        }
    frameLayout.mainTabController->clearPages();
}

void GenericAppComponent::rebuildEffectPanelFor(Layer* layer)
{
    if (layer == nullptr || frameLayout.effectPanel == nullptr)
        return;

    // The pages go into the holder if the frame has one, otherwise straight into the effect panel.
    auto* pageParent = frameLayout.effectControlsHolder != nullptr ? frameLayout.effectControlsHolder : frameLayout.effectPanel;
    // The controller is made on first need and then reused. The tab strip and the controller are
    // linked both ways here, once, before any page is added.
    if (frameLayout.mainTabController == nullptr)
    {
        frameLayout.mainTabController = new SxMainTabController();
        pageParent->addAndMakeVisible(frameLayout.mainTabController);
        setBoundsFromExpression(frameLayout.mainTabController, "0, 30, left + parent.width, top + parent.height");
        if (frameLayout.tabSegmentController != nullptr)
        {
            frameLayout.mainTabController->setTabStrip(frameLayout.tabSegmentController);
            frameLayout.tabSegmentController->setMainTabController(frameLayout.mainTabController);
        }
    }

    detachEffectPages();
    // The owner is recorded so that the next detachEffectPages knows which layer must release its
    // controls.
    frameLayout.mainTabController->setPagesOwner(layer);

    if (frameLayout.effectTitleLabel != nullptr)
        frameLayout.effectTitleLabel->setText(usesLayersPanel() ? "ADJUST : " + layer->getEffectName() : layer->getEffectName(),
                                  juce::dontSendNotification);

    // The pages are read only after buildControls has run, and the tabs are laid out once all
    // pages are in.
    layer->buildControls();
    for (auto* page : layer->getTabPages())
        frameLayout.mainTabController->addPage(page);
    frameLayout.mainTabController->layoutTabs();
    // A negative index means the layer names no tab, and the first one is shown.
    const int shown = layer->getShownTabIndex();
    frameLayout.mainTabController->showTab(shown >= 0 ? shown : 0, false);

    if (usesToolTabBar())
    {
        // The strip shows the tools itself; the layer's own bar is not needed.
        deleteKeepingTools(layer->buildToolControls());
        // The bar sits right under the top bar and is 30 high: a top bar 40 high gives a top edge
        // of 40 and a bottom edge of 70.
        if (frameLayout.subToolBar != nullptr && frameLayout.topBar != nullptr)
        {
            setBoundsFromExpression(frameLayout.subToolBar, "0, " + juce::String(frameLayout.topBar->getHeight())
                                                    + ", effectControlComponent.left, top+30");
            frameLayout.subToolBar->setVisible(true);
        }
        if (frameLayout.toolTabHolder != nullptr)
            frameLayout.toolTabHolder->setVisible(true);
        if (frameLayout.toolTabStrip != nullptr)
            frameLayout.toolTabStrip->rebuildToolStrip(true, true);
    }
    else if (frameLayout.toolTabHolder != nullptr)
    {
        // Each round takes the first child off before deleting it, so the count falls and the loop
        // ends.
        while (frameLayout.toolTabHolder->getNumChildComponents() > 0)
        {
            auto* child = frameLayout.toolTabHolder->getChildComponent(0);
            frameLayout.toolTabHolder->removeChildComponent(child);
            deleteKeepingTools(child);
        }
        auto* controls = layer->buildToolControls();
        if (controls != nullptr && frameLayout.subToolBar != nullptr)
        {
            setBoundsFromExpression(frameLayout.subToolBar, "0, " + juce::String(frameLayout.topBar != nullptr ? frameLayout.topBar->getHeight() : 33)
                                                    + ", effectControlComponent.left, top+30");
            frameLayout.toolTabHolder->addAndMakeVisible(controls);
            // Centres the controls in the holder: 200 wide in a holder 800 wide, they run from 400
            // - 100 = 300 to 500.
            setBoundsFromExpression(controls, juce::String::formatted("((parent.width / 2) - %d), 0, left + %d, "
                                                                      "top+parent.height",
                                                                      controls->getWidth() / 2, controls->getWidth()));
            frameLayout.subToolBar->setVisible(true);
            frameLayout.toolTabHolder->setVisible(true);
        }
        else if (frameLayout.subToolBar != nullptr)
        {
            // With no tool controls the bar is drawn back over the lower 30 of the top bar and
            // hidden together with its holder.
            setBoundsFromExpression(frameLayout.subToolBar, "0, topBar.bottom - 30, effectControlComponent.left, top+30");
            frameLayout.subToolBar->setVisible(false);
            frameLayout.toolTabHolder->setVisible(false);
        }
    }
}
