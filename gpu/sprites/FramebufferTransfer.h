#pragma once

#include "core/SxGeometry.h"

#include <GLES2/gl2.h>

class SxImageRgbaBytes;

// Passes that move pixels between an image (A, R, G, B bytes, straight alpha)
// and an RGBA framebuffer whose colours carry their alpha. They run on the
// current context (the caller holds the shared one), each with a program
// built at its first use and kept for the process. Each answers false (and
// logs) when its program does not link or the image has no pixels; nothing
// is drawn or read then.

// createTextureFramebuffer (a cleared, checked framebuffer with a fresh
// texture, false on failure) left bound for drawing. Needs the shared context
// current; takes no further hold of it.
bool createBoundTextureFramebuffer(int width, int height, GLuint& framebuffer, GLuint& texture);

// Clears the framebuffer and draws the image into it, premultiplied.
bool uploadImageToFramebuffer(GLuint framebuffer, const SxImageRgbaBytes& image);
// The same for a rectangle of the image (inclusive, clipped to it): the
// image itself when the rectangle is the whole image, else a copy of it. The
// viewport takes the uploaded size.
bool uploadImageRectToFramebuffer(GLuint framebuffer, const SxImageRgbaBytes& image, const SxRect& rect);
// Reads the texture (the image's size) into the image with the colours
// divided by alpha; alpha 0 reads as colour 0. The framebuffer argument is
// not used.
bool readTextureUnpremultiplied(GLuint framebuffer, GLuint texture, SxImageRgbaBytes& image);
// The same without the division.
bool readTexture(GLuint framebuffer, GLuint texture, SxImageRgbaBytes& image);

// Test hook: rectangles uploadImageRectToFramebuffer copied out first.
int getFramebufferUploadCopyCount() noexcept;
