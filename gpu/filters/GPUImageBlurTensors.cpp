/*
 * Blurs a tensor image with the same pair of texts in both stages, and keeps one spread for the
 * two programs. The spread is recorded for later draws and, when the programs and a context are
 * there, also written to them at once.
 */
#include "gpu/filters/GPUImageBlurTensors.h"

#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/filters/TensorShaderTexts.h"

#include <cmath>

bool GPUImageBlurTensors::initialize()
{
    const juce::String fragmentText = makeTensorFragmentText(blurTensorsFragmentShaderText);
    if (! initWithTwoStages(blurTensorsVertexShaderText, fragmentText, blurTensorsVertexShaderText, fragmentText))
        return false;

    blurSpreadUniform = filterProgram->uniformIndex("blurSpread");
    secondStageBlurSpreadUniform = secondFilterProgram->uniformIndex("blurSpread");
    return setBlurSpread(1.0f);
}

bool GPUImageBlurTensors::setBlurSpread(float spread)
{
    if (! std::isfinite(spread))
    {
        logGpuFailure("tensor blur refused a spread that is not a number");
        return false;
    }

    blurSpread = spread;
    // Kept for every draw too: the cached programs are shared by every tensor blur.
    setFloat(spread, "blurSpread");
    setSecondStageFloat(spread, "blurSpread");

    // Without programs or a context the call still succeeds, because the stored value is sent at
    // draw time.
    if (filterProgram == nullptr || secondFilterProgram == nullptr || ! makeSharedGLContextCurrent())
        return true;
    // glUniform1f writes to the program in use, so each program is made current before its own
    // write.
    filterProgram->use();
    glUniform1f(blurSpreadUniform, spread);
    secondFilterProgram->use();
    glUniform1f(secondStageBlurSpreadUniform, spread);
    return true;
}
