/*
 * Computes diffusion-tensor fields from images and smooths rasters along them, either with CImg's
 * anisotropic blur on byte planes or with a sweep of its own over a 16-bit plane. The blurring
 * functions check their arguments, convert the raster to CImg planes, build the tensors, mostly on
 * a resized copy, and run their passes. The sweep takes a given field or makes one from the mask.
 * Work goes on in copies and the caller's raster is written last, which is what lets a failure on
 * the way leave it alone.
 */
#include "imaging/strokes/SxTensorSmoothing.h"

#include "core/SxGeometry.h"
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/blur/SxAnisotropicSmoothing.h"
#include "imaging/blur/SxMedianFilter.h"
#include "imaging/raster/FloatPlane.h"
#include "imaging/raster/SxParallelBands.h"
#include "imaging/strokes/SxPencilSketch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <new>

using cimg_library::CImg;

namespace tensorSmoothingDetail
{
    constexpr int tensorWorkingBox = 1000;
    constexpr int diffusionWorkingBox = 700;
    constexpr int nearestNeighbour = 1;

    struct Size
    {
        int width = 0;
        int height = 0;
    };

    // Gives 1 for a longer side of 1024, 2 for a 2048 x 1000 image and 0.5 for 512 x 512.
    float sizeScale(int width, int height) noexcept { return (float) std::max(width, height) / 1024.0f; }

    // The largest size of the aspect ratio inside box x box (inclusive bounds).
    Size fittedInto(int width, int height, int box) noexcept
    {
        // With inclusive edges a side of n pixels spans n - 1, so 1 is added back when the
        // rectangle becomes a size. For 2000 x 1000 in a box of 1000, the 1999 x 999 rectangle
        // shrinks to 999 x 499.25, which gives 1000 x 500. The lower limit of 1 keeps a very thin
        // image from losing a dimension.
        SxRect rect(0.0f, 0.0f, (float) (width - 1), (float) (height - 1));
        aspectFitRect(rect, SxRect(0.0f, 0.0f, (float) (box - 1), (float) (box - 1)));
        return { std::max(1, (int) (rect.right - rect.left + 1.0f)), std::max(1, (int) (rect.bottom - rect.top + 1.0f)) };
    }

    template <typename T>
    void resizeNearest(CImg<T>& image, Size size)
    {
        // CImg reads a negative size as a percentage, so -100 keeps depth and channel count.
        // Nearest neighbour takes the channels of a pixel from one place, so a resized field holds
        // whole tensors and no mixtures.
        image.resize(size.width, size.height, -100, -100, nearestNeighbour);
    }

    // diffusion_tensors(0, 1, alpha, sigma) of a float copy, times the scale.
    CImg<float> tensorsOf(const CImg<unsigned char>& source, float alpha, float sigma, float scale)
    {
        // Converted to float first, because diffusion_tensors replaces the image's own values with
        // tensor components, which bytes could not hold.
        CImg<float> tensors(source);
        tensors.diffusion_tensors(0.0f, 1.0f, alpha, sigma, false);
        if (scale != 1.0f)
            tensors *= scale;
        return tensors;
    }

    // Tensors of a copy fitted into the box, times the scale, at the working size.
    CImg<float> workingSizeTensors(const CImg<unsigned char>& source, int box, float alpha, float sigma, float scale)
    {
        // Resizing happens on a copy because fullSizeTensors still needs the source's own size to
        // bring the field back.
        CImg<unsigned char> working(source);
        resizeNearest(working, fittedInto(source.width(), source.height(), box));
        return tensorsOf(working, alpha, sigma, scale);
    }

    // blur_anisotropic rejects a field whose width and height differ from the image's, so reduced
    // or enlarged tensors have to pass through here before they can guide a blur.
    CImg<float> fullSizeTensors(const CImg<unsigned char>& source, int box, float alpha, float sigma, float scale)
    {
        CImg<float> tensors = workingSizeTensors(source, box, alpha, sigma, scale);
        resizeNearest(tensors, { source.width(), source.height() });
        return tensors;
    }

