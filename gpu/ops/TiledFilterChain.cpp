/*
 * Runs a linked chain of GPU filters over an image tile by tile, and holds the tile and
 * framebuffer helpers for that work. runTiledFilterChain checks its arguments, takes the shared GL
 * context, works out the tile side and hands the loop to runTiledChain. For a single tile,
 * SxTileCutter packs a rectangle into its own buffer; drawTileThroughChain uploads such bytes,
 * pushes them through the chain, reads the result back and lets pasteTileInnerPart copy the part
 * without the margins. Rectangle edges are inclusive, so a width is right - left + 1.
 */
#include "gpu/ops/TiledFilterChain.h"

#include "core/SxImageRgbaBytes.h"
#include "gpu/GLErrorCheck.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/GPUImageOutput.h"
#include "gpu/GPUImageRawDataInput.h"
#include "gpu/ops/GpuOpScope.h"
#include "gpu/ops/SxFilterChain.h"
#include "gpu/ops/TileRunner.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace
{
    // Holds the shared context for the run and gives it back at the end.

    int rectWidth(const SxRect& rect) { return (int) rect.right - (int) rect.left + 1; }
    int rectHeight(const SxRect& rect) { return (int) rect.bottom - (int) rect.top + 1; }
}

void pasteTileInnerPart(SxImageRgbaBytes& image, const uint8_t* bytes, int rowStride, const SxRect& readRect,
                        const SxRect& insets)
{
    if (bytes == nullptr || ! image.isValid())
        return;

    const int readLeft = (int) readRect.left, readTop = (int) readRect.top;
    // With a read rectangle from 90 to 209 and insets of 10 on both sides, the inner columns run
    // from 100 to 199.
    const int innerLeft = readLeft + (int) insets.left;
    const int innerTop = readTop + (int) insets.top;
    const int innerRight = (int) readRect.right - (int) insets.right;
    const int innerBottom = (int) readRect.bottom - (int) insets.bottom;

    // Clamping to the image keeps the copy inside its rows when the inner part reaches past an
    // edge.
    const int firstColumn = std::max(innerLeft, 0);
    const int lastColumn = std::min(innerRight, image.width - 1);
    if (lastColumn < firstColumn)
        return;
    const size_t rowBytes = (size_t) (lastColumn - firstColumn + 1) * 4;

    for (int y = std::max(innerTop, 0); y <= std::min(innerBottom, image.height - 1); ++y)
    {
        // The source offset counts from the read rectangle's corner, not the image's: column 100
        // in a tile read from 90 starts 40 bytes into the row.
        const uint8_t* from = bytes + (size_t) (y - readTop) * (size_t) rowStride + (size_t) (firstColumn - readLeft) * 4;
        std::memcpy(image.getRow(y) + (size_t) firstColumn * 4, from, rowBytes);
    }
}

void copyRowsFromBytes(SxImageRgbaBytes& image, const uint8_t* bytes, int rowStride)
{
    if (bytes == nullptr || ! image.isValid())
        return;
    // Rows are copied one at a time because rowStride may be larger than the image's width x 4
    // bytes.
    for (int y = 0; y < image.height; ++y)
        std::memcpy(image.getRow(y), bytes + (size_t) y * (size_t) rowStride, (size_t) image.width * 4);
}

bool createTextureFramebuffer(int width, int height, GLuint& framebuffer, GLuint& texture)
{
    framebuffer = texture = 0;
    if (width < 1 || height < 1 || ! makeSharedGLContextCurrent())
        return false;

    // Drops errors left by earlier GL calls, so that the check below reports only what happens
    // here.
    clearGLErrors();
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    texture = createBoundLinearTexture();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    // glTexImage2D without data leaves the texels undefined, hence the clear.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    // The error check stands first so that it runs whatever the framebuffer status is.
    if (checkGLErrors("texture framebuffer") && status == GL_FRAMEBUFFER_COMPLETE)
        return true;

    if (status != GL_FRAMEBUFFER_COMPLETE)
        logGpuFailure("texture framebuffer incomplete (0x" + juce::String::toHexString((int) status) + ")",
                      "the graphics driver could not draw into an image");
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
    framebuffer = texture = 0;
    return false;
}

