// Colour pickers on a real frame and canvas: the three ways of opening, every
// way back to closed, and taking a colour from the canvas.
#include "tests/support/CanvasTestSupport.h"
#include "tests/support/MessageLoopWait.h"
#include "tests/support/RecordingCanvasTool.h"
#include "tests/support/TestPeerMouse.h"
#include "ui/kit/SxCallOutBox.h"
#include "ui/kit/SxColorPicker.h"
#include "ui/kit/SxColorSelector.h"
#include "ui/kit/SxLabelColorPicker.h"
#include "ui/kit/SxPackedColour.h"
#include "ui/kit/SxPanelComponent.h"

#include <gtest/gtest.h>

namespace
{
struct RecordingPickerCallback : SxColorPickerCallback
{
    void colourChanged(juce::Component*, uint32_t packed) override { colours.push_back(packed); }
    std::vector<uint32_t> colours;
};

class PickerWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! hasDisplay())
            GTEST_SKIP() << "needs an X display";
        GenericAppDocument::forgetPreviousSize();
        frame = std::make_unique<CanvasTestFrame>();
        window = std::make_unique<TestMainWindow>(*frame);
        mouse = std::make_unique<TestPeerMouse>(*window);
        runMessageLoopFor(30);
        // A component only takes the keyboard focus while its window has it.
        // The X server's focus event comes some time after the window appears,
        // and when it is handled the focus goes to the window itself: wait for
        // that, or it would take the focus from a panel opened meanwhile.
        window->toFront(true);
        for (int i = 0, steady = 0; i < 150 && steady < 10; ++i)
        {
            runMessageLoopFor(20);
            steady = windowHasFocus() ? steady + 1 : 0;
        }
    }

    bool windowHasFocus() const { return window->hasKeyboardFocus(true); }

    void TearDown() override
    {
        if (frame != nullptr)
        {
            frame->getDocument().setMouseInterceptCallback(nullptr);
            frame->setCurrentTool(nullptr);
        }
        pickerOwner.reset();
        mouse.reset();
        window.reset();
        frame.reset();
    }

    // A picker on the frame, below the canvas, bound to a colour and
    // reporting to a recorder.
    SxColorPicker& addPicker(bool inWindow)
    {
        pickerOwner = std::make_unique<SxColorPicker>("chipColor", juce::Colour(20, 40, 60), juce::Colours::white, false,
                                                 inWindow);
        auto& made = *pickerOwner;
        frame->addAndMakeVisible(made);
        made.setBounds(186, 700, 23, 23);
        made.setBoundColour(&bound);
        made.callback = &pickerCallback;
        made.updateComponent();
        runMessageLoopFor(10);
        return made;
    }

    void clickChip(SxColorPicker& picker) { mouse->click(picker, { 11.0f, 11.0f }); }

    // Shows an image at zoom 1 at (100, 100) of the canvas: its left half opaque
    // (200, 10, 10), its right half transparent.
    void showTestPhoto()
    {
        photo = makeRaster(200, 100, packColour(200, 10, 10, 255));
        for (int y = 0; y < 100; ++y)
            for (int x = 100; x < 200; ++x)
                photo->setPixel(packColour(0, 250, 0, 0), x, y);
        frame->getDocument().setImage(photo.get());
        frame->getDocument().setZoomAndOffsets(1.0f, 100.0f, 100.0f);
    }

    TemporaryHome home;
    std::unique_ptr<CanvasTestFrame> frame;
    std::unique_ptr<TestMainWindow> window;
    std::unique_ptr<TestPeerMouse> mouse;
    std::unique_ptr<SxColorPicker> pickerOwner;
    RasterPtr photo;
    uint32_t bound = sxPackColour(255, 20, 40, 60);
    RecordingPickerCallback pickerCallback;
};
}

