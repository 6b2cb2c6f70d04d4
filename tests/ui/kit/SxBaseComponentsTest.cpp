/*
 * Exercises the kit's base components: label measuring, updates passed down a tree, ownership of
 * children, painting, colour packing and outside clicks on modal boxes. The painting tests draw
 * into an off-screen image and read single pixels, so they need no window. The click tests share a
 * fixture that shows a TestFrame in a window and clicks on its canvas. Small recording helpers
 * note who was called and in what order, for the tests to compare afterwards.
 */
#include "ui/kit/SxBorderComponent.h"
#include "ui/kit/SxColorComponent.h"
#include "ui/kit/SxComponent.h"
#include "ui/kit/SxInputCloseComponent.h"
#include "ui/kit/SxLabel.h"
#include "ui/kit/SxMainLookAndFeel.h"
#include "ui/kit/SxRoundedComponent.h"
#include "tests/support/TestFrame.h"
#include "tests/support/TestPeerMouse.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    // The image starts out cleared, so a pixel the component does not paint keeps alpha 0; several
    // tests rely on that to show that nothing was drawn. The component needs a size before the
    // call, since the image takes its dimensions from it.
    juce::Image paintToImage(juce::Component& component)
    {
        juce::Image image(juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
        juce::Graphics g(image);
        component.paintEntireComponent(g, false);
        return image;
    }

    // Records the order in which the components of a tree are updated.
    struct UpdateLog
    {
        std::vector<juce::String> names;
    };

    // Notes its own name and does not pass the update on to its children. Names of deeper
    // components in the log therefore come from the walk started at the root. The log is held by
    // reference and has to outlive the component.
    struct UpdatingComponent : juce::Component, SxUpdateComponent
    {
        UpdatingComponent(const juce::String& name, UpdateLog& l) : juce::Component(name), log(l) {}
        void updateComponent() override { log.names.push_back(getName()); }
        UpdateLog& log;
    };

    // Keeps the sender's address. When the sender deletes itself after the call, the stored
    // pointer may be compared but no longer dereferenced.
    struct RecordingModalCallback : SxModelInputCallback
    {
        void modalInputAttempted(juce::Component* sender) override { senders.push_back(sender); }
        std::vector<juce::Component*> senders;
    };

    struct CountingMouseComponent : juce::Component
    {
        void mouseDown(const juce::MouseEvent&) override { ++downs; }
        int downs = 0;
    };

    // The test frame in its main window, with an alert sound that counts.
    struct FrameWindowTest : ::testing::Test
    {
        FrameWindowTest()
        {
            // The sound is set through a static function and so outlives the fixture, while the
            // lambda holds this. The destructor therefore replaces it, or a later beep would count
            // into a destroyed object.
            SxMainLookAndFeel::setAlertSound([this] { ++beeps; });
        }

        ~FrameWindowTest() override { SxMainLookAndFeel::setAlertSound({}); }

        void clickOnCanvas()
        {
            // The click counts as outside only if it lands beside the modal box, so the tests
            // place their boxes clear of the centre of the canvas.
            auto& canvas = *frame.getCanvasComponent();
            mouse.click(canvas, canvas.getLocalBounds().getCentre().toFloat());
        }

        // The order of these three members matters: the window is built from the frame and the
        // mouse from the window, and they are destroyed in the reverse order.
        TestFrame frame;
        TestMainWindow window { frame };
        TestPeerMouse mouse { window };
        int beeps = 0;
    };
}

TEST(SxLabel, PreferredWidthIsTheOneLineTextWidthPlusTheBorder)
{
    SxLabel empty("emptyLabel", {});
    EXPECT_EQ(empty.getName(), "emptyLabel");
    EXPECT_EQ(empty.getPreferredWidth(), 5);

    SxLabel caption("detailLabel", "Detail ");
    caption.setFont(juce::Font(12.0f));
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText(caption.getFont(), "Detail ", 0.0f, 0.0f);
    // The -1 takes in the glyphs to the end of the line, and true includes white space, without
    // which the blank after "Detail" would be left out of the measure.
    const float textWidth = glyphs.getBoundingBox(0, -1, true).getWidth();
    EXPECT_EQ(caption.getPreferredWidth(), (int) textWidth + 5);

    // The trailing blank counts.
    SxLabel withoutBlank("detailLabel", "Detail");
    withoutBlank.setFont(juce::Font(12.0f));
    EXPECT_GT(caption.getPreferredWidth(), withoutBlank.getPreferredWidth());

    caption.setBorderSize(juce::BorderSize<int>(1, 9, 1, 9));
    // Left and right are 9 each, yet the width grows by 9 and not by 18: one side is counted. The
    // text width is cut to a whole number before the border is added, so 33.7 would give 33 + 9 =
    // 42.
    EXPECT_EQ(caption.getPreferredWidth(), (int) textWidth + 9);
}

