/*
 * Paints palette colours as wet watercolour into a white sheet, tile by tile on the GPU.
 * paintWetRegionsGpu checks the input, packs the three masks into one region image, plans the
 * tiles and calls paintTile for each. paintTile uploads the region tile and the matching piece of
 * the tensor image, then paintWetColour draws a fill, an outline and a number of flow passes per
 * colour. All these draws go through one WetDrawer, whose counter swaps two framebuffers so that
 * each draw reads what the one before it wrote. Finished tiles collect in a separate result image,
 * which replaces the destination only at the end.
 */
#include "gpu/ops/WetPaintOps.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "gpu/GLErrorCheck.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/GPUImageRawDataInput.h"
#include "gpu/ShaderTexts.h"
#include "gpu/filters/WatercolourShaderTexts.h"
#include "gpu/ops/GpuOpScope.h"
#include "gpu/ops/RegionMaskOps.h"
#include "gpu/ops/SxFramebufferPair.h"
#include "gpu/ops/SxProcessProgram.h"
#include "gpu/ops/TiledFilterChain.h"

#include <algorithm>
#include <cmath>

namespace
{
    juce::String wetText(const juce::String& scrambled)
    {
        // The helpers come first because GLSL needs a function declared before it is used.
        return swizzleHelpersText + descrambleShaderText(shaderTextKey, scrambled);
    }

    SxProcessProgram wetFillProgram([] { return wetText(wetFillFragmentShaderText); });
    SxProcessProgram wetOutlineProgram([] { return wetText(wetOutlineFragmentShaderText); });
    SxProcessProgram wetFlowProgram(
        []
        {
            // Like wetText, but with the colour space helpers as well, and with the marker in the
            // fragment text replaced by the literal 7 before the program is built.
            return swizzleHelpersText + colourSpaceHelpersText
                   + descrambleShaderText(shaderTextKey, wetFlowFragmentShaderText).replace("HARD_CODED_LENGTH", "7");
        });

    // R tone, G region number, B edge tone, A 255.
    SxOwned<SxImageRgbaBytes> makeRegionImage(const SxImageAlphaByte& tone, const SxImageAlphaByte& id,
                                              const SxImageAlphaByte& edge)
    {
        // The tone mask sets the size and the loop bounds for all three masks, so they must be
        // equally large; wetRegionsRefusal sees to that beforehand.
        SxOwned<SxImageRgbaBytes> image(new SxImageRgbaBytes(tone.width, tone.height));
        if (! image->isValid())
            return SxOwned<SxImageRgbaBytes>(nullptr);
        for (int y = 0; y < tone.height; ++y)
        {
            uint8_t* pixel = image->getRow(y);
            const uint8_t* t = tone.getRowPointer(y);
            const uint8_t* i = id.getRowPointer(y);
            const uint8_t* e = edge.getRowPointer(y);
            for (int x = 0; x < tone.width; ++x, pixel += 4)
            {
                // In memory the bytes run alpha, red, green, blue, so the opaque 255 goes first.
                pixel[0] = 255;
                pixel[1] = t[x];
                pixel[2] = i[x];
                pixel[3] = e[x];
            }
        }
        return image;
    }

    // The values that stay the same for every tile and colour of a run; n is the image's larger
    // side / 1024 x scale.
    struct WetSettings
    {
        float wetness = 0.0f;
        float spread = 0.0f;
        float outlineDarkness = 0.0f;
        int extraWet = 0;
        float n = 0.0f;
    };

    // Red sits in bits 8 to 15, green in 16 to 23 and blue in 24 to 31; the lowest byte is ignored
    // and the caller gives the alpha. 0x0000ff00 becomes (1, 0, 0, alpha).
    std::array<float, 4> colourOf(uint32_t colour, float alpha)
    {
        return { (float) ((colour >> 8) & 0xff) / 255.0f, (float) ((colour >> 16) & 0xff) / 255.0f,
                 (float) ((colour >> 24) & 0xff) / 255.0f, alpha };
    }

    // Draws with the draw counter's rule: even draws go into buffer 0 and read
    // buffer 1, odd ones the reverse.
    class WetDrawer
    {
    public:
        WetDrawer(SxFramebufferPair& buffers, GLuint regionTexture, GLuint tensorTexture,
                  const SxWetTensorPlacement& placement)
            : buffers(buffers), regionTexture(regionTexture), tensorTexture(tensorTexture), placement(placement)
        {
        }

