/*
 * Checks how EllipseAddon edits, stores and renders its list of up to four ellipses. Tests build
 * their own EllipseScene, 1500 by 1000 unless a size is given, and fill the list either through
 * the tool's buttons or directly with setAddonEllipses. Mask tests then render the scene and
 * compare sampled bytes with ellipseIdealValue, which recomputes the falloff without noise. Tests
 * that touch the tool or its buttons call buildToolControls first, because that call creates them.
 * The last test renders on a second thread while the list is being edited.
 */
#include "core/SxImageAlphaByte.h"
#include "core/SxPropertySet.h"
#include "tests/tools/EllipseTestFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
    class EllipseAddonTest : public ::testing::Test
    {
    protected:
        // The check sits in SetUp because GoogleTest does not run the body of a test that is
        // skipped there.
        void SetUp() override { SKIP_ELLIPSE_TEST_WITHOUT_DISPLAY(); }
    };

    // The noise-free mask value of one ellipse (radii as the mask widens them).
    double ellipseIdealValue(const SxEllipseShape& e, float x, float y, bool inverted)
    {
        // Works on a copy, so the caller's ellipse keeps its unwidened radii and can be passed in
        // again for the next pixel.
        auto wide = e;
        wide.radii.x *= EllipseAddon::maskRadiusFactor;
        wide.radii.y *= EllipseAddon::maskRadiusFactor;
        // Must follow the change of radii, so that falloffAt works from the widened shape and not
        // from values cached for the old one.
        wide.updateCache();
        const double t = wide.falloffAt({ x, y });
        // Smoothstep: t of 0 and 1 stay as they are and the slope is flat at both ends. A t of
        // 0.25 gives 0.0625 * 2.5 = 0.156, or about 40 of 255.
        const double s = t * t * (3.0 - 2.0 * t);
        return (inverted ? 1.0 - s : s) * 255.0;
    }

    // Replaces the whole list without going through the tool, so no button is involved. The list
    // is taken by value: caches are refreshed on this copy, which is then moved into the addon,
    // and the caller's ellipses stay untouched.
    void setAddonEllipses(EllipseAddon& addon, SxEllipseList list)
    {
        for (auto& e : list)
            e.updateCache();
        addon.getEllipses() = std::move(list);
    }
}

//==============================================================================
TEST_F(EllipseAddonTest, TheDefaultEllipseIsCentredAtAFifthOfTheSidesAndTurnsOnlyOutsideTouchHosts)
{
    for (const int hostKind : { 0, 5 })
    {
        SCOPED_TRACE(hostKind);
        EllipseScene scene(hostKind);
        // The orientation may differ from call to call, so the bound is tested on twenty ellipses.
        // Centre and radii must come out the same each time: 1500 / 2 and 1000 / 2, then 1500 / 5
        // and 1000 / 5.
        for (int i = 0; i < 20; ++i)
        {
            const auto e = scene.addon().makeDefaultEllipse();
            EXPECT_FLOAT_EQ(e.centre.x, 750.0f);
            EXPECT_FLOAT_EQ(e.centre.y, 500.0f);
            EXPECT_FLOAT_EQ(e.radii.x, 300.0f);
            EXPECT_FLOAT_EQ(e.radii.y, 200.0f);
            EXPECT_DOUBLE_EQ(e.inner, 0.4);
            EXPECT_TRUE(e.selected);
            if (hostKind == 5)
            {
                // Host kind 5 must give exactly zero, not merely a small angle, hence the exact
                // comparison.
                EXPECT_EQ(e.orientation, 0.0);
            }
            else
            {
                EXPECT_LE(std::abs(e.orientation), 0.1);
            }
        }
    }
}

