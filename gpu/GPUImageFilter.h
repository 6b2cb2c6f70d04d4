#pragma once

#include "gpu/GLProgram.h"
#include "gpu/GPUImageOutput.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <vector>

// A node with one program and one framebuffer: draws its input texture through
// the program into the framebuffer, whose colour attachment is its output.
//
// Lifecycle: construct, set useProgramCache (and name, checkCachedSource),
// initialise, set uniforms, link with addTarget, draw per tile, cleanup, delete.
// The destructor frees only what lives on the CPU; cleanup frees the GL objects.
class GPUImageFilter : public GPUImageOutput
{
public:
    GPUImageFilter() = default;
    ~GPUImageFilter() override;

    // GPUImageInput
    bool frameReady() override;
    void setInputTexture(GLuint texture, int inputIndex) override;
    int freeInputIndex() override { return 0; }
    void setInputSize(const SxPoint& size, int inputIndex) override;
    void setInputRotation(GpuInputRotation rotation, int inputIndex) override;
    void finishProcessing() override;

    // GPUImageOutput
    void cleanup() override;
    void fixProcessingSize(const SxPoint& size) override;
    uint8_t* readPixels(int& rowStride) override;
    void freeReadPixels() override;
    bool readPixelsInto(SxImageRgbaBytes& raster) override;
    SxPoint outputSize() override { return inputTextureSize; }

    virtual bool initWithFragmentText(const juce::String& fragmentText);
    // Builds or fetches the program; false when it does not compile or link.
    virtual bool initWithTexts(const juce::String& vertexText, const juce::String& fragmentText);
    virtual GLProgram* cachedProgramFor(const juce::String& vertexText, const juce::String& fragmentText);
    virtual bool linkProgram();
    virtual void releaseProgram();
    virtual void bindAttributes();
    virtual void prepareForInputSize(const SxPoint& /*size*/) {}
    virtual SxPoint sizeAfterRotation(const SxPoint& size, int /*inputIndex*/) { return size; }
    virtual SxPoint pointAfterRotation(const SxPoint& point, GpuInputRotation rotation);
    virtual bool remakeFramebuffer();
    virtual SxPoint framebufferSize() { return inputTextureSize; }
    virtual bool createFramebuffer(const SxPoint& size);
    virtual void deleteFramebuffer();
    // Creates the framebuffer when needed, binds it and sets the viewport;
    // false for a zero size or a framebuffer that cannot be completed.
    virtual bool bindFramebuffer();
    virtual bool bindOutputFramebuffer();
    virtual void useExternalFramebuffer(GLuint framebuffer, GLuint texture, const SxPoint& size);
    virtual bool renderToTexture(const GLfloat* vertices, const GLfloat* textureCoordinates, GLuint sourceTexture);
    virtual bool notifyTargetsOfFrame();
    virtual void setBackgroundColor(float red, float green, float blue, float alpha);
    // Uniform values are kept by name and sent at every draw; a name set again
    // replaces its value.
    virtual void setInteger(int value, const juce::String& uniformName);
    virtual void setFloat(float value, const juce::String& uniformName);
    virtual void setSize(const SxPoint& size, const juce::String& uniformName);
    virtual bool applyUniforms();

    // The render quad and the texture coordinates of rotation modes 0-5
    // (null for any other mode).
    static const GLfloat* squareVertices();
    static const GLfloat* textureCoordinatesForRotation(GpuInputRotation rotation);

    // The cache key: the name, or the class name when none was given.
    juce::String getCacheKey();

    SxPoint inputTextureSize { 0.0f, 0.0f };
    GLuint inputTexture = 0;
    GLuint filterFramebuffer = 0;
    GLProgram* filterProgram = nullptr;
    GLint positionAttribute = -1;
    GLint textureCoordinateAttribute = -1;
    GLint inputImageTextureUniform = -1;
    float backgroundColorRed = 0.0f;
    float backgroundColorGreen = 0.0f;
    float backgroundColorBlue = 0.0f;
    float backgroundColorAlpha = 0.0f;
    GpuInputRotation inputRotation = GpuInputRotation::none;
    bool readingPixels = false;
    bool useProgramCache = false;
    juce::String name;
    bool checkCachedSource = false;

    struct IntegerUniform { int value; juce::String name; };
    struct FloatUniform { float value; juce::String name; };
    struct SizeUniform { SxPoint value; juce::String name; };
    std::vector<IntegerUniform> integerUniforms;
    std::vector<FloatUniform> floatUniforms;
    std::vector<SizeUniform> sizeUniforms;

protected:
    // Program from the cache or built here, linked and listed; the flag says
    // which, for releasing it later.
    GLProgram* obtainLinkedProgram(const juce::String& cacheKey, const juce::String& vertexText,
                                   const juce::String& fragmentText, bool& fromCache,
                                   const juce::StringArray& attributeNames);
    static void giveBackProgram(GLProgram*& program, bool fromCache);
    // The cached program under the key when the cache is used and holds it,
    // else a new unlinked one; the flag says which.
    GLProgram* cachedOrNewProgram(const juce::String& cacheKey, const juce::String& vertexText,
                                  const juce::String& fragmentText, bool& fromCache);

    // Gives texture storage of the size and attaches it to a new framebuffer;
    // false (nothing left behind) when the framebuffer is not complete.
    static bool attachTextureToNewFramebuffer(GLuint texture, const SxPoint& size, GLuint& framebuffer);
    static void deleteFramebufferObject(GLuint& framebuffer);
    // The same in the shared context, when there is a framebuffer; the name
    // is zeroed even when the context cannot be made current.
    static void deleteSharedFramebuffer(GLuint& framebuffer);

    // Filters that draw twice per frame keep a second texture and framebuffer
    // beside their own. The output texture and the second one are made on the
    // given texture unit; the pair of framebuffers is made (or left unmade)
    // together, and binding the second one remakes both when either is missing.
    bool createOutputTexturePair(GLenum textureUnit, GLuint& secondTexture, const juce::String& what);
    bool createFramebufferPair(const SxPoint& size, GLuint secondTexture, GLuint& secondFramebuffer);
    bool bindSecondOfFramebufferPair(GLuint& secondFramebuffer);

    // The shared context is current and the filter's program linked; logs why not.
    bool filterProgramReadyToDraw();

    // Keeps a uniform value by name, replacing an earlier value of that name.
    template <typename List, typename Value>
    static void storeUniformValue(List& list, const Value& value, const juce::String& uniformName)
    {
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const auto& entry) { return entry.name == uniformName; }),
                   list.end());
        list.push_back({ value, uniformName });
    }

    // Makes the program current and sends the kept values to it.
    bool sendUniformValues(GLProgram* program, const std::vector<IntegerUniform>& integers,
                           const std::vector<FloatUniform>& floats, const std::vector<SizeUniform>& sizes);

    // Two-input filters bind their second input here, just before the draw.
    virtual void bindAdditionalInputs() {}
    virtual void unbindAdditionalInputs() {}

    // Draws the quad reading the texture bound on the unit (the program's
    // sampler must name that unit).
    bool drawQuad(GLuint sourceTexture, const GLfloat* vertices, const GLfloat* textureCoordinates,
                  GLint positionLocation, GLint coordinateLocation, GLenum textureUnit = GL_TEXTURE2);

    uint8_t* readFramebufferIntoBuffer(int& rowStride);

    bool programFromCache = false;
    juce::HeapBlock<uint8_t> readBuffer;
};

// Sizes equal in whole pixels.
bool framesHaveSameSize(const SxPoint& a, const SxPoint& b) noexcept;