        bool regionPass(SxProcessProgram& program, SxProcessProgram::Values values)
        {
            // The values are a copy, so adding the samplers leaves the caller's set as it was.
            values.integers.push_back({ "inputImageTexture", 0 });
            values.integers.push_back({ "accumulateWetTexture", 4 });
            bindTextureOnUnit(0, regionTexture);
            // Unit 4 holds the paint so far here but the region texture in flowPass, which is why
            // each pass binds its textures anew. accumulation() must be asked before draw() raises
            // the count.
            bindTextureOnUnit(4, accumulation());
            return draw(program, values);
        }

        bool flowPass(SxProcessProgram::Values values)
        {
            values.integers.push_back({ "inputImageTexture", 0 });
            values.integers.push_back({ "tensorImageTexture", 3 });
            values.integers.push_back({ "regionTexture", 4 });
            bindTextureOnUnit(0, accumulation());
            bindTextureOnUnit(3, tensorTexture);
            bindTextureOnUnit(4, regionTexture);
            // Tells the shader which part of the tensor texture lies under this tile.
            values.pairs.push_back({ "tensorOrigin", { placement.originX, placement.originY } });
            values.pairs.push_back({ "tensorSpan", { placement.spanX, placement.spanY } });
            return draw(wetFlowProgram, values);
        }

        // The buffer of the last draw (buffer 1, cleared, before any).
        int resultBuffer() const noexcept { return count % 2 == 1 ? 0 : 1; }

        void addTexelSize(SxProcessProgram::Values& values) const
        {
            // One texel of the tile's buffers, not of the whole image: a buffer 400 wide gives
            // 0.0025.
            values.floats.push_back({ "texelWidth", 1.0f / (float) buffers.width });
            values.floats.push_back({ "texelHeight", 1.0f / (float) buffers.height });
        }

    private:
        // The buffer that the coming draw does not write to. Sampling a texture while drawing into
        // it is undefined in GL.
        GLuint accumulation() const { return buffers.textures[count % 2 == 0 ? 1 : 0]; }

        bool draw(SxProcessProgram& program, const SxProcessProgram::Values& values)
        {
            buffers.bindForDrawing(count % 2);
            const bool drawn = program.draw(values, fullViewportPositions(), fullTextureCoordinates());
            // Counts a failed draw too; the callers give up the tile then, so its buffers are not
            // used further.
            ++count;
            return drawn;
        }

        // Held by reference, so the pair must outlive the drawer.
        SxFramebufferPair& buffers;
        GLuint regionTexture;
        GLuint tensorTexture;
        SxWetTensorPlacement placement;
        // Runs on across the colours of a tile. Its parity alone decides which buffer is written,
        // which is read and where the result lies.
        int count = 0;
    };

    bool paintWetColour(WetDrawer& drawer, uint32_t colour, int k, int colourCount, const WetSettings& settings)
    {
        // Darkness: 0 for a colour of brightness 1, and 1 for one of brightness 0.
        const float s = 1.0f - regionColourBrightness(colour);
        // A mask byte k is sampled as k / 255, so this is the value the shader finds in region k.
        const float colourId = (float) k / 255.0f;

        SxProcessProgram::Values fill;
        drawer.addTexelSize(fill);
        fill.floats.push_back({ "perceivedColor", s });
        fill.floats.push_back({ "colorID", colourId });
        fill.colours.push_back({ "fillColor", colourOf(colour, 1.0f) });
        if (! drawer.regionPass(wetFillProgram, fill))
            return false;

        SxProcessProgram::Values outline;
        drawer.addTexelSize(outline);
        // A smooth S-curve of the darkness, weighted by the outline setting, plus a small linear
        // part. With s = 0.5 and outlineDarkness = 1 it gives 0.8 x 0.25 x 2 + 0.2 x 0.5 = 0.5.
        outline.floats.push_back({ "perceivedColor", 0.8f * settings.outlineDarkness * s * s * (3.0f - 2.0f * s) + 0.2f * s });
        outline.floats.push_back({ "colorID", colourId });
        outline.colours.push_back({ "outlineColor", colourOf(colour, 0.7f) });
        if (! drawer.regionPass(wetOutlineProgram, outline))
            return false;

        const SxWetFlowSettings flow
            = wetFlowSettings(colourCount, s, settings.wetness, settings.spread, settings.extraWet, settings.n);
        // passes is a fraction, so 17.85 means 18 passes, j = 0 to 17. j starts again at 0 for
        // each colour while the drawer's count goes on, so the two need not have the same parity.
        for (int j = 0; (float) j < flow.passes; ++j)
        {
            SxProcessProgram::Values values;
            drawer.addTexelSize(values);
            values.floats.push_back({ "DOC_SCALE", flow.documentScale });
            values.floats.push_back({ "SIGMA", flow.sigma });
            values.floats.push_back({ "colorID", colourId });
            values.integers.push_back({ "filterPass", j });
            if (! drawer.flowPass(values))
                return false;
        }
        return true;
    }