TEST_F(PickerWindow, CallOutModeOpensAtTheChipAndAnOutsideClickClosesIt)
{
    auto& picker = addPicker(false);
    clickChip(picker);
    testloop::runUntil([&] { return picker.isOpen(); });
    runMessageLoopFor(20);

    auto* box = picker.getCallOutBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(picker.getPanel(), nullptr);
    EXPECT_EQ(box->getContent(), picker.getSelector());
    EXPECT_EQ(picker.getSelector()->getBounds().getWidth(), 300);
    EXPECT_EQ(picker.getSelector()->getBounds().getHeight(), 300);
    EXPECT_EQ(box->getParentComponent(), window.get());
    EXPECT_TRUE(box->isCurrentlyModal(false));
    EXPECT_TRUE(box->canvasPassThrough);
    EXPECT_TRUE(frame->areMainControlsDisabled());
    EXPECT_EQ(frame->getDocument().getMouseInterceptCallback(), &picker);
    EXPECT_EQ(picker.getSelector()->getCurrentColour(), juce::Colour(20, 40, 60));

    // The chip itself is outside the modal box: the click dismisses.
    const auto reportsBefore = pickerCallback.colours.size();
    clickChip(picker);
    testloop::runUntil([&] { return picker.getCallOutBox() == nullptr; });
    runMessageLoopFor(20);
    EXPECT_EQ(picker.getCallOutBox(), nullptr);
    EXPECT_EQ(frame->getDocument().getMouseInterceptCallback(), nullptr);
    EXPECT_TRUE(frame->areMainControlsEnabled());
    EXPECT_EQ(pickerCallback.colours.size(), reportsBefore);
    ASSERT_NE(picker.getSelector(), nullptr);

    // Reopening shows the colour of last time.
    picker.getSelector()->setCurrentColour(juce::Colour(1, 2, 3), juce::dontSendNotification);
    clickChip(picker);
    testloop::runUntil([&] { return picker.isOpen(); });
    runMessageLoopFor(20);
    ASSERT_NE(picker.getCallOutBox(), nullptr);
    EXPECT_EQ(picker.getSelector()->getCurrentColour(), juce::Colour(1, 2, 3));
    mouse->click(*frame, { 1000.0f, 20.0f });
    testloop::runUntil([&] { return ! picker.isOpen(); });
    EXPECT_FALSE(picker.isOpen());
}

TEST_F(PickerWindow, InWindowAtExactly320CoversTheFrameWithDone)
{
    frame->setSize(320, 768);
    auto& picker = addPicker(true);
    clickChip(picker);
    testloop::runUntil([&] { return picker.isOpen(); });
    runMessageLoopFor(20);

    auto* panel = picker.getPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(picker.getCallOutBox(), nullptr);
    EXPECT_FALSE(picker.isCompact());
    EXPECT_EQ(panel->getParentComponent(), frame.get());
    EXPECT_EQ(panel->getBounds(), juce::Rectangle<int>(0, 0, 320, 768));
    EXPECT_EQ(panel->getTitle(), juce::String("Select Color"));
    EXPECT_EQ(picker.getSelector()->getParentComponent(), panel);
    EXPECT_EQ(picker.getSelector()->getBounds(), juce::Rectangle<int>(15, 45, 290, 768 - 140));
    auto* done = picker.getDoneButton();
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->getName(), juce::String("sxAlertDoneButton"));
    EXPECT_EQ(done->getBounds(), juce::Rectangle<int>((320 - 97) / 2, 768 - 31 - 36, 97, 31));
    EXPECT_TRUE(done->isVisible());
    ASSERT_EQ(done->getNumChildComponents(), 1);
    auto* label = dynamic_cast<juce::Label*>(done->getChildComponent(0));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getName(), juce::String("doneLabel"));
    EXPECT_EQ(label->getText(), juce::String("Done"));
    // The panel takes the focus as it opens; a focus event of the X server
    // that arrives late may still hand it back to the window itself.
    EXPECT_TRUE(panel->getWantsKeyboardFocus());
    EXPECT_TRUE(panel->hasKeyboardFocus(false) || window->hasKeyboardFocus(false));

    // Done closes and reports the colour once, opaque.
    picker.getSelector()->setCurrentColour(juce::Colour(5, 6, 7), juce::dontSendNotification);
    mouse->click(*done, { 40.0f, 15.0f });
    testloop::runUntil([&] { return ! picker.isOpen(); });
    EXPECT_FALSE(picker.isOpen());
    EXPECT_EQ(picker.getDoneButton(), nullptr);
    ASSERT_EQ(pickerCallback.colours.size(), 1u);
    EXPECT_EQ(pickerCallback.colours[0], sxPackColour(255, 5, 6, 7));
    EXPECT_EQ(frame->getIndexOfChildComponent(panel), -1);

    // Escape acts as Done.
    clickChip(picker);
    testloop::runUntil([&] { return picker.isOpen(); });
    runMessageLoopFor(20);
    ASSERT_NE(picker.getPanel(), nullptr);
    EXPECT_TRUE(picker.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey), picker.getPanel()));
    EXPECT_FALSE(picker.isOpen());
    EXPECT_EQ(pickerCallback.colours.size(), 2u);
    EXPECT_FALSE(picker.keyPressed(juce::KeyPress('a'), nullptr));

    // Through the window's keyboard as well.
    clickChip(picker);
    testloop::runUntil([&] { return picker.isOpen(); });
    runMessageLoopFor(20);
    ASSERT_NE(picker.getPanel(), nullptr);
    // The peer hands keys to the focused component; under a busy X server the
    // window may not have taken the focus yet.
    picker.getPanel()->grabKeyboardFocus();
    window->getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::escapeKey));
    for (int i = 0; i < 50 && picker.isOpen(); ++i)
        runMessageLoopFor(20);
    EXPECT_FALSE(picker.isOpen());
}