    bool makeTensors(CImg<float>& out, const CImg<unsigned char>& planes, float a, float alpha, bool resizeBack,
                     bool fullSize)
    {
        const int width = planes.width(), height = planes.height();
        const float s = sizeScale(width, height);
        CImg<float> tensors = fullSize ? tensorsOf(planes, alpha, a + 1.0f, s)
                                       : workingSizeTensors(planes, tensorWorkingBox, alpha, a + 1.0f, s);
        // A 400 x 300 source is worked on at about 1000 x 750 and its field stays that large, so
        // callers must take the size from the field itself. Handed to diffuseAlongTensors with the
        // original mask, such a field would be refused by fieldFits.
        if (resizeBack && (tensors.width() < width || tensors.height() < height))
            resizeNearest(tensors, { width, height });
        // The output is first touched here, after the computations that can throw, so an exception
        // leaves the caller's field unchanged.
        tensors.move_to(out);
        return true;
    }

    // Runs work on a private copy of the mask's plane and writes it back only
    // when it finished; CImg's exceptions and allocation failures answer false.
    template <typename Work>
    bool onMaskPlane(SxImageAlphaByte& mask, Work work)
    {
        try
        {
            CImg<unsigned char> plane;
            if (! cimgFromAlpha(mask, plane))
                return false;
            work(plane);
            return alphaFromCImg(mask, plane);
        }
        catch (const std::exception&)
        {
            return false;
        }
    }

    struct AnisotropicPass
    {
        // The passes below fill these by position, so the order must stay. blur_anisotropic
        // follows roughly 360 / da directions per pixel: a da of 30 means about twelve, 130 only
        // about three, which is faster and coarser.
        float amplitude, dl, da, precision;

        template <typename T>
        void applyTo(CImg<T>& image, const CImg<float>& tensors) const
        {
            // The 0 selects nearest-neighbour reads along the traced curves, and true selects
            // CImg's fast approximation of the Gaussian weights.
            image.blur_anisotropic(tensors, amplitude, dl, da, precision, 0, true);
        }
    };

    AnisotropicPass styledPass(SxAnisotropicStyle style) noexcept
    {
        if (style == SxAnisotropicStyle::angleStep70)
            return { 30.0f, 2.0f, 70.0f, 1.1f };
        if (style == SxAnisotropicStyle::angleStep95)
            return { 30.0f, 2.0f, 95.0f, 1.1f };
        return { 30.0f, 2.0f, 130.0f, 0.65f };
    }

    // Deriche blur of 0.3 s, then inverse diffusion.
    void blurAndSharpen(CImg<unsigned char>& plane, float s)
    {
        const float sigma = 0.3f * s;
        // Boundary condition 1 repeats the edge pixels, so the border does not fade towards 0. The
        // final false picks the recursive Deriche filter, whose cost does not grow with sigma.
        plane.blur(sigma, sigma, sigma, 1u, false);
        plane.sharpen(4000.0f, false, 1.0f, 0.0f, 0.0f);
    }

    void equaliseOwnRange(CImg<unsigned char>& plane)
    {
        unsigned char low = 0;
        // max_min returns the maximum and writes the minimum through its argument, so low has its
        // real value only after this call.
        const unsigned char high = plane.max_min(low);
        // Equal bounds would divide by zero; a uniform plane has nothing to spread.
        if (high != low)
            plane.equalize(256);
        // Equalising stays within the plane's own bounds: values from 40 to 90 still lie in 40..90
        // afterwards. The stretch to the full range therefore has to come second.
        plane.normalize(0, 255);
    }

    // The diffusion field of the mask at 700 x 700, strength scaled by the
    // reduction, brought back to the mask's size.
    CImg<float> diffusionField(const SxImageAlphaByte& mask)
    {
        CImg<float> field(mask.width, mask.height, 1, 1);
        // Copied as one block, which relies on the mask's rows following each other without
        // padding.
        std::copy(mask.pixels, mask.pixels + (size_t) mask.width * (size_t) mask.height, field.data());
        const Size reduced = fittedInto(mask.width, mask.height, diffusionWorkingBox);
        resizeNearest(field, reduced);
        field.diffusion_tensors(0.0f, 1.0f, 1.1f, 1.1f, false);
        // A square mask 2800 wide worked on at 700 gets a factor of 4. One 350 wide was enlarged
        // to 700 and gets 0.5. By now the field has three channels, as diffusion_tensors turned
        // the single plane into tensors in place.
        field *= (float) mask.width / (float) reduced.width;
        resizeNearest(field, { mask.width, mask.height });
        return field;
    }

