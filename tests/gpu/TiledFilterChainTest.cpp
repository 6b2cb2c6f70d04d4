/*
 * Checks the running of a filter chain over an image in tiles: first the arithmetic for tile
 * counts, read rectangles, tile sides and pasting, then whole runs on the GPU. Rectangles are
 * inclusive at both ends, and a tile is read with a margin that is stripped again when its pixels
 * are pasted back. The runs are compared with a copy taken beforehand or with a one-tile run of
 * the same image. A chain comes either as TestFilterChain, which is told its margin, or as
 * SxLinkedFilters, which adds it up from the nodes. Where a test makes its own filters, the
 * GpuTestSession is declared first and so destroyed last.
 */
#include "GpuTestSupport.h"

#include "gpu/ShaderTexts.h"
#include "gpu/filters/GPUImageBoxBlur.h"
#include "gpu/filters/GPUImageGaussianBlur.h"
#include "gpu/filters/GPUImageMotionBlur.h"
#include "gpu/filters/GPUImageUnsharpMaskFilter.h"
#include "gpu/ops/SxFilterChain.h"
#include "gpu/ops/TiledFilterChain.h"
#include "imaging/blur/SxUnsharpMaskSettings.h"

#include <gtest/gtest.h>

namespace
{
    // Clones made between two calls show as a gap in the raster identifiers.
    int rastersMadeDuring(const std::function<void()>& work)
    {
        const int before = SxImageRgbaBytes::takeNextIdentifier().getIntValue();
        work();
        // Reading an identifier uses one up, so with nothing made in between the second is already
        // 1 higher: 7, then 8, gives 0. One clone in between gives 7, then 9, and so 1.
        return SxImageRgbaBytes::takeNextIdentifier().getIntValue() - before - 1;
    }

    // A pass-through filter whose GPU work fails from a given frame on, as a
    // draw that runs out of GPU memory would.
    class FailingFromFrameFilter : public GPUImageFilter
    {
    public:
        explicit FailingFromFrameFilter(int firstFailingFrame) : failFrom(firstFailingFrame) {}

        bool renderToTexture(const GLfloat* vertices, const GLfloat* coordinates, GLuint texture) override
        {
            // The count rises before the comparison, so frames are numbered from 1 and a failing
            // call is counted too: with failFrom 4, three frames are drawn and the fourth call
            // returns false.
            if (++frames >= failFrom)
                return false;
            // The base class draws with the fragment text the filter was initialised with, so a
            // test can choose one that makes successful frames visible.
            return GPUImageFilter::renderToTexture(vertices, coordinates, texture);
        }

        int frames = 0;

    private:
        int failFrom;
    };

    bool rectIs(const SxRect& r, float left, float top, float right, float bottom)
    {
        // Exact comparison works here because the expected edges are small whole numbers, which a
        // float holds without rounding.
        return r.left == left && r.top == top && r.right == right && r.bottom == bottom;
    }
}

TEST(GpuTiledChain, TileGeometry)
{
    // Counts round up, so a partly filled tile counts as one: 4001 px at 2000 gives 3 columns. The
    // axes are independent, hence a width of 0 gives 0 columns while a height of 100 still gives
    // its row.
    struct Case { int width, height, side, columns, rows; };
    const Case cases[] = {
        { 2000, 1500, 2000, 1, 1 },
        { 4001, 10, 2000, 3, 1 },
        { 4000, 4000, 2000, 2, 2 },
        { 1, 1, 2000, 1, 1 },
        { 0, 100, 2000, 0, 1 },
        { 100, 0, 2000, 1, 0 },
    };
    for (const auto& c : cases)
    {
        const SxTileCounts counts = computeTileCounts(SxPoint((float) c.width, (float) c.height), c.side);
        EXPECT_EQ(counts.columns, c.columns) << c.width << " x " << c.height;
        EXPECT_EQ(counts.rows, c.rows) << c.width << " x " << c.height;
    }

    const SxPoint wide(4001, 10);
    // Column 2 starts at 2 x 2000 = 4000, which is also the image's last pixel column, so left
    // equals right. A height of 10 gives bottom 9.
    EXPECT_TRUE(rectIs(computeTileRect(wide, 2000, 2, 0), 4000, 0, 4000, 9)) << "the last column is 1 px wide";

    SxRect insets;
    const SxRect read = computeReadRect(wide, 2000, 1, 0, 10, insets);
    // Tile 1 covers 2000..3999 and would read 1990..4009 with a margin of 10, but the image ends
    // at 4000. The insets hold what was really added on each side, here 10 on the left and 1 on
    // the right, because that is what the paste must strip.
    EXPECT_TRUE(rectIs(read, 1990, 0, 4000, 9));
    EXPECT_TRUE(rectIs(insets, 10, 0, 1, 0));

    const SxRect first = computeReadRect(SxPoint(5000, 5000), 2000, 0, 1, 10, insets);
    // The first column has no neighbour on its left, so that inset is 0 while the other three
    // sides get the full 10.
    EXPECT_TRUE(rectIs(first, 0, 1990, 2009, 4009));
    EXPECT_TRUE(rectIs(insets, 0, 10, 10, 10));

    // A negative margin counts as 0. Taken literally it would shrink the read rectangle below the
    // tile and leave pixels unrendered.
    const SxRect noMargin = computeReadRect(wide, 2000, 1, 0, -5, insets);
    EXPECT_TRUE(rectIs(noMargin, 2000, 0, 3999, 9));
    EXPECT_TRUE(rectIs(insets, 0, 0, 0, 0));
}

