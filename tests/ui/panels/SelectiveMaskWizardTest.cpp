// The selective-mask wizard in a test frame with a real canvas, owned by a
// test effect layer: opening, painting, the panel's controls, the tips, and
// every way out.
#include "ui/panels/SelectiveMaskWizard.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxPropertySet.h"
#include "extras/wizards/SelectiveMaskWizardUI.h"
#include "extras/wizards/SxInfoWizardController.h"
#include "imaging/strokes/SxBrush.h"
#include "layers/Layer.h"
#include "tests/support/CanvasTestSupport.h"
#include "tests/support/MessageLoopWait.h"
#include "tests/support/TemporaryHome.h"
#include "tools/SxBrushLineTool.h"
#include "ui/kit/SxBrushSizeSlider.h"
#include "ui/kit/SxImageButton.h"
#include "ui/kit/SxSlideInComponent.h"
#include "ui/panels/RepaintMaskCallback.h"
#include "ui/panels/SelectiveMaskTipsPages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

namespace selectiveMaskWizardTest
{

// Colours are packed with alpha in the lowest byte, so black with full alpha is 0x000000ff.
constexpr uint32_t opaqueBlack = 0x000000ffu;
constexpr uint32_t opaqueWhite = 0xffffffffu;
// The main settings key for the tips. False means they have been shown, and the wizard stores that
// value once it has offered them.
const char* const tipsKey = "SxInfoWizardControllerShouldOpen_SelectiveMaskTips";

// Black, with a white 200 x 150 square in the middle of 400 x 300.
struct Square
{
    // Covers x 100 to 299 and y 75 to 224, since the right and bottom edges do not belong to it.
    // That is 30000 of the picture's 120000 pixels.
    int left = 100, top = 75, width = 200, height = 150;
    bool contains(int x, int y) const { return x >= left && y >= top && x < left + width && y < top + height; }
};

// The square keeps its position whatever size is asked for, so it is centred only in the default
// 400 by 300.
RasterPtr squarePicture(int width = 400, int height = 300)
{
    auto image = makeRaster(width, height, opaqueBlack);
    const Square square;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (square.contains(x, y))
                image->setPixel(opaqueWhite, x, y);
    return image;
}

// The area that mask and square share, divided by the area that either covers. An exact mask gives
// 1, an empty one 0, and one that selects the whole picture only 30000 / 120000 = 0.25, so
// selecting too much fails as surely as selecting too little. The threshold of 128 suits a result
// mask but not a seed mask, where 128 marks background.
double squareOverlap(const SxImageAlphaByte& mask)
{
    const Square square;
    int both = 0, either = 0;
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
        {
            const bool selected = mask.getValue(x, y) >= 128, inside = square.contains(x, y);
            both += selected && inside;
            either += selected || inside;
        }
    // If neither covers a pixel there is nothing to divide by, and the answer is 0.
    return either == 0 ? 0.0 : (double) both / either;
}

// Counts exact matches. In a seed mask 255 is keep, 128 is remove and 0 is unmarked, so each kind
// can be counted by itself.
int countValue(const SxImageAlphaByte& mask, uint8_t value)
{
    int count = 0;
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            count += mask.getValue(x, y) == value;
    return count;
}

// Builds a stroke like those the wizard stores itself: 30 wide, the brush size it starts with, in
// style 0 for keep or the erasing style for remove.
SxStroke strokeThrough(std::initializer_list<SxPoint> points, bool remove)
{
    SxStroke stroke(SxPointList(points), SxStroke::opaqueWhite, 1.0f);
    stroke.diameter = 30.0f;
    stroke.strokeStyle = remove ? SxStroke::erasingStyle : 0;
    return stroke;
}

// The owner: an effect layer that keeps the applied record in its settings,
// as owners do, and counts how the wizard ended.
class MaskOwnerLayer : public Layer, public SelectiveMaskWizardCallback
{
public:
    void maskApplied(const SelectMaskData& record) override
    {
        ++applied;
        // Kept in a member of the owner, because the tests read it after the wizard has been
        // deleted.
        appliedRecord = record;
        record.saveToPropertySet(storedSettings, "SelectMaskData");
    }
    // A count and not a flag, so that a wizard that ended twice would show as 2.
    void maskCancelled() override { ++cancelled; }

