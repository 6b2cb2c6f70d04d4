#pragma once

#include "gpu/GPUImageFilter.h"

// Two programs drawn one after the other: the second stage reads the first
// stage's output (on texture unit 3) and is the filter's output, for its
// targets and its read-back.
class GPUImageTwoPassFilter : public GPUImageFilter
{
public:
    ~GPUImageTwoPassFilter() override;

    // Both texts are fragment texts here, drawn with the default vertex text.
    bool initWithTexts(const juce::String& firstFragmentText, const juce::String& secondFragmentText) override;
    void cleanup() override;
    bool initializeOutputTexture() override;
    void setInputTextureForTarget(GPUImageInput* target, int inputIndex) override;
    void deleteOutputTexture() override;
    bool createFramebuffer(const SxPoint& size) override;
    void deleteFramebuffer() override;
    bool bindOutputFramebuffer() override;
    bool renderToTexture(const GLfloat* vertices, const GLfloat* textureCoordinates, GLuint sourceTexture) override;

    virtual bool initWithTwoStages(const juce::String& firstVertexText, const juce::String& firstFragmentText,
                                   const juce::String& secondVertexText, const juce::String& secondFragmentText);
    // Cached under "secondProgram" followed by the filter's key.
    virtual GLProgram* cachedSecondProgramFor(const juce::String& vertexText, const juce::String& fragmentText);
    virtual bool linkSecondProgram();
    virtual void releaseSecondProgram();
    virtual void setSecondStageInteger(int value, const juce::String& uniformName);
    virtual void setSecondStageFloat(float value, const juce::String& uniformName);
    virtual void setSecondStageSize(const SxPoint& size, const juce::String& uniformName);
    virtual bool applySecondStageUniforms();

    bool bindSecondFramebuffer();

    GLuint secondOutputTexture = 0;
    GLuint secondFramebuffer = 0;
    GLProgram* secondFilterProgram = nullptr;
    GLint secondPositionAttribute = -1;
    GLint secondTextureCoordinateAttribute = -1;
    GLint secondInputImageTextureUniform = -1;
    GLint secondInputImageTexture2Uniform = -1;
    std::vector<IntegerUniform> secondStageIntegerUniforms;
    std::vector<FloatUniform> secondStageFloatUniforms;
    std::vector<SizeUniform> secondStageSizeUniforms;

protected:
    bool secondProgramFromCache = false;
};
