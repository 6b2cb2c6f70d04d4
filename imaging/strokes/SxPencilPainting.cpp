/*
 * Paints strokes as rows of stamp dabs on a copy of the image, then composites that copy over the
 * image. Both painters first shuffle and, if asked, resample their own stroke list, then walk each
 * stroke through one shared template that differs only in the strength it gives a point. The
 * textured painter also thins the copy's alpha with a tiled grain before compositing, so the
 * untouched image shows through. Early exits come before the final composite, so a refused call
 * leaves the image as it was.
 */
#include "SxPencilPainting.h"

#include "SxDabPlacement.h"
#include "SxPencilBrush.h"
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxPixelOps.h"
#include "core/SxRandom.h"
#include "core/SxResampling.h"
#include "imaging/raster/SxParallelBands.h"
#include "imaging/texture/SxMaskUtilities.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <utility>

namespace
{
    // The spacing of resampled pencil strokes per pixel of brush diameter.
    constexpr float pencilSpacingPerDiameter = 0.135f * 0.3f;
    // How much of the texture amount reaches the alpha grain.
    constexpr float pencilTextureShare = 0.75f;
    // Holds the scaled side within int range, since casting a larger float to int is undefined.
    constexpr float pencilTextureSideLimit = 1 << 24;

    void shufflePencilStrokes(SxStrokeList& strokes)
    {
        const int n = (int) strokes.size();
        for (int j = 0; j + 1 < n; ++j)
        {
            const float r = systemRandomFloat();
            // With n = 10, r = 0.5 gives k = 4, and any r below 0.2 gives 0.
            const int k = std::max(0, (int) (r * (float) n - 1.0f));
            std::swap(strokes[(size_t) j], strokes[(size_t) k]);
        }
    }

    void resamplePencilStrokes(SxStrokeList& strokes, float diameter)
    {
        const float spacing = diameter * pencilSpacingPerDiameter;
        for (SxStroke& stroke : strokes)
            if (! stroke.points.empty())
                stroke.points = resamplePointsBySpacing(stroke.points, spacing);
    }

    // False means the diameter was refused before the list was touched or a random number drawn.
    // Otherwise the strokes are changed in place, and spacing depends on the brush's diameter at
    // this moment.
    bool preparePencilStrokes(SxStrokeList& strokes, const SxBrush& brush, bool resample)
    {
        if (! isUsableBrushDiameter(brush.diameter))
            return false;
        shufflePencilStrokes(strokes);
        if (resample)
            resamplePencilStrokes(strokes, brush.diameter);
        return true;
    }

    bool pencilPointRepeatsPrevious(const SxPointList& points, size_t k) noexcept
    {
        // Point 0 is compared with itself, so it counts as a repeat. That is why dabPencilStroke
        // treats a single-point stroke apart: it would otherwise get no dab. A NaN coordinate
        // never equals itself, so such a point passes here and is dropped by the finite check in
        // stampPencilDab.
        const SxPoint& before = points[k == 0 ? 0 : k - 1];
        return points[k].x == before.x && points[k].y == before.y;
    }

    // Dabs every point of the stroke that does not repeat the one before it,
    // each at strengthAt(k, n).
    template <typename StrengthAt>
    void dabPencilStroke(SxImageRgbaBytes& canvas, const SxStroke& stroke, SxBrush& brush, StrengthAt&& strengthAt)
    {
        const size_t n = stroke.points.size();
        if (n == 1)
        {
            stampPencilDab(canvas, stroke.points[0], stroke.colour, brush, strengthAt(0, 1));
            return;
        }
        for (size_t k = 0; k < n; ++k)
            if (! pencilPointRepeatsPrevious(stroke.points, k))
                stampPencilDab(canvas, stroke.points[k], stroke.colour, brush, strengthAt(k, n));
    }

    float pencilTaper(size_t k, size_t n) noexcept
    {
        // With n = 10, half is 5: points 0 to 5 get 1, and point 9 gets (1 - 4 / 5)^2 = 0.04.
        // Since k stays below n, the last dab is faint but never exactly 0.
        const size_t half = (size_t) ((float) n * 0.5f);
        if (k <= half)
            return 1.0f;
        const float f = 1.0f - (float) (k - half) / (float) (n - half);
        return f * f;
    }
}

void stampPencilDab(SxImageRgbaBytes& canvas, const SxPoint& point, uint32_t colour, SxBrush& brush,
                    float strength) noexcept
{
    if (! canvas.isValid() || ! point.isFinite() || ! std::isfinite(strength))
        return;
    const SxImageAlphaByte* stamp = brush.getStamp(1.0f);
    if (stamp == nullptr || ! stamp->isValid())
        return;
    const SxDabSpan span = placeDabSpan(canvas.width, canvas.height, nullptr, point, stamp->width, stamp->height);
    if (span.isEmpty())
        return;

    const float perStampByte = strength / 255.0f;
    for (long long row = span.firstRow; row <= span.lastRow; ++row)
    {
        // The span's top and left are the stamp's origin on the canvas, so subtracting them turns
        // canvas positions into stamp positions when only part of the dab is covered.
        const uint8_t* s = stamp->getRowPointer((int) (row - span.top));
        uint8_t* d = canvas.getRow((int) row);
        for (long long column = span.firstColumn; column <= span.lastColumn; ++column)
        {
            const int value = s[column - span.left];
            if (value == 0)
                continue;
            const float weight = std::clamp((float) value * perStampByte, 0.0f, 1.0f);
            compositePixelOverWeighted(d + column * 4, colour, weight);
        }
    }
}

