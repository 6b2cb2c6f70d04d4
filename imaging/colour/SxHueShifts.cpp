/*
 * Moves pixels round the hue circle in the byte form that rgbToHlsPixel leaves in the pixel
 * itself, so one four-byte buffer carries the colour through conversion, shift and conversion
 * back. The pixel functions turn away non-finite shifts before the first conversion, so a rejected
 * pixel keeps its exact bytes. The image function works row by row and copies each finished row to
 * the second image.
 */
#include "imaging/colour/SxHueShifts.h"

#include "core/SxImageRgbaBytes.h"
#include "imaging/colour/SxPixelColour.h"
#include "imaging/raster/SxBlurArea.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    constexpr int hlsHueByte = 1;
    constexpr int hlsLightnessByte = 2;
    constexpr int hlsSaturationByte = 3;

    void shiftHueByte(uint8_t* hls, float shift)
    {
        // A shift of 0.5 on hue 230 gives 280, which wraps to 24; -0.5 on hue 20 gives -30, and
        // the added 256 turns that negative remainder into 226.
        const int moved = truncatedWithin((double) shift * 100.0 + hls[hlsHueByte], 1 << 30);
        hls[hlsHueByte] = (uint8_t) (((moved % 256) + 256) % 256);
    }

    void shiftHlsByte(uint8_t* hls, int index, float amount)
    {
        const int moved = truncatedWithin((double) amount * 255.0 + hls[index], 1 << 30);
        // Unlike hue, these bytes stop at the ends: 0.5 on 200 gives 327, held at 255.
        hls[index] = (uint8_t) std::clamp(moved, 0, 255);
    }
}

void shiftPixelHue(uint8_t* pixel, float shift)
{
    if (! std::isfinite(shift))
        return;
    rgbToHlsPixel(pixel);
    shiftHueByte(pixel, shift);
    hlsToRgbPixel(pixel);
}

void shiftPixelHueAndSaturation(uint8_t* pixel, float shift, float saturationShift)
{
    if (! std::isfinite(shift) || ! std::isfinite(saturationShift))
        return;
    rgbToHlsPixel(pixel);
    shiftHueByte(pixel, shift);
    shiftHlsByte(pixel, hlsSaturationByte, saturationShift);
    hlsToRgbPixel(pixel);
}

void shiftPixelHueAndLightness(uint8_t* pixel, float shift, float lightnessShift)
{
    if (! std::isfinite(shift) || ! std::isfinite(lightnessShift))
        return;
    rgbToHlsPixel(pixel);
    shiftHueByte(pixel, shift);
    shiftHlsByte(pixel, hlsLightnessByte, lightnessShift);
    hlsToRgbPixel(pixel);
}

void shiftHue(SxImageRgbaBytes& image, SxImageRgbaBytes& second, float shift)
{
    if (! image.isValid() || ! second.isValid() || ! std::isfinite(shift))
        return;
    const int width = std::min(image.width, second.width);
    const int height = std::min(image.height, second.height);
    for (int y = 0; y < height; ++y)
    {
        uint8_t* p = image.getRow(y);
        for (int x = 0; x < width; ++x, p += 4)
            shiftPixelHue(p, shift);
        // With one image passed twice the row is already in place, and memcpy may not be given
        // overlapping memory.
        if (&second != &image)
            std::memcpy(second.getRow(y), image.getRow(y), (size_t) width * 4);
    }
}
