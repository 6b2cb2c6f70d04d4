#pragma once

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

namespace orientationtest
{
    using namespace phototest;

    constexpr int storedWidth = 96, storedHeight = 64, markSide = 24;

    enum class Corner { topLeft, topRight, bottomLeft, bottomRight };
    enum class Mark { none, red, green };

    inline void PrintTo(Mark mark, std::ostream* os)
    {
        *os << (mark == Mark::red ? "red" : mark == Mark::green ? "green" : "no mark");
    }

    inline const char* nameOf(Corner corner)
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

    inline const OrientationCase orientationCases[] = {
        { 1, false, Corner::topLeft, Corner::topRight },
        { 2, false, Corner::topRight, Corner::topLeft },
        { 3, false, Corner::bottomRight, Corner::bottomLeft },
        { 4, false, Corner::bottomLeft, Corner::bottomRight },
        { 5, true, Corner::topLeft, Corner::bottomLeft },
        { 6, true, Corner::topRight, Corner::bottomRight },
        { 7, true, Corner::bottomRight, Corner::topRight },
        { 8, true, Corner::bottomLeft, Corner::topLeft },
    };

    inline const OrientationCase& caseFor(int orientation) { return orientationCases[orientation - 1]; }

    inline const char* const photoEndings[] = { "jpg", "tif" };

    inline juce::String photoName(int orientation, const char* ending)
    {
        return "o" + juce::String(orientation) + "." + ending;
    }

    // Pillow writes every photo: grey, a red block in the stored top-left
    // corner, a green one in the stored top-right, and the orientation value
    // in the EXIF block or the TIFF tag.
    inline bool writeOrientedPhotos(const juce::File& folder)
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
    inline Mark markAt(const SxImageRgbaBytes& image, Corner corner)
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
    inline void expectShownAsAViewerDoes(const SxImageRgbaBytes& image, const OrientationCase& c, const juce::String& what)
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
    inline void expectWrittenUpright(const juce::File& written, const OrientationCase& c, const juce::String& what)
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
