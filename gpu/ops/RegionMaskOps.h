#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

class SxImageAlphaByte;
class SxImageRgbaBytes;

// The watercolour's first stage. The source's alpha byte is the 1-based
// number of the palette colour each pixel belongs to (0: none); palette
// colours are packed (bytes A, R, G, B). Each region is painted colour by
// colour into a GPU accumulation and its edges roughened with noise; the
// three slots receive new masks of the source's size, owned by the caller:
//   tone       255 x the colour's perceived brightness, 255 where no region;
//   ID         the palette number, 0 where no region;
//   edge tone  the brightness again from a second rough mark, 0 where none.
// Region numbers past the palette, and colours past 255 (which the alpha
// byte cannot name), match nothing.
//
// The three noise masks are kept for the process and made again when the
// image size or the scale changes. Tiles of at most 3000 pixels with a
// margin of 150.
//
// True on success; a source of width or height 0 is done at once and leaves
// the slots as they are. False, with the slots left as they are, for values
// that are not finite, a scale of 0 or below, a GL limit that leaves no tile,
// a program that does not build or any GPU failure. The caller holds
// gpuRenderLock when other threads may use the GPU.
bool buildRegionMasksGpu(SxImageAlphaByte*& toneMask, SxImageAlphaByte*& idMask, SxImageAlphaByte*& edgeToneMask,
                         const SxImageRgbaBytes& source, juce::Array<uint32_t> palette, float edgeBlurRadius,
                         float toneBand, float seed, bool fineEdges, float scale);
// Why it refuses the settings; empty when it takes them.
juce::String regionMasksRefusal(float edgeBlurRadius, float toneBand, float seed, float scale);

// The tiling of the watercolour passes: side T = (int) min(3000, (limit - 300)
// x 0.95), shrunk until T + 2 x 150 fits the limit; "tiled" with more than one
// tile, when the two accumulation buffers are (min(T, width) + 300) x
// (min(T, height) + 300), else the image's size. False when no side fits.
struct SxWatercolourTilePlan
{
    static constexpr int margin = 150;

    int side = 0;
    int columns = 0;
    int rows = 0;
    bool tiled = false;
    int bufferWidth = 0;
    int bufferHeight = 0;
};
bool planWatercolourTiles(int width, int height, int glTextureLimit, SxWatercolourTilePlan& plan);

// Perceived brightness of a packed colour: sqrt(0.241 R^2 + 0.691 G^2 +
// 0.068 B^2), channels in 0..1.
float regionColourBrightness(uint32_t colour);

// Test hook: noise masks made in this process.
int getRegionNoiseMasksMade() noexcept;
