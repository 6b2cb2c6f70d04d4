// The source wizard in a test frame with a real canvas: opening from a layer
// row, the image well, the fitted overlay, dragging it, and every way out.
#include "ui/panels/SelectSourceWizard.h"

#include "app/RepaintDocumentCallback.h"
#include "core/SxImageRgbaBytes.h"
#include "layers/Layer.h"
#include "tests/support/CanvasTestSupport.h"
#include "tests/support/MessageLoopWait.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/UniqueTemporaryFolder.h"
#include "tools/SxPanTool.h"
#include "tools/SxPlacementTool.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxImageButton.h"
#include "ui/kit/SxPanelComponent.h"
#include "ui/kit/SxSlideInComponent.h"
#include "ui/kit/SxThreeImageButton.h"
#include "ui/panels/LayerItem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// The under colour fills the working image and the source colour on the next line fills the loaded
// picture. They differ in all three channels, so a sampled pixel tells whether the overlay covered
// it.
constexpr juce::uint8 underRed = 40, underGreen = 80, underBlue = 120;
constexpr juce::uint8 sourceRed = 200, sourceGreen = 160, sourceBlue = 100;

// A layers-mode frame (switchable) that records region renders and then
// lets its own render run.
class SourceWizardTestFrame : public BrushTestFrame
{
public:
    // One renderRegion call. The drag test reads these in order to tell the quick renders of a
    // moving pointer from the full render of its release.
    struct Render
    {
        SxRect rect;
        bool quick;
    };

    bool usesLayersPanel() const override { return layersMode; }
    void renderRegion(const SxRect& rect, bool quick) override
    {
        // Recorded before the real render runs, so the list keeps the order of the requests
        // whatever the render does in turn.
        renders.push_back({ rect, quick });
        GenericAppComponent::renderRegion(rect, quick);
    }
    // The frame's own tool handling, for keys that travel through it.
    void setCurrentTool(SxTool* tool) override
    {
        // The nudge test sets the flag before it opens the wizard, so that GenericAppComponent
        // handles the request and getTools() can report the tool. The other tests leave it off and
        // read toolRequests and currentTool.
        if (framesOwnToolHandling)
            GenericAppComponent::setCurrentTool(tool);
        else
            BrushTestFrame::setCurrentTool(tool);
    }

    bool layersMode = true;
    bool framesOwnToolHandling = false;
    std::vector<Render> renders;
};

// Counts showInfoPanel calls by their argument.
class RecordingWizard : public SelectSourceWizard
{
public:
    using SelectSourceWizard::SelectSourceWizard;
    // The base method is not called, so the calls are recorded and no info panel is put up by
    // them.
    void showInfoPanel(bool shouldShow) override { infoCalls.push_back(shouldShow); }
    std::vector<bool> infoCalls;
};

// A layer row that counts the image changes it hears of, into a counter
// that outlives it.
class RecordingRow : public LayerItem
{
public:
    RecordingRow(Layer* layer, int& counter) : LayerItem(layer), changes(counter) {}
    // The base method is not called: the row counts the call and does none of LayerItem's own work
    // for it.
    void sourceImageChanged(SelectSourceWizard*) override { ++changes; }
    int& changes;
};

class SourceLayer : public Layer
{
public:
    // The flag has to be set before a row is built for the layer. In layers mode buildRow() then
    // gives the row its srcImageButton.
    SourceLayer() { wantsSourceImageButton = true; }
};

// Searches depth first and tests a child before that child's own descendants, so the first match
// in tree order wins. The root's own name is not tested, and null means no match.
juce::Component* findNamed(juce::Component& root, const juce::String& name)
{
    for (auto* child : root.getChildren())
    {
        if (child->getName() == name)
            return child;
        if (auto* found = findNamed(*child, name))
            return found;
    }
    return nullptr;
}

