/*
 * Exercises a layer stack from outside: which layers render again after a change, what a stack
 * render returns and who owns it, and how layers are inserted, replaced, selected and deleted.
 * Most tests build a base with effects above it, render once so that outputs are cached and the
 * layers clean, then change one thing and compare render counts, dirty flags or layer order. The
 * layers are raw pointers whose ownership moves between test and stack, so the delete flags and
 * the calls that take a result decide who frees what.
 */
#include "LayerTestSupport.h"

#include "layers/LayerPrototypes.h"

#include <gtest/gtest.h>

namespace
{
    // A stack over one base image with effect layers above it.
    struct StackFixture : public ::testing::Test
    {
        // The image and the callback are declared before the stack so that they are destroyed
        // after it; the base layer was built on the one and the stack was given a pointer to the
        // other.
        std::unique_ptr<SxImageRgbaBytes> image = makeImage(30, 20);
        RecordingManagerCallback owner;
        LayerManager stack;
        TestBaseLayer* base = nullptr;

        void SetUp() override
        {
            stack.setCallback(&owner);
            base = new TestBaseLayer(image.get());
            stack.appendLayer(base);
        }

        TestEffectLayer* addEffect()
        {
            auto* layer = new TestEffectLayer();
            stack.appendLayer(layer);
            return layer;
        }

        // Fills the caches and leaves each layer clean. A failed ASSERT here leaves this helper
        // but not the test that called it.
        void renderClean()
        {
            stack.renderStack(nullptr, false, false);
            for (auto* layer : stack.getLayers())
                ASSERT_FALSE(layer->isDirty());
        }

        std::vector<Layer*> layers()
        {
            auto list = stack.getLayers();
            return { list.begin(), list.end() };
        }
    };

    // Counts the outputs the layers hold at this moment, so it can also be called from inside a
    // render to catch the peak.
    int countOutputsOfSize(LayerManager& stack, int width, int height)
    {
        int count = 0;
        for (auto* layer : stack.getLayers())
            if (auto* out = layer->getOutputImage(); out != nullptr && out->width == width && out->height == height)
                ++count;
        return count;
    }

    // A layer that renders even while hidden.
    class AlwaysRenderedLayer : public TestEffectLayer
    {
    public:
        bool isAlwaysRendered() override { return true; }
    };

    // A layer kept at index 1 by reordering.
    class StaysAboveBaseLayer : public TestEffectLayer
    {
    public:
        bool staysAboveBase() override { return true; }
    };

    // A layer whose post pass answers an image of its own.
    class PostPassLayer : public TestEffectLayer
    {
    public:
        bool hasPostPass() override { return true; }
        SxImageRgbaBytes* renderPostPass(LayerRenderContext& context) override
        {
            ++postPasses;
            // The layer keeps owning this image, so a caller that takes the stack's result needs a
            // copy of it.
            ensureSecondImage(context);
            return secondImage.get();
        }
        int postPasses = 0;
    };
}

// Dirty propagation ----------------------------------------------------------

TEST_F(StackFixture, OnlyTheDirtyLayerRendersAndTakesTheCachedOutputBelow)
{
    auto* a = addEffect();
    auto* b = addEffect();
    renderClean();
    // The first render has already counted once for each effect, so the counters restart here.
    a->renderCount = b->renderCount = 0;

    b->setDirty(true);
    auto* result = stack.renderStack(nullptr, false, false);

    EXPECT_EQ(a->renderCount, 0);
    EXPECT_EQ(b->renderCount, 1);
    // The clean layer a is not rendered to feed b; b reads the output a cached earlier.
    EXPECT_EQ(b->lastImageBelow, a->getOutputImage());
    EXPECT_EQ(result, b->getOutputImage());
}

TEST_F(StackFixture, InvalidateFromMarksTheLayerAndReRenderingLayersAbove)
{
    auto* a = addEffect();
    auto* b = addEffect();
    auto* c = addEffect();
    // With this off, c keeps its cached output when something under it changes, so the marking
    // passes it by.
    c->rerenderWhenBelowChanges = false;
    renderClean();

    stack.invalidateFrom(a, false);

    EXPECT_FALSE(base->isDirty());
    EXPECT_TRUE(a->isDirty());
    EXPECT_TRUE(b->isDirty());
    EXPECT_FALSE(c->isDirty());
    EXPECT_EQ(owner.renderRequests, 0);

    // The second argument decides whether the owner is asked to render: false above left the count
    // at 0, true raises it to 1 and asks for the busy display.
    stack.invalidateFrom(a, true);
    EXPECT_EQ(owner.renderRequests, 1);
    EXPECT_TRUE(owner.lastShowBusy);
}