bool runTiledFilterChain(SxImageRgbaBytes& image, const SxFilterChain& chain, int limit)
{
    GPUImageInput* const first = chain.firstNode();
    GPUImageOutput* const last = chain.lastNode();
    if (first == nullptr || last == nullptr)
    {
        logGpuFailure("tiled run refused: no filter chain");
        return false;
    }
    if (limit < 1)
    {
        logGpuFailure("tiled run refused: tile limit " + juce::String(limit));
        return false;
    }
    const float margin = chain.pixelReach();
    // An infinite or NaN margin has no int value, so it must be refused before the conversion
    // below. That one truncates and caps: 7.9 becomes 7, 500 on a 100 x 50 image becomes 100, and
    // a negative margin becomes 0.
    if (! std::isfinite(margin))
    {
        logGpuFailure("tiled run refused: margin is not a number");
        return false;
    }
    // An empty image counts as done before isValid is asked, but only after the chain, limit and
    // margin have passed their checks.
    if (image.width <= 0 || image.height <= 0)
        return true;
    if (! image.isValid())
    {
        logGpuFailure("tiled run refused: the image has no pixels");
        return false;
    }

    // A margin beyond the image reads nothing more than the whole image.
    const int marginPixels = margin > 0.0f ? (int) std::min(margin, (float) std::max(image.width, image.height)) : 0;

    // Lives until the function returns, so the hold covers the whole tile run.
    SharedContextHold context;
    if (! context.acquired)
        return false;

    const int glLimit = queryMaxTextureSize();
    const int side = computeTileSide(glLimit, limit, marginPixels);
    if (side < 1)
    {
        logGpuFailure("tiled run: a margin of " + juce::String(marginPixels) + " leaves no tile within the GL limit "
                      + juce::String(glLimit));
        return false;
    }

    return runTiledChain(image, image, first, last, side, marginPixels, nullptr);
}

bool SxTileCutter::cut(const SxImageRgbaBytes& source, const SxRect& rect, SxPackedTile& tile)
{
    tile.width = rectWidth(rect);
    tile.height = rectHeight(rect);
    const size_t rowBytes = (size_t) tile.width * 4;
    const size_t needed = rowBytes * (size_t) tile.height;

    // The buffer only grows. A smaller tile reuses it, and the bytes of the previous tile are
    // overwritten, so a tile is good only until the next cut.
    if (needed > size)
    {
        buffer.free();
        buffer.allocate(needed, false);
        // After a failed allocation the size is 0, so the next cut allocates again instead of
        // writing through a null buffer.
        size = buffer != nullptr ? needed : 0;
        if (buffer == nullptr)
        {
            logGpuFailure("no memory for a tile of " + juce::String(tile.width) + " x " + juce::String(tile.height));
            return false;
        }
    }

    // The rectangle must lie within the source; nothing here clamps it.
    const int left = (int) rect.left, top = (int) rect.top;
    for (int y = 0; y < tile.height; ++y)
        std::memcpy(buffer.get() + (size_t) y * rowBytes, source.getRow(top + y) + (size_t) left * 4, rowBytes);

    tile.bytes = buffer.get();
    return true;
}

bool drawTileThroughChain(const SxPackedTile& tile, GPUImageInput* first, GPUImageOutput* last,
                          SxImageRgbaBytes& target, const SxRect& readRect, const SxRect& insets)
{
    GPUImageRawDataInput source;
    bool ok = source.replaceData(tile.bytes, SxPoint((float) tile.width, (float) tile.height));
    if (ok)
    {
        source.addTarget(first);
        ok = source.pushFrame();
    }

    if (ok)
    {
        int rowStride = 0;
        const uint8_t* bytes = last->readPixels(rowStride);
        // The chain has to keep the tile's size, or the paste would take pixels from the wrong
        // places. A tile 100 wide must come back with a stride of exactly 400 bytes.
        const SxPoint frame = last->outputSize();
        if (bytes == nullptr)
            ok = false;
        else if (rowStride != tile.width * 4 || (int) frame.x != tile.width || (int) frame.y != tile.height)
        {
            logGpuFailure("read-back of " + juce::String((int) frame.x) + " x " + juce::String((int) frame.y)
                          + " does not match its tile of " + juce::String(tile.width) + " x "
                          + juce::String(tile.height));
            ok = false;
        }
        else
            pasteTileInnerPart(target, bytes, rowStride, readRect, insets);
        // The pasting is finished by now, so the bytes are no longer needed; this also runs when
        // the read-back failed.
        last->freeReadPixels();
    }

    // Reached on success and on failure alike, as the steps above record their outcome in ok
    // instead of returning early.
    source.cleanup();
    return ok;
}
