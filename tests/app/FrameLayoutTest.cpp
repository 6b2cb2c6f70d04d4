// The product frame's layout at 1280 x 800, its tooltip texts, the effect
// panel's slides, the hold-to-compare button and the frame's control table.
#include "FrameLayoutTestSupport.h"

#include "layers/LayerPrototypes.h"
#include "tests/support/MessageLoopWait.h"
#include "tests/support/TestPeerMouse.h"
#include "ui/kit/SxTool.h"
#include "ui/kit/EaseComponentAnimator.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxMainLookAndFeel.h"
#include "ui/kit/SxMainMenuButton.h"
#include "ui/kit/SxImageComponent.h"
#include "ui/kit/SxThreeImageButton.h"
#include "tools/SxToolTabController.h"
#include "ui/panels/PresetManager.h"

#include <gtest/gtest.h>

namespace
{
    // The four parts are left, top, right and bottom. At 1280 x 800 with the strip down, this
    // gives left 1280 - 256 = 1024, top 33, right 1280 and bottom 800. runUntilSlideEnds compares
    // the panel's expression with this text, so its wording has to match what the frame sets.
    constexpr const char* openPanel = "parent.width - 256, topBar.height, left + 256, presetControlComponent.top";
    constexpr const char* closedPanel = "parent.width, topBar.height, left + 256, presetControlComponent.top";

    // A missing component becomes the word "absent", so it shows up as a difference in a table
    // instead of a null access.
    juce::String boundsText(const juce::Component* component)
    {
        if (component == nullptr)
            return "absent";
        const auto b = component->getBounds();
        return juce::String(b.getX()) + " " + juce::String(b.getY()) + " " + juce::String(b.getWidth()) + " "
               + juce::String(b.getHeight());
    }

    struct ExpectedBounds
    {
        const char* name;
        const char* bounds;   // "x y width height", or "absent"
    };

    // One line per component, "name: x y width height", in table order.
    juce::String dumpBounds(frametest::LayoutFrame& frame, std::initializer_list<ExpectedBounds> rows, bool expected)
    {
        juce::StringArray lines;
        for (const auto& row : rows)
        {
            // The canvas is fetched through its accessor; the other rows are looked up by
            // component name.
            const juce::String name(row.name);
            const juce::Component* component =
                name == "canvas" ? frame.getCanvasComponent() : frame.child(name);
            // The expected and the actual dump come from the same loop, so they differ only in
            // rows whose bounds are wrong, and one EXPECT_EQ reports all of those together.
            lines.add(name + ": " + (expected ? juce::String(row.bounds) : boundsText(component)));
        }
        return lines.joinIntoString("\n");
    }

    // The cast gives null both for a null component and for one without a settable tooltip, so
    // either case yields the placeholder text and fails a comparison with a real tooltip.
    juce::String tooltipOf(juce::Component* component)
    {
        auto* client = dynamic_cast<juce::SettableTooltipClient*>(component);
        return client != nullptr ? client->getTooltip() : juce::String("(no tooltip client)");
    }

    bool waitUntil(std::function<bool()> predicate, int timeoutMs = 20000)
    {
        return phototest::runUntil(predicate, timeoutMs);
    }

    // A slide has ended once the panel holds its resting expression and the
    // animator has let it go: the frame's 150 ms timer that sets the
    // expression can run before the animation's last step on a slow machine,
    // and a click while the animator still holds the panel is ignored.
    bool runUntilSlideEnds(frametest::LayoutFrame& frame, const char* expression)
    {
        auto* panel = frame.getEffectPanel();
        auto* animator = frame.getLayout().getEffectPanelAnimator();
        // The arrows fade beside the panel and may end later on a loaded machine.
        return waitUntil([&] {
            // The arrows are part of the condition because a caller reads the right arrow's alpha
            // straight after this wait and expects exactly 1.
            return getBoundsExpression(panel) == expression && ! animator->isAnimating(panel)
                   && ! animator->isAnimating(frame.getRightArrow()) && ! animator->isAnimating(frame.getLeftArrow());
        });
    }

    // The frame is not built in a SetUp(), because some tests must choose a host kind or change a
    // setting first. Each test therefore creates its frame itself, either through makeFrame() or
    // by hand.
    class FrameLayoutTest : public ::testing::Test
    {
    protected:
        void makeFrame(int hostKind = 0)
        {
            frame = std::make_unique<frametest::LayoutFrame>();
            // The host kind has to be known before the interface is built, since it decides which
            // buttons are created: kinds 2 and 4, for example, get no open or crop button.
            frame->setHostKind(hostKind);
            frame->buildInterface();
        }

