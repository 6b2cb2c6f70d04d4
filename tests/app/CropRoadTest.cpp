// The frame's crop road with the real frame in a 1200 x 900 window: opening
// the pane over the raw copy, Apply at full size, a second crop, every way of
// closing without a crop, and the inputs that must not open a pane.
#include "FrameLayoutTestSupport.h"
#include "PhotoTestSupport.h"

#include "core/SxImageRgbaBytes.h"
#include "layers/LayerManager.h"
#include "tests/support/SharedKeyboardFocusLock.h"
#include "tests/support/TestPeerMouse.h"
#include "tests/support/XKeyEventSender.h"
#include "ui/kit/SxCallOutBox.h"
#include "ui/kit/SxImageButton.h"
#include "ui/kit/SxScrollingSegmentController.h"
#include "ui/panels/CropController.h"
#include "ui/panels/CropInsideComponent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace phototest;

namespace
{
    // The product frame with what the crop road keeps to itself made visible.
    class CropFrame : public PhotoFrame
    {
    public:
        explicit CropFrame(int previewSide) : PhotoFrame(previewSide) {}
        // A derived destructor runs before those of its bases, so a running render is finished
        // here while photoWorkflow and the rest of the frame still exist.
        ~CropFrame() override { photoWorkflow.finishRunningRender(); }

        bool holdsCropOriginal() const noexcept { return crop.getCropOriginal() != nullptr; }
        bool isModalToolOpen() const noexcept { return frameLayout.isModalToolOpen(); }
        // Clears the flag and leaves the file on disk, which keeps "no copy was written" apart
        // from "the copy is gone".
        void forgetRawCopy() noexcept { photoWorkflow.rawCopyWritten = false; }
        juce::File chooseImageFileToOpen() override
        {
            ++chooserOpens;
            return PhotoFrame::chooseImageFileToOpen();
        }
        void resetForNewImage(bool fresh) override
        {
            // Both values are taken before the base version runs, so they show the state in which
            // the reset was entered. The array collects each reset, while renderRunningAtReset
            // keeps the latest one.
            resets.add(fresh);
            renderRunningAtReset = FramePhotoWorkflow::isRenderThreadRunning();
            PhotoFrame::resetForNewImage(fresh);
        }

        int chooserOpens = 0;
        juce::Array<bool> resets;
        bool renderRunningAtReset = false;
    };

    // A layer on top of the stack that can hold a preview render open.
    class HoldingLayer : public Layer
    {
    public:
        SxImageRgbaBytes* renderIfNeeded(LayerRenderContext& context) override
        {
            // The layer hands the image below through unchanged, so it affects the timing of a
            // render and not its picture. It waits only off the message thread, since blocking
            // there would stop the loop that the test itself needs. An unsignalled wait ends after
            // 30 seconds.
            dirty = false;
            if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
            {
                rendering = true;
                if (holds)
                    release.wait(30000);
            }
            return context.imageBelow;
        }

        // Shared between two threads: the test sets holds and reads rendering, the render thread
        // does the opposite. Once set, rendering is not cleared, so it tells that a render has
        // reached the layer, not that one is still in it.
        std::atomic<bool> holds { false }, rendering { false };
        // A JUCE event of this kind lets one waiter through per signal and remembers a signal sent
        // before the wait, so releasing early does not leave the render stuck.
        juce::WaitableEvent release;
    };

