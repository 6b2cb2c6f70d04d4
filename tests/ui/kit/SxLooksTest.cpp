/*
 * Draws menus, menu bars, tooltips and bubbles through the two look-and-feel classes into
 * in-memory images and compares single pixels with expected colours. The images start fully
 * transparent, so an alpha of zero proves that nothing was painted there, and a solid block glyph
 * supplies pixels in the pure text colour. The last tests need a TestFrame, because the alert
 * sound depends on the frame's panel modal state and the menu bar on an active window. A counter
 * in the fixture takes the place of the sound.
 */
#include "ui/kit/SxMainLookAndFeel.h"
#include "ui/kit/SxMainWindowLookAndFeel.h"
#include "tests/support/MessageLoopWait.h"
#include "tests/support/SharedKeyboardFocusLock.h"
#include "tests/support/TestFrame.h"
#include "tests/support/TestPeerMouse.h"

#include <gtest/gtest.h>

namespace
{
    // A glyph that fills its whole cell, so some pixels are fully covered.
    const juce::String block = juce::String::charToString((juce::juce_wchar) 0x2588);

    // Compared with ==, so only a fully covered pixel matches; an antialiased glyph edge differs
    // in alpha or is blended with the background.
    const juce::Colour menuText(245, 245, 245);

    // The last argument clears the pixels to transparent black, the start state that the alpha
    // checks rely on.
    juce::Image clearImage(int width, int height) { return juce::Image(juce::Image::ARGB, width, height, true); }

    // Compares alpha as well as the colour channels. The right and bottom bounds are exclusive: {
    // 0, 0, 200, 24 } reads x from 0 to 199 and y from 0 to 23.
    bool hasPixel(const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt(x, y) == colour)
                    return true;
        return false;
    }

    // The most opaque, then brightest, pixel of the area.
    juce::Colour strongestPixel(const juce::Image& image, juce::Rectangle<int> area)
    {
        juce::Colour best(0x00000000);
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto pixel = image.getPixelAt(x, y);
                // The strict comparison keeps the first of several equally bright pixels, and an
                // area with no bright pixel gives back the transparent black start value.
                if (pixel.getBrightness() > best.getBrightness())
                    best = pixel;
            }
        return best;
    }

    // Looks at alpha only, so even a nearly invisible black pixel makes the area count as painted.
    bool isClear(const juce::Image& image, juce::Rectangle<int> area)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt(x, y).getAlpha() != 0)
                    return false;
        return true;
    }

    // Draws one active item without tick, submenu arrow, shortcut or icon, so only background,
    // text or separator can leave pixels. A null itemColour means that the item brings no text
    // colour of its own.
    juce::Image drawItem(juce::LookAndFeel_V2& look, bool highlighted, const juce::Colour* itemColour = nullptr,
                         bool separator = false, int width = 200, int height = 24)
    {
        auto image = clearImage(width, height);
        juce::Graphics g(image);
        look.drawPopupMenuItem(g, { 0, 0, width, height }, separator, true, highlighted, false, false, block + block,
                               {}, nullptr, itemColour);
        return image;
    }

    struct SimpleMenuModel : juce::MenuBarModel
    {
        juce::StringArray getMenuBarNames() override { return { "File" }; }
        juce::PopupMenu getMenuForIndex(int, const juce::String&) override { return {}; }
        void menuItemSelected(int, int) override {}
    };

    // Calls the look directly, so hovering needs no mouse: one flag serves as both "over the item"
    // and "over the bar", and the menu counts as closed. The bar is passed along because its
    // enabled state changes the result.
    juce::Image drawMenuBarItem(juce::LookAndFeel_V2& look, juce::MenuBarComponent& bar, bool mouseOver)
    {
        auto image = clearImage(60, 24);
        juce::Graphics g(image);
        look.drawMenuBarItem(g, 60, 24, 0, block, mouseOver, false, mouseOver, bar);
        return image;
    }

    // BubbleComponent is abstract, so the test needs these overrides. The content paints nothing,
    // which leaves the pixels to drawBubble().
    struct TestBubble : juce::BubbleComponent
    {
        void getContentSize(int& w, int& h) override { w = h = 10; }
        void paintContent(juce::Graphics&, int, int) override {}
    };
}