TEST(SxLabel, TextIsSetWithoutNotifying)
{
    struct Listener : juce::Label::Listener
    {
        void labelTextChanged(juce::Label*) override { ++changes; }
        int changes = 0;
    } listener;

    SxLabel label("captionLabel", "Smoothing");
    label.addListener(&listener);
    EXPECT_EQ(label.getText(), "Smoothing");
    label.removeListener(&listener);
    EXPECT_EQ(listener.changes, 0);
}

TEST(SxUIComponent, UpdateReachesGrandchildrenThroughPlainChildrenLastAddedFirst)
{
    UpdateLog log;
    SxUIComponent panel("panel");
    auto* plain = new juce::Component("plain");
    auto* first = new UpdatingComponent("first", log);
    auto* second = new UpdatingComponent("second", log);
    plain->addAndMakeVisible(first);
    plain->addAndMakeVisible(second);
    auto* updating = new UpdatingComponent("updating", log);
    auto* nested = new UpdatingComponent("nested", log);
    updating->addAndMakeVisible(nested);
    panel.addAndMakeVisible(plain);
    panel.addAndMakeVisible(updating);

    // The plain component is no SxUpdateComponent and leaves no entry, but the walk has to go
    // through it to reach first and second. The updating component comes before them because it
    // was added to the panel after plain.
    panel.updateComponent();
    // Direct children from the last added, then each child's own
    // descendants, again from the last child.
    const std::vector<juce::String> expected { "updating", "nested", "second", "first" };
    EXPECT_EQ(log.names, expected);
    // Framework components do not own their children.
    plain->deleteAllChildren();
    updating->deleteAllChildren();

}

TEST(SxComponent, DeletesItsChildren)
{
    // A SafePointer turns null when its component is deleted. The inner block ends the parent's
    // life before the check, so a null pointer shows that the parent took the child with it.
    juce::Component::SafePointer<juce::Component> child;
    {
        SxComponent parent("parent");
        child = new juce::Component();
        parent.addAndMakeVisible(child.getComponent());
    }
    EXPECT_EQ(child.getComponent(), nullptr);
}

TEST(SxPaintComponent, PaintIsHandedToItsCallback)
{
    struct Painter : SxPaintComponentCallback
    {
        void paintComponent(juce::Component* component, juce::Graphics& g) override
        {
            painted = component;
            g.fillAll(juce::Colours::red);
        }
        juce::Component* painted = nullptr;
    } painter;

    SxPaintComponent component("painted", &painter);
    component.setSize(4, 4);
    const auto image = paintToImage(component);
    EXPECT_EQ(painter.painted, &component);
    EXPECT_EQ(image.getPixelAt(2, 2), juce::Colours::red);

    // A null callback is allowed; the component then paints nothing and the cleared image shows
    // through.
    SxPaintComponent withoutCallback("unpainted", nullptr);
    withoutCallback.setSize(4, 4);
    EXPECT_EQ(paintToImage(withoutCallback).getPixelAt(2, 2).getAlpha(), 0);
}

