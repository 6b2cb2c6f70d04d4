/*
 * Builds three masks from an image and a palette: tone, region id and edge tone.
 * buildRegionMasksGpu checks the settings, plans the tiles, fetches cached noise and creates the
 * filters and two accumulation buffers that the tiles share. For each tile runRegionTile clears
 * the buffers, calls paintColour for one palette colour after another, and reads buffer 1 back
 * into the result. Each colour builds on what the earlier ones left, so palette order matters. The
 * noise cache and its counter are static and have no lock of their own, so runs must not overlap.
 */
#include "gpu/ops/RegionMaskOps.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxSmartPtr.h"
#include "gpu/GLErrorCheck.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/GPUImageRawDataInput.h"
#include "gpu/ShaderTexts.h"
#include "gpu/GPUImageTextureSamplingFilter.h"
#include "gpu/filters/GPUImageGaussianBlur.h"
#include "gpu/filters/WatercolourShaderTexts.h"
#include "gpu/ops/GenerateRoughenImageThread.h"
#include "gpu/ops/GpuOpScope.h"
#include "gpu/ops/SxFramebufferPair.h"
#include "gpu/ops/SxProcessProgram.h"
#include "gpu/ops/TileRunner.h"
#include "gpu/ops/TiledFilterChain.h"
#include "imaging/tone/SxBrightnessContrast.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
    // The noise masks of the region edges, kept for the process: made again
    // when the image size or the scale changes.
    struct RegionNoiseMasks
    {
        int width = 0;
        int height = 0;
        float scale = 0.0f;
        SxOwned<SxImageAlphaByte> coarse;       // noise size 30, seed 0
        SxOwned<SxImageAlphaByte> coarseOther;  // noise size 30, seed 5
        SxOwned<SxImageAlphaByte> fine;         // noise size 1.75, seed 0

        // The noise scale needs no comparison of its own, because buildRegionMasksGpu computes it
        // from the image size and this scale.
        bool fits(int w, int h, float s) const noexcept
        {
            return coarse != nullptr && coarseOther != nullptr && fine != nullptr && width == w && height == h
                   && scale == s;
        }
    };

    RegionNoiseMasks regionNoiseMasks;
    int noiseMasksMade = 0;

    // Returns null when the mask cannot be allocated or the noise cannot be generated; the counter
    // rises only on success.
    SxOwned<SxImageAlphaByte> makeNoiseMask(int width, int height, float noiseSize, float noiseScale, int seed,
                                            float contrast)
    {
        SxOwned<SxImageAlphaByte> mask(new SxImageAlphaByte(width, height));
        if (! mask->isValid() || ! generateRoughenImage(*mask, noiseSize, noiseScale, seed))
            return SxOwned<SxImageAlphaByte>(nullptr);
        adjustBrightnessContrast(*mask, *mask, 0.0f, contrast);
        ++noiseMasksMade;
        return mask;
    }

    bool ensureNoiseMasks(int width, int height, float scale, float noiseScale)
    {
        if (regionNoiseMasks.fits(width, height, scale))
            return true;
        // The old masks are dropped before new ones are made, so the cache never holds two sets. A
        // failure below leaves it empty, fits then says no, and the next run tries again.
        regionNoiseMasks = {};
        auto coarse = makeNoiseMask(width, height, 30.0f, noiseScale, 0, 0.25f);
        auto coarseOther = makeNoiseMask(width, height, 30.0f, noiseScale, 5, 0.25f);
        auto fine = makeNoiseMask(width, height, 1.75f, noiseScale, 0, 0.2f);
        if (coarse == nullptr || coarseOther == nullptr || fine == nullptr)
            return false;
        regionNoiseMasks.coarse = std::move(coarse);
        regionNoiseMasks.coarseOther = std::move(coarseOther);
        regionNoiseMasks.fine = std::move(fine);
        regionNoiseMasks.width = width;
        regionNoiseMasks.height = height;
        regionNoiseMasks.scale = scale;
        return true;
    }

    // R = coarse, G = fine, B = the other coarse mask, alpha 0.
    SxOwned<SxImageRgbaBytes> makeNoiseImage()
    {
        // Needs a successful ensureNoiseMasks first, since the cached masks are read here without
        // a null check.
        const RegionNoiseMasks& masks = regionNoiseMasks;
        SxOwned<SxImageRgbaBytes> image(new SxImageRgbaBytes(masks.width, masks.height));
        if (! image->isValid())
            return SxOwned<SxImageRgbaBytes>(nullptr);
        for (int y = 0; y < masks.height; ++y)
        {
            uint8_t* pixel = image->getRow(y);
            const uint8_t* r = masks.coarse->getRowPointer(y);
            const uint8_t* g = masks.fine->getRowPointer(y);
            const uint8_t* b = masks.coarseOther->getRowPointer(y);
            for (int x = 0; x < masks.width; ++x, pixel += 4)
            {
                pixel[0] = 0;
                pixel[1] = r[x];
                pixel[2] = g[x];
                pixel[3] = b[x];
            }
        }
        return image;
    }

    SxProcessProgram regionMarkAllProgram([] { return regionMarkAllFragmentShaderText; });
    SxProcessProgram regionMarkEdgeProgram([] { return regionMarkEdgeFragmentShaderText; });
    SxProcessProgram regionMarkRoughProgram([] { return regionMarkRoughFragmentShaderText; });

    // One set serves every tile and colour. build leaves the nodes unlinked, and paintColour links
    // and unlinks them for each stage of its work.
    struct RegionFilters
    {
        OwnedGpuNode<GPUImageTextureSamplingFilter> infuse { new GPUImageTextureSamplingFilter() };
        OwnedGpuNode<GPUImageGaussianBlur> blurA { new GPUImageGaussianBlur() };
        OwnedGpuNode<GPUImageGaussianBlur> blurB { new GPUImageGaussianBlur() };
        OwnedGpuNode<GPUImageTextureSamplingFilter> roughen1 { new GPUImageTextureSamplingFilter() };
        OwnedGpuNode<GPUImageTextureSamplingFilter> roughen2 { new GPUImageTextureSamplingFilter() };

        bool build(float edgeBlurRadius, float fineBlurRadius)
        {
            infuse->name = "kGPUImageWatercolorInfuseFragmentShaderString";
            infuse->useProgramCache = true;
            blurA->name = "GaussianBlurFilter2";
            blurB->name = "GaussianBlurFilter4";
            roughen1->name = "kGPUImageWatercolorRoughenEdgeFragmentShaderString";
            roughen2->name = "kGPUImageWatercolorRoughenEdge2FragmentShaderString";
            roughen1->useProgramCache = roughen2->useProgramCache = true;
            const juce::String rough1 = descrambleShaderText(shaderTextKey, watercolourRoughenEdgeFragmentShaderText);
            const juce::String rough2 = descrambleShaderText(shaderTextKey, watercolourRoughenEdge2FragmentShaderText);
            // The && chain stops at the first failure, so after a false return some filters are
            // not set up and the set must not be used.
            return infuse->initWithTexts(defaultVertexShaderText, watercolourInfuseFragmentShaderText)
                   && blurA->setParameters(edgeBlurRadius, 1, false) && blurB->setParameters(fineBlurRadius, 1, false)
                   && roughen1->initWithTexts(defaultVertexShaderText, swizzleHelpersText + rough1)
                   && roughen2->initWithTexts(defaultVertexShaderText, swizzleHelpersText + rough2);
        }
    };

    struct RegionSettings
    {
        float toneBand = 0.0f;
        float seed = 0.0f;
    };

    // The adjusted sizes are the tile's share of the accumulation buffer: a tile 600 wide in a
    // buffer 1000 wide has 0.6.
    struct TileGeometry
    {
        int width = 0;
        int height = 0;
        float adjustedWidth = 1.0f;
        float adjustedHeight = 1.0f;
    };

    // Sampler units 0 and 4 must match the binds in drawMark. The texel sizes are one tile pixel
    // in texture coordinates, 0.002 for a tile 500 wide, so the tile must not be empty.
    SxProcessProgram::Values markValues(float brightness, float colourId, const TileGeometry& tile)
    {
        SxProcessProgram::Values values;
        values.integers = { { "inputImageTexture", 0 }, { "accumulateTexture", 4 } };
        values.floats = { { "perceivedColor", brightness },
                          { "colorID", colourId },
                          { "texelWidth", 1.0f / (float) tile.width },
                          { "texelHeight", 1.0f / (float) tile.height },
                          { "adjustedFBOWidth", tile.adjustedWidth },
                          { "adjustedFBOHeight", tile.adjustedHeight } };
        return values;
    }

    // Draws a mark into one accumulation buffer, reading the other; only the
    // tile's part of the buffer is drawn.
    bool drawMark(SxProcessProgram& program, GLuint markTexture, SxFramebufferPair& buffers, int into,
                  const SxProcessProgram::Values& values, const TileGeometry& tile)
    {
        // Clip space runs from -1 to 1, so a share of 0.6 ends at 2 * 0.6 - 1 = 0.2. Starting at
        // (-1, -1) puts the tile in the corner of the buffer that is read back later.
        const float right = 2.0f * tile.adjustedWidth - 1.0f, top = 2.0f * tile.adjustedHeight - 1.0f;
        const GLfloat positions[] = { -1.0f, -1.0f, right, -1.0f, -1.0f, top, right, top };
        buffers.bindForDrawing(into);
        bindTextureOnUnit(0, markTexture);
        // The buffer not being drawn is the one read, because sampling a texture while drawing
        // into it is undefined in OpenGL ES.
        bindTextureOnUnit(4, buffers.textures[1 - into]);
        return program.draw(values, positions, fullTextureCoordinates());
    }

    // The noise sampler points at unit 4, so the caller must have the noise texture bound there
    // when the filter draws.
    void setRoughenUniforms(GPUImageTextureSamplingFilter& filter, const RegionSettings& settings, const TileGeometry& tile)
    {
        filter.setInteger(4, "noiseMapSource");
        filter.setFloat(settings.seed + 1.0f, "seed");
        filter.setFloat(1.0f, "scale");
        filter.setSize(SxPoint((float) tile.width, (float) tile.height), "noiseMapSize");
    }

    // Adds one palette colour in two marks. The infuse output is marked into buffer 0 while
    // reading buffer 1; then it is blurred and roughened twice and marked into buffer 1 while
    // reading buffer 0. Buffer 1 therefore holds the full state after each colour, and the next
    // colour starts from it.
    bool paintColour(uint32_t colour, int k, RegionFilters& filters, GPUImageRawDataInput& sourceInput,
                     GLuint noiseTexture, SxFramebufferPair& buffers, const RegionSettings& settings,
                     const TileGeometry& tile)
    {
        const float b = regionColourBrightness(colour);
        const float d = 1.0f - b;
        const float colourId = (float) k / 255.0f;

        filters.infuse->setFloat(colourId, "colorID");
        // infuse has no target yet, so this push draws infuse alone, which is what the first mark
        // needs.
        sourceInput.addTarget(filters.infuse.get());
        if (! sourceInput.pushFrame())
            return false;

        // d is the darkness, and middle values take the edge program: with toneBand 0.5, those
        // above 0.2875 and up to 0.785. With toneBand 0 the two tests overlap, so every colour
        // takes regionMarkAllProgram.
        const bool allChannels = d <= 0.575f - 0.575f * settings.toneBand || d > 0.43f * settings.toneBand + 0.57f;
        const SxProcessProgram::Values values = markValues(b, colourId, tile);
        if (! drawMark(allChannels ? regionMarkAllProgram : regionMarkEdgeProgram, filters.infuse->outputTexture,
                       buffers, 0, values, tile))
            return false;

        // drawMark has just bound an accumulation texture on unit 4, so the noise must go back
        // there before roughen1 samples it.
        bindTextureOnUnit(4, noiseTexture);
        setRoughenUniforms(*filters.roughen1, settings, tile);
        filters.infuse->addTarget(filters.blurA.get());
        filters.blurA->addTarget(filters.roughen1.get());
        const bool firstChain = sourceInput.pushFrame();
        // The links are undone before the result is tested, on success and failure alike. If they
        // stayed, the next colour's first push would run the blur and roughen1 as well.
        sourceInput.removeAllTargets();
        filters.infuse->removeAllTargets();
        filters.blurA->removeAllTargets();
        glFinish();
        if (! firstChain)
            return false;

        bindTextureOnUnit(4, noiseTexture);
        setRoughenUniforms(*filters.roughen2, settings, tile);
        filters.roughen1->addTarget(filters.blurB.get());
        filters.blurB->addTarget(filters.roughen2.get());
        // Hands on the frame that roughen1 already holds, so the first chain need not be drawn
        // again.
        const bool secondChain = filters.roughen1->notifyTargetsOfFrame();
        glFinish();
        filters.roughen1->removeAllTargets();
        filters.blurB->removeAllTargets();
        if (! secondChain)
            return false;

        return drawMark(regionMarkRoughProgram, filters.roughen2->outputTexture, buffers, 1, values, tile);
    }

    bool uploadCut(GPUImageRawDataInput& input, SxTileCutter& cutter, const SxImageRgbaBytes& image,
                   const SxRect& rect, bool tiled)
    {
        if (! tiled)
            return input.replaceData(image.getPixels(), SxPoint((float) image.width, (float) image.height));
        SxPackedTile tile;
        return cutter.cut(image, rect, tile) && input.replaceData(tile.bytes, SxPoint((float) tile.width, (float) tile.height));
    }

    // The references point at objects owned by buildRegionMasksGpu or its caller, so a run must
    // not be kept beyond that call. The cutters live here so that they last from tile to tile.
    struct RegionRun
    {
        const SxImageRgbaBytes& source;
        const SxImageRgbaBytes& noise;
        const juce::Array<uint32_t>& palette;
        RegionSettings settings;
        const SxWatercolourTilePlan& plan;
        RegionFilters& filters;
        SxFramebufferPair& buffers;
        SxImageRgbaBytes& result;
        SxTileCutter sourceCutter;
        SxTileCutter noiseCutter;
    };

    bool runRegionTile(RegionRun& run, int column, int row)
    {
        const SxPoint size((float) run.source.width, (float) run.source.height);
        SxRect insets;
        SxRect readRect = computeReadRect(size, run.plan.side, column, row, SxWatercolourTilePlan::margin, insets);
        if (! run.plan.tiled)
        {
            // A single tile reads exactly the image without a margin; right and bottom are
            // inclusive, hence the - 1.
            readRect = SxRect(0.0f, 0.0f, size.x - 1.0f, size.y - 1.0f);
            insets = SxRect(0.0f, 0.0f, 0.0f, 0.0f);
        }
        TileGeometry tile;
        tile.width = (int) readRect.right - (int) readRect.left + 1;
        tile.height = (int) readRect.bottom - (int) readRect.top + 1;
        tile.adjustedWidth = (float) tile.width / (float) run.buffers.width;
        tile.adjustedHeight = (float) tile.height / (float) run.buffers.height;

        OwnedGpuNode<GPUImageRawDataInput> sourceInput(new GPUImageRawDataInput());
        OwnedGpuNode<GPUImageRawDataInput> noiseInput(new GPUImageRawDataInput());
        if (! uploadCut(*sourceInput, run.sourceCutter, run.source, readRect, run.plan.tiled)
            || ! uploadCut(*noiseInput, run.noiseCutter, run.noise, readRect, run.plan.tiled))
            return false;

        // In the shaders' view: tone 1, region 0, edge tone 0.
        run.buffers.clearBoth(0.0f, 1.0f, 0.0f, 0.0f);
        // The id is stored in one byte, where k / 255 comes back as k, and 0 is kept for no
        // region. That leaves 255 usable ids, so palette entries beyond the 255th are ignored.
        for (int k = 1; k <= std::min(run.palette.size(), 255); ++k)
            if (! paintColour(run.palette.getUnchecked(k - 1), k, run.filters, *sourceInput, noiseInput->outputTexture,
                              run.buffers, run.settings, tile))
                return false;

        std::vector<uint8_t> bytes;
        if (! run.buffers.read(1, tile.width, tile.height, bytes))
            return false;
        // Of a cut tile only the part inside the insets is kept, since the blurs near its cut
        // edges lack the pixels beyond them.
        if (run.plan.tiled)
            pasteTileInnerPart(run.result, bytes.data(), tile.width * 4, readRect, insets);
        else
            copyRowsFromBytes(run.result, bytes.data(), tile.width * 4);
        return true;
    }

    SxOwned<SxImageAlphaByte> channelMask(const SxImageRgbaBytes& image, int channel)
    {
        SxOwned<SxImageAlphaByte> mask(new SxImageAlphaByte(image.width, image.height));
        if (! mask->isValid())
            return nullptr;
        image.getChannel(*mask, channel);
        return mask;
    }

    bool areFinite(std::initializer_list<float> values)
    {
        return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
    }
}

