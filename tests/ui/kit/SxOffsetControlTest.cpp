// The direction pad: where a press puts the knob, what it writes into the
// bound angle and distance, the degrees its bubble shows, and whom it tells.
#include "ui/kit/SxOffsetControl.h"

#include "tests/support/TemporaryHome.h"
#include "tests/support/TestFrame.h"
#include "tests/support/TestPeerMouse.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

struct RecordingPadOwner : SxControlChangedCallback
{
    void controlChanged(juce::Component* control) override { controls.add(control); }
    juce::Array<juce::Component*> controls;
};

// Members are built from top to bottom and destroyed in reverse: the window needs the frame, the
// mouse needs the window, and the pad leaves its parent while the frame still exists. The pad
// writes straight into angle and distance, so the tests read results there.
struct OffsetControlTest : ::testing::Test
{
    OffsetControlTest()
    {
        frame.getEffectControlComponent()->addAndMakeVisible(pad);
        pad.setBounds(20, 60, 54, 54);
        pad.setAngleVariable(&angle);
        pad.setDistanceVariable(&distance);
    }
    void press(float x, float y) { mouse.press(pad, { x, y }); }

    TemporaryHome home;
    TestFrame frame;
    TestMainWindow window { frame };
    TestPeerMouse mouse { window };
    SxOffsetControl pad { "angleBlue" };
    float angle = 0.25f;
    float distance = 0.5f;
};
}

TEST_F(OffsetControlTest, SizesFollowTheKnobPicture)
{
    EXPECT_FLOAT_EQ(pad.knobSize(), 19.0f);
    // Half of what the knob leaves free in the 54 px pad: (54 - 19) / 2 = 17.5.
    EXPECT_FLOAT_EQ(pad.travelRadius(), 17.5f);
    EXPECT_TRUE(pad.getName().isEmpty());
}

TEST_F(OffsetControlTest, AngleOnlyPressesGoOntoTheCircle)
{
    pad.angleOnly = true;
    // The pad's centre is (27, 27), so this press is 7 px straight above it. With angleOnly the
    // knob is pushed out to the full radius, y = 27 - 17.5 = 9.5, and distance becomes 1. Up is
    // -pi/2 because y grows downwards.
    press(27, 20);
    EXPECT_FLOAT_EQ(pad.getKnobCentre().x, 27.0f);
    EXPECT_FLOAT_EQ(pad.getKnobCentre().y, 9.5f);
    EXPECT_FLOAT_EQ(distance, 1.0f);
    EXPECT_FLOAT_EQ(angle, -pi / 2);
    mouse.release(pad, { 27, 20 });

    // Only the variables are reset here. Without updateComponent the knob stays where the first
    // press left it, so the centre press below is checked against both the old knob place and the
    // reset values.
    angle = 0.25f;
    distance = 0.5f;
    const auto knobBefore = pad.getKnobPosition();
    press(27, 27);
    mouse.release(pad, { 27, 27 });
    EXPECT_EQ(pad.getKnobPosition(), knobBefore);
    EXPECT_FLOAT_EQ(angle, 0.25f) << "a press on the centre has no direction";
    EXPECT_FLOAT_EQ(distance, 0.5f);
}

TEST_F(OffsetControlTest, FreeModeKeepsInsidePressesAndClampsOutsideOnes)
{
    press(27, 20);
    // In free mode the knob stays under the press: 7 px from the centre over a radius of 17.5
    // gives 0.4.
    EXPECT_NEAR(distance, 0.4f, 1e-6f);
    // This point is 33 px right of the centre, beyond the radius, so the knob stops at x = 27 +
    // 17.5 = 44.5 with distance 1, and keeps the direction, angle 0.
    mouse.dragTo(pad, { 60, 27 });
    EXPECT_FLOAT_EQ(pad.getKnobCentre().x, 44.5f);
    EXPECT_FLOAT_EQ(pad.getKnobCentre().y, 27.0f);
    EXPECT_FLOAT_EQ(angle, 0.0f);
    EXPECT_FLOAT_EQ(distance, 1.0f);
    mouse.release(pad, { 60, 27 });

    // With no distance bound, updateComponent puts the knob on the centre, although the angle is
    // still bound.
    pad.setDistanceVariable(nullptr);
    pad.updateComponent();
    EXPECT_FLOAT_EQ(pad.getKnobCentre().x, 27.0f);
    EXPECT_FLOAT_EQ(pad.getKnobCentre().y, 27.0f);
}

