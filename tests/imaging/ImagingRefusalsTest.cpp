/*
 * Runs raster operations on small images and masks (shadows, relief, displacement, grain, blur,
 * smoothing, warp, pencil lines and mask work) and checks how they accept or refuse their
 * arguments. Two tables of named lambdas drive the two tests. For each row the loop builds fresh
 * rasters, drops any pending operation error, runs the lambda and then takes the error text. That
 * order matters, because the reason travels outside the return value and is read through
 * sxTakeOperationError. A refused call must also leave image and mask equal to copies made
 * beforehand, while an accepted call may change them.
 */
#include "core/SxGeometry.h"
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxOperationError.h"
#include "imaging/blur/SxAnisotropicSmoothing.h"
#include "imaging/blur/SxMotionBlur.h"
#include "imaging/raster/FloatPlane.h"
#include "imaging/relief/SxDropShadows.h"
#include "imaging/relief/SxEmbossLighting.h"
#include "imaging/relief/SxHeightDisplacement.h"
#include "imaging/relief/SxMaterial.h"
#include "imaging/relief/SxPaperTextures.h"
#include "imaging/segmentation/SxPaletteQuantisation.h"
#include "imaging/strokes/WarpField.h"
#include "imaging/texture/SxGrain.h"
#include "imaging/texture/SxMaskNoise.h"
#include "imaging/texture/SxMaskUtilities.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>

namespace imagingRefusals
{
    // NaN makes every ordering comparison false, so a range test such as blur < 0 does not catch
    // it, and the rows using it demand a check that does. Both constants stand at namespace scope,
    // where lambdas with an empty capture list can use them.
    constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
    // Infinity passes a test such as blur >= 0 and also a pure NaN test, so it has rows of its
    // own: a shadow offset, a relief depth and a mask grain amount.
    constexpr float infinite = std::numeric_limits<float>::infinity();

    // What a refused call may not touch: an image and a mask with every byte
    // distinct from its neighbours, and a height plane.
    struct RefusalRasters
    {
        // The three filled rasters share one size, so a single pair of loop indices is valid for
        // all of them. The other members keep their default construction.
        RefusalRasters() : image(16, 12), mask(16, 12), heights(16, 12)
        {
            for (int y = 0; y < image.height; ++y)
                for (int x = 0; x < image.width; ++x)
                {
                    // Each pixel takes four bytes, counted from the start that getRow gives for
                    // this row, so the fill does not assume that rows follow each other without
                    // gaps.
                    uint8_t* p = image.getRow(y) + (size_t) x * 4;
                    // The first three bytes never overflow: at x = 15, y = 11 they reach their
                    // largest values, 236, 228 and 224, so the casts lose nothing.
                    p[0] = (uint8_t) (120 + x * 7 + y);
                    p[1] = (uint8_t) (x * 13 + y * 3);
                    p[2] = (uint8_t) (y * 19 + x);
                    // This sum and the one for the mask can exceed 255, and only the low byte is
                    // kept. At x = 15, y = 11 the sum here is 652 and is stored as 140, while the
                    // mask's is 466 and is stored as 210.
                    p[3] = (uint8_t) ((x * 31 + y * 17) & 0xff);
                    mask.getRowPointer(y)[x] = (uint8_t) ((x * 23 + y * 11) & 0xff);
                    // The plane is indexed as one packed array of width times height floats. The
                    // values cycle through 0, 0.2, 0.4, 0.6 and 0.8; x = 3, y = 1 is index 19 and
                    // gets 0.8.
                    heights.data[(size_t) y * (size_t) heights.width + (size_t) x] = (float) ((x + y) % 5) * 0.2f;
                }
        }

        SxImageRgbaBytes image;
        SxImageAlphaByte mask;
        FloatPlane heights;
        // This and the next two are left default-constructed and serve as the arguments without
        // pixels or values. They live beside the filled rasters so that a row can swap one
        // argument and keep the others valid.
        SxImageRgbaBytes noImage;
        SxImageAlphaByte noMask;
        FloatPlane noHeights;
        // Stays at its defaults; the displacement rows pass it along and vary only the image, the
        // heights or the function called.
        SxMaterial material;
    };

