/*
 * Turns the settings and the render scale into the render's numbers by arithmetic alone, keeping
 * no state. The detail, motion and sharpening radii or lengths grow with the scale; the field
 * blurs, the smoothing length and the amounts do not. Nothing is clamped here, so the settings
 * must already be in range.
 */
#include "TessarynProcessingValues.h"

namespace
{
    constexpr double pi = 3.141592653589793238;
}

// Pass 1 gives 1/12 + 1/24 = 0.125, so -67.5 degrees; each pass adds 15 degrees, up to 97.5 at
// pass 12.
float tessarynStrokeAngle(int pass) noexcept
{
    const float turn = (float) pass / 12.0f + 0.041666668f;
    return (float) ((double) turn * pi - pi / 2.0);
}

float tessarynDetailRadius(int detailStyle) noexcept
{
    switch (detailStyle)
    {
        case 1:  return 15.0f;
        case 2:  return 45.0f;
        default: return 7.0f;
    }
}

TessarynProcessingValues tessarynProcessingValues(const TessarynSettings& p, float s) noexcept
{
    TessarynProcessingValues v {};

    v.fieldPreBlurRadius = 1.0f;
    v.fieldTensorBlur = p.smoothing * 30.0f;

    v.detailRadius = s * tessarynDetailRadius(p.preSharpenSize);
    v.lightnessAmount = (p.preSharpen * 0.9f + 0.1f) * 3.0f;
    v.colourAxesAmount = p.colorizeEdges * 5.0f;

    v.darkStrokes = p.strokeStyle == 1;

    // The product smoothing x 0.9 in single precision, the rest in double precision.
    SxStrokePassSettings& pass = v.strokePass;
    pass.smoothLength = (float) (((double) (p.smoothing * 0.9f) + 0.1) * 10.0);
    pass.motionLength = (p.strokeLength * 0.95f + 0.05f) * 25.0f * s;
    pass.sharpenRadius = s * 1.5f;
    // The start values give 0.4 x 0.65 x 0.85 x 6 = 1.326; more pre-sharpening lowers the amount,
    // but settings in range never bring it to 0.
    pass.sharpenAmount =
        (p.sharpen * 0.8f + 0.2f) * (p.strokeLength * 0.7f + 0.3f) * (1.0f - p.preSharpen * 0.6f) * 6.0f;
    pass.lightnessRadius = s * 7.5f;
    pass.lightnessAmount = p.brightenLight * 0.75f * 2.0f;
    pass.docScale = s;
    for (int i = 0; i < TessarynProcessingValues::passCount; ++i)
        v.passAngles[i] = tessarynStrokeAngle(i + 1);

    v.resultSaturation = p.saturation * 1.8f + 0.2f + 1.0f;
    v.resultContrast = p.contrast;

    v.postSharpenRadius = s * 1.5f;
    v.postSharpenAmount = p.postSharpen;
    v.runPostSharpen = p.postSharpen != 0.0f;

    v.brushSourceSaturation = p.saturation * 2.0f;
    v.brushSourceContrast = p.contrast;
    return v;
}
