// A photo's orientation value (EXIF in a JPEG, the Orientation tag in a
// TIFF) says where its stored first row and first column are in the picture
// a viewer shows. Every road that reads a photo (open, the window's save,
// "-r") must give that picture, and a written copy must not ask the next
// viewer to turn it again.

#include "AppTestSupport.h"
#include "PhotoTestSupport.h"

#include "app/PhotoFileReader.h"
#include "core/SxExifOrientation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#include <sys/stat.h>

using namespace phototest;

namespace
{
    constexpr int storedWidth = 96, storedHeight = 64, markSide = 24;

    enum class Corner { topLeft, topRight, bottomLeft, bottomRight };
    enum class Mark { none, red, green };

    void PrintTo(Mark mark, std::ostream* os)
    {
        *os << (mark == Mark::red ? "red" : mark == Mark::green ? "green" : "no mark");
    }

    const char* nameOf(Corner corner)
    {
        switch (corner)
        {
            case Corner::topLeft: return "top-left";
            case Corner::topRight: return "top-right";
            case Corner::bottomLeft: return "bottom-left";
            case Corner::bottomRight: return "bottom-right";
        }
        return "?";
    }

    // Where the stored photo's red top-left and green top-right marks are
    // in the picture a viewer shows; 5 to 8 show it as high as it is wide.
    struct OrientationCase
    {
        int orientation;
        bool sidesSwapped;
        Corner red;
        Corner green;
    };

    const OrientationCase orientationCases[] = {
        { 1, false, Corner::topLeft, Corner::topRight },
        { 2, false, Corner::topRight, Corner::topLeft },
        { 3, false, Corner::bottomRight, Corner::bottomLeft },
        { 4, false, Corner::bottomLeft, Corner::bottomRight },
        { 5, true, Corner::topLeft, Corner::bottomLeft },
        { 6, true, Corner::topRight, Corner::bottomRight },
        { 7, true, Corner::bottomRight, Corner::topRight },
        { 8, true, Corner::bottomLeft, Corner::topLeft },
    };

    const OrientationCase& caseFor(int orientation) { return orientationCases[orientation - 1]; }

    const char* const photoEndings[] = { "jpg", "tif" };

    juce::String photoName(int orientation, const char* ending)
    {
        return "o" + juce::String(orientation) + "." + ending;
    }

    // Pillow writes every photo: grey, a red block in the stored top-left
    // corner, a green one in the stored top-right, and the orientation value
    // in the EXIF block or the TIFF tag.
    bool writeOrientedPhotos(const juce::File& folder)
    {
        const auto script =
            "from PIL import Image\n"
            "im = Image.new('RGB', (" + juce::String(storedWidth) + ", " + juce::String(storedHeight) + "), (128, 128, 128))\n"
            "side = " + juce::String(markSide) + "\n"
            "im.paste((230, 20, 20), (0, 0, side, side))\n"
            "im.paste((20, 200, 20), (im.width - side, 0, im.width, side))\n"
            "for o in range(1, 9):\n"
            "    exif = Image.Exif()\n"
            "    exif[0x0112] = o\n"
            "    im.save('" + folder.getFullPathName() + "/o%d.jpg' % o, quality=95, exif=exif.tobytes())\n"
            "    im.save('" + folder.getFullPathName() + "/o%d.tif' % o, tiffinfo={274: o})\n";
        juce::String output;
        return runPillow(script, output) == 0 && folder.getChildFile("o8.tif").existsAsFile();
    }

    // The mean colour of a patch well inside the corner's mark, as a mark.
    Mark markAt(const SxImageRgbaBytes& image, Corner corner)
    {
        constexpr int inset = 4, patch = 8;
        const bool right = corner == Corner::topRight || corner == Corner::bottomRight;
        const bool bottom = corner == Corner::bottomLeft || corner == Corner::bottomRight;
        const int left = right ? image.width - inset - patch : inset;
        const int top = bottom ? image.height - inset - patch : inset;
        double r = 0.0, g = 0.0, b = 0.0;
        for (int y = top; y < top + patch; ++y)
            for (int x = left; x < left + patch; ++x)
            {
                const uint8_t* p = image.getRow(y) + x * 4;
                r += p[1];
                g += p[2];
                b += p[3];
            }
        if (r > g + 60 * patch * patch && r > b + 60 * patch * patch)
            return Mark::red;
        if (g > r + 60 * patch * patch && g > b + 60 * patch * patch)
            return Mark::green;
        return Mark::none;
    }