TEST(SxRoundedComponent, ShadowImageKeepsItsFirstSize)
{
    SxRoundedComponent box("aboutBoxRounded", false, true, false);
    box.setSize(400, 197);
    ASSERT_TRUE(box.getShadowImage().isValid());
    EXPECT_EQ(box.getShadowImage().getBounds(), juce::Rectangle<int>(0, 0, 400, 197));
    // With a shadow the body is inset by 30 on each side: 400 - 60 = 340 wide and 197 - 60 = 137
    // high.
    EXPECT_EQ(box.getBodyPath().getBounds(), juce::Rectangle<float>(30.0f, 30.0f, 340.0f, 137.0f));

    // The second resize moves the body path to 600 - 60 = 540 by 300 - 60 = 240, but the shadow
    // image is not built again and keeps its 400 by 197 pixels.
    box.setSize(600, 300);
    EXPECT_EQ(box.getShadowImage().getBounds(), juce::Rectangle<int>(0, 0, 400, 197));
    EXPECT_EQ(box.getBodyPath().getBounds(), juce::Rectangle<float>(30.0f, 30.0f, 540.0f, 240.0f));

    // The shadow darkens the margin just outside the body and fades out
    // towards the edge; painted, the first image is stretched over the new size.
    EXPECT_GT(box.getShadowImage().getPixelAt(200, 27).getAlpha(), 40);
    EXPECT_EQ(box.getShadowImage().getPixelAt(200, 3).getAlpha(), 0);
    const auto image = paintToImage(box);
    // Row 29 lies just above the body, which starts at 30. Because of the stretching it shows
    // about row 29 * 197 / 300 = 19 of the shadow image, still within the shaded margin, while row
    // 2 falls on the clear rim.
    EXPECT_GT(image.getPixelAt(300, 29).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(300, 2).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(300, 150), juce::Colour(53, 53, 53));
}

TEST(SxRoundedComponent, WithoutShadowTheBodyIsInsetByTwoAndFilledDarkGrey)
{
    SxRoundedComponent box("plainRounded", false, false, false);
    box.setSize(200, 120);
    EXPECT_FALSE(box.getShadowImage().isValid());
    // The inset of 2 is taken off both sides: 200 - 4 = 196 and 120 - 4 = 116.
    EXPECT_EQ(box.getBodyPath().getBounds(), juce::Rectangle<float>(2.0f, 2.0f, 196.0f, 116.0f));

    const auto image = paintToImage(box);
    EXPECT_EQ(image.getPixelAt(100, 60), juce::Colour(53, 53, 53));
    // The white outline runs along the inset edge.
    const auto edge = image.getPixelAt(100, 2);
    EXPECT_GT(edge.getRed(), 200);
    // Equal red and blue show that the outline has no tint where it is blended with the grey fill.
    EXPECT_EQ(edge.getRed(), edge.getBlue());
    // The corners outside the rounded body stay clear.
    EXPECT_EQ(image.getPixelAt(1, 1).getAlpha(), 0);
}

TEST(SxRoundedComponent, TheCornerSizeShapesTheDrawnCorner)
{
    SxRoundedComponent box("plainRounded", false, false, false);
    box.setSize(200, 120);
    EXPECT_FLOAT_EQ(box.getCornerSize(), SxRoundedComponent::defaultCornerSize);
    // Just inside the inset corner: beyond the outline of the default
    // rounding, on the outline of a small one.
    EXPECT_LT(paintToImage(box).getPixelAt(3, 3).getAlpha(), 20);

    box.setCornerSize(4.5f);
    EXPECT_FLOAT_EQ(box.getCornerSize(), 4.5f);
    // With a radius of 4.5 the centre of the corner arc is at 6.5, 6.5. The middle of pixel 3, 3
    // is 3 * 1.414 = 4.24 away from it, about a quarter pixel inside the arc, so the stroke covers
    // it.
    EXPECT_GT(paintToImage(box).getPixelAt(3, 3).getAlpha(), 100);
    // A new corner size changes the shape of the corners but not the area the body takes up.
    EXPECT_EQ(box.getBodyPath().getBounds(), juce::Rectangle<float>(2.0f, 2.0f, 196.0f, 116.0f));
}

TEST(SxRoundedComponent, HeaderAndFooterBands)
{
    SxRoundedComponent box("bandedRounded", true, false, true);
    box.setSize(300, 200);
    const auto image = paintToImage(box);
    EXPECT_EQ(image.getPixelAt(150, 15), juce::Colour(77, 77, 77));   // header, 25 px high
    EXPECT_EQ(image.getPixelAt(150, 150), juce::Colour(61, 61, 61));  // footer from y 140 to 170
    EXPECT_EQ(image.getPixelAt(150, 100), juce::Colour(53, 53, 53));  // body between them
    EXPECT_EQ(image.getPixelAt(10, 150), juce::Colour(53, 53, 53));   // footer starts at x 25
}

