#include "OpsTestSupport.h"

#include "core/SxImageAlphaByte.h"
#include "gpu/ops/MaskTilePaste.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    // A tile of w x h pixels whose red byte is 10 x row + column and whose
    // other bytes are 7, rows w x 4 bytes apart.
    std::vector<uint8_t> makeTile(int w, int h)
    {
        std::vector<uint8_t> bytes((size_t) w * h * 4, 7);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                bytes[((size_t) y * w + x) * 4 + 1] = (uint8_t) (10 * y + x);
        return bytes;
    }

    std::vector<uint8_t> maskBytes(const SxImageAlphaByte& mask)
    {
        return std::vector<uint8_t>(mask.pixels, mask.pixels + (size_t) mask.width * mask.height);
    }
}

TEST(GpuMaskTilePaste, TextureSizeTestAgreesWithTheLimit)
{
    GpuTestSession session;
    ASSERT_TRUE(makeSharedGLContextCurrent());
    const int limit = queryMaxTextureSize();
    releaseSharedGLContext();
    ASSERT_GT(limit, 0);
    EXPECT_TRUE(isMaxTextureSizeAtLeast(limit));
    EXPECT_TRUE(isMaxTextureSizeAtLeast(1));
    EXPECT_FALSE(isMaxTextureSizeAtLeast(limit + 1));

    const LoweredTextureLimit lowered(1024);
    EXPECT_TRUE(isMaxTextureSizeAtLeast(1024));
    EXPECT_FALSE(isMaxTextureSizeAtLeast(1025));
}

TEST(GpuMaskTilePaste, OnePixelReadsTheRedByteOfTheRightTilePixel)
{
    const auto tile = makeTile(6, 5);
    SxImageAlphaByte mask(8, 8);

    pasteTileRedIntoMask(mask, tile.data(), 6 * 4, SxRect(3.0f, 2.0f, 3.0f, 2.0f));
    EXPECT_EQ(mask.getValue(3, 2), 0) << "the tile's first pixel, red byte 0";
    mask.getRowPointer(2)[3] = 99;
    pasteTileRedIntoMask(mask, tile.data(), 6 * 4, SxRect(3.9f, 2.9f, 3.9f, 2.9f));
    EXPECT_EQ(mask.getValue(3, 2), 0) << "bounds are truncated";

    SxImageAlphaByte inner(8, 8);
    // Working rectangle (1, 1)-(6, 5) with margins left 2, top 1, right 3, bottom 3:
    // the inner part is the single pixel (3, 2), tile pixel (2, 1).
    pasteTileInnerRedIntoMask(inner, tile.data(), 6 * 4, SxRect(1.0f, 1.0f, 6.0f, 5.0f), SxRect(2.0f, 1.0f, 3.0f, 3.0f));
    EXPECT_EQ(inner.getValue(3, 2), 12);
    int written = 0;
    for (uint8_t v : maskBytes(inner))
        written += v != 0 ? 1 : 0;
    EXPECT_EQ(written, 1);
}

TEST(GpuMaskTilePaste, RectanglesCopyRowsAndStayInsideTheMask)
{
    const auto tile = makeTile(6, 5);

    SxImageAlphaByte mask(8, 8);
    pasteTileRedIntoMask(mask, tile.data(), 6 * 4, SxRect(2.0f, 3.0f, 4.0f, 4.0f));
    for (int y = 3; y <= 4; ++y)
        for (int x = 2; x <= 4; ++x)
            EXPECT_EQ(mask.getValue(x, y), 10 * (y - 3) + (x - 2)) << x << ", " << y;

    struct Case
    {
        const char* what;
        SxRect rect;
    };
    for (const Case& c : { Case { "bottom above top", SxRect(1.0f, 4.0f, 3.0f, 3.0f) },
                           Case { "right left of left", SxRect(4.0f, 1.0f, 3.0f, 3.0f) } })
    {
        SCOPED_TRACE(c.what);
        SxImageAlphaByte untouched(8, 8);
        pasteTileRedIntoMask(untouched, tile.data(), 6 * 4, c.rect);
        pasteTileInnerRedIntoMask(untouched, tile.data(), 6 * 4, c.rect, SxRect());
        EXPECT_EQ(maskBytes(untouched), std::vector<uint8_t>(64, 0));
    }

    // Reaching past the right and bottom of a 4 x 4 mask and above and left of
    // it: only the part inside is written, from the matching tile pixels.
    SxImageAlphaByte small(4, 4);
    pasteTileRedIntoMask(small, tile.data(), 6 * 4, SxRect(2.0f, 1.0f, 7.0f, 5.0f));
    EXPECT_EQ(small.getValue(3, 3), 10 * 2 + 1);
    EXPECT_EQ(small.getValue(2, 1), 0);
    EXPECT_EQ(small.getValue(1, 1), 0);
    SxImageAlphaByte shifted(4, 4);
    pasteTileRedIntoMask(shifted, tile.data(), 6 * 4, SxRect(-1.0f, -2.0f, 2.0f, 1.0f));
    EXPECT_EQ(shifted.getValue(0, 0), 10 * 2 + 1);
    EXPECT_EQ(shifted.getValue(2, 1), 10 * 3 + 3);
    EXPECT_EQ(shifted.getValue(3, 0), 0);
}