    // Compares two masks by size and then by visible content. It is used after a refused call,
    // with the copy taken before that call as the second argument.
    bool refusalMaskUnchanged(const SxImageAlphaByte& a, const SxImageAlphaByte& b)
    {
        // The sizes have to be settled first, because the loop below uses a's height and width to
        // read from both masks.
        if (a.width != b.width || a.height != b.height)
            return false;
        // Comparing row by row, and only width bytes of each, keeps any padding at the end of a
        // row out of the result.
        for (int y = 0; y < a.height; ++y)
            if (std::memcmp(a.getRowPointer(y), b.getRowPointer(y), (size_t) a.width) != 0)
                return false;
        // Two masks of size 0 by 0 also end here, since the loop then has nothing to compare.
        return true;
    }

    // One row of the refusal table: a call that has to be turned down, and the exact words it has
    // to leave behind.
    struct RefusalCase
    {
        const char* name;
        // std::function lets lambdas with and without captures share one table. The rasters come
        // in by non-const reference, so the call works on the very objects that are compared
        // afterwards, not on a copy.
        std::function<bool(RefusalRasters&)> call;
        // The whole text is compared, including printed numbers such as "blur 2, offset inf, 0".
        // Changing a message or its number format in an operation therefore means changing the row
        // here too.
        const char* reason;
    };
}

