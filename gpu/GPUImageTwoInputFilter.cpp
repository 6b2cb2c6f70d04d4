/*
 * Gives a shader a second texture with its own coordinates and rotation. Input 0 supplies the
 * frame size and the inherited input, and any other index is taken as the second input. The second
 * texture is bound by bindAdditionalInputs, and unbindAdditionalInputs switches its coordinate
 * array off again.
 */
#include "gpu/GPUImageTwoInputFilter.h"

#include "gpu/ShaderTexts.h"

bool GPUImageTwoInputFilter::frameReady()
{
    // Without a size there is nothing to draw. This reports success, because a false would make
    // pushFrame stop before its remaining targets.
    if ((int) inputTextureSize.x <= 0 || (int) inputTextureSize.y <= 0)
        return true;
    return GPUImageFilter::frameReady();
}

void GPUImageTwoInputFilter::setInputTexture(GLuint texture, int inputIndex)
{
    if (inputIndex == 0)
    {
        // Texture 0 is what removeTarget hands over: input 0 is free again.
        inputTexture = texture;
        firstTextureSet = texture != 0;
    }
    else
    {
        secondInputTexture = texture;
    }
}

void GPUImageTwoInputFilter::setInputSize(const SxPoint& size, int inputIndex)
{
    // Only input 0's size reaches the base class; the second texture may have another size, since
    // its coordinates are set separately.
    if (inputIndex != 0)
        return;

    GPUImageFilter::setInputSize(size, inputIndex);
    // removeTarget announces a lost input with a zero size, which frees input 0.
    if ((int) size.x == 0 && (int) size.y == 0)
        firstTextureSet = false;
}

void GPUImageTwoInputFilter::setInputRotation(GpuInputRotation rotation, int inputIndex)
{
    if (inputIndex == 0)
        inputRotation = rotation;
    else
        secondInputRotation = rotation;
}

bool GPUImageTwoInputFilter::initWithFragmentText(const juce::String& fragmentText)
{
    return initWithTexts(twoInputVertexShaderText, fragmentText);
}

bool GPUImageTwoInputFilter::initWithTexts(const juce::String& vertexText, const juce::String& fragmentText)
{
    if (! GPUImageFilter::initWithTexts(vertexText, fragmentText))
        return false;

    secondInputRotation = GpuInputRotation::none;
    secondTextureCoordinateAttribute = filterProgram->attributeIndex("inputTextureCoordinate2");
    secondInputTextureUniform = filterProgram->uniformIndex("inputImageTexture2");
    // Input 0 counts as free after each initialisation, whatever was linked before.
    firstTextureSet = false;
    return true;
}

void GPUImageTwoInputFilter::bindAttributes()
{
    GPUImageFilter::bindAttributes();
    filterProgram->addAttribute("inputTextureCoordinate2");
}

SxPoint GPUImageTwoInputFilter::sizeAfterRotation(const SxPoint& size, int inputIndex)
{
    const GpuInputRotation rotation = inputIndex == 0 ? inputRotation : secondInputRotation;
    if (rotation == GpuInputRotation::mirrorLeftRight || rotation == GpuInputRotation::mirrorTopBottom
        || rotation == GpuInputRotation::halfTurn)
        return SxPoint(size.y, size.x);
    return size;
}

void GPUImageTwoInputFilter::bindAdditionalInputs()
{
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, secondInputTexture);
    // A sampler uniform takes the number of the texture unit, not the texture's name.
    glUniform1i(secondInputTextureUniform, 3);

    // A negative index means the program has no such attribute; cast to GLuint, -1 would become
    // 4294967295.
    if (secondTextureCoordinateAttribute < 0)
        return;

    // Values 0 to 4 pass through unchanged; 5 and anything outside the enum end up as halfTurn, so
    // the coordinate lookup always gets a declared value.
    const int row = (int) secondInputRotation;
    const GpuInputRotation rotation = row >= 0 && row <= 4 ? secondInputRotation : GpuInputRotation::halfTurn;
    glEnableVertexAttribArray((GLuint) secondTextureCoordinateAttribute);
    glVertexAttribPointer((GLuint) secondTextureCoordinateAttribute, 2, GL_FLOAT, GL_FALSE, 0,
                          textureCoordinatesForRotation(rotation));
}

void GPUImageTwoInputFilter::unbindAdditionalInputs()
{
    // An enabled array is context state, not program state: left on, it would still be enabled
    // when another filter draws.
    if (secondTextureCoordinateAttribute >= 0)
        glDisableVertexAttribArray((GLuint) secondTextureCoordinateAttribute);
}
