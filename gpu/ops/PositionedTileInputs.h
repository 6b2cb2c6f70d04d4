#pragma once

#include "gpu/ops/TileRunner.h"

class GPUImageFilter;

// Tells a filter where each tile lies in the whole image: the size uniform
// "tileOrigin" is the read rectangle's left and top, so that shaders
// evaluate noise and random values at image positions. With unit4Texture
// set, that texture is bound on unit 4 before every tile's draw.
class PositionedTileInputs : public SxTileInputs
{
public:
    explicit PositionedTileInputs(GPUImageFilter& filterToPlace) : filter(filterToPlace) {}

    bool prepareTile(const SxTileStep& step) override;

    unsigned int unit4Texture = 0;

private:
    GPUImageFilter& filter;
};
