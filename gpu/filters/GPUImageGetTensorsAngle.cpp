/*
 * Builds the angle program on the default vertex text, switching the cache on first.
 */
#include "gpu/filters/GPUImageGetTensorsAngle.h"

#include "gpu/ShaderTexts.h"
#include "gpu/filters/TensorShaderTexts.h"

bool GPUImageGetTensorsAngle::initialize()
{
    useProgramCache = true;
    return initWithTexts(defaultVertexShaderText, makeTensorFragmentText(getTensorsAngleFragmentShaderText));
}