TEST_F(EllipseAddonTest, AddAndDeleteButtonsEditTheListMakeTheToolCurrentAndTakeOneUndoEach)
{
    EllipseScene scene;
    scene.addon().buildToolControls(*scene.layer);
    ASSERT_NE(scene.tool(), nullptr);
    auto* add = scene.addon().getAddButton();
    auto* remove = scene.addon().getDeleteButton();
    ASSERT_NE(add, nullptr);
    ASSERT_NE(remove, nullptr);
    EXPECT_TRUE(add->isEnabled());
    EXPECT_FALSE(remove->isEnabled());

    for (int n = 1; n <= 4; ++n)
    {
        SCOPED_TRACE(n);
        // Clearing the current tool before each click means the later check can only pass if the
        // click itself made the ellipse tool current again.
        scene.frame->setCurrentTool(nullptr);
        scene.click(add);
        const auto& list = scene.addon().getEllipses();
        // Stops the test on a wrong size, so list.back() below is never called on an empty list.
        ASSERT_EQ((int) list.size(), n);
        EXPECT_TRUE(list.back().selected);
        // Writing i + 1 < size() rather than i < size() - 1 keeps the unsigned arithmetic from
        // wrapping, and leaves out the last ellipse, the only one that may be selected.
        for (size_t i = 0; i + 1 < list.size(); ++i)
            EXPECT_FALSE(list[i].selected);
        EXPECT_EQ(scene.frame->undoSnapshots, n);
        EXPECT_EQ(scene.frame->currentTool.getComponent(), scene.tool());
        EXPECT_TRUE(remove->isEnabled());
    }
    EXPECT_FALSE(add->isEnabled()) << "disabled after the fourth";

    // A fifth request, as if the button still answered, changes nothing.
    scene.layer->controlChanged(add);
    EXPECT_EQ(scene.addon().getEllipses().size(), 4u);
    EXPECT_EQ(scene.frame->undoSnapshots, 4);

    // Each delete removes the selected ellipse and selects the first left.
    for (int n = 3; n >= 0; --n)
    {
        SCOPED_TRACE(n);
        scene.frame->setCurrentTool(nullptr);
        scene.click(remove);
        const auto& list = scene.addon().getEllipses();
        ASSERT_EQ((int) list.size(), n);
        if (n > 0)
        {
            EXPECT_TRUE(list.front().selected);
        }
        // The four adds already took four snapshots and each delete takes one more: 5 when three
        // ellipses are left, 8 when none are.
        EXPECT_EQ(scene.frame->undoSnapshots, 4 + (4 - n));
        EXPECT_EQ(scene.frame->currentTool.getComponent(), scene.tool());
        EXPECT_TRUE(add->isEnabled());
    }
    EXPECT_FALSE(remove->isEnabled()) << "nothing left to delete";
}

TEST_F(EllipseAddonTest, TheOptionPanelHoldsTheFourButtonsAndInvertTogglesTheMask)
{
    EllipseScene scene;
    scene.addon().buildToolControls(*scene.layer);
    auto* panel = scene.tool()->getToolUIComponent();
    ASSERT_NE(panel, nullptr);
    for (const char* name : { "addEllipseTool", "removeEllipseTool", "invertEllipseButton", "applyButton" })
    {
        juce::Button* found = nullptr;
        // Looks only at direct children of the panel. The cast gives null for a child that has the
        // name but is not a button, so the assertion below covers both a missing control and one
        // of the wrong type.
        for (auto* child : panel->getChildren())
            if (child->getName() == name)
                found = dynamic_cast<juce::Button*>(child);
        ASSERT_NE(found, nullptr) << name;
        if (juce::String(name) == "invertEllipseButton")
        {
            // Clicked twice, to show that the button toggles rather than only switching inversion
            // on, and to leave the addon as it was.
            scene.click(found);
            EXPECT_TRUE(scene.addon().isInverted());
            scene.click(found);
            EXPECT_FALSE(scene.addon().isInverted());
        }
    }
    EXPECT_EQ(scene.tool()->getName(), "ellipseTool");
    EXPECT_EQ(scene.tool()->getBounds(), juce::Rectangle<int>(115, 0, 50, 27));
    EXPECT_TRUE(scene.layer->tools.contains(scene.tool()));
    EXPECT_EQ(scene.frame->undoSnapshots, 0) << "invert and apply are the owner's to render";
}

