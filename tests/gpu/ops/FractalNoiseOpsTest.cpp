/*
 * Checks the fractal noise from its plan, through the permutation table and its texture, to the
 * mask generator and the two operations that apply noise to an image. The plan and table tests
 * work on the CPU alone, while the others open a GPU session. Tiled runs are compared with runs
 * under the normal texture limit, because noise must continue across tile borders and not restart
 * in each tile.
 */
#include "OpsTestSupport.h"

#include "core/SxImageAlphaByte.h"
#include "gpu/filters/NoisePermutationTexture.h"
#include "gpu/ops/FractalNoiseOps.h"
#include "gpu/ops/TiledFilterChain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace
{
    // Walks the size of a, so b must be at least as large. Identical masks give 0.
    int largestMaskDifference(const SxImageAlphaByte& a, const SxImageAlphaByte& b)
    {
        int worst = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                worst = std::max(worst, std::abs(a.getValue(x, y) - b.getValue(x, y)));
        return worst;
    }

    // Compares two blocks of count columns over the full height. Both blocks must end within the
    // mask's width.
    bool sameColumns(const SxImageAlphaByte& mask, int firstA, int firstB, int count)
    {
        for (int y = 0; y < mask.height; ++y)
            for (int x = 0; x < count; ++x)
                if (mask.getValue(firstA + x, y) != mask.getValue(firstB + x, y))
                    return false;
        return true;
    }
}

TEST(GpuFractalNoiseOps, PlanWeightsAndMargins)
{
    SxFractalNoisePlan plan;
    // The three settings tried here fit persistence = 0.55 + 0.3 * setting: -0.5 gives 0.4, 1.5
    // gives 1 and -11/6 gives 0.
    ASSERT_TRUE(planFractalNoise(100, 100, 10.0f, -0.5f, plan));
    EXPECT_NEAR(plan.persistence, 0.4f, 1e-6f);
    // Each weight is a power of the persistence divided by this sum, so the seven add up to 1. The
    // sum is 1.663936, which makes the first weight about 0.601 and the last about 0.0025.
    const float sum = 1.0f + 0.4f + 0.16f + 0.064f + 0.0256f + 0.01024f + 0.004096f;
    EXPECT_NEAR(plan.weights[0], 1.0f / sum, 1e-6f);
    EXPECT_NEAR(plan.weights[6], 0.004096f / sum, 1e-6f);

    // At persistence 1 every power is 1, so all seven octaves weigh the same.
    ASSERT_TRUE(planFractalNoise(100, 100, 10.0f, 1.5f, plan));
    for (float weight : plan.weights)
        EXPECT_NEAR(weight, 1.0f / 7.0f, 1e-6f);

    // At persistence 0 only the first octave is left.
    ASSERT_TRUE(planFractalNoise(100, 100, 10.0f, -11.0f / 6.0f, plan));
    EXPECT_NEAR(plan.weights[0], 1.0f, 1e-6f);
    for (size_t i = 1; i < plan.weights.size(); ++i)
        EXPECT_NEAR(plan.weights[i], 0.0f, 1e-6f);

    // k = 3000 / 1024 = 2.9296875; 2 x 10 x k = 58.59 is cut to 58.
    ASSERT_TRUE(planFractalNoise(3000, 1000, 10.0f, 0.0f, plan));
    EXPECT_EQ(plan.margin, 58);
    EXPECT_FLOAT_EQ(plan.scaleUniform, 3.25f);
    EXPECT_EQ(plan.imageWidth, 3000.0f);
    EXPECT_EQ(plan.imageHeight, 1000.0f);
    // A scale of 0 is still accepted and needs no margin, while the negative scale below is
    // refused.
    ASSERT_TRUE(planFractalNoise(3000, 1000, 0.0f, 0.0f, plan));
    EXPECT_EQ(plan.margin, 0);
    EXPECT_EQ(plan.scaleUniform, 0.0f);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(planFractalNoise(100, 100, nan, 0.0f, plan));
    EXPECT_FALSE(planFractalNoise(100, 100, 10.0f, nan, plan));
    EXPECT_FALSE(planFractalNoise(100, 100, -1.0f, 0.0f, plan));
    // g = -1: the seven weights sum to 1 - 1 + 1 ... = 1, accepted; a g making
    // the sum 0 or below is refused.
    EXPECT_FALSE(planFractalNoise(100, 100, 10.0f, -1e30f, plan));
}