// The colour holds R, G and B in its second to fourth bytes, and the lowest byte is ignored. The
// weights add up to 1, so white gives 1 and black 0, while pure red gives sqrt(0.241), about 0.49.
float regionColourBrightness(uint32_t colour)
{
    const float r = (float) ((colour >> 8) & 0xff) / 255.0f;
    const float g = (float) ((colour >> 16) & 0xff) / 255.0f;
    const float b = (float) ((colour >> 24) & 0xff) / 255.0f;
    return std::sqrt(0.241f * r * r + 0.691f * g * g + 0.068f * b * b);
}

// Counts masks, not sets: a full rebuild adds 3, and a run served from the cache adds none.
int getRegionNoiseMasksMade() noexcept
{
    return noiseMasksMade;
}

// False for an empty image or a texture limit that leaves no tile; the plan must not be used then.
bool planWatercolourTiles(int width, int height, int glTextureLimit, SxWatercolourTilePlan& plan)
{
    plan = {};
    if (width < 1 || height < 1)
        return false;
    // A limit of 2048 gives (2048 - 300) * 0.95 = 1660.6, so 1660 is asked for; 4096 gives 3606.2,
    // which is capped at 3000. A limit too small for even one pixel asks for 0.
    const double wanted = std::min(3000.0, ((double) glTextureLimit - 300.0) * 0.95);
    plan.side = fitTileSideToLimit(wanted >= 1.0 ? (int) wanted : 0, glTextureLimit, SxWatercolourTilePlan::margin);
    if (plan.side < 1)
        return false;
    const SxTileCounts counts = computeTileCounts(SxPoint((float) width, (float) height), plan.side);
    plan.columns = counts.columns;
    plan.rows = counts.rows;
    plan.tiled = counts.columns > 1 || counts.rows > 1;
    // Tiled buffers have room for a full tile with a margin on both sides, so one pair can serve
    // every tile. A single tile is drawn without margins and needs just the image size.
    plan.bufferWidth = plan.tiled ? std::min(plan.side, width) + 2 * SxWatercolourTilePlan::margin : width;
    plan.bufferHeight = plan.tiled ? std::min(plan.side, height) + 2 * SxWatercolourTilePlan::margin : height;
    return true;
}