TEST_F(EllipseAddonTest, RebuildingTheControlsLeavesOneListedToolAndNoneCurrentThatIsGone)
{
    EllipseScene scene;
    // Counts are compared with this starting value, so the test does not depend on how many tools
    // the layer already lists.
    const int toolsBefore = scene.layer->tools.size();
    for (int cycle = 0; cycle < 10; ++cycle)
    {
        scene.addon().buildToolControls(*scene.layer);
        auto* tool = scene.tool();
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(scene.layer->tools.size(), toolsBefore + 1);
        // The tool is made current before the release, so that releaseControls has a reference to
        // clear in both the frame and the canvas. The local tool pointer must not be used after
        // that call.
        scene.frame->setCurrentTool(tool);
        scene.addon().releaseControls();
        EXPECT_EQ(scene.tool(), nullptr);
        EXPECT_EQ(scene.layer->tools.size(), toolsBefore);
        EXPECT_EQ(scene.frame->currentTool.getComponent(), nullptr);
        EXPECT_EQ(scene.canvas().getCurrentTool(), nullptr);
    }
    // A build without a release in between replaces the tool too.
    scene.addon().buildToolControls(*scene.layer);
    // The second build has to take the first tool off the layer's list itself; otherwise the count
    // would be toolsBefore + 2.
    scene.addon().buildToolControls(*scene.layer);
    EXPECT_EQ(scene.layer->tools.size(), toolsBefore + 1);
}

//==============================================================================
TEST_F(EllipseAddonTest, SavedEllipsesLiveInAThousandSquareAndLoadOntoAnyWorkingSize)
{
    // Declared outside the block, so the first scene is gone before the second one loads and the
    // property set is all that passes between them.
    SxPropertySet stored;
    SxEllipseList before;
    {
        EllipseScene scene;
        setAddonEllipses(scene.addon(), { EllipseScene::ellipse(750, 500, 300, 200, 0.25),
                                     EllipseScene::ellipse(150, 900, 60, 40, -1.0) });
        // A copy, taken to prove that saving scales only the stored numbers and leaves the live
        // list in image coordinates.
        before = scene.addon().getEllipses();
        scene.addon().saveSettings(stored, false);

        const auto& after = scene.addon().getEllipses();
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i)
        {
            EXPECT_EQ(after[i].centre.x, before[i].centre.x);
            EXPECT_EQ(after[i].radii.y, before[i].radii.y);
        }
    }
    EXPECT_EQ(stored.getValue("numberEllipses"), "2");
    // Each axis is scaled by itself to 1000: x 750 * 1000 / 1500 = 500 and radius 300 becomes 200,
    // while y values keep their size because the image is 1000 high. The first ellipse's keys have
    // no suffix, the second's end in 1. Orientation is stored unscaled.
    EXPECT_DOUBLE_EQ(stored.readNumber("ellipseXValue", -1), 500.0);
    EXPECT_DOUBLE_EQ(stored.readNumber("ellipseYValue", -1), 500.0);
    EXPECT_DOUBLE_EQ(stored.readNumber("ellipseRadiusXValue", -1), 200.0);
    EXPECT_DOUBLE_EQ(stored.readNumber("ellipseRadiusYValue", -1), 200.0);
    EXPECT_NEAR(stored.readNumber("mOrientation", -1), 0.25, 1e-6);
    EXPECT_DOUBLE_EQ(stored.readNumber("ellipseXValue1", -1), 100.0);
    EXPECT_DOUBLE_EQ(stored.readNumber("ellipseYValue1", -1), 900.0);
    EXPECT_NEAR(stored.readNumber("mOrientation1", -1), -1.0, 1e-6);

    // At half the size the stored values are multiplied by 0.75 across and 0.5 down: 500 becomes
    // 375 and 250, and the radii of 200 become 150 and 100.
    EllipseScene half(0, 750, 500);
    half.addon().loadSettings(stored, false);
    const auto& loaded = half.addon().getEllipses();
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_FLOAT_EQ(loaded[0].centre.x, 375.0f);
    EXPECT_FLOAT_EQ(loaded[0].centre.y, 250.0f);
    EXPECT_FLOAT_EQ(loaded[0].radii.x, 150.0f);
    EXPECT_FLOAT_EQ(loaded[0].radii.y, 100.0f);
    EXPECT_NEAR(loaded[0].orientation, 0.25, 1e-6);
    // Neither the inner value nor the selection is carried over: a loaded ellipse starts with
    // inner 0 and unselected.
    EXPECT_DOUBLE_EQ(loaded[0].inner, 0.0);
    EXPECT_FALSE(loaded[0].selected);
    EXPECT_FLOAT_EQ(loaded[1].centre.x, 75.0f);
    EXPECT_FLOAT_EQ(loaded[1].radii.y, 20.0f);

    SxPropertySet empty;
    half.addon().getEllipses().clear();
    half.addon().saveSettings(empty, false);
    EXPECT_EQ(empty.getAllProperties().size(), 0) << "an empty list writes no keys";
}