TEST_F(StackFixture, InvalidateFromMarksEvenALayerThatDoesNotFollowChangesBelow)
{
    auto* a = addEffect();
    // The flag covers changes below the layer, not a change to the layer itself, so being named in
    // the call still marks it.
    a->rerenderWhenBelowChanges = false;
    renderClean();

    stack.invalidateFrom(a, false);
    EXPECT_TRUE(a->isDirty());

    // A layer outside the stack is marked too, although there is nothing above it to follow.
    TestEffectLayer outside;
    outside.setDirty(false);
    stack.invalidateFrom(&outside, false);
    EXPECT_TRUE(outside.isDirty());
}

TEST_F(StackFixture, InvalidateAboveTellsWhetherAnythingAboveRendersAgain)
{
    auto* a = addEffect();
    auto* b = addEffect();
    b->rerenderWhenBelowChanges = false;
    renderClean();

    // The one layer above is clean and does not follow changes below, so nothing there needs
    // rendering and b stays at the single render from renderClean.
    EXPECT_FALSE(stack.invalidateAbove(a, false));
    stack.renderStack(nullptr, false, false);
    EXPECT_EQ(b->renderCount, 1);
    EXPECT_FALSE(a->isDirty());

    // A layer above that is already dirty makes the answer true, even though it ignores changes
    // below.
    b->setDirty(true);
    EXPECT_TRUE(stack.invalidateAbove(a, false));

    // Now b is clean but follows changes, so the call itself marks it. The layer named in the call
    // stays clean, unlike with invalidateFrom.
    b->rerenderWhenBelowChanges = true;
    b->setDirty(false);
    EXPECT_TRUE(stack.invalidateAbove(a, false));
    EXPECT_TRUE(b->isDirty());
    EXPECT_FALSE(a->isDirty());

    TestEffectLayer outside;
    EXPECT_FALSE(stack.invalidateAbove(&outside, false));
}

// The owner is still alive but detached, so a count above 0 would mean the stack had kept the old
// pointer.
TEST_F(StackFixture, RequestRenderWithoutACallbackDoesNothing)
{
    stack.setCallback(nullptr);
    stack.requestRender(nullptr);
    EXPECT_EQ(owner.renderRequests, 0);
}

// Stack render -----------------------------------------------------------------

TEST_F(StackFixture, AHiddenEffectLeavesTheBaseImageAsTheResult)
{
    auto* effect = addEffect();
    effect->setVisible(false);

    // With no effect to render, the result is the base image itself and not a copy.
    EXPECT_EQ(stack.renderStack(nullptr, false, false), image.get());
    EXPECT_EQ(effect->renderCount, 0);

    // Asking to take the result must yield a separate copy here. The fixture still owns the base
    // image, and handing that out would free it twice.
    std::unique_ptr<SxImageRgbaBytes> taken(stack.renderStack(nullptr, false, true));
    ASSERT_NE(taken, nullptr);
    EXPECT_NE(taken.get(), image.get());
    EXPECT_TRUE(taken->isEqualTo(*image));
}

TEST_F(StackFixture, AnAlwaysRenderedLayerRendersWhileHidden)
{
    auto* layer = new AlwaysRenderedLayer();
    stack.appendLayer(layer);
    layer->setVisible(false);

    auto* result = stack.renderStack(nullptr, false, false);
    EXPECT_EQ(result, layer->getOutputImage());
    // Visibility is the one thing changed here, so a count of 0 would mean the hidden layer had
    // been skipped.
    EXPECT_EQ(layer->renderCount, 1);
}

