#pragma once

#include "gpu/GPUImageTextureSamplingFilter.h"

// Draws its program passCount times per frame, each pass reading the one
// before, alternating between two framebuffers. The shader sees the pass
// index as the float uniform "filterPass" (0 for the pass that reads the input).
class GPUImageMultiPassTextureSamplingFilter : public GPUImageTextureSamplingFilter
{
public:
    bool initializeOutputTexture() override;
    void deleteOutputTexture() override;
    bool createFramebuffer(const SxPoint& size) override;
    void deleteFramebuffer() override;
    // The framebuffer that holds the last pass's result.
    bool bindOutputFramebuffer() override;
    bool renderToTexture(const GLfloat* vertices, const GLfloat* textureCoordinates, GLuint sourceTexture) override;
    uint8_t* readPixels(int& rowStride) override;
    bool readPixelsInto(SxImageRgbaBytes& raster) override;
    void setInputTextureForTarget(GPUImageInput* target, int inputIndex) override;

    virtual bool initWithTextsAndPasses(const juce::String& vertexText, const juce::String& fragmentText, int passes);
    virtual bool bindSecondFramebuffer();
    // A count below 1 draws once.
    virtual void setPassCount(int passes);

    GLint filterPassUniform = -1;
    GLuint secondOutputTexture = 0;
    GLuint secondFramebuffer = 0;
    int passIndex = 0;
    int passCount = 1;

private:
    bool resultInSecondFramebuffer = false;
};
