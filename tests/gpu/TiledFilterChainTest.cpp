#include "GpuTestSupport.h"

#include "gpu/ShaderTexts.h"
#include "gpu/ops/TiledFilterChain.h"

#include <gtest/gtest.h>

namespace
{
    // Clones made between two calls show as a gap in the raster identifiers.
    int rastersMadeDuring(const std::function<void()>& work)
    {
        const int before = SxImageRgbaBytes::takeNextIdentifier().getIntValue();
        work();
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
            if (++frames >= failFrom)
                return false;
            return GPUImageFilter::renderToTexture(vertices, coordinates, texture);
        }

        int frames = 0;

    private:
        int failFrom;
    };

    bool rectIs(const SxRect& r, float left, float top, float right, float bottom)
    {
        return r.left == left && r.top == top && r.right == right && r.bottom == bottom;
    }
}

TEST(GpuTiledChain, TileGeometry)
{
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
    EXPECT_TRUE(rectIs(computeTileRect(wide, 2000, 2, 0), 4000, 0, 4000, 9)) << "the last column is 1 px wide";

    SxRect insets;
    const SxRect read = computeReadRect(wide, 2000, 1, 0, 10, insets);
    EXPECT_TRUE(rectIs(read, 1990, 0, 4000, 9));
    EXPECT_TRUE(rectIs(insets, 10, 0, 1, 0));

    const SxRect first = computeReadRect(SxPoint(5000, 5000), 2000, 0, 1, 10, insets);
    EXPECT_TRUE(rectIs(first, 0, 1990, 2009, 4009));
    EXPECT_TRUE(rectIs(insets, 0, 10, 10, 10));

    const SxRect noMargin = computeReadRect(wide, 2000, 1, 0, -5, insets);
    EXPECT_TRUE(rectIs(noMargin, 2000, 0, 3999, 9));
    EXPECT_TRUE(rectIs(insets, 0, 0, 0, 0));
}

TEST(GpuTiledChain, TileSideRule)
{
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
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            for (int k = 0; k < 4; ++k)
                bytes[(size_t) (y * 5 + x) * 4 + (size_t) k] = (uint8_t) (10 + x + 1);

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
    EXPECT_EQ(rastersMadeDuring([&] { ok = runTiledFilterChain(*image, filter.get(), filter.get(), 0.0f, 2000); }), 0);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(sameBytes(*image, *original));

    EXPECT_EQ(rastersMadeDuring([&] { ok = runTiledFilterChain(*image, filter.get(), filter.get(), 5.0f, 1000); }), 1);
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
    ASSERT_TRUE(runTiledFilterChain(*image, filter.get(), filter.get(), 0.0f, 32));
    EXPECT_TRUE(sameBytes(*image, *original));
    ASSERT_TRUE(runTiledFilterChain(*image, filter.get(), filter.get(), -3.0f, 32));
    EXPECT_TRUE(sameBytes(*image, *original));
}

TEST(GpuTiledChain, BadArgumentsAndEmptyImages)
{
    GpuTestSession session;
    auto filter = makePassthroughFilter();
    auto image = makeDistinctBytesImage(10, 10);
    auto original = copyOf(*image);

    EXPECT_FALSE(runTiledFilterChain(*image, filter.get(), filter.get(), 0.0f, 0));
    EXPECT_FALSE(runTiledFilterChain(*image, filter.get(), filter.get(), 0.0f, -7));
    EXPECT_FALSE(runTiledFilterChain(*image, nullptr, filter.get(), 0.0f, 2000));
    EXPECT_FALSE(runTiledFilterChain(*image, filter.get(), nullptr, 0.0f, 2000));
    EXPECT_FALSE(runTiledFilterChain(*image, filter.get(), filter.get(), std::nanf(""), 2000));
    EXPECT_TRUE(sameBytes(*image, *original));

    SxImageRgbaBytes empty;
    EXPECT_TRUE(runTiledFilterChain(empty, filter.get(), filter.get(), 0.0f, 2000));
    EXPECT_FALSE(runTiledFilterChain(empty, filter.get(), filter.get(), 0.0f, 0));
}

TEST(GpuTiledChain, FailedTileLeavesTheImageAsItWas)
{
    GpuTestSession session;
    const juce::String invert = swizzleHelpersText
                                + "varying vec2 textureCoordinate;\n"
                                  "uniform sampler2D inputImageTexture;\n"
                                  "void main() { vec4 c = swizzleIn(texture2D(inputImageTexture, textureCoordinate));\n"
                                  "              gl_FragColor = swizzleOut(vec4(1.0 - c.rgb, c.a)); }\n";

    struct Case { int failingFrame; int limit; };
    const Case cases[] = { { 1, 2000 }, { 1, 30 }, { 4, 30 } }; // one tile; first tile; a later tile
    for (const auto& c : cases)
    {
        SCOPED_TRACE("frame " + juce::String(c.failingFrame) + ", limit " + juce::String(c.limit));
        NodePtr<FailingFromFrameFilter> filter(new FailingFromFrameFilter(c.failingFrame));
        ASSERT_TRUE(filter->initWithFragmentText(invert));

        auto image = makeDistinctBytesImage(70, 50);
        auto original = copyOf(*image);
        EXPECT_FALSE(runTiledFilterChain(*image, filter.get(), filter.get(), 3.0f, c.limit));
        EXPECT_TRUE(sameBytes(*image, *original));
        EXPECT_EQ(filter->frames, c.failingFrame) << "the run stops at the failing tile";
    }
}
