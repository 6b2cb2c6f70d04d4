/*
 * Checks the single sliders and their drawing: how a value turns into text and back, which bound
 * variables a change writes, how a captioned row lays itself out and what the shared look paints.
 * The value tests set a slider and read the bound variable. The drawing tests render into an
 * offscreen image and sample pixels, and their sample points are tied to the size the test sets,
 * so the two have to change together.
 */
#include "ui/kit/SxInterfaceArt.h"
#include "ui/kit/SxSlider.h"
#include "ui/kit/SxSliderLookAndFeel.h"

#include "tests/support/TestFrame.h"

#include <gtest/gtest.h>

namespace
{
// One range and suffix with a check in each direction: value must print as expectedText, and typed
// must parse to expectedValue. The two directions are independent of each other.
struct TextCase
{
    double minimum, maximum, value;
    const char* suffix;
    const char* expectedText;
    const char* typed;
    double expectedValue;
};

class SliderChangeCounter : public juce::Slider::Listener
{
public:
    void sliderValueChanged(juce::Slider*) override { ++changes; }
    int changes = 0;
};
}

TEST(SxSliderBaseTest, TextShowsPercentBelowARangeOfThreeAndReadsItBack)
{
    // The width of the range picks the form. At 2.99 the value 2.0 prints as 200 and typed 150
    // reads as 1.5, while at exactly 3.0 the value prints as a plain 2. The value 0.755 is 75.5
    // percent and rounds to 76. Parsing passes over a leading plus, spaces and a percent sign, and
    // text with no number reads as 0.
    const TextCase cases[] = {
        { 0.0, 1.0, 0.755, "", "76", "+ 42", 0.42 },
        { 0.0, 1.0, 0.755, "%", "76%", "42%", 0.42 },
        { 0.0, 3.0, 2.0, "", "2", "2", 2.0 },
        { 0.0, 2.99, 2.0, "", "200", "150", 1.5 },
        { 0.0, 250.0, 120.0, "", "120", "  130", 130.0 },
        { 0.0, 1.0, 0.5, "", "50", "abc", 0.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.expectedText);
        SxSliderBase slider("s");
        slider.setRange(c.minimum, c.maximum, 0.0);
        slider.setTextValueSuffix(c.suffix);
        EXPECT_EQ(slider.getTextFromValue(c.value), juce::String(c.expectedText));
        EXPECT_NEAR(slider.getValueFromText(c.typed), c.expectedValue, 1e-9);
    }
}

TEST(SxSliderBaseTest, ByteBindingTruncatesAndClampsToTheByteRange)
{
    // Fractions are cut, not rounded, and values outside 0 to 255 stop at the nearer end instead
    // of wrapping.
    const std::pair<double, int> cases[] = { { 127.9, 127 }, { 300.0, 255 }, { -1.0, 0 }, { 255.0, 255 } };
    for (const auto& [value, expected] : cases)
    {
        SxSliderBase slider("s");
        // The range reaches past both ends of a byte, so 300 and -1 get through the slider's own
        // limits and the clamping seen here is the binding's.
        slider.setRange(-10.0, 400.0, 0.0);
        // The start value is none of the expected results, so a write that never happened would
        // fail the check.
        juce::uint8 byte = 77;
        slider.setByteValuePointer(&byte);
        slider.setValue(value, juce::sendNotificationSync);
        EXPECT_EQ((int) byte, expected) << value;
    }
}

TEST(SxSliderBaseTest, BindingOrderDecidesWhichVariablesAreWritten)
{
    SxSliderBase slider("s");
    slider.setRange(0.0, 255.0, 0.0);
    float f = 0.0f;
    juce::uint8 b = 0;

    slider.setFloatValuePointer(&f);
    // Binding a byte after a float drops the float, so the next change leaves f at 0 and writes b
    // alone.
    slider.setByteValuePointer(&b);
    slider.setValue(10.0, juce::sendNotificationSync);
    EXPECT_EQ(f, 0.0f);
    EXPECT_EQ((int) b, 10);

    // Binding a float leaves the byte binding in place, so from here one change writes both
    // variables.
    slider.setFloatValuePointer(&f);
    slider.setValue(20.0, juce::sendNotificationSync);
    EXPECT_EQ(f, 20.0f);
    EXPECT_EQ((int) b, 20);
}

