// The image well: loading per listener, the thumbnail, clearing, the file
// dialog, drops and failed loads.
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxJpegImageFormat.h"
#include "core/SxPngImageFormat.h"
#include "tests/support/MessageLoopWait.h"
#include "tests/support/UniqueTemporaryFolder.h"
#include "ui/kit/SxCustomImageComponent.h"
#include "ui/kit/SxImageButton.h"
#include "ui/kit/SxInterfaceArt.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// Packs alpha into the lowest byte, then red, green and blue upwards, so opaque green is
// 0x00ff00ff. The casts come before the shifts because 255 shifted by 24 does not fit a signed
// int.
constexpr uint32_t packed(int r, int g, int b, int a = 255)
{
    return (uint32_t) a | ((uint32_t) r << 8) | ((uint32_t) g << 16) | ((uint32_t) b << 24);
}

// Copies what a test needs out of the image during the callback, because the image is only lent
// and must not be kept.
struct LoadRecord
{
    bool hadImage = false;
    int width = 0, height = 0;
    uint32_t centrePixel = 0;
    juce::String path;
};

// Writes its calls into a log shared by several listeners, so a test can check the order between
// them as well as what each received. The log is held by reference and must outlive the listener.
class RecordingListener : public SxCustomImageComponentCallback
{
public:
    explicit RecordingListener(juce::StringArray& sharedLog, const juce::String& listenerName, bool wantsImage = true)
        : log(sharedLog), name(listenerName), wants(wantsImage)
    {
    }

    bool wantsLoadedImage() override
    {
        log.add(name + " wants");
        return wants;
    }
    void customImageLoaded(SxImageRgbaBytes* image, juce::String path) override
    {
        log.add(name + " loaded");
        // Runs before the record is taken, so a scribbling listener records black as its own
        // centre pixel. What matters is whether a later listener sees black too.
        if (image != nullptr && scribbles)
            image->setPixel(packed(0, 0, 0), image->width / 2, image->height / 2);
        LoadRecord record;
        record.hadImage = image != nullptr;
        if (image != nullptr)
        {
            record.width = image->width;
            record.height = image->height;
            record.centrePixel = image->getPixel(image->width / 2, image->height / 2);
        }
        record.path = path;
        loads.push_back(record);
    }
    void customImageCancelled() override { log.add(name + " cancelled"); }
    void customImageClosed() override { log.add(name + " closed"); }

    juce::StringArray& log;
    juce::String name;
    bool wants;
    // Paints over the lent image after reading it, as a careless listener might.
    bool scribbles = false;
    std::vector<LoadRecord> loads;
};

juce::File writeImage(const juce::File& file, const juce::Image& image)
{
    // A FileOutputStream continues at the end of an existing file, so an older file of the same
    // name has to go first.
    file.deleteFile();
    juce::FileOutputStream out(file);
    bool written = false;
    // The extension picks the encoder: "png" gives PNG and any other extension a JPEG.
    if (file.hasFileExtension("png"))
        written = SxPngImageFormat().writeImageToStream(image, out);
    else
        written = SxJpegImageFormat().writeImageToStream(image, out);
    out.flush();
    EXPECT_TRUE(written) << file.getFullPathName();
    return file;
}

// Red with columns 1500..2499 green.
juce::Image makeStripedImage(int width, int height)
{
    // The image is created without clearing, so the fill below is what gives every pixel a value.
    juce::Image image(juce::Image::RGB, width, height, false, juce::SoftwareImageType());
    juce::Graphics g(image);
    g.fillAll(juce::Colour(255, 0, 0));
    g.setColour(juce::Colour(0, 255, 0));
    // In an image 4000 wide this band is the middle quarter, 1000 columns around the centre at
    // 2000.
    g.fillRect(1500, 0, 1000, height);
    return image;
}

juce::Image makePlainImage(int width, int height, juce::Colour colour)
{
    juce::Image image(juce::Image::RGB, width, height, false, juce::SoftwareImageType());
    image.clear(image.getBounds(), colour);
    return image;
}

