/*
 * Keeps a 3 x 3 kernel and sends it to the convolution shader, both when it is set on a ready
 * program and again in applyUniforms(). initialize() resets the kernel to identity, so a custom
 * one has to be set after it.
 */
#include "gpu/GPUImage3x3ConvolutionFilter.h"

#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/ShaderTexts.h"

#include <algorithm>

bool GPUImage3x3ConvolutionFilter::initialize()
{
    if (! initWithFragmentText(convolution3x3FragmentShaderText))
        return false;

    convolutionMatrixUniform = filterProgram->uniformIndex("convolutionMatrix");
    const float identity[9] = { 0, 0, 0, 0, 1, 0, 0, 0, 0 };
    setConvolutionKernel(identity);
    return true;
}

bool GPUImage3x3ConvolutionFilter::applyUniforms()
{
    if (! GPUImage3x3TextureSamplingFilter::applyUniforms())
        return false;
    glUniformMatrix3fv(convolutionMatrixUniform, 1, GL_FALSE, convolutionKernel);
    return true;
}

void GPUImage3x3ConvolutionFilter::setConvolutionKernel(const float (&kernel)[9])
{
    std::copy(kernel, kernel + 9, convolutionKernel);
    if (filterProgram == nullptr || ! makeSharedGLContextCurrent())
        return;
    filterProgram->use();
    // GL_FALSE loads the floats column by column, so the kernel's top row becomes the matrix's
    // first column.
    glUniformMatrix3fv(convolutionMatrixUniform, 1, GL_FALSE, convolutionKernel);
}
