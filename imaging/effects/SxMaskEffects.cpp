/*
 * Fills a byte mask from the mean of an image's colour bytes, or passes another mask through
 * brightness and contrast tables. Both replace the mask's buffer by swapping in a newly built one
 * where the size may change.
 */
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/effects/SxBrightnessContrast.h"

#include <cstring>

void SxImageAlphaByte::setFromGrey(const SxImageRgbaBytes& image)
{
    SxImageAlphaByte grey(image.width, image.height);
    if (! grey.isValid())
    {
        // An image without usable pixels leaves the mask empty with zero size, not with its old
        // content.
        std::swap(pixels, grey.pixels);
        width = height = 0;
        return;
    }

    for (int y = 0; y < image.height; ++y)
    {
        const uint8_t* source = image.getRow(y);
        uint8_t* destination = grey.getRowPointer(y);
        // Byte 0 takes no part; 10, 20 and 31 average to 20, rounded down.
        for (int x = 0; x < image.width; ++x, source += 4)
            destination[x] = (uint8_t) ((source[1] + source[2] + source[3]) / 3);
    }

    std::swap(pixels, grey.pixels);
    width = grey.width;
    height = grey.height;
}

void SxImageAlphaByte::adjustBrightnessContrast(const SxImageAlphaByte& source, float brightness, float contrast)
{
    const auto curve = SxBrightnessContrastCurve::forImages(brightness, contrast);

    // When the mask is its own source it must keep its buffer, which is still to be read. Working
    // in place is fine because entry i depends on source entry i alone.
    if (&source != this && (width != source.width || height != source.height))
    {
        SxImageAlphaByte resized(source.width, source.height);
        std::swap(pixels, resized.pixels);
        width = resized.width;
        height = resized.height;
    }
    if (pixels == nullptr || source.pixels == nullptr)
        return;

    const size_t count = (size_t) width * (size_t) height;
    for (size_t i = 0; i < count; ++i)
        pixels[i] = curve.apply(source.pixels[i]);
}
