/*
 * Blurs a copy of a mask, or of an image's alpha, and blends one colour into the image through it,
 * shifted by an offset. The three entry points share one path: refuse unusable input, make the
 * private copy, blur it, then visit the pixels in row bands. A refusal or a failed allocation
 * therefore comes before the first pixel is written. forEachShadowPixel serves the two variants
 * with whole-pixel offsets; the origin variant runs its own loop, since it truncates a position
 * per pixel.
 */
#include "SxDropShadows.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxOperationError.h"
#include "core/SxPixelOps.h"
#include "imaging/blur/SxBoxBlur.h"
#include "imaging/raster/SxParallelBands.h"
#include "imaging/raster/SxRectClipping.h"
#include "imaging/texture/SxMaskUtilities.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace SxDropShadowDetail
{
    // Offsets beyond this many pixels land nowhere on any raster we allow.
    constexpr float farthestOffset = 1.0e8f;

    // Clamping comes before the cast because a float outside int's range has no defined
    // conversion. The cast drops the fraction toward zero, so -2.7 becomes -2. A NaN would pass
    // through the clamp, so usableSettings must have accepted the value first.
    int wholeOffset(float v) noexcept { return (int) std::clamp(v, -farthestOffset, farthestOffset); }

    bool usableSettings(float blur, float offsetX, float offsetY) noexcept
    {
        return std::isfinite(blur) && std::isfinite(offsetX) && std::isfinite(offsetY);
    }

    juce::String settingsRefusal(float blur, float offsetX, float offsetY)
    {
        return "drop shadow refused: blur " + juce::String(blur) + ", offset " + juce::String(offsetX) + ", "
               + juce::String(offsetY);
    }

    // Two equal box passes give a tent-shaped falloff instead of the flat one of a single box. The
    // mask is both source and target, so the second pass works on the result of the first.
    void blurTwice(SxImageAlphaByte& mask, float blur)
    {
        boxBlur(mask, mask, blur * 0.5f);
        boxBlur(mask, mask, blur * 0.5f);
    }

    // v x alpha / 255, rounded.
    int shadowAlpha(int value, int alpha) noexcept
    {
        // Adding t >> 8 before the last shift gives the rounded quotient by 255 without a
        // division: 128 x 128 makes t 16512, and (16512 + 64) >> 8 is 64; 255 x 255 comes back as
        // 255.
        const int t = value * alpha + 128;
        return (t + (t >> 8)) >> 8;
    }

    // The colour bytes of a packed colour: alpha, red, green, blue.
    struct ShadowColour
    {
        explicit ShadowColour(uint32_t colour) noexcept { unpackColour(colour, bytes); }
        uint8_t bytes[4];
    };

    // Runs lay(x, y, maskByte) for every image pixel whose mask position
    // (x - dx, y - dy) falls inside the shadow's mask, in row bands.
    template <typename Lay>
    void forEachShadowPixel(SxImageRgbaBytes& image, const SxImageAlphaByte& shadow, int shadowLeft, int shadowTop,
                            int dx, int dy, Lay&& lay)
    {
        // Image rows and columns the shadow reaches.
        const long long firstRow = std::max<long long>(0, (long long) shadowTop + dy);
        // Both ends are inclusive. A 10-row shadow with shadowTop 4 and dy 3 covers rows 7 to 16,
        // which a 12-row image cuts to 7 to 11.
        const long long lastRow = std::min<long long>(image.height - 1, (long long) shadowTop + dy + shadow.height - 1);
        const long long firstColumn = std::max<long long>(0, (long long) shadowLeft + dx);
        const long long lastColumn =
            std::min<long long>(image.width - 1, (long long) shadowLeft + dx + shadow.width - 1);
        if (firstRow > lastRow || firstColumn > lastColumn)
            return;
        const int left = (int) firstColumn, right = (int) lastColumn, top = (int) firstRow;
        // Band rows count from 0, so top is added back inside. Bands may run in parallel, so lay
        // must write only to the pixel it is handed.
        forEachBand((int) (lastRow - firstRow) + 1, 10.0 * (right - left + 1),
                    [&](int begin, int end)
                    {
                        for (int y = top + begin; y < top + end; ++y)
                        {
                            const uint8_t* m = shadow.getRowPointer(y - dy - shadowTop);
                            const int shift = dx + shadowLeft;
                            uint8_t* p = image.getRow(y) + (size_t) left * 4;
                            for (int x = left; x <= right; ++x, p += 4)
                                lay(p, m[x - shift]);
                        }
                    });
    }

    // Lays the colour at the mask byte's alpha over a pixel.
    void layOver(uint8_t* pixel, const ShadowColour& colour, int maskByte) noexcept
    {
        SxOverRule::blend(pixel, colour.bytes + 1, shadowAlpha(maskByte, colour.bytes[0]));
    }
}