// Holds the frame, window, working image and temporary folders that one wizard needs, and takes
// the wizard down in a fixed order at the end. A test opens the wizard through open(), or passes
// one that was opened elsewhere to adopt().
struct WizardHost
{
    explicit WizardHost(int workingWidth = 1000, int workingHeight = 1501)
    {
        window = std::make_unique<TestMainWindow>(frame);
        working = makeRaster(workingWidth, workingHeight, packColour(underRed, underGreen, underBlue, 255));
        frame.workingImageForTests = working.get();
        canvas().setImage(working.get());
        // At zoom 0.5 with no offset, image point (x, y) shows at view point (x / 2, y / 2). The
        // fixed sample points in the tests rely on this: image (500, 750) is view (250, 375).
        canvas().setZoomAndOffsets(0.5f, 0.0f, 0.0f);
        // Delivers what the setup posted, so that it does not arrive in the middle of a test.
        testloop::runPostedMessages();
    }
    ~WizardHost()
    {
        // A wizard that closed itself took its slide-in along, and the safe pointer is then null.
        // Otherwise the slide-in is deleted here, and the wizard with it, while the frame and
        // canvas they refer to still exist.
        if (slideIn != nullptr)
            delete slideIn.getComponent();
        frame.setCurrentTool(nullptr);
        // The window was built on the frame, so it goes before the frame member is destroyed.
        window.reset();
    }

    GenericAppDocument& canvas() { return frame.getDocument(); }

    RecordingWizard* open(SelectSourceDelegate* delegate = nullptr)
    {
        // Nothing here deletes the wizard directly. Once open() has placed it in a slide-in, it
        // lives and dies with that slide-in.
        auto* wizard = new RecordingWizard(delegate);
        wizard->open(frame.getEffectControlComponent(), nullptr);
        adopt(wizard);
        return wizard;
    }
    void adopt(SelectSourceWizard* wizard)
    {
        openWizard = wizard;
        // The slide-in is found by walking up the parents, so the wizard must already be open when
        // this runs.
        slideIn = wizard->findParentComponentOfClass<SxSlideInComponent>();
    }

    juce::File writePng(int width, int height)
    {
        juce::Image picture(juce::Image::ARGB, width, height, false);
        picture.clear(picture.getBounds(), juce::Colour(sourceRed, sourceGreen, sourceBlue));
        // The size is part of the name, so pictures of different sizes can share the folder: 40 by
        // 20 becomes source40x20.png.
        auto file = folder.getFolder().getChildFile("source" + juce::String(width) + "x" + juce::String(height) + ".png");
        juce::FileOutputStream out(file);
        // The stream is a local, so its buffered bytes are flushed when it is destroyed on return,
        // before the caller can load the file.
        juce::PNGImageFormat().writeImageToStream(picture, out);
        return file;
    }

    // Members are built in this order and destroyed in reverse, so the temporary home is there
    // before the frame is made and outlasts it.
    TemporaryHome home;
    UniqueTemporaryFolder folder;
    SourceWizardTestFrame frame;
    std::unique_ptr<TestMainWindow> window;
    RasterPtr working;
    // Both pointers turn null when their component is deleted. The closing tests wait on that to
    // know that the wizard is really gone.
    juce::Component::SafePointer<SxSlideInComponent> slideIn;
    juce::Component::SafePointer<SelectSourceWizard> openWizard;
};

// GTEST_SKIP returns from the function it stands in, so this belongs in the test body itself,
// ahead of the host that creates a window.
#define SKIP_WITHOUT_DISPLAY() \
    if (! hasDisplay()) GTEST_SKIP() << "needs an X display"

// A tolerance of 2 allows for rounding in the blend. It is still far below the smallest gap
// between a covered and an uncovered pixel, which is blue at 105 against 120.
void expectPixel(const juce::Image& picture, int x, int y, int r, int g, int b, const char* what)
{
    const auto c = picture.getPixelAt(x, y);
    EXPECT_NEAR(c.getRed(), r, 2) << what;
    EXPECT_NEAR(c.getGreen(), g, 2) << what;
    EXPECT_NEAR(c.getBlue(), b, 2) << what;
}

// The expected channel value for a source drawn at 0.75 over an opaque image. Red gives 0.25 * 40
// + 0.75 * 200 = 160, green 140 and blue 105.
int mixed(int under, int over) { return (int) std::lround(0.25 * under + 0.75 * over); }

