/*
 * Smooths an image by averaging pixels on short paths that follow a diffusion-tensor field.
 * smoothAnisotropic checks its input, takes the caller's field or makes one from the grey image,
 * copies the colours into a planar CImg, has lineIntegralSmooth work on that copy and writes it
 * back only on success. For each direction, lineIntegralSmooth turns the tensors into a byte field
 * of steps and walks it once from every pixel. The setting checks are separate functions that need
 * no image.
 */
#include "imaging/blur/SxAnisotropicSmoothing.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxOperationError.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

using cimg_library::CImg;

namespace
{
constexpr double radiansPerDegree = 3.14159265358979323846 / 180.0;

// Byte 128 stands for 0 and 64 steps make one unit, so the range is -2 to just under 2.
float decodeDirection(uint8_t stored) noexcept
{
    return ((float) stored - 128.0f) / 64.0f;
}

uint8_t encodeDirection(float value) noexcept
{
    // Truncation costs up to 1/64: 1.1 becomes 198.4, is stored as 198 and reads back as 1.09375.
    return (uint8_t) std::clamp((int) (64.0f * value + 128.0f), 0, 255);
}

// Two bytes per field sample: the direction w = T (cos, sin), normalised
// to length 1.1.
void makeDirectionField(const CImg<float>& tensors, double angle, std::vector<uint8_t>& field)
{
    const float c = (float) std::cos(angle);
    const float s = (float) std::sin(angle);
    const int count = tensors.width() * tensors.height();
    field.resize((size_t) count * 2);

    // CImg stores its channels as consecutive planes, so one index i walks all three, in the y x
    // width + x order that directionAt uses later.
    const float* xx = tensors.data(0, 0, 0, 0);
    const float* xy = tensors.data(0, 0, 0, 1);
    const float* yy = tensors.data(0, 0, 0, 2);
    for (int i = 0; i < count; ++i)
    {
        const float wx = xx[i] * c + xy[i] * s;
        const float wy = xy[i] * c + yy[i] * s;
        // The 1e-5 keeps the root above zero: a zero tensor gives the vector (0, 0), stored as
        // 128, 128, without a division by zero.
        const float e = 1.1f / std::sqrt(wx * wx + 1e-5f + wy * wy);
        field[(size_t) i * 2] = encodeDirection(e * wx);
        field[(size_t) i * 2 + 1] = encodeDirection(e * wy);
    }
}
} // namespace

CImg<float>* makeDiffusionTensorsFromMask(const SxImageAlphaByte& mask)
{
    if (! mask.isValid())
        return nullptr;

    try
    {
        auto plane = std::make_unique<CImg<float>>(mask.width, mask.height, 1, 1);
        for (int y = 0; y < mask.height; ++y)
        {
            const uint8_t* row = mask.getRowPointer(y);
            for (int x = 0; x < mask.width; ++x)
                (*plane)(x, y) = (float) row[x];
        }

        // The smoothing scales with the longer side: 2048 pixels give s = 2 and a sigma of 2.2.
        const float s = (float) std::max(mask.width, mask.height) / 1024.0f;
        plane->diffusion_tensors(0.0f, 1.0f, s, 1.1f * s, false);
        return plane.release();
    }
    catch (const std::exception&)
    {
        return nullptr;
    }
}

