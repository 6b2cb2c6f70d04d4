#include "core/SxImageRgbaBytes.h"
#include "extras/wizards/CropWithRatioController.h"
#include "extras/wizards/CropWithRatioInsideComponent.h"
#include "tests/support/MessageLoopWait.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/TestFrame.h"
#include "tests/support/TestPeerMouse.h"
#include "ui/kit/SxCallOutBox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
struct RecordingCropOwner : CropWithRatioControllerCallback
{
    bool cropApplied(CropWithRatioController*, SxImageRgbaBytes* cropped) override
    {
        ++calls;
        width = cropped->width;
        height = cropped->height;
        firstRowRed = (int) ((cropped->getPixel(0, 0) >> 8) & 0xffu);
        if (keep)
            kept.reset(cropped);
        return keep;
    }
    int calls = 0, width = 0, height = 0, firstRowRed = -1;
    bool keep = true;
    std::unique_ptr<SxImageRgbaBytes> kept;
};

// 800 x 600 in four coloured quadrants, each row's red its row / 3, written
// to a PNG and read back.
SxImageRgbaBytes* fourColourSource(const juce::File& folder)
{
    juce::Image picture(juce::Image::RGB, 800, 600, false);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            picture.setPixelAt(x, y, juce::Colour((juce::uint8) (y / 3), (juce::uint8) (x < 400 ? 40 : 200),
                                                  (juce::uint8) (y < 300 ? 60 : 220)));
    const auto file = folder.getChildFile("source.png");
    {
        juce::FileOutputStream out(file);
        juce::PNGImageFormat().writeImageToStream(picture, out);
    }
    return new SxImageRgbaBytes(juce::ImageFileFormat::loadFrom(file));
}

// Counts the modal states ended through the frame, component by component.
struct CountingFrame : TestFrame
{
    void exitPanelModalState(juce::Component* component) override
    {
        exits.add(component);
        TestFrame::exitPanelModalState(component);
    }
    int exitsOf(const void* component) const
    {
        int n = 0;
        for (auto* c : exits)
            n += c == component ? 1 : 0;
        return n;
    }
    juce::Array<juce::Component*> exits;
};

struct CropFixture
{
    CropFixture()
    {
        window = std::make_unique<TestMainWindow>(frame);
        window->setSize(1200, 900);
        anchor = frame.getCanvasComponent();
    }
    static int modalCount() { return juce::ModalComponentManager::getInstance()->getNumModalComponents(); }

    // The four-colour source unless another is given; the box is kept as
    // the one whose modal exits are counted.
    CropWithRatioController& show(const SxRect& initial, const SxImageRgbaBytes* reference,
                                   SxImageRgbaBytes* source = nullptr, CropWithRatioControllerCallback* cropOwner = nullptr)
    {
        auto* made = new CropWithRatioController(cropOwner != nullptr ? cropOwner : &owner);
        controller = made;
        made->showCropCallOut(source != nullptr ? source : fourColourSource(home.getHome()), initial, reference,
                              anchor != nullptr ? anchor : &frame);
        box = made->getCallOutBox();
        return *made;
    }
    int boxExits() const { return frame.exitsOf(box); }

    TemporaryHome home;
    CountingFrame frame;
    std::unique_ptr<TestMainWindow> window;
    juce::Component* anchor = nullptr;
    RecordingCropOwner owner;
    juce::Component::SafePointer<CropWithRatioController> controller;
    const void* box = nullptr;
    SxImageRgbaBytes wide { 200, 100 };
    SxImageRgbaBytes square { 50, 50 };
};

void dragInside(TestPeerMouse& mouse, CropWithRatioInsideComponent& inside, juce::Point<float> from, juce::Point<float> to)
{
    mouse.moveTo(inside, from);
    mouse.press(inside, from);
    mouse.dragTo(inside, to);
    mouse.release(inside, to);
}
} // namespace

