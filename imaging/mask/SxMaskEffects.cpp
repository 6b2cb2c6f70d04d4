/*
 * Runs a brightness and contrast curve over a mask, byte by byte, in place or from another mask
 * whose size the result takes over.
 */
#include "core/SxImageAlphaByte.h"
#include "imaging/tone/SxBrightnessContrast.h"

#include <utility>

void adjustBrightnessContrast(SxImageAlphaByte& mask, const SxImageAlphaByte& source, float brightness, float contrast)
{
    const auto curve = SxBrightnessContrastCurve::forImages(brightness, contrast);

    if (&source != &mask && (mask.width != source.width || mask.height != source.height))
    {
        SxImageAlphaByte resized(source.width, source.height);
        // The temporary takes the old buffer away. If its allocation gave null, the mask now holds
        // null and the check below stops.
        std::swap(mask.pixels, resized.pixels);
        mask.width = resized.width;
        mask.height = resized.height;
    }
    if (mask.pixels == nullptr || source.pixels == nullptr)
        return;

    const size_t count = (size_t) mask.width * (size_t) mask.height;
    for (size_t i = 0; i < count; ++i)
        mask.pixels[i] = curve.apply(source.pixels[i]);
}