TEST(SxMainWindowLookAndFeel, MenuItemsUseOneTextColourAndAFullHighlight)
{
    SxMainWindowLookAndFeel look;
    const juce::Colour red(255, 0, 0);
    // The first pass brings no item colour, the second offers red. Both must give the same text
    // colour, so this look has to ignore the item's own. The cast gives the list elements one
    // common type.
    for (const juce::Colour* itemColour : { (const juce::Colour*) nullptr, &red })
    {
        const auto normal = drawItem(look, false, itemColour);
        const auto highlighted = drawItem(look, true, itemColour);
        EXPECT_TRUE(hasPixel(normal, { 0, 0, 200, 24 }, menuText));
        EXPECT_TRUE(hasPixel(highlighted, { 0, 0, 200, 24 }, menuText));
        EXPECT_FALSE(hasPixel(normal, { 0, 0, 200, 24 }, red));

        // The highlight covers the whole item, edges included.
        for (auto corner : { juce::Point<int>(0, 0), juce::Point<int>(199, 23), juce::Point<int>(190, 12) })
            EXPECT_EQ(highlighted.getPixelAt(corner.x, corner.y), juce::Colour(94, 94, 94));
        // x = 190 lies far right of the two glyphs, so this pixel shows the background alone:
        // clear when the item is not highlighted.
        EXPECT_EQ(normal.getPixelAt(190, 12).getAlpha(), 0);
    }
}

TEST(SxMainWindowLookAndFeel, MenuAndMenuBarBackgrounds)
{
    SxMainWindowLookAndFeel look;
    auto menu = clearImage(50, 50);
    {
        // The inner block ends the Graphics object before the pixels are read, so its drawing is
        // complete by then.
        juce::Graphics g(menu);
        look.drawPopupMenuBackground(g, 50, 50);
    }
    EXPECT_EQ(menu.getPixelAt(0, 0), juce::Colour(64, 64, 64));
    EXPECT_EQ(menu.getPixelAt(25, 3), juce::Colour(64, 64, 64));

    SimpleMenuModel model;
    juce::MenuBarComponent bar(&model);
    bar.setSize(300, 24);
    auto barImage = clearImage(300, 24);
    {
        juce::Graphics g(barImage);
        look.drawMenuBarBackground(g, 300, 24, false, bar);
    }
    EXPECT_EQ(barImage.getPixelAt(150, 12), juce::Colour(40, 40, 40));
    // The bar holds the model as a plain pointer and does not own it, so it is detached while both
    // still exist.
    bar.setModel(nullptr);
}

TEST(SxMainWindowLookAndFeel, MenuBarItemsHighlightOnlyWhileTheBarIsEnabled)
{
    SxMainWindowLookAndFeel look;
    // A colour unlike the fixed light text tells the two sources apart: enabled items must stay at
    // 245, 245, 245, while the disabled item must show this one.
    look.setColour(juce::PopupMenu::textColourId, juce::Colour(200, 100, 0));
    SimpleMenuModel model;
    juce::MenuBarComponent bar(&model);
    bar.setLookAndFeel(&look);
    bar.setSize(300, 24);

    const auto enabled = drawMenuBarItem(look, bar, true);
    EXPECT_EQ(enabled.getPixelAt(1, 1), juce::Colour(64, 64, 64));
    EXPECT_TRUE(hasPixel(enabled, { 0, 0, 60, 24 }, menuText));

    const auto enabledIdle = drawMenuBarItem(look, bar, false);
    EXPECT_EQ(enabledIdle.getPixelAt(1, 1).getAlpha(), 0);
    EXPECT_TRUE(hasPixel(enabledIdle, { 0, 0, 60, 24 }, menuText));

    // Hovering is still passed as true below, so the missing highlight can only come from the
    // disabled bar.
    bar.setEnabled(false);
    const auto disabled = drawMenuBarItem(look, bar, true);
    EXPECT_EQ(disabled.getPixelAt(1, 1).getAlpha(), 0);
    // Finds the most opaque pixel. It lies fully inside the glyph, so its alpha is that of the
    // text and not of an antialiased edge.
    juce::Colour strongest(0x00000000);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 60; ++x)
            if (disabled.getPixelAt(x, y).getAlpha() > strongest.getAlpha())
                strongest = disabled.getPixelAt(x, y);
    // The text colour at half its alpha, with no highlight below it.
    EXPECT_NEAR(strongest.getAlpha(), 128, 1);
    // ARGB images store premultiplied colour, which rounds at half alpha: 200 * 128 / 255 is
    // stored as 100 and reads back as 199. The tolerance of 2 allows for that.
    EXPECT_NEAR(strongest.getRed(), 200, 2);
    EXPECT_NEAR(strongest.getGreen(), 100, 2);
    EXPECT_EQ(strongest.getBlue(), 0);
    bar.setLookAndFeel(nullptr);
    bar.setModel(nullptr);
}

