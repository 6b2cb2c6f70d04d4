#pragma once

#include "gpu/GPUImageFilter.h"

#include <cstdint>

// How the resize samples its source; the number is also the shader's
// resizeType uniform.
enum class GpuResizeType
{
    linear = 1,
    nearestWhenEnlarging = 2 // shrinking samples linearly all the same
};

// Resamples a source raster into the filter's output, which has the size of
// the frame the filter is given (its input is not read). Enlarging with
// GpuResizeType::nearestWhenEnlarging samples the nearest texel; every other
// case, and all shrinking, samples linearly.
class GPUImageResize : public GPUImageFilter
{
public:
    bool initialize() override;
    void prepareForInputSize(const SxPoint& size) override;
    // Refuses to draw (false) while no source is set.
    bool renderToTexture(const GLfloat* vertices, const GLfloat* textureCoordinates, GLuint sourceTexture) override;
    void deleteOutputTexture() override;

    // Pixels of the source's row 0 (A, R, G, B, rows packed); they must stay
    // valid until the filter has drawn. Null or a size below 1 x 1 clears the source.
    virtual void setSourceImage(const uint8_t* pixels, int width, int height, GpuResizeType type);

    bool hasSource() const noexcept { return sourcePixels != nullptr && sourceWidth > 0 && sourceHeight > 0; }

    GLint srcImageTextureUniform = -1;
    GLint texelWidthUniform = -1;
    GLint texelHeightUniform = -1;
    GLint srcWidthUniform = -1;
    GLint srcHeightUniform = -1;
    GLint scaleUniform = -1;
    GLint resizeTypeUniform = -1;

    const uint8_t* sourcePixels = nullptr;
    int sourceWidth = 0;
    int sourceHeight = 0;
    GpuResizeType resizeType = GpuResizeType::linear; // set with every source
    float scale = 1.0f;
    GLuint sourceTexture = 0;

protected:
    void bindAdditionalInputs() override;

private:
    void storeSourceUniforms(const SxPoint& outputSize);
    bool uploadSource();
};