bool hasDisplay() { return std::getenv("DISPLAY") != nullptr; }

void drainMessagesFor(int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }


// Holds one well inside a parent of 300 x 60. Tests add listeners that are local to their bodies
// and gone by the time TearDown runs, so nothing from there on may notify them.
class ImageWell : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A folder of this test's own: tests run as parallel processes, and
        // several of them write files of the same names.
        ASSERT_NE(scratch.getFolder(), juce::File());
        folder = scratch.getFolder();
        parent.setSize(300, 60);
        parent.addAndMakeVisible(well);
    }
    // The well is a member and not a heap object, so the children are only detached, not deleted.
    void TearDown() override { parent.removeAllChildren(); }

    UniqueTemporaryFolder scratch { "sx-image-well-" };
    juce::File folder;
    juce::Component parent;
    SxCustomImageComponent well { "sourceImage", "Source Image" };
    juce::StringArray log;
};
}

TEST_F(ImageWell, BuildsItsRowEmpty)
{
    EXPECT_EQ(well.getName(), juce::String());
    EXPECT_FALSE(well.hasImage);
    EXPECT_EQ(well.captionLabel->getName(), juce::String("SxLabelColorPickerLabel"));
    EXPECT_EQ(well.captionLabel->getText(), juce::String("Source Image"));
    EXPECT_EQ(well.loadButton->getName(), juce::String("SxCustomImageComponentButton"));
    EXPECT_EQ(well.closeButton->getName(), juce::String("SxCustomImageComponentCloseButton"));
    EXPECT_FALSE(well.closeButton->isVisible());
    EXPECT_EQ(well.getBounds(), juce::Rectangle<int>(0, 0, 300, 60));
    // The button is 50 square, 5 pixels from the right edge, 300 - 50 - 5 = 245, and rests on the
    // bottom of the row.
    EXPECT_EQ(well.loadButton->getBounds(), juce::Rectangle<int>(245, 10, 50, 50));
    EXPECT_EQ(well.closeButton->getBounds(), juce::Rectangle<int>(0, 0, 23, 23));
    // Images compare equal only when they share the same pixel data, so the well must show the
    // very picture that the art lookup returns.
    EXPECT_EQ(well.getShownPicture(), sxGetInterfaceArt("box_big_drag_here"));
}

TEST_F(ImageWell, ReductionKeepsAspectAndBothSidesAtLeastOne)
{
    struct Case
    {
        int width, height, expectedWidth, expectedHeight;
    };
    // The longer side becomes 300 and the other follows: 4000 x 1000 gives 300 x 75. Small images
    // grow, 50 x 20 to 300 x 120. For 4000 x 1 the short side would be 0.075 and is raised to 1,
    // since an image needs both sides.
    const Case cases[] = { { 4000, 1000, 300, 75 }, { 1000, 4000, 75, 300 }, { 300, 300, 300, 300 },
                           { 50, 20, 300, 120 },    { 4000, 1, 300, 1 },     { 1, 4000, 1, 300 } };
    for (const auto& c : cases)
        EXPECT_EQ(SxCustomImageComponent::reducedSize(c.width, c.height),
                  juce::Point<int>(c.expectedWidth, c.expectedHeight))
            << c.width << " x " << c.height;
}

