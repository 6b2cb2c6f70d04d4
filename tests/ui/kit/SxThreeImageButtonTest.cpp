/*
 * Checks the image and rounded buttons by painting them into images and looking at the pixels.
 * paintButton passes the mouse state in directly, without mouse events. For whole faces the
 * expected picture is built with the same art and drawing calls, and sameImages demands an exact
 * match, so a change to a button's slices, opacity or order of drawing has to be made in the
 * expected drawing as well.
 */
#include "ui/kit/SxPackedColour.h"
#include "ui/kit/SxThreeImageButton.h"

#include <gtest/gtest.h>

namespace
{
template <typename ButtonType>
juce::Image paintButton(ButtonType& button, bool over, bool down)
{
    // The image starts clear and takes the button's size, so the size must be set first.
    juce::Image image(juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
    juce::Graphics g(image);
    button.paintButton(g, over, down);
    return image;
}
}

TEST(SxThreeImageButtonTest, FaceFollowsTheEnabledStateAndCaptionIsOptional)
{
    // The last argument asks for the active face, which shows only while the button is enabled. An
    // empty caption, as in the second button, creates no label at all.
    SxThreeImageButton button("done", "Done", true);
    EXPECT_TRUE(button.showsActiveFace());
    ASSERT_NE(button.getCaptionLabel(), nullptr);
    EXPECT_EQ(button.getCaptionLabel()->getText(), juce::String("Done"));
    button.setEnabled(false);
    EXPECT_FALSE(button.showsActiveFace());
    button.setEnabled(true);
    EXPECT_TRUE(button.showsActiveFace());

    SxThreeImageButton plain("plain", {}, false);
    EXPECT_EQ(plain.getCaptionLabel(), nullptr);
}

TEST(SxThreeImageButtonTest, OpacityIsHigherOnlyUnderTheMouse)
{
    SxThreeImageButton button("b", {}, false);
    button.setSize(80, 27);
    const auto normal = paintButton(button, false, false).getPixelAt(40, 13).getAlpha();
    const auto over = paintButton(button, true, false).getPixelAt(40, 13).getAlpha();
    // Pressing counts over hovering: with both flags set the opacity falls back to the normal one.
    const auto pressed = paintButton(button, true, true).getPixelAt(40, 13).getAlpha();
    EXPECT_GT(normal, 0);
    EXPECT_GT(over, normal);
    EXPECT_EQ(pressed, normal);
}

TEST(SxRoundRectangleButtonTest, UpAndDownColoursFillTheFace)
{
    const auto up = juce::Colour(10, 200, 30), down = juce::Colour(200, 10, 30);
    // The four colours go in as outline up, outline down, fill up, fill down. The centre pixel
    // shows the fill, as the outline is far from it.
    SxRoundRectangleButton button("fill", "Fill", "tip", 4, sxPackColour(juce::Colours::white),
                                  sxPackColour(juce::Colours::black), sxPackColour(up), sxPackColour(down));
    button.setSize(60, 30);
    EXPECT_EQ(button.getComponentID(), juce::String("fill"));
    EXPECT_EQ(paintButton(button, false, false).getPixelAt(30, 15), up);
    EXPECT_EQ(paintButton(button, false, true).getPixelAt(30, 15), down);
}

#include "ui/kit/SxInterfaceArt.h"
#include "ui/kit/SxNoDisableButton.h"

namespace
{
bool sameImages(const juce::Image& a, const juce::Image& b)
{
    // Sizes are compared first, so the loops never read outside b. Two null images count as the
    // same.
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}

// The three slices as the button must draw them: 6-px caps and the centre
// from 6 to width - 6.
juce::Image expectedFace(int width, int height, const juce::String& suffix, float opacity)
{
    juce::Image image(juce::Image::ARGB, width, height, true);
    juce::Graphics g(image);
    // The opacity stays in force for all three slices.
    g.setOpacity(opacity);
    const auto left = sxGetInterfaceArt("Button_Cyan_Left" + suffix);
    const auto centre = sxGetInterfaceArt("Button_Cyan_Center" + suffix);
    const auto right = sxGetInterfaceArt("Button_Cyan_Right" + suffix);
    // Each slice comes from a 12 x 54 source. At a height of 27 the caps shrink by half both ways,
    // and at a width of 90 the centre is stretched to 78 px, from 6 to 84.
    g.drawImage(left, 0, 0, 6, height, 0, 0, 12, 54);
    g.drawImage(centre, 6, 0, width - 12, height, 0, 0, 12, 54);
    g.drawImage(right, width - 6, 0, 6, height, 0, 0, 12, 54);
    return image;
}
}

TEST(SxThreeImageButtonTest, SlicesAndOpacityMatchTheStates)
{
    SxThreeImageButton button("b", {}, false);
    button.setSize(90, 27);
    EXPECT_TRUE(sameImages(paintButton(button, false, false), expectedFace(90, 27, "", 0.9f)));
    EXPECT_TRUE(sameImages(paintButton(button, true, false), expectedFace(90, 27, "", 1.0f)));
    EXPECT_TRUE(sameImages(paintButton(button, true, true), expectedFace(90, 27, "_Active", 0.9f)));
    // Shows that the two sets of art differ, without which the matches above would prove little.
    EXPECT_FALSE(sameImages(paintButton(button, false, false), expectedFace(90, 27, "_Active", 0.9f)));

    SxThreeImageButton active("a", "Apply", true);
    active.setSize(90, 27);
    EXPECT_TRUE(sameImages(paintButton(active, false, false), expectedFace(90, 27, "_Active", 0.9f)));
    // Disabled, a button built active falls back to the plain face at the same opacity.
    active.setEnabled(false);
    EXPECT_TRUE(sameImages(paintButton(active, false, false), expectedFace(90, 27, "", 0.9f)));
}

TEST(SxRightArrowThreeImageButtonTest, GoldCaptionAndArrowAtTheRightEdge)
{
    SxRightArrowThreeImageButton button("next", "Next");
    button.setSize(120, 30);
    ASSERT_NE(button.getCaptionLabel(), nullptr);
    EXPECT_EQ(button.getCaptionLabel()->findColour(juce::Label::textColourId), juce::Colour(242, 206, 76));
    EXPECT_EQ(button.getCaptionLabel()->getBounds(), juce::Rectangle<int>(0, 0, 120 - 12, 30 - 2));

    // Face first, then the 12 x 14 arrow at (width - 17, 8): full opacity
    // when enabled, half when disabled, the down art while pressed.
    auto expected = [](const char* arrowName, float faceOpacity, float arrowOpacity, const juce::String& faceSuffix) {
        // The arrow is drawn over the finished face in the same image. At 120 x 30 it lands at x
        // 103 and y 8, from art of twice the size.
        auto image = expectedFace(120, 30, faceSuffix, faceOpacity);
        juce::Graphics g(image);
        g.setOpacity(arrowOpacity);
        g.drawImage(sxGetInterfaceArt(arrowName), 120 - 12 - 5, (30 - 14) / 2, 12, 14, 0, 0, 24, 28);
        return image;
    };
    EXPECT_TRUE(sameImages(paintButton(button, false, false), expected("buttonArrowR", 0.9f, 1.0f, "")));
    EXPECT_TRUE(sameImages(paintButton(button, true, true), expected("buttonArrowR-down", 0.9f, 1.0f, "_Active")));
    button.setEnabled(false);
    // Only the arrow fades when disabled; the face keeps 0.9.
    EXPECT_TRUE(sameImages(paintButton(button, false, false), expected("buttonArrowR", 0.9f, 0.5f, "")));

    SxRightArrowThreeImageButton uncaptioned("next", {});
    EXPECT_EQ(uncaptioned.getCaptionLabel(), nullptr);
    EXPECT_EQ(uncaptioned.getNumChildComponents(), 0);
}

TEST(SxRoundRectangleButtonTest, UpAndDownOutlinesMatchTheirColoursAndWidths)
{
    const auto outlineUp = juce::Colour(250, 250, 250), outlineDown = juce::Colour(20, 140, 250);
    const auto fillUp = juce::Colour(40, 40, 40), fillDown = juce::Colour(90, 30, 30);
    SxRoundRectangleButton button("clear", "Clear", {}, 6, sxPackColour(outlineUp), sxPackColour(outlineDown),
                                  sxPackColour(fillUp), sxPackColour(fillDown));
    button.setSize(70, 26);
    // The fill goes down first and the outline over it, both on the full bounds, so half the
    // line's width falls outside the image and is cut off.
    auto expected = [&](juce::Colour fill, juce::Colour outline, float thickness) {
        juce::Image image(juce::Image::ARGB, 70, 26, true);
        juce::Graphics g(image);
        g.setColour(fill);
        g.fillRoundedRectangle(0.0f, 0.0f, 70.0f, 26.0f, 6.0f);
        g.setColour(outline);
        g.drawRoundedRectangle(0.0f, 0.0f, 70.0f, 26.0f, 6.0f, thickness);
        return image;
    };
    EXPECT_TRUE(sameImages(paintButton(button, true, false), expected(fillUp, outlineUp, 1.0f)));
    EXPECT_TRUE(sameImages(paintButton(button, false, true), expected(fillDown, outlineDown, 1.5f)));
    // The same colours with the thinner line must not match, which proves that the width of 1.5
    // makes a visible difference.
    EXPECT_FALSE(sameImages(paintButton(button, false, true), expected(fillDown, outlineDown, 1.0f)));
}

TEST(SxThreeImageButtonTest, ArtThatIsMissingDrawsNothing)
{
    // A button whose art failed to load has null images and paints nothing.
    struct Artless : SxThreeImageButton
    {
        Artless() : SxThreeImageButton("artless", {}, false)
        {
            // Runs after the base constructor, so whatever art that loaded is dropped.
            faceLeft = faceCentre = faceRight = pressedLeft = pressedCentre = pressedRight = {};
        }
    } button;
    button.setSize(50, 20);
    const auto image = paintButton(button, true, true);
    // Eight samples from x 0 to 49 on the middle row touch both caps and the centre.
    for (int x = 0; x < 50; x += 7)
        EXPECT_EQ(image.getPixelAt(x, 10).getAlpha(), 0);
}

TEST(SxNoDisableButtonTest, DisabledLabelKeepsItsColours)
{
    auto drawLabel = [](juce::LookAndFeel& look, bool enabled) {
        juce::Label label("caption", "Detail Style");
        label.setColour(juce::Label::textColourId, juce::Colour(250, 250, 250));
        label.setColour(juce::Label::backgroundColourId, juce::Colour(30, 30, 30));
        label.setColour(juce::Label::outlineColourId, juce::Colour(90, 200, 90));
        label.setSize(120, 24);
        label.setEnabled(enabled);
        juce::Image image(juce::Image::ARGB, 120, 24, true);
        juce::Graphics g(image);
        // The look is called directly, so the label's own look plays no part and the enabled flag
        // is the one difference between two calls.
        look.drawLabel(g, label);
        return image;
    };
    auto& look = getSharedNoDisableButton();
    // The getter hands out one shared object, not a new one each time.
    EXPECT_EQ(&look, &getSharedNoDisableButton());
    EXPECT_TRUE(sameImages(drawLabel(look, false), drawLabel(look, true)));

    // The standard drawing fades a disabled label, so the two differ there.
    juce::LookAndFeel_V2 standard;
    EXPECT_FALSE(sameImages(drawLabel(standard, false), drawLabel(standard, true)));
}