    int applied = 0, cancelled = 0;
    SelectMaskData appliedRecord;
    SxPropertySet storedSettings;
};

// Finds the first tips controller that is not already closing, depth first. Leaving out the
// closing ones lets closeTips() move on, and lets a test treat null as no tips on show.
SxInfoWizardController* findTips(juce::Component& root)
{
    for (auto* child : root.getChildren())
    {
        if (auto* tips = dynamic_cast<SxInfoWizardController*>(child); tips != nullptr && ! tips->isClosing())
            return tips;
        if (auto* found = findTips(*child))
            return found;
    }
    return nullptr;
}

// Holds the frame, window, picture and owner layer for one wizard. The destructor undoes the setup
// in an order that keeps each object alive for as long as another uses it.
struct MaskWizardHost
{
    // The tips stay away unless a test wants them.
    explicit MaskWizardHost(RasterPtr picture = squarePicture(), bool tipsShown = true)
        : source(std::move(picture))
    {
        // Has to be stored before the wizard opens. It is the value left behind by tips already
        // seen, so the wizard does not offer them.
        if (! tipsShown)
            frame.getMainSettings()->setValue(tipsKey, false);
        window = std::make_unique<TestMainWindow>(frame);
        pointers = std::make_unique<CanvasPointers>(*window, 900000, 16);
        // A null source leaves the canvas without an image, while a raster with no size is still
        // set. The test without a source uses both.
        if (source != nullptr)
            canvas().setImage(source.get());
        // At zoom 1 with no offset a view point equals its image point, so the tests can sample a
        // painted canvas at image coordinates.
        canvas().setZoomAndOffsets(1.0f, 0.0f, 0.0f);
        testloop::runPostedMessages();
    }
    ~MaskWizardHost()
    {
        // The tips go first, while the frame they sit in is still there and the loop can still run
        // to delete them.
        closeTips();
        // Null when the wizard has already closed itself. Otherwise deleting the slide-in takes
        // the wizard with it, before the frame, canvas and owner go.
        if (slideIn != nullptr)
            delete slideIn.getComponent();
        frame.setCurrentTool(nullptr);
        // The pointers were built on the window, so they are released before it.
        pointers.reset();
        window.reset();
    }

    GenericAppDocument& canvas() { return frame.getDocument(); }

    SelectiveMaskWizard* open(const SelectMaskData& record = {}, SelectiveMaskWizard* made = nullptr)
    {
        // A caller may pass a wizard of a derived class, as the held-render test does. It must be
        // new and unopened, since the slide-in becomes its owner.
        auto* wizard = made != nullptr ? made : new SelectiveMaskWizard(&owner);
        // Set before open(), which runs the first render and lets messages through while it does.
        // The slide-in can only be looked up afterwards, when the wizard has a parent.
        openWizard = wizard;
        wizard->open(frame.getEffectControlComponent(), source.get(), record);
        slideIn = wizard->findParentComponentOfClass<SxSlideInComponent>();
        return wizard;
    }

    SxInfoWizardController* tips() { return findTips(frame); }
    // A closed tip is deleted on a later turn of the loop: it is waited for,
    // since once the host has gone no turn comes to delete it.
    void closeTips()
    {
        while (auto* shown = tips())
        {
            const juce::Component::SafePointer<SxInfoWizardController> closed(shown);
            // JUCE makes this call on a modal component when the user clicks elsewhere, so the tip
            // closes as it would for an outside click.
            shown->inputAttemptWhenModal();
            testloop::runUntil([&closed] { return closed == nullptr; });
        }
    }

    // Clicks the image point with the current tool, through the window.
    void clickImage(float x, float y)
    {
        const SxPoint view = canvas().imageToViewPoint(SxPoint(x, y, 1.0f));
        pointers->pause(1000);
        pointers->click(0, canvas(), { view.x, view.y });
    }

    // The render at opening counts as the first, so a test waits for 2 to see the one caused by
    // its first change. The null check ends the wait in failure, not in a crash, if the wizard
    // goes meanwhile.
    bool awaitRenders(int count)
    {
        return testloop::runUntil([this, count] { return openWizard != nullptr && openWizard->getRenderCount() >= count; });
    }

    // Waits until the delayed slide-in call is no longer pending. A slide-in that has gone makes
    // this fail when the time is up.
    bool awaitSlidIn()
    {
        return testloop::runUntil([this] { return slideIn != nullptr && ! slideIn->getCalls().slideIn.isPending(); });
    }

    TemporaryHome home;
    BrushTestFrame frame;
    std::unique_ptr<TestMainWindow> window;
    RasterPtr source;
    MaskOwnerLayer owner;
    std::unique_ptr<CanvasPointers> pointers;
    juce::Component::SafePointer<SxSlideInComponent> slideIn;
    juce::Component::SafePointer<SelectiveMaskWizard> openWizard;
};

#define SKIP_WITHOUT_DISPLAY() \
    if (! hasDisplay()) GTEST_SKIP() << "needs an X display"

// An exact comparison, so one tinted pixel is enough to fail. The sizes are compared first, which
// keeps the loop inside both images.
bool sameAsSource(const SxImageRgbaBytes& overlay, const SxImageRgbaBytes& source)
{
    if (overlay.width != source.width || overlay.height != source.height)
        return false;
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < source.width; ++x)
            if (overlay.getPixel(x, y) != source.getPixel(x, y))
                return false;
    return true;
}