void paintPencilStrokes(SxImageRgbaBytes& image, SxStrokeList strokes, SxBrush& brush, float textureAmount,
                        const SxImageAlphaByte* texture, float textureScale, bool resample)
{
    if (! image.isValid() || ! preparePencilStrokes(strokes, brush, resample))
        return;
    // The copy starts with the photo's own pixels, so dabs blend with the photo and with earlier
    // dabs, and the image stays unchanged until the composite at the end.
    SxOwned<SxImageRgbaBytes> canvas(new (std::nothrow) SxImageRgbaBytes(image));
    if (canvas == nullptr || ! canvas->isValid())
        return;

    for (const SxStroke& stroke : strokes)
    {
        const float opacity = stroke.opacity;
        dabPencilStroke(*canvas, stroke, brush, [opacity](size_t k, size_t n) { return pencilTaper(k, n) * opacity; });
    }

    // Grain goes on once, after the last dab, and in place. Doing it per stroke would thin the
    // alpha again for each stroke.
    if (texture != nullptr && texture->isValid())
        applyTextureToAlpha(*canvas, *canvas, *texture, textureScale, textureAmount * pencilTextureShare);
    image.compositeOver(*canvas);
}

void paintPencilStrokesFlat(SxImageRgbaBytes& image, SxStrokeList strokes, SxBrush& brush, bool resample)
{
    if (! image.isValid() || ! preparePencilStrokes(strokes, brush, resample))
        return;
    SxOwned<SxImageRgbaBytes> canvas(new (std::nothrow) SxImageRgbaBytes(image));
    if (canvas == nullptr || ! canvas->isValid())
        return;

    for (const SxStroke& stroke : strokes)
        dabPencilStroke(*canvas, stroke, brush, [](size_t, size_t) { return 1.0f; });
    image.compositeOver(*canvas);
}

void applyTextureToAlpha(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                         const SxImageAlphaByte& texture, float scale, float amount)
{
    if (! source.isValid() || ! destination.isValid() || ! texture.isValid() || ! (scale > 0.0f)
        || ! std::isfinite(scale) || ! std::isfinite(amount))
        return;

    // At least one texel; sides past the pixel limit are refused by resize.
    const int tw = (int) std::clamp((float) texture.width * scale, 1.0f, pencilTextureSideLimit);
    const int th = (int) std::clamp((float) texture.height * scale, 1.0f, pencilTextureSideLimit);
    // The resize works on a clone because the caller's texture is const and must keep its size.
    SxOwned<SxImageAlphaByte> tile(texture.clone());
    if (tile == nullptr || ! tile->resize(tw, th, SxMaskResample::bilinear))
        return;

    // v for every texel value.
    const int c = (int) (255.0f - amount * 255.0f);
    uint8_t grain[256];
    for (int t = 0; t < 256; ++t)
    {
        double v = 0.0;
        // At amount 0.75, c is 63, so texels below 63 give 0 and texel 159 gives 96 / 192 x 255 =
        // 127.5. At amount 0, c is 255 and the whole table is 0; the second test then avoids
        // dividing by zero.
        if (t >= c && c != 255)
            v = (double) (t - c) / (double) (255 - c) * 255.0;
        grain[t] = SxOverRule::truncToByte(v);
    }

    const int width = std::min(source.width, destination.width);
    const int height = std::min(source.height, destination.height);
    forEachBand(height, (double) width, [&](int begin, int end)
    {
        for (int y = begin; y < end; ++y)
        {
            const uint8_t* s = source.getRow(y);
            uint8_t* d = destination.getRow(y);
            // The row comes from the absolute y, not from the band's start, so the tiling
            // continues unbroken across bands.
            const uint8_t* t = tile->getRowPointer(y % th);
            for (int x = 0; x < width; ++x)
            {
                const int v = grain[t[x % tw]];
                // Alpha is byte 0 of a pixel and is read before anything is written, which lets
                // source and destination be the same raster. Grain 128 on alpha 200 gives 100.
                const uint8_t alpha = (uint8_t) (int) ((float) v / 255.0f * (float) s[x * 4]);
                d[x * 4 + 1] = s[x * 4 + 1];
                d[x * 4 + 2] = s[x * 4 + 2];
                d[x * 4 + 3] = s[x * 4 + 3];
                d[x * 4] = alpha;
            }
        }
    });
}