bool dropShadowFromMask(SxImageRgbaBytes& image, const SxImageAlphaByte& mask, uint32_t colour, float blur,
                        float offsetX, float offsetY, const SxRect* rect)
{
    if (! image.isValid() || ! mask.isValid())
        return sxRefuse("drop shadow refused: the image or the mask has no pixels");
    if (! SxDropShadowDetail::usableSettings(blur, offsetX, offsetY))
        return sxRefuse(SxDropShadowDetail::settingsRefusal(blur, offsetX, offsetY));
    SxRect area = rect != nullptr ? *rect : SxRect::forImage(image.width, image.height);
    if (! area.isFinite() || area.left > area.right || area.top > area.bottom)
        return sxRefuse("drop shadow refused: the rectangle is reversed or not a number");
    const int dx = SxDropShadowDetail::wholeOffset(offsetX), dy = SxDropShadowDetail::wholeOffset(offsetY);
    if (! area.isNull())
    {
        // The image area in mask positions, with room for the blur to spread
        // into it.
        const float margin = blur * 1.25f;
        // An image position less the offset is a mask position. Two passes of radius blur x 0.5
        // spread about blur pixels, which the margin exceeds by a quarter. For image columns 100
        // to 199, dx 5 and blur 8, the mask columns are 85 to 204.
        area = SxRect(area.left - margin - (float) dx, area.top - margin - (float) dy,
                      area.right + margin - (float) dx, area.bottom + margin - (float) dy);
    }
    if (! clipRectToSize(area, mask.width, mask.height))
        return true;

    // The clipped edges are inclusive pixel positions, hence the + 1 in both sizes.
    const int left = (int) area.left, top = (int) area.top;
    SxImageAlphaByte shadow((int) area.right - left + 1, (int) area.bottom - top + 1);
    if (! shadow.isValid())
    {
        noteImageAllocationFailure((int) area.right - left + 1, (int) area.bottom - top + 1);
        return false;
    }
    for (int y = 0; y < shadow.height; ++y)
        std::memcpy(shadow.getRowPointer(y), mask.getRowPointer(top + y) + left, (size_t) shadow.width);
    SxDropShadowDetail::blurTwice(shadow, blur);

    const SxDropShadowDetail::ShadowColour shade(colour);
    // The crop's left and top go along so that its pixels land where those of the full mask would
    // have.
    SxDropShadowDetail::forEachShadowPixel(image, shadow, left, top, dx, dy, [&](uint8_t* p, int maskByte)
                                           { SxDropShadowDetail::layOver(p, shade, maskByte); });
    return true;
}

bool dropShadowFromAlpha(SxImageRgbaBytes& image, uint32_t colour, float blur, float offsetX, float offsetY)
{
    if (! image.isValid())
        return sxRefuse("drop shadow refused: the image has no pixels");
    if (! SxDropShadowDetail::usableSettings(blur, offsetX, offsetY))
        return sxRefuse(SxDropShadowDetail::settingsRefusal(blur, offsetX, offsetY));
    SxImageAlphaByte shadow;
    // The alpha is copied before the loop changes the image, so a pixel already shaded cannot feed
    // the shadow of another.
    copyAlphaFromRgba(shadow, image);
    if (! shadow.isValid())
    {
        noteImageAllocationFailure(image.width, image.height);
        return false;
    }
    SxDropShadowDetail::blurTwice(shadow, blur);

    const SxDropShadowDetail::ShadowColour shade(colour);
    const int dx = SxDropShadowDetail::wholeOffset(offsetX), dy = SxDropShadowDetail::wholeOffset(offsetY);
    SxDropShadowDetail::forEachShadowPixel(image, shadow, 0, 0, dx, dy,
                                           [&](uint8_t* p, int maskByte)
                                           {
                                               if (p[0] == 255)
                                                   return;
                                               // The shadow pixel is built first and the image
                                               // pixel blended over it at its own alpha. Where that
                                               // alpha is 0 the blend is skipped and the shadow
                                               // replaces all four bytes, so colour left in a
                                               // transparent pixel does not show through.
                                               const int a = SxDropShadowDetail::shadowAlpha(maskByte, shade.bytes[0]);
                                               uint8_t under[4] = { (uint8_t) a, shade.bytes[1], shade.bytes[2],
                                                                    shade.bytes[3] };
                                               if (p[0] != 0)
                                                   SxOverRule::blendPixel(under, p, p[0]);
                                               std::memcpy(p, under, 4);
                                           });
    return true;
}

bool dropShadowFromMaskAt(SxImageRgbaBytes& image, const SxImageAlphaByte& mask, uint32_t colour, float blur,
                          float offsetX, float offsetY, const SxPoint& origin)
{
    if (! image.isValid() || ! mask.isValid())
        return sxRefuse("drop shadow refused: the image or the mask has no pixels");
    if (! SxDropShadowDetail::usableSettings(blur, offsetX, offsetY))
        return sxRefuse(SxDropShadowDetail::settingsRefusal(blur, offsetX, offsetY));
    if (! std::isfinite(origin.x) || ! std::isfinite(origin.y))
        return sxRefuse("drop shadow refused: the mask's origin is not a number");
    SxImageAlphaByte shadow(mask);
    if (! shadow.isValid())
    {
        noteImageAllocationFailure(mask.width, mask.height);
        return false;
    }
    SxDropShadowDetail::blurTwice(shadow, blur);

    const SxDropShadowDetail::ShadowColour shade(colour);
    forEachBand(image.height, 12.0 * image.width,
                [&](int begin, int end)
                {
                    for (int y = begin; y < end; ++y)
                    {
                        // Origin and offset are combined before truncation, so their fractions can
                        // cancel; row 10 with origin 2.5 and offset 4 reads mask row 8. Truncation
                        // goes toward zero, so a position between -1 and 0 still reads row 0. The
                        // range test is made in float, before the cast, so a huge origin never
                        // reaches the conversion to int.
                        const float my = std::trunc((float) y + origin.y - offsetY);
                        if (! (my >= 0.0f && my < (float) shadow.height))
                            continue;
                        const uint8_t* m = shadow.getRowPointer((int) my);
                        uint8_t* p = image.getRow(y);
                        for (int x = 0; x < image.width; ++x, p += 4)
                        {
                            const float mx = std::trunc((float) x + origin.x - offsetX);
                            if (mx >= 0.0f && mx < (float) shadow.width)
                                SxDropShadowDetail::layOver(p, shade, m[(int) mx]);
                        }
                    }
                });
    return true;
}
