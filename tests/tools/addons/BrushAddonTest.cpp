/*
 * Checks the mask-painting add-on: how its mask is created for a working image, painted and erased
 * by its two tools, and used to blend an overlay over the source. Working images reach the add-on
 * through the layer, and each one replaces the mask, so a mask pointer has to be fetched again
 * afterwards. Replacing and blending take the same lock, which one test proves with a second
 * thread. The last test also covers the point-list add-ons, building and releasing their controls
 * repeatedly while one of their tools is current.
 */
#include "AddonTestCanvas.h"

#include "core/SxImageRgbaBytes.h"
#include "tools/SxBrushLineTool.h"
#include "tools/SxBrushTool.h"
#include "tools/addons/BrushAddon.h"
#include "tools/addons/BrushPointListAddonEffectUI.h"
#include "ui/kit/SxLayoutComponent.h"
#include "ui/kit/SxSlider.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <thread>

namespace maskBrushAddonTest
{
// A macro and not a function, because the skip returns from the function it is written in and so
// has to expand inside the test body.
#define SKIP_WITHOUT_DISPLAY() \
    if (! hasDisplay()) GTEST_SKIP() << "needs an X display"

// An empty mask passes, since there is no byte to differ; tests that need pixels check the size
// first.
bool everyByteIs(const SxImageAlphaByte& mask, uint8_t value)
{
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            if (mask.getValue(x, y) != value)
                return false;
    return true;
}

uint32_t pixelAt(const SxImageRgbaBytes& image, int x, int y)
{
    uint8_t p[4];
    image.getPixelBytes(p, x, y);
    // The first byte goes into the lowest bits, so the bytes 64, 32, 200, 255 become 0xffc82040,
    // which can be compared directly with a packed colour.
    return (uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16) | ((uint32_t) p[3] << 24);
}

// The shared brush state is a member, so it is reset before the constructor body creates the
// add-on, and the add-on never sees sizes left by an earlier test.
struct MaskBrushCanvas : AddonCanvas
{
    explicit MaskBrushCanvas(int fillInitially = 0)
    {
        addon = new BrushAddon(*layer, fillInitially);
        layer->buildToolControls();
    }
    SharedBrushStateReset sharedState;
    BrushAddon* addon = nullptr;
};
} // namespace maskBrushAddonTest

using namespace maskBrushAddonTest;

TEST(BrushAddonMask, ANewMaskStartsFilledOrClearForEveryNewWorkingImage)
{
    SharedBrushStateReset sharedState;
    for (int fill : { 0, 1 })
    {
        Layer layer;
        auto* addon = new BrushAddon(layer, fill);
        EXPECT_EQ(addon->getMaskImage(), nullptr) << "no mask before the first working image";

        // Any nonzero fill means a mask of 255 throughout, zero means a clear one.
        const uint8_t expected = fill != 0 ? 255 : 0;
        SxImageRgbaBytes first(40, 30), second(50, 20);
        // The add-on hears of the image through the layer that owns it, and only then has a mask.
        layer.sourceImageChanged(&first, true);
        auto* mask = addon->getMaskImage();
        ASSERT_NE(mask, nullptr);
        EXPECT_EQ(mask->width, 40);
        EXPECT_EQ(mask->height, 30);
        EXPECT_TRUE(everyByteIs(*mask, expected));

        layer.sourceImageChanged(&second, false);
        // Fetched again because the new working image brought a new mask; the earlier pointer must
        // not be used any more.
        mask = addon->getMaskImage();
        ASSERT_NE(mask, nullptr);
        EXPECT_EQ(mask->width, 50);
        EXPECT_EQ(mask->height, 20);
        EXPECT_TRUE(everyByteIs(*mask, expected));

        // An image without pixels gives a mask object that exists but is not valid, so callers
        // must check validity and not only for null. A null image ends the same way.
        SxImageRgbaBytes nothing(0, 0);
        layer.sourceImageChanged(&nothing, false);
        ASSERT_NE(addon->getMaskImage(), nullptr);
        EXPECT_FALSE(addon->getMaskImage()->isValid()) << "an empty mask";
        layer.sourceImageChanged(nullptr, false);
        EXPECT_FALSE(addon->getMaskImage()->isValid());
    }
}

