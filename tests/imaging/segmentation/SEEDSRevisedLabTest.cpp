/*
 * Checks that the superpixel classes depend on a Lab conversion passed in as a function and run
 * during construction. When it returns true, the object can be initialised, iterated and asked for
 * labels. When it returns false or is null, the object is not ready, later calls yield no labels,
 * and the mean-colour pass leaves its image as it was.
 */
#include "core/SxImageRgbaBytes.h"
#include "imaging/segmentation/SEEDSRevised.h"
#include "imaging/segmentation/SEEDSRevisedMeanPixels.h"
#include "imaging/segmentation/SxSeedsPosterise.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

// The superpixels read the Lab copy that the caller's conversion makes, so
// they run without a GL context: here the conversions are plain functions.
namespace seedsLabTest
{
    std::unique_ptr<SxImageRgbaBytes> makeSplit(int width, int height, int splitColumn)
    {
        auto image = std::make_unique<SxImageRgbaBytes>(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image->setPixel(x < splitColumn ? 0x204080ffu : 0x40d0f0ffu, x, y);
        return image;
    }

    bool keepBytes(SxImageRgbaBytes&) { return true; }
    bool refuse(SxImageRgbaBytes&) { return false; }
}

TEST(SeedsLabConversion, TheCallersConversionMakesTheWorkingCopy)
{
    const auto image = seedsLabTest::makeSplit(64, 48, 40);
    int calls = 0;
    const SxLabConversion counted = [&](SxImageRgbaBytes& copy) {
        ++calls;
        EXPECT_NE(&copy, image.get()) << "the conversion gets a copy, never the caller's image";
        return true;
    };
    SEEDSRevisedMeanPixels seeds(*image, counted, 12, 5, 1, 0.1f, 0.25f);
    // The count is read before initialize, so this one call has to come from the constructor.
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(seeds.isReady());
    seeds.initialize();
    seeds.iterate(2);
    ASSERT_NE(seeds.getLabels(), nullptr);
    const int32_t* labels = seeds.getLabels();
    for (size_t i = 0; i < (size_t) 64 * 48; ++i)
    {
        ASSERT_GE(labels[i], 0) << i;
        ASSERT_LT(labels[i], seeds.getNumberOfSuperpixels()) << i;
    }
}

TEST(SeedsLabConversion, AFailedOrMissingConversionLeavesNothingToRun)
{
    const auto image = seedsLabTest::makeSplit(32, 24, 16);
    const struct
    {
        const char* name;
        SxLabConversion toLab;
    } cases[] = { { "refused", seedsLabTest::refuse }, { "none", nullptr } };
    for (const auto& c : cases)
    {
        SEEDSRevised seeds(*image, c.toLab, 8, 5, 0, 0.0f);
        EXPECT_FALSE(seeds.isReady()) << c.name;
        // Both calls must be harmless on an object that is not ready, and getLabels must still
        // give null after them.
        seeds.initialize();
        seeds.iterate(2);
        EXPECT_EQ(seeds.getLabels(), nullptr) << c.name;

        SxImageRgbaBytes painted(32, 24);
        painted.copyPixelsFrom(*image);
        seedsMeanColors(painted, c.toLab, 8, 2, 5, 1, 0.1f, 0.25f);
        EXPECT_EQ(std::memcmp(painted.getPixels(), image->getPixels(), (size_t) 32 * 24 * 4), 0) << c.name;
    }
    // The same image and settings with an accepting conversion give a ready object, so the
    // failures above come from the conversion and not from the sizes.
    SEEDSRevised working(*image, seedsLabTest::keepBytes, 8, 5, 0, 0.0f);
    EXPECT_TRUE(working.isReady());
}
