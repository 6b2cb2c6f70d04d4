/*
 * Turns a photo into pencil strokes and paints them onto the destination. The three sketches share
 * one shape: refuse unusable input, make a brush with a whole-number diameter, gather the strokes
 * in a list, then paint that list in one call. The pattern and segment sketches read the photo at
 * its own size. The edge sketch finds its strokes on a working image of bounded size and maps them
 * back to photo coordinates before painting.
 */
#include "SxPencilSketches.h"

#include "SxLinkedSegments.h"
#include "SxPatternStrokes.h"
#include "SxPencilBrush.h"
#include "SxPencilPainting.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxResampling.h"

#include <cmath>
#include <memory>

namespace
{
    constexpr float sketchSegmentSize = 10.0f;
    constexpr int edgeSketchSide = 1500;
    constexpr float sketchHatchAngleRange = 360.0f;
    // Diameters are made whole numbers; beyond this no stamp can be built.
    constexpr float sketchLargestDiameter = 1.0e6f;

    bool isUsableSketchDiameter(float diameter) noexcept
    {
        // A diameter that is not a number fails this comparison as well.
        return isUsableBrushDiameter(diameter) && diameter <= sketchLargestDiameter;
    }

    float sketchWholeDiameter(float diameter) noexcept { return std::trunc(diameter); }

    void paintSketchStrokes(SxImageRgbaBytes& destination, const SxStrokeList& strokes, SxPencilBrush& brush,
                            const SxPencilTexture& texture)
    {
        paintPencilStrokes(destination, strokes, brush, texture.amount, texture.texture, texture.scale, true);
    }

    // The source itself, or a copy of it when the destination is the same raster.
    const SxImageRgbaBytes* sketchStrokeSource(const SxImageRgbaBytes& source, const SxImageRgbaBytes& destination,
                                         SxOwned<SxImageRgbaBytes>& copy)
    {
        if (&source != &destination)
            return &source;
        // The copy belongs to the caller's holder, so the returned pointer lasts as long as that
        // holder does. If the copy cannot be made the answer is null and the caller paints
        // nothing.
        copy.reset(source.clone());
        return copy != nullptr && copy->isValid() ? copy.get() : nullptr;
    }
}

void pencilPatternSketch(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, int count, int32_t seed,
                         float size, float variation, float diameter, float angleOffset,
                         const SxPencilTexture& texture)
{
    if (! source.isValid() || ! destination.isValid() || count < 0 || ! isUsableSketchDiameter(diameter))
        return;
    SxOwned<SxImageRgbaBytes> copy;
    const SxImageRgbaBytes* photo = sketchStrokeSource(source, destination, copy);
    if (photo == nullptr)
        return;
    SxPencilBrush brush(sketchWholeDiameter(diameter), 1.0f, 1.0f);
    brush.buildStamp();

    SxPatternSettings hatching;
    hatching.type = SxPatternType::hatchGrid;
    hatching.count = count;
    // The hatch seed is fixed, so the caller's seed varies just the segment strokes added below.
    hatching.seed = 0;
    hatching.size = size;
    hatching.variation = variation;
    // The pattern gets the diameter as given while the brush has the truncated one, for example
    // 12.9 here against a brush of 12.
    hatching.diameter = diameter;
    hatching.angleOffset = angleOffset;
    hatching.angleRange = sketchHatchAngleRange;
    // patternStrokes is given no mask below, so opacity must not be taken from one.
    hatching.opacityFromMask = false;
    hatching.colourFromImage = true;
    hatching.fixedColour = SxStroke::opaqueWhite;
    SxStrokeList strokes;
    patternStrokes(*photo, nullptr, hatching, brush, strokes);
    // The count serves twice, as hatch cells above and as segment density here. Both kinds of
    // stroke share one list, so a single paint call covers them.
    sketchSegmentStrokes(*photo, strokes, count, seed, sketchSegmentSize, brush);
    paintSketchStrokes(destination, strokes, brush, texture);
}