    // The picture has the case's size and its two marks in the case's
    // corners, nothing in the other two.
    void expectShownAsAViewerDoes(const SxImageRgbaBytes& image, const OrientationCase& c, const juce::String& what)
    {
        SCOPED_TRACE((what + ", orientation " + juce::String(c.orientation)).toStdString());
        const int width = c.sidesSwapped ? storedHeight : storedWidth;
        const int height = c.sidesSwapped ? storedWidth : storedHeight;
        ASSERT_EQ(image.width, width);
        ASSERT_EQ(image.height, height);
        for (auto corner : { Corner::topLeft, Corner::topRight, Corner::bottomLeft, Corner::bottomRight })
        {
            const auto expected = corner == c.red ? Mark::red : corner == c.green ? Mark::green : Mark::none;
            EXPECT_EQ(markAt(image, corner), expected) << nameOf(corner);
        }
    }

    // A written copy: no orientation of its own but upright, and its pixels
    // the picture.
    void expectWrittenUpright(const juce::File& written, const OrientationCase& c, const juce::String& what)
    {
        ASSERT_TRUE(written.existsAsFile()) << what << ", orientation " << c.orientation;
        const int kept = readExifOrientation(written);
        EXPECT_TRUE(kept == 0 || kept == 1) << what << ", orientation " << c.orientation << " wrote " << kept;
        SxOpenedPhoto photo;
        ASSERT_TRUE(readPhotoFile(written, photo)) << photo.failureReason;
        expectShownAsAViewerDoes(*photo.image, c, what);
    }

    class PhotoOrientationTest : public ::testing::Test, protected PhotoDesk
    {
    protected:
        void SetUp() override
        {
            if (std::getenv("DISPLAY") == nullptr)
                GTEST_SKIP() << "needs an X server";
            ASSERT_TRUE(writeOrientedPhotos(photos));
        }

        void TearDown() override { tearDownFrame(); }

        juce::File photo(int orientation, const char* ending) const
        {
            return photos.getChildFile(photoName(orientation, ending));
        }
    };
}

TEST_F(PhotoOrientationTest, OpenShowsThePictureOfEveryOrientation)
{
    setUpFrame(0, false);
    for (const char* ending : photoEndings)
        for (const auto& c : orientationCases)
        {
            ASSERT_TRUE(openWithoutRender(photo(c.orientation, ending))) << frame->problems.joinIntoString("\n");
            expectShownAsAViewerDoes(*frame->getSourceImage(), c, juce::String("open ") + ending);
        }
}

TEST_F(PhotoOrientationTest, TheWindowsSaveWritesThePictureUpright)
{
    setUpFrame(300, true);
    for (const char* ending : photoEndings)
        for (const auto& c : orientationCases)
        {
            ASSERT_TRUE(openWithoutRender(photo(c.orientation, ending))) << frame->problems.joinIntoString("\n");
            const auto target = photos.getChildFile(juce::String("saved-") + ending + juce::String(c.orientation) + ".jpg");
            frame->fileToSave = target;
            frame->saveImage();
            ASSERT_TRUE(frame->getPhotoWorkflow().didLastSaveWrite()) << frame->problems.joinIntoString("\n");
            expectWrittenUpright(target, c, juce::String("save of ") + ending);
        }
}

