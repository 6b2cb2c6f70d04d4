/*
 * Builds blurs of fractional radius by mixing two blurs of neighbouring whole radii. The public
 * functions forward to two templates shared by colour and mask rasters, and the overloads of
 * mixToward and copyInto hide what differs between the raster types. The smoother blur is made of
 * smooth blurs, which in turn are made of box blurs. Where two blurs are mixed, one goes to a
 * temporary raster and the other to the destination.
 */
#include "imaging/blur/SxFractionalBlur.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/blur/SxBoxBlur.h"
#include "imaging/raster/SxBlurArea.h"
#include "imaging/raster/SxMaskMixing.h"

#include <cmath>
#include <memory>

namespace
{
    void mixToward(SxImageRgbaBytes& image, const SxImageRgbaBytes& other, float fraction)
    {
        image.mixWith(other, fraction);
    }

    void mixToward(SxImageAlphaByte& mask, const SxImageAlphaByte& other, float fraction)
    {
        mixWith(mask, other, fraction);
    }

    void copyInto(const SxImageRgbaBytes& source, SxImageRgbaBytes& destination)
    {
        // A raster blurred in place already holds the result of a copy.
        if (&source != &destination)
            destination.copyPixelsFrom(source);
    }

    void copyInto(const SxImageAlphaByte& source, SxImageAlphaByte& destination)
    {
        if (&source != &destination)
            destination.copyPixelsFrom(source);
    }

    // Written as a negated comparison so that NaN, for which every ordering test is false, also
    // counts as a copy.
    bool fractionalBlurCopies(float radius) { return ! (radius > 0.0f) || ! isUsableSetting(radius); }

    // The destination's blur (made by blurDestination) mixed toward a second
    // raster of the destination's size blurred by blurSecond, by fraction.
    // The second blur runs first, so the destination may be the source.
    template <typename Raster, typename BlurDestination, typename BlurSecond>
    void mixTwoBlurs(Raster& destination, float fraction, BlurDestination blurDestination, BlurSecond blurSecond)
    {
        Raster second(destination.width, destination.height);
        // Without memory for the second raster the destination is left untouched.
        if (! second.isValid())
            return;
        blurSecond(second);
        // Has to come after blurSecond: when the destination is also the source, this call
        // overwrites the pixels the other blur reads.
        blurDestination(destination);
        mixToward(destination, second, fraction);
    }

    template <typename Raster>
    void smoothBlur(const Raster& source, Raster& destination, float radius)
    {
        if (fractionalBlurCopies(radius))
            return copyInto(source, destination);
        if (radius >= 3.0f)
        {
            boxBlur(destination, source, radius * 0.5f);
            // The second pass reads the first one's result, so it runs in place on the
            // destination.
            boxBlur(destination, destination, radius * 0.5f);
            return;
        }
        const float whole = std::trunc(radius);
        const float ceiling = std::ceil(radius);
        // The distance above the lower whole radius: 1.25 gives 1 - (2 - 1.25) = 0.25, a quarter
        // of the way from radius 1 to radius 2. A whole radius has equal trunc and ceil and gives
        // exactly 1, which the next test relies on.
        const float fraction = 1.0f - (ceiling - radius);
        if (fraction == 1.0f)
            return boxBlur(destination, source, whole);
        mixTwoBlurs(destination, fraction, [&](Raster& d) { boxBlur(d, source, whole); },
                    [&](Raster& s) { boxBlur(s, source, ceiling); });
    }

    template <typename Raster>
    void smootherBlur(const Raster& source, Raster& destination, float radius)
    {
        if (fractionalBlurCopies(radius))
            return copyInto(source, destination);
        const float whole = std::trunc(radius);
        const float ceiling = std::ceil(radius);
        const float fraction = 1.0f - (ceiling - radius);
        if (fraction == 1.0f)
            return smoothBlur(source, destination, radius);
        // A radius of 2.5 mixes equal parts of smoothBlur at 2, a single box pass, and at 3, two
        // box passes of 1.5. Below 1 the lower radius is 0, for which smoothBlur just copies the
        // source.
        mixTwoBlurs(destination, fraction, [&](Raster& d) { smoothBlur(source, d, whole); },
                    [&](Raster& s) { smoothBlur(source, s, ceiling); });
    }
}

void blurRgbaSmooth(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float radius)
{
    smoothBlur(source, destination, radius);
}

void blurAlphaSmooth(SxImageAlphaByte& destination, const SxImageAlphaByte& source, float radius)
{
    smoothBlur(source, destination, radius);
}

void blurRgbaSmoother(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float radius)
{
    smootherBlur(source, destination, radius);
}

void blurAlphaSmoother(SxImageAlphaByte& destination, const SxImageAlphaByte& source, float radius)
{
    smootherBlur(source, destination, radius);
}
