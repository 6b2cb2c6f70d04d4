/*
 * Tests the diffuse, neighbour and repeated operations, which run a chosen number of passes over
 * an image or a mask. The plan is checked first as plain numbers, because tiles can only match a
 * single draw if their margin covers what the passes read. The GPU tests then take the operations
 * from one shared list, so that each meets the same checks for tiling and for flat colour. Masks
 * are compared with grey images sent through the image overloads, and refused parameters must
 * leave the pixels alone.
 */
#include "OpsTestSupport.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxPixelOps.h"
#include "gpu/ops/MultiPassOps.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace
{
    using PassCountOperation = std::function<bool(SxImageRgbaBytes&, uint32_t)>;

    struct NamedOperation
    {
        const char* name;
        PassCountOperation run;
    };

    std::vector<NamedOperation> allOperations()
    {
        // The diffuse amount and its seed, the last argument, are fixed here. Two runs with the
        // same pass count thus use the same random pattern and can be compared.
        return { { "diffuse", [](SxImageRgbaBytes& image, uint32_t passes) { return applyDiffuseGpu(image, 2.4f, passes, 3.0f); } },
                 { "neighbour", [](SxImageRgbaBytes& image, uint32_t passes) { return applyNeighbourPassesGpu(image, passes); } },
                 { "repeated", [](SxImageRgbaBytes& image, uint32_t passes) { return applyRepeatedPassesGpu(image, passes); } } };
    }
}

TEST(GpuMultiPassOps, PlanMarginsAndTileLimits)
{
    struct Case
    {
        const char* what;
        SxMultiPassKind kind;
        int width;
        int height;
        float diffuse;
        uint32_t passes;
        // In these cases the margin is the larger of the kind's own value and passes x reach, and
        // it stops at the longer image side. Repeated starts at 40 for k = 2, and 30 passes with a
        // reach of 2 raise it to 60. A thousand neighbour passes on 50 x 40 would ask for 1000 but
        // get 50.
        int margin;
        // The limit follows the kind in these cases, 1024 for neighbour and 2000 for the other
        // two, whatever the pass count.
        int limit;
    };
    // 2048 x 512 gives k = 2; the pass count raises the margin past the
    // kind's own once passes x reach exceeds it.
    for (const Case& c : { Case { "neighbour k 2", SxMultiPassKind::neighbour, 2048, 512, 0.0f, 1, 20, 1024 },
                           Case { "repeated k 2", SxMultiPassKind::repeated, 2048, 512, 0.0f, 1, 40, 2000 },
                           Case { "diffuse k 2", SxMultiPassKind::diffuse, 2048, 512, 3.0f, 1, 12, 2000 },
                           Case { "diffuse 0", SxMultiPassKind::diffuse, 2048, 512, 0.0f, 10, 0, 2000 },
                           Case { "neighbour 100 passes", SxMultiPassKind::neighbour, 2048, 512, 0.0f, 100, 100, 1024 },
                           Case { "repeated 30 passes", SxMultiPassKind::repeated, 2048, 512, 0.0f, 30, 60, 2000 },
                           Case { "diffuse 3 x 10 passes", SxMultiPassKind::diffuse, 1024, 100, 3.0f, 10, 30, 2000 },
                           Case { "bounded by the image", SxMultiPassKind::neighbour, 50, 40, 0.0f, 1000, 50, 1024 } })
    {
        SCOPED_TRACE(c.what);
        SxMultiPassPlan plan;
        ASSERT_TRUE(planMultiPass(c.kind, c.width, c.height, c.diffuse, c.passes, plan));
        EXPECT_EQ(plan.margin, c.margin);
        EXPECT_EQ(plan.tileLimit, c.limit);
    }
    SxMultiPassPlan plan;
    EXPECT_FALSE(planMultiPass(SxMultiPassKind::diffuse, 100, 100, -1.0f, 1, plan));
    EXPECT_FALSE(planMultiPass(SxMultiPassKind::diffuse, 100, 100, std::numeric_limits<float>::infinity(), 1, plan));
    // 0x80000000 is 2^31, one more than a signed 32-bit int can hold, so such a pass count is
    // refused.
    EXPECT_FALSE(planMultiPass(SxMultiPassKind::neighbour, 100, 100, 0.0f, 0x80000000u, plan));
}

TEST(GpuMultiPassOps, TilesMatchOneTileAtOneAndFourPasses)
{
    GpuTestSession session;
    const auto input = makePhotoLikeImage(600, 420, 12, 4);
    for (const NamedOperation& operation : allOperations())
        for (uint32_t passes : { 1u, 4u })
        {
            SCOPED_TRACE(juce::String(operation.name) + ", " + juce::String((int) passes) + " passes");
            auto once = copyOf(*input);
            ASSERT_TRUE(operation.run(*once, passes));
            // Without this check, an operation that did nothing would pass the tile comparison
            // below.
            EXPECT_GT(maxByteDifference(*once, *input), 4) << "the passes change the image";

            // The object must live inside the loop body. Its destructor lifts the limit again
            // before the next round makes its one-tile reference.
            const LoweredTextureLimit lowered(256);
            auto tiled = copyOf(*input);
            ASSERT_TRUE(operation.run(*tiled, passes));
            // Tiled and single draws may differ by up to two levels, so exact equality is not
            // asked here.
            EXPECT_LE(maxByteDifference(*tiled, *once), 2);
        }
}

