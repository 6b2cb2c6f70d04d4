/*
 * Paints one mosaic tile: the polygon is scan-converted against an area shared by image and edge
 * maps, given a colour or shaded from the image, shrunk to open a gap, and filled. process picks
 * between processWhole and splitAlongEdge from what findDirection reads in the edge maps; both
 * sample the polygon at full size, then shrink it, then fill. The context carries state between
 * the steps: its shading list is rebuilt from the shrunk outline before specularContribution reads
 * it. Counted draws are taken in a fixed order, so moving or skipping one changes what later draws
 * are used for.
 */
#include "imaging/mosaic/detail/SxMosaicPolygon.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxPointList.h"
#include "imaging/mask/SxMaskRegions.h"
#include "imaging/mosaic/detail/SxMosaicEdges.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
    constexpr int mosaicPixelLimit = 1 << 28;
    // Serves two tests: a pixel's magnitude in findDirection and the length of the mean direction
    // in process. Changing it moves both.
    constexpr float mosaicStrongEdge = 5.5f;
    constexpr float mosaicColourShiftRange = 127.0f;
    constexpr int mosaicArgbChannels = 4;
    constexpr int mosaicAntialiasSamples = 3;
    constexpr float mosaicPi = 3.14159265358979323846f;

    // The floor comes before the conversion to int, so -0.5 gives -1 and not 0; polygons reaching
    // left of or above the area would otherwise gain a row or column.
    int mosaicFloorOf(float value) noexcept
    {
        return truncatedWithin(std::floor((double) value), mosaicPixelLimit);
    }

    // Sample rows first .. last of the polygon (coordinates x scale) with
    // each row's extents.
    struct MosaicSpans
    {
        // Index i of both lists stands for sample row firstRow + i. Empty lists mean nothing to
        // visit, and firstRow then has no meaning.
        int firstRow = 0;
        std::vector<float> minimum;
        std::vector<float> maximum;
    };

    // Rows are clipped to rowLow .. rowHigh before the lists are sized, so a polygon far larger
    // than the area costs no extra memory. At scale 1, points between y = 2.3 and y = 5.7 give
    // rows 2 to 4.
    void scanMosaicSpans(const MosaicPolygon& polygon, int scale, int rowLow, int rowHigh, MosaicSpans& spans)
    {
        spans.minimum.clear();
        spans.maximum.clear();
        if (polygon.count < 2)
            return;
        float top = std::numeric_limits<float>::max(), bottom = std::numeric_limits<float>::lowest();
        for (uint32_t i = 0; i < polygon.count; ++i)
        {
            top = std::min(top, polygon.points[i].y * (float) scale);
            bottom = std::max(bottom, polygon.points[i].y * (float) scale);
        }
        spans.firstRow = std::max(rowLow, mosaicFloorOf(top));
        const int lastRow = std::min(rowHigh, mosaicFloorOf(bottom) - 1);
        if (lastRow < spans.firstRow)
            return;
        const size_t rows = (size_t) (lastRow - spans.firstRow + 1);
        // The extents start inverted, so the first crossing sets both ends. A row no edge crosses
        // keeps maximum below minimum, which is how the callers recognise it.
        spans.minimum.assign(rows, std::numeric_limits<float>::max());
        spans.maximum.assign(rows, std::numeric_limits<float>::lowest());
        for (uint32_t i = 0; i < polygon.count; ++i)
        {
            const MosaicVertex& a = polygon.points[i];
            // The modulo joins the last point to the first, closing the outline.
            const MosaicVertex& b = polygon.points[(i + 1) % polygon.count];
            polygonSegmentExtents({ a.x * (float) scale, a.y * (float) scale },
                                  { b.x * (float) scale, b.y * (float) scale }, spans.firstRow, spans.minimum,
                                  spans.maximum);
        }
    }

    // Calls visit(x, y) for every pixel inside the polygon and the area.
    template <typename Visit>
    void forEachMosaicInsidePixel(const MosaicPolygon& polygon, const SxBlurArea& area, Visit&& visit)
    {
        MosaicSpans spans;
        scanMosaicSpans(polygon, 1, area.top, area.bottom, spans);
        for (size_t i = 0; i < spans.minimum.size(); ++i)
        {
            // Inverted extents mark an untouched row; it has to be skipped before its huge limits
            // are turned into pixel positions.
            if (spans.maximum[i] < spans.minimum[i])
                continue;
            const int y = spans.firstRow + (int) i;
            // Extents 2.4 and 6.1 give x = 2 to 5. Everything between the two ends counts as
            // inside, so a notch in a row would be filled: the polygon is taken to be convex.
            const int from = std::max(area.left, mosaicFloorOf(spans.minimum[i]));
            const int to = std::min(area.right, mosaicFloorOf(spans.maximum[i]) - 1);
            for (int x = from; x <= to; ++x)
                visit(x, y);
        }
    }

    // Calls paint(x, y, coverage 1..255) for every covered pixel of the area,
    // from 1 sample a pixel or 3 x 3 with antialiasing.
    template <typename Paint>
    void forEachMosaicCoveredPixel(const MosaicPolygon& polygon, const SxBlurArea& area, bool antialias,
                                   Paint&& paint)
    {
        const int scale = antialias ? mosaicAntialiasSamples : 1;
        MosaicSpans spans;
        // The area is widened to whole pixels in sample units: with scale 3, pixel rows 0 to 9
        // become sample rows 0 to 29.
        scanMosaicSpans(polygon, scale, area.top * scale, (area.bottom + 1) * scale - 1, spans);
        if (spans.minimum.empty())
            return;
        const int width = area.right - area.left + 1;
        // One counter per pixel column, reused for each pixel row. It must be all zero when a new
        // row starts, which the painting loop below takes care of.
        std::vector<int> samples((size_t) width, 0);
        const int samplesPerPixel = scale * scale;
        const int rows = (int) spans.minimum.size();
        for (int i = 0; i < rows;)
        {
            const int y = (spans.firstRow + i) / scale;
            // Starts as an empty range, so a pixel row without samples paints nothing.
            int lowX = area.right + 1, highX = area.left - 1;
            // Gathers the sample rows belonging to pixel row y and is the only place i advances. A
            // polygon may start or end partway through a pixel, so fewer than scale rows can be
            // gathered.
            for (; i < rows && (spans.firstRow + i) / scale == y; ++i)
            {
                if (spans.maximum[(size_t) i] < spans.minimum[(size_t) i])
                    continue;
                const int from = std::max(area.left * scale, mosaicFloorOf(spans.minimum[(size_t) i]));
                const int to = std::min((area.right + 1) * scale - 1, mosaicFloorOf(spans.maximum[(size_t) i]) - 1);
                for (int sx = from; sx <= to; ++sx)
                    ++samples[(size_t) (sx / scale - area.left)];
                if (from <= to)
                {
                    lowX = std::min(lowX, from / scale);
                    highX = std::max(highX, to / scale);
                }
            }
            // Only columns touched in this row are visited, and each is painted at most once. Gaps
            // between the sample rows' extents can lie in the range, hence the test for a zero
            // count.
            for (int x = lowX; x <= highX; ++x)
            {
                int& count = samples[(size_t) (x - area.left)];
                // With 9 samples a pixel, 4 hits give 4 x 255 / 9 = 113 and 9 hits give 255.
                // Without antialiasing a hit is 255.
                if (count > 0)
                    paint(x, y, count * 255 / samplesPerPixel);
                count = 0;
            }
        }
    }

    bool needsMosaicShading(const MosaicRenderContext& context) noexcept
    {
        // A rough surface needs shading even with no result to write, because specularContribution
        // takes a counted draw per edge; leaving it out would change the number of draws.
        return context.shadedResult != nullptr || context.parameters.tileSurface == mosaicRoughSurface;
    }

    // Replaces the previous tile's entries in the shared list. Call it after scaleAbout, since
    // distances are measured from the outline as it will be filled.
    void buildMosaicShading(const MosaicPolygon& polygon, MosaicRenderContext& context)
    {
        context.shading.clear();
        for (uint32_t i = 0; i < polygon.count; ++i)
            context.shading.push_back(
                specularVector(polygon.points[i], polygon.points[(i + 1) % polygon.count], context.light));
    }

    // x shaded toward the front colour (M >= 0) or the back colour by M.
    int shadedMosaicChannel(int x, float contribution) noexcept
    {
        // Moves x by a share of its distance to the chosen end: 100 with 0.5 becomes 100 + 77 =
        // 177, with -0.5 it becomes 50. A contribution beyond 1 or -1 overshoots the byte range,
        // so the callers clamp.
        const int towards = contribution >= 0.0f ? mosaicFrontColour - x : x - mosaicBackColour;
        return x + (int) ((float) towards * contribution);
    }

    // Weighs value against the back colour, not against what the target already holds there: 200
    // at coverage 113 gives 88.
    uint8_t mixedWithMosaicBack(int value, int coverage) noexcept
    {
        const int v = (coverage * value + mosaicBackColour * (255 - coverage)) / 255;
        return (uint8_t) std::clamp(v, 0, 255);
    }

    void fillPolygonIntoMosaicMask(const MosaicPolygon& polygon, SxImageAlphaByte& mask)
    {
        SxPointList points;
        for (uint32_t i = 0; i < polygon.count; ++i)
        {
            SxPoint p;
            p.x = polygon.points[i].x;
            p.y = polygon.points[i].y;
            points.push_back(p);
        }
        fillPolygon(mask, points, 255.0f);
    }

    MosaicPolygon clippedToHalfPlane(const MosaicPolygon& polygon, const MosaicVertex& q, const MosaicVertex& g)
    {
        MosaicPolygon half;
        // Walks the edges as (previous point, point); adding count before subtracting 1 keeps the
        // unsigned index from wrapping at i = 0. The points come out in their original order,
        // which the direction of the shading normals depends on.
        for (uint32_t i = 0; i < polygon.count; ++i)
            clipPolygonPoint(q, g, polygon.points[(i + polygon.count - 1) % polygon.count], polygon.points[i], half);
        return half;
    }

    // Stands in for averageColour's empty test when no mean is needed, using the same inside rule
    // so both modes skip the same tiles.
    bool hasMosaicInsidePixel(const MosaicPolygon& polygon, const SxBlurArea& area)
    {
        bool found = false;
        forEachMosaicInsidePixel(polygon, area, [&found](int, int) { found = true; });
        return found;
    }
}

