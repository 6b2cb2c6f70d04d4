/*
 * Compares a rendered picture with a stored PNG and decides whether the two are close enough.
 * Pixels are four bytes, alpha first: the colours go through linear light to Lab, where their
 * distance is taken, while alpha must match exactly. compareWithReference drives the rest: it
 * loads the reference, measures, and on failure writes the render and, given a reference, a
 * difference picture.
 */
#include "ReferenceImage.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <vector>

namespace
{
    struct Lab
    {
        double l, a, b;
    };

    // Undoes the sRGB curve for a byte from 0 to 255. Byte 10 is 0.039 and takes the straight
    // part; byte 11 is 0.043 and takes the power.
    double linearOf(int byte)
    {
        const double c = byte / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    }

    double labCurve(double t)
    {
        // The branches meet at epsilon, where the cube root gives 6/29 and the line (8 + 16) /
        // 116, the same value. At 0 the line gives 16/116, which makes black's l come out as 0.
        constexpr double epsilon = 216.0 / 24389.0, kappa = 24389.0 / 27.0;
        return t > epsilon ? std::cbrt(t) : (kappa * t + 16.0) / 116.0;
    }

    // Lab of every byte triple is looked up through the linear values of the
    // three bytes; the table of 256 linear values keeps this fast.
    const std::array<double, 256>& linearTable()
    {
        static const auto table = []
        {
            std::array<double, 256> values {};
            for (int i = 0; i < 256; ++i)
                values[(size_t) i] = linearOf(i);
            return values;
        }();
        return table;
    }

    Lab labOf(const uint8_t* argb)
    {
        const auto& lin = linearTable();
        const double r = lin[argb[1]], g = lin[argb[2]], b = lin[argb[3]];
        // sRGB to XYZ, D65 white.
        const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
        const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
        // Dividing x and z by the white point brings white to 1 on each axis, so l is 100 and a
        // and b are 0, but for rounding.
        const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
        const double fx = labCurve(x), fy = labCurve(y), fz = labCurve(z);
        return { 116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz) };
    }

    std::string fileFailure(const std::string& what, const std::string& path)
    {
        return what + ": " + path;
    }
}

double deltaE76(const uint8_t* argbA, const uint8_t* argbB)
{
    const auto p = labOf(argbA), q = labOf(argbB);
    return std::sqrt((p.l - q.l) * (p.l - q.l) + (p.a - q.a) * (p.a - q.a) + (p.b - q.b) * (p.b - q.b));
}

ReferenceRaster readPng(const std::string& path, std::string& error)
{
    // The probe only tells a missing file from an unreadable one, so that each gets its own
    // message.
    if (std::FILE* probe = std::fopen(path.c_str(), "rb"))
        std::fclose(probe);
    else
    {
        error = fileFailure("the reference image is missing (regenerate with scripts/regenerate-effect-references)", path);
        return nullptr;
    }

    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    if (! png_image_begin_read_from_file(&image, path.c_str()))
    {
        error = fileFailure(std::string("the reference image cannot be read (") + image.message + ")", path);
        return nullptr;
    }
    // Has to stand between the two reads: the first fills in the file's own format, and this asks
    // the second to convert to the alpha-first order that labOf expects.
    image.format = PNG_FORMAT_ARGB;
    ReferenceRaster raster(new SxImageRgbaBytes((int) image.width, (int) image.height));
    if (! raster->isValid()
        || ! png_image_finish_read(&image, nullptr, raster->getPixels(), (png_int_32) raster->getLineStride(), nullptr))
    {
        error = fileFailure(std::string("the reference image cannot be read (") + image.message + ")", path);
        // Needed when the raster was not valid, since the finishing read, which releases libpng's
        // state itself, then never ran.
        png_image_free(&image);
        return nullptr;
    }
    return raster;
}

bool writePng(const SxImageRgbaBytes& raster, const std::string& path, std::string& error)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    image.width = (png_uint_32) raster.width;
    image.height = (png_uint_32) raster.height;
    image.format = PNG_FORMAT_ARGB;
    if (! png_image_write_to_file(&image, path.c_str(), 0, raster.getPixels(), (png_int_32) raster.getLineStride(),
                                  nullptr))
    {
        error = fileFailure(std::string("cannot write (") + image.message + ")", path);
        return false;
    }
    return true;
}