TEST_F(StackFixture, FinalRenderDropsOutputsBelowOnceTheLayerAboveHasRendered)
{
    auto* one = addEffect();
    auto* two = addEffect();
    auto* three = addEffect();
    renderClean();

    // The outputs are already cached, so this render draws nothing new: the three counts still add
    // up to 3, one each from renderClean. It does release the outputs under the top layer.
    stack.finalRender = true;
    auto* result = stack.renderStack(nullptr, false, false);

    EXPECT_EQ(one->getOutputImage(), nullptr);
    EXPECT_EQ(two->getOutputImage(), nullptr);
    ASSERT_NE(three->getOutputImage(), nullptr);
    EXPECT_EQ(result, three->getOutputImage());
    EXPECT_EQ(one->renderCount + two->renderCount + three->renderCount, 3);

    // Back in normal mode the two dropped outputs have to be rebuilt, which takes one and two to 2
    // renders. The top layer kept its cache and stays at 1.
    stack.finalRender = false;
    stack.renderStack(nullptr, false, false);
    EXPECT_EQ(one->renderCount, 2);
    EXPECT_EQ(two->renderCount, 2);
    EXPECT_EQ(three->renderCount, 1);
    EXPECT_NE(one->getOutputImage(), nullptr);
}

TEST_F(StackFixture, FullSizeRenderNeverHoldsMoreThanTwoFullSizeOutputs)
{
    std::vector<TestEffectLayer*> effects;
    for (int i = 0; i < 4; ++i)
        effects.push_back(addEffect());
    renderClean();

    // The caches hold 30 x 20 outputs when the base changes to 90 x 60. Nothing is marked dirty by
    // hand, so the change of image has to make the effects render at the new size.
    auto fullSize = makeImage(90, 60);
    base->image = fullSize.get();
    int most = 0;
    // The count is taken as each effect finishes, because the peak is over by the time renderStack
    // returns. Two is enough for any step: the output being read and the one being written.
    for (auto* effect : effects)
        effect->onRendered = [&](TestEffectLayer&) { most = std::max(most, countOutputsOfSize(stack, 90, 60)); };

    stack.finalRender = true;
    std::unique_ptr<SxImageRgbaBytes> result(stack.renderStack(nullptr, false, true));

    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->width, 90);
    EXPECT_LE(most, 2);
    // The top output went to the caller and the ones below were dropped, so no layer holds a 90 x
    // 60 output any more.
    EXPECT_EQ(countOutputsOfSize(stack, 90, 60), 0);
}

// One effect over the base is too short a stack for dropping outputs, so its cache survives a
// final render.
TEST_F(StackFixture, FinalRenderOfTwoLayersKeepsTheirCaches)
{
    auto* effect = addEffect();
    renderClean();
    stack.finalRender = true;
    stack.renderStack(nullptr, false, false);
    EXPECT_NE(effect->getOutputImage(), nullptr);
}

TEST_F(StackFixture, TakingTheResultHandsOverTheTopOutput)
{
    auto* a = addEffect();
    auto* b = addEffect();
    renderClean();
    auto* cached = b->getOutputImage();

    std::unique_ptr<SxImageRgbaBytes> taken(stack.renderStack(nullptr, false, true));

    // The caller gets the cached image itself, not a copy, and the layer is left without an output
    // so that the two cannot both free it.
    EXPECT_EQ(taken.get(), cached);
    EXPECT_EQ(b->getOutputImage(), nullptr);
    EXPECT_NE(a->getOutputImage(), nullptr);

    // Having lost its output, b must render again and reaches 2, while a still has its cache and
    // stays at 1.
    stack.renderStack(nullptr, false, false);
    EXPECT_EQ(b->renderCount, 2);
    EXPECT_EQ(a->renderCount, 1);
}

TEST_F(StackFixture, APendingContextAppliesToOneRender)
{
    auto* effect = addEffect();
    // The owner's scale differs from the pending one, so the value the effect sees tells which
    // source was used.
    owner.scale = 1.5f;

    LayerRenderContext pending;
    pending.scale = 4.0f;
    pending.orientationAtImageSize = true;
    stack.setRenderContext(pending);

    stack.renderStack(nullptr, false, false);
    EXPECT_FLOAT_EQ(effect->renderContext.scale, 4.0f);
    EXPECT_TRUE(effect->renderContext.orientationAtImageSize);
    EXPECT_EQ(stack.pendingContext, nullptr);

    // The pending context was used up by the first render. This one falls back to the owner's 1.5,
    // and the orientation flag returns to false.
    stack.renderStack(nullptr, false, false);
    EXPECT_FLOAT_EQ(effect->renderContext.scale, 1.5f);
    EXPECT_FALSE(effect->renderContext.orientationAtImageSize);
}