// Each case loads one set of text values and states how many ellipses must remain. Stored x is in
// thousandths of the width, so 200 becomes 300 on a 1500 wide image. In the last case the keys
// without suffix hold nan and inf, so the first ellipse is dropped and the second, at 100, moves
// to the front with x 150.
TEST_F(EllipseAddonTest, StoredValuesOutsideTheirRangeGiveAClearList)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, const char*>> keys;
        size_t count;
        float firstX; // image x of the first ellipse loaded
    };
    const Case cases[] = {
        { "NegativeCountIsNone", { { "numberEllipses", "-3" }, { "ellipseXValue", "500" } }, 0, 0 },
        { "CountAboveFourIsFour", { { "numberEllipses", "9" } }, 4, 0 },
        { "MissingKeysReadZero", { { "numberEllipses", "1" }, { "ellipseXValue", "200" } }, 1, 300 },
        { "TextThatIsNoNumberReadsZero", { { "numberEllipses", "1" }, { "ellipseXValue", "left" } }, 1, 0 },
        { "NoCountNoEllipses", { { "ellipseXValue", "500" } }, 0, 0 },
        { "NonFiniteValueDropsItsEllipse",
          { { "numberEllipses", "2" }, { "ellipseXValue", "nan" }, { "ellipseXValue1", "100" },
            { "ellipseRadiusYValue", "inf" } },
          1, 150 },
    };
    EllipseScene scene;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SxPropertySet set;
        for (const auto& [key, value] : c.keys)
            set.setString(key, value);
        // Seeds the list with an ellipse that matches no expected result, so a load that left the
        // old list in place would fail on the count or on firstX.
        setAddonEllipses(scene.addon(), { EllipseScene::ellipse(1, 1, 1, 1) });
        scene.addon().loadSettings(set, false);
        const auto& list = scene.addon().getEllipses();
        ASSERT_EQ(list.size(), c.count);
        if (c.count > 0)
        {
            EXPECT_FLOAT_EQ(list[0].centre.x, c.firstX);
        }
        for (const auto& e : list)
            EXPECT_TRUE(e.centre.isFinite() && e.radii.isFinite() && std::isfinite(e.orientation));
        // Rendering what was loaded is safe whatever it holds.
        ASSERT_NE(scene.render(), nullptr);
    }
}

