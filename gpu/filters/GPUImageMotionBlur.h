#pragma once

#include "gpu/GPUImageTwoPassTextureSamplingFilter.h"
#include "gpu/filters/StrokeShaderTexts.h"

// Blurs along one direction over a length written into its shader text; both
// stages run the same text and step one pixel in each axis, and the whole
// two-stage run repeats `iterations` times (0 or 1 run once). The blur reaches
// at most half the length each way in one run
// (gpu/filters/shaders/MotionBlurHead.glsl), its taps weighted by
// GpuMotionBlurWeights (a number outside them weighs evenly).
//
// Its creator sets useProgramCache and checkCachedSource: the text depends on
// the length and the weights.
class GPUImageMotionBlur : public GPUImageTwoPassTextureSamplingFilter
{
public:
    ~GPUImageMotionBlur() override;

    void prepareForInputSize(const SxPoint& size) override;
    bool renderToTexture(const GLfloat* vertices, const GLfloat* textureCoordinates, GLuint sourceTexture) override;

    // False for a length that is not finite or beyond the GL texture limit, or
    // a program that does not build.
    virtual bool initWithLength(float length, GpuMotionBlurWeights weights);
    // Smears along (cos a, sin a), x to the right, y down the rows. An angle
    // that is not finite is refused (false, the direction kept).
    virtual bool setAngle(float radians);
    virtual void setIterations(int count);
    // Twice the length, beyond what one run reads.
    float pixelReach() const override { return 2.0f * length; }

    GLint angleUniform = -1;
    GLint secondStageAngleUniform = -1;
    float length = 0.0f;
    float angle = 0.0f;
    int iterations = 1;
    GpuMotionBlurWeights weights = GpuMotionBlurWeights::even;
};