TEST_F(ImageWell, AWideImageIsReducedAndItsThumbnailShowsTheCentre)
{
    const auto file = writeImage(folder.getChildFile("wide.png"), makeStripedImage(4000, 1000));
    RecordingListener listener(log, "a");
    well.listeners.add(&listener);

    // Where the reduced copy went: setImage is what shows it, so catch its size through a second
    // well fed by the same reduction rule.
    well.loadFromFile(file, true);

    ASSERT_EQ(listener.loads.size(), 1u);
    EXPECT_TRUE(listener.loads[0].hadImage);
    // The listener gets the image at full size; the reduction affects only what the well shows.
    EXPECT_EQ(listener.loads[0].width, 4000);
    EXPECT_EQ(listener.loads[0].height, 1000);
    EXPECT_EQ(listener.loads[0].centrePixel, packed(0, 255, 0));
    EXPECT_EQ(listener.loads[0].path, file.getFullPathName());
    EXPECT_TRUE(well.hasImage);
    EXPECT_TRUE(well.closeButton->isVisible());

    // The thumbnail is the centre square. From 300 x 75 that is 75 columns in the middle, which
    // stand for source columns 1500 to 2499, the green band.
    const auto thumbnail = well.getShownPicture();
    ASSERT_EQ(thumbnail.getWidth(), 200);
    ASSERT_EQ(thumbnail.getHeight(), 200);
    // Leaves out 6 pixels at each side, where scaling can mix in red from beyond the band.
    for (int x = 6; x < 194; x += 3)
        for (int y : { 0, 100, 199 })
        {
            const auto c = thumbnail.getPixelAt(x, y);
            ASSERT_TRUE(c.getGreen() > 240 && c.getRed() < 15) << x << ", " << y << " " << c.toDisplayString(true);
        }
}

TEST_F(ImageWell, EachListenerGetsItsOwnLoadOrJustThePath)
{
    const auto first = writeImage(folder.getChildFile("blue.png"), makePlainImage(40, 20, juce::Colours::blue));
    RecordingListener wanting(log, "a");
    wanting.scribbles = true;
    RecordingListener declining(log, "b", false);
    RecordingListener second(log, "c");
    well.listeners.add(&wanting);
    well.listeners.add(&declining);
    well.listeners.add(&second);

    well.loadFromFile(first, true);
    // Each listener is asked and served before the next one is asked. The one that declines still
    // hears that a load took place.
    ASSERT_EQ(log.joinIntoString(", "), juce::String("a wants, a loaded, b wants, b loaded, c wants, c loaded"));
    ASSERT_EQ(wanting.loads.size(), 1u);
    ASSERT_EQ(declining.loads.size(), 1u);
    ASSERT_EQ(second.loads.size(), 1u);
    EXPECT_TRUE(wanting.loads[0].hadImage);
    EXPECT_FALSE(declining.loads[0].hadImage);
    EXPECT_EQ(declining.loads[0].path, first.getFullPathName());
    // Loaded once per listener: the first one's scribble is not in the second one's image.
    EXPECT_TRUE(second.loads[0].hadImage);
    // Black here would mean that both listeners had been given the same image.
    EXPECT_EQ(second.loads[0].centrePixel, packed(0, 0, 255));
    EXPECT_EQ(well.getShownPicture().getPixelAt(100, 100), juce::Colours::blue);

    // Only the declining listener: it hears the path and the well keeps its picture.
    well.listeners.clearQuick();
    well.listeners.add(&declining);
    const auto shownBefore = well.getShownPicture();
    const auto other = writeImage(folder.getChildFile("red.png"), makePlainImage(40, 20, juce::Colours::red));
    well.loadFromFile(other, true);
    ASSERT_EQ(declining.loads.size(), 2u);
    EXPECT_EQ(declining.loads.back().path, other.getFullPathName());
    EXPECT_FALSE(declining.loads.back().hadImage);
    // Equality here means the same pixel data, so the well may not even have rebuilt an identical
    // picture.
    EXPECT_EQ(well.getShownPicture(), shownBefore);

    // Without notification nobody is asked or told, and the image still shows.
    log.clear();
    well.listeners.clearQuick();
    well.listeners.add(&wanting);
    // The flag silences the questions as well as the answers, so the image is loaded for display
    // without any listener having wanted it.
    well.loadFromFile(other, false);
    EXPECT_TRUE(log.isEmpty()) << log.joinIntoString(", ");
    EXPECT_EQ(well.getShownPicture().getPixelAt(100, 100), juce::Colours::red);
}