// A peer press and release on the frame, outside the slide-in and the canvas.
void clickOutside(juce::Component& window, juce::Component& frame)
{
    auto* peer = window.getPeer();
    // A fatal assertion leaves only this helper. The calling test goes on and then fails when its
    // wait for the slide-in runs out.
    ASSERT_NE(peer, nullptr);
    // The point is given in the frame's coordinates, but the peer takes the window's. An x of 900
    // is well to the right of the wizard, which is 256 wide.
    const auto at = window.getLocalPoint(&frame, juce::Point<float>(900.0f, 20.0f));
    const auto time = juce::Time::currentTimeMillis();
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys(),
                           juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
    // JUCE works out presses and releases from the change of button state between events. The
    // event before this one has no button down and so makes this one a press, and the one after it
    // ends the press.
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at,
                           juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier),
                           juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                           time + 16);
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys(),
                           juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                           time + 32);
}
} // namespace

//==============================================================================
TEST(SelectSourceWizardOpening, SlidesInWithTheWellAndMakesItsToolCurrent)
{
    SKIP_WITHOUT_DISPLAY();
    WizardHost host;
    // Taken before the wizard opens, as the reference that shows an empty wizard draws nothing on
    // the canvas.
    const auto before = paintCanvas(host.canvas());
    auto* wizard = host.open();

    EXPECT_EQ(getBoundsExpression(wizard), "0, 0, 256, parent.height");
    ASSERT_NE(host.slideIn, nullptr);
    EXPECT_EQ(host.slideIn->getName(), "maskSlideinComponent");
    ASSERT_NE(host.slideIn->getTitlePanel(), nullptr);
    EXPECT_EQ(host.slideIn->getTitlePanel()->getTitle(), "Source Wizard");
    // The slide-in's close button is the one captioned Apply, which is why the closing test
    // applies by triggering getCloseButton().
    auto* apply = dynamic_cast<SxThreeImageButton*>(host.slideIn->getCloseButton());
    ASSERT_NE(apply, nullptr);
    ASSERT_NE(apply->getCaptionLabel(), nullptr);
    EXPECT_EQ(apply->getCaptionLabel()->getText(), "Apply");

    auto* well = dynamic_cast<SxCustomImageComponent*>(findNamed(*wizard, "customImageComponent"));
    ASSERT_NE(well, nullptr);
    EXPECT_EQ(well->captionLabel->getText(), "Source Image");
    auto* label = dynamic_cast<juce::Label*>(findNamed(*wizard, "imageLabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getText(), "Load Custom Image");

    auto* tool = wizard->getPlacementTool();
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->getName(), "placementTool");
    // The frame and the canvas each keep a current tool, and both must name the wizard's tool.
    EXPECT_EQ(host.frame.currentTool.getComponent(), tool);
    EXPECT_EQ(host.canvas().getCurrentTool(), tool);
    // The tool has no parent, so it works on the canvas without being shown as a button in the
    // wizard.
    EXPECT_EQ(tool->getParentComponent(), nullptr);
    EXPECT_EQ(tool->getTooltip(), "Use this to move around your source image.");
    EXPECT_TRUE(tool->toggleSelectionOnEmptyClick);
    EXPECT_EQ(host.canvas().getPaintCallback(), wizard);
    EXPECT_TRUE(wizard->hasKeyboardFocus(false));

    // No image yet: nothing over the canvas, and no placement to edit.
    EXPECT_TRUE(wizard->getPlacements(tool).empty());
    // The three points compared below lie near the top left, in the middle and in the last column
    // of the image: view x 499 is image x 998 of 1000.
    const auto after = paintCanvas(host.canvas());
    for (auto p : { juce::Point<int>(1, 1), juce::Point<int>(250, 300), juce::Point<int>(499, 599) })
        EXPECT_EQ(after.getPixelAt(p.x, p.y), before.getPixelAt(p.x, p.y));
}

TEST(SelectSourceWizardOpening, OnlyTheInfoButtonShowsTheInfoPanel)
{
    SKIP_WITHOUT_DISPLAY();
    WizardHost host;
    auto* wizard = host.open();
    // The info timer hides it first.
    ASSERT_TRUE(testloop::runUntil([wizard] { return ! wizard->infoCalls.empty(); }));
    EXPECT_EQ(wizard->infoCalls, std::vector<bool>({ false }));

    // These buttons do not belong to the wizard, so it can only recognise them by component name,
    // which TextButton takes from its constructor argument.
    juce::TextButton info("infoButton"), randomize("randomizeButton"), reset("resetButton");
    wizard->controlChanged(&randomize);
    wizard->uiControlChanged(&reset);
    // Still the single call made by the timer: neither of the other two names reaches
    // showInfoPanel.
    EXPECT_EQ(wizard->infoCalls.size(), 1u);
    wizard->buttonClicked(&info);
    EXPECT_EQ(wizard->infoCalls, std::vector<bool>({ false, true }));
}

TEST(SelectSourceWizardOpening, TheRowsSourceButtonOpensItInLayersModeOnly)
{
    SKIP_WITHOUT_DISPLAY();
    for (bool layersMode : { true, false })
    {
        WizardHost host;
        host.frame.layersMode = layersMode;
        SxPanTool pan;
        host.frame.setCurrentTool(&pan);
        // Setting the pan tool may itself be recorded. Clearing here makes the first recorded
        // request the one that comes from the row's button.
        host.frame.clearRecords();

        SourceLayer layer;
        int changes = 0;
        auto row = std::make_unique<RecordingRow>(&layer, changes);
        row->setBounds(0, 0, 256, row->rowHeight());
        row->buildRow();
        // findNamed() returns null when the row has no such button, and the cast passes that null
        // on. Outside layers mode this is the expected result.
        auto* button = dynamic_cast<juce::Button*>(findNamed(*row, "srcImageButton"));
        if (! layersMode)
        {
            EXPECT_EQ(button, nullptr);
            continue;
        }
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(getBoundsExpression(button), "45, 11, left + 20, top + 20");

        button->triggerClick();
        // triggerClick() posts the click instead of running it, so the wizard exists only after
        // the message loop has run.
        ASSERT_TRUE(testloop::runUntil([&row] { return row->getSourceWizard() != nullptr; }));
        auto* wizard = row->getSourceWizard();
        // The row opened this wizard, so the host has to be told of it to be able to delete its
        // slide-in at the end.
        host.adopt(wizard);
        EXPECT_EQ(wizard->getDelegate(), row.get());
        ASSERT_FALSE(host.frame.toolRequests.empty());
        // The first request clears the current tool, which deactivates the pan tool before the
        // wizard's own tool takes over.
        EXPECT_EQ(host.frame.toolRequests.front(), nullptr);
        EXPECT_FALSE(pan.isActive());
        EXPECT_EQ(host.frame.currentTool.getComponent(), wizard->getPlacementTool());

        // The row hears of each loaded image.
        wizard->getImageWell()->loadFromFile(host.writePng(40, 20), true);
        EXPECT_EQ(changes, 1);
    }
}

//==============================================================================
TEST(SelectSourceWizardImage, ALoadedImageIsFittedOverTheWorkingImageAndDrawnAtThreeQuarters)
{
    SKIP_WITHOUT_DISPLAY();
    struct Case
    {
        // The working and placed values are in pixels of the working image. The last pair is the
        // size of the copy kept for drawing, which may be smaller than the loaded file.
        int width, height, workingWidth, workingHeight;
        float placedWidth, placedHeight, centreX, centreY;
        int pictureWidth, pictureHeight;
    };
    // A picture more than twice its placed size is drawn from a reduced copy.
    for (const Case& k : { Case { 401, 201, 1000, 1501, 1000.0f, 500.0f, 500.0f, 750.0f, 401, 201 },
                           Case { 201, 401, 1501, 1000, 500.0f, 1000.0f, 750.0f, 500.0f, 201, 401 },
                           Case { 3000, 1000, 1000, 1501, 1000.0f, 333.0f, 500.0f, 750.5f, 2000, 666 } })
    {
        // In the third case 3000 by 1000 shrinks to 1000 by 333. The top is (1501 - 333) / 2 =
        // 584, so the centre is 584 + 166.5 = 750.5, and the drawn copy is twice the placed size,
        // 2000 by 666. The first two pictures are placed larger than they are and keep their own
        // size.
        WizardHost host(k.workingWidth, k.workingHeight);
        int changes = 0;
        SourceLayer layer;
        RecordingRow row(&layer, changes);
        auto* wizard = host.open(&row);

        wizard->getImageWell()->loadFromFile(host.writePng(k.width, k.height), true);
        ASSERT_NE(wizard->getSourceImage(), nullptr);
        EXPECT_EQ(changes, 1);
        const auto& placed = wizard->getSourcePlacement();
        EXPECT_FLOAT_EQ(placed.size.x, k.placedWidth);
        EXPECT_FLOAT_EQ(placed.size.y, k.placedHeight);
        EXPECT_FLOAT_EQ(placed.centre.x, k.centreX);
        EXPECT_FLOAT_EQ(placed.centre.y, k.centreY);
        EXPECT_EQ(placed.orientation, 0.0);
        // A load leaves the placement selected, so the next press can move it without a click to
        // select it first.
        EXPECT_TRUE(placed.selected);
        ASSERT_EQ(wizard->getPlacements(wizard->getPlacementTool()).size(), 1u);
        EXPECT_EQ(wizard->getSourcePicture().getWidth(), k.pictureWidth);
        EXPECT_EQ(wizard->getSourcePicture().getHeight(), k.pictureHeight);

        // Zoom 0.5: a quarter of the way into the placement, clear of its
        // handles, the image shows at 0.75 over the working image.
        const auto picture = paintCanvas(host.canvas());
        // For the first case this is image point (250, 625), or about (125, 312) in the view.
        const SxPoint inside = host.canvas().imageToViewPoint(
            SxPoint(k.centreX - k.placedWidth / 4.0f, k.centreY - k.placedHeight / 4.0f));
        expectPixel(picture, (int) inside.x, (int) inside.y, mixed(underRed, sourceRed), mixed(underGreen, sourceGreen),
                    mixed(underBlue, sourceBlue), "inside");
        // A wide picture leaves free bands above and below it and a tall one leaves them at the
        // sides, so the outside point is taken near the top or near the left edge.
        const SxPoint outside = host.canvas().imageToViewPoint(
            k.placedHeight < k.placedWidth ? SxPoint(k.centreX, 100.0f) : SxPoint(100.0f, k.centreY));
        expectPixel(picture, (int) outside.x, (int) outside.y, underRed, underGreen, underBlue, "outside");
    }
}

// The fit is a plain function of four sizes, so this test needs no display.
TEST(SelectSourceWizardImage, FittingKeepsWholePixelsAndOnePixelImages)
{
    struct Case
    {
        int width, height, workingWidth, workingHeight;
        juce::Rectangle<int> expected;
    };
    // The expected sizes are whole and not always the exact ratio: 401 by 201 over a width of 1000
    // gives a height of 500, where 1000 * 201 / 401 is about 501. The top is then (1501 - 500) /
    // 2, cut to 500. A picture one pixel wide or high keeps its size at the origin, and a zero
    // side on either image gives an empty rectangle. The area of 100000 by 100000 does not fit a
    // 32-bit int.
    const Case cases[] = {
        { 401, 201, 1000, 1501, { 0, 500, 1000, 500 } },
        { 201, 401, 1501, 1000, { 500, 0, 500, 1000 } },
        { 1, 50, 1000, 1501, { 0, 0, 1, 50 } },
        { 50, 1, 1000, 1501, { 0, 0, 50, 1 } },
        { 100000, 100000, 1501, 1000, { 250, 0, 1000, 1000 } },
        { 0, 10, 1000, 1000, {} },
        { 10, 10, 0, 1000, {} },
    };
    for (const Case& k : cases)
        EXPECT_EQ(fitSourceImageRect(k.width, k.height, k.workingWidth, k.workingHeight), k.expected)
            << k.width << " x " << k.height << " over " << k.workingWidth << " x " << k.workingHeight;
}

TEST(SelectSourceWizardImage, LoadsThatCannotBePlacedChangeNothing)
{
    SKIP_WITHOUT_DISPLAY();
    struct Case
    {
        const char* what;
        bool workingImage;
        bool emptyImage;
        bool unreadableFile;
    };
    for (const Case& k : { Case { "no working image", false, false, false }, Case { "empty image", true, true, false },
                           Case { "file the loader refuses", true, false, true } })
    {
        WizardHost host;
        auto* wizard = host.open();
        // The image is taken away after opening, so the wizard is up but has nothing to fit a
        // source to.
        if (! k.workingImage)
            host.frame.workingImageForTests = nullptr;
        if (k.unreadableFile)
        {
            const auto junk = host.folder.getFolder().getChildFile("junk.png");
            junk.replaceWithText("not a picture");
            // This goes through the well, so that its loader is what refuses the file. The other
            // two cases hand a raster straight to the wizard.
            wizard->getImageWell()->loadFromFile(junk, true);
        }
        else
        {
            // The 40 by 20 raster is a good picture, so in that case the missing working image
            // alone must stop the load.
            RasterPtr image = k.emptyImage ? RasterPtr(new SxImageRgbaBytes()) : makeRaster(40, 20, 0xffffffffu);
            wizard->customImageLoaded(image.get(), "x.png");
        }
        EXPECT_EQ(wizard->getSourceImage(), nullptr) << k.what;
        // 1 is the width the placement starts with. A fit of 40 by 20 would have made it 1000.
        EXPECT_FLOAT_EQ(wizard->getSourcePlacement().size.x, 1.0f) << k.what;
        EXPECT_FALSE(wizard->getSourcePlacement().selected) << k.what;
        EXPECT_TRUE(wizard->getPlacements(wizard->getPlacementTool()).empty()) << k.what;
    }
}

TEST(SelectSourceWizardImage, DragsRenderQuickAndTheOverlayFollowsATurn)
{
    SKIP_WITHOUT_DISPLAY();
    WizardHost host;
    auto* wizard = host.open();
    wizard->getImageWell()->loadFromFile(host.writePng(401, 201), true);
    // Drops the renders caused by opening and loading, so the list below holds those of the drag
    // alone.
    host.frame.renders.clear();

    CanvasPointers pointers(*host.window, 400000, 16);
    auto& canvas = host.canvas();
    // Turns image coordinates into the canvas points that the pointers take, so the gestures can
    // be written in image pixels.
    auto view = [&canvas](float x, float y)
    {
        const SxPoint v = canvas.imageToViewPoint(SxPoint(x, y));
        return juce::Point<float>(v.x, v.y);
    };
    // Already selected: the first press moves it.
    pointers.press(0, canvas, view(500.0f, 750.0f));
    pointers.drag(0, canvas, view(520.0f, 760.0f));
    pointers.drag(0, canvas, view(540.0f, 770.0f));
    pointers.release(0, canvas, view(540.0f, 770.0f));
    // A reference, so it shows the placement as it is after each later gesture.
    const auto& placed = wizard->getSourcePlacement();
    EXPECT_NEAR(placed.centre.x, 540.0f, 2.0f);
    EXPECT_NEAR(placed.centre.y, 770.0f, 2.0f);
    // One quick render for each of the two drag steps and a full one for the release. The press
    // renders nothing.
    ASSERT_EQ(host.frame.renders.size(), 3u);
    EXPECT_TRUE(host.frame.renders[0].quick);
    EXPECT_TRUE(host.frame.renders[1].quick);
    EXPECT_FALSE(host.frame.renders[2].quick);

    // Turn it by its bottom-right corner; the overlay's corners follow.
    pointers.pause(1000);
    // Copied, because the corners move during the turn. Index 3 is the bottom right.
    const SxPoint corner = placed.corners[3];
    pointers.press(0, canvas, view(corner.x, corner.y));
    // The corner starts 500 right and 250 below the centre, about 27 degrees, and is pulled to 200
    // right and 400 below, about 63 degrees. The turn of some 37 degrees is well past the limit
    // checked below.
    pointers.drag(0, canvas, view(placed.centre.x + 200.0f, placed.centre.y + 400.0f));
    pointers.release(0, canvas, view(placed.centre.x + 200.0f, placed.centre.y + 400.0f));
    ASSERT_GT(std::abs(placed.orientation), 0.1);

    const auto transform = canvas.getPlacementToViewTransform(placed, *wizard->getSourceImage());
    const float w = (float) wizard->getSourceImage()->width, h = (float) wizard->getSourceImage()->height;
    // Listed in the order of placed.corners: top left, bottom left, top right, bottom right. Each
    // corner of the picture must land on the placement corner with the same index.
    const juce::Point<float> imageCorners[4] = { { 0.0f, 0.0f }, { 0.0f, h }, { w, 0.0f }, { w, h } };
    for (int i = 0; i < 4; ++i)
    {
        const auto drawn = imageCorners[i].transformedBy(transform);
        const SxPoint expected = canvas.imageToViewPoint(placed.corners[i]);
        EXPECT_NEAR(drawn.x, expected.x, 1.0f) << "corner " << i;
        EXPECT_NEAR(drawn.y, expected.y, 1.0f) << "corner " << i;
    }
}

TEST(SelectSourceWizardImage, TheWellsCloseButtonRemovesTheOverlayAndHandles)
{
    SKIP_WITHOUT_DISPLAY();
    WizardHost host;
    const auto before = paintCanvas(host.canvas());
    auto* wizard = host.open();
    wizard->getImageWell()->loadFromFile(host.writePng(401, 201), true);
    ASSERT_NE(wizard->getSourceImage(), nullptr);

    wizard->getImageWell()->closeButton->triggerClick();
    ASSERT_TRUE(testloop::runUntil([wizard] { return wizard->getSourceImage() == nullptr; }));
    EXPECT_FALSE(wizard->getSourcePicture().isValid());
    EXPECT_TRUE(wizard->getPlacements(wizard->getPlacementTool()).empty());
    // The picture covered x 0 to 1000 and y 500 to 1000. The points below are its centre (500,
    // 750), a body point (250, 600) and its top left corner (0, 500), all halved for the zoom.
    const auto after = paintCanvas(host.canvas());
    // The placement's centre knob and its body at zoom 0.5.
    for (auto p : { juce::Point<int>(250, 375), juce::Point<int>(125, 300), juce::Point<int>(0, 250) })
        EXPECT_EQ(after.getPixelAt(p.x, p.y), before.getPixelAt(p.x, p.y));
}

TEST(SelectSourceWizardImage, TheWizardNeverCallsARowThatIsGone)
{
    SKIP_WITHOUT_DISPLAY();
    WizardHost host;
    SourceLayer layer;
    int changes = 0;
    auto row = std::make_unique<RecordingRow>(&layer, changes);
    auto* wizard = host.open(row.get());
    // The row goes while the wizard still has it as its delegate. The load must still succeed and
    // simply tell nobody.
    row.reset();
    wizard->getImageWell()->loadFromFile(host.writePng(40, 20), true);
    EXPECT_NE(wizard->getSourceImage(), nullptr);
    EXPECT_EQ(changes, 0);
}

//==============================================================================
TEST(SelectSourceWizardClosing, ApplyAnOutsideClickAndEscapeLeaveNoToolAndNoOverlay)
{
    SKIP_WITHOUT_DISPLAY();
    enum Way
    {
        apply,
        outsideClick,
        escape
    };
    for (Way way : { apply, outsideClick, escape })
    {
        WizardHost host;
        auto* wizard = host.open();
        wizard->getImageWell()->loadFromFile(host.writePng(401, 201), true);
        // Let it slide in before it is closed.
        ASSERT_TRUE(testloop::runUntil([&host] { return ! host.slideIn->getCalls().slideIn.isPending(); }));

        if (way == apply)
            host.slideIn->getCloseButton()->triggerClick();
        else if (way == outsideClick)
            clickOutside(*host.window, host.frame);
        else
        {
            // Through the window, as the keyboard delivers it. Other test
            // programs' windows on the shared display may have taken the
            // focus while the loop ran: the wizard takes it back (as it did
            // on opening) in the same turn as the key.
            ASSERT_NE(host.window->getPeer(), nullptr);
            wizard->grabKeyboardFocus();
            EXPECT_TRUE(host.window->getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::escapeKey)));
        }

        // The slide-in is deleted after it has slid out, so the loop has to run until then. The
        // number in the message is 0 for Apply, 1 for the outside click and 2 for Escape.
        ASSERT_TRUE(testloop::runUntil([&host] { return host.slideIn == nullptr; })) << "way " << (int) way;
        EXPECT_EQ(host.openWizard, nullptr);
        EXPECT_EQ(host.canvas().getPaintCallback(), nullptr);
        EXPECT_EQ(host.canvas().getCurrentTool(), nullptr);
        EXPECT_EQ(host.frame.currentTool.getComponent(), nullptr);
        EXPECT_FALSE(host.frame.toolRequests.empty());
        // The last request clears the tool, so closing does not leave the frame with a tool whose
        // wizard is gone.
        EXPECT_EQ(host.frame.toolRequests.back(), nullptr);
    }
}

