/*
 * Converts single pixels between floats and the bytes of orientation and tensor images. An
 * orientation is stored as a vector at twice its angle, with the coherence as its length, so that
 * an angle and the same angle plus pi give the same colour. Tensor values are stored as square
 * roots, which leaves more codes for small values. The encoders write an opaque alpha and the
 * decoders do not read it.
 */
#include "imaging/effect/SxOrientationEncoding.h"

#include <algorithm>
#include <cmath>

namespace orientationCodes
{
    constexpr double pi = 3.14159265358979323846;

    uint8_t toByte(double code) noexcept
    {
        return (uint8_t) std::clamp(std::floor(code + 0.5), 0.0, 255.0);
    }

    double signedFromCode(uint8_t code) noexcept
    {
        // Code 128 is exactly zero, 1 is -1 and 255 is 1; code 0 would fall just below -1, hence
        // the clamp.
        return std::clamp(((double) code - 128.0) / 127.0, -1.0, 1.0);
    }

    uint8_t encodeSignedCompanded(double v) noexcept
    {
        // The root is taken of the size and the sign put back: -0.25 gives -0.5, then code 65,
        // which decodes to about -0.246.
        const double e = std::copysign(std::sqrt(std::min(std::fabs(v), 1.0)), v);
        return toByte(128.0 + 127.0 * e);
    }

    double decodeSignedCompanded(uint8_t code) noexcept
    {
        const double e = signedFromCode(code);
        return std::copysign(e * e, e);
    }

    uint8_t encodeUnsignedCompanded(double v) noexcept
    {
        return toByte(255.0 * std::sqrt(std::clamp(v, 0.0, 1.0)));
    }

    double decodeUnsignedCompanded(uint8_t code) noexcept
    {
        const double c = code / 255.0;
        return c * c;
    }
}

SxOrientationSample decodeOrientationPixel(const uint8_t* argb) noexcept
{
    const double c = orientationCodes::signedFromCode(argb[1]);
    const double s = orientationCodes::signedFromCode(argb[2]);

    SxOrientationSample sample;
    // Half of atan2 lies in -pi/2 .. pi/2, so a negative half moves up by pi: -pi/4 becomes 3
    // pi/4.
    double angle = 0.5 * std::atan2(s, c);
    if (angle < 0.0)
        angle += orientationCodes::pi;
    sample.angle = (float) angle;
    // Both codes at 255 would give a length of about 1.41, so it is capped.
    sample.coherence = (float) std::min(std::sqrt(c * c + s * s), 1.0);
    sample.contrast = (float) (argb[3] / 255.0);
    return sample;
}

void encodeOrientationPixel(uint8_t* argb, float angle, float coherence, float contrast) noexcept
{
    const double strength = std::clamp((double) coherence, 0.0, 1.0);
    argb[0] = 255;
    argb[1] = orientationCodes::toByte(128.0 + 127.0 * strength * std::cos(2.0 * angle));
    argb[2] = orientationCodes::toByte(128.0 + 127.0 * strength * std::sin(2.0 * angle));
    argb[3] = orientationCodes::toByte(255.0 * std::clamp((double) contrast, 0.0, 1.0));
}

float orientationDifferenceDegrees(float angleA, float angleB) noexcept
{
    double difference = std::fmod(std::fabs((double) angleA - (double) angleB), orientationCodes::pi);
    // Orientations wrap at 180 degrees: 10 and 170 are 20 apart, not 160.
    difference = std::min(difference, orientationCodes::pi - difference);
    return (float) (difference * 180.0 / orientationCodes::pi);
}

SxTensorSample decodeTensorPixel(const uint8_t* argb) noexcept
{
    SxTensorSample tensor;
    tensor.anisotropyX = (float) orientationCodes::decodeSignedCompanded(argb[1]);
    tensor.anisotropyY = (float) orientationCodes::decodeSignedCompanded(argb[2]);
    tensor.trace = (float) orientationCodes::decodeUnsignedCompanded(argb[3]);
    return tensor;
}

void encodeTensorPixel(uint8_t* argb, const SxTensorSample& tensor) noexcept
{
    argb[0] = 255;
    argb[1] = orientationCodes::encodeSignedCompanded(tensor.anisotropyX);
    argb[2] = orientationCodes::encodeSignedCompanded(tensor.anisotropyY);
    argb[3] = orientationCodes::encodeUnsignedCompanded(tensor.trace);
}