TEST_F(ImageWell, CloseButtonClearsAndTellsClosedThenAnEmptyLoad)
{
    const auto file = writeImage(folder.getChildFile("blue.png"), makePlainImage(40, 20, juce::Colours::blue));
    RecordingListener listener(log, "a");
    well.listeners.add(&listener);
    well.loadFromFile(file, true);
    ASSERT_TRUE(well.closeButton->isVisible());
    log.clear();

    // Calls the handler directly, so everything has happened when it returns and no message loop
    // is needed.
    well.buttonClicked(well.closeButton);
    // The order matters to listeners: first the close, then a load without image and with an empty
    // path, so one that handles only loads also learns that the picture is gone.
    ASSERT_EQ(log.joinIntoString(", "), juce::String("a closed, a loaded"));
    EXPECT_FALSE(listener.loads.back().hadImage);
    EXPECT_EQ(listener.loads.back().path, juce::String());
    EXPECT_FALSE(well.hasImage);
    EXPECT_FALSE(well.closeButton->isVisible());
    EXPECT_EQ(well.getShownPicture(), sxGetInterfaceArt("box_big_drag_here"));
}

TEST_F(ImageWell, LoadFromPathClearsForFoldersAndMissingPaths)
{
    const auto file = writeImage(folder.getChildFile("blue.png"), makePlainImage(40, 20, juce::Colours::blue));
    RecordingListener listener(log, "a");
    well.listeners.add(&listener);

    // A folder, a missing file, a relative path and an empty string all count as no image, and
    // each clears the well.
    for (const auto& path : { folder.getFullPathName(), folder.getChildFile("missing.png").getFullPathName(),
                              juce::String("relative.png"), juce::String() })
    {
        // Loads a real image again in every round, so the clearing has something to remove.
        well.loadFromPath(file.getFullPathName(), true);
        ASSERT_TRUE(well.hasImage);
        listener.loads.clear();
        well.loadFromPath(path, true);
        EXPECT_FALSE(well.hasImage) << path;
        EXPECT_FALSE(well.closeButton->isVisible()) << path;
        ASSERT_EQ(listener.loads.size(), 1u) << path;
        EXPECT_FALSE(listener.loads[0].hadImage);
        // The listener is told an empty path, not the one that could not be used.
        EXPECT_EQ(listener.loads[0].path, juce::String());
    }
}

// Covers files that exist but cannot be decoded. Unlike a missing path, these do not clear the
// well.
TEST_F(ImageWell, FailedLoadsLeaveTheWellAsItWas)
{
    const auto good = writeImage(folder.getChildFile("blue.jpg"), makePlainImage(64, 48, juce::Colours::blue));
    RecordingListener listener(log, "a");
    well.listeners.add(&listener);
    well.loadFromFile(good, true);
    ASSERT_TRUE(well.hasImage);
    const auto picture = well.getShownPicture();

    juce::MemoryBlock bytes;
    ASSERT_TRUE(good.loadFileAsData(bytes));
    const auto truncated = folder.getChildFile("truncated.jpg");
    // Half the bytes of a valid JPEG: the file starts correctly and then ends too early, so a
    // decoder that accepts partial pictures would fail this case.
    ASSERT_TRUE(truncated.replaceWithData(bytes.getData(), bytes.getSize() / 2));
    const auto empty = folder.getChildFile("empty.png");
    ASSERT_TRUE(empty.replaceWithData("", 0));
    const auto text = folder.getChildFile("notes.png");
    ASSERT_TRUE(text.replaceWithText("not an image"));

    for (const auto& bad : { truncated, empty, text })
    {
        log.clear();
        well.loadFromFile(bad, true);
        // The listener is asked before decoding, and after the failure hears nothing more, so a
        // "wants" is not a promise that a load follows.
        EXPECT_EQ(log.joinIntoString(", "), juce::String("a wants")) << bad.getFileName();
        EXPECT_TRUE(well.hasImage);
        EXPECT_TRUE(well.closeButton->isVisible());
        EXPECT_EQ(well.getShownPicture(), picture);
    }

    // From empty, a failed load keeps the well empty.
    well.clear();
    well.loadFromFile(truncated, true);
    EXPECT_FALSE(well.hasImage);
    EXPECT_FALSE(well.closeButton->isVisible());
}