TEST(SxMainLooks, SeparatorIsTwoOnePixelLinesInsetFiveAndAHalf)
{
    SxMainLookAndFeel mainLook;
    SxMainWindowLookAndFeel windowLook;
    // Both looks must draw the same separator, so they share one set of checks through their
    // common base class.
    for (juce::LookAndFeel_V2* look : { (juce::LookAndFeel_V2*) &mainLook, (juce::LookAndFeel_V2*) &windowLook })
    {
        for (bool highlighted : { false, true })
        {
            const auto image = drawItem(*look, highlighted, nullptr, true, 100, 11);
            // A dark line at alpha 0x33 in row 5 and a light one at alpha 0x66 in row 6, around
            // the middle of the 11 pixel height. The rows above and below must stay clear even
            // with highlighted set.
            EXPECT_EQ(image.getPixelAt(50, 5), juce::Colour(0x33000000));
            EXPECT_EQ(image.getPixelAt(50, 6), juce::Colour(0x66ffffff));
            // Half a pixel at each end, nothing beyond.
            EXPECT_GT(image.getPixelAt(5, 5).getAlpha(), 0);
            // The line starts at x = 5.5, so column 5 is half covered and gets about half of 0x33
            // (51), roughly 25.
            EXPECT_LT(image.getPixelAt(5, 5).getAlpha(), 0x33);
            EXPECT_TRUE(isClear(image, { 0, 0, 5, 11 }));
            EXPECT_TRUE(isClear(image, { 95, 0, 5, 11 }));
            EXPECT_TRUE(isClear(image, { 0, 0, 100, 5 }));
            EXPECT_TRUE(isClear(image, { 0, 7, 100, 4 }));
        }
    }
}

TEST(SxMainLookAndFeel, MenuItemsUseTheLooksColoursInsetByOne)
{
    SxMainLookAndFeel look;
    // Three clearly different colours, so each check below shows which colour id the look has
    // read.
    look.setColour(juce::PopupMenu::highlightedBackgroundColourId, juce::Colour(10, 90, 160));
    look.setColour(juce::PopupMenu::highlightedTextColourId, juce::Colour(250, 240, 0));
    look.setColour(juce::PopupMenu::textColourId, juce::Colour(20, 200, 20));

    const auto highlighted = drawItem(look, true);
    // The highlight stops one pixel short of the edge here, whereas the main window look fills the
    // item up to its corners.
    EXPECT_EQ(highlighted.getPixelAt(0, 0).getAlpha(), 0);
    EXPECT_EQ(highlighted.getPixelAt(190, 12), juce::Colour(10, 90, 160));
    EXPECT_TRUE(hasPixel(highlighted, { 0, 0, 200, 24 }, juce::Colour(250, 240, 0)));

    const auto normal = drawItem(look, false);
    EXPECT_TRUE(hasPixel(normal, { 0, 0, 200, 24 }, juce::Colour(20, 200, 20)));
    // Unlike the main window look, this one lets an item's own colour replace the normal text
    // colour.
    const juce::Colour own(0, 0, 255);
    EXPECT_TRUE(hasPixel(drawItem(look, false, &own), { 0, 0, 200, 24 }, own));
}

