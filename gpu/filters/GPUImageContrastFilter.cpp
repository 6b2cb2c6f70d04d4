/*
 * Builds the contrast program, finds its uniform and sends the starting value, which setContrast
 * can replace later.
 */
#include "gpu/filters/GPUImageContrastFilter.h"

#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/filters/BlurShaderTexts.h"

#include <cmath>

bool GPUImageContrastFilter::initialize()
{
    if (! initWithFragmentText(contrastFragmentShaderText))
        return false;

    contrastUniform = filterProgram->uniformIndex("contrast");
    return setContrast(2.0f);
}

bool GPUImageContrastFilter::setContrast(float value)
{
    if (! std::isfinite(value))
    {
        logGpuFailure("contrast filter refused a value that is not a number");
        return false;
    }

    contrast = value;
    setFloat(value, "contrast");
    // Besides being stored, the value goes straight to the program if possible; glUniform1f acts
    // on the program in use, hence use() first.
    if (filterProgram != nullptr && makeSharedGLContextCurrent())
    {
        filterProgram->use();
        glUniform1f(contrastUniform, value);
    }
    return true;
}
