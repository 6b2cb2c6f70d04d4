/*
 * Checks small widgets: a count badge, an icon button, a checkbox and a row of dots. Sizes and
 * painting are tested on bare components, while the click tests drive a simulated mouse over a
 * TestMainWindow. Results come back in two ways: the frame collects the names of controls that
 * report a change, and a counting callback receives the checkbox's changes. Each window fixture
 * takes its widget out of the frame before its members are destroyed.
 */
#include "tests/support/TestFrame.h"
#include "tests/support/TestPeerMouse.h"
#include "ui/kit/SxCheckbox.h"
#include "ui/kit/SxCircleTabsComponent.h"
#include "ui/kit/SxImageComponent.h"
#include "ui/kit/SxInterfaceArt.h"
#include "ui/kit/SxMainMenuButton.h"

#include <gtest/gtest.h>

namespace
{
juce::Image makeIcon()
{
    juce::Image icon(juce::Image::ARGB, 40, 30, true);
    icon.clear(icon.getBounds(), juce::Colours::red);
    return icon;
}

// Counts calls as well as keeping the last sender, so a click reported twice would show up.
struct CountingCallback : SxControlChangedCallback
{
    void controlChanged(juce::Component* control) override
    {
        ++calls;
        last = control;
    }
    int calls = 0;
    juce::Component* last = nullptr;
};

// The using declarations make paintButton() callable from the tests and take over the base
// constructors.
struct PaintableMenuButton : SxMainMenuButton
{
    using SxMainMenuButton::paintButton;
    using SxMainMenuButton::SxMainMenuButton;
};
}

TEST(SxNotifyButtonTest, BadgeShowsOnlyForCountsOneToNine)
{
    SxNotifyButton button("newsButton", makeIcon(), "News");
    EXPECT_EQ(button.getName(), juce::String("newsButton"));
    EXPECT_EQ(button.getWidth(), 51);
    EXPECT_EQ(button.getHeight(), 30);
    EXPECT_FALSE(button.getBadge()->isVisible());
    // The 16 pixel badge sits in the bottom right corner: 35 + 16 = 51 and 14 + 16 = 30, the
    // button's full size.
    EXPECT_EQ(button.getBadge()->getBounds(), juce::Rectangle<int>(35, 14, 16, 16));
    EXPECT_EQ(button.getCountLabel()->getName(), juce::String("numberLabel"));

    // Counts are clamped to 0 to 9: -3 becomes 0 and hides the badge, 12 becomes 9 and shows it.
    button.setCount(-3);
    EXPECT_EQ(button.getCount(), 0);
    EXPECT_FALSE(button.getBadge()->isVisible());

    button.setCount(12);
    EXPECT_EQ(button.getCount(), 9);
    EXPECT_TRUE(button.getBadge()->isVisible());
    EXPECT_TRUE(button.getCountLabel()->isVisible());
    EXPECT_EQ(button.getCountLabel()->getText(), juce::String("9"));

    button.setCount(0);
    EXPECT_FALSE(button.getBadge()->isVisible());
    EXPECT_FALSE(button.getCountLabel()->isVisible());
}