    bool uploadRect(GPUImageRawDataInput& input, SxTileCutter& cutter, const SxImageRgbaBytes& image,
                    const SxRect& rect, bool whole)
    {
        // The whole image goes up straight from its own pixels, without a copy through the cutter,
        // and rect is ignored.
        if (whole)
            return input.replaceData(image.getPixels(), SxPoint((float) image.width, (float) image.height));
        SxPackedTile tile;
        return cutter.cut(image, rect, tile)
               && input.replaceData(tile.bytes, SxPoint((float) tile.width, (float) tile.height));
    }

    // What the tiles of one run share. The references must stay valid for the whole run. Each
    // image has its own cutter, so a region tile's bytes are not overwritten by the tensor cut and
    // each buffer keeps a size that suits its tiles.
    struct WetRun
    {
        const SxImageRgbaBytes& region;
        const SxImageRgbaBytes& tensors;
        const juce::Array<uint32_t>& palette;
        WetSettings settings;
        SxWatercolourTilePlan plan;
        SxWetTensorCut tensorCut;
        SxImageRgbaBytes& result;
        SxTileCutter regionCutter;
        SxTileCutter tensorCutter;
    };

    bool paintTile(WetRun& run, int column, int row)
    {
        const SxPoint size((float) run.region.width, (float) run.region.height);
        SxRect insets;
        const SxRect readRect = computeReadRect(size, run.plan.side, column, row, SxWatercolourTilePlan::margin, insets);
        const int w = (int) readRect.right - (int) readRect.left + 1;
        const int h = (int) readRect.bottom - (int) readRect.top + 1;

        // When a tile's share of a small tensor image is less than one pixel, no sensible piece
        // can be cut, so the whole tensor image is used.
        const bool wholeTensor = ! run.plan.tiled || run.tensorCut.side < 1;
        SxRect tensorInsets;
        // With a side below 1 the rectangle worked out here is not used; the 1 only keeps the side
        // passed on valid.
        const SxRect tensorRect
            = computeReadRect(SxPoint((float) run.tensors.width, (float) run.tensors.height),
                              std::max(run.tensorCut.side, 1), column, row, run.tensorCut.margin, tensorInsets);

        OwnedGpuNode<GPUImageRawDataInput> regionInput(new GPUImageRawDataInput());
        OwnedGpuNode<GPUImageRawDataInput> tensorInput(new GPUImageRawDataInput());
        if (! uploadRect(*regionInput, run.regionCutter, run.region, readRect, ! run.plan.tiled)
            || ! uploadRect(*tensorInput, run.tensorCutter, run.tensors, tensorRect, wholeTensor))
            return false;

        SxFramebufferPair buffers;
        if (! buffers.create(w, h))
            return false;
        // White is the blank sheet. The first draw reads buffer 1 as the paint so far, and with an
        // empty palette that buffer is the result, so the tile comes out white.
        buffers.clearBoth(1.0f, 1.0f, 1.0f, 1.0f);

        // The same choice as in the upload above. The placement must describe the texture that was
        // really uploaded, or the paint would follow directions from elsewhere in the image.
        const SxRect usedTensorRect = wholeTensor ? SxRect(0.0f, 0.0f, (float) run.tensors.width - 1.0f,
                                                           (float) run.tensors.height - 1.0f)
                                                  : tensorRect;
        WetDrawer drawer(buffers, regionInput->outputTexture, tensorInput->outputTexture,
                         placeTensorTile(run.region.width, run.region.height, run.tensors.width, run.tensors.height,
                                         readRect, usedTensorRect));
        const int colours = run.palette.size();
        // Region numbers start at 1, so colour k is palette entry k - 1 and ID 0 gets no paint.
        // The loop stops at 255, the largest number a mask byte holds, but the full palette size
        // still goes into the flow settings.
        for (int k = 1; k <= std::min(colours, 255); ++k)
            if (! paintWetColour(drawer, run.palette.getUnchecked(k - 1), k, colours, run.settings))
                return false;

        // Waits until the queued draws are done before the pixels are read.
        glFinish();
        std::vector<uint8_t> bytes;
        if (! buffers.read(drawer.resultBuffer(), w, h, bytes))
            return false;
        // Only the inner part is kept; paint near the tile's cut edges lacks its neighbours beyond
        // the margin.
        pasteTileInnerPart(run.result, bytes.data(), w * 4, readRect, insets);
        return true;
    }