        // Dereferences the frame, so it may be called only after the test has created one.
        SxSettingsFile& settings() { return *frame->getMainSettings(); }

        // Declared before the frame, so the frame is destroyed first and the temporary home still
        // exists while it goes.
        TemporaryHome home;
        std::unique_ptr<frametest::LayoutFrame> frame;
    };
}

TEST_F(FrameLayoutTest, TheProductFrameAt1280By800MatchesTheLayoutTable)
{
    makeFrame();
    ASSERT_TRUE(frame->openTestPhoto(home.getHome()));

    // The effect panel and the preset strip start beyond the right and
    // bottom edges.
    const std::initializer_list<ExpectedBounds> closed {
        { "topBar", "0 0 1280 33" },
        { "topBarShadow", "0 33 1280 8" },
        { "subToolBarComp", "0 33 1280 30" },
        { "subToolInsideControlComponent", "10 33 1270 30" },
        { "effectControlComponent", "1280 33 256 767" },
        { "presetControlComponent", "0 800 1280 155" },
        { "getPhotoButton", "16 1 50 30" },
        { "savePhotoButton", "82 1 50 30" },
        { "cropButton", "435 1 50 30" },
        { "zoomInButton", "495 1 50 30" },
        { "undoButton", "555 1 50 30" },
        { "redoButton", "615 1 50 30" },
        { "zoomOutButton", "675 1 50 30" },
        { "originalButton", "735 1 50 30" },
        { "newsButton", "1046 1 50 30" },
        { "infoButton", "1100 1 50 30" },
        { "productsButton", "1154 1 50 30" },
        { "randomizeButton", "1212 1 50 30" },
        { "arrowRightButton", "991 33 41 30" },
        { "leftArrowButton", "1245 33 41 30" },
        { "canvas", "0 63 1281 738" },
    };
    // The canvas starts at 33 + 30 = 63, below the two bars. Its size of 1281 by 738 takes it to x
    // = 1281 and y = 801, one pixel past the frame's right and bottom edges.
    EXPECT_EQ(dumpBounds(*frame, closed, false), dumpBounds(*frame, closed, true));

    // Opened, the panel stands at 1024 and the bars and the canvas end there;
    // with the strip up the panel ends at the strip's top.
    frame->controlChanged(frame->getLeftArrow());
    // The panel moves in steps, so the bounds can be compared only once the slide has ended.
    ASSERT_TRUE(runUntilSlideEnds(*frame, openPanel));
    // The strip is put in place directly instead of being slid up. Its top becomes 800 - 155 =
    // 645, and the panel's bottom, tied to presetControlComponent.top, follows it.
    setBoundsFromExpression(frame->getLayout().getPresetStripComponent(), "0, parent.height - 155, left + parent.width, top + 155");
    // The panel's height is now 645 - 33 = 612. The canvas again reaches one pixel further than
    // its neighbours' edges: 1025 against the panel's left at 1024, and 63 + 583 = 646 against the
    // strip's top at 645.
    const std::initializer_list<ExpectedBounds> opened {
        { "subToolBarComp", "0 33 1024 30" },
        { "subToolInsideControlComponent", "10 33 1014 30" },
        { "effectControlComponent", "1024 33 256 612" },
        { "presetControlComponent", "0 645 1280 155" },
        { "canvas", "0 63 1025 583" },
    };
    EXPECT_EQ(dumpBounds(*frame, opened, false), dumpBounds(*frame, opened, true));
}