TEST(SxMainLookAndFeel, TooltipIsDarkGreyWithAWhiteOutline)
{
    SxMainLookAndFeel look;
    auto image = clearImage(80, 24);
    {
        juce::Graphics g(image);
        look.drawTooltip(g, "Detail", 80, 24);
    }
    // These two points lie diagonally just inside opposite corners of the 80 by 24 image. Finding
    // the fill there proves that the outline is only one pixel wide.
    EXPECT_EQ(image.getPixelAt(1, 1), juce::Colour(66, 66, 66));
    EXPECT_EQ(image.getPixelAt(78, 22), juce::Colour(66, 66, 66));
    for (auto edge : { juce::Point<int>(0, 12), juce::Point<int>(79, 12), juce::Point<int>(40, 0), juce::Point<int>(40, 23) })
        EXPECT_EQ(image.getPixelAt(edge.x, edge.y), juce::Colours::white) << edge.toString();
}

TEST(SxMainLookAndFeel, TooltipSizeIsTheBoldLayoutPlusEight)
{
    SxMainLookAndFeel look;
    // Repeats the expected layout by hand: bold 13 point text, balanced lines, at most 300 wide. A
    // change of font or limit in the look has to be made here too.
    juce::AttributedString text;
    text.append("Detail", juce::Font(13.0f, juce::Font::bold));
    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths(text, 300.0f);

    int width = 0, height = 0;
    look.getTooltipSize("Detail", width, height);
    EXPECT_EQ(width, (int) (layout.getWidth() + 8.0f));
    // The comparison below gives way by 1.0 because the cast to int may have cut off up to a pixel
    // of width.
    EXPECT_EQ(height, (int) (layout.getHeight() + 8.0f));
    // Bold is wider than plain.
    EXPECT_GT((float) width - 8.0f, juce::Font(13.0f).getStringWidthFloat("Detail") - 1.0f);

    const juce::String longTip = juce::String::repeatedString("Click to rebuild the default presets, ", 6);
    look.getTooltipSize(longTip, width, height);
    // The long text must wrap: 300 for the layout plus 8 gives 308 at most, and the height must
    // exceed 4 * 13 = 52.
    EXPECT_LE(width, 308);
    EXPECT_GT(width, 200);
    EXPECT_GT(height, 4 * 13);
}

TEST(SxMainLookAndFeel, TooltipBoundsStayBesideThePointerAndInsideTheArea)
{
    SxMainLookAndFeel look;
    int width = 0, height = 0;
    look.getTooltipSize("Detail", width, height);
    const juce::Rectangle<int> area(0, 0, 1920, 1080);

    // With room to spare, the tip sits 24 right of the pointer and 6 below it. Near the bottom
    // right corner it flips, ending 12 left of the pointer and 6 above it.
    EXPECT_EQ(look.getTooltipBounds("Detail", { 100, 100 }, area), juce::Rectangle<int>(124, 106, width, height));
    EXPECT_EQ(look.getTooltipBounds("Detail", { 1900, 1070 }, area),
              juce::Rectangle<int>(1900 - width - 12, 1070 - height - 6, width, height));
    EXPECT_TRUE(area.contains(look.getTooltipBounds("Detail", { 1919, 5 }, area)));
}

TEST(SxMainWindowLookAndFeel, BubbleIsFilledDarkGrey)
{
    SxMainWindowLookAndFeel look;
    TestBubble bubble;
    auto image = clearImage(100, 100);
    {
        juce::Graphics g(image);
        // The body covers y from 10 to 70 and the arrow tip is at (50, 95). So (50, 78) lies in
        // the arrow, (5, 90) outside both, and (50, 10) on the top edge.
        look.drawBubble(g, bubble, { 50.0f, 95.0f }, { 10.0f, 10.0f, 80.0f, 60.0f });
    }
    EXPECT_EQ(image.getPixelAt(50, 40), juce::Colour(58, 58, 58));
    EXPECT_EQ(image.getPixelAt(50, 78), juce::Colour(58, 58, 58)); // inside the arrow
    EXPECT_EQ(image.getPixelAt(5, 90).getAlpha(), 0);
    EXPECT_GT(image.getPixelAt(50, 10).getRed(), 150); // the light outline
}

