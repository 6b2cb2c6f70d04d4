#pragma once

#include <GLES2/gl2.h>

class SxImageRgbaBytes;
class SxImageAlphaByte;
class GPUImageMultiPassTextureSamplingFilter;

// Extra input textures of the stroke filters (guides, second images, masks).
// All need the shared context current.

// A new texture on the unit, bound, LINEAR both ways and CLAMP_TO_EDGE, holding
// the raster's pixels (RGBA bytes in the raster's memory order); 0 on failure.
GLuint uploadRasterTexture(GLenum unit, const SxImageRgbaBytes& raster);
GLuint uploadRasterTexture(GLenum unit, const uint8_t* pixels, int width, int height);

// A mask as grey texture (A = 255, R = G = B = mask value); 0 on failure.
GLuint uploadMaskTexture(GLenum unit, const SxImageAlphaByte& mask);

void deleteFilterTexture(GLuint& texture);

bool isUsableRaster(const SxImageRgbaBytes* raster) noexcept;
