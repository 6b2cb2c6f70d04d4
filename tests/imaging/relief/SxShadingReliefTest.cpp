/*
 * Checks the relief lighting done by SxShading on small synthetic images, height planes and masks.
 * The helpers build these inputs, and prepareLights runs before any drawing because it derives the
 * light directions, ambient terms and brightness factor that the drawing calls use. Most tests
 * then copy an original, light the copy and compare pixels, so a change can be told from pixels
 * left alone. Others call the per-pixel kernel, the light planes or the light mask directly and
 * compare them with terms worked out by hand. Rectangles passed by pointer are both input and
 * output: they come back clipped.
 */
#include "core/SxGeometry.h"
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/raster/FloatPlane.h"
#include "imaging/relief/SxMaterial.h"
#include "imaging/relief/SxShading.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace
{
    std::unique_ptr<FloatPlane> planeOf(int width, int height, const std::function<float(int, int)>& heightAt)
    {
        auto plane = std::make_unique<FloatPlane>(width, height);
        // The plane is stored row by row, so pixel (x, y) sits at y * width + x. The factors are
        // widened to size_t before multiplying, which keeps the index out of int arithmetic.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                plane->data[(size_t) y * (size_t) width + (size_t) x] = heightAt(x, y);
        return plane;
    }

    std::unique_ptr<FloatPlane> flatPlane(int width, int height)
    {
        return planeOf(width, height, [](int, int) { return 0.0f; });
    }

    // A cone rising to 1 at the centre: every slope direction somewhere.
    std::unique_ptr<FloatPlane> conePlane(int width, int height)
    {
        return planeOf(width, height,
                       [=](int x, int y)
                       {
                           // The centre lies at half the size, so on a 40 by 30 plane it is
                           // exactly pixel (20, 15).
                           const float r = std::hypot((float) x - width * 0.5f, (float) y - height * 0.5f);
                           // Height falls linearly from 20 at the centre to 0 at a distance equal
                           // to the shorter side. On 40 by 30 the corner (0, 0) is 25 away and
                           // gets (1 - 25/30) * 20 = 3.33, so the slope reaches the border. On 700
                           // by 400 the corner is about 403 away, and the max keeps its height at
                           // 0 instead of below it.
                           return std::max(0.0f, 1.0f - r / (float) std::min(width, height)) * 20.0f;
                       });
    }

    // Opaque pixels whose grey is taken from the column (64, 128, 200, ...).
    SxImageRgbaBytes greyImage(int width, int height, const std::function<uint8_t(int, int)>& greyAt)
    {
        SxImageRgbaBytes image(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const uint8_t g = greyAt(x, y);
                // Pixel bytes are ordered alpha first, then the colour channels. The tests rely on
                // this when they read index 0 as alpha and 1 to 3 as colours.
                const uint8_t bytes[4] = { 255, g, g, g };
                image.setPixelBytes(bytes, x, y);
            }
        return image;
    }

    SxImageRgbaBytes colourfulImage(int width, int height)
    {
        SxImageRgbaBytes image(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                // Alpha runs from 200 to 255 and repeats after 56 columns, so it never overflows.
                // The colour bytes do wrap: at x = 37 the second byte is 259 - 256 = 3.
                // Neighbouring pixels therefore differ, and a lookup that lands on the wrong pixel
                // shows in the result.
                const uint8_t bytes[4] = { (uint8_t) (200 + x % 56), (uint8_t) (x * 7), (uint8_t) (y * 5),
                                           (uint8_t) (x + y) };
                image.setPixelBytes(bytes, x, y);
            }
        return image;
    }

    SxImageAlphaByte filledMask(int width, int height, uint8_t value)
    {
        SxImageAlphaByte mask(width, height);
        // Fills the mask as one run of width * height bytes, which relies on rows following each
        // other without padding.
        std::fill(mask.pixels, mask.pixels + (size_t) width * (size_t) height, value);
        return mask;
    }

    std::unique_ptr<SxShading> preparedShading(const SxImageRgbaBytes& image, const SxMaterial& material)
    {
        auto shading = std::make_unique<SxShading>();
        // The last argument asks for brightness normalisation, so flat paper keeps its grey under
        // these lights. Passing false leaves the factor at 1.
        shading->prepareLights(image, material, true);
        return shading;
    }

    int differingPixels(const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
    {
        int count = 0;
        // The loops run over the size of a, so b must be at least as large.
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                count += a.getPixel(x, y) != b.getPixel(x, y) ? 1 : 0;
        return count;
    }
}

TEST(SxShadingRelief, FlatPaperKeepsItsGreysUnderTheNormalisedDefaultLight)
{
    const uint8_t greys[] = { 64, 128, 200 };
    // Three bands of ten columns: x / 10 picks 64 for columns 0 to 9, 128 for 10 to 19 and 200 for
    // 20 to 29.
    SxImageRgbaBytes image = greyImage(30, 10, [&](int x, int) { return greys[x / 10]; });
    const SxMaterial material;
    const auto shading = preparedShading(image, material);
    const auto flat = flatPlane(30, 10);
    // The same image serves as source and target, so this also covers lighting an image in place.
    shading->render(&image, image, nullptr, *flat, material, 1.0f, nullptr);
    for (int x = 0; x < 30; ++x)
    {
        uint8_t bytes[4];
        image.getPixelBytes(bytes, x, 5);
        EXPECT_EQ(bytes[0], 255) << x;
        // The match is exact, without a tolerance: rounding in the brightness factor must not
        // shift any of the three greys by even one level.
        for (int c = 1; c < 4; ++c)
            EXPECT_EQ(bytes[c], greys[x / 10]) << "column " << x << " channel " << c;
    }
}

TEST(SxShadingRelief, NoStrengthOrNoMaskLeavesTheImage)
{
    const SxImageRgbaBytes original = colourfulImage(40, 30);
    const SxMaterial material;
    const auto shading = preparedShading(original, material);
    const auto cone = conePlane(40, 30);

    SxImageRgbaBytes lit(original);
    shading->render(&original, lit, nullptr, *cone, material, 1.0f, nullptr);
    // Guards the cases below. Without proof that this cone, light and strength change pixels, a
    // render that did nothing would pass them all.
    ASSERT_GT(differingPixels(lit, original), 100) << "the cone does light the image";

    const SxImageAlphaByte none = filledMask(40, 30, 0);
    struct Case
    {
        const char* name;
        const SxImageAlphaByte* mask;
        float strength;
    };
    // A null mask means the whole image is lit, so the first and third cases depend on strength
    // alone. Not-a-number compares false with everything, so a plain test for strength <= 0 would
    // let it through into the pixel arithmetic.
    const Case cases[] = {
        { "strength 0", nullptr, 0.0f },
        { "mask of 0", &none, 1.0f },
        { "strength not a number", nullptr, std::numeric_limits<float>::quiet_NaN() },
    };
    for (const Case& c : cases)
    {
        // Each case starts from a fresh copy, so a change made by one cannot show up in the next.
        SxImageRgbaBytes image(original);
        shading->render(&original, image, c.mask, *cone, material, c.strength, nullptr);
        EXPECT_TRUE(image.isEqualTo(original)) << c.name;
    }
}

TEST(SxShadingRelief, FillColourReplacesTheImageInsideTheMask)
{
    SxImageRgbaBytes image = colourfulImage(30, 6);
    const SxImageRgbaBytes original(image);
    SxImageAlphaByte mask(30, 6);
    // Three bands: full mask, 102 (102 / 255 = 0.4) and 0.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 30; ++x)
            mask.getRowPointer(y)[x] = x < 10 ? 255 : (x < 20 ? 102 : 0);

    const SxMaterial material;
    auto shading = preparedShading(image, material);
    // The fill is switched on after the lights are prepared. The brightness factor from that step
    // still applies, which is why a grey fill of 128 comes out as 128 on flat paper.
    shading->useFillColour = true;
    shading->fillColour = 0x808080ffu;     // opaque grey 128
    const auto flat = flatPlane(30, 6);
    shading->render(&original, image, &mask, *flat, material, 1.0f, nullptr);

    for (int x = 0; x < 30; ++x)
    {
        uint8_t bytes[4];
        image.getPixelBytes(bytes, x, 3);
        // A mask of 0 keeps the original pixel, including its alpha, instead of writing a
        // transparent fill.
        if (x >= 20)
        {
            EXPECT_EQ(image.getPixel(x, 3), original.getPixel(x, 3)) << "outside the mask, column " << x;
            continue;
        }
        // The opaque fill's alpha is scaled by the mask: 255 * 102 / 255 = 102. The original alpha
        // of 200 and up does not come through.
        EXPECT_EQ(bytes[0], x < 10 ? 255 : 102) << "alpha scaled by the mask, column " << x;
        // Under the full mask the colour must be exact; under the partial mask one level of
        // rounding is allowed.
        for (int c = 1; c < 4; ++c)
            EXPECT_NEAR(bytes[c], 128, x < 10 ? 0 : 1) << "the shaded fill, column " << x;
    }
}

TEST(SxShadingRelief, SpotLightPoolIsCentredUnderAnOverheadLight)
{
    const SxImageRgbaBytes original = greyImage(1200, 600, [](int, int) { return 0; });
    const SxMaterial material;
    SxShading shading;
    shading.ambientLight = 0u;      // no ambient light at all: the pool alone
    // Type 1 is the spot light. Its settings must be in place before prepareLights, which turns
    // them into the direction and intensity that render uses.
    shading.lights[0]->lightType = 1;
    shading.lights[0]->elevation = 1.0f;
    shading.lights[0]->lightColor = 0xffffffffu;
    shading.prepareLights(original, material, false);

    // One row through the centre.
    SxImageRgbaBytes image(original);
    // The edges are inclusive, so equal top and bottom values of 300 select exactly one row, and
    // 1199 is the last column.
    SxRect row(0.0f, 300.0f, 1199.0f, 300.0f);
    const auto flat = flatPlane(1200, 600);
    shading.render(&original, image, nullptr, *flat, material, 1.0f, &row);

    struct Case
    {
        int x;
        int red;
    };
    // Radius 1200 x 0.375 = 450, full strength within 225; halfway through the
    // fall (337.5 from the centre) the factor is 0.5.
    const Case cases[] = { { 600, 255 }, { 600 - 224, 255 }, { 600 + 224, 255 }, { 600 + 337, 128 },
                           { 600 - 338, 126 }, { 600 + 451, 0 }, { 600 - 451, 0 }, { 0, 0 } };
    // The fall is linear between 225 and 450. At 337 from the centre the factor is (450 - 337) /
    // 225 = 0.502, giving 128; at 338 it is 0.498, giving 126. The paper is black, so the red read
    // here comes from the pool alone, added to the pixel and not multiplied with it.
    for (const Case& c : cases)
    {
        uint8_t bytes[4];
        image.getPixelBytes(bytes, c.x, 300);
        EXPECT_NEAR(bytes[1], c.red, 1) << "column " << c.x;
        EXPECT_EQ(bytes[0], 255);
    }
    EXPECT_EQ(image.getPixel(600, 299), original.getPixel(600, 299)) << "outside the rectangle";
}

TEST(SxShadingRelief, GivenRectangleIsClippedInPlaceAndBoundsTheChange)
{
    const SxImageRgbaBytes original = colourfulImage(40, 30);
    const SxMaterial material;
    const auto shading = preparedShading(original, material);
    const auto cone = conePlane(40, 30);

    SxImageRgbaBytes image(original);
    // Overlaps the left and bottom borders of the 40 by 30 image. The inclusive limits are 39 and
    // 29, so -5 becomes 0 and 60 becomes 29, while 10 and 20 already fit and stay.
    SxRect rect(-5.0f, 10.0f, 20.0f, 60.0f);
    shading->render(&original, image, nullptr, *cone, material, 1.0f, &rect);
    EXPECT_EQ(rect, SxRect(0.0f, 10.0f, 20.0f, 29.0f));

    // A full render is the reference: limiting the rectangle must decide which pixels are written,
    // not what they become.
    SxImageRgbaBytes whole(original);
    shading->render(&original, whole, nullptr, *cone, material, 1.0f, nullptr);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
        {
            const bool inside = x <= 20 && y >= 10;
            // Inside, edge pixels see the real neighbouring heights: the same
            // result as lighting the whole image.
            EXPECT_EQ(image.getPixel(x, y), inside ? whole.getPixel(x, y) : original.getPixel(x, y))
                << x << ", " << y;
        }

    // A smaller height map, mask or source clips the rectangle too.
    const auto smallCone = conePlane(25, 12);
    SxImageRgbaBytes clipped(original);
    // Covers the whole image, so any clipping seen afterwards comes from the 25 by 12 height map,
    // whose last column is 24 and last row 11.
    SxRect all(0.0f, 0.0f, 39.0f, 29.0f);
    shading->render(&original, clipped, nullptr, *smallCone, material, 1.0f, &all);
    EXPECT_EQ(all, SxRect(0.0f, 0.0f, 24.0f, 11.0f));
    for (int y = 0; y < 30; ++y)
        for (int x = 25; x < 40; ++x)
            ASSERT_EQ(clipped.getPixel(x, y), original.getPixel(x, y)) << x << ", " << y;

    SxImageRgbaBytes missed(original);
    // Lies wholly beyond the image, so clipping leaves no pixels and nothing may be written.
    SxRect outside(50.0f, 50.0f, 60.0f, 60.0f);
    shading->render(&original, missed, nullptr, *cone, material, 1.0f, &outside);
    EXPECT_TRUE(missed.isEqualTo(original));
}

TEST(SxShadingRelief, ReliefTermsFollowTheSurface)
{
    SxImageRgbaBytes probe(1, 1);
    const SxMaterial material;
    const auto shading = preparedShading(probe, material);

    // A surface turned away from the only light keeps the ambient term alone.
    float away[3] = { 1.0f, 1.0f, 0.01f };
    // The default light points along (-0.5, -0.5, 0.707). Its dot product with this normalised
    // vector is about -0.70, so the surface gets no direct light.
    normalizeVector3(away);
    uint8_t pixel[4] = { 255, 200, 100, 50 };
    shading->shadeReliefPixel(nullptr, pixel, away, material, 1.0f, 0.0f, 0, 0);
    const float N = shading->brightnessNormalisation;
    // The expected value repeats the kernel's order of work and its truncation to int. Red 200
    // with an ambient of 127 / 255 gives 99.6 before the brightness factor N. A kernel that
    // rounded to nearest would fail here.
    EXPECT_EQ(pixel[1], (int) (200.0f / 255.0f * shading->ambientRed * N * 255.0f));
    EXPECT_EQ(pixel[2], (int) (100.0f / 255.0f * shading->ambientGreen * N * 255.0f));
    EXPECT_EQ(pixel[3], (int) (50.0f / 255.0f * shading->ambientBlue * N * 255.0f));

    // Facing the light is brighter than flat, flat brighter than facing away.
    float toward[3] = { -0.5f, -0.5f, 0.2f }, flat[3] = { 0.0f, 0.0f, 1.0f };
    // The dot product with the light is about 0.87 for this normal, 0.71 for the flat one and
    // -0.70 for the one turned away, which gives the order asserted below.
    normalizeVector3(toward);
    auto shadedRed = [&](const float* normal)
    {
        // The kernel writes its result over the pixel, so each normal needs a fresh one.
        uint8_t p[4] = { 255, 100, 100, 100 };
        shading->shadeReliefPixel(nullptr, p, normal, material, 1.0f, 0.0f, 0, 0);
        return (int) p[1];
    };
    EXPECT_GT(shadedRed(toward), shadedRed(flat));
    EXPECT_GT(shadedRed(flat), shadedRed(away));

    // A caustic adds light where the surface faces the light.
    SxShading withCaustic(*shading);
    // A copied shading does not carry over its prepared terms, so the copy must be prepared before
    // it can light anything.
    withCaustic.prepareLights(probe, material, false);
    // Preparing without normalisation set this factor to 1. Taking over the original's factor
    // leaves the caustic as the one setting that can make the two results differ.
    withCaustic.brightnessNormalisation = shading->brightnessNormalisation;
    withCaustic.caustic = 1.0f;
    uint8_t plain[4] = { 255, 100, 100, 100 }, caustic[4] = { 255, 100, 100, 100 };
    shading->shadeReliefPixel(nullptr, plain, toward, material, 1.0f, 0.0f, 0, 0);
    withCaustic.shadeReliefPixel(nullptr, caustic, toward, material, 1.0f, 0.0f, 0, 0);
    EXPECT_GT(caustic[1], plain[1]);
}

TEST(SxShadingRelief, SurfaceLookupsStayInsideTheirImages)
{
    SxImageRgbaBytes image = colourfulImage(30, 20);
    const SxImageRgbaBytes original(image);
    const SxImageRgbaBytes reflection = colourfulImage(7, 5);
    SxImageAlphaByte texture = filledMask(3, 3, 90);
    texture.getRowPointer(1)[1] = 255;

    SxMaterial material;
    // Far larger than the 30 by 20 image, so refracted lookups aim well outside it. The 7 by 5
    // reflection and the 3 by 3 texture are likewise smaller than the image they are applied to.
    material.refraction = 500.0f;
    material.reflectionImage = &reflection;
    material.nearReflectionImage = &reflection;
    material.nearReflectionMix = 0.5f;
    material.texture = &texture;
    material.tileTexture = true;
    material.textureScale = 0.001f;
    const auto cone = conePlane(30, 20);
    // The material gets a raw pointer, while cone goes on owning the plane and must live as long
    // as it is used.
    material.setHeightMap(cone.get(), false);
    const auto shading = preparedShading(image, material);

    shading->render(&original, image, nullptr, *cone, material, 1.0f, nullptr);
    // The exact colours are not pinned; it is enough that lighting with these extreme settings
    // finishes and alters the image.
    EXPECT_GT(differingPixels(image, original), 0);

    // Without a source the far reflection and the refraction are skipped.
    SxImageRgbaBytes sourceless(original);
    shading->render(nullptr, sourceless, nullptr, *cone, material, 1.0f, nullptr);
    EXPECT_GT(differingPixels(sourceless, original), 0);
}

TEST(SxShadingRelief, LightPlanesAndLightMaskMatchTheKernel)
{
    const SxImageRgbaBytes original = greyImage(20, 10, [](int x, int) { return (uint8_t) (40 + x * 9); });
    SxMaterial material;
    const auto flat = flatPlane(20, 10);
    material.setHeightMap(flat.get(), false);
    const auto shading = preparedShading(original, material);

    FloatPlane diffuse(20, 10), highlight(20, 10);
    shading->computeLightPlanes(diffuse, highlight, *flat, material, 0.0f, nullptr);
    // On a flat plane the normal is (0, 0, 1), so its dot product with the light is just the
    // light's z component.
    const float d = shading->lights[0]->direction[2];
    const float k = std::pow(d, material.specularExponent) * material.specularMultiplier * 2.0f * material.specularStrength;
    // Index 55 is column 15 of row 2, though on a flat plane the position makes no difference. The
    // expected values leave out the brightness factor, so the planes hold the terms before
    // normalisation.
    EXPECT_FLOAT_EQ(diffuse.data[55], d);
    EXPECT_FLOAT_EQ(highlight.data[55], k);

    // The planes give the kernel's colours (the kernel's alpha also keeps the
    // pixel's own, which the planes do not add).
    SxImageRgbaBytes fromPlanes(original), fromKernel(original);
    shading->applyLightPlanes(fromPlanes, diffuse, highlight, 0.0f, 1.0f, nullptr);
    shading->render(&original, fromKernel, nullptr, *flat, material, 1.0f, nullptr);
    for (int x = 0; x < 20; ++x)
    {
        uint8_t a[4], b[4];
        fromPlanes.getPixelBytes(a, x, 4);
        fromKernel.getPixelBytes(b, x, 4);
        for (int c = 1; c < 4; ++c)
            EXPECT_NEAR(a[c], b[c], 1) << "column " << x << " channel " << c;
    }

    SxImageAlphaByte lightMask(20, 10);
    // Without a height map the mask is lit as a flat surface, so one value is expected everywhere.
    shading->renderLightMask(lightMask, nullptr, material, nullptr);
    // The sine of the default light's 45 degree elevation, which is its dot product with a flat
    // normal.
    const float w = 0.70710678f;
    const float v = w * 0.5f + 0.125f + std::pow(w, material.specularExponent) * material.specularMultiplier
                                        * 2.0f * material.specularStrength * 0.5f;
    const int expected = (int) (v * shading->brightnessNormalisation * 255.0f);
    // 200 is the whole mask, 20 by 10.
    for (int i = 0; i < 200; ++i)
        ASSERT_NEAR(lightMask.pixels[i], expected, 1) << i;

    // Rectangles are clipped in place.
    SxRect rect(-3.0f, -3.0f, 100.0f, 4.0f);
    shading->renderLightMask(lightMask, flat.get(), material, &rect);
    EXPECT_EQ(rect, SxRect(0.0f, 0.0f, 19.0f, 4.0f));
}

TEST(SxShadingRelief, RowBandsGiveTheOneThreadResult)
{
    const SxImageRgbaBytes original = colourfulImage(700, 400);
    const auto cone = conePlane(700, 400);
    // A bright diagonal on a dark tile makes the texture vary in both directions, so a band that
    // started from the wrong row would shift the pattern.
    SxImageAlphaByte texture = filledMask(16, 16, 40);
    for (int i = 0; i < 16; ++i)
        texture.getRowPointer(i)[i] = 250;
    SxMaterial material;
    material.texture = &texture;
    material.tileTexture = true;
    material.refraction = 3.0f;
    material.setHeightMap(cone.get(), false);
    const auto shading = preparedShading(original, material);

    auto lit = [&]
    {
        // Refraction reads source pixels away from the one being written. Lighting a copy while
        // reading from the original keeps one band from seeing what another has already written.
        SxImageRgbaBytes image(original);
        shading->render(&original, image, nullptr, *cone, material, 0.8f, nullptr);
        return image;
    };
    const int threads = cv::getNumThreads();
    cv::setNumThreads(1);
    const SxImageRgbaBytes alone = lit();
    // Asks for at least four threads even on a machine with fewer cores, so the second run can
    // really be split.
    cv::setNumThreads(std::max(4, threads));
    const SxImageRgbaBytes banded = lit();
    // The thread count is a setting of the whole process, so it is put back before other tests
    // run.
    cv::setNumThreads(threads);
    EXPECT_TRUE(banded.isEqualTo(alone));
}

TEST(SxShadingRelief, EmptyRastersDoNothing)
{
    SxImageRgbaBytes image = colourfulImage(8, 8);
    const SxImageRgbaBytes original(image);
    const SxMaterial material;
    const auto shading = preparedShading(image, material);
    const FloatPlane empty;
    shading->render(&original, image, nullptr, empty, material, 1.0f, nullptr);
    SxImageAlphaByte emptyMask;
    const auto flat = flatPlane(8, 8);
    // An empty mask differs from a null one: null lights the whole image, while an empty mask
    // clips the area to nothing.
    shading->render(&original, image, &emptyMask, *flat, material, 1.0f, nullptr);
    EXPECT_TRUE(image.isEqualTo(original));

    SxImageRgbaBytes nothing;
    shading->render(nullptr, nothing, nullptr, *flat, material, 1.0f, nullptr);
    FloatPlane none;
    // One empty plane stands for both outputs, and the call must return without writing to either.
    shading->computeLightPlanes(none, none, *flat, material, 0.0f, nullptr);
    shading->applyLightPlanes(image, none, none, 0.0f, 1.0f, nullptr);
    shading->renderLightMask(emptyMask, flat.get(), material, nullptr);
    EXPECT_TRUE(image.isEqualTo(original));
}