    bool masksMatch(const SxImageRgbaBytes& destination, const SxImageAlphaByte& mask)
    {
        // An exact match is needed because makeRegionImage reads all three masks with the same row
        // and column counts.
        return mask.isValid() && mask.width == destination.width && mask.height == destination.height;
    }
}

SxWetFlowSettings wetFlowSettings(int colourCount, float darkness, float wetness, float spread, int extraWet, float n)
{
    SxWetFlowSettings flow;
    // Wetness 1 with extraWet 1 gives y = 1; any extraWet other than 1 adds nothing.
    flow.y = wetness * 0.5f + (extraWet == 1 ? 0.5f : 0.0f);
    // With y = 1 and spread = 1 this is 12 / 255 + 6 / 255 = 18 / 255. The last term remains when
    // both are 0.
    flow.sigma = (flow.y * 0.25f + 0.75f * spread) * 12.0f / 255.0f + 6.0f / 255.0f;
    flow.documentScale = (flow.y * 0.5f + 0.35f) * (2.0f - darkness) * n;
    // The palette shares one budget of passes, so more colours mean fewer passes each. With y = 1,
    // 10 colours get 25.5 x 0.7 = 17.85; with y = 0 a quarter of that, 4.4625. The test avoids a
    // division by zero.
    flow.passes = colourCount > 0 ? 255.0f / (float) colourCount * 0.7f * (flow.y * 0.75f + 0.25f) : 0.0f;
    return flow;
}

int wetFlowPassCount(float passes)
{
    int count = 0;
    // The same comparison as the loop in paintWetColour, so the count agrees with the passes
    // drawn: 17.85 gives 18, and 0 or less gives 0.
    while ((float) count < passes)
        ++count;
    return count;
}

SxWetDrawPlan planWetDraws(int colourCount, int flowPassesPerColour)
{
    SxWetDrawPlan plan;
    // The 2 stands for the fill and the outline. One colour with 5 flow passes makes 7 draws,
    // numbered 0 to 6, so the last goes into buffer 0.
    plan.draws = std::max(colourCount, 0) * (2 + std::max(flowPassesPerColour, 0));
    // Must agree with WetDrawer::resultBuffer; no draws at all gives buffer 1.
    plan.resultBuffer = plan.draws % 2 == 1 ? 0 : 1;
    return plan;
}

SxWetTensorPlacement placeTensorTile(int width, int height, int tensorWidth, int tensorHeight, const SxRect& readRect,
                                     const SxRect& tensorRect)
{
    // For an image 1000 long, a tensor image 500 long, a tile from 100 to 299 and a tensor piece
    // from 40 to 159, the ratio is 0.5, the origin (50 - 40) / 120 = 0.083 and the span 100 / 120
    // = 0.833. This makes up for tensor pieces whose edges were cut to whole pixels. The length
    // must not be 0.
    const auto axis = [](int length, int tensorLength, float first, float last, float tensorFirst, float tensorLast,
                         float& origin, float& span)
    {
        const double ratio = (double) tensorLength / (double) length;
        const double tileLength = (double) tensorLast - (double) tensorFirst + 1.0;
        origin = (float) (((double) first * ratio - (double) tensorFirst) / tileLength);
        span = (float) (((double) last - (double) first + 1.0) * ratio / tileLength);
    };
    SxWetTensorPlacement placement;
    axis(width, tensorWidth, readRect.left, readRect.right, tensorRect.left, tensorRect.right, placement.originX,
         placement.spanX);
    axis(height, tensorHeight, readRect.top, readRect.bottom, tensorRect.top, tensorRect.bottom, placement.originY,
         placement.spanY);
    return placement;
}

SxWetTensorCut planWetTensorCut(int width, int height, int tensorWidth, int tensorHeight, int side)
{
    SxWetTensorCut cut;
    // Guards the divisions below; the default cut has side 0, which paintTile takes as the whole
    // tensor image.
    if (width < 1 || height < 1)
        return cut;
    // The smaller ratio serves both axes. For an image 4000 x 4000, tensors 1000 x 1000 and side
    // 1000 it is 0.25, which gives a side of 250 and a margin of 37, cut down from 37.5.
    cut.ratio = std::min((float) tensorWidth / (float) width, (float) tensorHeight / (float) height);
    cut.side = (int) ((float) side * cut.ratio);
    cut.margin = (int) (cut.ratio * (float) SxWatercolourTilePlan::margin);
    return cut;
}