TEST(BrushAddonMask, TheBrushesPaintAndEraseTheMaskAndAnEmptyMaskTakesNothing)
{
    SKIP_WITHOUT_DISPLAY();
    MaskBrushCanvas b;
    BrushAddon::sharedBrushSize = 40.0f;
    b.addon->controlChanged(b.addon->getSizeSlider(1)->getSlider());
    b.layer->sourceImageChanged(b.image.get(), true);
    auto* on = b.addon->getBrushOnTool();
    auto* off = b.addon->getBrushOffTool();
    EXPECT_FLOAT_EQ(on->getSoftness(), 0.2f);
    EXPECT_TRUE(on->hideMaskOverlay);
    EXPECT_EQ(on->getMode(), SxBrushMode::paint);
    EXPECT_EQ(off->getMode(), SxBrushMode::erase);

    // The stroke runs level from x = 100 to 200, so (150, 100) is the middle of its centre line
    // and surely under the brush.
    b.stroke(on, { 100.0f, 100.0f }, { 200.0f, 100.0f });
    const uint8_t painted = b.addon->getMaskImage()->getValue(150, 100);
    EXPECT_GT(painted, 0);
    b.stroke(off, { 100.0f, 100.0f }, { 200.0f, 100.0f });
    // Only the direction is tested: erasing over the same path must lower the value, not
    // necessarily to 0.
    EXPECT_LT(b.addon->getMaskImage()->getValue(150, 100), painted);

    // From here on the mask has no pixels. The stroke must run through without writing and without
    // bringing a valid mask back.
    SxImageRgbaBytes nothing(0, 0);
    b.layer->sourceImageChanged(&nothing, false);
    b.stroke(on, { 100.0f, 100.0f }, { 200.0f, 100.0f });
    EXPECT_FALSE(b.addon->getMaskImage()->isValid());
}

TEST(BrushAddonControls, SizeKeysAndSlidersShareOneSizeAndTheMaskButtonsLeaveTheMask)
{
    SKIP_WITHOUT_DISPLAY();
    MaskBrushCanvas b(1);
    b.layer->sourceImageChanged(b.image.get(), true);

    struct KeyCase
    {
        float start;
        char key;
        // Whether the add-on reports the key as handled; an unhandled key must leave the size as
        // it was.
        bool used;
        float after;
    };
    // A step is 25 and the range 5 to 250: 120 - 25 = 95, while 240 + 25 = 265 stops at 250. A key
    // that cannot change the size, such as ']' at 250, is reported as unused.
    const KeyCase cases[] = { { 5.0f, '[', false, 5.0f },     { 250.0f, ']', false, 250.0f },
                              { 240.0f, ']', true, 250.0f },  { 30.0f, '[', true, 5.0f },
                              { 120.0f, '[', true, 95.0f },   { 120.0f, 'b', false, 120.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.start) + " " + c.key);
        BrushAddon::sharedBrushSize = c.start;
        // The first tool is set along with the shared size, so that an unused key can be checked
        // against both.
        b.addon->getBrushOnTool()->setBrushSize(c.start);
        EXPECT_EQ(b.addon->keyPressed(juce::KeyPress(c.key)), c.used);
        EXPECT_FLOAT_EQ(BrushAddon::sharedBrushSize, c.after);
        EXPECT_FLOAT_EQ(b.addon->getBrushOnTool()->getBrushSize(), c.after);
        // An unused key updates nothing, so the other tool and the slider may still show the size
        // of an earlier case.
        if (c.used)
        {
            EXPECT_FLOAT_EQ(b.addon->getBrushOffTool()->getBrushSize(), c.after);
            EXPECT_FLOAT_EQ((float) b.addon->getSizeSlider(2)->getSlider()->getValue(), c.after);
        }
    }

    // Moving the second slider moves the first and both tools.
    b.addon->getSizeSlider(2)->getSlider()->setValue(66.0, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ(b.addon->getSizeSlider(1)->getSlider()->getValue(), 66.0);
    EXPECT_FLOAT_EQ(b.addon->getBrushOnTool()->getBrushSize(), 66.0f);

    // The owner handles "Fill", "Clear" and "Invert"; the add-on leaves the mask.
    b.addon->getMaskImage()->getRowPointer(10)[10] = 3;
    // One byte was just set to 3 in a mask full of 255. A fill, clear or invert by the add-on
    // would change that byte or its neighbour.
    for (auto* tool : { (SxTool*) b.addon->getBrushOnTool(), (SxTool*) b.addon->getBrushOffTool() })
        for (const char* name : { "fillButton", "clearButton", "invertButton" })
        {
            // Control names end in 1 on the painting tool's panel and in 2 on the erasing tool's.
            const juce::String n(tool == b.addon->getBrushOnTool() ? 1 : 2);
            auto* button = dynamic_cast<juce::Button*>(findNamedChild(*tool->getToolUIComponent(), name + n));
            ASSERT_NE(button, nullptr) << name;
            b.layer->controlChanged(button);
        }
    EXPECT_EQ(b.addon->getMaskImage()->getValue(10, 10), 3);
    EXPECT_EQ(b.addon->getMaskImage()->getValue(11, 10), 255);

    // Releasing deletes the tools and sliders, so a size key has nothing left to act on and must
    // be refused.
    b.layer->releaseControls();
    EXPECT_FALSE(b.addon->keyPressed(juce::KeyPress('[')));
}