TEST(GpuMultiPassOps, PassesKeepUniformImagesAndDiffuseZeroKeepsAll)
{
    GpuTestSession session;
    // Passes that move or average equal pixels must give the same colour back, apart from one
    // level of rounding.
    const auto flat = makeFilledImage(200, 150, 255, 90, 140, 30);
    for (const NamedOperation& operation : allOperations())
    {
        SCOPED_TRACE(operation.name);
        auto image = copyOf(*flat);
        ASSERT_TRUE(operation.run(*image, 3));
        EXPECT_LE(maxByteDifference(*image, *flat), 1);
    }

    const auto input = makeNoiseImage(200, 150, 8);
    auto still = copyOf(*input);
    // With an amount of 0 even five passes must keep the exact bytes. Noise is used because a
    // shift by a single pixel would show.
    ASSERT_TRUE(applyDiffuseGpu(*still, 0.0f, 5, 1.0f));
    EXPECT_TRUE(sameBytes(*still, *input));

    // The three copies start from the same pixels and differ only in the seed: 1, 1 and 2.
    auto seeded = copyOf(*input), reseeded = copyOf(*input), otherSeed = copyOf(*input);
    ASSERT_TRUE(applyDiffuseGpu(*seeded, 2.0f, 2, 1.0f));
    ASSERT_TRUE(applyDiffuseGpu(*reseeded, 2.0f, 2, 1.0f));
    ASSERT_TRUE(applyDiffuseGpu(*otherSeed, 2.0f, 2, 2.0f));
    EXPECT_TRUE(sameBytes(*seeded, *reseeded));
    EXPECT_FALSE(sameBytes(*seeded, *otherSeed));
}

TEST(GpuMultiPassOps, MaskTwinsEqualTheImageOperationOnGrey)
{
    GpuTestSession session;
    SxImageAlphaByte mask(300, 200);
    // Values step by 7 across and 13 down and wrap at 256, so neighbouring pixels differ and the
    // wraps add hard edges.
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            mask.getRowPointer(y)[x] = (uint8_t) ((x * 7 + y * 13) % 256);

    // Both functions of a pair must get the same amounts, passes and seed, or the comparison below
    // would fail for that reason alone.
    struct Twin
    {
        const char* name;
        std::function<bool(SxImageAlphaByte&)> onMask;
        std::function<bool(SxImageRgbaBytes&)> onImage;
    };
    for (const Twin& twin : { Twin { "diffuse", [](SxImageAlphaByte& m) { return applyDiffuseGpu(m, 1.6f, 2, 4.0f); },
                                     [](SxImageRgbaBytes& i) { return applyDiffuseGpu(i, 1.6f, 2, 4.0f); } },
                              Twin { "neighbour", [](SxImageAlphaByte& m) { return applyNeighbourPassesGpu(m, 2); },
                                     [](SxImageRgbaBytes& i) { return applyNeighbourPassesGpu(i, 2); } },
                              Twin { "repeated", [](SxImageAlphaByte& m) { return applyRepeatedPassesGpu(m, 2); },
                                     [](SxImageRgbaBytes& i) { return applyRepeatedPassesGpu(i, 2); } } })
    {
        SCOPED_TRACE(twin.name);
        RasterPtr grey(new SxImageRgbaBytes(mask.width, mask.height));
        setGreyFromAlpha(*grey, mask);
        ASSERT_TRUE(twin.onImage(*grey));

        // The operation works in place, so it runs on a copy and the next pair starts from the
        // same mask.
        SxImageAlphaByte result(mask);
        ASSERT_TRUE(twin.onMask(result));
        for (int y = 0; y < mask.height; ++y)
            for (int x = 0; x < mask.width; ++x)
            {
                const uint8_t* p = pixelAt(*grey, x, y);
                // The mask takes the whole-number mean of the three colours. For example, 90, 91
                // and 91 add up to 272, and 272 / 3 gives 90.
                ASSERT_EQ(result.getValue(x, y), (p[1] + p[2] + p[3]) / 3) << x << ", " << y;
            }
    }
}

TEST(GpuMultiPassOps, RefusalsLeaveTheImage)
{
    GpuTestSession session;
    const auto input = makeNoiseImage(40, 30, 2);
    auto image = copyOf(*input);
    EXPECT_FALSE(applyDiffuseGpu(*image, std::numeric_limits<float>::quiet_NaN(), 1, 1.0f));
    EXPECT_FALSE(applyDiffuseGpu(*image, 1.0f, 1, std::numeric_limits<float>::infinity()));
    EXPECT_FALSE(applyNeighbourPassesGpu(*image, 0xffffffffu));
    // The three refused calls share one image, so this single comparison shows that none of them
    // wrote to it.
    EXPECT_TRUE(sameBytes(*image, *input));

    SxImageRgbaBytes empty;
    EXPECT_TRUE(applyRepeatedPassesGpu(empty, 3));
}