TEST(CropWithRatioController, ShowsASquareCallOutWithThePreviewAndTheCropFittedToTheReference)
{
    CropFixture f;
    auto& c = f.show({ 0.0f, 0.0f, 800.0f, 600.0f }, &f.wide);
    ASSERT_NE(c.getCallOutBox(), nullptr);
    EXPECT_EQ(c.getWidth(), 600);
    EXPECT_EQ(c.getHeight(), 600);
    EXPECT_TRUE(c.getCallOutBox()->isCurrentlyModal(false));
    EXPECT_FALSE(f.frame.areMainControlsEnabled());
    EXPECT_EQ(c.getPreview().getWidth(), 900);
    EXPECT_EQ(c.getPreview().getHeight(), 675);

    ASSERT_GE(c.getNumChildComponents(), 6);
    EXPECT_EQ(c.getChildComponent(1)->getBounds(), juce::Rectangle<int>(0, 0, 600, 26));
    EXPECT_EQ(c.getChildComponent(2)->getY(), 541);
    EXPECT_EQ(dynamic_cast<juce::Label*>(c.getChildComponent(3))->getText(), "Crop");
    EXPECT_EQ(c.getChildComponent(4)->getName(), "applyButton");
    EXPECT_EQ(c.getChildComponent(4)->getWidth(), 92);
    EXPECT_EQ(c.getChildComponent(4)->getHeight(), 23);
    auto& inside = *c.getInside();
    EXPECT_EQ(inside.getBounds(), juce::Rectangle<int>(4, 27, 592, 514));

    const auto& image = inside.getImageRect();
    EXPECT_NEAR(image.left, 20, 1);
    EXPECT_NEAR(image.top, 49, 1);
    EXPECT_NEAR(image.right, 570, 1);
    EXPECT_NEAR(image.bottom, 462, 1);
    const auto& crop = inside.getCropRect();
    EXPECT_FLOAT_EQ(crop.left, image.left);
    EXPECT_FLOAT_EQ(crop.right, image.right);
    EXPECT_NEAR(crop.bottom - crop.top, (crop.right - crop.left) / 2.0f, 0.5f);
    EXPECT_NEAR((crop.top + crop.bottom) / 2.0f, (image.top + image.bottom) / 2.0f, 0.5f);
    c.getCallOutBox()->inputAttemptWhenModal();
    ASSERT_TRUE(testloop::runUntil([&] { return f.controller == nullptr; }));
}

TEST(CropWithRatioController, WithoutAReferenceTheCropIsASquareAndAnInnerCropStaysAsGiven)
{
    CropFixture f;
    auto& c = f.show({ 0.0f, 0.0f, 800.0f, 600.0f }, nullptr);
    const auto& crop = c.getInside()->getCropRect();
    EXPECT_NEAR(crop.right - crop.left, crop.bottom - crop.top, 0.5f);
    c.getCallOutBox()->inputAttemptWhenModal();
    ASSERT_TRUE(testloop::runUntil([&] { return f.controller == nullptr; }));

    auto& given = f.show({ 100.0f, 100.0f, 300.0f, 300.0f }, &f.wide);
    const auto cut = given.getCropRect();
    EXPECT_NEAR(cut.left, 100, 2);
    EXPECT_NEAR(cut.top, 100, 2);
    EXPECT_NEAR(cut.right, 300, 2);
    EXPECT_NEAR(cut.bottom, 300, 2);
    given.getCallOutBox()->inputAttemptWhenModal();
    ASSERT_TRUE(testloop::runUntil([&] { return f.controller == nullptr; }));
}

TEST(CropWithRatioController, NoSourceShowsNothingAndTheControllerGoes)
{
    CropFixture f;
    for (auto* source : { static_cast<SxImageRgbaBytes*>(nullptr), new SxImageRgbaBytes(0, 0) })
    {
        auto* made = new CropWithRatioController(&f.owner);
        juce::Component::SafePointer<CropWithRatioController> watched(made);
        made->showCropCallOut(source, { 0.0f, 0.0f, 10.0f, 10.0f }, &f.wide, &f.frame);
        EXPECT_EQ(watched, nullptr);
        EXPECT_EQ(CropFixture::modalCount(), 0);
    }
    auto* made = new CropWithRatioController(&f.owner);
    juce::Component::SafePointer<CropWithRatioController> watched(made);
    made->showCropCallOut(fourColourSource(f.home.getHome()), {}, &f.wide, nullptr);
    EXPECT_EQ(watched, nullptr);
}