//==============================================================================
TEST(BrushAddonApplyMask, TheSourceIsCopiedInsideTheClippedRegionAndTheOverlayBlendsThroughTheMask)
{
    SharedBrushStateReset sharedState;
    // Three different colours, so that a copied source, a blended overlay and an untouched pixel
    // can be told apart.
    const uint32_t source = packColour(64, 32, 200, 255), before = packColour(16, 16, 16, 255),
                   overlay = packColour(192, 160, 40, 255);
    auto sourceImage = makeRaster(20, 10, source);
    auto overlayImage = makeRaster(20, 10, overlay);
    LayerRenderContext context;
    context.imageBelow = sourceImage.get();
    // On the 20 x 10 images this is clipped to columns 0 to 8 and rows 2 to 9; the right edge,
    // column 8, belongs to the region.
    context.region = SxRect(-5.0f, 2.0f, 8.0f, 30.0f);   // sticks out left and below

    struct Case
    {
        const char* name;
        bool withMask;
        std::function<void(SxImageAlphaByte&)> prepare;
        std::function<uint32_t(int x)> inside;   // expected pixel inside the region, by column
    };
    const Case cases[] = {
        { "NoMaskCopiesTheSource", false, nullptr, [&](int) { return source; } },
        { "MaskZeroGivesTheSourceAndFullTheOverlay", true,
          [](SxImageAlphaByte& m) {
              // The mask starts at 0, and each row is set to 255 from column 4 on. Within the
              // region, columns 0 to 3 must therefore show the source and columns 4 to 8 the
              // overlay.
              for (int y = 0; y < m.height; ++y)
                  std::memset(m.getRowPointer(y) + 4, 255, (size_t) m.width - 4);
          },
          [&](int x) { return x < 4 ? source : overlay; } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Layer layer;
        auto* addon = new BrushAddon(layer, 0);
        // Without a working image the add-on has no mask at all. The blend then copies the source
        // and ignores the overlay.
        if (c.withMask)
        {
            layer.sourceImageChanged(sourceImage.get(), true);
            c.prepare(*addon->getMaskImage());
        }
        auto output = makeRaster(20, 10, before);
        addon->applyMask(context, *output, overlayImage.get());
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 20; ++x)
            {
                // The clipped region again: row 30 and column -5 lie outside the image, so only
                // the right and top limits need testing.
                const bool inRegion = x <= 8 && y >= 2;
                ASSERT_EQ(pixelAt(*output, x, y), inRegion ? c.inside(x) : before) << x << "," << y;
            }
    }

    // Coverage is mask x overlay alpha / 255: a transparent overlay leaves the source.
    Layer layer;
    // The mask is 255 everywhere, so only the overlay's alpha can hold the coverage down: 255 x 0
    // / 255 = 0.
    auto* addon = new BrushAddon(layer, 1);
    layer.sourceImageChanged(sourceImage.get(), true);
    auto clearOverlay = makeRaster(20, 10, packColour(192, 160, 40, 0));
    auto output = makeRaster(20, 10, before);
    addon->applyMask(context, *output, clearOverlay.get());
    EXPECT_EQ(pixelAt(*output, 3, 5), source);
    // A region wholly outside writes nothing.
    context.region = SxRect(30.0f, 30.0f, 40.0f, 40.0f);
    auto untouched = makeRaster(20, 10, before);
    addon->applyMask(context, *untouched, overlayImage.get());
    EXPECT_EQ(pixelAt(*untouched, 19, 9), before);
}

// A render that blends while a new working image replaces the mask waits for
// the replacement and reads the new mask, never the one being freed.
TEST(BrushAddonApplyMask, TheMaskIsReadUnderTheMaskLockThatItsReplacementTakes)
{
    SharedBrushStateReset sharedState;
    const uint32_t source = packColour(64, 32, 200, 255), overlay = packColour(192, 160, 40, 255);
    auto sourceImage = makeRaster(20, 10, source);
    auto overlayImage = makeRaster(20, 10, overlay);
    Layer layer;
    auto* addon = new BrushAddon(layer, 1);
    layer.sourceImageChanged(sourceImage.get(), true);
    auto* oldMask = addon->getMaskImage();
    // The old mask is cleared by hand, while its replacement will be 255. A render that read the
    // old one would give the source colour, one that reads the new one gives the overlay.
    for (int y = 0; y < oldMask->height; ++y)
        std::memset(oldMask->getRowPointer(y), 0, (size_t) oldMask->width);

    LayerRenderContext context;
    context.imageBelow = sourceImage.get();
    // Both limits are included, so 0 to 19 by 0 to 9 is the whole image.
    context.region = SxRect(0.0f, 0.0f, 19.0f, 9.0f);
    auto output = makeRaster(20, 10, packColour(16, 16, 16, 255));
    // Stays signalled once set, so it does not matter whether the render finishes before or after
    // the wait below.
    juce::WaitableEvent blended(true);
    std::thread render;
    {
        // Held as a brush or a new working image holds it.
        const juce::ScopedLock lock(addon->getMaskLock());
        render = std::thread([&] {
            addon->applyMask(context, *output, overlayImage.get());
            blended.signal();
        });
        // The wait has to time out: the render thread needs the lock that this thread holds.
        EXPECT_FALSE(blended.wait(300)) << "the render read the mask while another thread held its lock";
        // Takes the mask lock a second time on this thread, which works because a JUCE critical
        // section may be entered again by its owner.
        layer.sourceImageChanged(sourceImage.get(), false);   // a fresh mask, 255 everywhere
    }
    // The lock was released at the end of the block, so the render can go on. The long limit only
    // ends a hang.
    EXPECT_TRUE(blended.wait(60000));
    // The thread must be joined before its object is destroyed, or the program is terminated.
    render.join();
    EXPECT_EQ(pixelAt(*output, 0, 0), overlay);
    EXPECT_EQ(pixelAt(*output, 19, 9), overlay);
}