juce::String regionMasksRefusal(float edgeBlurRadius, float toneBand, float seed, float scale)
{
    if (areFinite({ edgeBlurRadius, toneBand, seed, scale }) && scale > 0.0f)
        return {};
    return "region masks refused: edge blur " + juce::String(edgeBlurRadius) + ", tone band " + juce::String(toneBand)
           + ", seed " + juce::String(seed) + ", scale " + juce::String(scale);
}

// On success with a non-empty image the caller owns three new masks. On failure, or for a size of
// 0, which counts as success, the pointers stay as they were. Old values are overwritten, not
// released, so they must not be the last hold on a mask.
bool buildRegionMasksGpu(SxImageAlphaByte*& toneMask, SxImageAlphaByte*& idMask, SxImageAlphaByte*& edgeToneMask,
                         const SxImageRgbaBytes& source, juce::Array<uint32_t> palette, float edgeBlurRadius,
                         float toneBand, float seed, bool fineEdges, float scale)
{
    const juce::String refusal = regionMasksRefusal(edgeBlurRadius, toneBand, seed, scale);
    if (refusal.isNotEmpty())
    {
        logGpuFailure(refusal);
        return false;
    }
    if (source.width <= 0 || source.height <= 0)
        return true;
    if (! source.isValid())
        return false;

    // Declared ahead of the filters and buffers and so destroyed after them, which lets their GL
    // objects go while the scope still exists.
    const GpuRenderScope gpu;
    if (! gpu.isActive())
        return false;

    // A longer side of 2048 at scale 1 gives n = 2, so the fine blur below gets radius 3.5 with
    // fineEdges and 5.5 without.
    const float n = (float) std::max(source.width, source.height) / 1024.0f * scale;
    const int limit = queryMaxTextureSize();
    SxWatercolourTilePlan plan;
    if (! planWatercolourTiles(source.width, source.height, limit, plan))
    {
        logGpuFailure("region masks: no tile fits the texture limit " + juce::String(limit));
        return false;
    }
    if (! ensureNoiseMasks(source.width, source.height, scale, n))
        return false;
    const SxOwned<SxImageRgbaBytes> noise = makeNoiseImage();
    if (noise == nullptr)
        return false;
    // Obtained up front, so a program that cannot be had ends the run before a tile is drawn.
    if (regionMarkAllProgram.obtain() == nullptr || regionMarkEdgeProgram.obtain() == nullptr
        || regionMarkRoughProgram.obtain() == nullptr)
        return false;

    RegionFilters filters;
    if (! filters.build(edgeBlurRadius, n * (fineEdges ? 1.75f : 2.75f)))
        return false;
    SxFramebufferPair buffers;
    if (! buffers.create(plan.bufferWidth, plan.bufferHeight))
        return false;
    const SxOwned<SxImageRgbaBytes> result(new SxImageRgbaBytes(source.width, source.height));
    if (! result->isValid())
        return false;

    // The values are matched by position and must follow the member order of RegionRun; the last
    // two braces are the cutters.
    RegionRun run { source, *noise, palette, { toneBand, seed }, plan, filters, buffers, *result, {}, {} };
    for (int column = 0; column < plan.columns; ++column)
        for (int row = 0; row < plan.rows; ++row)
            if (! runRegionTile(run, column, row))
            {
                logGpuFailure("region masks failed at tile (" + juce::String(column) + ", " + juce::String(row) + ")");
                return false;
            }

    // The channels follow the clear values in runRegionTile: tone, region, edge tone. All three
    // masks must exist before one is released, so a failure frees those already made and leaves
    // the caller's pointers alone.
    auto tone = channelMask(*result, 1);
    auto id = channelMask(*result, 2);
    auto edge = channelMask(*result, 3);
    if (tone == nullptr || id == nullptr || edge == nullptr)
        return false;
    // The caller takes over one reference to each mask.
    toneMask = tone.release();
    idMask = id.release();
    edgeToneMask = edge.release();
    return true;
}