MosaicRenderContext makeMosaicRenderContext(const SxMosaicParameters& parameters, const MosaicEdgeMaps& edges,
                                            SxImageRgbaBytes& image, SxImageAlphaByte* mask)
{
    MosaicRenderContext context;
    context.parameters = parameters;
    // The parameter is in degrees. 0 gives the light vector (-1, 0), 90 gives (0, 1) up to
    // rounding.
    const float direction = parameters.lightDirection * mosaicPi / 180.0f;
    context.light = { -std::cos(direction), std::sin(direction) };
    context.shrinkScale = mosaicShrinkScale(parameters.tileSize, parameters.tileSpacing);
    // The context holds plain pointers to the maps, image and mask, so these must outlive it.
    // shadedResult stays null until the caller sets it.
    context.edges = &edges;
    context.image = &image;
    context.mask = mask;
    // An invalid image counts as 0 x 0. The size comes from the magnitude map alone, yet
    // findDirection reads the horizontal and vertical maps at the same positions, so they must be
    // at least as large.
    context.area = SxBlurArea::whole(std::min(image.isValid() ? image.width : 0, edges.magnitude.width),
                                     std::min(image.isValid() ? image.height : 0, edges.magnitude.height));
    return context;
}

void MosaicPolygon::add(const MosaicVertex& point) noexcept
{
    if (count < (uint32_t) mosaicPolygonMaximumPoints)
        points[count++] = point;
}