TEST(GpuFractalNoiseOps, PermutationTableLayout)
{
    const auto& p = improvedNoisePermutation();
    EXPECT_EQ(std::vector<int>(p.begin(), p.begin() + 6), (std::vector<int> { 151, 160, 137, 91, 90, 15 }));
    std::vector<int> sorted(p.begin(), p.end());
    std::sort(sorted.begin(), sorted.end());
    // After sorting, entry i equals i only if each value occurs exactly once, as a duplicate would
    // push out another value.
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(sorted[(size_t) i], i) << "a permutation of 0..255";

    std::vector<uint8_t> table(256 * 256 * 4);
    fillNoisePermutationTable(table.data());
    // Gradient 0 is (0, 1, 1), 11 is (-1, -1, 0).
    struct Texel
    {
        int x;
        int y;
    };
    // The fourth byte of a texel holds p[(p[y] + x) % 256]. At (255, 0) that is 151 + 255 = 406,
    // which wraps to entry 150, so the sample also covers sums beyond the table's end.
    for (const Texel& t : { Texel { 0, 0 }, Texel { 255, 0 }, Texel { 17, 200 }, Texel { 255, 255 } })
    {
        const uint8_t* texel = table.data() + ((size_t) t.y * 256 + (size_t) t.x) * 4;
        const int h = p[(size_t) ((p[(size_t) t.y] + t.x) % 256)];
        EXPECT_EQ(texel[3], h);
        // Gradient components -1, 0 and 1 are stored as 0, 64 and 128, that is (component + 1) *
        // 64, so no other byte may appear.
        for (int c = 0; c < 3; ++c)
            EXPECT_TRUE(texel[c] == 0 || texel[c] == 64 || texel[c] == 128);
    }
    // The index of the first texel whose hash picks gradient 0 or 11, found by the hash modulo 16.
    // It stays -1 if there is none, which the assertions below catch before the index is used.
    int withHash0 = -1, withHash11 = -1;
    for (int i = 0; i < 256 * 256; ++i)
    {
        if (table[(size_t) i * 4 + 3] % 16 == 0 && withHash0 < 0)
            withHash0 = i;
        if (table[(size_t) i * 4 + 3] % 16 == 11 && withHash11 < 0)
            withHash11 = i;
    }
    ASSERT_GE(withHash0, 0);
    ASSERT_GE(withHash11, 0);
    EXPECT_EQ(std::vector<int>(table.begin() + withHash0 * 4, table.begin() + withHash0 * 4 + 3),
              (std::vector<int> { 64, 128, 128 }));
    EXPECT_EQ(std::vector<int>(table.begin() + withHash11 * 4, table.begin() + withHash11 * 4 + 3),
              (std::vector<int> { 0, 0, 64 }));
}

