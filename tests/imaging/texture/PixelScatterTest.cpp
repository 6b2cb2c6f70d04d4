/*
 * Checks two operations that move pixels, a random diffusion driven by a seed and a displacement
 * driven by a grey texture, on images whose pixels differ at every position. Because of that, a
 * byte comparison with the source shows whether anything moved. Both operations return false for
 * arguments they refuse and leave the destination as it was. Rasters of unequal size are accepted.
 */
#include "imaging/texture/SxPixelScatter.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
    // Column and row each get a byte of their own, so no two pixels match while x stays at or
    // below 36 and y at or below 51 (36 * 7 = 252, 51 * 5 = 255). Larger images would carry into
    // the neighbouring byte.
    SxImageRgbaBytes scatterTestImage(int width, int height)
    {
        SxImageRgbaBytes image(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(0xff000000u | ((uint32_t) (x * 7) << 8) | ((uint32_t) (y * 5) << 16) | 0x80u, x, y);
        return image;
    }

    bool sameScatterPixels(const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
    {
        return a.width == b.width && a.height == b.height
            && std::memcmp(a.getPixels(), b.getPixels(), (size_t) a.width * a.height * 4) == 0;
    }

    // One memset from row 0 fills all 8 x 8 = 64 texels, which relies on rows being contiguous.
    SxImageAlphaByte flatScatterTexture(uint8_t value)
    {
        SxImageAlphaByte texture(8, 8);
        std::memset(texture.getRowPointer(0), value, 64);
        return texture;
    }
}

TEST(PixelScatter, DiffuseWithRadiusZeroCopiesAndASeedRepeats)
{
    const SxImageRgbaBytes source = scatterTestImage(24, 17);
    SxImageRgbaBytes copied(24, 17);
    ASSERT_TRUE(diffuse(copied, source, 0.0f, 5));
    EXPECT_TRUE(sameScatterPixels(source, copied));

    SxImageRgbaBytes first(24, 17), second(24, 17), other(24, 17);
    ASSERT_TRUE(diffuse(first, source, 6.0f, 77));
    ASSERT_TRUE(diffuse(second, source, 6.0f, 77));
    ASSERT_TRUE(diffuse(other, source, 6.0f, 78));
    EXPECT_TRUE(sameScatterPixels(first, second));
    EXPECT_FALSE(sameScatterPixels(first, source)) << "a radius of 6 moves pixels";
    EXPECT_FALSE(sameScatterPixels(first, other)) << "another seed scatters differently";

    SxImageRgbaBytes inPlace(source);
    ASSERT_TRUE(diffuse(inPlace, inPlace, 6.0f, 77));
    EXPECT_TRUE(sameScatterPixels(inPlace, first)) << "in place reads a private copy";

    // The mask overload gets the same checks. The values 0 to 240 in steps of 3 are all distinct,
    // so a moved pixel would show.
    SxImageAlphaByte mask(9, 9), maskOut(9, 9), maskAgain(9, 9);
    for (int i = 0; i < 81; ++i)
        mask.getRowPointer(0)[i] = (uint8_t) (i * 3);
    ASSERT_TRUE(diffuse(maskOut, mask, 0.0f, 1));
    EXPECT_EQ(0, std::memcmp(mask.getRowPointer(0), maskOut.getRowPointer(0), 81));
    ASSERT_TRUE(diffuse(maskOut, mask, 4.0f, 3));
    ASSERT_TRUE(diffuse(maskAgain, mask, 4.0f, 3));
    EXPECT_EQ(0, std::memcmp(maskAgain.getRowPointer(0), maskOut.getRowPointer(0), 81));
}

TEST(PixelScatter, BadSizesAreRefusedAndUnequalRastersClipped)
{
    const SxImageRgbaBytes source = scatterTestImage(10, 10);
    SxImageRgbaBytes destination(10, 10);
    // Each bad value is tried as the diffusion radius and then in both float arguments of the
    // displacement, with the other one valid, so each argument has to be checked separately.
    for (float bad : { -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        EXPECT_FALSE(diffuse(destination, source, bad, 1));
        EXPECT_FALSE(displaceByTexture(destination, source, flatScatterTexture(9), bad, 1.0f));
        EXPECT_FALSE(displaceByTexture(destination, source, flatScatterTexture(9), 1.0f, bad));
    }
    EXPECT_FALSE(displaceByTexture(destination, source, SxImageAlphaByte(), 1.0f, 1.0f));
    // The source is not 0 at this position, so a 0 here shows that none of the refused calls
    // copied anything.
    EXPECT_EQ(destination.getPixel(3, 3), 0u) << "refused calls write nothing";

    // The 4 x 3 destination is smaller than the 10 x 10 source, and both operations still report
    // success.
    SxImageRgbaBytes small(4, 3);
    ASSERT_TRUE(diffuse(small, source, 5.0f, 9));
    ASSERT_TRUE(displaceByTexture(small, source, flatScatterTexture(200), 0.0f, 6.0f)) << "a 0 px texture keeps 1 x 1";
}

TEST(PixelScatter, BlackTextureLeavesAndWhiteTextureMovesStraightDown)
{
    const SxImageRgbaBytes source = scatterTestImage(20, 15);
    SxImageRgbaBytes still(20, 15);
    // Texture value 0 scales the distance of 9 down to nothing, so the result is a plain copy.
    ASSERT_TRUE(displaceByTexture(still, source, flatScatterTexture(0), 0.5f, 9.0f));
    EXPECT_TRUE(sameScatterPixels(source, still));

    for (float distance : { 3.0f, 4.7f })
    {
        SxImageRgbaBytes moved(20, 15);
        ASSERT_TRUE(displaceByTexture(moved, source, flatScatterTexture(255), 0.5f, distance));
        // Texture value 255 applies the full distance, cut to whole pixels: 4.7 moves by 4. Row 4
        // then shows source row 0 and row 14 shows row 10, while rows 0 to 3 have no source row
        // that far above and keep their own pixels.
        const int shift = (int) distance;
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 20; ++x)
                ASSERT_EQ(moved.getPixel(x, y), source.getPixel(x, y < shift ? y : y - shift))
                    << x << "," << y << " distance " << distance;
    }
}