TEST(GpuTiledChain, TileSideRule)
{
    // The expected side is the smallest of the limit, 95 % of the GL limit rounded down, and the
    // GL limit less two margins, but not below 0. For 2048 with margin 60 these are 2000, 1945 and
    // 1928, so 1928; for 100 with margin 60 the last is -20, which becomes 0.
    struct Case { int glLimit, limit, margin, side; };
    const Case cases[] = {
        { 16384, 2000, 0, 2000 },
        { 16384, 1024, 40, 1024 },
        { 1024, 2000, 0, 972 },  // 95 % of the GL limit
        { 1024, 2000, 10, 972 },
        { 2048, 2000, 60, 1928 }, // 1945 + 2 x 60 would not fit
        { 512, 512, 1, 486 },
        { 100, 2000, 60, 0 },    // nothing fits
    };
    for (const auto& c : cases)
        EXPECT_EQ(computeTileSide(c.glLimit, c.limit, c.margin), c.side)
            << c.glLimit << ", " << c.limit << ", " << c.margin;
}

// An image tiled anyway gets tiles whose read rectangle keeps to the memory
// side; one that fits a tile keeps it, and large margins keep a usable tile.
TEST(GpuTiledChain, MemorySideRule)
{
    // A margin is read on both sides of a tile, so a margin of 30 takes 60 off the memory side.
    // The 1000 x 4000 case is narrower than its side but taller, which shows that one axis is
    // enough to make an image count as tiled.
    struct Case
    {
        int width, height, side, margin, expected;
    };
    const Case cases[] = {
        { 2000, 1500, 2000, 30, 2000 },                          // one tile
        { 6000, 4000, 2000, 30, tileMemoryReadSide - 60 },       // tiled anyway
        { 1000, 4000, 2000, 0, tileMemoryReadSide },             // tall, no margin
        { 6000, 4000, 2000, 400, tileMemorySmallestSide },       // margins beyond the memory side
        { 6000, 4000, 700, 30, 700 },                            // already smaller
        { 6000, 4000, 0, 30, 0 },                                // nothing fits
    };
    for (const auto& c : cases)
        EXPECT_EQ(limitTileSideForMemory(c.width, c.height, c.side, c.margin), c.expected)
            << c.width << " x " << c.height << ", side " << c.side << ", margin " << c.margin;
}

TEST(GpuTiledChain, PasteWritesOnlyTheInnerPart)
{
    SxImageRgbaBytes image(6, 4);
    image.fill(0);
    // A read-back of columns 1..5, rows 0..3 whose bytes are their column.
    std::vector<uint8_t> bytes(5 * 4 * 4);
    // Buffer column x is image column x + 1, since the read-back starts at column 1. The value 10
    // + x + 1 therefore names the image column where the byte belongs, and a paste that is shifted
    // sideways shows up as a wrong number.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            for (int k = 0; k < 4; ++k)
                bytes[(size_t) (y * 5 + x) * 4 + (size_t) k] = (uint8_t) (10 + x + 1);

    // The stride of 20 is 5 pixels of 4 bytes. The insets leave columns 1 + 1 = 2 to 5 - 2 = 3 and
    // rows 0 + 1 = 1 to 3; everything outside must keep the zero fill.
    pasteTileInnerPart(image, bytes.data(), 20, SxRect(1, 0, 5, 3), SxRect(1, 1, 2, 0));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
        {
            const bool inner = x >= 2 && x <= 3 && y >= 1;
            EXPECT_EQ(image.getRow(y)[x * 4 + 1], inner ? 10 + x : 0) << x << ", " << y;
        }
}

