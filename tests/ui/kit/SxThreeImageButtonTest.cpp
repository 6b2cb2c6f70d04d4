#include "ui/kit/SxPackedColour.h"
#include "ui/kit/SxThreeImageButton.h"

#include <gtest/gtest.h>

namespace
{
template <typename ButtonType>
juce::Image paintButton(ButtonType& button, bool over, bool down)
{
    juce::Image image(juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
    juce::Graphics g(image);
    button.paintButton(g, over, down);
    return image;
}
}

TEST(SxThreeImageButtonTest, FaceFollowsTheEnabledStateAndCaptionIsOptional)
{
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
    const auto pressed = paintButton(button, true, true).getPixelAt(40, 13).getAlpha();
    EXPECT_GT(normal, 0);
    EXPECT_GT(over, normal);
    EXPECT_EQ(pressed, normal);
}

TEST(SxRoundRectangleButtonTest, UpAndDownColoursFillTheFace)
{
    const auto up = juce::Colour(10, 200, 30), down = juce::Colour(200, 10, 30);
    SxRoundRectangleButton button("fill", "Fill", "tip", 4, sxPackColour(juce::Colours::white),
                                  sxPackColour(juce::Colours::black), sxPackColour(up), sxPackColour(down));
    button.setSize(60, 30);
    EXPECT_EQ(button.getComponentID(), juce::String("fill"));
    EXPECT_EQ(paintButton(button, false, false).getPixelAt(30, 15), up);
    EXPECT_EQ(paintButton(button, false, true).getPixelAt(30, 15), down);
}
