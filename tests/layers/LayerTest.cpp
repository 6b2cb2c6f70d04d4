/*
 * Pins down the behaviour of the base layer: defaults, cached rendering, tools, sub-layers,
 * repaint requests, controls, addons, settings and copying. Most checks drive a layer directly and
 * read the effects from recording callbacks, a recording frame or a shared log. Ownership runs
 * through many of them: heap tools, sub-layers and addons go with the layer, while registered
 * prototypes and removed items do not. Recorders and logs are declared ahead of the layers that
 * report to them, so they are still alive when a layer's destructor calls them.
 */
#include "LayerTestSupport.h"

#include "layers/AddonCallback.h"
#include "layers/LayerPersistence.h"
#include "layers/LayerPrototypes.h"
#include "extras/wizards/GenericImageList.h"
#include "core/SxUtilities.h"
#include "ui/kit/SxComponent.h"
#include "ui/kit/SxMainTabComponent.h"

#include <gtest/gtest.h>

namespace
{
    // Walks all four channels of each pixel, so colour left behind under zero alpha counts as not
    // transparent.
    bool isFullyTransparent(const SxImageRgbaBytes& image)
    {
        const auto* p = image.getPixels();
        for (size_t i = 0; i < (size_t) image.width * (size_t) image.height * 4; ++i)
            if (p[i] != 0)
                return false;
        return true;
    }

    LayerRenderContext contextOver(SxImageRgbaBytes* below)
    {
        LayerRenderContext context;
        context.imageBelow = below;
        return context;
    }

    // Records the calls it gets, in order, into a shared log.
    class LoggingAddon : public AddonCallback
    {
    public:
        LoggingAddon(Layer& owner, juce::StringArray& sharedLog, juce::String addonName)
            : AddonCallback(owner), log(sharedLog), name(std::move(addonName)) {}
        // Deletion is logged too, so the log must outlive the layer that owns the addon.
        ~LoggingAddon() override { log.add(name + " deleted"); }

        void controlChanged(juce::Component* control) override { log.add(name + " control " + control->getName()); }
        void buildToolControls(Layer&) override { log.add(name + " tools"); }
        void loadSettings(const SxPropertySet& set, const bool&) override
        {
            log.add(name + " load, layerName " + (set.containsKey("layerName") ? "present" : "absent"));
        }
        void saveSettings(SxPropertySet& set, const bool&) override
        {
            // The key count is taken before the addon adds its own key, which reveals who has
            // already written to the set.
            log.add(name + " save, " + juce::String(set.getAllProperties().size()) + " keys before");
            set.setString(name, "saved");
        }
        void sourceImageChanged(SxImageRgbaBytes*, bool) override { log.add(name + " source"); }
        void releaseControls() override { log.add(name + " release"); }
        void scaleToFullSize(SxImageRgbaBytes*, SxImageRgbaBytes*) override { log.add(name + " full"); }
        void scaleToPreviewSize(SxImageRgbaBytes*, SxImageRgbaBytes*) override { log.add(name + " preview"); }
        void render(LayerRenderContext&) override { log.add(name + " render"); }

    private:
        juce::StringArray& log;
        juce::String name;
    };
}

TEST(Layer, NewBaseLayerHasTheDocumentedDefaults)
{
    Layer layer;
    EXPECT_EQ(layer.compositeMode, 0);
    EXPECT_FLOAT_EQ(layer.layerOpacity, 1.0f);
    EXPECT_TRUE(layer.isVisible());
    EXPECT_TRUE(layer.isDirty());
    EXPECT_FALSE(layer.isSelected());
    EXPECT_TRUE(layer.rerenderWhenBelowChanges);
    EXPECT_TRUE(layer.includeInLayerPreset);
    EXPECT_TRUE(layer.showSubLayerRows);
    // The stored index of -1 means that no tab was chosen yet, and the getter turns it into the
    // first tab, 0.
    EXPECT_EQ(layer.shownTabIndex, -1);
    EXPECT_EQ(layer.getShownTabIndex(), 0);
    EXPECT_FALSE(layer.showsOpacitySlider());
    EXPECT_FALSE(layer.showsSourceImageButton());
    EXPECT_NE(layer.toolBarComponent, nullptr);
    EXPECT_EQ(layer.getOutputImage(), nullptr);
    EXPECT_EQ(layer.manager, nullptr);
    EXPECT_EQ(layer.layerCallback, nullptr);
    EXPECT_EQ(layer.parent, nullptr);
    EXPECT_FLOAT_EQ(layer.renderContext.scale, 1.0f);
    EXPECT_EQ(layer.renderContext.region, SxRect::emptyStart);
    EXPECT_EQ(layer.getClassKey(), "Layer");
    EXPECT_EQ(layer.getEffectName(), "Layer");
}