//==============================================================================
TEST_F(EllipseAddonTest, OneEllipseIsLowInsideHighOutsideAndSoftOverTheWidenedRadii)
{
    EllipseScene scene;
    const auto e = EllipseScene::ellipse(750, 500, 300, 200);
    setAddonEllipses(scene.addon(), { e });
    auto* mask = scene.render();
    ASSERT_NE(mask, nullptr);
    ASSERT_EQ(mask->width, 1500);
    ASSERT_EQ(mask->height, 1000);

    // Full coverage is 0 and none is 255. With 1.5 levels of noise and truncation, 255 can drop to
    // 253, which sets the limits used here and below.
    EXPECT_LE(mask->getValue(750, 500), 2);
    EXPECT_LE(mask->getValue(750 + 100, 500 + 50), 2);
    for (const auto& [x, y] : { std::pair { 5, 5 }, { 1499, 999 }, { 750, 990 }, { 1150, 500 } })
        EXPECT_GE(mask->getValue(x, y), 253) << x << ", " << y;
    // 1.1 x the radius along the x axis: inside the 1.2-times widened ellipse.
    for (const int x : { 750 + 330, 750 - 330 })
    {
        // A radius of 300 widens to 360, so 330 lies at about 0.92 of it: still on the soft edge,
        // and therefore below the 253 expected outside.
        EXPECT_GE(mask->getValue(x, 500), 240) << x;
        EXPECT_LE(mask->getValue(x, 500), 244) << x;
    }
    // Every byte is the falloff within the 1.5 levels of noise, truncated.
    for (int y = 0; y < 1000; y += 37)
        for (int x = 0; x < 1500; x += 41)
            ASSERT_NEAR(mask->getValue(x, y), ellipseIdealValue(e, (float) x, (float) y, false), 2.5) << x << ", " << y;

    scene.addon().setInverted(true);
    // The pointer is fetched again because the changed setting makes the addon build its mask
    // anew.
    mask = scene.render();
    EXPECT_GE(mask->getValue(750, 500), 253);
    EXPECT_LE(mask->getValue(5, 5), 2);
    for (int y = 0; y < 1000; y += 53)
        for (int x = 0; x < 1500; x += 47)
            ASSERT_NEAR(mask->getValue(x, y), ellipseIdealValue(e, (float) x, (float) y, true), 2.5) << x << ", " << y;
}

// The centres are 200 apart and the radii widen from 250 to 300. At x 750 both ellipses are 100
// away, well inside; at x 450 the first is 200 away but the second 400, so the second's 255 wins.
TEST_F(EllipseAddonTest, OverlappingEllipsesMergeSoTheMaskIsLowOnlyWhereBothCover)
{
    EllipseScene scene;
    const auto a = EllipseScene::ellipse(650, 500, 250, 250), b = EllipseScene::ellipse(850, 500, 250, 250);
    setAddonEllipses(scene.addon(), { a, b });
    auto* mask = scene.render();
    ASSERT_NE(mask, nullptr);
    EXPECT_LE(mask->getValue(750, 500), 2) << "inside both";
    EXPECT_GE(mask->getValue(450, 500), 253) << "inside the first only";
    EXPECT_GE(mask->getValue(1050, 500), 253) << "inside the second only";
    EXPECT_GE(mask->getValue(750, 50), 253) << "outside both";
    for (int y = 200; y < 800; y += 29)
        for (int x = 300; x < 1200; x += 31)
        {
            const double sa = ellipseIdealValue(a, (float) x, (float) y, false);
            const double sb = ellipseIdealValue(b, (float) x, (float) y, false);
            // A screen blend: the second value fills part of what the first leaves up to 255.
            // Values of 100 and 100 give 100 + floor(60.8) = 160, and a 255 on either side stays
            // 255. The wider tolerance of 6 allows for noise in both ellipses and for rounding in
            // the merge.
            const double merged = sa + std::floor(sb * (255.0 - sa) / 255.0);
            ASSERT_NEAR(mask->getValue(x, y), merged, 6.0) << x << ", " << y;
        }

    // Drawn into a mask of the owner's, several ellipses merge with what it holds.
    SxOwned<SxImageAlphaByte> own(new SxImageAlphaByte(1500, 1000));
    // One call fills the whole image, which relies on rows of 1500 bytes lying directly one after
    // another. Starting from 255, the merge can only give 255, even at 750, 500 where both
    // ellipses are low.
    std::memset(own->getRowPointer(0), 255, 1500 * 1000);
    scene.addon().renderDetailMask(*own);
    EXPECT_EQ(own->getValue(750, 500), 255);
    EXPECT_EQ(own->getValue(100, 100), 255);
}