TEST_F(FrameLayoutTest, TheRedoButtonShowsTheUndoArtMirrored)
{
    makeFrame();
    auto* undo = frame->child("undoButton");
    auto* redo = frame->child("redoButton");
    ASSERT_NE(undo, nullptr);
    ASSERT_NE(redo, nullptr);
    // The mirrored column below is worked out from the undo picture's width alone, so it fits the
    // redo picture only when both are equally wide.
    ASSERT_EQ(undo->getBounds().getWidth(), redo->getBounds().getWidth());
    // Scale 1 gives one image pixel per layout pixel, so the art is compared at the size it has in
    // the tool bar.
    const auto undoPixels = undo->createComponentSnapshot(undo->getLocalBounds(), true, 1.0f);
    const auto redoPixels = redo->createComponentSnapshot(redo->getLocalBounds(), true, 1.0f);

    // Each value is the largest alpha difference of a single pixel, not a sum, so one clearly
    // wrong pixel is enough to raise it.
    int mirroredDifference = 0, plainDifference = 0;
    for (int y = 0; y < undoPixels.getHeight(); ++y)
        for (int x = 0; x < undoPixels.getWidth(); ++x)
        {
            const auto u = undoPixels.getPixelAt(x, y), r = redoPixels.getPixelAt(x, y);
            // Column x is paired with its mirror image: in a 50 pixel wide button, column 0 meets
            // column 49 and column 10 meets column 39. Only alpha is compared, so the shape counts
            // and the colour does not.
            const auto m = redoPixels.getPixelAt(undoPixels.getWidth() - 1 - x, y);
            mirroredDifference = std::max(mirroredDifference, std::abs((int) u.getAlpha() - (int) m.getAlpha()));
            plainDifference = std::max(plainDifference, std::abs((int) u.getAlpha() - (int) r.getAlpha()));
        }
    EXPECT_LE(mirroredDifference, 8);
    // Blank or symmetrical art would pass the mirror check on its own. This one demands at least
    // one pixel where the two unmirrored pictures differ strongly.
    EXPECT_GT(plainDifference, 100) << "undo and redo must not look the same";
}

namespace
{
    const juce::Image& iconOf(frametest::LayoutFrame& frame, const juce::String& name)
    {
        // The function returns a reference, so the image for a missing button or icon has to be
        // static. It is a null image, which callers detect with isValid().
        static const juce::Image none;
        auto* button = dynamic_cast<SxMainMenuButton*>(frame.child(name));
        if (button == nullptr || button->getIconComponent() == nullptr)
            return none;
        return button->getIconComponent()->getImage();
    }

    // A pixel counts as ink when it is more than half opaque. Points outside the picture count as
    // bare, so callers can sample circles and offsets without clipping them.
    bool isInked(const juce::Image& picture, float x, float y)
    {
        // The casts cut towards zero: 7.9 reads pixel 7, and -0.4 reads pixel 0 and is not
        // rejected as outside.
        const int ix = (int) x, iy = (int) y;
        if (ix < 0 || iy < 0 || ix >= picture.getWidth() || iy >= picture.getHeight())
            return false;
        return picture.getPixelAt(ix, iy).getAlpha() > 128;
    }

    int inkedPixels(const juce::Image& picture)
    {
        int count = 0;
        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
                count += isInked(picture, (float) x, (float) y) ? 1 : 0;
        return count;
    }

    // The value unclear is returned when no gap is found or both ends look alike. The tests ask
    // for a definite direction, so it fails them.
    enum class Turn
    {
        clockwise,
        anticlockwise,
        unclear
    };