TEST(GpuTiledChain, OneTileTakesNoCopyAndSeveralTakeOne)
{
    GpuTestSession session;
    auto filter = makePassthroughFilter();
    auto image = makeNoiseImage(2000, 1500, 1);
    auto original = copyOf(*image);

    bool ok = false;
    // The limit equals the width, so one tile covers the image. The comparison copy was made
    // before the counting starts and is not included.
    EXPECT_EQ(rastersMadeDuring([&] { ok = runTiledFilterChain(*image, TestFilterChain(filter.get(), filter.get(), 0.0f), 2000); }), 0);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(sameBytes(*image, *original));

    // Now the tiles overlap by the margin, so a later tile reads pixels that also belong to an
    // earlier one. The count of 1 shows that the copy is made per run, not per tile.
    EXPECT_EQ(rastersMadeDuring([&] { ok = runTiledFilterChain(*image, TestFilterChain(filter.get(), filter.get(), 5.0f), 1000); }), 1);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(sameBytes(*image, *original));
}

TEST(GpuTiledChain, PassThroughOverManyTilesKeepsEveryByte)
{
    expectTiledPassThroughKeepsBytes();
}

TEST(GpuTiledChain, ConvolutionTiledEqualsOneTile)
{
    expectTiledConvolutionMatchesOneTile();
}

TEST(GpuTiledChain, MarginlessTilesPasteWhole)
{
    GpuTestSession session;
    auto filter = makePassthroughFilter();
    auto image = makeDistinctBytesImage(130, 70);
    auto original = copyOf(*image);
    // 130 x 70 at 32 gives 5 x 3 tiles, the last column 2 px wide and the last row 6 px high, so
    // cut-off tiles are pasted as well.
    ASSERT_TRUE(runTiledFilterChain(*image, TestFilterChain(filter.get(), filter.get(), 0.0f), 32));
    EXPECT_TRUE(sameBytes(*image, *original));
    ASSERT_TRUE(runTiledFilterChain(*image, TestFilterChain(filter.get(), filter.get(), -3.0f), 32));
    EXPECT_TRUE(sameBytes(*image, *original));
}

TEST(GpuTiledChain, BadArgumentsAndEmptyImages)
{
    GpuTestSession session;
    auto filter = makePassthroughFilter();
    auto image = makeDistinctBytesImage(10, 10);
    auto original = copyOf(*image);

    // Each call spoils one argument of a run that would otherwise work: the limit, the first
    // filter, the last filter, then the margin. A refused run must leave the image untouched.
    EXPECT_FALSE(runTiledFilterChain(*image, TestFilterChain(filter.get(), filter.get(), 0.0f), 0));
    EXPECT_FALSE(runTiledFilterChain(*image, TestFilterChain(filter.get(), filter.get(), 0.0f), -7));
    EXPECT_FALSE(runTiledFilterChain(*image, TestFilterChain(nullptr, filter.get(), 0.0f), 2000));
    EXPECT_FALSE(runTiledFilterChain(*image, TestFilterChain(filter.get(), nullptr, 0.0f), 2000));
    EXPECT_FALSE(runTiledFilterChain(*image, TestFilterChain(filter.get(), filter.get(), std::nanf("")), 2000));
    EXPECT_TRUE(sameBytes(*image, *original));

    SxImageRgbaBytes empty;
    // An empty image is a success with nothing to do, but the limit is still checked: with 0 the
    // run fails even here.
    EXPECT_TRUE(runTiledFilterChain(empty, TestFilterChain(filter.get(), filter.get(), 0.0f), 2000));
    EXPECT_FALSE(runTiledFilterChain(empty, TestFilterChain(filter.get(), filter.get(), 0.0f), 0));
}

TEST(GpuTiledChain, FailedTileLeavesTheImageAsItWas)
{
    GpuTestSession session;
    // The shader inverts the colours so that a tile written back before the failure would be
    // noticed; a pass-through would hide it.
    const juce::String invert = swizzleHelpersText
                                + "varying vec2 textureCoordinate;\n"
                                  "uniform sampler2D inputImageTexture;\n"
                                  "void main() { vec4 c = swizzleIn(texture2D(inputImageTexture, textureCoordinate));\n"
                                  "              gl_FragColor = swizzleOut(vec4(1.0 - c.rgb, c.a)); }\n";

    struct Case { int failingFrame; int limit; };
    // 70 x 50 at 30 gives 3 x 2 tiles, so a failure at frame 4 comes after three finished tiles
    // whose results must not reach the image.
    const Case cases[] = { { 1, 2000 }, { 1, 30 }, { 4, 30 } }; // one tile; first tile; a later tile
    for (const auto& c : cases)
    {
        SCOPED_TRACE("frame " + juce::String(c.failingFrame) + ", limit " + juce::String(c.limit));
        NodePtr<FailingFromFrameFilter> filter(new FailingFromFrameFilter(c.failingFrame));
        ASSERT_TRUE(filter->initWithFragmentText(invert));

        auto image = makeDistinctBytesImage(70, 50);
        auto original = copyOf(*image);
        EXPECT_FALSE(runTiledFilterChain(*image, TestFilterChain(filter.get(), filter.get(), 3.0f), c.limit));
        EXPECT_TRUE(sameBytes(*image, *original));
        EXPECT_EQ(filter->frames, c.failingFrame) << "the run stops at the failing tile";
    }
}