TEST(GpuFractalNoiseOps, PermutationTextureIsUploadedOnceAndReadsBack)
{
    GpuTestSession session;
    SxImageAlphaByte mask(64, 64);
    ASSERT_TRUE(generateFractalNoiseMaskGpu(mask, 2.0f, 0.0f, 1.0f));
    // Taken after the first noise call, so any further upload by the two image operations shows up
    // as a higher count.
    const int uploads = getNoisePermutationUploadCount();
    EXPECT_EQ(uploads, 1);
    auto image = makeNoiseImage(64, 64, 3);
    ASSERT_TRUE(applyFractalNoiseGpu(*image, 2.0f, 0.2f, 0.0f, 1.0f));
    ASSERT_TRUE(applyFractalNoise2Gpu(*image, 2.0f, 0.2f, 0.0f, 1.0f));
    EXPECT_EQ(getNoisePermutationUploadCount(), uploads);

    // The raw GL calls below need the context current on this thread until it is released again.
    ASSERT_TRUE(makeSharedGLContextCurrent());
    const GLuint texture = bindNoisePermutationTexture();
    ASSERT_NE(texture, 0u);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // OpenGL ES has no call that reads a texture directly, so the texture is attached to a
    // framebuffer and read through glReadPixels.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    std::vector<uint8_t> readBack(256 * 256 * 4);
    glReadPixels(0, 0, 256, 256, GL_RGBA, GL_UNSIGNED_BYTE, readBack.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    // The active texture unit is context state that outlives this test, so unit 0 is selected
    // before the context is let go.
    glActiveTexture(GL_TEXTURE0);
    releaseSharedGLContext();

    std::vector<uint8_t> expected(256 * 256 * 4);
    fillNoisePermutationTable(expected.data());
    EXPECT_EQ(readBack, expected);
    EXPECT_EQ(getNoisePermutationUploadCount(), uploads);
}

TEST(GpuFractalNoiseOps, MaskRepeatsChangesWithTheSeedAndTilesContinue)
{
    GpuTestSession session;
    SxImageAlphaByte first(2400, 48), again(2400, 48), other(2400, 48);
    ASSERT_TRUE(generateFractalNoiseMaskGpu(first, 2.0f, 0.3f, 5.0f));
    ASSERT_TRUE(generateFractalNoiseMaskGpu(again, 2.0f, 0.3f, 5.0f));
    ASSERT_TRUE(generateFractalNoiseMaskGpu(other, 2.0f, 0.3f, 6.0f));
    // The same settings must give the same bytes, while a change of seed alone must move some
    // pixel by more than 30 levels.
    EXPECT_EQ(largestMaskDifference(first, again), 0);
    EXPECT_GT(largestMaskDifference(first, other), 30);

    int lowest = 255, highest = 0;
    // One row is enough to show variation. Without this check, a constant mask would pass the
    // repeat test above.
    for (int x = 0; x < first.width; ++x)
    {
        lowest = std::min<int>(lowest, first.getValue(x, 20));
        highest = std::max<int>(highest, first.getValue(x, 20));
    }
    EXPECT_GT(highest - lowest, 60) << "the noise is not flat";

    // Two tiles of 2000 px continue each other and are not copies.
    SxImageAlphaByte wide(4100, 16);
    ASSERT_TRUE(generateFractalNoiseMaskGpu(wide, 2.0f, 0.3f, 5.0f));
    EXPECT_FALSE(sameColumns(wide, 0, 2000, 2000));

    // In force until the end of the test. The masks made before it serve as the reference, and the
    // tiled one may differ by one level for rounding.
    const LoweredTextureLimit lowered(1024);
    SxImageAlphaByte tiled(2400, 48);
    ASSERT_TRUE(generateFractalNoiseMaskGpu(tiled, 2.0f, 0.3f, 5.0f));
    EXPECT_LE(largestMaskDifference(tiled, first), 1);
    const int side = computeTileSide(1024, maxTileSide, 9);
    EXPECT_FALSE(sameColumns(tiled, 0, side, side));
}

TEST(GpuFractalNoiseOps, ApplyKeepsAlphaAndMatchesOneTile)
{
    GpuTestSession session;
    auto input = makePhotoLikeImage(1300, 200, 4, 9);
    // Gives row 50 alphas from 20 to 219, so the alpha check below compares varying values and
    // would notice a constant written over them.
    for (int x = 0; x < input->width; ++x)
        input->getRow(50)[(size_t) x * 4] = (uint8_t) (x % 200 + 20);

    for (int variant = 0; variant < 2; ++variant)
    {
        SCOPED_TRACE(variant);
        // Both operations take the same arguments, so one pointer lets the loop body serve them
        // both.
        const auto apply = variant == 0 ? applyFractalNoiseGpu : applyFractalNoise2Gpu;

        auto unchanged = copyOf(*input);
        ASSERT_TRUE(apply(*unchanged, 3.0f, 0.0f, 0.2f, 2.0f));
        EXPECT_LE(maxByteDifference(*unchanged, *input), 1) << "strength 0";

        auto once = copyOf(*input);
        ASSERT_TRUE(apply(*once, 3.0f, 0.5f, 0.2f, 2.0f));
        EXPECT_GT(maxByteDifference(*once, *input), 20);
        for (int x = 0; x < input->width; ++x)
            ASSERT_EQ(channelAt(*once, x, 50, 0), channelAt(*input, x, 50, 0)) << "alpha is kept";

        // Lowered only after the untiled run, and restored at the end of each variant, so the
        // second variant's reference is again made under the normal limit.
        const LoweredTextureLimit lowered(512);
        auto tiled = copyOf(*input);
        ASSERT_TRUE(apply(*tiled, 3.0f, 0.5f, 0.2f, 2.0f));
        EXPECT_LE(maxByteDifference(*tiled, *once), 1);
    }
}

TEST(GpuFractalNoiseOps, RefusalsLeaveTheImage)
{
    GpuTestSession session;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const auto input = makeNoiseImage(40, 30, 2);
    auto image = copyOf(*input);
    // Each call has a NaN in a different argument. All three use the same image, so one comparison
    // afterwards covers them.
    EXPECT_FALSE(applyFractalNoiseGpu(*image, nan, 0.5f, 0.0f, 1.0f));
    EXPECT_FALSE(applyFractalNoise2Gpu(*image, 2.0f, nan, 0.0f, 1.0f));
    EXPECT_FALSE(applyFractalNoiseGpu(*image, 2.0f, 0.5f, 0.0f, nan));
    EXPECT_TRUE(sameBytes(*image, *input));

    SxImageAlphaByte mask(40, 30);
    mask.fillRect(SxRect(0.0f, 0.0f, 39.0f, 29.0f), 9);
    EXPECT_FALSE(generateFractalNoiseMaskGpu(mask, -2.0f, 0.0f, 1.0f));
    // The 9 written before the call must survive the refusal.
    EXPECT_EQ(mask.getValue(20, 20), 9);

    SxImageAlphaByte empty;
    // An empty mask counts as success, as there is nothing to fill.
    EXPECT_TRUE(generateFractalNoiseMaskGpu(empty, 2.0f, 0.0f, 1.0f));
}
