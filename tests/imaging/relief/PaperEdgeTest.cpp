/*
 * Renders cut-outs with plain, straight, torn and ripped paper edges and checks the pixels, the
 * edge mask, the shape and the heights that come back. Most tests go through PaperEdgeRun, which
 * sets up a 100 x 100 scene, renders once in its constructor and keeps the outputs for inspection.
 * The rest call the renderer or the bevel profiles directly. The renderer changes the shape and
 * the edge mask it is given, so each run needs fresh ones. The texture test also switches the
 * resource archive index, which is shared beyond a single render.
 */
#include "imaging/relief/SxPaperEdge.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxResourceArchive.h"
#include "imaging/mask/SxBevelCallback.h"
#include "imaging/raster/FloatPlane.h"
#include "imaging/relief/SxShading.h"
#include "resources/archive/SxArchiveWriter.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace
{
    constexpr int edgeSide = 100;

    // Two channels carry x * 2 and y * 2, so every pixel is different and a shifted copy would be
    // noticed. The largest value is 99 * 2 = 198, which fits its byte and does not spill into the
    // next channel. The low byte 0xff is alpha.
    SxImageRgbaBytes paperEdgeSource()
    {
        SxImageRgbaBytes image(edgeSide, edgeSide);
        for (int y = 0; y < edgeSide; ++y)
            for (int x = 0; x < edgeSide; ++x)
                image.setPixel(0x000000ffu | ((uint32_t) (x * 2) << 8) | ((uint32_t) (y * 2) << 16) | (60u << 24), x, y);
        return image;
    }

    // Both ends are inclusive: 20 to 79 sets 60 pixels in each of 60 rows. The caller must keep 0
    // <= from <= to < edgeSide, because memset writes without a bounds check.
    SxImageAlphaByte squareShape(int from, int to)
    {
        SxImageAlphaByte shape(edgeSide, edgeSide);
        shape.clear();
        for (int y = from; y <= to; ++y)
            std::memset(shape.getRowPointer(y) + from, 255, (size_t) (to - from + 1));
        return shape;
    }

    SxPaperEdgeSettings edgeSettings(int style, float edgeWidth, float scale = 1.0f)
    {
        SxPaperEdgeSettings settings;
        settings.style = style;
        settings.edgeWidth = edgeWidth;
        settings.scale = scale;
        // A fixed seed keeps the torn and ripped outlines the same from run to run; the seed test
        // changes it afterwards.
        settings.seed = 5;
        settings.edgeColour = 0xf0f0f0ffu;
        return settings;
    }

    // One render of a 20..79 square onto a dark destination.
    struct PaperEdgeRun
    {
        SxImageRgbaBytes destination { edgeSide, edgeSide };
        SxImageAlphaByte shape = squareShape(20, 79);
        SxImageAlphaByte edgeMask { edgeSide, edgeSide };
        FloatPlane heights { edgeSide, edgeSide };
        bool accepted = false;

        // The members are built before this body runs, so the shape already holds its square here.
        // The edge mask is cleared first so that what it holds afterwards comes from the render.
        // The return value is stored for the tests to assert.
        PaperEdgeRun(const SxPaperEdgeSettings& settings, SxShading* shading = nullptr)
        {
            destination.fill(0x102030ffu);
            edgeMask.clear();
            accepted = renderPaperEdge(destination, paperEdgeSource(), shape, &heights, &edgeMask, settings, shading);
        }
    };

    // The byte count comes from a, so both masks must have the same size.
    bool sameMasks(const SxImageAlphaByte& a, const SxImageAlphaByte& b)
    {
        return std::memcmp(a.pixels, b.pixels, (size_t) a.width * (size_t) a.height) == 0;
    }

    // Counts only columns 0 to 49, so the band along the right side of the square stays out of the
    // sum. Partly covered pixels count as well as full ones.
    int edgeBandWidthInRow(const SxImageAlphaByte& edgeMask, int row)
    {
        int count = 0;
        for (int x = 0; x < edgeSide / 2; ++x)
            count += edgeMask.getRowPointer(row)[x] > 0 ? 1 : 0;
        return count;
    }

    std::vector<uint8_t> newsprintPng()
    {
        juce::Image image(juce::Image::RGB, 16, 16, false);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
            {
                // Neighbours differ strongly, so the texture is far from flat: pixel (3, 2) gets
                // (159 + 194) % 256 = 97.
                const auto grey = (uint8_t) ((x * 53 + y * 97) % 256);
                image.setPixelAt(x, y, juce::Colour(grey, grey, grey));
            }
        juce::MemoryOutputStream output;
        juce::PNGImageFormat().writeImageToStream(image, output);
        const auto* data = static_cast<const uint8_t*>(output.getData());
        // The stream owns its buffer and ends with this function, so the bytes are copied into the
        // vector.
        return { data, data + output.getDataSize() };
    }
}