MosaicVertex MosaicPolygon::centroid() const noexcept
{
    // Avoids dividing by zero; a clipped half can be empty.
    if (count == 0)
        return {};
    MosaicVertex sum;
    for (uint32_t i = 0; i < count; ++i)
    {
        sum.x += points[i].x;
        sum.y += points[i].y;
    }
    return { sum.x / (float) count, sum.y / (float) count };
}

void MosaicPolygon::process(MosaicRenderContext& context, bool allowSplit, bool vary)
{
    // A draw of 0.4 gives 50, truncated from 50.8; a second draw below 0.5 turns it into -50.
    int colourShift = vary ? (int) (countedMosaicDraw() * mosaicColourShiftRange) : 0;
    if (countedMosaicDraw() < 0.5f)
        colourShift = -colourShift;

    const MosaicEdgeDirection edge = findDirection(context);
    // This is the length of the averaged direction, so opposing edges cancel: derivatives 120 and
    // 136 average to 128, which is flat. A tile without enough strong pixels keeps the default
    // (128, 128), gets 0 here and is painted whole.
    const float strength = std::hypot(edge.direction.x - 128.0f, edge.direction.y - 128.0f);
    const MosaicVertex middle = centroid();
    const float distance = std::hypot(middle.x - edge.centre.x, middle.y - edge.centre.y);
    // With a tile size of 16 the edge's mean position must be less than 4 from the centroid.
    if (allowSplit && strength > mosaicStrongEdge && 2.0f * distance / context.parameters.tileSize < 0.5f)
        splitAlongEdge(context, edge, colourShift);
    else
        processWhole(context, colourShift);
}