    class CropRoadTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The tests click through a real window peer, so without a display they are skipped
            // instead of failed.
            if (std::getenv("DISPLAY") == nullptr)
                GTEST_SKIP() << "needs an X server";
            photos = home.getHome().getChildFile("photos");
            ASSERT_TRUE(photos.createDirectory());
        }

        void TearDown() override
        {
            // TearDown() also runs after a skip in SetUp() and after tests that reset the frame
            // themselves, hence the null check.
            if (frame != nullptr)
                frame->prepareForShutdown();
            // The window was built on a reference to the frame and goes before it. The posted
            // messages run last, so deletions put off until a later turn still happen inside this
            // test.
            window.reset();
            frame.reset();
            testloop::runPostedMessages();
        }

        void makeFrame(int previewSide = 300)
        {
            frame = std::make_unique<CropFrame>(previewSide);
            // The interface exists before the size is set, so the resize lays out the real
            // children, and the window is put around a frame that already measures 1200 x 900.
            frame->buildUserInterface();
            frame->setupTooltips();
            frame->setSize(1200, 900);
            window = std::make_unique<frametest::FrameWindow>(*frame);
            mouse = std::make_unique<TestPeerMouse>(*window);
        }

        juce::File photo(const juce::String& name, int width, int height, const JpegOptions& options = {})
        {
            const auto file = photos.getChildFile(name);
            // A failed write comes back as an empty File, so a caller that needs the photo notices
            // it on opening.
            return writeJpeg(file, width, height, options) ? file : juce::File();
        }

        bool waitForRender()
        {
            // The thread and the frame's own rendering flag are separate states, and both must be
            // clear before a test may touch the result. False means that 60 seconds were not
            // enough.
            return runUntil([this] { return ! FramePhotoWorkflow::isRenderThreadRunning() && ! frame->isPreviewRendering(); },
                            60000);
        }

        // Opens the photo and waits for its first render; keeps a copy of
        // the source as opened.
        void open(const juce::File& file)
        {
            // A failing ASSERT leaves this helper only, not the test that called it. The clone at
            // the end holds its own pixels, so later crops, which replace the source image, cannot
            // change what the tests compare with; the next open() replaces it.
            ASSERT_TRUE(frame->openImageFile(file, false));
            ASSERT_TRUE(waitForRender());
            asOpened.reset(frame->getSourceImage()->clone());
        }

        juce::Button* cropButton() { return dynamic_cast<juce::Button*>(FrameCommands::findChildByName(*frame, "cropButton")); }

        void clickCrop()
        {
            auto* button = cropButton();
            ASSERT_NE(button, nullptr);
            // The click travels through the window's peer, so a disabled or covered button reacts
            // as it would for a user. Tests that want to get past this call controlChanged()
            // directly.
            mouse->click(*button, button->getLocalBounds().getCentre().toFloat());
        }

        void clickApply()
        {
            // Needs an open pane, as the pointer is used without a check.
            auto* apply = frame->getCrop().getCropPane()->getApplyButton();
            mouse->click(*apply, apply->getLocalBounds().getCentre().toFloat());
        }

        // The crop boxes on the frame: those holding a pane, and empty ones
        // (a pane takes itself out on Escape).
        int callOutBoxes() const
        {
            int count = 0;
            // The comparison yields a bool that adds 0 or 1 per box. A frame with one empty box,
            // one crop box and one box with other content gives 2.
            for (auto* child : frame->getChildren())
                if (auto* box = dynamic_cast<SxCallOutBox*>(child))
                    count += box->getContent() == nullptr || dynamic_cast<CropController*>(box->getContent()) != nullptr;
            return count;
        }

        juce::StringArray remainingBoxes() const
        {
            juce::StringArray names;
            // Lists call-out boxes whatever they contain, unlike callOutBoxes(), to explain a
            // failed count. An emptied crop box that has been taken off screen reads "empty (crop)
            // hidden".
            for (auto* child : frame->getChildren())
                if (auto* b = dynamic_cast<SxCallOutBox*>(child))
                    names.add((b->getContent() != nullptr ? b->getContent()->getName() : juce::String("empty"))
                              + (b == frame->getCrop().getCropCallOutBox() ? " (crop)" : "")
                              + (b->isVisible() ? " shown" : " hidden"));
            return names;
        }

        // The pane opened, the rectangle set, Apply clicked; true once the
        // new document has rendered.
        bool cropTo(const SxRect& rect, CropInsideComponent::AspectMode mode = CropInsideComponent::AspectMode::custom)
        {
            // False means that no pane opened or that the render did not end in time. The
            // rectangle is in fractions of the photo, so 0.25 to 0.75 on both axes of an 800 x 600
            // photo asks for 400 x 300.
            clickCrop();
            if (frame->getCrop().getCropPane() == nullptr)
                return false;
            frame->getCrop().getCropPane()->setCropRect(rect, mode);
            clickApply();
            return waitForRender();
        }

        // Everything the pane's closing must leave as it was.
        struct Document
        {
            // The images are kept as addresses, which shows whether one was replaced but not
            // whether its pixels changed; for the pixels the tests compare with asOpened. The
            // addresses must not be dereferenced after a step that may replace the images.
            SxImageRgbaBytes* source;
            SxImageRgbaBytes* working;
            int undoIndex, undoNewest;
            juce::String settings;
        };
        Document document() const
        {
            // The preset strip stores its docked state on a timer of its own.
            auto settings = frame->getMainSettings()->getAllProperties();
            // The settings were copied into a local, so removing the key leaves the stored ones
            // alone. The rest becomes a single text, in which an added, removed or changed key
            // shows up as a difference.
            settings.remove("PresetManagerOpened");
            return { frame->getSourceImage(), frame->getWorkingImage(), frame->getUndo().getUndoHistory().getCurrentIndex(),
                     frame->getUndo().getUndoHistory().getNewestIndex(), settings.getDescription() };
        }

        // The box and the pane are gone (deleted on a later turn) and the frame is free again.
        void expectClosed(juce::Component::SafePointer<juce::Component> box,
                          juce::Component::SafePointer<juce::Component> pane)
        {
            // Deletion is posted, so the loop has to run before the pointers are looked at. A
            // SafePointer turns null when its component is deleted, which makes the check possible
            // without touching freed memory. The controls get a wait of their own, as they may
            // come back later than the box goes.
            ASSERT_TRUE(testloop::runPostedMessages());
            EXPECT_EQ(box.getComponent(), nullptr);
            EXPECT_EQ(pane.getComponent(), nullptr);
            EXPECT_FALSE(frame->getCrop().isCropPaneOpen());
            EXPECT_FALSE(frame->holdsCropOriginal());
            EXPECT_FALSE(frame->isModalToolOpen());
            EXPECT_EQ(callOutBoxes(), 0) << remainingBoxes().joinIntoString(", ");
            EXPECT_TRUE(runUntil([this] { return frame->getLayout().areControlsEnabled(); }, 60000));
        }

        bool sameRegion(const SxImageRgbaBytes& cut, const SxImageRgbaBytes& whole, int x, int y) const
        {
            // Rows are compared one at a time because the cut is narrower than the whole. At 4
            // bytes a pixel, x = 200 skips 800 bytes and a width of 400 compares 1600. The caller
            // must keep the region inside the whole image.
            for (int row = 0; row < cut.height; ++row)
                if (std::memcmp(cut.getRow(row), whole.getRow(y + row) + (size_t) x * 4, (size_t) cut.width * 4) != 0)
                    return false;
            return true;
        }

        juce::File rawCopy() const { return productFolder(home).getChildFile("origBeforeEdit.tmp"); }

        // Declared before the frame and so destroyed after it, which keeps the home folder in
        // place for as long as the frame may use it.
        TemporaryHome home;
        juce::File photos;
        std::unique_ptr<CropFrame> frame;
        std::unique_ptr<frametest::FrameWindow> window;
        std::unique_ptr<TestPeerMouse> mouse;
        SxOwned<SxImageRgbaBytes> asOpened;
        // Set by the busy case so that the loop running the cases can release and delete that
        // layer; null for the others. The layer stack holds the layer, not this fixture.
        HoldingLayer* holdingLayer = nullptr;
    };

    constexpr int commandKeyModifier = juce::ModifierKeys::commandModifier;
}