namespace
{
    // Replaces the alert sound with a counter. The handler is static and captures this fixture, so
    // the destructor must take it out again, or a later alert would call into a destroyed object.
    struct AlertSoundTest : ::testing::Test
    {
        AlertSoundTest() { SxMainLookAndFeel::setAlertSound([this] { ++beeps; }); }
        ~AlertSoundTest() override { SxMainLookAndFeel::setAlertSound({}); }
        int beeps = 0;
    };
}

TEST_F(AlertSoundTest, SoundsOnlyWhileThePanelModalFlagIsSet)
{
    TestFrame frame;
    auto& look = frame.getMainLookAndFeel();
    // Creating the frame makes its main look the application default, so components without a look
    // of their own use it.
    EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), &look);
    look.playAlertSound();
    EXPECT_EQ(beeps, 0);

    juce::Component panel;
    frame.enterPanelModalState(&panel, true);
    look.playAlertSound();
    EXPECT_EQ(beeps, 1);

    frame.exitPanelModalState(&panel);
    juce::Component other;
    // The same modal call without the flag must stay silent: the count remains 1 from the first
    // panel.
    frame.enterPanelModalState(&other, false);
    look.playAlertSound();
    EXPECT_EQ(beeps, 1);
    frame.exitPanelModalState(&other);
}

TEST_F(AlertSoundTest, OutsideClickOnAFrameworkModalComponentBeepsOnlyWhenPanelModal)
{
    TestFrame frame;
    TestMainWindow window(frame);
    TestPeerMouse mouse(window);
    auto& canvas = *frame.getCanvasComponent();

    for (bool panelModal : { false, true })
    {
        juce::Component panel;
        frame.addAndMakeVisible(panel);
        panel.setBounds(100, 100, 100, 100);
        frame.enterPanelModalState(&panel, panelModal);
        // The counter runs on across both passes, so only the difference shows what this click
        // did.
        const int before = beeps;

        // The click must land outside the panel, which covers 100 to 199 in both directions within
        // the frame.
        mouse.click(canvas, canvas.getLocalBounds().getCentre().toFloat());
        EXPECT_EQ(beeps - before, panelModal ? 1 : 0) << panelModal;
        // The modal state has to end before the panel goes out of scope at the end of the pass.
        frame.exitPanelModalState(&panel);
    }
}

TEST(TestMainWindowLooks, MenuBarOfTheMainWindowIsDark)
{
    // The window enables its menu bar only while it is the active window, and
    // test processes share one display: hold its keyboard focus meanwhile.
    SharedKeyboardFocusLock focusLock;
    TestFrame frame;
    TestMainWindow window(frame);
    auto* bar = window.getMenuBarComponent();
    ASSERT_NE(bar, nullptr);
    window.toFront(true);
    // Activation arrives through the message loop, so the test waits for both conditions; a
    // snapshot taken earlier could show the disabled bar.
    ASSERT_TRUE(testloop::runUntil([&] { return window.isActiveWindow() && bar->isEnabled(); }));
    // The bar carries the window look while the frame keeps the main look. The pointer cast gives
    // null for any other type.
    EXPECT_NE(dynamic_cast<SxMainWindowLookAndFeel*>(&bar->getLookAndFeel()), nullptr);
    EXPECT_EQ(&frame.getLookAndFeel(), &frame.getMainLookAndFeel());

    const auto snapshot = bar->createComponentSnapshot(bar->getLocalBounds());
    EXPECT_EQ(snapshot.getPixelAt(bar->getWidth() - 3, bar->getHeight() / 2), juce::Colour(40, 40, 40));
    // Item texts in the light menu text colour.
    const auto text = strongestPixel(snapshot, bar->getLocalBounds().withWidth(120));
    // The background is only 40 bright, so the brightest pixel on the left belongs to the text.
    // Antialiasing may keep it below 245, hence the lower bound, and equal channels prove a
    // neutral grey.
    EXPECT_GT(text.getRed(), 200);
    EXPECT_EQ(text.getRed(), text.getGreen());
    EXPECT_EQ(text.getRed(), text.getBlue());
}
