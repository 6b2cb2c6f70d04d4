/*
 * Checks the work done on a single tile: collecting its points, clipping, finding the pixel span
 * of each row, averaging, finding an edge direction, splitting, shading and filling. Most tests
 * call one step with numbers small enough to check by hand, and the later ones run a tile against
 * a real image and its edge maps. A render context ties these together and paints into the scene's
 * own image, so the scene has to outlive it.
 */
#include "imaging/mosaic/detail/SxMosaicPolygon.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/mosaic/detail/SxMosaicEdges.h"

#include "MosaicTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{
    MosaicPolygon mosaicTestPolygon(std::initializer_list<MosaicVertex> points)
    {
        MosaicPolygon polygon;
        for (const MosaicVertex& p : points)
            polygon.add(p);
        return polygon;
    }

    // Holds the image and edge maps that a render context works on, both of the same size.
    struct MosaicPolygonScene
    {
        explicit MosaicPolygonScene(int width, int height) : image(width, height), edges(width, height) {}

        // The edge maps are computed here, so paint the image first: pixels set after this call
        // are not reflected in the maps that the tile methods read.
        MosaicRenderContext context(const SxMosaicParameters& parameters)
        {
            findMosaicEdges(image, edges, 1.0f);
            return makeMosaicRenderContext(parameters, edges, image, nullptr);
        }

        SxImageRgbaBytes image;
        MosaicEdgeMaps edges;
    };
}

TEST(MosaicPolygon, PointsBeyondTheTwelfthAreDropped)
{
    MosaicPolygon polygon;
    // The later points are dropped and do not overwrite: the last kept point is still the twelfth
    // one, with x = 11.
    for (int i = 0; i < 15; ++i)
        polygon.add({ (float) i, 0.0f });
    EXPECT_EQ(polygon.count, 12u);
    EXPECT_EQ(polygon.points[11].x, 11.0f);
}

// The clip line runs along x = 0 upward (q = origin, g = (0, 1)), keeping
// points with -x >= 0, so the left side.
TEST(MosaicPolygon, ClipStepAddsWhatSutherlandHodgmanKeeps)
{
    struct Case
    {
        // One step handles the side from a to b and emits the crossing, if there is one, and then
        // b if it is kept. It never emits a, which belongs to the step before.
        MosaicVertex a, b;
        std::vector<MosaicVertex> expected;
    };
    const std::vector<Case> cases = {
        { { 2, 0 }, { 3, 1 }, {} },
        { { -2, 0 }, { -3, 1 }, { { -3, 1 } } },
        { { 0, 0 }, { -2, 2 }, { { -2, 2 } } }, // a on the line counts as kept
        { { 2, 0 }, { -2, 4 }, { { 0, 2 }, { -2, 4 } } },
        { { -2, 0 }, { 2, 4 }, { { 0, 2 } } },
    };
    for (const Case& c : cases)
    {
        MosaicPolygon out;
        clipPolygonPoint({ 0, 0 }, { 0, 1 }, c.a, c.b, out);
        ASSERT_EQ(out.count, c.expected.size()) << c.a.x << "," << c.a.y << " -> " << c.b.x << "," << c.b.y;
        for (size_t i = 0; i < c.expected.size(); ++i)
        {
            EXPECT_FLOAT_EQ(out.points[i].x, c.expected[i].x);
            EXPECT_FLOAT_EQ(out.points[i].y, c.expected[i].y);
        }
    }
}

TEST(MosaicPolygon, SegmentExtentsStepOnePerRowFromTheMiddleOfTheFirst)
{
    // The start values lie outside the range of the segments, so a row that was not crossed can be
    // recognised. Crossings lower the minimum and raise the maximum.
    std::vector<float> minimum(8, 100.0f), maximum(8, -100.0f);
    polygonSegmentExtents({ 6, 5 }, { 2, 1 }, 0, minimum, maximum); // ordered by y first
    // From (2, 1) the side moves one column per row. The middle of row 1 is y = 1.5, which gives x
    // = 2.5, and row 4 gives 5.5. Row 5 is left out because the side ends at y = 5.
    const float expected[] = { 2.5f, 3.5f, 4.5f, 5.5f };
    for (int row = 0; row < 8; ++row)
    {
        const bool crossed = row >= 1 && row <= 4;
        EXPECT_EQ(minimum[(size_t) row], crossed ? expected[row - 1] : 100.0f) << row;
        EXPECT_EQ(maximum[(size_t) row], crossed ? expected[row - 1] : -100.0f) << row;
    }
    polygonSegmentExtents({ 0, 3 }, { 50, 3 }, 0, minimum, maximum); // a horizontal edge adds nothing
    // Row 3 keeps 4.5 from the first segment. Had the horizontal side counted, the maximum would
    // have risen toward 50.
    EXPECT_EQ(maximum[3], 4.5f);
    std::vector<float> fewMinimum(2, 100.0f), fewMaximum(2, -100.0f);
    // The third argument is the row that index 0 stands for, so a side 2000 rows long must be cut
    // to the two rows the arrays can hold.
    polygonSegmentExtents({ 0, -1000 }, { 0, 1000 }, 3, fewMinimum, fewMaximum); // rows 3 and 4 only
    EXPECT_EQ(fewMinimum[0], 0.0f);
    EXPECT_EQ(fewMaximum[1], 0.0f);
}