TEST(PaperEdge, APlainCutOutOfAFullShapeCopiesTheSource)
{
    SxImageRgbaBytes destination(edgeSide, edgeSide);
    destination.fill(0x11223344u);
    SxImageAlphaByte shape = squareShape(0, edgeSide - 1);
    SxImageRgbaBytes source = paperEdgeSource();
    for (int x = 0; x < edgeSide; ++x)
        source.setPixel(0x00000000u, x, 7);   // a transparent row keeps its alpha of 0
    ASSERT_TRUE(renderPaperEdge(destination, source, shape, nullptr, nullptr,
                                edgeSettings(SxPaperEdgeStyle::plainCutOut, 0.5f), nullptr));
    // The comparison includes alpha, so row 7 must arrive fully transparent although the shape
    // covered it. The shape itself is cut to 0 in that row.
    EXPECT_TRUE(destination.isEqualTo(source));
    EXPECT_TRUE(shape.getRowPointer(7)[3] == 0 && shape.getRowPointer(8)[3] == 255) << "limited to the source's alpha";
}

TEST(PaperEdge, AStraightEdgeOfNoWidthStillHasABandOfSixPixelsPerScale)
{
    for (float scale : { 1.0f, 2.0f })
    {
        const PaperEdgeRun run(edgeSettings(SxPaperEdgeStyle::straight, 0.0f, scale));
        ASSERT_TRUE(run.accepted);
        // Scale 1 gives 6 pixels, columns 20 to 25, and scale 2 gives 12, columns 20 to 31. Rows
        // 40 to 60 lie clear of the bands along the top and bottom sides, so only the left band is
        // counted.
        const int band = (int) (6.0f * scale);
        for (int row : { 40, 50, 60 })
            EXPECT_EQ(edgeBandWidthInRow(run.edgeMask, row), band) << scale;
        EXPECT_EQ(run.edgeMask.getRowPointer(50)[20 + band - 1], 255);
        EXPECT_EQ(run.edgeMask.getRowPointer(50)[20 + band], 0);
        EXPECT_EQ(run.destination.getPixel(20, 50), 0xf0f0f0ffu) << "the edge colour on the band";
        EXPECT_EQ(run.destination.getPixel(50, 50), paperEdgeSource().getPixel(50, 50)) << "the source inside";
    }
}

TEST(PaperEdge, TheShapeEndsAsTheEdgeBandAndTheInnerAreaTogether)
{
    for (int style : { SxPaperEdgeStyle::torn, SxPaperEdgeStyle::straight, SxPaperEdgeStyle::ripped })
    {
        const PaperEdgeRun run(edgeSettings(style, 0.5f));
        ASSERT_TRUE(run.accepted);
        // The final shape must cover the edge band at every pixel; otherwise the band would hold
        // paper that the shape leaves out.
        for (int y = 0; y < edgeSide; ++y)
            for (int x = 0; x < edgeSide; ++x)
                ASSERT_GE(run.shape.getRowPointer(y)[x], run.edgeMask.getRowPointer(y)[x]) << style;
        EXPECT_EQ(run.shape.getRowPointer(50)[50], 255) << style;
        EXPECT_EQ(run.shape.getRowPointer(3)[3], 0) << style;
    }
    const PaperEdgeRun torn(edgeSettings(SxPaperEdgeStyle::torn, 0.5f));
    // Column 18 is two pixels outside the square, which starts at column 20.
    EXPECT_GT(torn.shape.getRowPointer(50)[18], 0) << "the torn edge grows past the shape";
    float highest = 0.0f;
    for (int i = 0; i < edgeSide * edgeSide; ++i)
        highest = std::max(highest, torn.heights.data[i]);
    EXPECT_GT(highest, 0.5f) << "the torn bevel's heights";
    EXPECT_LE(highest, 1.0f);
}

TEST(PaperEdge, ProfilesKeepFullBandValuesAndDropEmptyOnes)
{
    // The first argument is the band value. The straight profile is a step: anything above 0 gives
    // 1, even 0.001 or 7, and 0 or less gives 0.
    const SxBevelStraight straight;
    for (float v : { 0.001f, 0.5f, 1.0f, 7.0f })
        EXPECT_EQ(straight.profile(v, 3.0f, 4.0f, 1.0f), 1.0f) << v;
    EXPECT_EQ(straight.profile(0.0f, 3.0f, 4.0f, 1.0f), 0.0f);
    EXPECT_EQ(straight.profile(-0.5f, 3.0f, 4.0f, 1.0f), 0.0f);

    for (int seed : { 0, 5, 7, 1234 })
    {
        const SxBevelRipInside inside(seed, 0.7f);
        const SxBevelRipOutside outside(seed, 0.7f);
        // The position feeds the noise, so the walk tries 15 places per seed. At band values 1 and
        // 0 the noise must have no say, which keeps full areas whole and empty ones empty.
        for (float x = 0.0f; x < 200.0f; x += 13.5f)
        {
            EXPECT_EQ(inside.profile(1.0f, x, x * 0.5f, 1.0f), 1.0f);
            EXPECT_EQ(outside.profile(1.0f, x, x * 0.5f, 1.0f), 1.0f);
            EXPECT_EQ(inside.profile(0.0f, x, x * 0.5f, 1.0f), 0.0f);
            EXPECT_EQ(outside.profile(0.0f, x, x * 0.5f, 1.0f), 0.0f);
        }
        EXPECT_FLOAT_EQ(inside.noise.getSeed(), (float) seed);
    }
}