TEST(SxSliderTest, UpdateComponentMovesTheSliderWithoutNotifying)
{
    TestFrame frame;
    SxSlider holder("opacity");
    SliderChangeCounter listener;
    holder.addSliderListener(&listener);
    holder.addSliderListener(nullptr);
    float bound = 0.25f;
    holder.setValuePointer(&bound);
    holder.updateComponent();
    EXPECT_DOUBLE_EQ(holder.getSlider()->getValue(), 0.25);
    EXPECT_EQ(listener.changes, 0);
    EXPECT_EQ(holder.getSlider()->getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_FALSE(holder.getSlider()->isScrollWheelEnabled());
    // The listener is declared after the holder and so destroyed first; removing it keeps the
    // slider from holding a pointer to a dead object.
    holder.getSlider()->removeListener(&listener);
}

TEST(SxLabelSliderTest, RowAndCaptionGeometryForBothLayouts)
{
    TestFrame frame;
    for (const juce::String captionText : { "Size", "A much longer caption for a parameter" })
    {
        juce::Component parent;
        parent.setSize(256, 400);
        SxLabelSlider normal("n", nullptr, captionText, false);
        SxLabelSlider compact("c", nullptr, captionText, true);
        parent.addChildComponent(normal);
        parent.addChildComponent(compact);

        EXPECT_EQ(normal.getBounds(), juce::Rectangle<int>(0, 0, 256, 44));
        EXPECT_EQ(compact.getHeight(), 34);
        EXPECT_EQ(normal.getCaption()->getBounds(), juce::Rectangle<int>(0, 0, 190, 23));
        EXPECT_EQ(compact.getCaption()->getBounds(), juce::Rectangle<int>(0, 5, 190, 23));
        EXPECT_EQ(compact.getSlider()->getX(), compact.getCaption()->getPreferredWidth()) << captionText;
        EXPECT_EQ(normal.getSlider()->getX(), 5);

        // Switching a row that is already laid out moves the caption and slider to the compact
        // places but keeps the height of 44, unlike a row built compact, which is 34 high.
        normal.setCompactLayout(true);
        EXPECT_EQ(normal.getCaption()->getY(), 5);
        EXPECT_EQ(normal.getSlider()->getX(), normal.getCaption()->getPreferredWidth());
        EXPECT_EQ(normal.getHeight(), 44);
        parent.removeAllChildren();
    }
}

namespace
{
// Renders the slider with its children into a cleared image of its own size, so a pixel nothing
// painted keeps alpha 0. The slider needs a size first.
juce::Image paintSlider(juce::Slider& slider)
{
    juce::Image image(juce::Image::ARGB, slider.getWidth(), slider.getHeight(), true);
    juce::Graphics g(image);
    slider.paintEntireComponent(g, false);
    return image;
}

bool isColour(juce::Colour pixel, juce::Colour expected)
{
    // Each channel may be off by 3 for blending and rounding. The alpha test matters because a
    // fully transparent pixel reads as black and could pass for a dark colour.
    return std::abs(pixel.getRed() - expected.getRed()) <= 3 && std::abs(pixel.getGreen() - expected.getGreen()) <= 3
           && std::abs(pixel.getBlue() - expected.getBlue()) <= 3 && pixel.getAlpha() > 200;
}
}

TEST(SxSliderLookTest, TrackColoursFollowTheThumbAndTheEnabledState)
{
    SxSliderBase slider("s");
    slider.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    slider.setRange(0.0, 1.0, 0.0);
    slider.setSize(200, 24);

    slider.setValue(0.0);
    auto atMinimum = paintSlider(slider);
    const int row = 24 / 2 - 2;
    EXPECT_TRUE(isColour(atMinimum.getPixelAt(190, row), SxSliderLookAndFeel::restTrackColour));

    slider.setValue(1.0);
    auto atMaximum = paintSlider(slider);
    EXPECT_TRUE(isColour(atMaximum.getPixelAt(100, row), SxSliderLookAndFeel::valueTrackColour));

    slider.setValue(0.0);
    slider.setEnabled(false);
    auto disabled = paintSlider(slider);
    EXPECT_TRUE(isColour(disabled.getPixelAt(190, row), SxSliderLookAndFeel::disabledRestTrackColour));
}

TEST(SxSliderLookTest, OtherStylesDrawOnlyTheBackground)
{
    SxSliderBase slider("s");
    slider.setSliderStyle(juce::Slider::Rotary);
    slider.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    // With a clear background colour, a pixel with alpha above 0 would have to come from a track
    // or thumb, which this style mustn't draw.
    slider.setColour(juce::Slider::backgroundColourId, juce::Colours::transparentBlack);
    slider.setSize(60, 60);
    juce::Image image(juce::Image::ARGB, 60, 60, true);
    juce::Graphics g(image);
    getSharedSliderLookAndFeel()->drawLinearSlider(g, 0, 0, 60, 60, 30.0f, 0.0f, 60.0f, juce::Slider::Rotary, slider);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ(image.getPixelAt(x, y).getAlpha(), 0) << x << "," << y;
}

TEST(SxSliderLookTest, HueStripIsRedAtBothEnds)
{
    SxHueSelectSliderLookAndFeel look;
    juce::Slider slider;
    slider.setSize(1000, 40);
    juce::Image image(juce::Image::ARGB, 1000, 40, true);
    juce::Graphics g(image);
    look.drawLinearSliderBackground(g, 0, 0, 1000, 40, 500.0f, 0.0f, 1000.0f, juce::Slider::LinearHorizontal, slider);
    // Both samples are 10 px in from their edge. Hue 0.01 is red with about 15 of 255 in green,
    // and hue 0.99 has the same in blue, so the limit of 40 leaves room.
    for (int x : { 10, 989 })
    {
        const auto p = image.getPixelAt(x, 20);
        EXPECT_EQ(p.getRed(), 255) << x;
        EXPECT_LT(p.getGreen(), 40) << x;
        EXPECT_LT(p.getBlue(), 40) << x;
    }
}

TEST(SxSliderLookTest, ThumbArtIsDecodedOnceOverManyPaints)
{
    SxSliderBase slider("s");
    slider.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    slider.setSize(200, 24);
    // The first paint may decode the art, so the count is taken after it and must stay the same
    // from then on.
    paintSlider(slider);
    const int before = sxInterfaceArtDecodeCount();
    for (int i = 0; i < 20; ++i)
        paintSlider(slider);
    EXPECT_EQ(sxInterfaceArtDecodeCount(), before);
    EXPECT_TRUE(sxGetInterfaceArt(SxSliderLookAndFeel::thumbArtName).isValid());
    EXPECT_FALSE(sxGetInterfaceArt("no such art").isValid());
}

TEST(SxSliderLookTest, SharedLookGivesColourSelectorLabelsWhite)
{
    EXPECT_EQ(getSharedSliderLookAndFeel()->findColour(0x1007001), juce::Colours::white);
}

TEST(SxSliderLookTest, TrackRunsTurquoiseOnlyUpToTheThumbAndDisabledThumbIsHalfOpaque)
{
    SxSliderBase slider("s");
    slider.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    slider.setColour(juce::Slider::backgroundColourId, juce::Colours::transparentBlack);
    slider.setRange(0.0, 1.0, 0.0);
    slider.setSize(200, 24);
    const int row = 24 / 2 - 2;

    // At the minimum the thumb sits at the left end: right of its 19-px art
    // the track is grey all the way.
    slider.setValue(0.0);
    const auto atMinimum = paintSlider(slider);
    for (int x = 30; x < 195; x += 15)
        EXPECT_TRUE(isColour(atMinimum.getPixelAt(x, row), SxSliderLookAndFeel::restTrackColour)) << x;

    slider.setValue(1.0);
    const auto atMaximum = paintSlider(slider);
    for (int x = 15; x < 170; x += 15)
        EXPECT_TRUE(isColour(atMaximum.getPixelAt(x, row), SxSliderLookAndFeel::valueTrackColour)) << x;

    // The thumb's own pixels, off the track.
    slider.setValue(0.5);
    const auto enabled = paintSlider(slider);
    slider.setEnabled(false);
    const auto disabled = paintSlider(slider);
    // Both images were painted at 0.5, so one position serves the enabled and the disabled thumb.
    // Row 17 is five pixels below the middle, clear of the track.
    const int thumbX = (int) slider.getPositionOfValue(0.5);
    const int thumbY = 12 + 5;
    const int enabledAlpha = enabled.getPixelAt(thumbX, thumbY).getAlpha();
    const int disabledAlpha = disabled.getPixelAt(thumbX, thumbY).getAlpha();
    EXPECT_GT(enabledAlpha, 200);
    EXPECT_NEAR(disabledAlpha, enabledAlpha / 2, 3);
    EXPECT_TRUE(isColour(disabled.getPixelAt(10, row), SxSliderLookAndFeel::disabledValueTrackColour));
}
