/*
 * Checks what a combo box look paints, measures and picks as fonts. Most tests call the look's
 * methods directly, with no window, and read the result back from an off-screen image or from the
 * returned values. The exception attaches the look to a real combo box, because the label is then
 * made and placed by the framework calling into the look. Font preview is a switch held by the
 * look, so a test that needs the other setting has to flip it before it draws.
 */
#include "ui/kit/SxComboBoxLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
    bool hasInstalledFont(const juce::String& name)
    {
        for (const auto& font : sxGetInstalledFonts())
            if (font.getTypefaceName() == name)
                return true;
        return false;
    }

    // The image starts out transparent and the item is active but not highlighted or ticked, so
    // the visible pixels come from the text alone.
    juce::Image drawTextItem(SxComboBoxLookAndFeel& look, const juce::String& text, int width = 200, int height = 17)
    {
        juce::Image image(juce::Image::ARGB, width, height, true);
        juce::Graphics g(image);
        const juce::Colour white = juce::Colours::white;
        look.drawPopupMenuItem(g, { 0, 0, width, height }, false, true, false, false, false, text, {}, nullptr, &white);
        return image;
    }

    // Walks the bounds of the first image, so both must have the same size. Here both come from
    // drawTextItem with its default size.
    bool samePixels(const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                    return false;
        return true;
    }
}

TEST(SxComboBoxLookAndFeelTest, DisabledComboShowsOnlyItsBackground)
{
    SxComboBoxLookAndFeel look;
    juce::ComboBox box("combo");
    box.setColour(juce::ComboBox::backgroundColourId, juce::Colour(40, 40, 40));
    box.setColour(juce::ComboBox::arrowColourId, juce::Colour(0, 255, 255));
    box.setSize(120, 24);

    // Passes the box only as the source of colours and enabled state. The button area is given as
    // x 96 to 120, over the full height.
    auto paint = [&] {
        juce::Image image(juce::Image::ARGB, 120, 24, true);
        juce::Graphics g(image);
        look.drawComboBox(g, 120, 24, false, 96, 0, 24, 24, box);
        return image;
    };
    // The upper arrow's centre lies at (96 + 12, 24 x 0.4).
    auto enabled = paint();
    EXPECT_EQ(enabled.getPixelAt(108, 9), juce::Colour(0, 255, 255));
    // Row 15 is below the middle of the 24 pixel box, so this pixel belongs to the lower arrow.
    EXPECT_EQ(enabled.getPixelAt(108, 15), juce::Colour(0, 255, 255));
    EXPECT_EQ(enabled.getPixelAt(20, 12), juce::Colour(40, 40, 40));

    box.setEnabled(false);
    auto disabled = paint();
    // Checks the whole area, which rules out an outline as well as the arrows.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 120; ++x)
            ASSERT_EQ(disabled.getPixelAt(x, y), juce::Colour(40, 40, 40)) << x << "," << y;
}

TEST(SxComboBoxLookAndFeelTest, IdealItemSizes)
{
    SxComboBoxLookAndFeel look;
    const juce::Font menuFont(13.0f);
    struct Case
    {
        const char* text;
        bool separator;
        int standardHeight, expectedWidth, expectedHeight;
    };
    // The width is the text plus twice the row height: 34 for 17, 48 for 24. The font is at most
    // 13 and shrinks to the row height divided by 1.3, so a 13 pixel row gives 10. Separators are
    // half a positive standard height, 30 giving 15, and otherwise 10.
    const Case cases[] = {
        { "Soft Light", false, 0, menuFont.getStringWidth("Soft Light") + 34, 17 },
        { "Soft Light", false, 24, menuFont.getStringWidth("Soft Light") + 48, 24 },
        { "Soft Light", false, 13, juce::Font(10.0f).getStringWidth("Soft Light") + 26, 13 },
        { "", true, 0, 50, 10 },
        { "", true, -3, 50, 10 },
        { "", true, 30, 50, 15 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.text) + " " + juce::String(c.standardHeight));
        // Starting from -1 makes a size that was not written fail the comparison.
        int width = -1, height = -1;
        look.getIdealPopupMenuItemSize(c.text, c.separator, c.standardHeight, width, height);
        EXPECT_EQ(width, c.expectedWidth);
        EXPECT_EQ(height, c.expectedHeight);
    }
    EXPECT_EQ(look.getPopupMenuFont().getHeight(), 13.0f);
}

