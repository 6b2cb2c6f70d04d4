#pragma once

#include "gpu/GPUImageTwoPassTextureSamplingFilter.h"

// A two-pass texel-offset filter drawn several times per frame: the first
// draw reads the frame's source, each further one the previous draw's
// second-stage output, so a repeated blur widens. Fewer than two iterations
// (0 and negative counts included) draw once: a frame is never left undrawn.
class GPUImageRepeatedTwoPassFilter : public GPUImageTwoPassTextureSamplingFilter
{
public:
    bool renderToTexture(const GLfloat* vertices, const GLfloat* textureCoordinates, GLuint sourceTexture) override;

    virtual void setIterations(int count) { iterations = count; }

    int getDrawCount() const noexcept { return iterations > 1 ? iterations : 1; }

    int iterations = 1;
};