//==============================================================================
TEST(SelectiveMaskWizardOpening, ARecordsStrokesBecomeSeedsBeforeTheFirstRender)
{
    SKIP_WITHOUT_DISPLAY();
    MaskWizardHost host(squarePicture(), false);
    SelectMaskData record;
    // Two keep strokes that cross inside the white square, and a remove stroke along the black
    // border at the top and right. Each colour thus has seeds of one kind only.
    record.strokes = { strokeThrough({ { 160, 150 }, { 200, 150 } }, false),
                       strokeThrough({ { 200, 120 }, { 240, 180 } }, false),
                       strokeThrough({ { 30, 30 }, { 370, 30 }, { 370, 270 } }, true) };
    auto* wizard = host.open(record);

    // Exactly 1 as soon as open() returns: it does not come back before the first render is done.
    EXPECT_EQ(wizard->getRenderCount(), 1);
    EXPECT_EQ(wizard->getRecord().strokes.size(), 3u);
    const auto* seeds = wizard->getRender().getSeedMask();
    ASSERT_NE(seeds, nullptr);
    // The strokes are drawn into the seed mask as 255 for keep and 128 for remove.
    EXPECT_EQ(seeds->getValue(160, 150), 255);
    EXPECT_EQ(seeds->getValue(240, 180), 255);
    EXPECT_EQ(seeds->getValue(370, 30), 128);
    ASSERT_NE(wizard->getRender().getResultMask(), nullptr);
    // The strokes touch only part of the square, so an overlap this high shows that the render has
    // spread the selection to its edges.
    EXPECT_GE(squareOverlap(*wizard->getRender().getResultMask()), 0.9);
    // The record passed in had no curves, so these come from the render.
    EXPECT_FALSE(wizard->getRecord().curves.empty());

    // Open in the frame, painting over the canvas with the keep tool current.
    EXPECT_EQ(getBoundsExpression(wizard), "0, 0, 256, parent.height");
    ASSERT_NE(host.slideIn, nullptr);
    EXPECT_EQ(host.slideIn->getName(), "maskSlideinComponent");
    EXPECT_EQ(host.slideIn->getTitlePanel()->getTitle(), "Selective Mask");
    EXPECT_EQ(host.canvas().getPaintCallback(), wizard);
    ASSERT_NE(wizard->getKeepTool(), nullptr);
    EXPECT_EQ(wizard->getKeepTool()->getName(), "brushOnTool");
    EXPECT_EQ(wizard->getRemoveTool()->getName(), "brushOffTool");
    EXPECT_EQ(wizard->getRemoveTool()->getMode(), SxBrushMode::erase);
    EXPECT_EQ(host.frame.currentTool.getComponent(), wizard->getKeepTool());
    EXPECT_EQ(getBoundsExpression(wizard->getKeepTool()), "18, 10, left + 50, top + 27");
    EXPECT_EQ(getBoundsExpression(wizard->getRemoveTool()), "76, 10, left + 50, top + 27");
    // Unlike the source wizard's placement tool, the brush tools are also buttons in the panel and
    // scroll with its content.
    EXPECT_EQ(wizard->getKeepTool()->getParentComponent(), wizard->getPanel()->getScrollingContent());
    EXPECT_TRUE(wizard->getKeepTool()->hideMaskOverlay);
    EXPECT_FALSE(wizard->getKeepTool()->zoomRelativeSize);
    EXPECT_FLOAT_EQ(wizard->getKeepTool()->getSoftness(), 0.2f);
    EXPECT_EQ(wizard->getPanel()->uiCallback, wizard);
    EXPECT_DOUBLE_EQ(wizard->getPanel()->getBrushSizeSlider()->getSlider()->getValue(), 30.0);

    // The tinted overlay shows over the canvas: white inside, away from the
    // strokes, turns blue.
    const auto painted = paintCanvas(host.canvas());
    // (130, 210) is inside the square but clear of both keep strokes, so its colour is the tint
    // alone, with no stroke drawn on it.
    const auto inside = painted.getPixelAt(130, 210);
    EXPECT_NEAR(inside.getRed(), 90, 3);
    EXPECT_NEAR(inside.getBlue(), 255, 3);
    // Black outside the square must stay black. Any blue here would mean that the selection had
    // leaked.
    EXPECT_EQ(painted.getPixelAt(20, 280).getBlue(), 0);
}

TEST(SelectiveMaskWizardOpening, AnEmptyRecordRendersAnEmptySelection)
{
    SKIP_WITHOUT_DISPLAY();
    MaskWizardHost host(squarePicture(), false);
    auto* wizard = host.open();
    // With no strokes the render still runs. It gives a mask of zeros and no curves, where one
    // might expect no mask at all.
    EXPECT_EQ(wizard->getRenderCount(), 1);
    ASSERT_NE(wizard->getRender().getResultMask(), nullptr);
    EXPECT_EQ(countValue(*wizard->getRender().getResultMask(), 0), 400 * 300);
    EXPECT_TRUE(wizard->getRecord().curves.empty());
    ASSERT_NE(wizard->getRender().getOverlay(), nullptr);
    // With nothing selected the overlay is the picture itself, pixel for pixel.
    EXPECT_TRUE(sameAsSource(*wizard->getRender().getOverlay(), *host.source));
    // The seeds and both brushes are ready for painting.
    ASSERT_NE(wizard->getRender().getSeedMask(), nullptr);
    EXPECT_EQ(countValue(*wizard->getRender().getSeedMask(), 0), 400 * 300);
    ASSERT_NE(wizard->getRender().getSeedBrush(), nullptr);
    EXPECT_FLOAT_EQ(wizard->getRender().getSeedBrush()->diameter, 30.0f);
}