TEST_F(CropRoadTest, TheCropButtonOpensThePaneAtTheButtonOverTheRawCopyAndHoldsTheFrame)
{
    makeFrame();
    open(photo("photo.jpg", 800, 600));
    ASSERT_EQ(window->getWidth(), 1200);
    ASSERT_EQ(window->getHeight(), 900);
    clickCrop();

    auto* pane = frame->getCrop().getCropPane();
    auto* box = frame->getCrop().getCropCallOutBox();
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(rawCopy().existsAsFile());
    EXPECT_EQ(pane->getBounds().withZeroOrigin(), juce::Rectangle<int>(0, 0, 600, 600));
    EXPECT_EQ(box->getContent(), pane);
    EXPECT_EQ(box->getParentComponent(), frame.get());
    // The button's bounds are relative to its parent, while the box is a child of the frame, so
    // they are converted to frame coordinates before comparing.
    EXPECT_EQ(box->getTargetArea(), frame->getLocalArea(cropButton()->getParentComponent(), cropButton()->getBounds()));
    EXPECT_EQ(pane->getCropArea()->getBounds(), juce::Rectangle<int>(4, 27, 592, 494));
    ASSERT_NE(pane->getImage(), nullptr);
    EXPECT_TRUE(pane->getImage()->isEqualTo(*asOpened));
    // The button is centred in the 600 wide pane: 254 on the left, 92 for the button and 254 on
    // the right.
    EXPECT_EQ(pane->getApplyButton()->getBounds(), juce::Rectangle<int>(254, 560, 92, 31));
    // With false, JUCE answers whether the box is modal at all, even if another modal component
    // lies in front of it.
    EXPECT_TRUE(box->isCurrentlyModal(false));

    // The modal-tool rule: controls off, no opening, the zoom commands on.
    EXPECT_TRUE(frame->isModalToolOpen());
    EXPECT_FALSE(cropButton()->isEnabled());
    EXPECT_FALSE(frame->getLayout().areControlsEnabled());
    // The key goes through the command mappings without a native event. The loop runs before the
    // count is read, because a command may be carried out on a later turn and would otherwise be
    // overlooked.
    frame->getCommandManager()->getKeyMappings()->keyPressed(juce::KeyPress('o', commandKeyModifier, 0), frame.get());
    ASSERT_TRUE(testloop::runPostedMessages());
    EXPECT_EQ(frame->chooserOpens, 0);
    for (juce::CommandID id : { 0x3001, 0x3002, 0x3003, 0x3004 })
    {
        juce::ApplicationCommandInfo info(id);
        frame->getCommands().getCommandInfo(id, info);
        EXPECT_EQ(info.flags & juce::ApplicationCommandInfo::isDisabled, 0) << std::hex << id;
    }

    // A second click while the box is open leaves one box.
    frame->controlChanged(cropButton());
    // The direct call gets past the disabled button, so it is the frame's own guard that is
    // tested. The unchanged pane pointer shows that the first pane was kept and not replaced by a
    // new one.
    EXPECT_EQ(callOutBoxes(), 1);
    EXPECT_EQ(frame->getCrop().getCropPane(), pane);
}

