// Typed numbers and the pro slider row: what may be typed, how the typed
// number is read and clamped, how the row commits it and whom it tells.
#include "ui/kit/EditableNumber.h"
#include "ui/kit/SxLabelSliderPro.h"
#include "ui/kit/SxLabel.h"

#include "tests/support/MessageLoopWait.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/TestFrame.h"
#include "tests/support/TestPeerMouse.h"

#include <gtest/gtest.h>

namespace
{
// Keeps the two ways of committing apart: Return arrives in entered, loss of focus in ended. A
// test can so tell which one fired, and how often.
struct RecordingNumberOwner : EditableNumberCallback
{
    void numberEntered(const juce::String& text, int value) override { entered.push_back({ text, value }); }
    void numberEditEnded(const juce::String& text, int value) override { ended.push_back({ text, value }); }
    std::vector<std::pair<juce::String, int>> entered, ended;
};

struct CountingSliderListener : juce::Slider::Listener
{
    void sliderValueChanged(juce::Slider* s) override
    {
        ++changes;
        lastValue = s->getValue();
    }
    int changes = 0;
    // Starts outside the ranges used with this listener, so a call that never came cannot pass for
    // a value.
    double lastValue = -1.0;
};

struct NumberWindowTest : ::testing::Test
{
    void place(juce::Component& component, juce::Rectangle<int> area)
    {
        // The component has to sit inside the frame before the mouse helper can click it through
        // the window.
        frame.getEffectControlComponent()->addAndMakeVisible(component);
        component.setBounds(area);
    }
    void clickLabel(EditableNumber& box) { mouse.click(*box.getLabel(), { 5.0f, 5.0f }); }
    static void type(EditableNumber& box, const juce::String& text)
    {
        // Selecting first makes the insert replace the old text. Otherwise the new digits would
        // join the "+0" already there and run into the limit of four characters.
        box.getEditor()->selectAll();
        box.getEditor()->insertTextAtCaret(text);
    }
    // The editor reports Return and focus loss in posted messages.
    static void pressReturn(EditableNumber& box)
    {
        box.getEditor()->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        EXPECT_TRUE(testloop::runPostedMessages());
    }
    static void loseFocus(EditableNumber& box)
    {
        // Calling the handler directly saves having another component take the keyboard focus.
        box.getEditor()->focusLost(juce::Component::focusChangedDirectly);
        EXPECT_TRUE(testloop::runPostedMessages());
    }

    // Declared first, so the temporary home is in place before the frame and window are built and
    // outlasts them.
    TemporaryHome home;
    TestFrame frame;
    TestMainWindow window { frame };
    TestPeerMouse mouse { window };
};
}

TEST(EditableNumberTest, TypingKeepsFourAllowedCharactersAndTheValueIsClamped)
{
    // A null owner is allowed: the box still filters, reads and clamps.
    EditableNumber box("+0", nullptr);
    EXPECT_EQ(box.getLowerLimit(), -100);
    EXPECT_EQ(box.getUpperLimit(), 100);
    EXPECT_EQ(box.getEditor()->getName(), "EditableNumberTextEditor");
    EXPECT_FALSE(box.getEditor()->isVisible());

    // Emptied first, so that the starting "+0" does not use up two of the four places.
    box.getEditor()->setText({});
    box.getEditor()->insertTextAtCaret("12345");
    EXPECT_EQ(box.getEditor()->getText(), "1234");
    box.getEditor()->setText({});
    box.getEditor()->insertTextAtCaret("1a2b");
    EXPECT_EQ(box.getEditor()->getText(), "12");

    struct Case
    {
        const char* text;
        double minimum, maximum;
        int expected;
    };
    // A lone sign and an empty text read as 0, and "12-3" is read up to the second sign, giving
    // 12. For "5" with a minimum of 10.9 the result is 10, not 11, because the fraction is cut off
    // and not rounded up.
    const Case cases[] = {
        { "+7", -100, 100, 7 },   { "-", -100, 100, 0 }, { "-500", -100, 100, -100 }, { "", -100, 100, 0 },
        { "250", 0, 100, 100 },   { "12-3", -100, 100, 12 }, { "5", 10.9, 20.9, 10 }, { "9999", 0, 255, 255 },
    };
    for (const auto& c : cases)
    {
        box.setLimits(c.minimum, c.maximum);
        box.getEditor()->setText(c.text, false);
        // The value follows the current text and limits at once; no commit is needed before asking
        // for it.
        EXPECT_EQ(box.getValue(), c.expected) << c.text;
    }
}

