// Colour chips, pickers and picker rows: painting into an image, row layout,
// how rows take reports from their chips, and the picker's values.
#include "ui/kit/SxColorButton.h"
#include "ui/kit/SxColorPicker.h"
#include "ui/kit/SxColorSelector.h"
#include "ui/kit/SxLabelColorPicker.h"
#include "ui/kit/SxPackedColour.h"
#include "tests/support/MessageLoopWait.h"

#include <gtest/gtest.h>

namespace
{
// Calls paintButton directly with the hover and pressed states as arguments, so no mouse or window
// is needed. A button of another type matches no branch and leaves the image fully transparent,
// which hasRgb then rejects.
juce::Image paintChip(juce::Button& chip, bool over, bool down)
{
    // The software type keeps the pixels in ordinary memory, whatever native image type the
    // platform would pick.
    juce::Image image(juce::Image::ARGB, chip.getWidth(), chip.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g(image);
    if (auto* colourButton = dynamic_cast<SxColorButton*>(&chip))
        colourButton->paintButton(g, over, down);
    else if (auto* picker = dynamic_cast<SxColorPicker*>(&chip))
        picker->paintButton(g, over, down);
    else if (auto* transparency = dynamic_cast<SxTransparencyColorButton*>(&chip))
        transparency->paintButton(g, over, down);
    return image;
}

::testing::AssertionResult hasRgb(const juce::Image& image, int x, int y, int r, int g, int b)
{
    const auto c = image.getPixelAt(x, y);
    // Alpha has to be 255 as well: an untouched pixel reads 0, 0, 0 and would otherwise pass for
    // black.
    if (c.getAlpha() == 255 && c.getRed() == r && c.getGreen() == g && c.getBlue() == b)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << c.toDisplayString(true)
                                         << ", expected opaque " << r << ", " << g << ", " << b;
}

// Change broadcasts and triggered clicks arrive through the message loop, so a test has to run it
// before it looks at the result. A fixed wait like this one shows that nothing more comes;
// runUntil serves where a report is expected.
void runLoop(int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

// The two lists grow together, so one index gives both the picker and the colour of a report.
struct RecordingPickerCallback : SxColorPickerCallback
{
    void colourChanged(juce::Component* picker, uint32_t packed) override
    {
        pickers.add(picker);
        colours.push_back(packed);
    }
    juce::Array<juce::Component*> pickers;
    std::vector<uint32_t> colours;
};

struct CountingControlCallback : SxControlChangedCallback
{
    void controlChanged(juce::Component* control) override { controls.add(control); }
    juce::Array<juce::Component*> controls;
};
}

TEST(SxColorButtonTest, HoverAndPressedTintsFollowTheChannelSteps)
{
    struct Case
    {
        juce::Colour colour;
        bool pressed;
        juce::Colour expected;
    };
    // The pressed cases move a channel by 90 or leave it: 50 becomes 140, 180 becomes 90, 200
    // becomes 110, while 90, 100 and 179 stay. In the hover cases 30 and 40 rise by 90, 41 and 60
    // rise by 50, and 150 and 255 fall by 40. The neighbours 179 and 180, and 40 and 41, lie on
    // either side of a step, so a limit that is off by one there fails.
    const Case cases[] = {
        { juce::Colour(100, 50, 200), true, juce::Colour(100, 140, 110) },
        { juce::Colour(30, 60, 150), false, juce::Colour(120, 110, 110) },
        { juce::Colour(90, 179, 180), true, juce::Colour(90, 179, 90) },
        { juce::Colour(40, 41, 255), false, juce::Colour(130, 91, 215) },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(SxColorButton::tintFor(c.colour, c.pressed), c.expected) << c.colour.toDisplayString(true);

        SxColorButton button("chip", c.colour, juce::Colours::white, true);
        button.setSize(20, 20);
        // A case that is not pressed is painted as hovered, because the normal state shows the
        // fill without a tint.
        const auto painted = paintChip(button, ! c.pressed, c.pressed);
        EXPECT_TRUE(hasRgb(painted, 10, 10, c.expected.getRed(), c.expected.getGreen(), c.expected.getBlue()));
        EXPECT_TRUE(hasRgb(painted, 0, 0, 255, 255, 255));
        EXPECT_TRUE(hasRgb(painted, 1, 1, 0, 0, 0));
    }
    // A transparent colour is tinted at alpha 40.
    EXPECT_EQ(SxColorButton::tintFor(juce::Colour::fromRGBA(0, 0, 0, 0), true).getAlpha(), 40);
}

TEST(SxColorButtonTest, FrameColourDecidesTheOutline)
{
    const juce::Colour fill(10, 200, 30);

    SxColorButton hidden("chip", fill, juce::Colours::transparentBlack, true);
    hidden.setSize(12, 12);
    // With an invisible frame, hover and press paint nothing at all, so the whole image must stay
    // clear. The normal state further down still shows the fill.
    for (const bool down : { false, true })
    {
        const auto painted = paintChip(hidden, true, down);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x)
                ASSERT_EQ(painted.getPixelAt(x, y).getAlpha(), 0) << x << ", " << y;
    }
    // Normal state with an invisible frame: the fill and no outline.
    EXPECT_TRUE(hasRgb(paintChip(hidden, false, false), 0, 0, 10, 200, 30));

    SxColorButton black("chip", fill, juce::Colours::black, true);
    black.setSize(12, 12);
    auto painted = paintChip(black, false, false);
    // A black frame gives a single line: the corner and the last column, 11, are black and the
    // fill starts at pixel 1.
    EXPECT_TRUE(hasRgb(painted, 0, 0, 0, 0, 0));
    EXPECT_TRUE(hasRgb(painted, 11, 5, 0, 0, 0));
    EXPECT_TRUE(hasRgb(painted, 1, 1, 10, 200, 30));

    SxColorButton grey("chip", fill, juce::Colour(128, 128, 128), true);
    grey.setSize(12, 12);
    painted = paintChip(grey, false, false);
    // The frame's grey is not itself painted. As with the white frame in the test above, there is
    // a white line on the bounds and a black one inside it, so the fill starts at pixel 2.
    EXPECT_TRUE(hasRgb(painted, 0, 0, 255, 255, 255));
    EXPECT_TRUE(hasRgb(painted, 1, 1, 0, 0, 0));
    EXPECT_TRUE(hasRgb(painted, 2, 2, 10, 200, 30));

    // The last argument switches the outline off: the frame is black as before, yet the corner
    // shows the fill.
    SxColorButton plain("chip", fill, juce::Colours::black, false);
    plain.setSize(12, 12);
    EXPECT_TRUE(hasRgb(paintChip(plain, false, false), 0, 0, 10, 200, 30));
}

TEST(SxColorPickerTest, ChipShowsGreyWhenDisabledAndTheCheckerboardForTransparency)
{
    SxColorPicker picker("picker", juce::Colours::red, juce::Colours::white, false, false);
    picker.setSize(23, 23);
    EXPECT_TRUE(hasRgb(paintChip(picker, false, false), 10, 10, 255, 0, 0));
    picker.setPickerEnabled(false);
    EXPECT_TRUE(hasRgb(paintChip(picker, false, false), 10, 10, 105, 105, 105));
    picker.setPickerEnabled(true);

    // Transparent colour without alpha shown: drawn opaque.
    picker.setCurrentColour(sxPackColour(0, 0, 0, 255));
    // sxPackColour takes alpha, red, green and blue in that order, so the value just set is blue
    // with alpha 0.
    EXPECT_TRUE(hasRgb(paintChip(picker, false, false), 10, 10, 0, 0, 255));

    auto expectCheckerboard = [](const juce::Image& painted)
    {
        // Cells of 2 x 2 start at (-1, -1) with white.
        EXPECT_TRUE(hasRgb(painted, 2, 2, 255, 255, 255));
        // With cells starting at -1, a pixel's cell index is (x + 1) / 2 across and (y + 1) / 2
        // down, and an even sum is white. Pixel (2, 2) gives 1 + 1, white; (3, 2) gives 2 + 1,
        // black.
        EXPECT_TRUE(hasRgb(painted, 3, 2, 0, 0, 0));
        EXPECT_TRUE(hasRgb(painted, 3, 3, 255, 255, 255));
        EXPECT_TRUE(hasRgb(painted, 5, 4, 0, 0, 0));
    };
    // The same colour that was painted as solid blue now gives way to the pattern, because its
    // alpha of 0 counts from here on.
    picker.setAlphaShown(true);
    picker.setCurrentColour(sxPackColour(0, 0, 0, 255));
    expectCheckerboard(paintChip(picker, false, false));
    // The outline is drawn over it.
    EXPECT_TRUE(hasRgb(paintChip(picker, false, false), 0, 0, 255, 255, 255));

    SxTransparentColorPicker transparent("picker", juce::Colours::transparentBlack, juce::Colours::white, false,
                                         false);
    transparent.setSize(23, 23);
    // This picker shows the pattern although the flag is false, so its painting of transparency
    // does not depend on isAlphaShown.
    EXPECT_FALSE(transparent.isAlphaShown());
    expectCheckerboard(paintChip(transparent, false, false));
    transparent.setCurrentColour(sxPackColour(128, 0, 255, 0));
    const auto halfGreen = paintChip(transparent, false, false).getPixelAt(10, 10);
    // The image starts out clear, so an alpha of 128 means the fill was painted alone; an opaque
    // pattern beneath it would have made the pixel 255.
    EXPECT_EQ(halfGreen.getAlpha(), 128);
}

TEST(SxColorPickerTest, PressAndHoverShadeAndBlackFrame)
{
    SxColorPicker picker("picker", juce::Colour(100, 100, 100), juce::Colours::black, false, false);
    picker.setSize(10, 10);
    const auto normal = paintChip(picker, false, false).getPixelAt(5, 5);
    const auto over = paintChip(picker, true, false).getPixelAt(5, 5);
    // Hover is set here too, so the darker result below also shows that the pressed state wins
    // over the hover state.
    const auto down = paintChip(picker, true, true).getPixelAt(5, 5);
    EXPECT_GT(over.getRed(), normal.getRed());
    EXPECT_LT(down.getRed(), normal.getRed());
    // Opaque black frame: one black line on the bounds, the fill inside it.
    const auto painted = paintChip(picker, false, false);
    EXPECT_TRUE(hasRgb(painted, 0, 0, 0, 0, 0));
    EXPECT_TRUE(hasRgb(painted, 1, 1, 100, 100, 100));
}

TEST(SxTransparencyColorButtonTest, PaintsTwoByTwoCellsAndTheOutlinePair)
{
    SxTransparencyColorButton button("transparency");
    button.setSize(20, 20);
    EXPECT_TRUE(button.isTransparencyOn());
    const auto painted = paintChip(button, false, false);
    // The button is split into two cells across and two down, 10 pixels each at this size, unlike
    // the 2-pixel cells of the picker. The samples at 5 and 15 are the middles of the cells.
    EXPECT_TRUE(hasRgb(painted, 5, 5, 255, 255, 255));
    EXPECT_TRUE(hasRgb(painted, 15, 5, 0, 0, 0));
    EXPECT_TRUE(hasRgb(painted, 15, 15, 255, 255, 255));
    EXPECT_TRUE(hasRgb(painted, 0, 0, 255, 255, 255));
    EXPECT_TRUE(hasRgb(painted, 1, 10, 0, 0, 0));
    button.setTransparencyOn(false);
    EXPECT_FALSE(button.isTransparencyOn());
}

//==============================================================================
TEST(SxColorPickerRowsTest, ChipsAreSpreadAcrossTheRowWidth)
{
    uint32_t colours[7] = {};
    struct Case
    {
        int parentWidth;
        int kind; // 5, 6 or 7 chips
        std::vector<int> xs;
    };
    // Five chips in 135 stand 22 apart, (99 - 11) / 4; 40 more pixels of parent width add 10 to
    // each of the four steps, giving 32. The row of six has steps of 23 but a last one of 21, from
    // 103 to 124, so its positions cannot be had from one step size.
    const Case cases[] = {
        { 135, 5, { 11, 33, 55, 77, 99 } },
        { 175, 5, { 11, 43, 75, 107, 139 } },
        { 154, 6, { 11, 34, 57, 80, 103, 124 } },
        { 181, 7, { 11, 34, 57, 80, 103, 126, 149 } },
    };
    for (const auto& c : cases)
    {
        juce::Component parent;
        parent.setSize(c.parentWidth, 100);
        std::unique_ptr<juce::Component> row;
        // The row types name their accessors differently, getPicker or getButton, so this hides
        // the difference from the loop below. It captures a raw pointer that the row variable owns
        // and must not be used after the row is gone.
        std::function<juce::Component*(int)> chip;
        if (c.kind == 5)
        {
            auto* five = new SxLabelFiveColorPickers("five", "Five", &colours[0], &colours[1], &colours[2],
                                                     &colours[3], &colours[4], false);
            row.reset(five);
            chip = [five](int i) { return five->getPicker(i); };
        }
        else if (c.kind == 6)
        {
            auto* six = new SxLabelSixColorPickers("six", "Six", &colours[0], &colours[1], &colours[2], &colours[3],
                                                   &colours[4], &colours[5], false);
            row.reset(six);
            chip = [six](int i) { return six->getPicker(i); };
        }
        else
        {
            auto* seven = new SxLabelSevenColorButton("seven", "Seven", colours);
            row.reset(seven);
            chip = [seven](int i) { return seven->getButton(i); };
        }
        // The test never sizes the row itself: joining a parent that already has a width is what
        // lays out the chips, so the parent's size has to be set first.
        parent.addAndMakeVisible(*row);
        for (int i = 0; i < c.kind; ++i)
            EXPECT_EQ(chip(i)->getBounds(), juce::Rectangle<int>(c.xs[(size_t) i], 25, 23, 23))
                << c.kind << " chips in " << c.parentWidth << ", chip " << i;
        parent.removeAllChildren();
    }

    // A row of width 0 places nothing.
    juce::Component parent;
    parent.setSize(10, 100);
    SxLabelFiveColorPickers five("five", "Five", &colours[0], &colours[1], &colours[2], &colours[3], &colours[4],
                                 false);
    parent.addAndMakeVisible(five);
    // The parent's 10 pixels are fewer than the first chip's offset of 11; the width must come out
    // as 0 and the chips must stay empty.
    EXPECT_EQ(five.getWidth(), 0);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(five.getPicker(i)->getBounds().isEmpty());
    parent.removeAllChildren();
}

TEST(SxColorPickerRowsTest, NamesAndInitialColours)
{
    uint32_t colours[7] = { sxPackColour(0, 1, 2, 3), sxPackColour(10, 200, 0, 0) };
    SxLabelFiveColorPickers five("five", "Five", &colours[0], &colours[1], &colours[2], &colours[3], &colours[4],
                                 false);
    // The name passed in does not become the row's own name; it goes to the chips with "Color"
    // added. The single labelled row at the end of this test keeps its name and also names its
    // chip that way.
    EXPECT_EQ(five.getName(), juce::String());
    EXPECT_EQ(five.getCaptionLabel()->getName(), juce::String("SxLabelFiveColorPickersLabel"));
    EXPECT_EQ(five.getPicker(3)->getName(), juce::String("fiveColor"));
    // The bound value is 0, yet the chip shows a starting colour of the row's own: this row takes
    // up its bound values in updateComponent. The single labelled row below has its bound colour
    // straight after construction.
    EXPECT_EQ(five.getPicker(2)->getChipColour(), juce::Colour(135, 206, 250));

    SxLabelSevenColorButton seven("swatch", "Swatches", colours);
    EXPECT_EQ(seven.getButton(0)->getName(), juce::String("swatch0"));
    EXPECT_EQ(seven.getButton(6)->getName(), juce::String("swatch6"));
    EXPECT_EQ(seven.getCaptionLabel()->getName(), juce::String("SxLabelSevenColorButtonsLabel"));
    // Read once and opaque: the alpha byte is ignored and later changes are not seen.
    EXPECT_EQ(seven.getButton(0)->colour, juce::Colour(1, 2, 3));
    EXPECT_EQ(seven.getButton(1)->colour, juce::Colour(200, 0, 0));
    colours[0] = sxPackColour(255, 9, 9, 9);
    // Unlike the row of five, this row does not go back to its array here, so the changed entry
    // stays unseen.
    seven.updateComponent();
    EXPECT_EQ(seven.getButton(0)->colour, juce::Colour(1, 2, 3));
    seven.setTooltip("tip");
    // The row's tooltip lands on the first button, and the second stays without one.
    EXPECT_EQ(seven.getButton(0)->getTooltip(), juce::String("tip"));
    EXPECT_EQ(seven.getButton(1)->getTooltip(), juce::String());

    uint32_t bound = sxPackColour(255, 1, 2, 3);
    SxLabelColorPicker labelled("backgroundColorChip", "Background Color", &bound, false, false);
    EXPECT_EQ(labelled.getName(), juce::String("backgroundColorChip"));
    EXPECT_EQ(labelled.getPicker()->getName(), juce::String("backgroundColorChipColor"));
    EXPECT_EQ(labelled.getCaptionLabel()->getText(), juce::String("Background Color"));
    EXPECT_EQ(labelled.getPicker()->getChipColour(), juce::Colour(1, 2, 3));
}

TEST(SxColorPickerRowsTest, AnUnchangedReportTellsNobodyAndAChangeIsWrittenOnceAndReRead)
{
    uint32_t colours[5] = { sxPackColour(255, 10, 10, 10), sxPackColour(255, 20, 20, 20),
                            sxPackColour(255, 30, 30, 30), sxPackColour(255, 40, 40, 40),
                            sxPackColour(255, 50, 50, 50) };
    SxLabelFiveColorPickers row("five", "Five", &colours[0], &colours[1], &colours[2], &colours[3], &colours[4],
                                false);
    CountingControlCallback owner;
    row.controlChangedCallback = &owner;
    row.updateComponent();
    EXPECT_EQ(row.getPicker(1)->getChipColour(), juce::Colour(20, 20, 20));

    // Somebody changes another bound value behind the row's back.
    colours[4] = sxPackColour(255, 99, 99, 99);

    // Equal in all four bytes: nothing happens, the chips are not re-read.
    row.colourChanged(row.getPicker(1), sxPackColour(255, 20, 20, 20));
    EXPECT_TRUE(owner.controls.isEmpty());
    // Chip 4 serves as the probe: its bound value is already 99, so a chip still at 50 shows that
    // the row did not read its values again.
    EXPECT_EQ(row.getPicker(4)->getChipColour(), juce::Colour(50, 50, 50));

    // Only the alpha differs: that is a change.
    row.colourChanged(row.getPicker(1), sxPackColour(254, 20, 20, 20));
    ASSERT_EQ(owner.controls.size(), 1);
    EXPECT_EQ(owner.controls[0], &row);
    EXPECT_EQ(colours[1], sxPackColour(254, 20, 20, 20));
    // The same probe now shows 99, so a report that counts as a change refreshes the other chips
    // too, not just the one that sent it.
    EXPECT_EQ(row.getPicker(4)->getChipColour(), juce::Colour(99, 99, 99));

    // A chip that is not the row's: no comparison and no write, but the owner hears of it.
    SxColorPicker stranger("stranger", juce::Colours::red, juce::Colours::white, false, false);
    row.colourChanged(&stranger, sxPackColour(255, 20, 20, 20));
    // The owner is told although nothing was stored, so a call to the owner does not prove that a
    // bound value changed.
    EXPECT_EQ(owner.controls.size(), 2);
    EXPECT_EQ(colours[1], sxPackColour(254, 20, 20, 20));

    // Re-reading told no chip's callback anything more.
    runLoop(20);
    // Broadcasts caused by setting the chips would arrive late through the message loop; an echo
    // of the refresh would raise this count to 3.
    EXPECT_EQ(owner.controls.size(), 2);
}

TEST(SxColorPickerRowsTest, SingleRowsCompareWithTheirBoundValue)
{
    uint32_t bound = sxPackColour(255, 1, 2, 3);
    SxLabelColorPicker row("row", "Row", &bound, false, false);
    SxColorPickerStandAlone alone("alone", "unused", &bound, false);
    CountingControlCallback owner;
    row.controlChangedCallback = &owner;
    alone.controlChangedCallback = &owner;

    // Both rows are bound to the same variable and are handed its present value, so neither may
    // tell the owner.
    row.colourChanged(row.getPicker(), bound);
    alone.colourChanged(alone.getPicker(), bound);
    EXPECT_TRUE(owner.controls.isEmpty());

    row.colourChanged(row.getPicker(), sxPackColour(255, 7, 8, 9));
    EXPECT_EQ(bound, sxPackColour(255, 7, 8, 9));
    EXPECT_EQ(row.getPicker()->getChipColour(), juce::Colour(7, 8, 9));
    // The variable now holds the 7, 8, 9 written through the other row, and the comparison is made
    // with that, not with the value this row was built on.
    alone.colourChanged(alone.getPicker(), sxPackColour(255, 4, 5, 6));
    ASSERT_EQ(owner.controls.size(), 2);
    EXPECT_EQ(owner.controls[0], &row);
    EXPECT_EQ(owner.controls[1], &alone);
    EXPECT_EQ(alone.getName(), juce::String());
    EXPECT_EQ(alone.getPicker()->getName(), juce::String("aloneColor"));
}

TEST(SxColorPickerRowsTest, AClickOnASevenRowButtonReportsThatButton)
{
    uint32_t colours[7] = {};
    SxLabelSevenColorButton row("swatch", "Swatches", colours);
    CountingControlCallback owner;
    row.controlChangedCallback = &owner;
    // triggerClick posts the click and returns, so the owner hears of it once the message loop
    // runs. The extra wait afterwards would catch a second report.
    row.getButton(3)->triggerClick();
    EXPECT_TRUE(testloop::runUntil([&] { return owner.controls.size() >= 1; }));
    runLoop(30);
    ASSERT_EQ(owner.controls.size(), 1);
    // The owner receives the button and not the row, whereas the picker rows above pass
    // themselves.
    EXPECT_EQ(owner.controls[0], row.getButton(3));
}

//==============================================================================
TEST(SxColorPickerTest, CallbackGetsOpaqueColoursUnlessAlphaIsShown)
{
    // Declared before the picker, which keeps a pointer to it, so that it outlives the picker.
    uint32_t bound = 0;
    SxColorPicker picker("picker", juce::Colours::white, juce::Colours::white, false, false);
    RecordingPickerCallback callback;
    picker.callback = &callback;
    picker.setBoundColour(&bound);

    picker.getSelector()->setCurrentColour(juce::Colour::fromRGBA(10, 20, 30, 0), juce::sendNotification);
    EXPECT_TRUE(testloop::runUntil([&] { return callback.colours.size() >= 1u; }));
    runLoop(30);
    // An ASSERT and not an EXPECT, because the next lines index the lists and must not run when
    // they are empty.
    ASSERT_EQ(callback.colours.size(), 1u);
    // The selector was given alpha 0, but while alpha is not shown the callback gets the colour
    // with alpha 255.
    EXPECT_EQ(callback.colours[0], sxPackColour(255, 10, 20, 30));
    EXPECT_EQ(callback.pickers[0], &picker);
    // The expected value is read back from the selector, so this check holds for whichever alpha
    // the selector keeps while alpha is not shown.
    EXPECT_EQ(bound, sxPackColour(picker.getSelector()->getCurrentColour()));
    EXPECT_EQ(picker.getChipColour().withAlpha((juce::uint8) 255), juce::Colour(10, 20, 30));

    picker.setAlphaShown(true);
    // The selector is fetched again because setAlphaShown can put a new one in its place; a
    // pointer kept from before the call may be stale.
    picker.getSelector()->setCurrentColour(juce::Colour::fromRGBA(40, 50, 60, 70), juce::sendNotification);
    EXPECT_TRUE(testloop::runUntil([&] { return callback.colours.size() >= 2u; }));
    runLoop(30);
    ASSERT_EQ(callback.colours.size(), 2u);
    EXPECT_EQ(callback.colours[1], sxPackColour(70, 40, 50, 60));
    EXPECT_EQ(bound, sxPackColour(70, 40, 50, 60));

    // Without live reports the bound value still follows, the callback does not hear.
    picker.setReportsLiveChanges(false);
    picker.getSelector()->setCurrentColour(juce::Colour(1, 2, 3), juce::sendNotification);
    runLoop(30);
    // The bound value and the callback are separate outputs: switching live reports off silences
    // the second and leaves the first working.
    EXPECT_EQ(callback.colours.size(), 2u);
    EXPECT_EQ(bound, sxPackColour(255, 1, 2, 3));
}

TEST(SxColorPickerTest, AlphaSliderFollowsSetAlphaShownAndTheColourIsKept)
{
    SxColorPicker picker("picker", juce::Colours::white, juce::Colours::white, false, false);
    auto* original = picker.getSelector();
    // 14 has the lowest bit clear, which is ColourSelector's showAlphaChannel; the 15 expected
    // further down is the same set with that bit added.
    EXPECT_EQ(original->getFlags(), 14);
    // The alpha slider exists even while alpha is not shown; it is merely invisible, so index 3 is
    // valid in both states.
    ASSERT_EQ(original->getValueSliders().size(), 4);
    EXPECT_EQ(original->getValueSliders()[0]->getName(), juce::String("Red"));
    EXPECT_EQ(original->getValueSliders()[3]->getName(), juce::String("Alpha"));
    EXPECT_EQ(original->getValueSliders()[1]->getTextBoxPosition(), juce::Slider::TextBoxLeft);
    EXPECT_EQ(original->findColour(juce::ColourSelector::backgroundColourId), juce::Colour(52, 52, 52));
    EXPECT_EQ(original->delegate, nullptr);
    EXPECT_FALSE(original->alwaysNotify);
    EXPECT_FALSE(picker.reportOnClose);

    picker.setAlphaShown(false);
    // Asking for the state it already has must not replace the selector, so pointers to it stay
    // good after such a call.
    EXPECT_EQ(picker.getSelector(), original);
    EXPECT_FALSE(picker.getSelector()->getValueSliders()[3]->isVisible());

    picker.setCurrentColour(sxPackColour(128, 10, 20, 30));
    // Taken from the old selector before the switch, to check that the new one is given the same
    // look.
    auto* look = &picker.getSelector()->getLookAndFeel();
    picker.setAlphaShown(true);
    auto* shown = picker.getSelector();
    EXPECT_EQ(shown->getFlags(), 15);
    EXPECT_TRUE(shown->getValueSliders()[3]->isVisible());
    // The alpha of 128 was set while its slider was hidden and must come through the change of
    // selector.
    EXPECT_EQ(picker.getCurrentColour(), sxPackColour(128, 10, 20, 30));
    EXPECT_EQ(&shown->getLookAndFeel(), look);

    // The new selector still reports to the picker.
    RecordingPickerCallback callback;
    picker.callback = &callback;
    shown->setCurrentColour(juce::Colour::fromRGBA(5, 6, 7, 8), juce::sendNotification);
    EXPECT_TRUE(testloop::runUntil([&] { return callback.colours.size() >= 1u; }));
    runLoop(30);
    ASSERT_EQ(callback.colours.size(), 1u);
    EXPECT_EQ(callback.colours[0], sxPackColour(8, 5, 6, 7));
}

TEST(SxColorPickerTest, ADisabledPickerIgnoresClicksAndColourSetting)
{
    uint32_t bound = sxPackColour(255, 1, 1, 1);
    SxColorPicker picker("picker", juce::Colour(1, 1, 1), juce::Colours::white, false, false);
    picker.setBoundColour(&bound);
    picker.setPickerEnabled(false);
    picker.setCurrentColour(sxPackColour(255, 200, 0, 0));
    EXPECT_EQ(picker.getChipColour(), juce::Colour(1, 1, 1));
    // The chip's colour and the selector's are separate: the refused call changed neither, and the
    // constructor's 1, 1, 1 never reached the selector.
    EXPECT_EQ(picker.getCurrentColour(), sxPackColour(255, 255, 255, 255)); // the selector starts white
    // The handler is called directly, so the picker itself has to check that it is enabled;
    // nothing on the way filters the click.
    picker.buttonClicked(&picker);
    EXPECT_FALSE(picker.isOpen());
    // A change of the selector while disabled is not taken either.
    picker.getSelector()->setCurrentColour(juce::Colour(9, 9, 9), juce::sendNotification);
    // The notification is still queued at this point. Without the wait the check below would pass
    // before the picker had a chance to react.
    runLoop(30);
    EXPECT_EQ(bound, sxPackColour(255, 1, 1, 1));
}

TEST(SxColorPickerTest, TransparentPickerReportsOwnAlphaAndLeavesTheBoundColour)
{
    uint32_t bound = sxPackColour(255, 1, 1, 1);
    SxTransparentColorPicker picker("picker", juce::Colours::white, juce::Colours::white, false, false);
    // The alpha bit is set from the start, although the arguments are the ones that give a plain
    // picker 14.
    EXPECT_EQ(picker.getSelector()->getFlags(), 15);
    picker.setBoundColour(&bound);
    RecordingPickerCallback callback;
    picker.callback = &callback;
    // In a plain picker this silences the callback and the bound value still follows. Here it is
    // the reverse: the callback hears, with alpha 0 unforced, and the bound value stays as it was.
    picker.setReportsLiveChanges(false);
    picker.getSelector()->setCurrentColour(juce::Colour::fromRGBA(1, 2, 3, 0), juce::sendNotification);
    EXPECT_TRUE(testloop::runUntil([&] { return callback.colours.size() >= 1u; }));
    runLoop(30);
    ASSERT_EQ(callback.colours.size(), 1u);
    EXPECT_EQ(callback.colours[0], sxPackColour(0, 1, 2, 3));
    EXPECT_EQ(bound, sxPackColour(255, 1, 1, 1));
}

TEST(SxColorSelectorTest, AlwaysNotifyBroadcastsQuietChanges)
{
    struct Listener : juce::ChangeListener
    {
        void changeListenerCallback(juce::ChangeBroadcaster*) override { ++calls; }
        int calls = 0;
    } listener;
    SxColorSelector selector(14, 4, 7);
    selector.addChangeListener(&listener);
    selector.setSelectorColour(juce::Colours::red, juce::dontSendNotification);
    // No report is expected, so there is no condition to wait for; the loop runs for a fixed time
    // to let a stray broadcast arrive.
    runLoop(30);
    EXPECT_EQ(listener.calls, 0);
    selector.alwaysNotify = true;
    selector.setSelectorColour(juce::Colours::blue, juce::dontSendNotification);
    EXPECT_TRUE(testloop::runUntil([&] { return listener.calls >= 1; }));
    runLoop(30);
    // Exactly one: the red set earlier must not be reported late, nor the blue one twice.
    EXPECT_EQ(listener.calls, 1);
    selector.removeChangeListener(&listener);
}