TEST(SxMainMenuButtonTest, IconIsCentredAtHalfSizeAndBackdropShowsOnHoverOrWhenHighlighted)
{
    PaintableMenuButton button("saveButton", makeIcon(), "Save");
    EXPECT_EQ(button.getTooltip(), juce::String("Save"));
    ASSERT_NE(button.getIconComponent(), nullptr);
    // The 40 by 30 icon is shown at half size, 20 by 15.
    EXPECT_EQ(button.getIconComponent()->getBounds(), juce::Rectangle<int>(15, 8, 20, 15));
    // Both start as true, so the false checked below must come from the call. The icon has to let
    // clicks through to the button beneath it.
    bool clicks = true, childClicks = true;
    button.getIconComponent()->getInterceptsMouseClicks(clicks, childClicks);
    EXPECT_FALSE(clicks);

    auto alphaAtCorner = [&button](bool over)
    {
        juce::Image image(juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
        juce::Graphics g(image);
        button.paintButton(g, over, false);
        // x = 2 lies left of the icon, which starts at 15, and paintButton() does not draw child
        // components, so this alpha is the backdrop's alone.
        return image.getPixelAt(2, 15).getAlpha();
    };
    EXPECT_EQ(alphaAtCorner(false), 0);
    EXPECT_GT(alphaAtCorner(true), 0);
    button.setHighlighted(true);
    EXPECT_GT(alphaAtCorner(false), 0);
}

namespace
{
struct MenuButtonWindowTest : ::testing::Test
{
    MenuButtonWindowTest()
    {
        frame.addAndMakeVisible(button);
        button.setTopLeftPosition(100, 300);
    }
    ~MenuButtonWindowTest() override { frame.removeChildComponent(&button); }

    int reports() const { return frame.getControlChangedNames().size(); }

    void pressReleaseAndLeave()
    {
        mouse.moveTo(button, { 25.0f, 15.0f });
        mouse.press(button, { 25.0f, 15.0f });
        mouse.release(button, { 25.0f, 15.0f });
        // This point is well away from the button at (100, 300), so the move counts as leaving it.
        mouse.moveTo(frame, { 20.0f, 600.0f });
    }

    // The order matters: the window is built on the frame and the mouse on the window. Members are
    // destroyed in reverse, so the button goes first.
    TestFrame frame;
    TestMainWindow window { frame };
    TestPeerMouse mouse { window };
    SxMainMenuButton button { "originalButton", makeIcon(), "Compare" };
};
}

TEST_F(MenuButtonWindowTest, ReportsPressReleaseAndExitOnlyWithTheFlagWhileEnabled)
{
    pressReleaseAndLeave();
    EXPECT_EQ(reports(), 0);

    // The flag is off by default, as the silent first round shows. With it on, a disabled button
    // must still report nothing.
    button.reportsPressAndRelease = true;
    button.setEnabled(false);
    pressReleaseAndLeave();
    EXPECT_EQ(reports(), 0);

    button.setEnabled(true);
    mouse.moveTo(button, { 25.0f, 15.0f });
    mouse.press(button, { 25.0f, 15.0f });
    // One report each for press, release and exit. The pressed mark is set by the press, outlasts
    // the release and is cleared on leaving, so a later pass without a press adds none.
    EXPECT_EQ(reports(), 1);
    EXPECT_TRUE(button.hasPressedMark());
    mouse.release(button, { 25.0f, 15.0f });
    EXPECT_EQ(reports(), 2);
    EXPECT_TRUE(button.hasPressedMark());
    mouse.moveTo(frame, { 20.0f, 600.0f });
    EXPECT_EQ(reports(), 3);
    EXPECT_FALSE(button.hasPressedMark());
    for (const auto& name : frame.getControlChangedNames())
        EXPECT_EQ(name, juce::String("originalButton"));

    // Leaving again without a press says nothing.
    mouse.moveTo(button, { 25.0f, 15.0f });
    mouse.moveTo(frame, { 20.0f, 600.0f });
    EXPECT_EQ(reports(), 3);
}

namespace
{
struct CheckboxWindowTest : ::testing::Test
{
    CheckboxWindowTest()
    {
        frame.addAndMakeVisible(box);
        box.setTopLeftPosition(100, 300);
    }
    ~CheckboxWindowTest() override { frame.removeChildComponent(&box); }

    // Declared before the box, which is given a pointer to it, so the callback outlives the box.
    CountingCallback callback;
    TestFrame frame;
    TestMainWindow window { frame };
    TestPeerMouse mouse { window };
    SxCheckbox box { "showToolTips", "Show Tool Tips", &callback };
};
}

TEST_F(CheckboxWindowTest, SetCheckedTellsNobodyAndAClickOnTheCaptionTogglesOnce)
{
    EXPECT_EQ(box.getBounds().getWidth(), 190);
    EXPECT_EQ(box.getHeight(), 31);
    EXPECT_FALSE(box.isChecked());

    // Set twice to show that the call sets the state and does not toggle it.
    box.setChecked(true);
    box.setChecked(true);
    EXPECT_TRUE(box.isChecked());
    EXPECT_EQ(callback.calls, 0);

    // The caption starts right of the box image; the button covers it.
    const auto caption = box.getCaptionLabel()->getBounds();
    EXPECT_EQ(caption.getX(), 32);
    EXPECT_EQ(box.getCaptionLabel()->getName(), juce::String("SxPanelComponentTitleLabel"));
    const juce::Point<float> onCaption((float) caption.getCentreX(), (float) caption.getCentreY());
    // The image button must be the topmost component over the caption; otherwise the label would
    // receive the click.
    EXPECT_EQ(box.getComponentAt(onCaption.toInt()), box.getImageButton());

    mouse.click(box, onCaption);
    EXPECT_FALSE(box.isChecked());
    EXPECT_EQ(callback.calls, 1);
    EXPECT_EQ(callback.last, &box);

    mouse.click(box, { 10.0f, 15.0f });
    EXPECT_TRUE(box.isChecked());
    EXPECT_EQ(callback.calls, 2);
}

TEST(SxCheckboxTest, BoxImageSitsAtTheLeftEdgeAndWidthFitsTheCaption)
{
    // With both flags set, the image becomes a square as large as the shorter side, at the left
    // and centred vertically: 20 by 40 gives side 20 and y = (40 - 20) / 2 = 10. With the last
    // flag off, it fills the whole area.
    EXPECT_EQ(SxCheckboxImageButton::placeImage(190, 31, 32, 32, true, true), juce::Rectangle<int>(0, 0, 31, 31));
    EXPECT_EQ(SxCheckboxImageButton::placeImage(20, 40, 32, 32, true, true), juce::Rectangle<int>(0, 10, 20, 20));
    EXPECT_EQ(SxCheckboxImageButton::placeImage(50, 40, 32, 32, true, false), juce::Rectangle<int>(0, 0, 50, 40));

    SxCheckbox box("box", "Use Image Location", nullptr);
    box.setChecked(true);
    juce::Image image(juce::Image::ARGB, box.getWidth(), box.getHeight(), true);
    {
        juce::Graphics g(image);
        box.getImageButton()->paintButton(g, false, false);
    }
    // The image covers only the leftmost 31 pixels, so x = 100, where the caption goes, must stay
    // clear.
    EXPECT_GT(image.getPixelAt(15, 15).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(100, 15).getAlpha(), 0);

    // A click without a callback still toggles.
    box.buttonClicked(box.getImageButton());
    EXPECT_FALSE(box.isChecked());

    // The caption font is 0.6 of the height, at most 15: a height of 31 gives 18.6 and is capped
    // at 15, while a height of 20 gives 12. The space added to the text also changes, from 32 to
    // 28.
    const int textWidth = juce::Font(juce::jmin(0.6f * 31.0f, 15.0f)).getStringWidth("Use Image Location");
    box.fitWidthToCaption();
    EXPECT_EQ(box.getWidth(), textWidth + 32);
    box.setSize(100, 20);
    box.fitWidthToCaption();
    EXPECT_EQ(box.getWidth(), juce::Font(12.0f).getStringWidth("Use Image Location") + 28);
}

TEST(SxCircleTabsComponentTest, BuildsACentredHolderWithOneActiveDot)
{
    // Without a size, buildTabs() creates nothing, so getHolder() stays null.
    SxCircleTabsComponent empty(3);
    empty.buildTabs();
    EXPECT_EQ(empty.getNumChildComponents(), 0);
    EXPECT_EQ(empty.getHolder(), nullptr);

    SxCircleTabsComponent tabs(3);
    tabs.setSize(200, 40);
    tabs.buildTabs();
    auto* holder = tabs.getHolder();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->getName(), juce::String("circleTabHolderComponent"));
    // Each dot takes 12 pixels, so three need 36. Centred in 200 by 40, the holder starts at x =
    // (200 - 36) / 2 = 82 and y = (40 - 10) / 2 = 15.
    EXPECT_EQ(holder->getBounds(), juce::Rectangle<int>(82, 15, 36, 10));
    ASSERT_EQ(tabs.getDots().size(), 3);

    const auto active = sxGetInterfaceArt("swipe_dot_active");
    // Two juce::Image objects are equal only when they share the same pixel data, so this relies
    // on the art lookup handing out the same image each time.
    auto activeDots = [&]
    {
        juce::Array<int> which;
        for (int i = 0; i < tabs.getDots().size(); ++i)
            if (tabs.getDots()[i]->getImage() == active)
                which.add(i);
        return which;
    };
    EXPECT_EQ(activeDots(), juce::Array<int>({ 0 }));
    EXPECT_EQ(tabs.getDots()[1]->getBounds(), juce::Rectangle<int>(12, 0, 7, 7));

    tabs.setSelectedTab(2);
    EXPECT_EQ(activeDots(), juce::Array<int>({ 2 }));
    // An index past the last dot is accepted and leaves no dot active.
    tabs.setSelectedTab(7);
    EXPECT_TRUE(activeDots().isEmpty());

    // Changing the count rebuilds the dots without another buildTabs() call. One child means that
    // the old holder is not left behind, and the new width is 5 * 12 = 60. The holder is fetched
    // again because the earlier pointer may be stale.
    tabs.setTabCount(5);
    EXPECT_EQ(tabs.getNumChildComponents(), 1);
    EXPECT_EQ(tabs.getDots().size(), 5);
    EXPECT_EQ(tabs.getHolder()->getWidth(), 60);
}