TEST(Layer, RendersAClearedOutputOfTheSizeBelowAndCachesIt)
{
    auto small = makeImage(300, 200);
    Layer layer;
    auto context = contextOver(small.get());

    auto* first = layer.renderIfNeeded(context);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->width, 300);
    EXPECT_EQ(first->height, 200);
    EXPECT_TRUE(isFullyTransparent(*first));
    EXPECT_FALSE(layer.isDirty());

    // Nothing changed since the last render, so the same image object must come back.
    EXPECT_EQ(layer.renderIfNeeded(context), first);

    auto large = makeImage(600, 400);
    // The layer is still clean at this point, so the change of the image below must be enough to
    // force a new output.
    context.imageBelow = large.get();
    auto* second = layer.renderIfNeeded(context);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->width, 600);
    EXPECT_EQ(second->height, 400);
    EXPECT_EQ(layer.getOutputImage(), second);
}

TEST(Layer, RendersNothingWithoutAnImageBelow)
{
    Layer layer;
    LayerRenderContext context;
    EXPECT_EQ(layer.renderIfNeeded(context), nullptr);
}

TEST(Layer, DisplayNameFallsBackToTheEffectName)
{
    Layer plain;
    TestEffectLayer effect;
    EXPECT_EQ(plain.getDisplayName(), "Layer");
    EXPECT_EQ(effect.getDisplayName(), "Test Effect");
    effect.layerName = "Sky";
    EXPECT_EQ(effect.getDisplayName(), "Sky");
}

TEST(Layer, StatedClassKeysAreThePlainClassNames)
{
    Layer plain;
    TestEffectLayer effect;
    OtherTestLayer other;
    // The casts give the list one element type; the objects themselves are not copied.
    for (const Layer* layer : { (const Layer*) &plain, (const Layer*) &effect, (const Layer*) &other })
    {
        const auto key = getLayerClassKey(*layer);
        // Some compilers put the name's length into a type name, as in "5Layer". Digits in a key
        // would mean that such a raw name slipped through.
        EXPECT_FALSE(key.containsAnyOf("0123456789")) << key;
        EXPECT_EQ(key, layer->getClassKey());
    }
    // Only the plain layer is compared with its runtime name, because TestEffectLayer states the
    // shorter key "TestEffect".
    EXPECT_EQ(getRuntimeClassName(plain), getLayerClassKey(plain));
    EXPECT_EQ(getLayerClassKey(effect), "TestEffect");
}

TEST(Layer, AddToolMakesTheFirstToolCurrentOnlyWhenAsked)
{
    Layer layer;
    auto* a = new CountingTool();
    auto* b = new CountingTool();

    layer.addTool(a, false);
    EXPECT_EQ(layer.getCurrentTool(), nullptr);
    EXPECT_TRUE(layer.hasTools());

    layer.addTool(b, true);
    // The flag came with b, yet a becomes current: the flag asks for the first tool in the list,
    // not for the one being added.
    EXPECT_EQ(layer.getCurrentTool(), a);
}

