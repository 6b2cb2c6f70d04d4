/*
 * Gives the filter each tile's position before its draw; a set unit4Texture is only bound here,
 * not created or deleted.
 */
#include "gpu/ops/PositionedTileInputs.h"

#include "gpu/GPUImageFilter.h"

bool PositionedTileInputs::prepareTile(const SxTileStep& step)
{
    filter.setSize(SxPoint(step.readRect.left, step.readRect.top), "tileOrigin");
    if (unit4Texture != 0)
    {
        glActiveTexture(GL_TEXTURE4);
        glBindTexture(GL_TEXTURE_2D, unit4Texture);
    }
    return true;
}