TEST(SelectiveMaskWizardOpening, WithoutASourceNothingRendersOrPaints)
{
    SKIP_WITHOUT_DISPLAY();
    // A missing source can be a null pointer or a raster with no size, and the wizard must treat
    // both alike.
    for (bool emptySource : { false, true })
    {
        MaskWizardHost host(emptySource ? RasterPtr(new SxImageRgbaBytes()) : RasterPtr(), false);
        auto* wizard = host.open();
        EXPECT_EQ(wizard->getRenderCount(), 0);
        // The painting calls are made directly, as a tool would make them, because they must cope
        // with there being no seed mask to draw into.
        wizard->drawLineSegment(wizard->getKeepTool(), { 10, 10 }, { 10, 10 }, nullptr, false);
        wizard->strokeCompleted(wizard->getKeepTool(), { { 10, 10 } });
        juce::TextButton randomize("randomizeButton"), reset("resetButton");
        wizard->controlChanged(&randomize);
        wizard->controlChanged(&reset);
        EXPECT_TRUE(wizard->getRecord().strokes.empty());
        EXPECT_EQ(wizard->getRender().getSeedMask(), nullptr);
        // No render may be left scheduled either, or it would run later without a picture.
        EXPECT_FALSE(wizard->isTimerRunning(SelectiveMaskWizard::renderTimer));
        (void) paintCanvas(host.canvas());
    }
}

TEST(SelectiveMaskWizardOpening, TheTipsAreOfferedOnceAfterTheFirstRender)
{
    SKIP_WITHOUT_DISPLAY();
    MaskWizardHost host;
    auto* wizard = host.open();
    // The tips come from a timer after the first render, so they are not there yet when open()
    // returns.
    ASSERT_TRUE(testloop::runUntil([&host] { return host.tips() != nullptr; }));
    auto* tips = host.tips();
    EXPECT_EQ(tips->getNumPages(), 3);
    // The fallback is true, so reading false proves that the value was really stored.
    EXPECT_FALSE(host.frame.getMainSettings()->getBoolValue(tipsKey, true));
    EXPECT_FALSE(wizard->isTimerRunning(SelectiveMaskWizard::tipsTimer));
    host.closeTips();

    // A second offer finds the key false and shows nothing.
    wizard->showTips(false);
    ASSERT_TRUE(testloop::runPostedMessages());
    EXPECT_EQ(host.tips(), nullptr);
}

TEST(SelectiveMaskWizardOpening, TheTipsTableFindsItsThreePagesByExactName)
{
    for (int i = 0; i < SelectiveMaskTipsPages::count; ++i)
    {
        const auto name = SelectiveMaskTipsPages::getShownPageName(i);
        // Indexes start at 0 and page names at 01, so index 2 is page 03.
        EXPECT_EQ(name, "SelectiveMask_WizardPage_0" + juce::String(i + 1));
        const void* data = nullptr;
        int numBytes = 0;
        ASSERT_TRUE(getTipsPageResource(name, data, numBytes)) << name;
        EXPECT_GT(numBytes, 0);
        RasterPtr image(loadTipsPageImage(name));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->width, 1360);
        MaskPtr mask(loadTipsPageMask(name));
        ASSERT_NE(mask, nullptr);
        uint8_t rgba[4] = {};
        image->getPixelBytes(rgba, 100, 100);
        // Byte 0 is alpha and the colour is in bytes 1 to 3. The mask is their mean, so a pixel of
        // 90, 120 and 150 gives 120, and the tolerance of 1 covers rounding.
        EXPECT_NEAR(mask->getValue(100, 100), (rgba[1] + rgba[2] + rgba[3]) / 3, 1);
        auto* cached = getCachedTipsPageImage(name);
        EXPECT_NE(cached, nullptr);
        // The same pointer on a second request shows that the image was kept and not loaded again.
        EXPECT_EQ(getCachedTipsPageImage(name), cached);
        EXPECT_EQ(getCachedTipsPageMask(name), getCachedTipsPageMask(name));
    }
    // An index past the last page gives an empty name, which the lookups below refuse.
    EXPECT_EQ(SelectiveMaskTipsPages::getShownPageName(3), juce::String());

    struct FileCase
    {
        const char* fileName;
        bool found;
    };
    for (const auto& c : { FileCase { "SelectiveMask_WizardPage_02.jpg", true },
                           FileCase { "SelectiveMask WizardPage 03.tips.jpg", false },
                           FileCase { "SelectiveMask WizardPage.03.jpg", true },
                           FileCase { "Selective-Mask_WizardPage_01", true },
                           FileCase { "selectivemask_wizardpage_01.jpg", false },
                           FileCase { "", false } })
    {
        // A file name is turned into a page name and then looked up exactly. The extension goes,
        // spaces and dots become underscores and hyphens are dropped, so "SelectiveMask
        // WizardPage.03.jpg" finds page 03. Case is kept, so an all lower case name finds nothing.
        const auto block = getTipsPageResourceForFile(c.fileName);
        EXPECT_EQ(block.has_value(), c.found) << c.fileName;
    }
    // Only the last extension is removed. The inner dot becomes an underscore, and the leftover
    // "_tips" is why this name has no page.
    EXPECT_EQ(tipsPageNameForFile("SelectiveMask WizardPage 03.tips.jpg"), "SelectiveMask_WizardPage_03_tips");

    // Both outputs start with junk, so the checks below show that a failed lookup resets them and
    // does not just leave them alone. The pointer is compared but not read through.
    const void* data = reinterpret_cast<const void*>(1);
    int numBytes = 1;
    // An empty name, a name in the wrong case, the page after the last one, and a name that is not
    // a tips page.
    for (const char* name : { "", "selectivemask_wizardpage_01", "SelectiveMask_WizardPage_04", "icon_Mtab_info" })
    {
        EXPECT_FALSE(getTipsPageResource(name, data, numBytes)) << name;
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(numBytes, 0);
        RasterPtr image(loadTipsPageImage(name));
        EXPECT_EQ(image, nullptr);
        EXPECT_EQ(getCachedTipsPageMask(name), nullptr);
    }
}

