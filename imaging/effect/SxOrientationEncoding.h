#pragma once

#include <cstdint>

// CPU side of the byte encodings that the structure-tensor filters write
// (gpu/filters/shaders/TensorEncoding.glsl documents them in full). Pixels are
// the raster's four bytes in memory order A, R, G, B.
//
// Angles are in radians from +x (right) toward +y (down), modulo pi.

// One pixel of an orientation image.
struct SxOrientationSample
{
    float angle = 0.0f;     // direction of the edges, 0 .. pi
    float coherence = 0.0f; // 0 (no direction) .. 1 (one clean direction)
    float contrast = 0.0f;  // sqrt(trace / 1.5) of the tensor, 0 .. 1
};

SxOrientationSample decodeOrientationPixel(const uint8_t* argb) noexcept;
void encodeOrientationPixel(uint8_t* argb, float angle, float coherence, float contrast) noexcept;

// The smallest signed angle between two orientations (modulo pi), in degrees, 0 .. 90.
float orientationDifferenceDegrees(float angleA, float angleB) noexcept;

// One pixel of a tensor image: the tensor [[Jxx, Jxy], [Jxy, Jyy]] divided by
// tensorRange, kept as (Jxx - Jyy, 2 Jxy, Jxx + Jyy).
struct SxTensorSample
{
    float anisotropyX = 0.0f; // (Jxx - Jyy) / range, -1 .. 1
    float anisotropyY = 0.0f; // 2 Jxy / range, -1 .. 1
    float trace = 0.0f;       // (Jxx + Jyy) / range, 0 .. 1
};

constexpr float structureTensorRange = 1.5f;

SxTensorSample decodeTensorPixel(const uint8_t* argb) noexcept;
void encodeTensorPixel(uint8_t* argb, const SxTensorSample& tensor) noexcept;