    // Which way a round arrow about the picture's centre turns on screen: an
    // arc with a gap, and an arrow head sticking out beyond the arc at the
    // end of it the arrow travels to.
    Turn turnOfRoundArrow(const juce::Image& picture)
    {
        // One step is one degree, which is why 45 steps further down cover 45 degrees.
        constexpr int steps = 360;
        const float cx = (float) picture.getWidth() / 2, cy = (float) picture.getHeight() / 2;
        // Half the shorter side, so a circle with a smaller radius stays within the picture in
        // both directions.
        const float outer = std::min(cx, cy);
        auto inkAt = [&](int step, float radius) {
            // Callers pass steps below 0 and above 359. Since % keeps the sign in C++, the
            // remainder is shifted and taken again: -1 becomes 359, and 365 becomes 5.
            const double angle = juce::MathConstants<double>::twoPi * (double) ((step % steps + steps) % steps) / steps;
            return isInked(picture, cx + radius * (float) std::cos(angle), cy + radius * (float) std::sin(angle));
        };

        // The arc lies on the circle that the most angles ink.
        float ringRadius = 0;
        int mostInked = 0;
        // Very small circles are left out, because around the centre a few pixels would cover all
        // angles and could pass for the arc.
        for (float radius = 2; radius < outer; radius += 0.5f)
        {
            int inked = 0;
            for (int step = 0; step < steps; ++step)
                inked += inkAt(step, radius) ? 1 : 0;
            // The comparison is strict, so of several equally inked circles the smallest is kept.
            if (inked > mostInked)
                mostInked = inked, ringRadius = radius;
        }

        // The gap: the longest run of bare angles on that circle.
        int gapStart = -1, gapLength = 0;
        for (int step = 0; step < steps; ++step)
        {
            // A run is measured only from its first bare angle, the one that follows an inked
            // angle. This also handles a gap across step 0: with 350 to 10 bare, step 0 is skipped
            // because 359 is bare too, and the run is found whole at step 350 with length 21.
            if (inkAt(step, ringRadius) || ! inkAt(step - 1, ringRadius))
                continue;
            int length = 0;
            // The count may run past step 359, as inkAt wraps the angle; the limit of one full
            // turn keeps the loop finite in any case.
            while (length < steps && ! inkAt(step + length, ringRadius))
                ++length;
            if (length > gapLength)
                gapStart = step, gapLength = length;
        }
        // No start was found, which means the circle is either inked all the way round or bare all
        // the way round. Neither has an end where an arrow head could sit.
        if (gapStart < 0)
            return Turn::unclear;

        // Ink well outside the arc over the 45 degrees beside one end of the gap.
        auto headInk = [&](int gapEnd, int away) {
            // gapEnd is the last bare angle on that side and away points out of the gap, so k = 1
            // is the first angle of the arc. Sampling starts at 1.3 times the ring's radius, for a
            // ring of 10 at 13, to leave the arc's own stroke out. If that already reaches the
            // outer limit, nothing is sampled and both ends count 0.
            int inked = 0;
            for (int k = 1; k <= 45; ++k)
                for (float radius = ringRadius * 1.3f; radius < outer; radius += 0.5f)
                    inked += inkAt(gapEnd + away * k, radius) ? 1 : 0;
            return inked;
        };
        // With a gap of 40 steps starting at 300, the first call looks at 299 down to 255. The
        // second starts from 339 and looks at 340 up to 384, which wraps round to 24.
        const int beforeGap = headInk(gapStart, -1), afterGap = headInk(gapStart + gapLength - 1, 1);
        if (beforeGap == afterGap)
            return Turn::unclear;
        // Angles grow clockwise on screen (y points down): a head where the
        // arc runs into the gap's start travels towards growing angles.
        return beforeGap > afterGap ? Turn::clockwise : Turn::anticlockwise;
    }
}

TEST_F(FrameLayoutTest, EveryToolBarButtonHasAPicture)
{
    makeFrame();
    for (const char* name : { "getPhotoButton", "savePhotoButton", "cropButton", "zoomInButton", "undoButton",
                              "redoButton", "zoomOutButton", "originalButton", "newsButton", "infoButton",
                              "productsButton", "randomizeButton" })
    {
        const auto& icon = iconOf(*frame, name);
        ASSERT_TRUE(icon.isValid()) << name;
        // A valid image may still be blank, so more than a fiftieth of its area must be inked: an
        // icon of 40 by 20 has 800 pixels and needs at least 17 inked ones.
        EXPECT_GT(inkedPixels(icon), icon.getWidth() * icon.getHeight() / 50) << name;
    }
}

TEST_F(FrameLayoutTest, TheCropPictureIsCornerMarksAroundAClearMiddle)
{
    makeFrame();
    const auto& crop = iconOf(*frame, "cropButton");
    ASSERT_TRUE(crop.isValid());
    // The sample points scale with the icon. At a height of 40, reach is 10 and the corners are
    // looked for 7 pixels to the side of the centre and 7 above or below it.
    const float cx = (float) crop.getWidth() / 2, cy = (float) crop.getHeight() / 2, reach = (float) crop.getHeight() / 4;
    EXPECT_FALSE(isInked(crop, cx, cy));
    // One mark's corner at the bottom left of the middle, the other's at its top right.
    EXPECT_TRUE(isInked(crop, cx - reach * 0.7f, cy + reach * 0.7f));
    EXPECT_TRUE(isInked(crop, cx + reach * 0.7f, cy - reach * 0.7f));
}

// The mirror test alone would still pass if the undo and redo art were swapped; this one fixes
// which way each of them turns.
TEST_F(FrameLayoutTest, UndoTurnsBackAnticlockwiseAndRedoClockwise)
{
    makeFrame();
    EXPECT_EQ(turnOfRoundArrow(iconOf(*frame, "undoButton")), Turn::anticlockwise);
    EXPECT_EQ(turnOfRoundArrow(iconOf(*frame, "redoButton")), Turn::clockwise);
}