TEST(SelectiveMaskWizardOpening, AMaskRepaintPostedFromAWorkerReachesTheCanvasLater)
{
    SKIP_WITHOUT_DISPLAY();
    MaskWizardHost host(squarePicture(), false);
    // Painted whenever the canvas under it is, so its count stands for repaints of the canvas.
    struct PaintCounter : juce::Component
    {
        void paint(juce::Graphics&) override { ++paints; }
        int paints = 0;
    } counter;
    // Lets the mouse through to the canvas.
    counter.setInterceptsMouseClicks(false, false);
    host.canvas().addAndMakeVisible(counter);
    counter.setBounds(host.canvas().getLocalBounds());
    ASSERT_TRUE(testloop::runUntil([&counter] { return counter.paints > 0; }));

    const int paintsBefore = counter.paints;
    std::thread worker([] { RepaintMaskCallback::postRepaint(); });
    // After the join the message has certainly been posted. An unchanged count then means that it
    // is waiting for the loop and has not been lost or painted on the worker.
    worker.join();
    EXPECT_EQ(counter.paints, paintsBefore);
    EXPECT_TRUE(testloop::runUntil([&counter, paintsBefore] { return counter.paints > paintsBefore; }));
    host.canvas().removeChildComponent(&counter);
}

//==============================================================================
TEST(SelectiveMaskWizardPainting, AClickStoresADotMarksOneDabAndRendersSoonAfter)
{
    SKIP_WITHOUT_DISPLAY();
    MaskWizardHost host(squarePicture(), false);
    auto* wizard = host.open();
    ASSERT_TRUE(host.awaitSlidIn());

    host.clickImage(200.0f, 150.0f);
    ASSERT_EQ(wizard->getRecord().strokes.size(), 1u);
    const auto& stroke = wizard->getRecord().strokes.front();
    // A click without a drag is stored as a stroke with one point.
    ASSERT_EQ(stroke.points.size(), 1u);
    EXPECT_NEAR(stroke.points[0].x, 200.0f, 1.0f);
    EXPECT_NEAR(stroke.points[0].y, 150.0f, 1.0f);
    EXPECT_FLOAT_EQ(stroke.diameter, 30.0f);
    EXPECT_EQ(stroke.strokeStyle, 0);
    EXPECT_EQ(stroke.colour, 0xffffffffu);
    EXPECT_FLOAT_EQ(stroke.opacity, 1.0f);
    EXPECT_FALSE(wizard->isPainting());

    // One dab: keep seeds around the click and nowhere else.
    const auto& seeds = *wizard->getRender().getSeedMask();
    EXPECT_EQ(seeds.getValue(200, 150), 255);
    // A full disc 30 across covers about 707 pixels. The limits of 400 and 1000 leave room for the
    // soft edge, and fail if the dab is missing or far too large.
    const int kept = countValue(seeds, 255);
    EXPECT_GT(kept, 400);
    EXPECT_LT(kept, 1000);
    for (int y = 0; y < seeds.height; ++y)
        for (int x = 0; x < seeds.width; ++x)
        {
            if (seeds.getValue(x, y) == 255)
            {
                // The radius of 15 plus two pixels for the edge and for the rounding of the click
                // position.
                ASSERT_LE(std::hypot(x - 200.0, y - 150.0), 17.0) << x << ", " << y;
            }
        }

    // The render waits its 100 ms.
    EXPECT_EQ(wizard->getRenderCount(), 1);
    EXPECT_TRUE(wizard->isTimerRunning(SelectiveMaskWizard::renderTimer));
    ASSERT_TRUE(host.awaitRenders(2));
}