TEST_F(StackFixture, TheContextCarriesRegionFlagsAndTheBaseImage)
{
    auto* effect = addEffect();
    stack.finalRender = true;

    stack.renderStack(nullptr, true, false);
    // Without a region the context covers the whole 30 x 20 image, and the last two values are one
    // less than its width and height: 29 and 19.
    EXPECT_EQ(effect->renderContext.region, SxRect(0, 0, 29, 19));
    EXPECT_TRUE(effect->renderContext.finalRender);
    EXPECT_TRUE(effect->renderContext.regionFlag);
    EXPECT_EQ(effect->renderContext.baseImage, image.get());
    // The effect sits directly on the base, so the image below it and the base image are the same
    // object.
    EXPECT_EQ(effect->renderContext.imageBelow, image.get());
    EXPECT_EQ(effect->renderContext.coverageMask, base->mask.get());

    const SxRect region(2, 3, 10, 12);
    stack.finalRender = false;
    // The effect was rendered just above, so it is marked again to make it render with the new
    // region.
    effect->setDirty(true);
    stack.renderStack(&region, false, false);
    EXPECT_EQ(effect->renderContext.region, region);
    EXPECT_FALSE(effect->renderContext.finalRender);
}

TEST_F(StackFixture, WithoutACallbackTheScaleIsOne)
{
    auto* effect = addEffect();
    // A scale of 3 would show up in the effect if the stack still asked the detached owner.
    owner.scale = 3.0f;
    stack.setCallback(nullptr);
    stack.renderStack(nullptr, false, false);
    EXPECT_FLOAT_EQ(effect->renderContext.scale, 1.0f);
}

// Both forms answer null, so a caller that takes the result has to allow for it.
TEST(LayerStack, AnEmptyStackAnswersNull)
{
    LayerManager stack;
    EXPECT_EQ(stack.renderStack(nullptr, false, false), nullptr);
    EXPECT_EQ(stack.renderStack(nullptr, false, true), nullptr);
}

TEST_F(StackFixture, PostPassResultsBecomeTheStackResult)
{
    auto* post = new PostPassLayer();
    stack.appendLayer(post);

    auto* result = stack.renderStack(nullptr, false, false);
    EXPECT_EQ(post->postPasses, 1);
    // The post pass replaces the layer's ordinary output as the result of the stack.
    EXPECT_EQ(result, post->secondImage.get());

    std::unique_ptr<SxImageRgbaBytes> taken(stack.renderStack(nullptr, false, true));
    // The layer owns its second image, so taking the result has to copy it; the layer must still
    // have its own afterwards.
    EXPECT_NE(taken.get(), post->secondImage.get());
    EXPECT_NE(post->secondImage, nullptr);
}

// Stack structure --------------------------------------------------------------

TEST_F(StackFixture, InsertAboveSelectedUsesTheParentOfASelectedSubLayer)
{
    auto* a = addEffect();
    auto* b = addEffect();
    auto* c = addEffect();
    auto* sub = new TestEffectLayer();
    b->addSubLayer(sub);
    // The sub-layer is not in the stack's own list, so its parent link is what leads to b's
    // position.
    sub->parent = b;
    stack.selectLayer(sub, true);

    auto* x = new TestEffectLayer();
    stack.insertLayerAboveSelected(x);

    // The new layer lands right above b, not at the top and not among b's sub-layers.
    EXPECT_EQ(layers(), std::vector<Layer*>({ base, a, b, x, c }));
    EXPECT_EQ(x->manager, &stack);
}

TEST_F(StackFixture, InsertAboveSelectedAppendsWhenNothingIsSelected)
{
    auto* a = addEffect();
    auto* x = new TestEffectLayer();
    stack.insertLayerAboveSelected(x);
    EXPECT_EQ(layers(), std::vector<Layer*>({ base, a, x }));
}