TEST_F(NumberWindowTest, ReturnAndFocusLossCommitTheTextToTheOwner)
{
    RecordingNumberOwner owner;
    EditableNumber box("+0", &owner);
    place(box, { 10, 60, 36, 18 });
    box.setLimits(0, 100);

    clickLabel(box);
    ASSERT_TRUE(box.isEditing());
    EXPECT_TRUE(box.getEditor()->isVisible());
    EXPECT_EQ(box.getEditor()->getText(), "+0");
    type(box, "250");
    pressReturn(box);
    ASSERT_EQ(owner.entered.size(), 1u);
    // The owner receives the text as typed together with the clamped value, so "250" comes with
    // 100.
    EXPECT_EQ(owner.entered[0].first, "250");
    EXPECT_EQ(owner.entered[0].second, 100);
    EXPECT_TRUE(owner.ended.empty()) << "hiding the editor is not a second commit";
    EXPECT_FALSE(box.getEditor()->isVisible());
    // The box leaves the typed text in its label. Showing the corrected number is up to the owner,
    // as the slider row below does when it turns "250" into "100".
    EXPECT_EQ(box.getLabel()->getText(), "250");

    clickLabel(box);
    type(box, "42");
    loseFocus(box);
    ASSERT_EQ(owner.ended.size(), 1u);
    EXPECT_EQ(owner.ended[0].second, 42);
    EXPECT_EQ(owner.entered.size(), 1u);
}

TEST_F(NumberWindowTest, NonEditableNumberIgnoresClicks)
{
    RecordingNumberOwner owner;
    NonEditableNumber box("12", &owner);
    place(box, { 10, 60, 36, 18 });
    clickLabel(box);
    // The second click hits the box itself, not its label, as neither may open the editor.
    mouse.click(box, { 2.0f, 2.0f });
    EXPECT_FALSE(box.isEditing());
    EXPECT_FALSE(box.getEditor()->isVisible());
    box.setText("13");
    EXPECT_EQ(box.getLabel()->getText(), "13");
}

TEST_F(NumberWindowTest, PercentRowTakesTypedPercentNumbers)
{
    SxLabelSliderPro row("opacity", nullptr, "Opacity");
    place(row, { 0, 60, 256, 34 });
    float bound = 0.5f;
    row.setValuePointer(&bound);
    CountingSliderListener listener;
    row.addSliderListener(&listener);
    row.setRange(0, 1, 0.01);
    EXPECT_TRUE(row.isPercentMode());
    EXPECT_EQ(row.getNumber()->getUpperLimit(), 100);

    struct Case
    {
        const char* typed;
        double value;
        const char* shown;
    };
    // Typed numbers are clamped in percent and then divided by 100: "250" becomes 100 and the
    // slider gets 1.0, while "42" gives 0.42. The cases share one row, and the last one leaves it
    // at 0, so the 30 typed further down is a real change.
    const Case cases[] = { { "250", 1.0, "100" }, { "42", 0.42, "42" }, { "-", 0.0, "0" } };
    for (const auto& c : cases)
    {
        clickLabel(*row.getNumber());
        ASSERT_TRUE(row.getNumber()->isEditing());
        type(*row.getNumber(), c.typed);
        pressReturn(*row.getNumber());
        EXPECT_NEAR(row.getSlider()->getValue(), c.value, 1e-6) << c.typed;
        // The bound variable is a float, so the expected value is narrowed before comparing.
        EXPECT_FLOAT_EQ(bound, (float) c.value) << c.typed;
        EXPECT_EQ(row.getNumber()->getLabel()->getText(), c.shown) << c.typed;
    }
    EXPECT_EQ(listener.changes, 0) << "Return commits without telling the value listener";

    clickLabel(*row.getNumber());
    type(*row.getNumber(), "30");
    loseFocus(*row.getNumber());
    // Loss of focus does tell the listener, once, where the three commits by Return did not.
    EXPECT_EQ(listener.changes, 1);
    EXPECT_NEAR(listener.lastValue, 0.3, 1e-6);
}