TEST(SxComboBoxLookAndFeelTest, FontPreviewDrawsInstalledFamiliesInTheirOwnFont)
{
    ASSERT_TRUE(hasInstalledFont("DejaVu Sans")) << "fonts-dejavu-core is needed";
    SxComboBoxLookAndFeel look;
    EXPECT_FALSE(look.isFontPreview());
    // With preview off, even an installed family gets the 13 pixel menu font.
    EXPECT_EQ(look.getItemFont("DejaVu Sans", 17).getHeight(), 13.0f);

    look.setFontPreview(true);
    const auto installed = look.getItemFont("DejaVu Sans", 17);
    EXPECT_EQ(installed.getTypefaceName(), juce::String("DejaVu Sans"));
    EXPECT_FLOAT_EQ(installed.getHeight(), 17.0f / 1.3f);

    // A family that is not installed gets the default font at its own height. The row of 40 would
    // otherwise give 40 / 1.3, about 30.8.
    const auto unknown = look.getItemFont("No Such Family 123", 40);
    EXPECT_EQ(unknown.getTypefaceName(), juce::Font().getTypefaceName());
    EXPECT_FLOAT_EQ(unknown.getHeight(), juce::Font().getHeight());

    // A serif family drawn in its own face looks different from the plain
    // menu font.
    if (hasInstalledFont("DejaVu Serif"))
    {
        const auto previewed = drawTextItem(look, "DejaVu Serif");
        look.setFontPreview(false);
        EXPECT_FALSE(samePixels(previewed, drawTextItem(look, "DejaVu Serif")));
    }
}

TEST(SxComboBoxLookAndFeelTest, ComboLabelTakesTheComboTextColourAfterALookChange)
{
    SxComboBoxLookAndFeel look;
    juce::ComboBox box("combo");
    box.setSize(150, 24);
    box.setColour(juce::ComboBox::textColourId, juce::Colour(240, 200, 10));
    box.setLookAndFeel(&look);

    juce::Label* label = nullptr;
    for (auto* child : box.getChildren())
        if (auto* l = dynamic_cast<juce::Label*>(child))
            label = l;
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->findColour(juce::Label::textColourId), look.getComboBoxTextColour(box));
    EXPECT_EQ(look.getComboBoxTextColour(box), juce::Colour(240, 200, 10));
    // The label starts one pixel in, gives up a square of the box's height for the arrow and gains
    // 3: 150 + 3 - 24 = 129 wide.
    EXPECT_EQ(label->getBounds(), juce::Rectangle<int>(1, 1, 150 + 3 - 24, 22));
    EXPECT_EQ(label->getFont().getHeight(), 13.0f);
    // The box does not own the look, so it is detached while both still exist.
    box.setLookAndFeel(nullptr);
}

TEST(SxComboBoxLookAndFeelTest, SeparatorIsTwoOnePixelLines)
{
    SxComboBoxLookAndFeel look;
    juce::Image image(juce::Image::ARGB, 60, 10, true);
    {
        // The inner scope ends the Graphics before the pixels are read, so all drawing has reached
        // the image.
        juce::Graphics g(image);
        look.drawPopupMenuItem(g, { 0, 0, 60, 10 }, true, true, false, false, false, {}, {}, nullptr, nullptr);
    }
    // Skip 10 / 2 - 1 = 4 rows, then a dark and a light line, inset by 5.
    EXPECT_EQ(image.getPixelAt(30, 4), juce::Colour(0x33000000));
    EXPECT_EQ(image.getPixelAt(30, 5), juce::Colour(0x66ffffff));
    EXPECT_EQ(image.getPixelAt(30, 3).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(30, 6).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(2, 4).getAlpha(), 0);
}