    int diffusionIterations(float amount, int width, int height) noexcept
    {
        // Counted in double so that the range can be tested before the cast to int. Amount 0.5
        // with a longer side of 2048 gives trunc(0.5 x 12 x 2) + 1 = 13; amount -0.5 gives -11 and
        // thus no iterations. A count too large for int is answered with -1, which
        // diffuseIntoPlane treats as a refusal.
        const double count = std::trunc((double) amount * 12.0 * (double) sizeScale(width, height)) + 1.0;
        if (count < 0.0)
            return 0;
        return count > (double) std::numeric_limits<int>::max() ? -1 : (int) count;
    }

    uint16_t heldSample(float value) noexcept
    {
        // The negated test also sends NaN to 0. Both limits come before the cast, since converting
        // a float outside the range of uint16_t is undefined.
        if (! (value > 0.0f))
            return 0;
        return value >= 65535.0f ? 65535 : (uint16_t) value;
    }

    // One in-place sweep of the fixed-point diffusion.
    void diffusionSweep(Plane16& plane, const CImg<float>& field) noexcept
    {
        const int w = plane.width, h = plane.height;
        const float* txx = field.data(0, 0, 0, 0);
        const float* txy = field.data(0, 0, 0, 1);
        const float* tyy = field.data(0, 0, 0, 2);
        for (int y = 0; y < h; ++y)
        {
            uint16_t* row = plane.data + (size_t) y * (size_t) w;
            // Neighbours beyond an edge are replaced by the edge pixel itself, so no border is
            // needed and even a plane one pixel wide or high works.
            const uint16_t* up = plane.data + (size_t) std::max(0, y - 1) * (size_t) w;
            const uint16_t* down = plane.data + (size_t) std::min(h - 1, y + 1) * (size_t) w;
            const size_t at = (size_t) y * (size_t) w;
            for (int x = 0; x < w; ++x)
            {
                const int left = std::max(0, x - 1), right = std::min(w - 1, x + 1);
                const float c = row[x];
                // The left neighbour and the row above already hold this sweep's values, the right
                // neighbour and the row below still the previous ones. Splitting the rows over
                // threads or turning the loops round would therefore change the result.
                const float ixx = (float) row[left] + (float) row[right] - 2.0f * c;
                const float iyy = (float) up[x] + (float) down[x] - 2.0f * c;
                // The mixed derivative from the four diagonal neighbours; they lie two pixels
                // apart in both directions, hence the quarter.
                const float ixy = ((float) down[right] + (float) up[left] - (float) up[right] - (float) down[left])
                                  * 0.25f;
                // Tensor times second derivatives, where the off-diagonal term counts twice
                // because the tensor is symmetric. With Txx = Tyy = 1, Txy = 0, a centre of 1000,
                // a left neighbour of 1100 and the others at 1000, ixx is 100 and the sample rises
                // by 30.
                const float change = (ixx * txx[at + x] + 2.0f * ixy * txy[at + x] + iyy * tyy[at + x]) * 0.3f;
                // Truncation works downwards here: a change of 0.8 on 1000 is lost, while one of
                // -0.2 lowers the sample to 999.
                row[x] = heldSample(std::trunc(c + change));
            }
        }
    }

    bool fieldFits(const CImg<float>& field, int width, int height) noexcept
    {
        // The sweep indexes the field with the plane's positions and reads channels 0 to 2
        // unchecked, so this test is what keeps it inside the buffer.
        return field.width() == width && field.height() == height && field.depth() == 1 && field.spectrum() >= 3;
    }

    // The diffusion into a plane, the mask untouched.
    bool diffuseIntoPlane(const SxImageAlphaByte& mask, float amount, const CImg<float>& field, Plane16& plane)
    {
        const int iterations = diffusionIterations(amount, mask.width, mask.height);
        if (iterations < 0 || ! fieldFits(field, mask.width, mask.height))
            return false;
        alphaToPlane16(plane, mask);
        if (plane.data == nullptr)
            return false;
        for (int i = 0; i < iterations; ++i)
            diffusionSweep(plane, field);
        return true;
    }

    void highBytesInto(SxImageAlphaByte& mask, const Plane16& plane) noexcept
    {
        const size_t count = (size_t) mask.width * (size_t) mask.height;
        // An untouched 128 went in as 128 x 256 + 255 = 33023 and comes back as 128. It may fall
        // by 255 before the byte changes, but a rise of 1 already makes it 129.
        for (size_t i = 0; i < count; ++i)
            mask.pixels[i] = (uint8_t) (plane.data[i] >> 8);
    }
}