TEST_F(StackFixture, ReplaceEffectLayerWithoutDeletingKeepsTheOldOne)
{
    auto* e1 = addEffect();
    std::unique_ptr<TestEffectLayer> keptE1;
    auto* e2 = new TestEffectLayer();
    // The flag is cleared first so that the dirty state checked below can come from the
    // replacement alone.
    e2->setDirty(false);

    stack.replaceEffectLayer(e2, false);
    // With false as the second argument the stack lets go of e1 without deleting it, so the test
    // takes it over. Reading its class key below relies on it being alive.
    keptE1.reset(e1);

    EXPECT_EQ(layers(), std::vector<Layer*>({ base, e2 }));
    EXPECT_TRUE(e2->isDirty());
    EXPECT_EQ(e2->manager, &stack);
    EXPECT_EQ(keptE1->getClassKey(), "TestEffect");

    auto* l = addEffect();
    auto* e3 = new TestEffectLayer();
    // The stack is base, e2, l here. The first effect, e2, is the one removed, and e3 goes on top
    // instead of into the freed place.
    stack.replaceEffectLayer(e3, true);
    EXPECT_EQ(layers(), std::vector<Layer*>({ base, l, e3 }));
}

TEST_F(StackFixture, ReplaceEffectLayerOnATwoLayerStackWithTheSameLayer)
{
    auto* e1 = addEffect();
    // The old and the new layer are the same object, so deletion must be skipped even though it is
    // asked for.
    stack.replaceEffectLayer(e1, true);
    EXPECT_EQ(layers(), std::vector<Layer*>({ base, e1 }));
}

TEST_F(StackFixture, DeletingAnAbsentLayerOnlyMarksReRenderingLayers)
{
    auto* a = addEffect();
    auto* b = addEffect();
    b->rerenderWhenBelowChanges = false;
    renderClean();
    // This layer lives on the test's own stack frame and must not be deleted. It is made before
    // the instances are counted, so an unchanged count shows that nothing was freed.
    TestEffectLayer absent;
    const int alive = TestEffectLayer::instancesAlive;

    stack.deleteLayer(&absent);

    EXPECT_EQ(TestEffectLayer::instancesAlive, alive);
    EXPECT_EQ(stack.getNumLayers(), 3);
    // Even the base is marked, because no position was found to start from; b is spared since it
    // ignores changes below.
    EXPECT_TRUE(base->isDirty());
    EXPECT_TRUE(a->isDirty());
    EXPECT_FALSE(b->isDirty());
}

TEST_F(StackFixture, DeletingALayerMarksTheLayersAboveIt)
{
    auto* a = addEffect();
    auto* b = addEffect();
    auto* c = addEffect();
    renderClean();

    stack.deleteLayer(b);
    EXPECT_EQ(layers(), std::vector<Layer*>({ base, a, c }));
    // The input of a has not changed, so it keeps its cache; c sat above the deleted layer and has
    // to render again.
    EXPECT_FALSE(a->isDirty());
    EXPECT_TRUE(c->isDirty());
}

TEST_F(StackFixture, ReplaceLayerPutsTheNewLayerInTheOldOnesPlace)
{
    auto* a = addEffect();
    auto* b = addEffect();
    auto* fresh = new TestEffectLayer();

    stack.replaceLayer(fresh, a);
    EXPECT_EQ(layers(), std::vector<Layer*>({ base, fresh, b }));

    TestEffectLayer absent;
    auto* unused = new TestEffectLayer();
    // With no layer to replace, the new one is not taken in, so it still belongs to the test and
    // is deleted here.
    stack.replaceLayer(unused, &absent);
    EXPECT_EQ(layers(), std::vector<Layer*>({ base, fresh, b }));
    delete unused;
}

TEST_F(StackFixture, InsertionsAndDetachingKeepEachLayerOnce)
{
    auto* a = addEffect();
    auto* b = new TestEffectLayer();
    stack.insertLayerAfterIndex(b, 0);
    EXPECT_EQ(layers(), std::vector<Layer*>({ base, b, a }));

    // Both calls name layers the stack already holds, so they neither add nor move anything. Had
    // the second one moved a below b, the order would be base, a, b.
    stack.appendLayer(b);
    stack.insertLayerBefore(a, b);
    EXPECT_EQ(layers(), std::vector<Layer*>({ base, b, a }));

    TestEffectLayer absent;
    auto* c = new TestEffectLayer();
    // An unknown reference layer means no insertion, which leaves c free to be inserted properly
    // next.
    stack.insertLayerBefore(c, &absent);
    EXPECT_EQ(stack.getNumLayers(), 3);
    stack.insertLayerBefore(c, a);
    EXPECT_EQ(layers(), std::vector<Layer*>({ base, b, c, a }));

    // Detaching removes the layer without deleting it, so the test has to.
    stack.detachLayer(c);
    EXPECT_EQ(layers(), std::vector<Layer*>({ base, b, a }));
    delete c;
}

