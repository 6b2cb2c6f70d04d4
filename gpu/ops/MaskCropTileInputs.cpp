/*
 * Cuts the part of one or two masks under a tile's read rectangle into a texture, bound on the
 * chosen unit for that tile's draw. prepareTile uploads it, finishTile deletes it, and the
 * destructor covers a run that stops between the two.
 */
#include "gpu/ops/MaskCropTileInputs.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "gpu/GPUImageFilter.h"
#include "gpu/filters/FilterTextures.h"

#include <algorithm>
#include <cstring>

namespace
{
    // The mask's byte at (left + x, top + y), 0 outside it.
    uint8_t maskByteAt(const SxImageAlphaByte& mask, int x, int y) { return mask.getValue(x, y); }
}

// Only references to the masks are kept, so they must outlive this object.
MaskCropTileInputs::MaskCropTileInputs(GLenum textureUnit, const SxImageAlphaByte& firstMask,
                                       const SxImageAlphaByte* secondMask)
    : unit(textureUnit), first(firstMask), second(secondMask)
{
}

MaskCropTileInputs::~MaskCropTileInputs()
{
    finishTile();
}

bool MaskCropTileInputs::prepareTile(const SxTileStep& step)
{
    // Right and bottom are inclusive, hence the + 1: left 100 and right 611 give a width of 512.
    const int left = (int) step.readRect.left, top = (int) step.readRect.top;
    const int w = (int) step.readRect.right - left + 1, h = (int) step.readRect.bottom - top + 1;
    for (GPUImageFilter* filter : placedFilters)
        filter->setSize(SxPoint((float) left, (float) top), "tileOrigin");
    for (GPUImageFilter* filter : sizedFilters)
        filter->setSize(SxPoint((float) w, (float) h), sizeUniformName);

    SxImageRgbaBytes packed(w, h);
    if (! packed.isValid())
        return false;
    // With two masks only bytes 1 and 2 are written below, so this clear is what makes bytes 0 and
    // 3 zero.
    packed.clear();
    for (int y = 0; y < h; ++y)
    {
        uint8_t* row = packed.getRow(y);
        for (int x = 0; x < w; ++x, row += 4)
        {
            const uint8_t value = maskByteAt(first, left + x, top + y);
            if (second == nullptr)
            {
                row[0] = 255;
                row[1] = row[2] = row[3] = value;
            }
            else
            {
                row[1] = value;
                row[2] = maskByteAt(*second, left + x, top + y);
            }
        }
    }
    texture = uploadRasterTexture(unit, packed);
    // Unit 0 becomes active again so that later binds which name no unit do not land on the mask's
    // unit.
    glActiveTexture(GL_TEXTURE0);
    return texture != 0;
}

void MaskCropTileInputs::finishTile()
{
    deleteFilterTexture(texture);
}