TEST(Layer, RemoveToolDropsEveryOccurrenceAndPicksTheFirstRemaining)
{
    Layer layer;
    // These tools live on the stack, so removeTool must hand them back undeleted, and both must be
    // out of the layer before it is destroyed.
    CountingTool a, b;
    layer.addTool(&a, true);
    layer.addTool(&b, false);
    layer.addTool(&a, false);

    // The list goes from a, b, a to just b. Dropping only the first match would leave a second
    // pointer to a.
    layer.removeTool(&a);
    EXPECT_EQ(layer.tools.size(), 1);
    EXPECT_EQ(layer.getCurrentTool(), &b);

    layer.removeTool(&b);
    EXPECT_FALSE(layer.hasTools());
    EXPECT_EQ(layer.getCurrentTool(), nullptr);
}

TEST(Layer, DeletesEachOwnedToolOnceAndClearsTheFramesCurrentToolFirst)
{
    int deletions = 0;
    RecordingLayerCallback frame;
    {
        Layer layer;
        layer.layerCallback = &frame;
        auto* active = new CountingTool(&deletions);
        auto* idle = new CountingTool(&deletions);
        layer.addTool(active, true);
        layer.addTool(idle, false);
        // Adding the active tool again makes three entries for two objects. Deleting per entry
        // would destroy it twice.
        layer.addTool(active, false);
        frame.setCurrentTool(active);
        frame.toolRequests.clear();
    }
    EXPECT_EQ(deletions, 2);
    ASSERT_EQ(frame.toolRequests.size(), 1u);
    // The null request must come before the deletion, since the callback calls setActive on the
    // tool it is leaving.
    EXPECT_EQ(frame.toolRequests[0], nullptr);
    EXPECT_EQ(frame.current, nullptr);
}

TEST(Layer, ActivateToolAsksTheFrameUnlessTheToolIsAlreadyActive)
{
    Layer layer;
    RecordingLayerCallback frame;
    layer.layerCallback = &frame;
    CountingTool tool;

    layer.activateTool(&tool);
    EXPECT_EQ(frame.toolRequests.size(), 1u);
    EXPECT_TRUE(tool.isActive());
    EXPECT_EQ(layer.getCurrentTool(), &tool);

    // Only the layer's own pointer is cleared; the tool itself stays active. The next call must
    // restore the pointer without sending the frame a second request.
    layer.currentTool = nullptr;
    layer.activateTool(&tool);
    EXPECT_EQ(frame.toolRequests.size(), 1u);
    EXPECT_EQ(layer.getCurrentTool(), &tool);

    // Passing null goes through to the frame, which deactivates the tool and raises the count to
    // 2.
    layer.activateTool(nullptr);
    EXPECT_EQ(frame.toolRequests.size(), 2u);
    EXPECT_EQ(layer.getCurrentTool(), nullptr);
}

TEST(Layer, InsertSubLayerGoesJustAfterTheIndex)
{
    Layer parent;
    auto* a = new Layer();
    auto* b = new Layer();
    auto* inserted = new Layer();
    parent.addSubLayer(a);
    parent.addSubLayer(b);

    // Index 0 names the layer to insert behind, so the new one lands at position 1, between a and
    // b.
    parent.insertSubLayer(inserted, 0);

    ASSERT_EQ(parent.subLayers.size(), 3);
    EXPECT_EQ(parent.subLayers[0], a);
    EXPECT_EQ(parent.subLayers[1], inserted);
    EXPECT_EQ(parent.subLayers[2], b);
}

TEST(Layer, SetDirtyReachesEverySubLayer)
{
    Layer parent;
    auto* a = new Layer();
    auto* b = new Layer();
    parent.addSubLayer(a);
    parent.addSubLayer(b);

    // Clearing has to travel down as well; otherwise the sub-layers would still be dirty from
    // their creation and the second half would prove nothing.
    parent.setDirty(false);
    EXPECT_FALSE(parent.isDirty());
    EXPECT_FALSE(a->isDirty());
    EXPECT_FALSE(b->isDirty());

    parent.setDirty(true);
    EXPECT_TRUE(a->isDirty());
    EXPECT_TRUE(b->isDirty());
}