using namespace tensorSmoothingDetail;

bool makeDiffusionTensorsFromRgba(CImg<float>& tensors, const SxImageRgbaBytes& image, float a, float alpha,
                                  bool resizeBack, bool fullSize)
{
    if (! image.isValid() || ! std::isfinite(a) || ! std::isfinite(alpha))
        return false;
    try
    {
        CImg<unsigned char> planes;
        return cimgFromRgba(image, planes) && makeTensors(tensors, planes, a, alpha, resizeBack, fullSize);
    }
    catch (const std::exception&)
    {
        return false;
    }
}

bool makeDiffusionTensorsFromAlpha(CImg<float>& tensors, const SxImageAlphaByte& mask, float a, float alpha,
                                   bool resizeBack, bool fullSize)
{
    if (! mask.isValid() || ! std::isfinite(a) || ! std::isfinite(alpha))
        return false;
    try
    {
        CImg<unsigned char> plane;
        if (! cimgFromAlpha(mask, plane))
            return false;
        // Structure tensors add up over the channels, so the mask is repeated three times to give
        // a field as strong as that of a grey image with the same values.
        CImg<unsigned char> planes(mask.width, mask.height, 1, 3);
        for (int c = 0; c < 3; ++c)
            std::copy_n(plane.data(), plane.size(), planes.data(0, 0, 0, c));
        return makeTensors(tensors, planes, a, alpha, resizeBack, fullSize);
    }
    catch (const std::exception&)
    {
        return false;
    }
}

bool smoothAnisotropicCImg(SxImageRgbaBytes& image, float a, float alpha, int passes)
{
    if (! image.isValid() || ! std::isfinite(a) || ! std::isfinite(alpha))
        return false;
    try
    {
        CImg<unsigned char> planes;
        if (! cimgFromRgba(image, planes))
            return false;
        const float s = sizeScale(image.width, image.height);
        // Computed once from the unsmoothed planes and used for every pass, unlike
        // smoothAnisotropicStyled, which makes a new field after each one.
        const CImg<float> tensors = fullSizeTensors(planes, tensorWorkingBox, alpha, a + 1.0f, s);
        const AnisotropicPass pass { 60.0f, 0.8f, 30.0f, 1.1f };
        for (int i = 0; i < std::max(passes, 1); ++i)
            pass.applyTo(planes, tensors);
        return rgbaFromCImg(image, planes);
    }
    catch (const std::exception&)
    {
        return false;
    }
}

bool smoothAnisotropicCImg(SxImageAlphaByte& mask, float a, float alpha, int passes)
{
    if (! mask.isValid() || ! std::isfinite(a) || ! std::isfinite(alpha))
        return false;
    return onMaskPlane(mask, [&](CImg<unsigned char>& plane) {
        const float s = sizeScale(mask.width, mask.height);
        const CImg<float> tensors = fullSizeTensors(plane, tensorWorkingBox, alpha, a + 1.0f, s);
        AnisotropicPass { 30.0f, 1.1f, 75.0f, 1.1f }.applyTo(plane, tensors);
        const AnisotropicPass finer { 30.0f, 2.0f, 135.0f, 0.65f };
        // Starts at 1 because the coarse pass above was the first: passes = 3 adds two finer ones,
        // and 1 or less adds none.
        for (int i = 1; i < passes; ++i)
            finer.applyTo(plane, tensors);
    });
}

bool smoothAnisotropicStyled(SxImageAlphaByte& mask, float a, float b, bool preFilter, SxAnisotropicStyle style,
                             int passes)
{
    if (! mask.isValid() || ! std::isfinite(a) || ! std::isfinite(b))
        return false;
    const float s = sizeScale(mask.width, mask.height);
    // The pre-filter and the passes all run on this copy, so a refusal after the median has
    // already run still leaves the mask as it was.
    SxImageAlphaByte work(mask);
    if (! work.isValid())
        return false;
    if (preFilter)
    {
        // With a longer side below 1024, s is under 1 and the radius truncates to 0.
        medianFilterAlpha(work, work, (int) s);
        if (! pencilSketchMask(work, work, s * b, 1.0f, 0.2f))
            return false;
    }

    const bool done = onMaskPlane(work, [&](CImg<unsigned char>& plane) {
        const float sigma = a + 1.0f;
        const Size working = fittedInto(mask.width, mask.height, tensorWorkingBox);
        // A square mask of 2048 is reduced, and its field is multiplied by s = 2. One of 900 x 600
        // would only be enlarged, so its field is made at its own size without a factor.
        CImg<float> tensors = working.width < mask.width
                                  ? fullSizeTensors(plane, tensorWorkingBox, 0.0f, sigma, s)
                                  : tensorsOf(plane, 0.0f, sigma, 1.0f);
        const AnisotropicPass pass = styledPass(style);
        pass.applyTo(plane, tensors);
        for (int i = 1; i < passes; ++i)
        {
            // Made again from the smoothed plane, so that the next pass follows the edges as they
            // are now; the price is a full-size tensor computation per pass.
            tensors = tensorsOf(plane, 0.0f, sigma, 1.0f);
            pass.applyTo(plane, tensors);
        }
    });
    if (done)
        mask.copyPixelsFrom(work);
    return done;
}