TEST_F(StackFixture, ClearLayersInItsThreeForms)
{
    auto* a = addEffect();
    auto* b = addEffect();
    // The first flag includes the base and the second deletes what is removed. With both false the
    // effects stay alive and can be appended again.
    stack.clearLayers(false, false);
    EXPECT_EQ(layers(), std::vector<Layer*>({ base }));
    stack.appendLayer(a);
    stack.appendLayer(b);

    const int alive = TestEffectLayer::instancesAlive;
    stack.clearLayers(false, true);
    EXPECT_EQ(TestEffectLayer::instancesAlive, alive - 2);
    EXPECT_EQ(layers(), std::vector<Layer*>({ base }));

    // The base is removed but not deleted, which is why it can go back in below.
    stack.clearLayers(true, false);
    EXPECT_EQ(stack.getNumLayers(), 0);
    stack.appendLayer(base);
    addEffect();
    stack.clearLayers(true, true);
    EXPECT_EQ(stack.getNumLayers(), 0);
    // The effect added after the count was created and deleted again, so the total is still two
    // under the starting number.
    EXPECT_EQ(TestEffectLayer::instancesAlive, alive - 2);
}

TEST_F(StackFixture, SelectionQueries)
{
    auto* a = addEffect();
    auto* b = addEffect();
    auto* sub = new TestEffectLayer();
    a->addSubLayer(sub);
    sub->parent = a;

    EXPECT_EQ(stack.getSelectedLayer(), nullptr);
    // Index 0 is also the base's index, so the index alone cannot tell an empty selection from a
    // selected base.
    EXPECT_EQ(stack.getSelectedIndex(), 0);

    stack.selectLayer(sub, true);
    EXPECT_EQ(stack.getSelectedLayer(), sub);
    // A selected sub-layer is found by getSelectedLayer, but the index and the list cover the
    // stack's own layers and report nothing for it.
    EXPECT_EQ(stack.getSelectedIndex(), 0);
    EXPECT_TRUE(stack.getSelectedLayers().isEmpty());
    EXPECT_EQ(owner.selectionChanges, 1);

    // With false the earlier selection is kept. b is selected before a, yet the list comes back in
    // stack order, a then b.
    stack.selectLayer(b, false);
    stack.selectLayer(a, false);
    EXPECT_EQ(stack.getSelectedLayer(), a);
    EXPECT_EQ(stack.getSelectedIndex(), 1);
    const auto selectedLayers = stack.getSelectedLayers();
    EXPECT_EQ(std::vector<Layer*>(selectedLayers.begin(), selectedLayers.end()), std::vector<Layer*>({ a, b }));

    // With true the rest of the selection is dropped, the sub-layer's included.
    stack.selectLayer(b, true);
    EXPECT_FALSE(a->isSelected());
    EXPECT_FALSE(sub->isSelected());
    EXPECT_EQ(stack.getSelectedIndex(), 2);

    stack.selectLayer(a, false);
    // Here true turns the call round: a stays selected and the others are deselected. With false
    // it is a itself that is deselected.
    stack.deselectLayer(a, true);
    EXPECT_TRUE(a->isSelected());
    EXPECT_FALSE(b->isSelected());
    stack.deselectLayer(a, false);
    EXPECT_EQ(stack.getSelectedLayer(), nullptr);
}

TEST_F(StackFixture, FindLayerAndFirstEffectLayer)
{
    EXPECT_EQ(stack.firstEffectLayer(), nullptr);
    auto* a = addEffect();
    TestEffectLayer absent;
    EXPECT_EQ(stack.findLayer(a), 1);
    // An absent layer gives the layer count, one past the last index, while null gives 0, the same
    // as the base. A caller has to check for both before using the index.
    EXPECT_EQ(stack.findLayer(&absent), stack.getNumLayers());
    EXPECT_EQ(stack.findLayer(nullptr), 0);
    EXPECT_EQ(stack.firstEffectLayer(), a);
}

