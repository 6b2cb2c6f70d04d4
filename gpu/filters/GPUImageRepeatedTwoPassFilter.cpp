/*
 * Repeats the inherited two-stage draw, feeding its result back in, and stops at the first
 * failure.
 */
#include "gpu/filters/GPUImageRepeatedTwoPassFilter.h"

bool GPUImageRepeatedTwoPassFilter::renderToTexture(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                                    GLuint sourceTexture)
{
    if (! GPUImageTwoPassTextureSamplingFilter::renderToTexture(vertices, textureCoordinates, sourceTexture))
        return false;

    // Counts from 1 because one draw is done: three iterations add two. These use unrotated
    // coordinates, so the input's rotation is applied just once.
    for (int draw = 1; draw < getDrawCount(); ++draw)
        if (! GPUImageTwoPassTextureSamplingFilter::renderToTexture(vertices, textureCoordinatesForRotation(GpuInputRotation::none),
                                                                    secondOutputTexture))
            return false;
    return true;
}