TEST(CropWithRatioController, CornersKeepTheProportionsAndTheCropStaysInsideTheImage)
{
    CropFixture f;
    auto& c = f.show({ 0.0f, 0.0f, 800.0f, 600.0f }, &f.wide);
    auto& inside = *c.getInside();
    TestPeerMouse mouse(*f.window);
    const auto start = inside.getCropRect();
    dragInside(mouse, inside, { start.right, start.bottom }, { 400.0f, 300.0f });
    auto crop = inside.getCropRect();
    EXPECT_FLOAT_EQ(crop.left, start.left);
    EXPECT_FLOAT_EQ(crop.top, start.top);
    EXPECT_NEAR(crop.right - crop.left, 380.0f, 0.5f);
    EXPECT_NEAR(crop.bottom - crop.top, 190.0f, 0.5f);

    // Moved far left, the crop stops at the image's edge with its size.
    dragInside(mouse, inside, { crop.left + 100.0f, crop.top + 50.0f }, { crop.left + 100.0f - 1000.0f, crop.top + 50.0f });
    const auto moved = inside.getCropRect();
    EXPECT_FLOAT_EQ(moved.left, inside.getImageRect().left);
    EXPECT_NEAR(moved.right - moved.left, 380.0f, 0.5f);

    // A press away from the crop grabs nothing.
    mouse.moveTo(inside, { 585.0f, 505.0f });
    mouse.press(inside, { 585.0f, 505.0f });
    EXPECT_EQ(inside.getGrabMode(), CropWithRatioInsideComponent::grabNothing);
    mouse.release(inside, { 585.0f, 505.0f });

    // Resting on the bottom edge, the corner dragged to the image's corner
    // keeps the crop inside the image and 2:1.
    const auto& image = inside.getImageRect();
    crop = inside.getCropRect();
    dragInside(mouse, inside, { crop.left + 50.0f, crop.top + 20.0f }, { crop.left + 50.0f, crop.top + 20.0f + 1000.0f });
    crop = inside.getCropRect();
    ASSERT_FLOAT_EQ(crop.bottom, image.bottom);
    dragInside(mouse, inside, { crop.right, crop.bottom }, { image.right, image.bottom });
    crop = inside.getCropRect();
    EXPECT_LE(crop.right, image.right);
    EXPECT_LE(crop.bottom, image.bottom);
    EXPECT_NEAR(crop.right - crop.left, 2.0f * (crop.bottom - crop.top), 0.5f);
    c.getCallOutBox()->inputAttemptWhenModal();
    ASSERT_TRUE(testloop::runUntil([&] { return f.controller == nullptr; }));
}

TEST(CropWithRatioController, ACornerStopsTwentyPixelsFromTheOppositeEdges)
{
    CropFixture f;
    auto& c = f.show({ 0.0f, 0.0f, 800.0f, 600.0f }, &f.square);
    auto& inside = *c.getInside();
    TestPeerMouse mouse(*f.window);
    const auto start = inside.getCropRect();
    dragInside(mouse, inside, { start.left, start.top }, { 600.0f, 600.0f });
    const auto crop = inside.getCropRect();
    EXPECT_NEAR(start.right - crop.left, 20.0f, 0.5f);
    EXPECT_NEAR(start.bottom - crop.top, 20.0f, 0.5f);
    c.getCallOutBox()->inputAttemptWhenModal();
    ASSERT_TRUE(testloop::runUntil([&] { return f.controller == nullptr; }));
}

TEST(CropWithRatioController, ApplyCutsTheCropForTheOwnerAndEndsOnce)
{
    for (const bool keep : { true, false })
    {
        CropFixture f;
        f.owner.keep = keep;
        auto& c = f.show({ 0.0f, 0.0f, 800.0f, 600.0f }, &f.wide);
        juce::Component::SafePointer<SxCallOutBox> box(c.getCallOutBox());
        TestPeerMouse mouse(*f.window);
        mouse.click(*c.getChildComponent(4), { 40.0f, 10.0f });
        EXPECT_EQ(f.owner.calls, 1) << keep;
        EXPECT_EQ(f.owner.width, 800) << keep;
        EXPECT_NEAR(f.owner.height, 400, 2) << keep;
        EXPECT_NEAR(f.owner.firstRowRed, 100 / 3, 1) << keep;
        EXPECT_EQ(CropFixture::modalCount(), 0) << keep;
        EXPECT_TRUE(f.frame.areMainControlsEnabled()) << keep;
        ASSERT_TRUE(testloop::runUntil([&] { return f.controller == nullptr && box == nullptr; })) << keep;
        EXPECT_EQ(f.boxExits(), 1) << keep;
        EXPECT_EQ(f.owner.kept != nullptr, keep);
    }
}