TEST_F(EllipseAddonTest, AnUnchangedMaskIsKeptAndAnyChangeOrADisabledAddonIsHonoured)
{
    EllipseScene scene;
    setAddonEllipses(scene.addon(), { EllipseScene::ellipse(750, 500, 300, 200) });
    auto* first = scene.render();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(scene.addon().getMaskBuildCount(), 1);
    EXPECT_EQ(scene.render(), first);
    EXPECT_EQ(scene.addon().getMaskBuildCount(), 1) << "nothing changed";

    // The centre is written straight into the list and nothing tells the addon, so render has to
    // find the change by itself.
    scene.addon().getEllipses()[0].centre.x = 700.0f;
    scene.render();
    EXPECT_EQ(scene.addon().getMaskBuildCount(), 2);
    EXPECT_LE(scene.layer->maskSeen->getValue(700, 500), 2);

    scene.addon().toggleInverted();
    scene.render();
    EXPECT_EQ(scene.addon().getMaskBuildCount(), 3);

    // Disabled, the render leaves the mask as it was.
    auto* kept = scene.addon().getDetailMask();
    const auto valueBefore = kept->getValue(700, 500);
    // Both edits that follow would force a rebuild in an enabled addon; the unchanged pointer,
    // byte and build count show that render did nothing.
    scene.addon().enabled = false;
    scene.addon().toggleInverted();
    scene.addon().getEllipses().clear();
    scene.render();
    EXPECT_EQ(scene.addon().getDetailMask(), kept);
    EXPECT_EQ(kept->getValue(700, 500), valueBefore);
    EXPECT_EQ(scene.addon().getMaskBuildCount(), 3);

    // No ellipses: an all-clear mask of the render's size.
    scene.addon().enabled = true;
    // An empty list gives 0 here, not the 255 found outside an ellipse. The two toggles above have
    // cancelled out, so the mask is not inverted.
    scene.render();
    EXPECT_EQ(scene.layer->maskSeen->getValue(750, 500), 0);
}

// The list is edited only on the test's own thread, through the tool, while the renderer thread
// calls render without pause. Between starting the thread and joining it no ASSERT may be used:
// its early return would destroy a joinable std::thread, which terminates the program.
TEST_F(EllipseAddonTest, RendersOnAnotherThreadWhileTheToolEditsTheListStayConsistent)
{
    EllipseScene scene;
    scene.addon().buildToolControls(*scene.layer);
    std::atomic<bool> stop { false };
    std::atomic<int> renders { 0 };
    RasterPtr small = makeRaster(150, 100);
    std::thread renderer([&] {
        while (! stop)
        {
            LayerRenderContext context;
            context.imageBelow = small.get();
            scene.addon().render(context);
            ++renders;
        }
    });
    // Runs at least 200 edits and goes on until 20 renders have finished, so a renderer that
    // starts late still overlaps with edits. The list grows to four and then loses its selection,
    // so its size keeps changing.
    for (int i = 0; i < 200 || renders < 20; ++i)
    {
        if (scene.addon().getEllipses().size() < 4)
            scene.tool()->addEllipse(scene.addon().makeDefaultEllipse());
        else
            scene.tool()->removeSelectedEllipses(true);
    }
    // Has to come before join, since the renderer leaves its loop only when it sees this flag. The
    // join in turn keeps small and scene alive until the last render is over.
    stop = true;
    renderer.join();
    EXPECT_GE(renders.load(), 20);
}