TEST(SxFlatComponents, ColourFillLineAndBorder)
{
    SxColorComponent fill;
    fill.setSize(6, 6);
    // A new component starts out opaque white. This value has four equal bytes, so it reads the
    // same in either byte order.
    EXPECT_EQ(fill.getPackedColour(), 0xffffffffu);
    EXPECT_EQ(paintToImage(fill).getPixelAt(3, 3), juce::Colours::white);
    fill.setColour(sxPackColour(255, 10, 20, 30));
    EXPECT_EQ(paintToImage(fill).getPixelAt(3, 3), juce::Colour(10, 20, 30));

    ScColorVerticalBar bar;
    bar.setSize(5, 8);
    bar.setColour(sxPackColour(255, 200, 0, 0));
    const auto barImage = paintToImage(bar);
    EXPECT_EQ(barImage.getPixelAt(0, 4), juce::Colour(200, 0, 0));
    // The bar is 5 pixels wide, but its colour goes into the leftmost column; the next one already
    // stays clear.
    EXPECT_EQ(barImage.getPixelAt(1, 4).getAlpha(), 0);

    SxBorderComponent border(juce::Colour(0, 0, 255));
    border.setSize(10, 10);
    const auto borderImage = paintToImage(border);
    EXPECT_EQ(borderImage.getPixelAt(0, 5), juce::Colour(0, 0, 255));
    EXPECT_EQ(borderImage.getPixelAt(9, 9), juce::Colour(0, 0, 255));
    // The border has two rings: the outermost pixel in the given colour and a black one inside it.
    // The middle is left unpainted, so what lies behind it can show through.
    EXPECT_EQ(borderImage.getPixelAt(1, 5), juce::Colours::black);
    EXPECT_EQ(borderImage.getPixelAt(5, 5).getAlpha(), 0);
}

TEST(SxFlatComponents, BadgeDrawsRedCircleWithFittedWhiteText)
{
    SxNotificationCircleComponent badge;
    badge.setSize(40, 40);
    // Zero means that the alpha byte is zero as well, so the corners outside the circle stay
    // clear.
    badge.setColour(0u); // transparent background
    const auto image = paintToImage(badge);
    EXPECT_EQ(image.getPixelAt(20, 3), juce::Colour(255, 0, 0));
    EXPECT_EQ(image.getPixelAt(0, 0).getAlpha(), 0);

    // Pure red has no green in it, so a high green value picks out the pixels of the white text.
    // The threshold of 10 is low because the glyphs depend on the installed font.
    int whitePixels = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            if (image.getPixelAt(x, y).getGreen() > 200)
                ++whitePixels;
    EXPECT_GT(whitePixels, 10);

    // Text width and font height both have to stay within 95 % of the 36 pixels, which is 34.2.
    const float height = SxNotificationCircleComponent::fitBadgeFontHeight(36.0f, 36.0f);
    EXPECT_LE(juce::Font(height).getStringWidthFloat("13+"), 36.0f * 0.95f);
    EXPECT_LE(height, 36.0f * 0.95f);
    // Guards against a font that is needlessly small: one step of 0.9 larger, the text must
    // already be wider than 34.2 * 0.95 = 32.49.
    EXPECT_GT(juce::Font(height / 0.9f).getStringWidthFloat("13+"), 36.0f * 0.95f * 0.95f);
}

TEST(SxPackedColour, BytesInMemoryAreAlphaRedGreenBlue)
{
    // The order is fixed in memory and not in the number. On a little-endian machine this value is
    // 0x44332211, so a literal written as 0xAARRGGBB is not a packed colour there.
    const uint32_t packed = sxPackColour(0x11, 0x22, 0x33, 0x44);
    const auto* bytes = reinterpret_cast<const juce::uint8*>(&packed);
    EXPECT_EQ(bytes[0], 0x11);
    EXPECT_EQ(bytes[1], 0x22);
    EXPECT_EQ(bytes[2], 0x33);
    EXPECT_EQ(bytes[3], 0x44);
    // Alpha is the first byte of the packed form but the last argument of this juce::Colour
    // constructor.
    EXPECT_EQ(sxUnpackColour(packed), juce::Colour((juce::uint8) 0x22, 0x33, 0x44, (juce::uint8) 0x11));
}