TEST_F(StackFixture, TheLayerThatStaysAboveTheBaseMovesToIndexOne)
{
    auto* a = addEffect();
    auto* stays = new StaysAboveBaseLayer();
    stack.appendLayer(stays);
    EXPECT_EQ(stack.findLayerStayingAboveBase(), stays);

    stack.moveLayerStayingAboveBase();
    EXPECT_EQ(layers(), std::vector<Layer*>({ base, stays, a }));
    // The layer is already at index 1, so a second call must leave the order alone.
    stack.moveLayerStayingAboveBase();
    EXPECT_EQ(layers(), std::vector<Layer*>({ base, stays, a }));
}

TEST_F(StackFixture, HasVisibleLayerAboveLooksAboveTheParent)
{
    auto* a = addEffect();
    auto* b = addEffect();
    auto* sub = new TestEffectLayer();
    a->addSubLayer(sub);
    sub->parent = a;

    // The sub-layer is judged by its parent's position: b is visible above a, so the answer is
    // true until b is hidden.
    EXPECT_TRUE(stack.hasVisibleLayerAbove(sub));
    b->setVisible(false);
    EXPECT_FALSE(stack.hasVisibleLayerAbove(a));
    EXPECT_FALSE(stack.hasVisibleLayerAbove(b));
    // The sub-layer was not appended itself; it has the stack as its manager through belonging to
    // a.
    EXPECT_EQ(sub->manager, &stack);
}

TEST(LayerStack, NeverDeletesARegisteredPrototype)
{
    const int before = TestEffectLayer::instancesAlive;
    auto prototype = std::make_unique<TestEffectLayer>();
    // The registry gets a bare pointer and the test keeps ownership, so a deletion by the stack
    // would free the prototype twice.
    registerEffectLayerPrototype(prototype.get());

    {
        auto image = makeImage(8, 8);
        LayerManager stack;
        stack.appendLayer(new TestBaseLayer(image.get()));

        // Each pair puts the prototype in and removes it by a different path with deletion in
        // force: deleteLayer, replaceLayer, clearLayers without and with the base, and
        // replaceEffectLayer. The last append leaves it inside for the stack's destructor.
        stack.appendLayer(prototype.get());
        stack.deleteLayer(prototype.get());
        stack.appendLayer(prototype.get());
        stack.replaceLayer(new TestEffectLayer(), prototype.get());
        stack.appendLayer(prototype.get());
        stack.clearLayers(false, true);
        stack.appendLayer(prototype.get());
        stack.replaceEffectLayer(new TestEffectLayer(), true);
        stack.appendLayer(prototype.get());
        stack.clearLayers(true, true);
        stack.appendLayer(prototype.get());
    }

    // The stack is gone by now, so the prototype must not keep a pointer to it.
    EXPECT_EQ(prototype->manager, nullptr);
    std::unique_ptr<Layer> made(createLayerByClassName("TestEffect"));
    EXPECT_NE(made, nullptr);
    // Freed before the count, so that before + 1 stands for the prototype alone and shows that the
    // ordinary effects were all deleted.
    made.reset();
    EXPECT_EQ(TestEffectLayer::instancesAlive, before + 1);

    // This must run before the prototype goes out of scope. The checks above use EXPECT, which
    // carries on after a failure; an ASSERT could leave the test with the prototype still
    // registered.
    unregisterLayerPrototype(prototype.get());
}

TEST_F(StackFixture, RandomizingAndScalingReachEveryLayer)
{
    struct Recording : public TestEffectLayer
    {
        void randomize() override { ++calls; }
        void randomizeSettings() override { ++calls; }
        void scaleToFullSize(SxImageRgbaBytes*, SxImageRgbaBytes*) override { ++calls; }
        void scaleToPreviewSize(SxImageRgbaBytes*, SxImageRgbaBytes*) override { ++calls; }
        // One counter serves all four methods, so the test checks totals: five calls on the stack
        // must make five on each layer, without showing which method each one reached.
        int calls = 0;
    };
    auto* a = new Recording();
    auto* b = new Recording();
    stack.appendLayer(a);
    stack.appendLayer(b);

    stack.randomizeAll();
    stack.randomizeAllSettings();
    stack.randomizeAllStyles();
    stack.scaleToFullSize(image.get(), image.get());
    stack.scaleToPreviewSize(image.get(), image.get());
    EXPECT_EQ(a->calls, 5);
    EXPECT_EQ(b->calls, 5);
}