bool smoothEdgesAnisotropic(SxImageAlphaByte& mask, float a, bool equalise)
{
    if (! mask.isValid() || ! std::isfinite(a))
        return false;
    const float s = sizeScale(mask.width, mask.height);
    SxImageAlphaByte work(mask);
    if (! work.isValid())
        return false;
    // The radius is 0 below a longer side of 1024, 1 from there and 2 from 3072.
    medianFilterAlpha(work, work, (int) ((s + 1.0f) * 0.5f));

    const bool done = onMaskPlane(work, [&](CImg<unsigned char>& plane) {
        blurAndSharpen(plane, s);
        const CImg<float> tensors = fullSizeTensors(plane, tensorWorkingBox, 0.0f, a + 1.0f, s);
        AnisotropicPass { 30.0f, 0.8f, 30.0f, 1.1f }.applyTo(plane, tensors);
        if (equalise)
            equaliseOwnRange(plane);
    });
    if (done)
        mask.copyPixelsFrom(work);
    return done;
}

bool diffuseAlongTensors(SxImageAlphaByte& mask, float amount, const CImg<float>* tensors)
{
    if (! mask.isValid() || ! std::isfinite(amount))
        return false;
    try
    {
        // Declared outside the branch because tensors may point to it until the diffusion has
        // finished.
        CImg<float> ownField;
        if (tensors == nullptr)
        {
            ownField = diffusionField(mask);
            tensors = &ownField;
        }
        Plane16 plane;
        if (! diffuseIntoPlane(mask, amount, *tensors, plane))
            return false;
        highBytesInto(mask, plane);
        return true;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

bool smoothRgbaAlongTensors(SxImageRgbaBytes& image, float amount)
{
    if (! image.isValid() || ! std::isfinite(amount))
        return false;
    SxImageAlphaByte grey;
    grey.setFromGrey(image);
    // The returned field is owned here, with null meaning failure. The three channels only read
    // it, so they can share it.
    const std::unique_ptr<CImg<float>> field(makeDiffusionTensorsFromMask(grey));
    if (field == nullptr)
        return false;

    // R, G and B are independent: one band each.
    constexpr int colourChannels = 3;
    std::array<std::unique_ptr<SxImageAlphaByte>, colourChannels> channels;
    // Each band writes only the slots of its own channels, and the elements of a std::array<bool>
    // are separate objects, so no lock is needed.
    std::array<bool, colourChannels> done {};
    forEachBand(colourChannels, 1.0e9, [&](int begin, int end) {
        for (int c = begin; c < end; ++c)
        {
            // Caught inside the band so that a failed allocation of the channel mask becomes a
            // false entry; diffuseAlongTensors already turns its own exceptions into false.
            try
            {
                channels[(size_t) c] = std::make_unique<SxImageAlphaByte>(image.width, image.height);
                image.getChannel(*channels[(size_t) c], c + 1);
                done[(size_t) c] = diffuseAlongTensors(*channels[(size_t) c], amount, field.get());
            }
            catch (const std::bad_alloc&)
            {
                done[(size_t) c] = false;
            }
        }
    });
    // Nothing is written to the image before all three channels have succeeded, otherwise a
    // failure could leave smoothed and unsmoothed colours mixed.
    if (! std::all_of(done.begin(), done.end(), [](bool d) { return d; }))
        return false;
    for (int c = 0; c < colourChannels; ++c)
        image.setChannel(*channels[(size_t) c], c + 1);
    return true;
}
