#pragma once

#include "core/SxGeometry.h"
#include "core/SxTileGeometry.h"

#include <GLES2/gl2.h>

#include <juce_core/juce_core.h>

#include <cstdint>

class SxImageRgbaBytes;
class GPUImageInput;
class GPUImageOutput;
class SxFilterChain;

// Copies the tile's inner part (the read rectangle less the insets) from
// read-back bytes laid out as the read rectangle into the image.
void pasteTileInnerPart(SxImageRgbaBytes& image, const uint8_t* bytes, int rowStride, const SxRect& readRect,
                        const SxRect& insets);

// One tile's pixels, packed rows of width x 4 bytes.
struct SxPackedTile
{
    const uint8_t* bytes = nullptr;
    int width = 0;
    int height = 0;
};

// Packs rectangles of an image into a buffer that is reused from tile to tile
// and grown as needed.
class SxTileCutter
{
public:
    // False (logged) when there is no memory for the buffer.
    bool cut(const SxImageRgbaBytes& source, const SxRect& rect, SxPackedTile& tile);

private:
    juce::HeapBlock<uint8_t> buffer;
    size_t size = 0;
};

// Uploads the tile, draws the linked chain first..last, reads it back and
// pastes the tile's inner part (the read rectangle less the insets) into the
// target. Nothing is pasted when any step fails. Needs the shared context
// current.
bool drawTileThroughChain(const SxPackedTile& tile, GPUImageInput* first, GPUImageOutput* last,
                          SxImageRgbaBytes& target, const SxRect& readRect, const SxRect& insets);

// Copies every image row y from bytes + y x rowStride.
void copyRowsFromBytes(SxImageRgbaBytes& image, const uint8_t* bytes, int rowStride);

// A framebuffer with a fresh texture of the size as colour attachment,
// cleared to transparent black; false (nothing left behind) on failure.
// Needs the shared context current.
bool createTextureFramebuffer(int width, int height, GLuint& framebuffer, GLuint& texture);

// Runs a filter chain over the image tile by tile and writes the results back
// in place: runTiledChain (TileRunner.h) in place, the tiles overlapping by
// the chain's reach (truncated to whole pixels, at most the image's larger
// side), with the largest tile side within limit and the GL texture limit
// for that margin. The chain's first node receives each tile; its last is
// read back. The caller made, initialised and linked the nodes and deletes
// them.
//
// True on success, also for an image of width or height 0 (nothing to do).
// False for a null node, a limit below 1, a reach that is not a number or any
// GPU failure; the image is then as it was before the call.
bool runTiledFilterChain(SxImageRgbaBytes& image, const SxFilterChain& chain, int limit);