TEST_F(NumberWindowTest, NumberLimitsFollowTheRange)
{
    SxLabelSliderPro row("size", nullptr, "Size");
    struct Case
    {
        double minimum, maximum;
        bool percent;
        int lower, upper;
    };
    // Ranges with a maximum of 1 or 0.5 are shown in percent, so their limits are the range times
    // 100: 0 to 0.5 becomes 0 to 50. With a maximum of 255 or 300 the limits are the range itself.
    const Case cases[] = {
        { 0, 1, true, 0, 100 }, { -1, 1, true, -100, 100 }, { 0, 0.5, true, 0, 50 }, { 0, 255, false, 0, 255 },
        { 1, 300, false, 1, 300 },
    };
    for (const auto& c : cases)
    {
        row.setRange(c.minimum, c.maximum, 0.01);
        EXPECT_EQ(row.isPercentMode(), c.percent) << c.maximum;
        EXPECT_EQ(row.getNumber()->getLowerLimit(), c.lower) << c.maximum;
        EXPECT_EQ(row.getNumber()->getUpperLimit(), c.upper) << c.maximum;
        EXPECT_EQ(row.getSlider()->getInterval(), 0.0) << "the slider moves continuously";
    }

    row.setRange(0, 255, 1);
    // The number shows 127 while the slider keeps 127.4. Had the step of 1 reached the slider, it
    // would have snapped to 127.
    row.setValue(127.4, juce::dontSendNotification);
    EXPECT_EQ(row.getNumber()->getLabel()->getText(), "127");
    EXPECT_DOUBLE_EQ(row.getSlider()->getValue(), 127.4);
}

TEST_F(NumberWindowTest, NumberFollowsTheDragAndTheListenerHearsTheEnd)
{
    SxLabelSliderPro row("strength", nullptr, "Strength");
    place(row, { 0, 60, 256, 34 });
    float bound = 0.0f;
    row.setValuePointer(&bound);
    CountingSliderListener listener;
    row.addSliderListener(&listener);
    row.setRange(0, 255, 1);
    // Set without notification, so the listener count still starts at 0.
    row.setValue(0, juce::dontSendNotification);

    auto& slider = *row.getSlider();
    const float y = (float) slider.getHeight() / 2.0f;
    mouse.moveTo(slider, { 12.0f, y });
    EXPECT_EQ(row.getCaption()->findColour(juce::Label::textColourId), SxLabelSliderPro::hoverCaptionColour);
    EXPECT_TRUE(row.getNumber()->isBackgroundVisible());
    mouse.press(slider, { 12.0f, y });
    juce::StringArray shown;
    for (int i = 1; i <= 5; ++i)
    {
        // The drag goes from x = 12 in steps of 20 to x = 112. The release below uses that same
        // point and so adds no movement of its own.
        mouse.dragTo(slider, { 12.0f + (float) i * 20.0f, y });
        shown.add(row.getNumber()->getLabel()->getText());
        // The label must agree after every step, not just at the end; it shows the slider value
        // with the fraction cut off.
        EXPECT_EQ(shown[i - 1], juce::String((int) slider.getValue())) << "step " << i;
    }
    // Five drag steps stay silent, and the release then gives exactly one call.
    EXPECT_EQ(listener.changes, 0);
    mouse.release(slider, { 112.0f, y });
    EXPECT_EQ(listener.changes, 1);
    EXPECT_GT(bound, 0.0f);
    EXPECT_NE(shown[0], shown[4]);

    // Moving off the row has to undo both hover effects, the number background and the caption
    // colour.
    mouse.moveTo(frame, { 600.0f, 600.0f });
    EXPECT_FALSE(row.getNumber()->isBackgroundVisible());
    EXPECT_EQ(row.getCaption()->findColour(juce::Label::textColourId), SxLabelSliderPro::captionColour);
}

TEST_F(NumberWindowTest, ARowWithoutValueListenerCommitsQuietly)
{
    SxLabelSliderPro row("unbound", nullptr, "Unbound");
    place(row, { 0, 60, 256, 34 });
    // Neither a bound variable nor a listener is set, yet the typed 20 must still move the slider
    // to 0.2.
    row.setRange(0, 1, 0.01);
    clickLabel(*row.getNumber());
    type(*row.getNumber(), "20");
    loseFocus(*row.getNumber());
    EXPECT_NEAR(row.getSlider()->getValue(), 0.2, 1e-9);
}
