#pragma once

#include "gpu/GPUImageTwoPassTextureSamplingFilter.h"

// Nine weighted taps along one direction (centre and four steps each way at
// 1.5, 3.5, 5.5 and 7.5 texels times the spread), the same in both stages; the
// whole run repeats `iterations` times.
class GPUImageAngledBlur : public GPUImageTwoPassTextureSamplingFilter
{
public:
    bool initialize() override;
    void prepareForInputSize(const SxPoint& size) override;
    bool renderToTexture(const GLfloat* vertices, const GLfloat* textureCoordinates, GLuint sourceTexture) override;

    // Taps along (cos a, sin a); an angle that is not finite is refused.
    virtual bool setAngle(float radians);
    // A spread that is not finite is refused.
    virtual bool setBlurSpread(float spread);
    virtual void setIterations(int count);

    GLint blurSpreadUniform = -1;
    GLint secondStageBlurSpreadUniform = -1;
    GLint angleUniform = -1;
    GLint secondStageAngleUniform = -1;
    float angle = 0.0f;
    int iterations = 1;
    float blurSpread = 1.0f;
};