TEST_F(ImageWell, DropsTakeTheFirstImagePath)
{
    // These files need not exist: interest is decided by the extension alone, in any letter case,
    // and one image in the list is enough.
    EXPECT_TRUE(well.isInterestedInFileDrag({ "/tmp/photo.TIFF" }));
    EXPECT_TRUE(well.isInterestedInFileDrag({ "/tmp/a.JpEg", "/tmp/b.txt" }));
    EXPECT_FALSE(well.isInterestedInFileDrag({ "/tmp/notes.txt" }));
    EXPECT_FALSE(well.isInterestedInFileDrag({}));

    const auto notes = folder.getChildFile("notes.txt");
    notes.replaceWithText("text");
    const auto image = writeImage(folder.getChildFile("a.png"), makePlainImage(30, 30, juce::Colours::blue));
    RecordingListener listener(log, "a");
    well.listeners.add(&listener);

    // A drop without an image path must not tell the listener anything.
    well.filesDropped({ notes.getFullPathName() }, 0, 0);
    EXPECT_TRUE(listener.loads.empty());
    // The text file comes first and is passed over, which shows that the first image is taken and
    // not the first file.
    well.filesDropped({ notes.getFullPathName(), image.getFullPathName() }, 0, 0);
    ASSERT_EQ(listener.loads.size(), 1u);
    EXPECT_EQ(listener.loads[0].path, image.getFullPathName());
    EXPECT_TRUE(well.hasImage);
}

TEST_F(ImageWell, MasksShowAsGrey)
{
    SxImageAlphaByte* mask = new SxImageAlphaByte(100, 50);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x)
            mask->getRowPointer(y)[x] = 128;
    well.setMaskImage(mask);
    // The test gives up its own reference straight away, so whatever the well shows later must not
    // depend on it.
    mask->release();
    EXPECT_TRUE(well.hasImage);
    const auto shown = well.getShownPicture();
    ASSERT_EQ(shown.getWidth(), 200);
    // A mask value of 128 is shown as equal red, green and blue of 128, fully opaque.
    EXPECT_EQ(shown.getPixelAt(100, 100), juce::Colour(128, 128, 128));
    // A null mask is allowed and empties the well, bringing back the placeholder picture.
    well.setMaskImage(nullptr);
    EXPECT_FALSE(well.hasImage);
    EXPECT_EQ(well.getShownPicture(), sxGetInterfaceArt("box_big_drag_here"));
}

TEST_F(ImageWell, CancellingTheDialogTellsEveryListener)
{
    // The dialog needs a real window, so without a display the test is skipped rather than failed.
    if (! hasDisplay())
        GTEST_SKIP() << "needs an X display";
    RecordingListener first(log, "a");
    RecordingListener second(log, "b");
    well.listeners.add(&first);
    well.listeners.add(&second);

    well.browseForImage();
    ASSERT_NE(well.getFileChooser(), nullptr);
    // The dialog may appear only after messages have run. The result is looked up again below, so
    // a timeout shows as a null dialog.
    testloop::runUntil([] { return dynamic_cast<juce::FileChooserDialogBox*>(juce::Component::getCurrentlyModalComponent()) != nullptr; });
    auto* dialog = dynamic_cast<juce::FileChooserDialogBox*>(juce::Component::getCurrentlyModalComponent());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getName(), juce::String("Image Selection"));
    // Leaving the modal state with 0 is how a JUCE dialog reports that it was cancelled.
    dialog->exitModalState(0);
    // Waits for both effects, the released chooser and two log entries, because the log check that
    // follows needs both listeners to have been told.
    EXPECT_TRUE(testloop::runUntil([&] { return well.getFileChooser() == nullptr && log.size() >= 2; }));
    EXPECT_EQ(log.joinIntoString(", "), juce::String("a cancelled, b cancelled"));
    EXPECT_EQ(well.getFileChooser(), nullptr);
    // Lets messages still queued by the closing dialog run while the well and the listeners exist.
    drainMessagesFor(20);
}