void MosaicPolygon::processWhole(MosaicRenderContext& context, int colourShift)
{
    const MosaicVertex middle = centroid();
    uint8_t colour[mosaicArgbChannels] = {};
    const bool averaging = context.parameters.colourAveraging != 0;
    // Tested and averaged before the shrink, so the colour also takes in the strip that becomes
    // the gap, and a tile too small to hold a pixel afterwards is still judged by its full shape.
    if (averaging ? ! averageColour(context, colourShift, colour) : ! hasMosaicInsidePixel(*this, context.area))
        return;
    scaleAbout(middle, context.shrinkScale);
    if (averaging)
        fillWithColour(context, colour);
    else
        fillWithImage(context, colourShift);
}

void MosaicPolygon::splitAlongEdge(MosaicRenderContext& context, const MosaicEdgeDirection& edge, int colourShift)
{
    const MosaicVertex middle = centroid();
    // A copy with the centroid at the origin, so the two cutting lines are simply t away from it
    // on either side; the tile itself stays unchanged for the fallback below.
    MosaicPolygon moved = *this;
    for (uint32_t i = 0; i < moved.count; ++i)
        moved.points[i] = { points[i].x - middle.x, points[i].y - middle.y };

    MosaicVertex d { edge.direction.x - 128.0f, edge.direction.y - 128.0f };
    const float length = std::hypot(d.x, d.y);
    // Written as a negation so that a NaN length is caught along with 0; neither can be
    // normalised.
    if (! (length > 0.0f))
    {
        processWhole(context, colourShift);
        return;
    }
    d = { d.x / length, d.y / length };
    // Divided by the shrink scale because the halves are shrunk about the shared centroid
    // afterwards. With spacing 2 and scale 0.8, t is 1.25; the cut of 2.5 shrinks to 2, the
    // spacing asked for.
    const float t = context.parameters.tileSpacing / (2.0f * context.shrinkScale);
    // Both lines run across d; the first half keeps p . d <= -t, the second p . d >= t.
    MosaicPolygon halves[] = { clippedToHalfPlane(moved, { -t * d.x, -t * d.y }, { -d.y, d.x }),
                               clippedToHalfPlane(moved, { t * d.x, t * d.y }, { d.y, -d.x }) };

    const bool averaging = context.parameters.colourAveraging != 0;
    for (MosaicPolygon& half : halves)
    {
        // Back to image coordinates before any pixel is looked up. A half the clip left empty has
        // no inside pixels and is skipped below.
        for (uint32_t i = 0; i < half.count; ++i)
            half.points[i] = { half.points[i].x + middle.x, half.points[i].y + middle.y };
        uint8_t colour[mosaicArgbChannels] = {};
        if (averaging ? ! half.averageColour(context, colourShift, colour) : ! hasMosaicInsidePixel(half, context.area))
            continue;
        half.scaleAbout(middle, context.shrinkScale);
        if (averaging)
            half.fillWithColour(context, colour);
        else
            half.fillWithImage(context, colourShift);
    }
}

