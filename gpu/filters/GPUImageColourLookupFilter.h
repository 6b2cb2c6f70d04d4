#pragma once

#include "gpu/GPUImageTextureSamplingFilter.h"

class SxImageRgbaBytes;

// Recolours through a lookup image of 8 x 8 squares of 64 x 64 pixels
// (512 x 512): blue picks the square (blue x 63, the two nearest squares mixed
// linearly), red and green the position inside it. "strength" mixes the input
// (0) with the looked-up colour (1); alpha is kept.
//
// The lookup image goes up once and is bound on texture unit 3 for every draw.
class GPUImageColourLookupFilter : public GPUImageTextureSamplingFilter
{
public:
    static constexpr int lookupSide = 512;

    ~GPUImageColourLookupFilter() override;

    bool initialize() override;
    void cleanup() override;

    // False for a lookup image that is not 512 x 512 or an upload that fails.
    bool setLookupImage(const SxImageRgbaBytes& lookupImage);

    GLuint lookupTexture = 0;

protected:
    void bindAdditionalInputs() override;
    void unbindAdditionalInputs() override;
};

// The fragment text: the swizzle helpers, then the lookup.
extern const juce::String colourLookupFragmentShaderText;