TEST(MosaicPolygon, SpecularVectorAndContribution)
{
    const MosaicVertex light { 0.6f, 0.8f };
    const MosaicShading edge = specularVector({ 0, 0 }, { 10, 0 }, light);
    EXPECT_FLOAT_EQ(edge.normalX, 0.0f);
    EXPECT_FLOAT_EQ(edge.normalY, 1.0f);
    // The light of a side is the dot product of its unit normal and the light vector: 0 x 0.6 + 1
    // x 0.8 = 0.8.
    EXPECT_FLOAT_EQ(edge.light, 0.8f);
    // A side of no length has no normal, and dividing by its length would give NaN, so zeros are
    // expected.
    const MosaicShading point = specularVector({ 3, 3 }, { 3, 3 }, light);
    EXPECT_EQ(point.normalX, 0.0f);
    EXPECT_EQ(point.normalY, 0.0f);
    EXPECT_EQ(point.light, 0.0f);

    MosaicRenderContext context;
    context.parameters.tileHeight = 4.0f;
    context.parameters.tileSurface = 0;
    context.shading = { edge };
    struct Case
    {
        float y, expected;
    };
    // The contribution starts at 0.2, a quarter of the side's light of 0.8, and is half that at
    // distance 2, half of the tile height of 4. It is gone from distance 4 on. The sign of the
    // distance does not matter, as -0.5 gives the same as 0.5.
    for (const Case& c : { Case { 0.5f, 0.2f }, Case { -0.5f, 0.2f }, Case { 2.0f, 0.1f }, Case { 4.0f, 0.0f },
                           Case { 7.0f, 0.0f } })
        EXPECT_FLOAT_EQ(specularContribution(context, 5.0f, c.y), c.expected) << c.y;
}

TEST(MosaicPolygon, AverageColourIsTheTruncatedMeanOfTheInsidePixelsPlusTheShift)
{
    MosaicPolygonScene scene(10, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x)
        {
            const MosaicTestPixel p = { 255, (uint8_t) (x * 10), (uint8_t) (y * 50), 7 };
            scene.image.setPixelBytes(p.data(), x, y);
        }
    MosaicRenderContext context = scene.context(SxMosaicParameters {});
    // Columns 1..4 and rows 2..3 are inside: red (10 + 20 + 30 + 40) / 4, green (100 + 150) / 2.
    const MosaicPolygon polygon = mosaicTestPolygon({ { 1, 2 }, { 5, 2 }, { 5, 4 }, { 1, 4 } });
    struct Case
    {
        int shift;
        MosaicTestPixel expected;
    };
    // The shift is added to all four bytes, alpha included, and each is held within 0..255: 255 +
    // 10 stays 255, and 7 - 20 becomes 0.
    for (const Case& c : { Case { 0, { 255, 25, 125, 7 } }, Case { 10, { 255, 35, 135, 17 } },
                           Case { -20, { 235, 5, 105, 0 } } })
    {
        MosaicTestPixel colour {};
        ASSERT_TRUE(polygon.averageColour(context, c.shift, colour.data()));
        EXPECT_EQ(colour, c.expected) << "shift " << c.shift;
    }
    MosaicTestPixel untouched = { 1, 2, 3, 4 };
    // This tile starts at column 10 of an image 10 wide, so there are no pixels to average. The
    // call reports that and must leave the caller's colour alone.
    const MosaicPolygon outside = mosaicTestPolygon({ { 10, 0 }, { 20, 0 }, { 20, 6 }, { 10, 6 } });
    EXPECT_FALSE(outside.averageColour(context, 0, untouched.data()));
    EXPECT_EQ(untouched, (MosaicTestPixel { 1, 2, 3, 4 }));
}

TEST(MosaicPolygon, ScaleAboutKeepsTheCentre)
{
    MosaicPolygon polygon = mosaicTestPolygon({ { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } });
    // Points move toward the centre (5, 5) by the factor: 5 + (0 - 5) x 0.5 = 2.5 and 5 + (10 - 5)
    // x 0.5 = 7.5.
    polygon.scaleAbout(polygon.centroid(), 0.5f);
    EXPECT_FLOAT_EQ(polygon.points[0].x, 2.5f);
    EXPECT_FLOAT_EQ(polygon.points[2].y, 7.5f);
    EXPECT_FLOAT_EQ(polygon.centroid().x, 5.0f);
}