TEST(Layer, OwnsItsSubLayersButNeverARegisteredPrototype)
{
    // Other instances may already be alive, so the count is compared with this starting value. The
    // prototype and the heap sub-layer raise it by two, and the parent's destructor takes back
    // one.
    const int before = TestEffectLayer::instancesAlive;
    TestEffectLayer prototype;
    registerSubLayerClass(&prototype);
    {
        Layer parent;
        parent.addSubLayer(new TestEffectLayer());
        parent.addSubLayer(&prototype);
        // The back pointer is set by hand to check that the dying parent clears it; otherwise the
        // surviving prototype would point at a destroyed layer.
        prototype.parent = &parent;
    }
    EXPECT_EQ(TestEffectLayer::instancesAlive, before + 1);
    EXPECT_EQ(prototype.parent, nullptr);
    // The registry holds the address of a local object, so it has to forget it before the test
    // returns.
    unregisterLayerPrototype(&prototype);
}

TEST(Layer, RemoveSubLayerHandsItBack)
{
    Layer parent;
    auto* sub = new Layer();
    parent.addSubLayer(sub);
    sub->parent = &parent;

    parent.removeSubLayer(sub);
    EXPECT_TRUE(parent.subLayers.isEmpty());
    EXPECT_EQ(sub->parent, nullptr);
    // Removing a layer that is no longer a child must do nothing. The caller owns it by now and
    // deletes it below.
    parent.removeSubLayer(sub);
    delete sub;
}

TEST(Layer, RepaintWholeLayerAsksForTheOutputsRectangle)
{
    LayerTestFrame frame;
    Layer layer;
    auto below = makeImage(800, 600);
    auto context = contextOver(below.get());
    layer.renderIfNeeded(context);

    layer.repaintWholeLayer(false);

    ASSERT_EQ(frame.renderedRegions.size(), 1u);
    // The rectangle's right and bottom edges are inclusive, so an 800 by 600 output ends at 799
    // and 599.
    EXPECT_EQ(frame.renderedRegions[0], SxRect(0, 0, 799, 599));
    EXPECT_FALSE(frame.renderedQuickFlags[0]);
}

TEST(Layer, RepaintWholeLayerFallsBackToTheWorkingImageOrDoesNothing)
{
    LayerTestFrame frame;
    RecordingLayerCallback callback;
    Layer layer;

    // Covers two ways of having no size to repaint: first without a callback, then with one whose
    // working image is still null.
    layer.repaintWholeLayer(true);
    layer.layerCallback = &callback;
    layer.repaintWholeLayer(true);
    EXPECT_TRUE(frame.renderedRegions.empty());

    auto working = makeImage(40, 30);
    callback.workingImage = working.get();
    // The layer has never rendered, so the size comes from the working image: 40 by 30 becomes the
    // inclusive rectangle 0, 0, 39, 29.
    layer.repaintWholeLayer(true);
    ASSERT_EQ(frame.renderedRegions.size(), 1u);
    EXPECT_EQ(frame.renderedRegions[0], SxRect(0, 0, 39, 29));
    EXPECT_TRUE(frame.renderedQuickFlags[0]);
}

TEST(Layer, InvalidateInManagerMarksFromTheLayerAndRendersTheRegion)
{
    RecordingManagerCallback owner;
    LayerManager stack;
    stack.setCallback(&owner);
    auto* base = new TestBaseLayer();
    auto* effect = new TestEffectLayer();
    auto* above = new TestEffectLayer();
    stack.appendLayer(base);
    stack.appendLayer(effect);
    stack.appendLayer(above);
    stack.markAllDirty();
    // New layers start dirty, so all flags are cleared first; whatever is dirty afterwards was
    // marked by the call under test.
    for (auto* layer : stack.getLayers())
        layer->setDirty(false);

    const SxRect region(5, 6, 20, 30);
    // Layers above build on this one's result and turn dirty with it, while the base below keeps
    // its state. The region is passed on unchanged.
    effect->invalidateInManager(&region);

    EXPECT_FALSE(base->isDirty());
    EXPECT_TRUE(effect->isDirty());
    EXPECT_TRUE(above->isDirty());
    EXPECT_EQ(owner.renderRequests, 1);
    ASSERT_TRUE(owner.lastHadRegion);
    EXPECT_EQ(owner.lastRegion, region);

    // A null region still requests a render, just without a limiting rectangle.
    effect->invalidateInManager(nullptr);
    EXPECT_EQ(owner.renderRequests, 2);
    EXPECT_FALSE(owner.lastHadRegion);
}