ReferenceComparison measureAgainst(const SxImageRgbaBytes& render, const SxImageRgbaBytes& reference,
                                   const ReferenceTolerance& tolerance)
{
    ReferenceComparison result;
    // Pixels of unlike sizes cannot be paired, so passed keeps its initial value and the message
    // gives both sizes.
    if (render.width != reference.width || render.height != reference.height)
    {
        std::ostringstream text;
        text << "the render is " << render.width << " x " << render.height << ", the reference " << reference.width
             << " x " << reference.height;
        result.message = text.str();
        return result;
    }

    const size_t count = (size_t) render.width * (size_t) render.height;
    std::vector<double> differences(count);
    double sum = 0.0;
    for (size_t i = 0; i < count; ++i)
    {
        // Finding pixel i at i * 4 relies on rows that follow one another without padding.
        const uint8_t* p = render.getPixels() + i * 4;
        const uint8_t* q = reference.getPixels() + i * 4;
        if (p[0] != q[0])
            ++result.alphaMismatches;
        differences[i] = deltaE76(p, q);
        sum += differences[i];
    }
    result.meanDeltaE = count > 0 ? sum / (double) count : 0.0;
    result.maximumDeltaE = count > 0 ? *std::max_element(differences.begin(), differences.end()) : 0.0;
    if (count > 0)
    {
        // Nearest rank, counted from 0: 9 pixels at percentile 50 give ceil(4.5) - 1 = 4, the
        // middle one. The minimum keeps the rank inside the array; the percentile must be above 0,
        // or the rank would be negative.
        const auto rank = (size_t) std::min<double>((double) count - 1.0,
                                                    std::ceil(tolerance.percentile / 100.0 * (double) count) - 1.0);
        // Puts only the wanted rank in place and shuffles the rest, so positions no longer match
        // pixels afterwards.
        std::nth_element(differences.begin(), differences.begin() + (std::ptrdiff_t) rank, differences.end());
        result.percentileDeltaE = differences[rank];
    }

    // One pixel of another alpha is enough to fail. The largest difference is reported but decides
    // nothing, and a value equal to its limit passes.
    result.passed = result.alphaMismatches == 0 && result.meanDeltaE <= tolerance.meanDeltaE
                    && result.percentileDeltaE <= tolerance.percentileDeltaE;
    std::ostringstream text;
    text << "mean dE " << result.meanDeltaE << " (at most " << tolerance.meanDeltaE << "), " << tolerance.percentile
         << "th percentile dE " << result.percentileDeltaE << " (at most " << tolerance.percentileDeltaE
         << "), largest dE " << result.maximumDeltaE << ", pixels of another alpha " << result.alphaMismatches;
    result.message = text.str();
    return result;
}

namespace
{
    // Draws colour differences as opaque grey and pixels of another alpha in red. For unequal
    // sizes the raster is returned just as constructed.
    ReferenceRaster differenceImage(const SxImageRgbaBytes& render, const SxImageRgbaBytes& reference)
    {
        ReferenceRaster out(new SxImageRgbaBytes(render.width, render.height));
        if (render.width != reference.width || render.height != reference.height)
            return out;
        const size_t count = (size_t) render.width * (size_t) render.height;
        for (size_t i = 0; i < count; ++i)
        {
            const uint8_t* p = render.getPixels() + i * 4;
            const uint8_t* q = reference.getPixels() + i * 4;
            uint8_t* d = out->getPixels() + i * 4;
            // The cap comes before the cast, which would wrap: a difference of 1 gives 20, and
            // 12.75 or more gives 255.
            const auto grey = (uint8_t) std::min<long>(255, std::lround(deltaE76(p, q) * 20.0));
            d[0] = 255;
            d[1] = p[0] != q[0] ? 255 : grey;
            d[2] = p[0] != q[0] ? 0 : grey;
            d[3] = p[0] != q[0] ? 0 : grey;
        }
        return out;
    }
}

ReferenceComparison compareWithReference(const SxImageRgbaBytes& render, const std::string& referencePath,
                                         const std::string& failureStem, const ReferenceTolerance& tolerance)
{
    std::string error;
    const auto reference = readPng(referencePath, error);
    ReferenceComparison result;
    if (reference != nullptr)
        result = measureAgainst(render, *reference, tolerance);
    else
        result.message = error;

    if (result.passed)
        return result;

    result.renderPath = failureStem + "-render.png";
    std::string writeError;
    if (! writePng(render, result.renderPath, writeError))
        result.message += "; " + writeError;
    // Without a reference there is nothing to subtract, so the render is the only picture written.
    if (reference != nullptr)
    {
        result.differencePath = failureStem + "-difference.png";
        if (! writePng(*differenceImage(render, *reference), result.differencePath, writeError))
            result.message += "; " + writeError;
    }
    result.message += "\n  render written to " + result.renderPath;
    if (! result.differencePath.empty())
        result.message += "\n  difference written to " + result.differencePath;
    return result;
}
