#pragma once

#include "TessarynParameters.h"

#include "imaging/effect/SxStrokePassSettings.h"

// What the render hands to the GPU operations, worked out from the slider
// values and the render scale (the base image's longer side / 1024). The
// render reads nothing else of the settings, so this is the one place where
// a parameter turns into processing units.
struct TessarynProcessingValues
{
    static constexpr int passCount = 12;

    // Orientation field.
    float fieldPreBlurRadius;
    float fieldTensorBlur;

    // Pre-sharpening in Lab.
    float detailRadius;
    float lightnessAmount;
    float colourAxesAmount;

    // Dark strokes: the image is inverted around the passes.
    bool darkStrokes;

    // Every stroke pass, at the render scale.
    SxStrokePassSettings strokePass;
    float passAngles[passCount];   // radians, pass 1 first

    // Colour of the result.
    float resultSaturation;
    float resultContrast;

    // Final sharpening; skipped when the amount is exactly 0.
    float postSharpenRadius;
    float postSharpenAmount;
    bool runPostSharpen;

    // Colour boost of the photo that the brushes show where the effect is removed.
    float brushSourceSaturation;
    float brushSourceContrast;
};

TessarynProcessingValues tessarynProcessingValues(const TessarynSettings& settings, float scale) noexcept;

// Pass (from 1) of 12: (pass / 12 + 1 / 24) x pi - pi / 2 radians, the sum in
// single precision and the rest in double precision.
float tessarynStrokeAngle(int pass) noexcept;

// The pre-sharpening radius of a detail style, before the scale.
float tessarynDetailRadius(int detailStyle) noexcept;