TEST_F(CropRoadTest, ApplyCutsThePhotoAsOpenedAtFullSizeAndStartsTheDocumentOver)
{
    makeFrame();
    open(photo("photo.jpg", 800, 600));
    clickCrop();
    // Apply leads to the deletion of both components, so they are followed through SafePointers
    // from before the click.
    juce::Component::SafePointer<juce::Component> box(frame->getCrop().getCropCallOutBox()),
        pane(frame->getCrop().getCropPane());
    frame->getCrop().getCropPane()->setCropRect(SxRect(0.25f, 0.25f, 0.75f, 0.75f), CropInsideComponent::AspectMode::custom);
    // Opening the photo may have added resets of its own; after clearing, the list holds what
    // Apply causes.
    frame->resets.clear();
    clickApply();

    // At once: the new source, the temporary original gone, the box off screen.
    auto* source = frame->getSourceImage();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->width, 400);
    EXPECT_EQ(source->height, 300);
    // The left and top edges are 0.25 x 800 = 200 and 0.25 x 600 = 150, and the 400 x 300 pixels
    // from there must equal the opened photo byte for byte, with no resampling.
    EXPECT_TRUE(sameRegion(*source, *asOpened, 200, 150));
    EXPECT_EQ(frame->resets, juce::Array<bool>({ true }));
    EXPECT_FALSE(frame->holdsCropOriginal());
    EXPECT_NE(box.getComponent(), nullptr) << "deleted on a later turn, not in the click";
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(frame->getCrop().getLastCropRect(), SxRect(0.25f, 0.25f, 0.75f, 0.75f));

    // The cut photo enlarged into the 300 x 300 preview box.
    EXPECT_EQ(frame->getWorkingImage()->width, 301);
    EXPECT_EQ(frame->getWorkingImage()->height, 225);
    EXPECT_EQ(frame->getUndo().getUndoHistory().getCurrentIndex(), 0);
    EXPECT_EQ(frame->getUndo().getUndoHistory().getNewestIndex(), 0);
    // Asked before the loop is run again, so it shows that Apply itself set the render going.
    EXPECT_TRUE(frame->isPreviewRendering() || FramePhotoWorkflow::isRenderThreadRunning());
    ASSERT_TRUE(waitForRender());
    EXPECT_NE(frame->getPhotoWorkflow().getPreviewResult(), nullptr);
    expectClosed(box, pane);

    // Undo has nothing to go back to; the raw copy still holds the photo as opened.
    frame->undo();
    EXPECT_EQ(frame->getSourceImage()->width, 400);
    SxImageRgbaBytes copy;
    ASSERT_TRUE(copy.loadRawFile("origBeforeEdit.tmp", false));
    // The raw copy keeps the full size after a crop, and this is what allows the next crop to
    // reach outside the current one.
    EXPECT_EQ(copy.width, 800);
    EXPECT_EQ(copy.height, 600);
}

TEST_F(CropRoadTest, RectanglesAreClampedAndTheWholePhotoKeepsItsSize)
{
    makeFrame();
    open(photo("photo.jpg", 800, 600));
    struct Case
    {
        const char* what;
        SxRect rect;
        SxRect stored;
    };
    const Case cases[] = {
        { "the whole photo", { 0.0f, 0.0f, 1.0f, 1.0f }, { 0.0f, 0.0f, 1.0f, 1.0f } },
        { "past every edge", { -0.1f, -0.1f, 1.2f, 1.2f }, { 0.0f, 0.0f, 1.0f, 1.0f } },
    };
    // Both cases run on one document, the second after the first has been applied. The edges -0.1
    // and 1.2 are clamped to 0 and 1, so each crop covers the whole photo and asOpened is the
    // right image for both.
    for (const auto& c : cases)
    {
        ASSERT_TRUE(cropTo(c.rect)) << c.what;
        EXPECT_EQ(frame->getSourceImage()->width, 800) << c.what;
        EXPECT_EQ(frame->getSourceImage()->height, 600) << c.what;
        EXPECT_TRUE(frame->getSourceImage()->isEqualTo(*asOpened)) << c.what;
        EXPECT_EQ(frame->getCrop().getLastCropRect(), c.stored) << c.what;
    }
}

