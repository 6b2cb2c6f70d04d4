#pragma once

#include "gpu/GPUImageFilter.h"

// Base of the colour-space converters; by itself an exact copy. Each class
// shares one cached program.
class GPUImageColorConversion : public GPUImageFilter
{
public:
    GPUImageColorConversion();
    ~GPUImageColorConversion() override;

    bool initialize() override;
};

// RGB to the 8-bit Lab encoding of gpu/filters/shaders/LabEncoding.glsl:
// lightness in the R byte (0 black, 255 white, every grey its own level),
// a and b in G and B around 128; alpha kept.
class GPUImageRGBToLabColorConversion : public GPUImageColorConversion
{
public:
    bool initialize() override;
};

// The Lab encoding back to RGB.
class GPUImageLabToRGBColorConversion : public GPUImageColorConversion
{
public:
    bool initialize() override;
};