// Each filter declares how far it reads; a linked chain adds the reaches of
// its nodes from first to last, following a group's output from its last
// member, and the farthest branch counts.
TEST(GpuTiledChain, LinkedFiltersAddUpTheReachTheirNodesDeclare)
{
    GpuTestSession session;
    auto passThrough = makePassthroughFilter();
    auto otherPassThrough = makePassthroughFilter();

    NodePtr<GPUImageGaussianBlur> gaussian(new GPUImageGaussianBlur());
    ASSERT_TRUE(gaussian->setParameters(3.0f, 2, false));
    NodePtr<GPUImageMotionBlur> motion(new GPUImageMotionBlur());
    motion->useProgramCache = true;
    motion->checkCachedSource = true;
    ASSERT_TRUE(motion->initWithLength(5.0f, GpuMotionBlurWeights::even));
    NodePtr<GPUImageBoxBlur> box(new GPUImageBoxBlur());
    box->useProgramCache = true;
    box->checkCachedSource = true;
    ASSERT_TRUE(box->initWithBlurSize(4.0f, 1.5f, 2, false));
    NodePtr<GPUImageUnsharpMaskFilter> unsharp(new GPUImageUnsharpMaskFilter());
    ASSERT_TRUE(unsharp->setParameters(4.0f, 1.0f));

    EXPECT_EQ(SxLinkedFilters(passThrough.get(), passThrough.get()).pixelReach(), 0.0f);
    EXPECT_EQ(SxLinkedFilters(gaussian.get(), gaussian.get()).pixelReach(), 6.0f);
    EXPECT_EQ(SxLinkedFilters(motion.get(), motion.get()).pixelReach(), 10.0f);
    EXPECT_EQ(SxLinkedFilters(unsharp.get(), unsharp.get()).pixelReach(), unsharpMaskReach(4.0f));
    // Two runs, each reaching its outermost pair (2 x 2 - 0.5) x 1.5 = 5.25, whole: 6.
    EXPECT_EQ(SxLinkedFilters(box.get(), box.get()).pixelReach(), 12.0f);

    // pass-through -> unsharp group -> Gaussian -> motion, with a pass-through
    // branch off the group that reaches less than the way to the end.
    passThrough->addTarget(unsharp.get());
    unsharp->addTarget(gaussian.get());
    unsharp->addTarget(otherPassThrough.get());
    gaussian->addTarget(motion.get());
    // The sum follows the path through the unsharp group, the Gaussian (6) and the motion blur
    // (10). The side branch ends in a pass-through of reach 0 and adds nothing.
    EXPECT_EQ(SxLinkedFilters(passThrough.get(), motion.get()).pixelReach(), unsharpMaskReach(4.0f) + 6.0f + 10.0f);
    // The chain ends at the node it is given, so the motion blur still linked behind the Gaussian
    // is not counted.
    EXPECT_EQ(SxLinkedFilters(passThrough.get(), gaussian.get()).pixelReach(), unsharpMaskReach(4.0f) + 6.0f);
    EXPECT_EQ(SxLinkedFilters(nullptr, motion.get()).pixelReach(), 0.0f);
    // The links are taken off while all the filters they join are still alive.
    passThrough->removeAllTargets();
    unsharp->removeAllTargets();
    gaussian->removeAllTargets();
}

// The runner overlaps the tiles by the chain's reach: a blur tiled through
// its own declared reach gives the one-tile result, through none it shows
// seams.
TEST(GpuTiledChain, TheRunnerOverlapsTilesByTheReachTheChainDeclares)
{
    GpuTestSession session;
    NodePtr<GPUImageGaussianBlur> blur(new GPUImageGaussianBlur());
    ASSERT_TRUE(blur->setParameters(6.0f, 2, false));
    // Noise makes missing neighbours show at the tile edges; in a flat image a blur without any
    // overlap would look the same.
    const auto input = makeNoiseImage(300, 200, 9);

    auto whole = copyOf(*input);
    ASSERT_TRUE(runTiledFilterChain(*whole, SxLinkedFilters(blur.get(), blur.get()), 2000));
    auto tiled = copyOf(*input);
    // 300 x 200 at 64 gives 5 x 4 tiles. The tolerance of 1 leaves room for rounding.
    ASSERT_TRUE(runTiledFilterChain(*tiled, SxLinkedFilters(blur.get(), blur.get()), 64));
    EXPECT_LE(maxByteDifference(*tiled, *whole), 1);

    auto seamed = copyOf(*input);
    ASSERT_TRUE(runTiledFilterChain(*seamed, TestFilterChain(blur.get(), blur.get(), 0.0f), 64));
    EXPECT_GT(maxByteDifference(*seamed, *whole), 1) << "without the overlap the tiles' edges differ";
}
