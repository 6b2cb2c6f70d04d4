#pragma once

#include <juce_core/juce_core.h>

#include <array>

class SxImageRgbaBytes;
class SxImageAlphaByte;

// Fractal noise of seven weighted octaves drawn on the GPU, tile by tile; the
// noise is evaluated at whole-image positions, so tiles continue each other.
// The caller holds gpuRenderLock; each operation makes the shared context
// current itself. True on success, also for a size of 0; false for settings
// that are not finite or any GPU failure, with the image or mask untouched.

// What a noise operation sends and how it tiles, for an image size and the
// caller's scale and roughness.
struct SxFractalNoisePlan
{
    float persistence = 0.0f;               // g = 0.3 x roughness + 0.55
    std::array<float, 7> weights {};        // g^(n-1) / (1 + g + ... + g^6)
    float scaleUniform = 0.0f;              // scale x 0.325
    int margin = 0;                         // trunc(2 x scale x max side / 1024)
    float imageWidth = 0.0f;
    float imageHeight = 0.0f;
};

// False for a scale, roughness or weight sum that is not finite, a negative
// scale or a weight sum that is not above 0.
bool planFractalNoise(int width, int height, float scale, float roughness, SxFractalNoisePlan& plan);

// Why the image forms, and the mask form, refuse their settings; empty when
// they take them.
juce::String fractalNoiseRefusal(float scale, float strength, float roughness, float seed);
juce::String fractalNoiseMaskRefusal(float scale, float roughness, float seed);

// Every pixel of the mask becomes noise (only its size is read).
bool generateFractalNoiseMaskGpu(SxImageAlphaByte& mask, float scale, float roughness, float seed);

// Adds noise times strength to the colours; alpha is kept.
bool applyFractalNoiseGpu(SxImageRgbaBytes& image, float scale, float strength, float roughness, float seed);

// Scales the colours by the noise, mixed in by strength; alpha is kept.
bool applyFractalNoise2Gpu(SxImageRgbaBytes& image, float scale, float strength, float roughness, float seed);
