/*
 * Builds the tensor program from the neighbour vertex text and its fragment text.
 */
#include "gpu/filters/GPUImageGetTensors.h"

#include "gpu/filters/TensorShaderTexts.h"

bool GPUImageGetTensors::initialize()
{
    return initWithTexts(tensorNeighbourVertexShaderText, makeTensorFragmentText(getTensorsFragmentShaderText));
}