TEST_F(PickerWindow, InWindowAt321IsACompactPanelInACallOut)
{
    frame->setSize(321, 768);
    auto& picker = addPicker(true);
    clickChip(picker);
    testloop::runUntil([&] { return picker.isOpen(); });
    runMessageLoopFor(20);

    auto* box = picker.getCallOutBox();
    auto* panel = picker.getPanel();
    ASSERT_NE(box, nullptr);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(picker.isCompact());
    EXPECT_EQ(box->getContent(), panel);
    EXPECT_EQ(box->getParentComponent(), frame.get());
    EXPECT_FALSE(box->canvasPassThrough);
    EXPECT_EQ(panel->getWidth(), 320);
    EXPECT_EQ(panel->getHeight(), 405);
    EXPECT_EQ(picker.getSelector()->getBounds(), juce::Rectangle<int>(15, 45, 290, 405 - 85));
    ASSERT_NE(picker.getDoneButton(), nullptr);
    EXPECT_FALSE(picker.getDoneButton()->isVisible());
    EXPECT_EQ(frame->getDocument().getMouseInterceptCallback(), nullptr);
    EXPECT_TRUE(box->isCurrentlyModal(false));

    // Dismissed by an outside click: closed, the selector kept, nothing reported.
    mouse->click(*frame, { 300.0f, 5.0f });
    testloop::runUntil([&] { return ! picker.isOpen(); });
    EXPECT_FALSE(picker.isOpen());
    EXPECT_NE(picker.getSelector(), nullptr);
    EXPECT_EQ(picker.getSelector()->getParentComponent(), nullptr);
    EXPECT_TRUE(pickerCallback.colours.empty());
    EXPECT_TRUE(frame->areMainControlsEnabled());
}

TEST_F(PickerWindow, APickerDeletedWhileOpenLeavesNoInterceptBehind)
{
    auto& picker = addPicker(false);
    clickChip(picker);
    testloop::runUntil([&] { return picker.isOpen(); });
    runMessageLoopFor(20);
    ASSERT_EQ(frame->getDocument().getMouseInterceptCallback(), &picker);
    pickerOwner.reset();
    EXPECT_EQ(frame->getDocument().getMouseInterceptCallback(), nullptr);
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_TRUE(frame->areMainControlsEnabled());

    // Someone else's intercept is left alone.
    auto& second = addPicker(false);
    clickChip(second);
    runMessageLoopFor(20);
    struct OtherIntercept : GenericAppDocumentMouseInterceptCallback
    {
    } other;
    frame->getDocument().setMouseInterceptCallback(&other);
    pickerOwner.reset();
    EXPECT_EQ(frame->getDocument().getMouseInterceptCallback(), &other);
}

TEST_F(PickerWindow, MouseUpOnTheCanvasTakesTheColourUnderThePointer)
{
    showTestPhoto();
    RecordingCanvasTool tool;
    frame->setCurrentTool(&tool);
    auto& picker = addPicker(false);
    picker.setAlphaShown(true);
    clickChip(picker);
    testloop::runUntil([&] { return picker.isOpen(); });
    runMessageLoopFor(20);
    ASSERT_NE(picker.getCallOutBox(), nullptr);
    tool.events.clear();
    auto& canvas = frame->getDocument();

    // Over a transparent pixel nothing changes.
    mouse->click(canvas, { 250.0f, 150.0f });

    runMessageLoopFor(30);
    EXPECT_NE(picker.getCallOutBox(), nullptr);
    EXPECT_EQ(bound, sxPackColour(255, 20, 40, 60));
    EXPECT_TRUE(pickerCallback.colours.empty());

    // Over the opaque half: selector, chip, bound colour and callback.
    mouse->click(canvas, { 150.0f, 150.0f });
    runMessageLoopFor(30);
    EXPECT_EQ(picker.getSelector()->getCurrentColour(), juce::Colour(200, 10, 10));
    EXPECT_EQ(picker.getChipColour(), juce::Colour(200, 10, 10));
    EXPECT_EQ(bound, sxPackColour(255, 200, 10, 10));
    ASSERT_FALSE(pickerCallback.colours.empty());
    EXPECT_EQ(pickerCallback.colours.back(), sxPackColour(255, 200, 10, 10));
    EXPECT_EQ(pickerCallback.colours.size(), 1u);
    EXPECT_NE(picker.getCallOutBox(), nullptr);

    EXPECT_TRUE(tool.events.isEmpty()) << tool.describe();

    // Outside the image the box closes.
    mouse->click(canvas, { 500.0f, 400.0f });
    runMessageLoopFor(30);
    EXPECT_EQ(picker.getCallOutBox(), nullptr);
    EXPECT_EQ(canvas.getMouseInterceptCallback(), nullptr);
    EXPECT_EQ(bound, sxPackColour(255, 200, 10, 10));
    EXPECT_FALSE(tool.events.contains("up")) << tool.describe();

    // Closed again, the canvas tool has its events back.
    mouse->click(canvas, { 150.0f, 150.0f });
    runMessageLoopFor(20);
    EXPECT_TRUE(tool.events.contains("up"));
}