TEST(SelectiveMaskWizardPainting, RemoveOverKeepMarksBackgroundAtOnce)
{
    SKIP_WITHOUT_DISPLAY();
    MaskWizardHost host(squarePicture(), false);
    auto* wizard = host.open();
    ASSERT_TRUE(host.awaitSlidIn());

    host.clickImage(200.0f, 150.0f);
    host.frame.setCurrentTool(wizard->getRemoveTool());
    host.clickImage(200.0f, 150.0f);
    // Read before any wait for a render: the seeds change as the stroke is painted.
    const auto& seeds = *wizard->getRender().getSeedMask();
    // The later stroke wins, and the same pixel goes from 255 to 128. It is marked as background
    // and not just cleared to 0.
    EXPECT_EQ(seeds.getValue(200, 150), 128);
    ASSERT_EQ(wizard->getRecord().strokes.size(), 2u);
    EXPECT_EQ(wizard->getRecord().strokes[1].strokeStyle, SxStroke::erasingStyle);
    // The preview shows the remove colour there.
    ASSERT_NE(wizard->getRender().getSeedPreview(), nullptr);
    uint8_t rgba[4] = {};
    wizard->getRender().getSeedPreview()->getPixelBytes(rgba, 200, 150);
    // The remove colour has more red than green.
    EXPECT_GT(rgba[1], rgba[2]);
    ASSERT_TRUE(host.awaitRenders(2));
}