TEST_F(FrameWindowTest, ModalComponentWithoutCallbackIgnoresAnOutsideClick)
{
    auto* box = new SxComponent("modalBox");
    frame.addAndMakeVisible(box);
    box->setBounds(100, 100, 200, 100);
    frame.enterPanelModalState(box, true);

    clickOnCanvas();
    EXPECT_TRUE(box->isCurrentlyModal(false));
    // By default JUCE answers input blocked by a modal component with the look and feel's alert
    // sound. The counter shows that this box stays silent.
    EXPECT_EQ(beeps, 0);

    RecordingModalCallback callback;
    // The box holds a plain pointer to a local object here, so the box is deleted before the
    // callback goes out of scope.
    box->modalInputCallback = &callback;
    clickOnCanvas();
    ASSERT_EQ(callback.senders.size(), 1u);
    EXPECT_EQ(callback.senders.front(), box);
    EXPECT_TRUE(box->isCurrentlyModal(false));

    // The modal state ends before the box is deleted, so the frame is given a component that still
    // exists.
    frame.exitPanelModalState(box);
    delete box;
}

TEST_F(FrameWindowTest, InputCloseBoxClosesAndDeletesItselfOnAnOutsideClick)
{
    ASSERT_TRUE(frame.areMainControlsEnabled());
    // The constructor alone makes the box modal and turns the main controls off, before the box
    // has a parent or bounds. The isPanelModal flag stays false on this path, unlike after
    // enterPanelModalState with nothing else modal.
    juce::Component::SafePointer<SxInputCloseComponent> box(new SxInputCloseComponent("aboutBox"));
    EXPECT_TRUE(box->isCurrentlyModal(false));
    EXPECT_FALSE(box->hasKeyboardFocus(true));
    EXPECT_TRUE(frame.areMainControlsDisabled());
    EXPECT_FALSE(frame.isPanelModal());

    frame.addAndMakeVisible(box.getComponent());
    box->setBounds(100, 100, 400, 197);
    RecordingModalCallback callback;
    box->modalInputCallback = &callback;
    // Kept because the SafePointer will be null after the click. From then on the address serves
    // for comparison alone.
    auto* boxAddress = box.getComponent();

    clickOnCanvas();
    // The callback hears of the click before the box deletes itself, and hears of it once.
    ASSERT_EQ(callback.senders.size(), 1u);
    EXPECT_EQ(callback.senders.front(), boxAddress);
    EXPECT_EQ(box.getComponent(), nullptr);
    EXPECT_EQ(frame.getIndexOfChildComponent(boxAddress), -1);
    EXPECT_TRUE(frame.areMainControlsEnabled());
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

TEST_F(FrameWindowTest, InputCloseBoxLeavesControlsDisabledWhileAnotherPanelIsModal)
{
    juce::Component otherPanel;
    frame.addAndMakeVisible(otherPanel);
    otherPanel.setBounds(600, 100, 100, 100);
    frame.enterPanelModalState(&otherPanel, true);

    juce::Component::SafePointer<SxInputCloseComponent> box(new SxInputCloseComponent("aboutBox"));
    frame.addAndMakeVisible(box.getComponent());
    box->setBounds(100, 100, 200, 100);
    // The box became modal last and so is on top: it takes the click and closes, while the panel
    // below it keeps its modal state and with it the disabled controls.
    clickOnCanvas();

    EXPECT_EQ(box.getComponent(), nullptr);
    EXPECT_TRUE(frame.areMainControlsDisabled());
    EXPECT_FALSE(frame.isPanelModal());
    EXPECT_TRUE(otherPanel.isCurrentlyModal(false));

    frame.exitPanelModalState(&otherPanel);
    EXPECT_TRUE(frame.areMainControlsEnabled());
    EXPECT_TRUE(frame.isPanelModal());
}

TEST_F(FrameWindowTest, OwnerMayCloseTheInputCloseBoxWhenItHearsOfTheClick)
{
    struct ClosingOwner : SxModelInputCallback
    {
        // Deletes the box in the middle of its own click handling. After the callback returns, the
        // box has to notice that it is gone before it touches a member or deletes itself a second
        // time.
        void modalInputAttempted(juce::Component* sender) override { delete sender; }
    } owner;

    juce::Component::SafePointer<SxInputCloseComponent> box(new SxInputCloseComponent("aboutBox"));
    frame.addAndMakeVisible(box.getComponent());
    box->setBounds(100, 100, 200, 100);
    box->modalInputCallback = &owner;

    clickOnCanvas(); // deleted once, by its owner
    EXPECT_EQ(box.getComponent(), nullptr);
    // The owner does not call the frame, so giving the controls back cannot depend on the owner
    // doing it.
    EXPECT_TRUE(frame.areMainControlsEnabled());
}