TEST_F(FrameLayoutTest, HostKindsGiveTheApplyButtonAndDropTheOpenAndCropButtons)
{
    struct Case
    {
        int kind;
        const char* tooltip;
        bool squareCorners;
    };
    for (const auto& c : { Case { 4, "Apply your image back to Lightroom.", false },
                           Case { 2, "Apply your image back to Host.", true } })
    {
        // The frame's own texts; the product's final tooltip step is not run.
        frame = std::make_unique<frametest::LayoutFrame>();
        frame->setHostKind(c.kind);
        frame->buildUserInterface();
        frame->setSize(1280, 800);
        // The button keeps the name savePhotoButton for these hosts but has another class. The
        // cast therefore fails both when the button is missing and when the ordinary picture
        // button was built.
        auto* apply = dynamic_cast<SxRoundRectangleButton*>(frame->child("savePhotoButton"));
        ASSERT_NE(apply, nullptr) << c.kind;
        ASSERT_NE(apply->getCaptionLabel(), nullptr);
        EXPECT_EQ(apply->getCaptionLabel()->getText(), "Apply to Photo") << c.kind;
        EXPECT_EQ(apply->getTooltip(), c.tooltip) << c.kind;
        EXPECT_EQ(boundsText(apply), "15 5 130 24") << c.kind;
        EXPECT_EQ(frame->child("getPhotoButton"), nullptr) << c.kind;
        EXPECT_EQ(frame->child("cropButton"), nullptr) << c.kind;

        // Radius 0 fills the corner pixel completely; radius 1 rounds it off.
        const auto picture = apply->createComponentSnapshot(apply->getLocalBounds(), false);
        const auto cornerAlpha = picture.getPixelAt(0, 0).getAlpha();
        if (c.squareCorners)
            EXPECT_EQ(cornerAlpha, 255) << c.kind;
        else
            EXPECT_LT(cornerAlpha, 250) << c.kind;
        // Destroys this frame before the next pass. The assignment at the top of the loop
        // constructs the new frame first, so without this line two frames would exist at once.
        frame.reset();
    }
}

TEST_F(FrameLayoutTest, TooltipsAreTheFramesOwnTexts)
{
    frame = std::make_unique<frametest::LayoutFrame>();
    frame->buildUserInterface();

    // The texts are compared exactly, including the blank at the end of the first one.
    const std::pair<const char*, const char*> rows[] = {
        { "getPhotoButton", "Load a photo from your hard drive. " },
        { "savePhotoButton", "Save your image to your hard drive." },
        { "cropButton", "Cut off unwanted areas around the image." },
        { "undoButton", "Undo the last edit" },
        { "zoomInButton", "Zoom in to examine small details." },
        { "zoomOutButton", "Zoom Out to view a larger proportion of your image." },
        { "redoButton", "Redo the last edit that was undone." },
        { "originalButton", "Hold down to view the original image for a quick comparison." },
        { "infoButton", "Opens the Info Page for this product. Internet connection required to view Info Page using "
                        "web browser." },
        { "productsButton", "Takes you to our website." },
        { "newsButton", "Shows the Latest News." },
        { "randomizeButton", "Randomizes the Styles. This feature creates thousands of variations by switching "
                             "'Styles' and adjusting their settings." },
        { "arrowRightButton", "Click to hide the Adjust Tab." },
        { "leftArrowButton", "Click to show the Adjust Tab." },
    };
    for (const auto& [name, text] : rows)
        EXPECT_EQ(tooltipOf(frame->child(name)), text) << name;
    EXPECT_EQ(tooltipOf(dynamic_cast<juce::Component*>(frame->getPanButton())),
              "Use this to move the image within the app.");
}

TEST_F(FrameLayoutTest, TheTooltipWindowFollowsTheSetting)
{
    frame = std::make_unique<frametest::LayoutFrame>();
    // Set between creating the frame and building its interface, so that the build already finds
    // tooltips turned off.
    settings().setValue("showToolTips", false);
    frame->buildUserInterface();
    EXPECT_EQ(frame->getLayout().getTooltipWindow(), nullptr);
    // With the setting off, even an explicit request must not create the window.
    frame->showTooltips();
    EXPECT_EQ(frame->getLayout().getTooltipWindow(), nullptr);

    settings().setValue("showToolTips", true);
    frame->showTooltips();
    auto* window = frame->getLayout().getTooltipWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getParentComponent(), nullptr);
    // A window without a parent cannot inherit the frame's look and feel through the component
    // tree, so it has to be given it explicitly.
    EXPECT_EQ(&window->getLookAndFeel(), static_cast<juce::LookAndFeel*>(&frame->getMainLookAndFeel()));
    frame->showTooltips();
    // Asking again while the window exists keeps the same one and does not replace it.
    EXPECT_EQ(frame->getLayout().getTooltipWindow(), window);

    frame->hideTooltips();
    EXPECT_EQ(frame->getLayout().getTooltipWindow(), nullptr);
}