TEST(SelectiveMaskWizardPainting, TheBrushSliderResizesBothBrushesButNotStoredStrokes)
{
    SKIP_WITHOUT_DISPLAY();
    MaskWizardHost host(squarePicture(), false);
    auto* wizard = host.open();
    ASSERT_TRUE(host.awaitSlidIn());
    host.clickImage(200.0f, 150.0f);

    // The synchronous notification calls the listeners before setValue() returns, so the new sizes
    // can be read on the next line.
    wizard->getPanel()->getBrushSizeSlider()->getSlider()->setValue(80.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ(wizard->getBrushSize(), 80.0f);
    // The wizard, the seed brush, the display brush and both tools each hold a size, and all must
    // agree. If one lagged behind, the stroke shown, the seeds marked and the diameter stored
    // would no longer match.
    EXPECT_FLOAT_EQ(wizard->getRender().getSeedBrush()->diameter, 80.0f);
    EXPECT_FLOAT_EQ(wizard->getRender().getDisplayBrush()->diameter, 80.0f);
    EXPECT_FLOAT_EQ(wizard->getKeepTool()->getBrushSize(), 80.0f);
    EXPECT_FLOAT_EQ(wizard->getRemoveTool()->getBrushSize(), 80.0f);
    // A stored stroke keeps the diameter it was painted with, because reopening the record draws
    // its seeds again from that value.
    EXPECT_FLOAT_EQ(wizard->getRecord().strokes.front().diameter, 30.0f);

    host.clickImage(100.0f, 100.0f);
    ASSERT_EQ(wizard->getRecord().strokes.size(), 2u);
    EXPECT_FLOAT_EQ(wizard->getRecord().strokes.back().diameter, 80.0f);
}

//==============================================================================
TEST(SelectiveMaskWizardControls, ResetClearsStrokesSeedsAndResult)
{
    SKIP_WITHOUT_DISPLAY();
    MaskWizardHost host(squarePicture(), false);
    SelectMaskData record;
    record.strokes = { strokeThrough({ { 200, 150 } }, false), strokeThrough({ { 30, 30 }, { 370, 270 } }, true) };
    auto* wizard = host.open(record);
    // Starts from a good selection, so that the zeros checked below are the work of the reset.
    ASSERT_GE(squareOverlap(*wizard->getRender().getResultMask()), 0.9);

    wizard->getPanel()->getResetButton()->triggerClick();
    // The click is posted, so the reset runs only when the messages are delivered.
    ASSERT_TRUE(testloop::runPostedMessages());
    EXPECT_TRUE(wizard->getRecord().strokes.empty());
    EXPECT_EQ(countValue(*wizard->getRender().getSeedMask(), 0), 400 * 300);
    // The result mask is cleared by the reset itself, without waiting for a render.
    EXPECT_EQ(countValue(*wizard->getRender().getResultMask(), 0), 400 * 300);
    EXPECT_TRUE(sameAsSource(*wizard->getRender().getOverlay(), *host.source));
    // The segmentation state is dropped too, so the next render cannot carry on from the strokes
    // that were cleared.
    EXPECT_FALSE(wizard->getRender().isGrabCutInitialised());
    // The curves stay until the next render.
    EXPECT_FALSE(wizard->getRecord().curves.empty());
    const auto painted = paintCanvas(host.canvas());
    // The middle of the square is plain white again, so the canvas shows neither tint nor stroke.
    EXPECT_EQ(painted.getPixelAt(200, 150), juce::Colours::white);
}

TEST(SelectiveMaskWizardControls, RandomiseMarksTheBlackPixelsKeepAndRenders)
{
    SKIP_WITHOUT_DISPLAY();
    MaskWizardHost host(squarePicture(), false);
    auto* wizard = host.open();
    // Leaves a stroke and a dab in the white square, which the button must then replace.
    host.clickImage(200.0f, 150.0f);

    juce::TextButton randomize("randomizeButton");
    wizard->controlChanged(&randomize);
    EXPECT_TRUE(wizard->getRecord().strokes.empty());
    const auto& seeds = *wizard->getRender().getSeedMask();
    const Square square;
    for (int y = 0; y < seeds.height; ++y)
        for (int x = 0; x < seeds.width; ++x)
            ASSERT_EQ(seeds.getValue(x, y), square.contains(x, y) ? 0 : 255) << x << ", " << y;
    EXPECT_TRUE(wizard->getRender().areSeedsPresent());
    ASSERT_TRUE(host.awaitRenders(2));
}

TEST(SelectiveMaskWizardControls, ForeignControlsChangeNothing)
{
    SKIP_WITHOUT_DISPLAY();
    MaskWizardHost host(squarePicture(), false);
    auto* wizard = host.open();
    host.clickImage(200.0f, 150.0f);
    // Waits for the render that the click caused. With the timer idle from here on, one found
    // running at the end could only come from these controls.
    ASSERT_TRUE(host.awaitRenders(2));
    ASSERT_FALSE(wizard->isTimerRunning(SelectiveMaskWizard::renderTimer));
    const int kept = countValue(*wizard->getRender().getSeedMask(), 255);
    const int selected = countValue(*wizard->getRender().getResultMask(), 255);

    // Each name goes through all three ways in which a control can report to the wizard, and none
    // may act on it.
    for (const char* name : { "paperFadeColorPicker", "seedSlider", "resetWizardButton", "somethingElse" })
    {
        juce::TextButton control(name);
        wizard->controlChanged(&control);
        wizard->uiControlChanged(&control);
        wizard->buttonClicked(&control);
    }
    ASSERT_TRUE(testloop::runPostedMessages());
    EXPECT_EQ(wizard->getRecord().strokes.size(), 1u);
    EXPECT_EQ(countValue(*wizard->getRender().getSeedMask(), 255), kept);
    EXPECT_EQ(countValue(*wizard->getRender().getResultMask(), 255), selected);
    EXPECT_FALSE(wizard->isTimerRunning(SelectiveMaskWizard::renderTimer));
    EXPECT_EQ(wizard->getRenderCount(), 2);
    EXPECT_EQ(host.tips(), nullptr);
}

TEST(SelectiveMaskWizardControls, TheInfoButtonOpensTheTipsEvenWhenSeen)
{
    SKIP_WITHOUT_DISPLAY();
    // The tips are stored as seen, so they stay away at opening and only the button can bring them
    // up.
    MaskWizardHost host(squarePicture(), false);
    auto* wizard = host.open();
    ASSERT_TRUE(host.awaitSlidIn());
    EXPECT_EQ(host.tips(), nullptr);
    wizard->getPanel()->getInfoButton()->triggerClick();
    ASSERT_TRUE(testloop::runUntil([&host] { return host.tips() != nullptr; }));
    EXPECT_EQ(host.tips()->getNumPages(), 3);
}

//==============================================================================
// Holds its seed rebuild on the worker until the message thread, inside the
// render's modal loop, has run the test's calls, so that the test can fire
// the wizard's timers while that render runs.
class HeldRenderWizard : public SelectiveMaskWizard
{
public:
    using SelectiveMaskWizard::SelectiveMaskWizard;
    // Runs on the render's worker. It queues the test's calls for the message thread and waits, so
    // the render cannot finish before they have run. This works because the message thread goes on
    // dispatching while it waits for the render.
    void buildSeedMask() override
    {
        juce::MessageManager::callAsync([this]
        {
            whileHeld();
            release.signal();
        });
        // Gives up after 20 seconds, so that a message thread that does not dispatch makes the
        // test fail and not hang.
        release.wait(20000);
        SelectiveMaskWizard::buildSeedMask();
    }
    // Must be set before the wizard is opened, since the first render already calls it and an
    // empty function would throw.
    std::function<void()> whileHeld;
    juce::WaitableEvent release;
};

TEST(SelectiveMaskWizardOpening, TimersThatFireDuringARenderWaitForItsEnd)
{
    SKIP_WITHOUT_DISPLAY();
    MaskWizardHost host;
    auto* wizard = new HeldRenderWizard(&host.owner);
    juce::Component::SafePointer<SelectiveMaskWizard> safe(wizard);
    // The starting values are the ones that fail the checks, so a field that was never filled in
    // cannot pass for a good result.
    struct Seen
    {
        bool ran = false, rendering = false, rearmed = false, tipsRearmed = false, tipsShown = true;
        int renders = -1;
    } seen;
    wizard->whileHeld = [&]
    {
        seen.ran = true;
        seen.rendering = wizard->isRendering();
        // Calls the timer's handler directly, as if it had fired in the middle of the render. The
        // wizard must not start a second render inside the first.
        wizard->timerCallback(SelectiveMaskWizard::renderTimer);
        wizard->timerCallback(SelectiveMaskWizard::tipsTimer);
        seen.renders = wizard->getRenderCount();
        seen.rearmed = wizard->isTimerRunning(SelectiveMaskWizard::renderTimer);
        seen.tipsRearmed = wizard->isTimerRunning(SelectiveMaskWizard::tipsTimer);
        seen.tipsShown = host.tips() != nullptr;
    };
    // open() returns after the held render has ended, so all of seen has been filled in by the
    // next line.
    host.open({}, wizard);

    ASSERT_TRUE(seen.ran);
    EXPECT_TRUE(seen.rendering);
    // Read inside the render: 0 means that the first had not finished and no nested one had
    // completed.
    EXPECT_EQ(seen.renders, 0);
    // The call that came too early is not lost. Its timer is started again, to try once the render
    // is over.
    EXPECT_TRUE(seen.rearmed);
    EXPECT_TRUE(seen.tipsRearmed);
    EXPECT_FALSE(seen.tipsShown);
    EXPECT_EQ(wizard->getRenderCount(), 1);
    // The render that came due runs after, and then the tips.
    ASSERT_TRUE(host.awaitRenders(2));
    ASSERT_TRUE(testloop::runUntil([&host] { return host.tips() != nullptr; }));
    EXPECT_NE(safe, nullptr);
}

//==============================================================================
void clickOutside(juce::Component& window, juce::Component& frame)
{
    auto* peer = window.getPeer();
    ASSERT_NE(peer, nullptr);
    // Converted from the frame's coordinates to the window's, which the peer expects. The point is
    // far to the right of the 256 wide wizard.
    const auto at = window.getLocalPoint(&frame, juce::Point<float>(900.0f, 20.0f));
    const auto time = juce::Time::currentTimeMillis();
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys(),
                           juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
    // The button goes down only here. The events before and after it have no button set, which is
    // how JUCE sees one complete click.
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at,
                           juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier),
                           juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                           time + 16);
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys(),
                           juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                           time + 32);
}