TEST(Layer, ToolBarComponentIsRemadeAfterItWasHandedOver)
{
    LayerTestFrame frame;
    Layer layer;
    SxComponent* first = layer.toolBarComponent;
    juce::Component holder;
    // Placing the tool bar in another component hands it over. From then on releaseControls only
    // forgets it and leaves it in its holder.
    holder.addAndMakeVisible(first);

    layer.releaseControls();
    EXPECT_EQ(layer.toolBarComponent, nullptr);
    EXPECT_EQ(first->getParentComponent(), &holder);

    layer.buildControls();
    ASSERT_NE(layer.toolBarComponent, nullptr);
    EXPECT_NE(layer.toolBarComponent, first);
    // The layer let go of this bar and a JUCE parent does not delete its children, so the test has
    // to.
    delete first;
    layer.releaseControls();
}

namespace
{
    class ThreePageLayer : public Layer
    {
    public:
        int getTabCount() override { return 3; }
    };

    // A control that notes in a shared log when it is asked to re-read.
    class LoggingControl : public juce::Component, public SxUpdateComponent
    {
    public:
        LoggingControl(juce::StringArray& sharedLog, const juce::String& controlName) : log(sharedLog)
        {
            setName(controlName);
        }
        void updateComponent() override { log.add(getName()); }

    private:
        juce::StringArray& log;
    };
}

TEST(Layer, BuildsItsTabPagesAndDeletesThemOnRelease)
{
    LayerTestFrame frame;
    Layer single;
    single.buildControls();
    ASSERT_EQ(single.getTabPages().size(), 1); // one page even without a tab count
    EXPECT_EQ(single.getTabPages()[0]->getName(), "0");
    single.releaseControls();
    EXPECT_TRUE(single.getTabPages().isEmpty());

    ThreePageLayer layer;
    layer.buildControls();
    const auto pages = layer.getTabPages();
    ASSERT_EQ(pages.size(), 3);
    juce::Component holder;
    // Safe pointers turn null when their component is deleted, so they can be asked about the
    // pages after the release.
    juce::Array<juce::Component::SafePointer<juce::Component>> watched;
    for (int i = 0; i < pages.size(); ++i)
    {
        EXPECT_EQ(pages[i]->getName(), juce::String(i));
        EXPECT_EQ(pages[i]->getBounds(), juce::Rectangle<int>(0, 0, 256, 1000));
        EXPECT_EQ(pages[i]->isVisible(), i == 0) << i;
        // Unlike the tool bar, pages remain the layer's property even when another component shows
        // them. Releasing must delete them, which also takes them out of the holder.
        holder.addChildComponent(pages[i]);
        watched.add(pages[i]);
    }

    // Pages re-read their controls before the layer's own list does.
    juce::StringArray log;
    auto* onPage = new LoggingControl(log, "on page");
    pages[1]->addTaggedControl(onPage);
    pages[1]->finishLayout(); // the page takes the control as its child, as a layer's builder does
    LoggingControl listed(log, "listed");
    // The list takes the address of a local control, which the layer uses without owning it.
    layer.updatableControls.add(&listed);
    layer.refreshControls();
    EXPECT_EQ(log, juce::StringArray({ "on page", "listed" }));

    layer.releaseControls();
    EXPECT_TRUE(layer.getTabPages().isEmpty());
    EXPECT_EQ(holder.getNumChildComponents(), 0);
    for (auto& page : watched)
        EXPECT_EQ(page.getComponent(), nullptr);
}