MosaicEdgeDirection MosaicPolygon::findDirection(const MosaicRenderContext& context) const
{
    MosaicEdgeDirection result;
    if (context.edges == nullptr)
        return result;
    const MosaicEdgeMaps& edges = *context.edges;
    int64_t inside = 0, strong = 0;
    double sumH = 0.0, sumV = 0.0, sumX = 0.0, sumY = 0.0;
    forEachMosaicInsidePixel(*this, context.area, [&](int x, int y) {
        ++inside;
        // Leaves this pixel only, not the scan; it has already been counted in inside.
        if ((float) edges.magnitude.getRowPointer(y)[x] <= mosaicStrongEdge)
            return;
        ++strong;
        sumH += edges.horizontal.getRowPointer(y)[x];
        sumV += edges.vertical.getRowPointer(y)[x];
        sumX += x;
        sumY += y;
    });
    // With 90 inside pixels, 9 strong ones are too few and 10 are enough. No inside pixels gives 0
    // > 0, so n is never zero.
    if (strong * 10 > inside)
    {
        const double n = (double) strong;
        result.direction = { (float) (sumH / n), (float) (sumV / n) };
        result.centre = { (float) (sumX / n), (float) (sumY / n) };
    }
    return result;
}

bool MosaicPolygon::averageColour(const MosaicRenderContext& context, int colourShift, uint8_t* argbOut) const
{
    if (context.image == nullptr)
        return false;
    const SxImageRgbaBytes& image = *context.image;
    int64_t sums[mosaicArgbChannels] = {};
    int64_t inside = 0;
    forEachMosaicInsidePixel(*this, context.area, [&](int x, int y) {
        const uint8_t* pixel = image.getRow(y) + (size_t) x * mosaicArgbChannels;
        for (int c = 0; c < mosaicArgbChannels; ++c)
            sums[c] += pixel[c];
        ++inside;
    });
    if (inside == 0)
        return false;
    // The mean is truncated first and then shifted: a sum of 1001 over 10 pixels is 100, and a
    // shift of -120 clamps to 0. argbOut is left untouched when the method returns false.
    for (int c = 0; c < mosaicArgbChannels; ++c)
        argbOut[c] = (uint8_t) std::clamp((int) (sums[c] / inside) + colourShift, 0, 255);
    return true;
}

void MosaicPolygon::scaleAbout(const MosaicVertex& centre, float scale) noexcept
{
    for (uint32_t i = 0; i < count; ++i)
        points[i] = { centre.x + (points[i].x - centre.x) * scale, centre.y + (points[i].y - centre.y) * scale };
}