bool lineIntegralSmooth(CImg<unsigned char>& image, const CImg<float>& tensors, float amplitude, float step,
                        float angleStepDegrees, float lengthFactor, const SxImageAlphaByte* strength)
{
    const int w = image.width();
    const int h = image.height();
    const int channels = image.spectrum();
    if (w <= 0 || h <= 0 || tensors.width() <= 0 || tensors.height() <= 0 || tensors.spectrum() < 3)
        return false;
    // A step of zero never ends a streamline.
    if (! (step > 0.0f) || ! (angleStepDegrees >= smallestAnisotropicAngleStep) || ! std::isfinite(amplitude)
        || amplitude < 0.0f)
        return false;
    if (strength != nullptr && (strength->width != w || strength->height != h || ! strength->isValid()))
        return false;

    try
    {
        // Samples come from this copy, since image is cleared to collect the means and changes
        // while the walks go on.
        const CImg<unsigned char> source(image);
        image.fill(0);

        // With amplitude 50, g is 10, so a direction 1.1 long and a length factor of 2 give a path
        // of 22.
        const float g = std::sqrt(2.0f * amplitude);
        const int tw = tensors.width();
        const int th = tensors.height();
        const float mx = (float) tw / (float) w;
        const float my = (float) th / (float) h;
        const float directionCount = 360.0f / angleStepDegrees;

        std::vector<uint8_t> field;
        std::vector<float> sums((size_t) channels);

        // The step's whole part is a divisor here, so the check for at least one degree also
        // prevents a remainder by zero. A step of 45 starts at 0 and gives 8 directions.
        for (float angle = (float) (360 % (int) angleStepDegrees) * 0.5f; angle < 360.0f; angle += angleStepDegrees)
        {
            makeDirectionField(tensors, angle * radiansPerDegree, field);
            auto directionAt = [&](int px, int py, float& dx, float& dy) {
                const int fx = std::min(tw - 1, (int) ((float) px * mx));
                const int fy = std::min(th - 1, (int) ((float) py * my));
                const size_t at = ((size_t) fy * (size_t) tw + (size_t) fx) * 2;
                dx = decodeDirection(field[at]);
                dy = decodeDirection(field[at + 1]);
            };

            for (int y = 0; y < h; ++y)
            {
                for (int x = 0; x < w; ++x)
                {
                    float dx, dy;
                    directionAt(x, y, dx, dy);
                    float pathLength = std::sqrt(dx * dx + 1e-5f + dy * dy) * g * lengthFactor;
                    // Strength 0 makes the path 0, and the walk then ends after its first sample,
                    // the pixel itself.
                    if (strength != nullptr)
                        pathLength *= (float) strength->getRowPointer(y)[x] / 255.0f;

                    std::fill(sums.begin(), sums.end(), 0.0f);
                    int samples = 0;
                    float px = (float) x, py = (float) y, travelled = 0.0f;

                    // The start lies inside the image, so the body runs at least once and samples
                    // is not 0 in the division below.
                    while (px >= 0.0f && py >= 0.0f && px <= (float) (w - 1) && py <= (float) (h - 1))
                    {
                        const int nx = (int) (px + 0.5f);
                        const int ny = (int) (py + 0.5f);
                        for (int c = 0; c < channels; ++c)
                            sums[(size_t) c] += (float) source(nx, ny, 0, c);
                        ++samples;
                        // The step only counts up the path; the move itself is the decoded
                        // direction, about 1.1 pixels. A path of 11 with step 2 takes 6 samples.
                        // As travelled grows on a zero direction too, the walk still ends.
                        travelled += step;
                        if (travelled >= pathLength)
                            break;

                        directionAt(nx, ny, dx, dy);
                        px += dx;
                        py += dy;
                    }

                    for (int c = 0; c < channels; ++c)
                    {
                        // Each direction adds its share to the byte already in image: a mean of
                        // 200 over 8 directions adds 25 each time.
                        const float mean = sums[(size_t) c] / (float) samples / directionCount;
                        image(x, y, 0, c) = (unsigned char) std::clamp((int) (mean + (float) image(x, y, 0, c)), 0, 255);
                    }
                }
            }
        }
        return true;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

bool isTakenStreamlineSetting(const SxStreamlineSettings& s)
{
    // All five values must be finite, even the one the chosen form does not read.
    const bool finite = std::isfinite(s.amplitude) && std::isfinite(s.spatialStep) && std::isfinite(s.angleStep)
                        && std::isfinite(s.gaussPrecision) && std::isfinite(s.startAngle);
    return finite && s.amplitude >= 0.0f && s.spatialStep > 0.0f
           && (s.form == SxStreamlineForm::singlePass || s.angleStep >= smallestAnisotropicAngleStep);
}

bool isTakenTensorField(const CImg<float>* field)
{
    return field == nullptr || (field->spectrum() >= 3 && field->width() > 0 && field->height() > 0);
}

juce::String describeStreamlineRefusal(const char* what, const SxStreamlineSettings& s)
{
    return juce::String(what) + " refused: amplitude " + juce::String(s.amplitude) + ", step "
           + juce::String(s.spatialStep) + ", angle step " + juce::String(s.angleStep) + ", precision "
           + juce::String(s.gaussPrecision) + ", start angle " + juce::String(s.startAngle);
}

juce::String tensorSmoothingRefusal(float amplitude, float spatialStep, float angleStep, float gaussPrecision,
                                    const CImg<float>* tensorField)
{
    // The rotating form does not read the start angle, and 0 passes the finite check.
    const SxStreamlineSettings settings { SxStreamlineForm::rotating, amplitude, spatialStep, angleStep,
                                          gaussPrecision, 0.0f };
    if (isTakenStreamlineSetting(settings) && isTakenTensorField(tensorField))
        return {};
    return describeStreamlineRefusal("tensor smoothing", settings);
}

bool smoothAnisotropic(SxImageRgbaBytes& image, float amplitude, float step, float angleStepDegrees,
                       float lengthFactor, const CImg<float>* tensors, const SxImageAlphaByte* strength)
{
    // The settings come first, so bad ones are refused even for an empty image. lengthFactor goes
    // in as the precision.
    const juce::String refusal = tensorSmoothingRefusal(amplitude, step, angleStepDegrees, lengthFactor, tensors);
    if (refusal.isNotEmpty())
        return sxRefuse(refusal);
    if (image.width <= 0 || image.height <= 0)
        return true;
    if (! image.isValid())
        return sxRefuse("tensor smoothing refused: the image has no pixels");
    if (strength != nullptr && (strength->width != image.width || strength->height != image.height
                                || ! strength->isValid()))
        return sxRefuse("tensor smoothing refused: the strength mask is not the image's size or has no pixels");

    // Owns a field made here until the function returns; tensors then only points at it, and a
    // caller's field is not freed.
    std::unique_ptr<CImg<float>> ownField;
    if (tensors == nullptr)
    {
        SxImageAlphaByte grey;
        grey.setFromGrey(image);
        ownField.reset(makeDiffusionTensorsFromMask(grey));
        tensors = ownField.get();
        if (tensors == nullptr)
        {
            noteImageAllocationFailure(image.width, image.height);
            return false;
        }
    }

    try
    {
        // Working on a copy leaves the caller's pixels alone if lineIntegralSmooth fails after
        // clearing its image.
        CImg<unsigned char> colour(image.width, image.height, 1, 3);
        for (int y = 0; y < image.height; ++y)
        {
            const uint8_t* row = image.getRow(y);
            for (int x = 0; x < image.width; ++x)
                for (int c = 0; c < 3; ++c)
                    colour(x, y, 0, c) = row[x * 4 + 1 + c];
        }

        // Its argument checks were all made above, so false here is taken to mean that memory ran
        // out.
        if (! lineIntegralSmooth(colour, *tensors, amplitude, step, angleStepDegrees, lengthFactor, strength))
        {
            noteImageAllocationFailure(image.width, image.height);
            return false;
        }

        for (int y = 0; y < image.height; ++y)
        {
            uint8_t* row = image.getRow(y);
            for (int x = 0; x < image.width; ++x)
                for (int c = 0; c < 3; ++c)
                    row[x * 4 + 1 + c] = colour(x, y, 0, c);
        }
    }
    catch (const std::exception&)
    {
        noteImageAllocationFailure(image.width, image.height);
        return false;
    }
    return true;
}