TEST_F(PhotoOrientationTest, EachResolutionFollowsTheSideItMeasures)
{
    // 100 pixels an inch along the stored rows, 200 down the columns.
    const auto script = "from PIL import Image\n"
                        "im = Image.new('RGB', (40, 20), (128, 128, 128))\n"
                        "for o in (1, 3, 6, 8):\n"
                        "    exif = Image.Exif()\n"
                        "    exif[0x0112] = o\n"
                        "    exif[0x011a] = 100.0\n"
                        "    exif[0x011b] = 200.0\n"
                        "    im.save('" + photos.getFullPathName() + "/dense%d.jpg' % o, exif=exif.tobytes())\n"
                        "    im.save('" + photos.getFullPathName() + "/dense%d.tif' % o, tiffinfo={274: o}, dpi=(100, 200))\n";
    juce::String output;
    ASSERT_EQ(runPillow(script, output), 0) << output;

    for (const char* ending : photoEndings)
        for (int orientation : { 1, 3, 6, 8 })
        {
            SxOpenedPhoto photo;
            const auto file = photos.getChildFile("dense" + juce::String(orientation) + "." + ending);
            ASSERT_TRUE(readPhotoFile(file, photo)) << photo.failureReason;
            const bool swapped = caseFor(orientation).sidesSwapped;
            EXPECT_FLOAT_EQ(photo.resolutionX, swapped ? 200.0f : 100.0f) << file.getFileName();
            EXPECT_FLOAT_EQ(photo.resolutionY, swapped ? 100.0f : 200.0f) << file.getFileName();
        }
}

TEST_F(PhotoOrientationTest, AnOrientationThatCannotBeSetToOneInPlaceIsDroppedFromTheSave)
{
    // Orientation 6 as two values: read as 6, but not of the form whose
    // value can be set to 1 in place.
    juce::MemoryBlock bytes;
    ASSERT_TRUE(photo(6, "jpg").loadFileAsData(bytes));
    const uint8_t single[] = { 0x01, 0x12, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x06 };
    const uint8_t twoValues[] = { 0x01, 0x12, 0x00, 0x03, 0x00, 0x00, 0x00, 0x02, 0x00, 0x06, 0x00, 0x06 };
    auto* data = static_cast<uint8_t*>(bytes.getData());
    const auto* end = data + bytes.getSize();
    auto* entry = std::search(data, data + bytes.getSize(), std::begin(single), std::end(single));
    ASSERT_NE(entry, end) << "Pillow wrote the orientation in another form";
    std::memcpy(entry, twoValues, sizeof(twoValues));
    const auto doubled = photos.getChildFile("two-values.jpg");
    ASSERT_TRUE(doubled.replaceWithData(bytes.getData(), bytes.getSize()));
    ASSERT_EQ(readExifOrientation(doubled), 6);

    setUpFrame(300, true);
    ASSERT_TRUE(openWithoutRender(doubled)) << frame->problems.joinIntoString("\n");
    expectShownAsAViewerDoes(*frame->getSourceImage(), caseFor(6), "open");
    const auto target = photos.getChildFile("saved-two-values.jpg");
    frame->fileToSave = target;
    frame->saveImage();
    ASSERT_TRUE(frame->getPhotoWorkflow().didLastSaveWrite()) << frame->problems.joinIntoString("\n");
    expectWrittenUpright(target, caseFor(6), "save");
}

#ifdef SX_PROGRAM_PATH
TEST_F(PhotoOrientationTest, TheBatchWritesThePictureUpright)
{
    // The real program, with a runtime folder of its own beside the home.
    AppTestEnvironment environment;
    auto runtime = home.getHome().getChildFile("runtime");
    ASSERT_TRUE(runtime.createDirectory());
    ::chmod(runtime.getFullPathName().toRawUTF8(), 0700);
    environment.set("XDG_RUNTIME_DIR", runtime.getFullPathName().toStdString());

    for (const char* ending : photoEndings)
        for (const auto& c : orientationCases)
        {
            const auto target = photos.getChildFile(juce::String("batch-") + ending + juce::String(c.orientation) + ".jpg");
            juce::ChildProcess process;
            ASSERT_TRUE(process.start(juce::StringArray { SX_PROGRAM_PATH, "-r",
                                                          photo(c.orientation, ending).getFullPathName() + ","
                                                              + target.getFullPathName() }));
            // The bound only ends a run that never finishes.
            const bool ended = process.waitForProcessToFinish(240000);
            if (! ended)
                process.kill();
            const auto output = process.readAllProcessOutput();
            ASSERT_TRUE(ended);
            ASSERT_EQ(process.getExitCode(), 0u) << output;
            expectWrittenUpright(target, c, juce::String("-r of ") + ending);
        }
}
#endif
