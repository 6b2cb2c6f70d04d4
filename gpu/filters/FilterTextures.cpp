/*
 * Turns rasters and masks into bound GL textures for filters that need extra inputs. The uploads
 * all end in the overload that takes raw pixels; a mask is first widened to a grey raster. The
 * caller owns the returned name and gives it back through deleteFilterTexture.
 */
#include "gpu/filters/FilterTextures.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxPixelOps.h"
#include "gpu/GLErrorCheck.h"
#include "gpu/GPUImageOutput.h"

GLuint uploadRasterTexture(GLenum unit, const uint8_t* pixels, int width, int height)
{
    if (pixels == nullptr || width <= 0 || height <= 0)
        return 0;

    // Clears older errors so that the check below reports on this upload alone.
    clearGLErrors();
    glActiveTexture(unit);
    GLuint texture = createBoundLinearTexture();
    // RGBA rows are whole multiples of 4 bytes, so rows are read without padding: 3 pixels take 12
    // bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);

    if (! checkGLErrors("upload of a " + juce::String(width) + " x " + juce::String(height) + " filter input"))
    {
        deleteFilterTexture(texture);
        return 0;
    }
    return texture;
}

GLuint uploadRasterTexture(GLenum unit, const SxImageRgbaBytes& raster)
{
    return uploadRasterTexture(unit, raster.getPixels(), raster.width, raster.height);
}

GLuint uploadMaskTexture(GLenum unit, const SxImageAlphaByte& mask)
{
    if (! mask.isValid())
        return 0;
    SxImageRgbaBytes grey(mask.width, mask.height);
    if (! grey.isValid())
        return 0;
    setGreyFromAlpha(grey, mask);
    return uploadRasterTexture(unit, grey);
}

// Zeroing the caller's variable makes a repeated call do nothing.
void deleteFilterTexture(GLuint& texture)
{
    if (texture != 0)
        glDeleteTextures(1, &texture);
    texture = 0;
}

bool isUsableRaster(const SxImageRgbaBytes* raster) noexcept
{
    return raster != nullptr && raster->isValid() && raster->width > 0 && raster->height > 0;
}