TEST_F(FrameLayoutTest, ArrowsSlideTheEffectPanelAndIgnoreClicksDuringASlide)
{
    makeFrame();
    ASSERT_TRUE(frame->openTestPhoto(home.getHome()));
    auto* panel = frame->getEffectPanel();
    auto* animator = frame->getLayout().getEffectPanelAnimator();
    ASSERT_EQ(panel->getX(), 1280);

    frame->controlChanged(frame->getLeftArrow());
    // The new state is stored at the click, while the panel is still on its way.
    EXPECT_TRUE(settings().getBoolValue("effectControlComponentOpened", false));
    // If the slide were not running here, the two clicks that follow would not test what happens
    // during one.
    ASSERT_TRUE(animator->isAnimating(panel));
    // Clicks while it moves: neither arrow turns it round.
    frame->controlChanged(frame->getRightArrow());
    frame->controlChanged(frame->getLeftArrow());
    EXPECT_TRUE(settings().getBoolValue("effectControlComponentOpened", false));
    ASSERT_TRUE(runUntilSlideEnds(*frame, openPanel));
    EXPECT_EQ(panel->getX(), 1024);
    EXPECT_TRUE(frame->getRightArrow()->isEnabled());
    EXPECT_FALSE(frame->getLeftArrow()->isEnabled());
    EXPECT_FLOAT_EQ(frame->getRightArrow()->getAlpha(), 1.0f);

    frame->controlChanged(frame->getRightArrow());
    EXPECT_TRUE(settings().containsKey("effectControlComponentOpened"));
    // A false is stored as an empty text under an existing key. The containsKey() check and the
    // default of true in the next read tell it apart from a setting that was never written.
    EXPECT_EQ(settings().getValue("effectControlComponentOpened", "unset"), "");
    EXPECT_FALSE(settings().getBoolValue("effectControlComponentOpened", true));
    // Clicked while the panel is closing. The click has to be ignored, so the wait is for the
    // closed expression and the setting stays false.
    frame->controlChanged(frame->getLeftArrow());
    ASSERT_TRUE(runUntilSlideEnds(*frame, closedPanel));
    EXPECT_EQ(panel->getX(), 1280);
    EXPECT_FALSE(settings().getBoolValue("effectControlComponentOpened", true));
    EXPECT_TRUE(frame->getLeftArrow()->isEnabled());
    EXPECT_FALSE(frame->getRightArrow()->isEnabled());

    // The expression holds again: the panel follows a new frame width.
    frame->setSize(1400, 800);
    EXPECT_EQ(panel->getX(), 1400);
}

TEST_F(FrameLayoutTest, HoldingOriginalShowsTheWorkingImageUntilRelease)
{
    if (! frametest::hasDisplay())
        GTEST_SKIP() << "needs an X display";
    makeFrame();
    // Created after the frame and local to the test, so the window is gone before the fixture
    // destroys the frame it refers to.
    frametest::FrameWindow window(*frame);
    TestPeerMouse mouse(window);
    auto* original = frame->button("originalButton");
    auto* document = frame->getCanvas().getDocument();
    ASSERT_NE(original, nullptr);
    ASSERT_NE(document, nullptr);

    // Without a photo (the button forced on) the press does nothing.
    original->setEnabled(true);
    // The point is the middle of the 50 by 30 button.
    mouse.press(*original, { 25.0f, 15.0f });
    EXPECT_FALSE(frame->isShowingOriginal());
    EXPECT_EQ(document->getShownImage(), nullptr);
    mouse.release(*original, { 25.0f, 15.0f });

    ASSERT_TRUE(frame->openTestPhoto(home.getHome()));
    auto* result = frame->getPhotoWorkflow().getPreviewResult();
    ASSERT_NE(result, nullptr);
    // The two images must be different objects, or the pointer comparisons below could not show
    // that the canvas switches between them.
    ASSERT_NE(result, frame->getWorkingImage());
    ASSERT_EQ(document->getShownImage(), result);

    mouse.press(*original, { 25.0f, 15.0f });
    EXPECT_TRUE(frame->isShowingOriginal());
    EXPECT_EQ(document->getShownImage(), frame->getWorkingImage());
    mouse.release(*original, { 25.0f, 15.0f });
    EXPECT_FALSE(frame->isShowingOriginal());
    EXPECT_EQ(document->getShownImage(), result);
}