TEST_F(CropRoadTest, ASecondCropStartsFromThePhotoAsOpenedAndANewPhotoStartsAgain)
{
    makeFrame();
    open(photo("photo.jpg", 800, 600));
    ASSERT_TRUE(cropTo(SxRect(0.25f, 0.25f, 0.75f, 0.75f), CropInsideComponent::AspectMode::square));
    // A clone is needed because the second Apply replaces the source image.
    SxOwned<SxImageRgbaBytes> firstCut(frame->getSourceImage()->clone());

    clickCrop();
    auto* pane = frame->getCrop().getCropPane();
    ASSERT_NE(pane, nullptr);
    // The source is 400 x 300 by now, so a pane image of 800 x 600 can only come from the photo as
    // opened.
    EXPECT_EQ(pane->getImage()->width, 800);
    EXPECT_EQ(pane->getImage()->height, 600);
    SxRect shown;
    // Starts from a value that is none of the options, so the check below passes only if
    // getCropRect() really writes the mode.
    auto mode = (CropInsideComponent::AspectMode) -1;
    pane->getCropRect(shown, mode);
    EXPECT_EQ(shown, SxRect(0.25f, 0.25f, 0.75f, 0.75f));
    EXPECT_EQ(mode, CropInsideComponent::AspectMode::square);
    EXPECT_EQ(pane->getAspectSegments()->getSelectedSegment(), 1);

    // The rectangle is applied again unchanged. Taken from the opened photo it gives 400 x 300
    // once more; taken from the first cut it would give 200 x 150.
    clickApply();
    ASSERT_TRUE(waitForRender());
    EXPECT_EQ(frame->getSourceImage()->width, 400);
    EXPECT_EQ(frame->getSourceImage()->height, 300);
    EXPECT_TRUE(frame->getSourceImage()->isEqualTo(*firstCut));

    // Another photo: the whole of it and "Custom" again.
    open(photo("other.jpg", 640, 480));
    // A null rectangle stands for "nothing cropped yet". The pane shows it as the full range from
    // 0 to 1.
    EXPECT_TRUE(frame->getCrop().getLastCropRect().isNull());
    clickCrop();
    ASSERT_NE(frame->getCrop().getCropPane(), nullptr);
    frame->getCrop().getCropPane()->getCropRect(shown, mode);
    EXPECT_EQ(shown, SxRect(0.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_EQ(mode, CropInsideComponent::AspectMode::custom);
    EXPECT_EQ(frame->getCrop().getCropPane()->getAspectSegments()->getSelectedSegment(), 0);
}

TEST_F(CropRoadTest, EveryWayOfClosingWithoutApplyLeavesTheDocumentAlone)
{
    makeFrame();
    open(photo("photo.jpg", 800, 600));
    enum Way
    {
        clickOutside,
        escapeOnTheBox,
        escapeInThePane
    };
    for (const auto way : { clickOutside, escapeOnTheBox, escapeInThePane })
    {
        SCOPED_TRACE((int) way);
        // Taken anew for each way, so a difference belongs to the way being tried.
        const auto before = document();
        clickCrop();
        juce::Component::SafePointer<juce::Component> box(frame->getCrop().getCropCallOutBox()),
            pane(frame->getCrop().getCropPane());
        ASSERT_NE(box.getComponent(), nullptr);
        // The pane gets a rectangle other than its starting one, so there is something to discard;
        // if closing stored it, the last crop rectangle would no longer be null.
        frame->getCrop().getCropPane()->setCropRect(SxRect(0.1f, 0.2f, 0.6f, 0.7f), CropInsideComponent::AspectMode::custom);

        if (way == clickOutside)
        {
            auto* canvas = frame->getCanvasComponent();
            // Aims 5 pixels in from the canvas's left edge at half height, away from the box.
            mouse->click(*canvas, { 5.0f, (float) canvas->getHeight() / 2 });
        }
        else if (way == escapeOnTheBox)
            EXPECT_TRUE(box->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
        else
        {
            frame->getCrop().getCropPane()->getApplyButton()->setWantsKeyboardFocus(true);
            EXPECT_TRUE(frame->getCrop().getCropPane()->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
            // Nothing is reported inside the key handler.
            EXPECT_TRUE(frame->getCrop().isCropPaneOpen());
            EXPECT_NE(box.getComponent(), nullptr);
        }

        expectClosed(box, pane);
        const auto after = document();
        EXPECT_EQ(after.source, before.source);
        EXPECT_EQ(after.working, before.working);
        EXPECT_EQ(after.undoIndex, before.undoIndex);
        EXPECT_EQ(after.undoNewest, before.undoNewest);
        EXPECT_EQ(after.settings, before.settings);
        EXPECT_TRUE(frame->getSourceImage()->isEqualTo(*asOpened));
        EXPECT_TRUE(frame->getCrop().getLastCropRect().isNull());
    }
}

TEST_F(CropRoadTest, AnOutsideClickBetweenEscapeAndItsReportClosesTheBoxOnce)
{
    makeFrame();
    open(photo("photo.jpg", 800, 600));
    clickCrop();
    juce::Component::SafePointer<juce::Component> box(frame->getCrop().getCropCallOutBox()),
        pane(frame->getCrop().getCropPane());
    // The test does not run the loop between the key and the click, so the report of Escape is
    // still waiting when the click asks for the same box to close. Both requests then have to end
    // in one disposal.
    EXPECT_TRUE(frame->getCrop().getCropPane()->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    auto* canvas = frame->getCanvasComponent();
    mouse->click(*canvas, { 5.0f, (float) canvas->getHeight() / 2 });
    expectClosed(box, pane);
    EXPECT_TRUE(frame->getSourceImage()->isEqualTo(*asOpened));

    // The pane opens again afterwards as usual.
    clickCrop();
    EXPECT_NE(frame->getCrop().getCropPane(), nullptr);
}

TEST_F(CropRoadTest, APhotoArrivingWhileTheBoxIsOpenClosesItFirst)
{
    makeFrame();
    const auto next = photo("next.jpg", 320, 240);
    const auto project = photos.getChildFile("next.kvh");
    open(next);
    // A project is written from the open document, so the small photo is opened first. That gives
    // the project case the same 320 pixel width to check as the other arrivals.
    ASSERT_TRUE(frame->writeProjectFile(project)) << frame->getLastProjectFailure();
    const auto first = photo("photo.jpg", 800, 600);

    struct Case
    {
        const char* what;
        std::function<void()> arrive;
    };
    const Case cases[] = {
        { "a drop", [&] { frame->filesDropped(juce::StringArray(next.getFullPathName()), 10, 10); } },
        { "a second start", [&] { frame->openImageFile(next, true); } },
        { "a project read", [&] { EXPECT_TRUE(frame->readProjectFile(project)); } },
    };
    for (const auto& c : cases)
    {
        // A crop applied before the box opens again, so there is a last
        // rectangle and option for the arrival to forget.
        open(first);
        ASSERT_TRUE(cropTo(SxRect(0.25f, 0.25f, 0.75f, 0.75f), CropInsideComponent::AspectMode::square)) << c.what;
        ASSERT_FALSE(frame->getCrop().getLastCropRect().isNull()) << c.what;
        clickCrop();
        juce::Component::SafePointer<juce::Component> box(frame->getCrop().getCropCallOutBox()),
            pane(frame->getCrop().getCropPane());
        ASSERT_NE(box.getComponent(), nullptr) << c.what;
        // Nothing here closes the box; the arrival has to do that itself. The document was 400
        // wide after the crop, so a width of 320 afterwards proves that the new photo took over.
        c.arrive();
        ASSERT_TRUE(waitForRender()) << c.what;
        expectClosed(box, pane);
        EXPECT_EQ(frame->getSourceImage()->width, 320) << c.what;
        EXPECT_TRUE(frame->getCrop().getLastCropRect().isNull()) << c.what;
        EXPECT_EQ(frame->getCrop().getCropOption(), CropInsideComponent::AspectMode::custom) << c.what;
    }
}

TEST_F(CropRoadTest, ApplyWaitsForARunningPreviewRenderThenCrops)
{
    makeFrame();
    open(photo("photo.jpg", 800, 600));
    clickCrop();
    ASSERT_NE(frame->getCrop().getCropPane(), nullptr);
    frame->getCrop().getCropPane()->setCropRect(SxRect(0.25f, 0.25f, 0.75f, 0.75f), CropInsideComponent::AspectMode::custom);

    // The layer goes to the frame's layer stack, and the pointer is kept to steer it. It is told
    // to hold and marked dirty before the render is requested, so that render stops inside it.
    auto* holding = new HoldingLayer();
    frame->getLayerStack()->appendLayer(holding);
    holding->holds = true;
    holding->setDirty(true);
    frame->requestRender();
    ASSERT_TRUE(FramePhotoWorkflow::isRenderThreadRunning());
    // A running thread alone is not enough: the test goes on only when the render has entered the
    // layer and is about to wait there, or already does.
    ASSERT_TRUE(runUntil([holding] { return holding->rendering.load(); }, 60000));

    // The render is let go only once Apply has started waiting for it.
    std::atomic<bool> applying { false };
    // Apply blocks the message thread until the render ends, so the signal has to come from a
    // second thread. That thread spins on applying, which is set just before the call, and is
    // joined while the locals it refers to are still alive.
    std::thread releaser([&] {
        while (! applying)
            std::this_thread::yield();
        holding->release.signal();
    });
    frame->resets.clear();
    applying = true;
    frame->controlChanged(frame->getCrop().getCropPane()->getApplyButton());
    releaser.join();

    EXPECT_EQ(frame->resets, juce::Array<bool>({ true }));
    // Recorded on entry to the reset, so false means that the render had ended before the document
    // was started over and not merely by the time the click returned.
    EXPECT_FALSE(frame->renderRunningAtReset);
    EXPECT_EQ(frame->getSourceImage()->width, 400);
    EXPECT_EQ(frame->getSourceImage()->height, 300);
    // Later renders pass the layer without waiting; otherwise the render of the cropped document
    // could stop in it as well.
    holding->holds = false;
    ASSERT_TRUE(waitForRender());
}

TEST_F(CropRoadTest, NoPaneOpensWithoutAUsableRawCopyNorWhileTheFrameIsBusy)
{
    makeFrame();
    open(photo("photo.jpg", 800, 600));
    struct Case
    {
        const char* what;
        std::function<void()> spoil;
        bool toldUser;
    };
    // The flag divides two kinds of refusal: an unusable raw copy is reported to the user, whereas
    // a busy frame ignores the request silently.
    const Case cases[] = {
        { "no copy was written", [this] { frame->forgetRawCopy(); }, true },
        { "the copy is gone", [this] { rawCopy().deleteFile(); }, true },
        { "the copy is shorter than its header says",
          [this] {
              juce::MemoryBlock bytes;
              rawCopy().loadFileAsData(bytes);
              // The first half of the file is written back, so the header still promises the full
              // size while the pixel data ends early.
              rawCopy().replaceWithData(bytes.getData(), bytes.getSize() / 2);
          },
          true },
        { "the copy is of another size",
          [] {
              // This file is complete and readable in itself, so it can be refused only by
              // comparing its 10 x 10 size with that of the open photo.
              SxImageRgbaBytes other(10, 10);
              other.saveRawFile("origBeforeEdit.tmp");
          },
          true },
        { "a render's busy overlay is up", [this] {
              auto* holding = new HoldingLayer();
              holding->holds = true;
              frame->getLayerStack()->appendLayer(holding);
              holding->setDirty(true);
              frame->requestRender();
              holdingLayer = holding;
          },
          false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case starts from a photo with a good copy.
        open(photo("photo.jpg", 800, 600));
        const auto before = document();
        // Cleared after the photo is opened, so the count below belongs to this case's click.
        frame->problems.clear();
        holdingLayer = nullptr;
        c.spoil();

        // Asks the frame directly, whatever state the button is in, so the refusal has to come
        // from the crop code.
        frame->controlChanged(cropButton());
        EXPECT_FALSE(frame->getCrop().isCropPaneOpen());
        EXPECT_EQ(callOutBoxes(), 0);
        EXPECT_FALSE(frame->holdsCropOriginal());
        EXPECT_EQ(frame->problems.size(), c.toldUser ? 1 : 0);
        if (c.toldUser)
        {
            EXPECT_TRUE(frame->problems[0].startsWith("Crop Unavailable"));
        }
        EXPECT_EQ(frame->getSourceImage(), before.source);
        EXPECT_TRUE(frame->getSourceImage()->isEqualTo(*asOpened));

        if (holdingLayer != nullptr)
        {
            // The order matters: the layer is released, the render runs to its end, and only then
            // is the layer deleted. Deleting it sooner would destroy an object the render thread
            // is still using.
            holdingLayer->release.signal();
            ASSERT_TRUE(waitForRender());
            frame->getLayerStack()->deleteLayer(holdingLayer);
        }
        EXPECT_TRUE(frame->getLayout().areControlsEnabled());
    }
}

TEST_F(CropRoadTest, TheNarrowestRectangleOnASmallPhotoStillCutsAPixel)
{
    struct Case
    {
        SxRect rect;
        int width, height, x, y;
    };
    // Each pixel carries its own position, x in the second byte and y in the third, so comparing
    // one pixel tells where a cut began. The pixel at (8, 8) is 0x0808ff.
    SxImageRgbaBytes original(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            original.setPixel((uint32_t) (0xff | (x << 8) | (y << 16)), x, y);
    // On 16 pixels, 0.98 is 15.68 and the cut starts at pixel 15; a right edge of 0.03 is 0.48 and
    // still gives one column. The empty rectangle at 0.5 gives the single pixel at (8, 8), and
    // 0.25 to 0.75 gives columns 4 to 11.
    const Case cases[] = {
        { { 0.5f, 0.5f, 0.5f, 0.5f }, 1, 1, 8, 8 },
        { { 0.98f, 0.98f, 1.0f, 1.0f }, 1, 1, 15, 15 },
        { { 0.0f, 0.0f, 0.03f, 1.0f }, 1, 16, 0, 0 },
        { { 0.25f, 0.5f, 0.75f, 1.0f }, 8, 8, 4, 8 },
    };
    for (const auto& c : cases)
    {
        // Works on the image alone, so these cases run before any frame has been made.
        auto cut = FrameCrop::cutCropFromOriginal(original, c.rect);
        ASSERT_NE(cut, nullptr);
        EXPECT_EQ(cut->width, c.width);
        EXPECT_EQ(cut->height, c.height);
        EXPECT_EQ(cut->getPixel(0, 0), original.getPixel(c.x, c.y));
    }

    // Through the pane: the bottom-right corner dragged onto the top-left one.
    makeFrame();
    open(photo("small.jpg", 16, 16));
    clickCrop();
    auto* area = frame->getCrop().getCropPane()->getCropArea();
    // This rectangle is in the crop area's own coordinates, the ones the mouse calls take, unlike
    // the normalised rectangle read after the drag.
    const auto crop = area->getCropRect();
    mouse->press(*area, { crop.right, crop.bottom });
    mouse->dragTo(*area, { crop.left, crop.top });
    mouse->release(*area, { crop.left, crop.top });
    // Makes sure that the drag left less than one photo pixel, so the 1 x 1 result below comes
    // from the minimum size and not from a drag that stopped short.
    ASSERT_LT(area->getNormalisedCropRect().right * 16.0f, 1.0f);
    clickApply();
    ASSERT_TRUE(waitForRender());
    EXPECT_EQ(frame->getSourceImage()->width, 1);
    EXPECT_EQ(frame->getSourceImage()->height, 1);
}

TEST_F(CropRoadTest, ACroppedJpegSavesAsPngAtTheCroppedSizeWithItsResolution)
{
    makeFrame();
    JpegOptions options;
    options.jfifDensity = 300;
    open(photo("dense.jpg", 800, 600, options));
    ASSERT_TRUE(cropTo(SxRect(0.25f, 0.25f, 0.75f, 0.75f)));

    frame->fileToSave = photos.getChildFile("cropped.png");
    frame->saveImage();
    ASSERT_TRUE(frame->getPhotoWorkflow().didLastSaveWrite()) << frame->getPhotoWorkflow().getLastSaveFailure();
    auto chunks = readPngChunks(frame->fileToSave);
    ASSERT_EQ(chunks.count("IHDR"), 1u);
    // In a PNG the IHDR chunk starts with the width at byte 0 and the height at byte 4, both
    // big-endian.
    EXPECT_EQ(bigEndian32(chunks["IHDR"], 0), 400u);
    EXPECT_EQ(bigEndian32(chunks["IHDR"], 4), 300u);
    ASSERT_EQ(chunks.count("pHYs"), 1u);
    // PNG stores pixels per metre: 300 per inch divided by 0.0254 is 11811.02, rounded to 11811
    // for each axis.
    EXPECT_EQ(bigEndian32(chunks["pHYs"], 0), 11811u);
    EXPECT_EQ(bigEndian32(chunks["pHYs"], 4), 11811u);
}

TEST_F(CropRoadTest, EscapeFromTheKeyboardAfterADragClosesWithoutCropping)
{
    makeFrame();
    open(photo("photo.jpg", 800, 600));
    const auto before = document();
    clickCrop();
    juce::Component::SafePointer<juce::Component> box(frame->getCrop().getCropCallOutBox()),
        pane(frame->getCrop().getCropPane());
    ASSERT_NE(pane.getComponent(), nullptr);

    // A drag in the crop area gives the pane the keyboard focus.
    auto* area = frame->getCrop().getCropPane()->getCropArea();
    const auto crop = area->getCropRect();
    mouse->press(*area, { crop.left, crop.top });
    mouse->dragTo(*area, { crop.left + 60.0f, crop.top + 40.0f });
    mouse->release(*area, { crop.left + 60.0f, crop.top + 40.0f });
    // Checks the test's own premise: the drag must have changed the rectangle, or Escape would
    // have nothing to throw away.
    ASSERT_NE(area->getCropRect(), crop);

    // Escape through the X server; sent again while another test process's
    // window has taken the focus from this one.
    SharedKeyboardFocusLock focusLock;
    XKeyEventSender sender;
    ASSERT_TRUE(sender.isConnected());
    auto* peer = window->getPeer();
    ASSERT_NE(peer, nullptr);
    // On X11 the peer's native handle is the window's id, which the sender needs to address focus
    // requests and keys.
    const auto windowId = (std::uintptr_t) peer->getNativeHandle();
    constexpr unsigned long escapeSymbol = 0xff1b;
    bool closed = false;
    // Each try waits up to 5 seconds for the focus and 5 for the pane to close, so five tries end
    // within about 50 seconds. A try without the focus is not a failure, as the next one asks for
    // it again.
    for (int attempt = 0; attempt < 5 && ! closed; ++attempt)
    {
        sender.requestFocus(windowId);
        runUntil([&] { return peer->isFocused(); }, 5000);
        // Fetched again on each try, because the wait for the focus runs the loop, and an Escape
        // from the try before may have closed the pane meanwhile.
        if (auto* shown = frame->getCrop().getCropPane())
            shown->grabKeyboardFocus();
        sender.sendKey(windowId, escapeSymbol, true);
        sender.sendKey(windowId, escapeSymbol, false);
        closed = runUntil([this] { return ! frame->getCrop().isCropPaneOpen(); }, 5000);
    }
    ASSERT_TRUE(closed);
    expectClosed(box, pane);
    EXPECT_EQ(document().source, before.source);
    EXPECT_TRUE(frame->getSourceImage()->isEqualTo(*asOpened));
    EXPECT_TRUE(frame->getCrop().getLastCropRect().isNull());
}

TEST_F(CropRoadTest, ClosingTheFrameWithTheBoxOpenOrItsDisposalPendingLeavesNothingBehind)
{
    enum Moment
    {
        paneOpen,
        disposalPending
    };
    // Each round builds and destroys a complete frame, so the second also shows that the first
    // left nothing that disturbs a new one.
    for (const auto moment : { paneOpen, disposalPending })
    {
        SCOPED_TRACE(moment == paneOpen ? "pane open" : "disposal pending");
        makeFrame();
        open(photo(moment == paneOpen ? "open.jpg" : "pending.jpg", 400, 300));
        clickCrop();
        juce::Component::SafePointer<juce::Component> box(frame->getCrop().getCropCallOutBox()),
            pane(frame->getCrop().getCropPane());
        ASSERT_NE(box.getComponent(), nullptr);
        if (moment == disposalPending)
        {
            // Closed: the box and the pane wait for a later turn of the loop.
            EXPECT_TRUE(box->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
            EXPECT_FALSE(frame->getCrop().isCropPaneOpen());
            EXPECT_NE(box.getComponent(), nullptr);
        }

        // Shutdown comes first, while everything still exists. Then the objects go in the reverse
        // order of their making: the mouse built on the window, the window built on the frame, and
        // the frame.
        frame->prepareForShutdown();
        mouse.reset();
        window.reset();
        frame.reset();
        // A disposal posted earlier is delivered only now, with the frame already gone, so it must
        // not depend on the frame.
        EXPECT_TRUE(testloop::runPostedMessages());
        EXPECT_EQ(box.getComponent(), nullptr);
        EXPECT_EQ(pane.getComponent(), nullptr);
        // A modal component left behind would go on blocking input to the windows of the tests
        // that follow in this process.
        EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), nullptr);
    }
}
