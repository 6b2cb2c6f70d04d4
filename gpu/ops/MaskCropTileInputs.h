#pragma once

#include "gpu/ops/TileRunner.h"

#include <juce_core/juce_core.h>

#include <GLES2/gl2.h>

#include <vector>

class GPUImageFilter;
class SxImageAlphaByte;

// Per-tile guide textures cut from masks at the tile's read rectangle (zero
// where a mask does not reach): one mask goes up as grey, two go up packed,
// the first in the red and the second in the green byte. The texture is bound
// on its unit for the tile's draw and deleted after it. Every placed filter
// gets "tileOrigin" (the read rectangle's left and top in image pixels), and
// every sized filter a size uniform of the tile's read rectangle.
class MaskCropTileInputs : public SxTileInputs
{
public:
    MaskCropTileInputs(GLenum textureUnit, const SxImageAlphaByte& firstMask, const SxImageAlphaByte* secondMask);
    ~MaskCropTileInputs() override;

    bool prepareTile(const SxTileStep& step) override;
    void finishTile() override;

    std::vector<GPUImageFilter*> placedFilters;
    std::vector<GPUImageFilter*> sizedFilters;
    juce::String sizeUniformName;

private:
    GLenum unit;
    const SxImageAlphaByte& first;
    const SxImageAlphaByte* second;
    GLuint texture = 0;
};