TEST(Layer, ToolBarDeletedWithItsHolderIsNotTouchedAgain)
{
    LayerTestFrame frame;
    auto layer = std::make_unique<Layer>();
    {
        juce::Component holder;
        holder.addAndMakeVisible(layer->toolBarComponent);
        // The holder destroys the tool bar behind the layer's back. The layer's pointer has to
        // notice this by itself, as nothing tells the layer.
        holder.deleteAllChildren();
    }
    EXPECT_EQ(layer->toolBarComponent, nullptr);
    layer.reset();  // must not reach the deleted tool bar
}

TEST(Layer, ReleaseControlsDeactivatesTheLayersCurrentTool)
{
    LayerTestFrame frame;
    RecordingLayerCallback callback;
    Layer layer;
    layer.layerCallback = &callback;
    auto* tool = new CountingTool();
    layer.addTool(tool, true);
    callback.setCurrentTool(tool);
    // Making the tool current was recorded as well. After clearing, the single entry left must be
    // the null request from the release.
    callback.toolRequests.clear();

    layer.releaseControls();

    ASSERT_EQ(callback.toolRequests.size(), 1u);
    EXPECT_EQ(callback.toolRequests[0], nullptr);
    EXPECT_FALSE(tool->isActive());
}

TEST(Layer, UnplacedToolBarIsDeletedWithoutTakingTheToolsAlong)
{
    int deletions = 0;
    auto* tool = new CountingTool(&deletions);
    {
        LayerTestFrame frame;
        Layer layer;
        // The tool becomes a child of a tool bar that sits in no parent. Release deletes such a
        // bar, but must detach the tool first, because the layer still owns it and deletes it
        // later.
        layer.toolBarComponent->addAndMakeVisible(tool);
        layer.addTool(tool, true);
        layer.releaseControls();
        EXPECT_EQ(deletions, 0);
        EXPECT_EQ(tool->getParentComponent(), nullptr);
    }
    EXPECT_EQ(deletions, 1);
}

TEST(Layer, AddonsHearTheLayersCallsInOrderAndGoWithIt)
{
    juce::StringArray log;
    {
        Layer layer;
        // Not a leak: constructing an addon attaches it to the layer, and the layer deletes it.
        new LoggingAddon(layer, log, "first");
        new LoggingAddon(layer, log, "second");
        ASSERT_EQ(layer.addons.size(), 2);

        SxPropertySet set;
        layer.saveSettings(set, false);
        layer.loadSettings(set, false);
        juce::Label control("someControl");
        layer.controlChanged(&control);
        auto below = makeImage(4, 4);
        auto context = contextOver(below.get());
        layer.render(context);

        // The addons' keys stand before the layer's own, so addons save first. This matches the
        // log, where the first addon sees 0 keys and the second sees 1.
        EXPECT_EQ(keysOf(set), std::vector<std::string>({ "first", "second", "layerName", "layerOpacity",
                                                    "visible", "compositeMode" }));
    }

    // Calls reach the addons in the order they were attached, while deletion runs backwards from
    // the last one.
    EXPECT_EQ(log.joinIntoString(" | "),
              juce::StringArray({ "first save, 0 keys before", "second save, 1 keys before",
                                  "first load, layerName present", "second load, layerName present",
                                  "first control someControl", "second control someControl",
                                  "first render", "second render",
                                  "second deleted", "first deleted" }).joinIntoString(" | "));
}

TEST(Layer, AnAddonDeletedFirstLeavesTheLayer)
{
    juce::StringArray log;
    Layer layer;
    auto* addon = new LoggingAddon(layer, log, "only");
    // The addon's destructor has to take it off the layer's list, or the layer would delete it a
    // second time.
    delete addon;
    EXPECT_TRUE(layer.addons.isEmpty());
}