//==============================================================================
// Building and releasing the controls again and again leaves the layer's own
// tools as they were and never leaves a deleted tool current.
TEST(BrushAddonCycles, TenBuildAndReleaseCyclesLeaveTheToolListAsItWas)
{
    SKIP_WITHOUT_DISPLAY();
    struct Kind
    {
        const char* name;
        std::function<AddonCallback*(Layer&)> make;
    };
    // Every maker returns the common base pointer, so one loop can run the three kinds of add-on.
    const Kind kinds[] = {
        { "mask brush", [](Layer& l) { return (AddonCallback*) new BrushAddon(l, 0); } },
        { "point list", [](Layer& l) { return (AddonCallback*) new BrushPointListAddon(l, 0); } },
        { "effect column", [](Layer& l) { return (AddonCallback*) new BrushPointListAddonEffectUI(l, 0); } },
    };
    for (const auto& kind : kinds)
    {
        SCOPED_TRACE(kind.name);
        SharedBrushStateReset sharedState;
        AddonCanvas c;
        auto* own = new SxTool("layersOwnTool");
        c.layer->addTool(own, false);
        auto* addon = kind.make(*c.layer);
        // A copy of the list with just the layer's own tool in it; creating the add-on adds no
        // tools, building the controls does.
        const auto before = c.layer->tools;

        // These pointers turn null when their component is deleted, so they can be asked after the
        // tools are gone.
        std::vector<juce::Component::SafePointer<SxTool>> made;
        for (int cycle = 0; cycle < 10; ++cycle)
        {
            c.layer->buildToolControls();
            // The layer's own tool stays at index 0 and the add-on's two follow it.
            ASSERT_EQ(c.layer->tools.size(), 3);
            auto* first = c.layer->tools[1];
            made.emplace_back(first);
            made.emplace_back(c.layer->tools[2]);
            // Alternates between the two tools, so each of them is released while it is current.
            c.frame.setCurrentTool(cycle % 2 == 0 ? first : c.layer->tools[2]);
            // Null for the other two kinds, which have no panel to build.
            auto* effectUI = dynamic_cast<BrushPointListAddonEffectUI*>(addon);
            std::unique_ptr<SxLayoutComponent> layout;
            if (effectUI != nullptr)
            {
                layout = std::make_unique<SxLayoutComponent>(false, false);
                effectUI->buildEffectPanel(*layout);
                layout->finishLayout();
                EXPECT_EQ(c.layer->tools.size(), 3) << "the panel shows the listed tools";
                EXPECT_EQ(effectUI->getBrushOnTool(), first);
                // Every other cycle the panel goes first, taking the tools on its row with it.
                if (cycle % 2 == 1)
                {
                    // Destroying the layout deletes the tools placed in its row, and they must
                    // leave the layer's list and the canvas as they go.
                    layout.reset();
                    EXPECT_EQ(c.layer->tools, before);
                    EXPECT_EQ(c.canvas().getCurrentTool(), nullptr);
                }
            }

            // In the odd cycles of the effect column the tools are already gone, so releasing must
            // cope with that. In the even ones the tools go first and the layout is destroyed
            // after them.
            c.layer->releaseControls();
            EXPECT_EQ(c.layer->tools, before);
            EXPECT_EQ(c.frame.currentTool.getComponent(), nullptr);
            EXPECT_EQ(c.canvas().getCurrentTool(), nullptr);
        }
        for (const auto& tool : made)
            EXPECT_EQ(tool.getComponent(), nullptr) << "every tool made was deleted";
        EXPECT_EQ(c.layer->tools, before);
    }
}