TEST_F(FrameLayoutTest, GetPhotoOpensTheChooserOnTheNextLoopTurn)
{
    makeFrame();
    frame->controlChanged(frame->button("getPhotoButton"));
    // Still zero straight after the click is reported: the chooser opens from the message loop and
    // not inside controlChanged().
    EXPECT_EQ(frame->chooserOpens, 0);
    ASSERT_TRUE(waitUntil([&] { return frame->chooserOpens > 0; }));
    EXPECT_EQ(frame->chooserOpens, 1);
}

TEST_F(FrameLayoutTest, RandomizeTakesOneSnapshotAndOneRender)
{
    makeFrame();
    ASSERT_TRUE(frame->openTestPhoto(home.getHome()));
    // Both counts are read after the photo is open, so anything that opening it added is left out
    // of the comparison.
    const int snapshot = frame->getUndo().getUndoHistory().getCurrentIndex();
    const int renders = frame->renderRequests;

    frame->controlChanged(frame->button("randomizeButton"));
    EXPECT_EQ(frame->getUndo().getUndoHistory().getCurrentIndex(), snapshot + 1);
    EXPECT_EQ(frame->renderRequests, renders + 1);
    // Lets the requested render finish before the fixture takes the frame down.
    ASSERT_TRUE(frame->waitForRender());
}

TEST_F(FrameLayoutTest, AClickDoesTheButtonsWorkUnlessAModalComponentHoldsTheFrame)
{
    makeFrame();
    ASSERT_TRUE(frame->openTestPhoto(home.getHome()));
    const int snapshot = frame->getUndo().getUndoHistory().getCurrentIndex();
    auto* randomize = frame->button("randomizeButton");
    ASSERT_NE(randomize, nullptr);

    juce::Component modal("modalOverTheFrame");
    frame->addAndMakeVisible(modal);
    modal.setBounds(400, 300, 200, 100);
    modal.enterModalState(false);
    randomize->triggerClick();
    // triggerClick() only posts a message, so the loop has to run before an unchanged history says
    // anything about the modal component.
    ASSERT_TRUE(testloop::runPostedMessages());
    EXPECT_EQ(frame->getUndo().getUndoHistory().getCurrentIndex(), snapshot);
    modal.exitModalState(0);
    frame->removeChildComponent(&modal);

    // The same click without the modal component must work, which shows that the component was
    // what held back the first one.
    randomize->triggerClick();
    ASSERT_TRUE(waitUntil([&] { return frame->getUndo().getUndoHistory().getCurrentIndex() == snapshot + 1; }));
    ASSERT_TRUE(frame->waitForRender());
}

TEST_F(FrameLayoutTest, ThePluginQuitAlertQuitsOnlyForPluginHosts)
{
    makeFrame();
    // The button is handed straight to controlChanged() and is never added to the frame.
    juce::TextButton quit("pluginQuitAlertQuitButton");
    for (int kind = 0; kind <= 11; ++kind)
    {
        frame->setHostKind(kind);
        frame->controlChanged(&quit);
        // Kinds 2, 3, 4 and 8 to 11 are expected to quit; 0, 1, 5, 6 and 7 are not.
        const bool plugin = (kind >= 2 && kind <= 4) || kind >= 8;
        EXPECT_EQ(frame->wasQuitRequested(), plugin) << kind;
        // Clears the request, so that one kind's result is not read again for the next.
        frame->forgetQuitRequest();
    }
    frame->setHostKind(0);
}