void MosaicPolygon::fillWithColour(MosaicRenderContext& context, const uint8_t* argb)
{
    if (context.image == nullptr)
        return;
    const bool shading = needsMosaicShading(context);
    if (shading)
        buildMosaicShading(*this, context);
    static constexpr uint8_t opaqueBlack[mosaicArgbChannels] = { 255, 0, 0, 0 };
    // Black goes to the image only; the shaded result below is still computed from argb, so it
    // keeps the tile's colour.
    const uint8_t* written = context.parameters.paintTilesBlack != 0 ? opaqueBlack : argb;
    SxImageRgbaBytes& image = *context.image;
    SxImageRgbaBytes* result = context.shadedResult;

    forEachMosaicCoveredPixel(*this, context.area, context.parameters.antialiasing != 0,
                              [&](int x, int y, int coverage) {
                                  // Coverage is not applied here: a pixel with a single sample hit
                                  // takes the full colour. Only the shaded result gets soft edges.
                                  image.setPixelBytes(written, x, y);
                                  if (! shading)
                                      return;
                                  // Evaluated before the result is checked, so a rough surface
                                  // takes its draws whether or not there is anywhere to write.
                                  const float contribution = specularContribution(context, (float) x, (float) y);
                                  if (result == nullptr || ! result->isInside(x, y))
                                      return;
                                  uint8_t shaded[mosaicArgbChannels];
                                  for (int c = 0; c < mosaicArgbChannels; ++c)
                                      shaded[c] = mixedWithMosaicBack(shadedMosaicChannel(argb[c], contribution),
                                                                      coverage);
                                  result->setPixelBytes(shaded, x, y);
                              });
    if (context.mask != nullptr)
        fillPolygonIntoMosaicMask(*this, *context.mask);
}

void MosaicPolygon::fillWithImage(MosaicRenderContext& context, int colourShift)
{
    if (context.image == nullptr)
        return;
    // Built unconditionally, as each covered pixel's colour depends on the shading here.
    buildMosaicShading(*this, context);
    SxImageRgbaBytes& image = *context.image;
    // Pixels are read from the image and written to the target. When both are the same raster this
    // works in place, because a pixel is visited once per fill and is read before it is written.
    SxImageRgbaBytes* target = context.shadedResult != nullptr ? context.shadedResult : &image;

    forEachMosaicCoveredPixel(*this, context.area, context.parameters.antialiasing != 0,
                              [&](int x, int y, int coverage) {
                                  const float contribution = specularContribution(context, (float) x, (float) y);
                                  if (! target->isInside(x, y))
                                      return;
                                  uint8_t pixel[mosaicArgbChannels];
                                  image.getPixelBytes(pixel, x, y);
                                  for (int c = 0; c < mosaicArgbChannels; ++c)
                                  {
                                      const int shaded = shadedMosaicChannel(pixel[c], contribution) + colourShift;
                                      // Clamped before the coverage is applied, so an overshoot
                                      // cannot brighten a soft edge: 300 at coverage 113 gives
                                      // 113, where the unclamped value would give 132.
                                      pixel[c] = mixedWithMosaicBack(std::clamp(shaded, 0, 255), coverage);
                                  }
                                  target->setPixelBytes(pixel, x, y);
                              });
    if (context.mask != nullptr)
        fillPolygonIntoMosaicMask(*this, *context.mask);
}

void clipPolygonPoint(const MosaicVertex& q, const MosaicVertex& g, const MosaicVertex& a, const MosaicVertex& b,
                      MosaicPolygon& output) noexcept
{
    // Zero means on the line, which counts as inside in the tests below.
    auto side = [&q, &g](const MosaicVertex& p) { return g.x * (p.y - q.y) - g.y * (p.x - q.x); };
    const float sideA = side(a), sideB = side(b);
    if (sideA < 0.0f && sideB < 0.0f)
        return;
    // Only b is added; a was added by the preceding step, whose b it was. The steps must therefore
    // run round the outline in order.
    if (sideA >= 0.0f && sideB >= 0.0f)
    {
        output.add(b);
        return;
    }
    const float denominator = sideA - sideB;
    if (denominator == 0.0f)
        output.add(b);
    else
    {
        // The fraction of the way from a to b where the line is met: sides 3 and -1 give 0.75.
        const float t = sideA / denominator;
        output.add({ a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t });
    }
    // On the way in, the crossing must precede b to keep the outline in order. On the way out, the
    // crossing alone is added.
    if (sideA < 0.0f && sideB >= 0.0f)
        output.add(b);
}