TEST(SelectiveMaskWizardEndings, ApplyHandsOverCopiesOfTheStrokesAndCurves)
{
    SKIP_WITHOUT_DISPLAY();
    MaskWizardHost host(squarePicture(), false);
    SelectMaskData record;
    record.strokes = { strokeThrough({ { 200, 150 } }, false), strokeThrough({ { 30, 30 }, { 370, 270 } }, true) };
    auto* wizard = host.open(record);
    ASSERT_TRUE(host.awaitSlidIn());
    // A stroke just before Apply is rendered before the record is handed over.
    host.clickImage(240.0f, 180.0f);
    // Copied now, because the wizard and its record are deleted before the count is compared.
    const size_t strokeCount = wizard->getRecord().strokes.size();
    ASSERT_EQ(strokeCount, 3u);

    host.slideIn->getCloseButton()->triggerClick();
    ASSERT_TRUE(testloop::runUntil([&host] { return host.slideIn == nullptr; }));
    EXPECT_EQ(host.openWizard, nullptr);
    EXPECT_EQ(host.owner.applied, 1);
    EXPECT_EQ(host.owner.cancelled, 0);
    ASSERT_EQ(host.owner.appliedRecord.strokes.size(), strokeCount);
    // Index 2 is the click, stored after the two strokes that came with the record.
    EXPECT_NEAR(host.owner.appliedRecord.strokes[2].points[0].x, 240.0f, 1.0f);
    EXPECT_FALSE(host.owner.appliedRecord.curves.empty());
    EXPECT_TRUE(host.owner.storedSettings.containsKey("SelectMaskData"));
    EXPECT_EQ(host.canvas().getPaintCallback(), nullptr);
    EXPECT_EQ(host.frame.currentTool.getComponent(), nullptr);
    EXPECT_EQ(host.canvas().getCurrentTool(), nullptr);
}

TEST(SelectiveMaskWizardEndings, AnOutsideClickAndEscapeCancelOnce)
{
    SKIP_WITHOUT_DISPLAY();
    for (bool escape : { false, true })
    {
        MaskWizardHost host(squarePicture(), false);
        auto* wizard = host.open();
        ASSERT_TRUE(host.awaitSlidIn());
        host.clickImage(200.0f, 150.0f);
        // The pending render is finished first, so the cancel meets a wizard that has a stroke and
        // a result to throw away.
        ASSERT_TRUE(host.awaitRenders(2));

        if (escape)
        {
            // Through the window, as the keyboard delivers it; the wizard
            // takes the focus back in the same turn, in case another test
            // program's window took it meanwhile.
            ASSERT_NE(host.window->getPeer(), nullptr);
            wizard->grabKeyboardFocus();
            EXPECT_TRUE(host.window->getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::escapeKey)));
            // A second Escape while it slides out changes nothing.
            EXPECT_TRUE(wizard->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
        }
        else
            clickOutside(*host.window, host.frame);

        ASSERT_TRUE(testloop::runUntil([&host] { return host.slideIn == nullptr; })) << escape;
        EXPECT_EQ(host.openWizard, nullptr);
        // Exactly one cancel, even though the Escape case sends the key twice, and no record
        // handed over in spite of the stroke painted.
        EXPECT_EQ(host.owner.cancelled, 1);
        EXPECT_EQ(host.owner.applied, 0);
        EXPECT_EQ(host.canvas().getPaintCallback(), nullptr);
        EXPECT_EQ(host.frame.currentTool.getComponent(), nullptr);
        EXPECT_EQ(host.canvas().getCurrentTool(), nullptr);
    }
}
} // namespace selectiveMaskWizardTest