void pencilSegmentSketch(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, int density, int32_t seed,
                         float diameter, const SxPencilTexture& texture)
{
    if (! source.isValid() || ! destination.isValid() || ! isUsableSketchDiameter(diameter))
        return;
    SxOwned<SxImageRgbaBytes> copy;
    const SxImageRgbaBytes* photo = sketchStrokeSource(source, destination, copy);
    if (photo == nullptr)
        return;
    SxPencilBrush brush(sketchWholeDiameter(diameter), 1.0f, 1.0f);
    brush.buildStamp();
    SxStrokeList strokes;
    sketchSegmentStrokes(*photo, strokes, density, seed, sketchSegmentSize, brush);
    paintSketchStrokes(destination, strokes, brush, texture);
}

void pencilEdgeSketch(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, int density, int32_t seed,
                      float diameter, const SxPencilTexture& texture, uint32_t colour, float edgeSmoothing)
{
    if (! source.isValid() || ! destination.isValid() || ! isUsableSketchDiameter(diameter))
        return;
    SxPencilBrush brush(sketchWholeDiameter(diameter), 1.0f, 1.0f);
    brush.buildStamp();
    SxStrokeList strokes;
    // The source is read just while the strokes are built, and painting starts afterwards, so this
    // sketch needs no copy even when both rasters are the same.
    fittedEdgeSegmentStrokes(source, strokes, density, seed, diameter, colour, edgeSmoothing);
    paintSketchStrokes(destination, strokes, brush, texture);
}

// The first branch fits the width, the second the height. 3000 x 2000 gives m = 1000 and so 1501 x
// 1001; 2000 x 3000 gives m = 2250, over the limit, and so 1001 x 1501.
SxEdgeWorkingSize edgeSketchWorkingSize(int width, int height) noexcept
{
    // Catches a zero width before the division below and still answers sides of at least 1.
    if (width <= 0 || height <= 0)
        return { std::max(width, 0) + 1, std::max(height, 0) + 1 };
    // The product is taken in 64 bits because a height above about 1.4 million times 1500 would
    // overflow an int.
    const long long m = (long long) height * edgeSketchSide / width;
    if (m <= edgeSketchSide)
        return { edgeSketchSide + 1, (int) m + 1 };
    return { (int) ((long long) width * edgeSketchSide / height) + 1, edgeSketchSide + 1 };
}

void fittedEdgeSegmentStrokes(const SxImageRgbaBytes& source, SxStrokeList& strokes, int density, int32_t seed,
                              float diameter, uint32_t colour, float edgeSmoothing)
{
    if (! source.isValid() || ! isUsableSketchDiameter(diameter))
        return;
    const SxEdgeWorkingSize size = edgeSketchWorkingSize(source.width, source.height);
    SxImageRgbaBytes working(size.width, size.height);
    if (! working.isValid())
        return;
    // The photo fills all but the last column and row, which are the extra pixel added on each
    // side.
    working.drawScaled(source, SxRect::forImage(source.width, source.height),
                       SxRect(0.0f, 0.0f, (float) (size.width - 1), (float) (size.height - 1)),
                       SxRgbaResample::bilinear);

    // Only the diameter of this brush is read.
    const SxPencilBrush brush(sketchWholeDiameter(diameter), 1.0f, 1.0f);
    // Strokes already in the list are in the caller's coordinates, so the loop below must start
    // after them.
    const size_t first = strokes.size();
    edgeSegmentStrokes(working, strokes, density, seed, brush, edgeSmoothing);

    const SxPoint workingSize((float) size.width, (float) size.height);
    const SxPoint sourceSize((float) source.width, (float) source.height);
    for (size_t i = first; i < strokes.size(); ++i)
    {
        // This scales the stroke's diameter along with its points, by source width over working
        // width.
        strokes[i].rescale(sourceSize, workingSize);
        strokes[i].setColour(colour);
    }
}