TEST(SelectSourceWizardClosing, ThePostedRepaintReachesTheCanvasLater)
{
    SKIP_WITHOUT_DISPLAY();
    // A child that covers the canvas. Repainting the canvas also paints the children over it, so
    // the count shows that a repaint took place.
    struct PaintCounter : juce::Component
    {
        void paint(juce::Graphics&) override { ++paints; }
        int paints = 0;
    };
    WizardHost host;
    PaintCounter counter;
    counter.setInterceptsMouseClicks(false, false);
    host.canvas().addAndMakeVisible(counter);
    counter.setBounds(host.canvas().getLocalBounds());
    // The first paint is waited for, so that it cannot be taken for the posted repaint.
    ASSERT_TRUE(testloop::runUntil([&counter] { return counter.paints > 0; }));

    const int paintsBefore = counter.paints;
    RepaintDocumentCallback::postFor(&host.canvas());
    // postFor() only posts, so nothing is painted until the loop runs.
    EXPECT_EQ(counter.paints, paintsBefore);
    EXPECT_TRUE(testloop::runUntil([&counter, paintsBefore] { return counter.paints > paintsBefore; }));

    // A canvas gone before delivery is skipped.
    auto gone = std::make_unique<GenericAppDocument>();
    RepaintDocumentCallback::postFor(gone.get());
    // The canvas is deleted while its message is still queued, so the delivery that follows must
    // notice that it is gone.
    gone.reset();
    EXPECT_TRUE(testloop::runPostedMessages());
    host.canvas().removeChildComponent(&counter);
}