TEST_F(FrameLayoutTest, EnablingNeedsAPhotoAndNoModalToolAndDisablingKeepsGetPhoto)
{
    makeFrame();
    // The getPhotoButton is missing from this list on purpose: it stays enabled when the others
    // are turned off and is checked separately.
    const char* const controls[] = { "savePhotoButton", "zoomInButton", "undoButton", "cropButton",
                                     "zoomOutButton",   "redoButton",   "originalButton", "randomizeButton" };
    // True only when every listed control is in the requested state, so allControls(false) means
    // that all are off and not merely that some are. A missing control gives false for either
    // state.
    auto allControls = [&](bool enabled)
    {
        for (auto* name : controls)
            if (frame->child(name) == nullptr || frame->child(name)->isEnabled() != enabled)
                return false;
        auto* strip = dynamic_cast<PresetManager*>(frame->getLayout().getPresetStripComponent());
        return strip != nullptr && strip->isStripEnabled() == enabled
               && frame->child("subToolInsideControlComponent") != nullptr
               && frame->getLayout().getToolTabStrip() != nullptr
               && frame->getLayout().getToolTabStrip()->isEnabled() == enabled;
    };

    // No photo yet: enabling does nothing.
    frame->enableControls();

    EXPECT_FALSE(frame->getLayout().areControlsEnabled());
    EXPECT_TRUE(allControls(false));

    ASSERT_TRUE(frame->openTestPhoto(home.getHome()));
    EXPECT_TRUE(frame->getLayout().areControlsEnabled());
    EXPECT_TRUE(allControls(true));

    frame->disableControls();
    EXPECT_FALSE(frame->getLayout().areControlsEnabled());
    EXPECT_TRUE(allControls(false));
    EXPECT_TRUE(frame->button("getPhotoButton")->isEnabled());

    // While a modal tool is open enabling does nothing either.
    juce::Component tool;
    frame->beginModalTool(&tool);
    frame->enableControls();
    EXPECT_FALSE(frame->getLayout().areControlsEnabled());
    EXPECT_TRUE(allControls(false));
    frame->endModalTool();
    // Ending the modal tool is enough to bring the controls back; enableControls() is not called
    // again here.
    EXPECT_TRUE(frame->getLayout().areControlsEnabled());
    EXPECT_TRUE(allControls(true));
}

namespace
{
    // An effect that turns down one chosen tool, as a layer in a mode of its
    // own would.
    class ToolRefusingEffect : public Layer
    {
    public:
        juce::String getClassKey() const override { return "ToolRefusingEffect"; }
        // A new instance starts with refusing off. The test sets its flags on the registered
        // object itself, which it first checks to be the frame's current effect.
        Layer* createInstance() override { return new ToolRefusingEffect(); }
        // A null tool is compared like any other, so with refused left null the effect turns down
        // the change to no tool.
        bool allowsToolChange(SxTool* tool) override { return ! refusing || tool != refused; }

        bool refusing = false;
        SxTool* refused = nullptr;
    };
}

TEST(FrameCurrentToolTest, ARefusedToolIsNotMadeCurrentAndNoneLeavesTheArrowCursor)
{
    TemporaryHome home;
    // Declared outside the inner block, so the effect outlives the frame that uses it.
    ToolRefusingEffect effect;
    registerEffectLayerPrototype(&effect);
    {
        frametest::LayoutFrame frame;
        // The accessor returns a const list, hence the cast. The effect has to be in the first
        // group before the interface is built and before switchEffect() selects it by index.
        const_cast<juce::OwnedArray<SxEffectGroup>&>(frame.getPresetCategories())[0]->effects.add(&effect);
        frame.buildInterface();
        ASSERT_TRUE(frame.openTestPhoto(home.getHome()));
        frame.switchEffect(1, false);
        ASSERT_EQ(frame.effect(), &effect);
        auto* pan = frame.getPanButton();
        auto* canvas = frame.getCanvasComponent();

        // Starts from no tool, so that the refusal below shows as a current tool that stays null.
        frame.setCurrentTool(nullptr);
        EXPECT_EQ(frame.getTools().getCurrentTool(), nullptr);
        EXPECT_EQ(canvas->getMouseCursor(), juce::MouseCursor(juce::MouseCursor::NormalCursor));
        EXPECT_FALSE(pan->isActive());

        effect.refusing = true;
        effect.refused = pan;
        frame.setCurrentTool(pan);
        EXPECT_EQ(frame.getTools().getCurrentTool(), nullptr);
        EXPECT_FALSE(pan->isActive());

        // The same request succeeds once the effect agrees, so the effect's answer was what
        // stopped it before.
        effect.refusing = false;
        frame.setCurrentTool(pan);
        EXPECT_EQ(frame.getTools().getCurrentTool(), pan);
        EXPECT_TRUE(pan->isActive());

        // Refusing "none" keeps the pan tool.
        effect.refusing = true;
        effect.refused = nullptr;
        frame.setCurrentTool(nullptr);
        EXPECT_EQ(frame.getTools().getCurrentTool(), pan);
        EXPECT_TRUE(pan->isActive());
        // Turned off before the frame goes, so that no tool change during its destruction is
        // refused.
        effect.refusing = false;
    }
    // The registration refers to a local object, so it is taken back before that object goes out
    // of scope.
    unregisterLayerPrototype(&effect);
}