TEST_F(OffsetControlTest, BubbleShowsWholeDegreesFromStraightUp)
{
    struct Case
    {
        double angle;
        const char* shown;
    };
    const double degree = juce::MathConstants<double>::pi / 180.0;
    const double up = -juce::MathConstants<double>::halfPi;
    // Angles in radians run clockwise from the right, the shown degrees clockwise from the top, so
    // 90 is added and the sum is wrapped into 0 to 359. For example 7.0 is about 401.07 degrees,
    // plus 90 is 491.07, less 360 is 131. Rounding can reach 360, as with 359.6, and that must
    // show as 0.
    const Case cases[] = {
        { up, "0" },      { 0.0, "90" },          { juce::MathConstants<double>::halfPi, "180" },
        { pi, "270" },    { up - degree, "359" }, { up - 0.4 * degree, "0" },
        { 7.0, "131" },   { -20.0, "24" },       { up + 359.6 * degree, "0" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(juce::String(SxOffsetControl::degreesFromUp(c.angle)), c.shown) << c.angle;

    pad.angleOnly = true;
    pad.showPopup = true;
    pad.popupParent = &frame;
    press(27, 5);
    ASSERT_NE(pad.getPopup(), nullptr);
    EXPECT_EQ(pad.getPopup()->getParentComponent(), &frame);
    EXPECT_EQ(pad.getPopup()->getText(), "0");
    for (const auto& c : cases)
    {
        // The bubble opened by the press is still up, so changing the bound variable and calling
        // updateComponent must refresh its text without a mouse move.
        angle = (float) c.angle;
        pad.updateComponent();
        EXPECT_EQ(pad.getPopup()->getText(), c.shown) << c.angle;
    }
    mouse.dragTo(pad, { 50, 27 });
    EXPECT_EQ(pad.getPopup()->getText(), "90");
    mouse.release(pad, { 50, 27 });
}

TEST_F(OffsetControlTest, MouseUpTellsTheCallbackOnceAndDeletesTheBubble)
{
    RecordingPadOwner callback;
    pad.changeCallback = &callback;
    pad.showPopup = true;
    pad.popupParent = &frame;
    press(30, 30);
    ASSERT_NE(pad.getPopup(), nullptr);
    EXPECT_EQ(pad.getPopup()->getText(), juce::String(SxOffsetControl::degreesFromUp(pad.currentAngle())))
        << "free mode shows the same text";
    mouse.dragTo(pad, { 35, 30 });
    // Dragging moves the knob but does not notify; the single call comes with the release.
    EXPECT_TRUE(callback.controls.isEmpty());
    mouse.release(pad, { 35, 30 });
    ASSERT_EQ(callback.controls.size(), 1);
    EXPECT_EQ(callback.controls[0], &pad);
    EXPECT_EQ(pad.getPopup(), nullptr);
    // A null getPopup alone would not show that the bubble left its parent, so the frame's
    // children are searched as well.
    for (auto* child : frame.getChildren())
        EXPECT_EQ(dynamic_cast<OffsetControlPopupDisplayComponent*>(child), nullptr);
}

TEST_F(OffsetControlTest, UnboundOrTooSmallPadsWriteNothingUnsafe)
{
    pad.setAngleVariable(nullptr);
    pad.setDistanceVariable(nullptr);
    press(40, 40);
    mouse.release(pad, { 40, 40 });
    pad.updateComponent();

    pad.setAngleVariable(&angle);
    pad.setDistanceVariable(&distance);
    // At 12 px the pad is smaller than the 19 px knob, which leaves no radius to divide by.
    // Distance must come out as 0 in both modes, and the angle must stay a number.
    pad.setBounds(20, 60, 12, 12);
    for (const bool angleOnly : { false, true })
    {
        pad.angleOnly = angleOnly;
        press(11, 2);
        mouse.release(pad, { 11, 2 });
        EXPECT_FALSE(std::isnan(angle));
        EXPECT_EQ(distance, 0.0f) << angleOnly;
    }
    // The knob is also placed directly, without a press, while the pad is still too small.
    pad.placeKnob(1.0f, 1.0f);
    EXPECT_FALSE(std::isnan(pad.getKnobPosition().x));
}