TEST(CropWithRatioController, AnOutsideClickOrEscapeEndsWithoutAReport)
{
    for (const bool escape : { false, true })
    {
        CropFixture f;
        auto& c = f.show({ 0.0f, 0.0f, 800.0f, 600.0f }, &f.wide);
        juce::Component::SafePointer<SxCallOutBox> box(c.getCallOutBox());
        if (escape)
            EXPECT_TRUE(c.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
        else
            c.getCallOutBox()->inputAttemptWhenModal();
        EXPECT_NE(f.controller, nullptr);
        ASSERT_TRUE(testloop::runUntil([&] { return f.controller == nullptr && box == nullptr; })) << escape;
        EXPECT_EQ(f.boxExits(), 1) << escape;
        EXPECT_EQ(f.owner.calls, 0);
        EXPECT_EQ(CropFixture::modalCount(), 0);
        EXPECT_TRUE(f.frame.areMainControlsEnabled());
    }
}

TEST(CropWithRatioController, WithoutAnOwnerApplyEndsAsADismissal)
{
    CropFixture f;
    auto* made = new CropWithRatioController(nullptr);
    f.controller = made;
    made->showCropCallOut(fourColourSource(f.home.getHome()), { 0.0f, 0.0f, 800.0f, 600.0f }, &f.wide, &f.frame);
    juce::Component::SafePointer<SxCallOutBox> box(made->getCallOutBox());
    f.box = box.getComponent();
    ASSERT_NE(box, nullptr);
    TestPeerMouse mouse(*f.window);
    mouse.click(*made->getChildComponent(4), { 40.0f, 10.0f });
    EXPECT_EQ(CropFixture::modalCount(), 0);
    EXPECT_TRUE(f.frame.areMainControlsEnabled());
    ASSERT_TRUE(testloop::runUntil([&] { return f.controller == nullptr && box == nullptr; }));
    EXPECT_EQ(f.boxExits(), 1);
    EXPECT_EQ(f.owner.calls, 0);
}

TEST(CropWithRatioController, OnePixelAndVeryWideSourcesCropWithinThemselves)
{
    struct Case
    {
        int width, height;
    };
    for (const auto& c : { Case { 1, 1 }, Case { 10000, 50 } })
    {
        CropFixture f;
        auto* source = new SxImageRgbaBytes(c.width, c.height);
        auto& controller = f.show({ 0.0f, 0.0f, (float) c.width, (float) c.height }, &f.wide, source);
        ASSERT_NE(controller.getCallOutBox(), nullptr) << c.width;
        EXPECT_GE(controller.getPreview().getHeight(), 1) << c.width;
        auto& inside = *controller.getInside();
        const auto image = inside.getImageRect();
        controller.getCallOutBox()->createComponentSnapshot(controller.getCallOutBox()->getLocalBounds());

        // A corner pulled far out leaves the crop inside the picture.
        TestPeerMouse mouse(*f.window);
        const auto start = inside.getCropRect();
        dragInside(mouse, inside, { start.right, start.bottom }, { 590.0f, 510.0f });
        const auto crop = inside.getCropRect();
        EXPECT_GE(crop.left, image.left) << c.width;
        EXPECT_GE(crop.top, image.top) << c.width;
        EXPECT_LE(crop.right, image.right) << c.width;
        EXPECT_LE(crop.bottom, image.bottom) << c.width;

        mouse.click(*controller.getChildComponent(4), { 40.0f, 10.0f });
        ASSERT_EQ(f.owner.calls, 1) << c.width;
        EXPECT_GE(f.owner.width, 1) << c.width;
        EXPECT_LE(f.owner.width, c.width) << c.width;
        EXPECT_GE(f.owner.height, 1) << c.width;
        EXPECT_LE(f.owner.height, c.height) << c.width;
        ASSERT_TRUE(testloop::runUntil([&] { return f.controller == nullptr; })) << c.width;
        EXPECT_EQ(f.boxExits(), 1) << c.width;
        EXPECT_EQ(CropFixture::modalCount(), 0) << c.width;
    }
}