TEST(PaperEdge, RipsFollowTheSeedAndTheTwoRipsRunApart)
{
    const PaperEdgeRun first(edgeSettings(SxPaperEdgeStyle::ripped, 0.8f));
    const PaperEdgeRun again(edgeSettings(SxPaperEdgeStyle::ripped, 0.8f));
    // Equal settings must repeat every pixel, while a new seed alone must move the edge.
    EXPECT_TRUE(first.destination.isEqualTo(again.destination));
    EXPECT_TRUE(sameMasks(first.edgeMask, again.edgeMask));

    SxPaperEdgeSettings other = edgeSettings(SxPaperEdgeStyle::ripped, 0.8f);
    other.seed = 9;
    const PaperEdgeRun reseeded(other);
    EXPECT_FALSE(sameMasks(first.edgeMask, reseeded.edgeMask));

    // The inner rip (seed d) and the outer one (seed d + 2) take different
    // courses, so the band between them changes width along the edge.
    int narrowest = edgeSide, widest = 0;
    // The square spans rows 20 to 79, so rows 25 to 74 keep a distance from its corners, where the
    // bands of two sides meet.
    for (int row = 25; row < 75; ++row)
    {
        const int width = edgeBandWidthInRow(first.edgeMask, row);
        narrowest = std::min(narrowest, width);
        widest = std::max(widest, width);
    }
    EXPECT_GT(widest, narrowest);

    // Seeds 5 and 7 are the pair d and d + 2 for the seed used above. At band value 0.5 the noise
    // decides, unlike at 0 and 1, and more than 5 of the 134 sampled positions must differ.
    const SxBevelRipInside inner(5, 0.5f);
    const SxBevelRipOutside outer(7, 0.5f);
    int differing = 0;
    for (float x = 0.0f; x < 400.0f; x += 3.0f)
        differing += inner.profile(0.5f, x, 10.0f, 1.0f) != outer.profile(0.5f, x, 10.0f, 1.0f) ? 1 : 0;
    EXPECT_GT(differing, 5);
}

TEST(PaperEdge, RastersOfDifferentSizesOrSettingsNotFiniteAreRefused)
{
    const SxImageRgbaBytes source = paperEdgeSource();
    SxImageRgbaBytes destination(edgeSide, edgeSide);
    destination.fill(0x102030ffu);
    const SxImageRgbaBytes before(destination);
    SxImageAlphaByte shape = squareShape(20, 79);
    // Each call below passes one raster of the wrong size and leaves the others valid or null, so
    // every size check is reached on its own.
    SxImageAlphaByte smallShape(50, 50), smallEdge(50, 50);
    smallShape.clear();
    FloatPlane smallHeights(10, 10);

    EXPECT_FALSE(renderPaperEdge(destination, source, smallShape, nullptr, nullptr, edgeSettings(1, 0.5f), nullptr));
    EXPECT_FALSE(renderPaperEdge(destination, source, shape, &smallHeights, nullptr, edgeSettings(0, 0.5f), nullptr));
    EXPECT_FALSE(renderPaperEdge(destination, source, shape, nullptr, &smallEdge, edgeSettings(1, 0.5f), nullptr));
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
        EXPECT_FALSE(renderPaperEdge(destination, source, shape, nullptr, nullptr, edgeSettings(1, bad), nullptr));
    // One comparison covers all five refused calls: none may have written to the destination or
    // the shape before giving up.
    EXPECT_TRUE(destination.isEqualTo(before));
    EXPECT_TRUE(sameMasks(shape, squareShape(20, 79)));
}

TEST(PaperEdge, TheTornReliefTakesThePaperTextureFromTheArchive)
{
    SxShading shading;
    SxPaperEdgeSettings settings = edgeSettings(SxPaperEdgeStyle::torn, 0.5f);
    settings.textureStrength = 10.0f;
    const PaperEdgeRun unlit(settings);
    // An empty file gives the lit run no archive to take a texture from, so it serves as the
    // reference for the textured run.
    loadResourceArchiveIndexFrom(juce::File());
    const PaperEdgeRun plain(settings, &shading);
    EXPECT_FALSE(plain.destination.isEqualTo(unlit.destination)) << "lit without a texture";

    juce::TemporaryFile archive(".dat");
    SxArchiveGroupSource group;
    group.name = paperEdgeTextureGroup;
    group.items.push_back({ paperEdgeTextureItem, newsprintPng() });
    // The archive must be on disk before its index is loaded, and loading must come before the
    // render that uses the texture.
    ASSERT_TRUE(SxArchiveWriter::writeFile(archive.getFile().getFullPathName().toStdString(),
                                           SxArchiveWriter::build({ group })));
    loadResourceArchiveIndexFrom(archive.getFile());
    SxShading textured;
    const PaperEdgeRun withTexture(settings, &textured);
    // The index is reset while the temporary file still exists, so later tests do not find an
    // index to a deleted archive.
    loadResourceArchiveIndexFrom(juce::File());
    EXPECT_FALSE(withTexture.destination.isEqualTo(plain.destination));
}