void polygonSegmentExtents(const MosaicVertex& a, const MosaicVertex& b, int firstRow, std::vector<float>& minimum,
                           std::vector<float>& maximum)
{
    // Ordering by y makes a shared edge yield the same x in whichever direction it is walked, so
    // one polygon ends where its neighbour begins, without gap or overlap.
    const MosaicVertex& upper = a.y <= b.y ? a : b;
    const MosaicVertex& lower = a.y <= b.y ? b : a;
    const int fromRow = mosaicFloorOf(upper.y), toRow = mosaicFloorOf(lower.y);
    // Covers level edges too, so past this point the y values differ and the division for step is
    // defined.
    if (fromRow == toRow)
        return;
    const size_t rows = std::min(minimum.size(), maximum.size());
    const int begin = std::max(fromRow, firstRow);
    // Summed in 64 bits so that firstRow + rows cannot overflow an int.
    const int end = (int) std::min<int64_t>(toRow, (int64_t) firstRow + (int64_t) rows);
    const float step = (lower.x - upper.x) / (lower.y - upper.y);
    for (int row = begin; row < end; ++row)
    {
        // Counted from fromRow and not begin, so clipping the rows does not shift the line. From
        // (2, 1) to (6, 3) the step is 2, giving x = 3 in row 1 and 5 in row 2.
        const float x = upper.x + step / 2.0f + step * (float) (row - fromRow);
        const size_t i = (size_t) (row - firstRow);
        minimum[i] = std::min(minimum[i], x);
        maximum[i] = std::max(maximum[i], x);
    }
}

MosaicShading specularVector(const MosaicVertex& a, const MosaicVertex& b, const MosaicVertex& light) noexcept
{
    MosaicShading shading;
    shading.startX = a.x;
    shading.startY = a.y;
    const float r = std::hypot(b.x - a.x, b.y - a.y);
    // Clipping can produce repeated points. Such an edge keeps a zero normal and so a zero light
    // term, and adds nothing to the sum.
    if (r > 0.0f)
    {
        // The sign follows the order of the points: (0, 0) to (0, 4) gives (-1, 0), the reverse
        // gives (1, 0). Reversing a polygon swaps its lit and dark edges.
        shading.normalX = (a.y - b.y) / r;
        shading.normalY = (b.x - a.x) / r;
    }
    shading.light = shading.normalX * light.x + shading.normalY * light.y;
    return shading;
}

float specularContribution(const MosaicRenderContext& context, float x, float y)
{
    const float tileHeight = context.parameters.tileHeight;
    const bool rough = context.parameters.tileSurface == mosaicRoughSurface;
    float sum = 0.0f;
    for (const MosaicShading& edge : context.shading)
    {
        // Distance to the endless line through the edge; the absolute value makes both sides count
        // alike.
        float e = std::abs((x - edge.startX) * edge.normalX + (y - edge.startY) * edge.normalY);
        // Drawn before the distance tests, so the number of draws per pixel depends on the number
        // of edges alone. A distance of 4 with a draw of 0.25 becomes 3.
        if (rough)
            e -= countedMosaicDraw() * e;
        // With tile height 4, a distance of 0.5 adds the full light term and 2 adds half of it. A
        // height of 0 never reaches the division, since distances below 1 are taken here.
        if (e < 1.0f)
            sum += edge.light;
        else if (e <= tileHeight)
            sum += (1.0f - e / tileHeight) * edge.light;
    }
    // Light terms lie within -1 .. 1, so four edges keep the result there as well. Polygons with
    // more edges can exceed it.
    return sum * 0.25f;
}