// Black left of column 16, white from it: the tile over columns 8..23 finds
// the edge through its centre and, split, keeps both sides pure.
TEST(MosaicPolygon, TileAcrossAStrongEdgeSplitsAlongIt)
{
    for (bool split : { true, false })
    {
        MosaicPolygonScene scene(32, 32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
            {
                const uint8_t v = x < 16 ? 0 : 255;
                const MosaicTestPixel p = { 255, v, v, v };
                scene.image.setPixelBytes(p.data(), x, y);
            }
        SxMosaicParameters parameters;
        parameters.tileSize = 16.0f;
        // Spacing may open a gap along the split. The gap keeps the image's own pixels, which are
        // pure black or white too, so the check on each column still holds.
        parameters.tileSpacing = 2.0f;
        parameters.antialiasing = 0;
        parameters.paintTilesBlack = 0;
        // The edges are measured here, before the tile is painted, and process works with these
        // maps.
        MosaicRenderContext context = scene.context(parameters);

        MosaicPolygon tile = mosaicTestPolygon({ { 8, 8 }, { 24, 8 }, { 24, 24 }, { 8, 24 } });
        const MosaicEdgeDirection edge = tile.findDirection(context);
        EXPECT_GT(edge.direction.x, 128.0f + 5.5f);
        EXPECT_FLOAT_EQ(edge.direction.y, 128.0f);
        // The step lies between columns 15 and 16 and the slope is the same on both sides of it,
        // so the centre falls at 15.5.
        EXPECT_FLOAT_EQ(edge.centre.x, 15.5f);

        tile.process(context, split, false);
        bool sawGrey = false;
        for (int x = 8; x < 24; ++x)
        {
            const MosaicTestPixel p = mosaicTestPixelAt(scene.image, x, 16);
            sawGrey = sawGrey || (p[1] != 0 && p[1] != 255);
            if (split)
            {
                EXPECT_EQ(p[1], x < 16 ? 0 : 255) << "column " << x;
            }
        }
        // Without the split, one average covers 8 black and 8 white columns and gives a grey near
        // 127. That shows that the pure sides in the other pass come from the split.
        EXPECT_EQ(sawGrey, ! split);
    }
}

TEST(MosaicPolygon, FlatTileFindsNoDirection)
{
    MosaicPolygonScene scene(20, 20);
    fillMosaicTestImage(scene.image, { 255, 90, 90, 90 });
    MosaicRenderContext context = scene.context(SxMosaicParameters {});
    // The tile covers the whole image, including the border, where a flat image still has a
    // magnitude of 5. That must not count as an edge.
    const MosaicEdgeDirection edge = mosaicTestPolygon({ { 0, 0 }, { 20, 0 }, { 20, 20 }, { 0, 20 } }).findDirection(context);
    EXPECT_EQ(edge.direction.x, 128.0f);
    EXPECT_EQ(edge.direction.y, 128.0f);
    // The centre (0, 0) goes with the neutral direction 128, 128 and means that nothing was found.
    // It is not a position in the tile.
    EXPECT_EQ(edge.centre.x, 0.0f);
    EXPECT_EQ(edge.centre.y, 0.0f);
}

// With a result image the shaded tile goes there while the image takes the
// plain colour; the shading lightens the side facing the light.
TEST(MosaicPolygon, ShadedColourGoesToTheResultImage)
{
    MosaicPolygonScene scene(20, 20);
    fillMosaicTestImage(scene.image, { 255, 100, 100, 100 });
    SxMosaicParameters parameters;
    parameters.antialiasing = 0;
    parameters.paintTilesBlack = 0;
    parameters.lightDirection = 90.0f; // light vector (0, 1)
    MosaicRenderContext context = scene.context(parameters);
    SxImageRgbaBytes result(20, 20);
    // The context keeps a pointer, so the result image has to live until the fill is done.
    context.shadedResult = &result;

    MosaicPolygon tile = mosaicTestPolygon({ { 2, 2 }, { 18, 2 }, { 18, 18 }, { 2, 18 } });
    const MosaicTestPixel colour = { 255, 100, 100, 100 };
    tile.fillWithColour(context, colour.data());
    EXPECT_EQ(mosaicTestPixelAt(scene.image, 10, 2), colour);
    // Row 2 lies on the top side, whose normal is parallel to the light. Row 10 is 8 pixels from
    // the nearest side, beyond the default tile height of 4.
    const MosaicTestPixel top = mosaicTestPixelAt(result, 10, 2), middle = mosaicTestPixelAt(result, 10, 10);
    EXPECT_EQ(middle, colour) << "no edge within the tile height";
    EXPECT_NE(top[1], 100) << "the top edge is shaded";
    EXPECT_EQ(mosaicTestPixelAt(result, 0, 0), (MosaicTestPixel { 0, 0, 0, 0 })) << "outside the tile";
}