TEST(Layer, CopyFromTakesSettingsSubLayersManagerAndCallback)
{
    ScopedTestPrototypes prototypes;
    LayerManager stack;
    RecordingLayerCallback callback;

    TestEffectLayer original;
    original.layerName = "Original";
    original.layerOpacity = 0.25f;
    original.visible = false;
    original.compositeMode = 7;
    // The values differ from the defaults, for example 0.75 against a strength of 0.5, so a
    // setting that was not copied shows up.
    original.strength = 0.75f;
    original.selected = true;
    original.includeInLayerPreset = false;
    original.manager = &stack;
    original.layerCallback = &callback;
    auto* sub = new OtherTestLayer();
    sub->layerName = "Detail";
    sub->strength = 0.125f;
    original.addSubLayer(sub);

    std::unique_ptr<Layer> copy(original.createInstance());
    // Clean and selected are the opposite of what is expected later, so the checks prove that
    // copyFrom resets both instead of finding them right by chance. The original is selected too,
    // so selection is not carried over.
    copy->setDirty(false);
    copy->selected = true;
    copy->copyFrom(original);

    auto* typed = dynamic_cast<TestEffectLayer*>(copy.get());
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->layerName, "Original");
    EXPECT_FLOAT_EQ(typed->layerOpacity, 0.25f);
    EXPECT_FALSE(typed->visible);
    EXPECT_EQ(typed->compositeMode, 7);
    EXPECT_FLOAT_EQ(typed->strength, 0.75f);
    EXPECT_FALSE(typed->selected);
    EXPECT_TRUE(typed->isDirty());
    EXPECT_FALSE(typed->includeInLayerPreset);
    EXPECT_EQ(typed->manager, &stack);
    EXPECT_EQ(typed->layerCallback, &callback);

    ASSERT_EQ(typed->subLayers.size(), 1);
    auto* copiedSub = dynamic_cast<OtherTestLayer*>(typed->subLayers[0]);
    ASSERT_NE(copiedSub, nullptr);
    // Sub-layers are copied deeply: the new one is a separate object of the same class, linked to
    // the copy as its parent and not to the original.
    EXPECT_NE(copiedSub, sub);
    EXPECT_EQ(copiedSub->layerName, "Detail");
    EXPECT_FLOAT_EQ(copiedSub->strength, 0.125f);
    EXPECT_EQ(copiedSub->parent, typed);
    EXPECT_EQ(copiedSub->manager, &stack);
    EXPECT_TRUE(copiedSub->isDirty());
}

TEST(Layer, LoadSettingsDropsTheThirdImageAndMarksDirty)
{
    Layer layer;
    auto below = makeImage(10, 10);
    auto context = contextOver(below.get());
    layer.ensureThirdImage(context);
    ASSERT_NE(layer.thirdImage, nullptr);
    // Cleared so that the dirty flag seen after loading can only come from loadSettings, which
    // must set it even for an empty set.
    layer.setDirty(false);

    layer.loadSettings(SxPropertySet(), false);
    EXPECT_EQ(layer.thirdImage, nullptr);
    EXPECT_TRUE(layer.isDirty());
}

namespace
{
    class ChoiceRecordingLayer : public Layer
    {
    public:
        void imageListItemChosen(GenericImageList* list, int index) override
        {
            chosenFrom = list;
            chosenIndex = index;
        }
        GenericImageList* chosenFrom = nullptr;
        int chosenIndex = -1;
    };
}

TEST(Layer, HearsTheChoiceOfAListItIsRegisteredOn)
{
    ChoiceRecordingLayer layer;
    GenericImageList list { false, false, {}, false };
    list.itemCount = 3;
    // The layer is registered as the list's listener through a plain pointer. It is declared first
    // and so outlives the list.
    list.listCallback = &layer;
    // With three items, 2 is the last valid index.
    list.selectItem(2);
    // Runs the deferred notification directly, since the test has no message loop running to
    // deliver it.
    list.handleAsyncUpdate();
    EXPECT_EQ(layer.chosenFrom, &list);
    EXPECT_EQ(layer.chosenIndex, 2);
}