// Every refused case answers false, leaves the image and the mask byte for
// byte as they were and states why on the calling thread.
TEST(ImagingRefusals, EachRefusedCaseAnswersFalseLeavesItsRastersAndStatesWhy)
{
    using namespace imagingRefusals;
    // The horizontal edges run backwards, from 5 to 2, while the vertical ones are in order, 5 to
    // 8. One reversed axis must be enough for a refusal.
    const SxRect reversed(5.0f, 5.0f, 2.0f, 8.0f);
    // Only the third coordinate is NaN. A test for reversed edges alone would miss it, as 0 > NaN
    // is false.
    const SxRect notFinite(0.0f, 0.0f, notANumber, 4.0f);
    // Most rows spoil one argument and keep the rest usable, so that the expected reason can only
    // come from that argument. Rows that capture by reference use reversed or notFinite, which are
    // declared above the table and so outlive it. Where a reason lists several values, the good
    // ones appear beside the bad one, as in "length -3, angle 0".
    const RefusalCase cases[] = {
        { "drop shadow, mask without pixels",
          [](RefusalRasters& r) { return dropShadowFromMask(r.image, r.noMask, 0xff000080u, 2.0f, 1.0f, 1.0f, nullptr); },
          "drop shadow refused: the image or the mask has no pixels" },
        { "drop shadow, blur not a number",
          [](RefusalRasters& r) { return dropShadowFromMask(r.image, r.mask, 0xff000080u, notANumber, 1.0f, 1.0f, nullptr); },
          "drop shadow refused: blur nan, offset 1, 1" },
        { "drop shadow, reversed rectangle",
          [&](RefusalRasters& r) { return dropShadowFromMask(r.image, r.mask, 0xff000080u, 2.0f, 1.0f, 1.0f, &reversed); },
          "drop shadow refused: the rectangle is reversed or not a number" },
        { "drop shadow of alpha, infinite offset",
          [](RefusalRasters& r) { return dropShadowFromAlpha(r.image, 0xff000080u, 2.0f, infinite, 0.0f); },
          "drop shadow refused: blur 2, offset inf, 0" },
        { "drop shadow of alpha, image without pixels",
          [](RefusalRasters& r) { return dropShadowFromAlpha(r.noImage, 0xff000080u, 2.0f, 1.0f, 0.0f); },
          "drop shadow refused: the image has no pixels" },
        { "placed drop shadow, origin not a number",
          [](RefusalRasters& r)
          { return dropShadowFromMaskAt(r.image, r.mask, 0xff000080u, 2.0f, 1.0f, 1.0f, SxPoint(notANumber, 0.0f)); },
          "drop shadow refused: the mask's origin is not a number" },
        { "relief lighting, height mask without pixels",
          [](RefusalRasters& r)
          { return embossWithLight(r.image, r.noMask, nullptr, 1.0f, 45.0f, 30.0f, 2.0f, 0.0f, 0.0f, nullptr); },
          "relief lighting refused: the image or the height mask has no pixels" },
        { "relief lighting, azimuth not a number",
          [](RefusalRasters& r)
          { return embossWithLight(r.image, r.mask, nullptr, 1.0f, notANumber, 30.0f, 2.0f, 0.0f, 0.0f, nullptr); },
          "relief lighting refused: a light angle, the depth or a strength is not a number" },
        { "relief mask, infinite depth",
          [](RefusalRasters& r) { return embossMask(r.mask, r.mask, 1.0f, 45.0f, 30.0f, infinite, nullptr); },
          "relief mask refused: a light angle, the depth or a strength is not a number" },
        { "relief mask, image without pixels",
          [](RefusalRasters& r) { return embossMask(r.noMask, r.mask, 1.0f, 45.0f, 30.0f, 2.0f, nullptr); },
          "relief mask refused: the image or the height mask has no pixels" },
        { "bump relief, shade not a number",
          [](RefusalRasters& r) { return embossClassic(r.image, r.mask, 1.0f, 45.0f, 30.0f, 2.0f, notANumber); },
          "bump relief refused: a light angle, the depth or a strength is not a number" },
        { "relief from a mask, strength not a number",
          [](RefusalRasters& r) { return applyEmbossMask(r.image, r.mask, notANumber, nullptr); },
          "relief refused: a light angle, the depth or a strength is not a number" },
        { "relief from a mask, mask without pixels",
          [](RefusalRasters& r) { return applyEmbossMask(r.image, r.noMask, 1.0f, nullptr); },
          "relief refused: the image or the height mask has no pixels" },
        { "perspective displacement, no heights",
          [](RefusalRasters& r) { return perspectiveDisplace(r.image, r.noHeights, r.material, SxPoint(8.0f, 6.0f)); },
          "height displacement refused: the image or the height map has no values" },
        { "height displacement, image without pixels",
          [](RefusalRasters& r) { return displaceImageByHeight(r.noImage, r.heights, r.material); },
          "height displacement refused: the image or the height map has no values" },
        { "grain, amount not a number",
          [](RefusalRasters& r) { return applyGrain(r.image, &r.mask, 10.0f, 1.0f, 3, notANumber); },
          "grain refused: the amount or the rectangle is not a number" },
        { "grain, rectangle not a number",
          [&](RefusalRasters& r) { return applyGrain(r.image, &r.mask, 10.0f, 1.0f, 3, 0.5f, &notFinite); },
          "grain refused: the amount or the rectangle is not a number" },
        { "grain, image without pixels",
          [](RefusalRasters& r) { return applyGrain(r.noImage, &r.mask, 10.0f, 1.0f, 3, 0.5f); },
          "grain refused: the image has no pixels" },
        { "mask grain, infinite amount",
          [](RefusalRasters& r) { return applyGrain(r.mask, nullptr, 10.0f, 1.0f, 3, infinite); },
          "grain refused: the amount is not a number" },
        { "mask grain, mask without pixels",
          [](RefusalRasters& r) { return applyGrain(r.noMask, nullptr, 10.0f, 1.0f, 3, 0.5f); },
          "grain refused: the mask has no pixels" },
        { "colour grain, grain size not a number",
          [](RefusalRasters& r) { return addColourGrain(r.image, notANumber, 1.0f, 3, 0.5f); },
          "grain refused: the amount, the grain size or the scale is not a number" },
        { "colour grain, image without pixels",
          [](RefusalRasters& r) { return addColourGrain(r.noImage, 10.0f, 1.0f, 3, 0.5f); },
          "grain refused: the image has no pixels" },
        { "motion blur, negative length",
          [](RefusalRasters& r) { return motionBlurRgba(r.image, r.image, -3.0f, 0.0f, 1); },
          "motion blur refused: length -3, angle 0" },
        { "motion blur, source of some size without pixels",
          [](RefusalRasters& r)
          {
              // This source claims to be 4 by 4 but was never given pixels. An image of size 0
              // would not do for this row: the second test expects motion blur of an empty image
              // onto itself to be accepted.
              SxImageRgbaBytes noPixels;
              noPixels.width = 4;
              noPixels.height = 4;
              // The answer is kept in a variable because the size still has to be put back before
              // returning.
              const bool answer = motionBlurRgba(r.image, noPixels, 3.0f, 0.0f, 1);
              // Restores the size the image was constructed with, so that its destructor does not
              // meet a 4 by 4 image without a buffer.
              noPixels.width = noPixels.height = 0;
              return answer;
          },
          "motion blur refused: the source or the destination has no pixels" },
        { "tensor smoothing, angle step below a degree",
          [](RefusalRasters& r) { return smoothAnisotropic(r.image, 10.0f, 0.8f, 0.5f, 1.0f, nullptr, nullptr); },
          "tensor smoothing refused: amplitude 10, step 0.8, angle step 0.5, precision 1, start angle 0" },
        { "tensor smoothing, strength mask of another size",
          [](RefusalRasters& r)
          {
              // The mask has pixels, but at 8 by 6 it is half the image's 16 by 12 in each
              // direction, so only the size mismatch can cause the refusal.
              const SxImageAlphaByte smaller(8, 6);
              return smoothAnisotropic(r.image, 10.0f, 0.8f, 30.0f, 1.0f, nullptr, &smaller);
          },
          "tensor smoothing refused: the strength mask is not the image's size or has no pixels" },
        { "texture tiling, texture without pixels",
          [](RefusalRasters& r) { return tileTexture(r.mask, r.noMask, 1.0f, SxPoint(0.0f, 0.0f)); },
          "texture tiling refused: the mask or the texture has no pixels" },
        { "texture tiling, the mask as its own texture",
          [](RefusalRasters& r) { return tileTexture(r.mask, r.mask, 1.0f, SxPoint(0.0f, 0.0f)); },
          "texture tiling refused: the texture is the mask it fills" },
        { "noise fill, octaves not a number",
          [](RefusalRasters& r) { return fillMaskWithFractalNoise(r.mask, 3, 0.05f, 1.0f, notANumber, 1.0f); },
          "noise fill refused: the octaves are not a number" },
        { "edge erosion, amplitude not a number",
          [](RefusalRasters& r) { return erodeMaskEdgesWithNoise(r.mask, r.mask, 8, 3, (double) notANumber); },
          "edge erosion refused: the amplitude is not a number" },
        { "edge erosion, reference without pixels",
          [](RefusalRasters& r) { return erodeMaskEdgesWithNoise(r.mask, r.noMask, 8, 3, 4.0); },
          "edge erosion refused: the mask or the reference has no pixels" },
        { "mask posterising, mask without pixels",
          [](RefusalRasters& r) { return quantizeMaskToPalette(r.noMask, 4, false); },
          "mask posterising refused: the mask has no pixels" },
        { "warp, rectangle not a number",
          [&](RefusalRasters& r) { return applyWarpField(r.image, r.image, WarpField {}, 1.0f, &notFinite); },
          "warp refused: the rectangle is not a number" },
        { "warp, destination without pixels",
          [](RefusalRasters& r) { return applyWarpField(r.noImage, r.image, WarpField {}, 1.0f); },
          "warp refused: the destination has no pixels" },
        { "pencil lines, radius not a number",
          [](RefusalRasters& r) { return pencilLineMask(r.mask, r.mask, nullptr, notANumber, 0.5f, 0.0f); },
          "pencil lines refused: radius nan, darkness 0.5, softening 0" },
        { "pencil line image, darkness not a number",
          [](RefusalRasters& r) { return pencilLineImage(r.image, r.image, nullptr, 4.0f, notANumber, 0.0f); },
          "pencil lines refused: radius 4, darkness nan, softening 0" },
        { "pencil lines from an image without pixels",
          [](RefusalRasters& r) { return pencilLineMaskFromImage(r.mask, r.noImage, nullptr, 4.0f, 0.5f, 0.0f); },
          "pencil lines refused: the source or the destination has no pixels" },
    };

    for (const auto& c : cases)
    {
        // All rows share the same expectations, so a failure would not show which row it belongs
        // to; the trace adds the row's name to the message.
        SCOPED_TRACE(c.name);
        // Fresh rasters for each row keep a call that wrongly writes something from upsetting the
        // rows after it.
        RefusalRasters rasters;
        // Both copies must be made before the call, as they are the reference for the comparisons
        // at the end of the loop.
        const SxImageRgbaBytes imageBefore(rasters.image);
        const SxImageAlphaByte maskBefore(rasters.mask);
        // The result is dropped on purpose: a reason left by earlier work on this thread must not
        // be taken for the one this row produces.
        sxTakeOperationError();

        // EXPECT rather than ASSERT lets the reason and both rasters still be checked when the
        // answer is wrong, and lets the remaining rows run.
        EXPECT_FALSE(c.call(rasters));
        EXPECT_EQ(sxTakeOperationError(), juce::String(c.reason));
        EXPECT_TRUE(rasters.image.isEqualTo(imageBefore));
        EXPECT_TRUE(refusalMaskUnchanged(rasters.mask, maskBefore));
    }
}