TEST(SelectSourceWizardImage, AnArrowKeyNudgeThroughTheWindowEndsWithItsSettleTimer)
{
    SKIP_WITHOUT_DISPLAY();
    WizardHost host;
    // Set before open(), because opening is what asks the frame to make the placement tool
    // current.
    host.frame.framesOwnToolHandling = true;
    auto* wizard = host.open();
    wizard->getImageWell()->loadFromFile(host.writePng(401, 201), true);
    ASSERT_TRUE(testloop::runUntil([&host] { return ! host.slideIn->getCalls().slideIn.isPending(); }));
    auto* tool = wizard->getPlacementTool();
    ASSERT_EQ(host.frame.getTools().getCurrentTool(), tool);
    ASSERT_NE(tool, nullptr);
    const float startX = wizard->getSourcePlacement().centre.x;

    // The slide-in holds the frame's controls disabled; the key's release
    // must still reach the tool, or the burst never settles.
    auto* peer = host.window->getPeer();
    ASSERT_NE(peer, nullptr);
    wizard->grabKeyboardFocus();
    peer->handleKeyPress(juce::KeyPress(juce::KeyPress::rightKey));
    peer->handleKeyUpOrDown(false);

    // One press of the arrow key moves the centre by one image pixel, whatever the zoom.
    EXPECT_NEAR(wizard->getSourcePlacement().centre.x, startX + 1.0f, 0.01f);
    // The loop has not run since the key went up, so a timer started by the release is still
    // pending here.
    EXPECT_TRUE(tool->getNudgeSettle().isPending());
}