juce::String wetRegionsRefusal(const SxImageRgbaBytes& destination, const SxImageRgbaBytes& tensors,
                               const SxImageAlphaByte& toneMask, const SxImageAlphaByte& idMask,
                               const SxImageAlphaByte& edgeToneMask, float wetness, float spread, float outlineDarkness,
                               float scale)
{
    // Infinite wetness would give an infinite pass count, and the flow loop would have no end.
    const bool finite = std::isfinite(wetness) && std::isfinite(spread) && std::isfinite(outlineDarkness)
                        && std::isfinite(scale);
    const bool empty = destination.width <= 0 || destination.height <= 0;
    // An empty destination needs no fitting masks or tensors, but its numbers must still be
    // finite.
    const bool inputsFit = empty
                           || (destination.isValid() && tensors.isValid() && masksMatch(destination, toneMask)
                               && masksMatch(destination, idMask) && masksMatch(destination, edgeToneMask));
    if (finite && inputsFit)
        return {};
    return "wet paint refused: " + juce::String(destination.width) + " x " + juce::String(destination.height)
           + " destination, masks " + juce::String(toneMask.width) + " x " + juce::String(toneMask.height)
           + ", tensors " + juce::String(tensors.width) + " x " + juce::String(tensors.height) + ", wetness "
           + juce::String(wetness) + ", spread " + juce::String(spread) + ", outline " + juce::String(outlineDarkness)
           + ", scale " + juce::String(scale);
}

bool paintWetRegionsGpu(SxImageRgbaBytes& destination, const SxImageRgbaBytes& tensors,
                        const SxImageAlphaByte& toneMask, const SxImageAlphaByte& idMask,
                        const SxImageAlphaByte& edgeToneMask, juce::Array<uint32_t> palette, float wetness,
                        float spread, float outlineDarkness, int extraWet, float scale)
{
    const juce::String refusal = wetRegionsRefusal(destination, tensors, toneMask, idMask, edgeToneMask, wetness,
                                                   spread, outlineDarkness, scale);
    if (refusal.isNotEmpty())
    {
        logGpuFailure(refusal);
        return false;
    }
    if (destination.width <= 0 || destination.height <= 0)
        return true;

    // Stays in place until the function returns, so all the GL work below runs inside it.
    const GpuRenderScope gpu;
    if (! gpu.isActive())
        return false;

    const int limit = queryMaxTextureSize();
    SxWatercolourTilePlan plan;
    if (! planWatercolourTiles(destination.width, destination.height, limit, plan))
    {
        logGpuFailure("wet paint: no tile fits the texture limit " + juce::String(limit));
        return false;
    }
    // All three programs are obtained before the images are made, so one that does not build ends
    // the run before any tile is painted.
    if (wetFillProgram.obtain() == nullptr || wetOutlineProgram.obtain() == nullptr
        || wetFlowProgram.obtain() == nullptr)
        return false;
    const SxOwned<SxImageRgbaBytes> region = makeRegionImage(toneMask, idMask, edgeToneMask);
    const SxOwned<SxImageRgbaBytes> result(new SxImageRgbaBytes(destination.width, destination.height));
    if (region == nullptr || ! result->isValid())
        return false;

    // Taken from the whole image rather than the tile, so that all tiles flow at one scale: 2048 x
    // 1024 with scale 1 gives 2.
    const WetSettings settings { wetness, spread, outlineDarkness, extraWet,
                                 (float) std::max(destination.width, destination.height) / 1024.0f * scale };
    // The values follow the order of WetRun's fields, the last two being the empty cutters. The
    // tensor cut uses the plan's own side, so a column and row mean the same place in both images.
    WetRun run { *region, tensors, palette, settings, plan,
                 planWetTensorCut(destination.width, destination.height, tensors.width, tensors.height, plan.side),
                 *result, {}, {} };
    for (int column = 0; column < plan.columns; ++column)
        for (int row = 0; row < plan.rows; ++row)
            if (! paintTile(run, column, row))
            {
                logGpuFailure("wet paint failed at tile (" + juce::String(column) + ", " + juce::String(row) + ")");
                return false;
            }
    // Only reached when every tile has succeeded; an earlier return leaves the destination's
    // pixels untouched.
    destination.copyPixelsFrom(*result);
    return true;
}