// What these operations take they do, answering true with no reason; an area
// that lies outside the raster is done too.
TEST(ImagingRefusals, TakenCallsAnswerTrueAndStateNothing)
{
    using namespace imagingRefusals;
    // The edges are finite and in order, 100 to 120 and 100 to 130, but lie wholly beyond the 16
    // by 12 rasters. Unlike a reversed or NaN rectangle, this is a valid request with nothing to
    // cover.
    const SxRect outside(100.0f, 100.0f, 120.0f, 130.0f);
    // Has no reason field, because the expected reason is the same for each row: an empty text.
    struct TakenCase
    {
        const char* name;
        std::function<bool(RefusalRasters&)> call;
    };
    // Besides ordinary calls, the rows mark where refusal stops. A grain size of 0 and a blur
    // length of 0.5 are accepted, though NaN and -3 are refused. Blur, warp, relief mask and edge
    // erosion take one raster as both source and destination, whereas texture tiling refuses that.
    // Motion blur and tensor smoothing accept an empty image, which grain and drop shadow turn
    // down.
    const TakenCase cases[] = {
        { "drop shadow", [](RefusalRasters& r) { return dropShadowFromMask(r.image, r.mask, 0xff000080u, 2.0f, 1.0f, 1.0f, nullptr); } },
        { "drop shadow beyond the image",
          [&](RefusalRasters& r) { return dropShadowFromMask(r.image, r.mask, 0xff000080u, 2.0f, 1.0f, 1.0f, &outside); } },
        { "drop shadow of alpha", [](RefusalRasters& r) { return dropShadowFromAlpha(r.image, 0xff000080u, 2.0f, 1.0f, 0.0f); } },
        { "placed drop shadow",
          [](RefusalRasters& r) { return dropShadowFromMaskAt(r.image, r.mask, 0xff000080u, 2.0f, 1.0f, 1.0f, SxPoint(2.0f, 1.0f)); } },
        { "relief lighting",
          [](RefusalRasters& r) { return embossWithLight(r.image, r.mask, nullptr, 1.0f, 45.0f, 30.0f, 2.0f, 0.0f, 0.0f, nullptr); } },
        { "relief lighting beyond the image",
          [&](RefusalRasters& r) { return embossWithLight(r.image, r.mask, nullptr, 1.0f, 45.0f, 30.0f, 2.0f, 0.0f, 0.0f, &outside); } },
        { "relief mask in place", [](RefusalRasters& r) { return embossMask(r.mask, r.mask, 1.0f, 45.0f, 30.0f, 2.0f, nullptr); } },
        { "bump relief", [](RefusalRasters& r) { return embossClassic(r.image, r.mask, 1.0f, 45.0f, 30.0f, 2.0f, 0.5f); } },
        { "relief from a mask", [](RefusalRasters& r) { return applyEmbossMask(r.image, r.mask, 1.0f, nullptr); } },
        { "perspective displacement",
          [](RefusalRasters& r) { return perspectiveDisplace(r.image, r.heights, r.material, SxPoint(8.0f, 6.0f)); } },
        { "height displacement", [](RefusalRasters& r) { return displaceImageByHeight(r.image, r.heights, r.material); } },
        { "grain", [](RefusalRasters& r) { return applyGrain(r.image, &r.mask, 10.0f, 1.0f, 3, 0.5f); } },
        { "mask grain", [](RefusalRasters& r) { return applyGrain(r.mask, nullptr, 10.0f, 1.0f, 3, 0.5f); } },
        { "colour grain", [](RefusalRasters& r) { return addColourGrain(r.image, 10.0f, 1.0f, 3, 0.5f); } },
        { "colour grain of no size", [](RefusalRasters& r) { return addColourGrain(r.image, 0.0f, 1.0f, 3, 0.5f); } },
        { "motion blur in place", [](RefusalRasters& r) { return motionBlurRgba(r.image, r.image, 3.0f, 0.4f, 1); } },
        { "motion blur shorter than a pixel", [](RefusalRasters& r) { return motionBlurRgba(r.image, r.image, 0.5f, 0.0f, 1); } },
        { "motion blur of an empty image", [](RefusalRasters& r) { return motionBlurRgba(r.noImage, r.noImage, 3.0f, 0.0f, 1); } },
        { "tensor smoothing", [](RefusalRasters& r) { return smoothAnisotropic(r.image, 10.0f, 0.8f, 30.0f, 1.0f, nullptr, &r.mask); } },
        { "texture tiling", [](RefusalRasters& r) { SxImageAlphaByte tile(4, 4); return tileTexture(r.mask, tile, 1.0f, SxPoint(1.0f, 2.0f)); } },
        { "noise fill", [](RefusalRasters& r) { return fillMaskWithFractalNoise(r.mask, 3, 0.05f, 1.0f, 3.0f, 1.0f); } },
        { "edge erosion in place", [](RefusalRasters& r) { return erodeMaskEdgesWithNoise(r.mask, r.mask, 8, 3, 4.0); } },
        { "mask posterising", [](RefusalRasters& r) { return quantizeMaskToPalette(r.mask, 4, false); } },
        { "warp in place", [](RefusalRasters& r) { return applyWarpField(r.image, r.image, WarpField {}, 1.0f); } },
        { "warp outside the image",
          [&](RefusalRasters& r) { return applyWarpField(r.image, r.image, WarpField {}, 1.0f, &outside); } },
        { "pencil lines", [](RefusalRasters& r) { return pencilLineMask(r.mask, r.mask, nullptr, 4.0f, 0.5f, 1.0f); } },
        { "pencil line image", [](RefusalRasters& r) { return pencilLineImage(r.image, r.image, &r.mask, 4.0f, 0.5f, 0.0f); } },
        { "tensor smoothing of an empty image",
          [](RefusalRasters& r) { return smoothAnisotropic(r.noImage, 10.0f, 0.8f, 30.0f, 1.0f, nullptr, nullptr); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Accepted calls may rewrite their rasters, so reusing them would make a row depend on the
        // ones before it.
        RefusalRasters rasters;
        // Clears what an earlier refusal may have left; otherwise the check for an empty text
        // could fail for a call that stated nothing.
        sxTakeOperationError();
        EXPECT_TRUE(c.call(rasters));
        // An accepted call must not leave a reason either, or a later reader could take it for a
        // failure.
        EXPECT_TRUE(sxTakeOperationError().isEmpty());
    }
}
