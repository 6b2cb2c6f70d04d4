/*
 * Smooths an image in several passes guided by a tensor image that may have another size. The plan
 * picks tile sides and margins so that an image tile and its matching tensor tile both fit the GL
 * texture limit. During the run, the tile runner calls the tile inputs for each cell; they cut the
 * tensor tile, upload it and tell the filter where both tiles lie. The tile inputs and the filter
 * must agree on texture unit 3.
 */
#include "gpu/ops/TensorGuidedOps.h"

#include "core/SxImageRgbaBytes.h"
#include "gpu/GPUImageMultiPassTextureSamplingFilter.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/ShaderTexts.h"
#include "gpu/filters/FilterTextures.h"
#include "gpu/filters/PeripheryShaderTexts.h"
#include "gpu/ops/GpuOpScope.h"
#include "gpu/ops/TileRunner.h"
#include "gpu/ops/TiledFilterChain.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace
{
    // Cuts and uploads each cell's tensor tile on unit 3 and tells the filter
    // where it and the image tile lie.
    class TensorTileInputs : public SxTileInputs
    {
    public:
        // Keeps references, so the plan, the tensor image and the filter must outlive this object.
        TensorTileInputs(const SxTensorGuidedPlan& p, const SxImageRgbaBytes& tensor, GPUImageFilter& f)
            : plan(p), tensorImage(tensor), filter(f)
        {
        }
        // Covers a run that ends after prepareTile without reaching finishTile.
        ~TensorTileInputs() override { finishTile(); }

        bool prepareTile(const SxTileStep& step) override
        {
            const SxRect rect
                = tensorTileRect(plan, tensorImage.width, tensorImage.height, step.column, step.row, step.readRect);
            SxPackedTile tile;
            if (! cutter.cut(tensorImage, rect, tile))
                return false;
            texture = uploadRasterTexture(GL_TEXTURE3, tile.bytes, tile.width, tile.height);
            // Goes back to unit 0, so that later texture binds do not replace the tensor tile on
            // unit 3.
            glActiveTexture(GL_TEXTURE0);
            // The origins and the tensor tile size change from cell to cell, so they are set here;
            // the values that hold for the whole run are set once in applyTensorGuidedPassesGpu.
            filter.setSize(SxPoint(step.readRect.left, step.readRect.top), "tileOrigin");
            filter.setSize(SxPoint(rect.left, rect.top), "tensorOrigin");
            filter.setFloat((float) tile.width, "tensorWidth");
            filter.setFloat((float) tile.height, "tensorHeight");
            return texture != 0;
        }

        void finishTile() override { deleteFilterTexture(texture); }

    private:
        const SxTensorGuidedPlan& plan;
        const SxImageRgbaBytes& tensorImage;
        GPUImageFilter& filter;
        SxTileCutter cutter;
        GLuint texture = 0;
    };
}

bool planTensorGuidedPasses(int width, int height, int tensorWidth, int tensorHeight, float length, float scale,
                            uint32_t passes, int glTextureLimit, SxTensorGuidedPlan& plan)
{
    // The pass count is later cast to int, hence its upper bound.
    if (! std::isfinite(length) || ! std::isfinite(scale) || scale < 0.0f || width < 1 || height < 1
        || tensorWidth < 1 || tensorHeight < 1 || passes > (uint32_t) INT_MAX)
        return false;
    // Whole steps, at least one: a length of 7.8 gives 7, and 0.4 or a negative length gives 1.
    const double steps = std::max(std::trunc((double) length), 1.0);
    if (steps > glTextureLimit)
        return false;

    SxTensorGuidedPlan made;
    // The smaller ratio keeps the scaled image inside the tensor image on both axes: 1000 x 800
    // with a 500 x 200 tensor image gives min(0.5, 0.25) = 0.25.
    made.tensorScale = std::min((float) tensorWidth / (float) width, (float) tensorHeight / (float) height);
    // Reach adds up over the passes, and 0 passes count as one. Length 10, scale 1.5 and 2 passes
    // give 2 x (15 + 1) = 32, which becomes the margin unless the image's longer side is smaller.
    const double reach = (double) std::max(passes, 1u) * (steps * scale + 1.0);
    const double longest = std::max(width, height);
    made.margin = (int) std::min(std::max(std::trunc((double) length * scale), std::ceil(reach)), longest);
    // The image margin carried over to tensor pixels, plus one for rounding: margin 32 at scale
    // 0.5 gives 16 + 1 = 17.
    made.tensorMargin = (int) std::max(std::trunc((double) length * scale * made.tensorScale),
                                       std::ceil(made.margin * (double) made.tensorScale) + 1.0);

    // Both tiles with their margins fit the limit.
    int side = computeTileSide(glTextureLimit, maxTileSide, made.margin);
    // Matters when the tensor image is larger than the image. With tensorScale 2, tensor margin 53
    // and a limit of 4096, side 2000 needs 4000 + 106 + 4 = 4110, so the side drops to 1993, which
    // needs exactly 4096.
    while (side >= 1 && (long long) std::max(1, (int) (side * made.tensorScale)) + 2LL * made.tensorMargin
                            + 4 > glTextureLimit)
        --side;
    // The plan is filled in even when no side fits, then with side 0 and a false result; the
    // refusals at the top leave it untouched.
    made.side = std::max(side, 0);
    made.tensorSide = std::max(1, (int) (made.side * made.tensorScale));
    plan = made;
    return made.side >= 1;
}

SxRect tensorTileRect(const SxTensorGuidedPlan& plan, int tensorWidth, int tensorHeight, int column, int row,
                      const SxRect& imageReadRect)
{
    SxRect insets;
    SxRect rect = computeReadRect(SxPoint((float) tensorWidth, (float) tensorHeight), plan.tensorSide, column, row,
                                  plan.tensorMargin, insets);
    const double e = plan.tensorScale;
    // The rectangle can grow but not shrink, and stays inside the tensor image. Right and bottom
    // name the last pixel, hence the + 1 before scaling: an image tile reading 100 to 299 at scale
    // 0.5 needs at least 49 to 151.
    rect.left = (float) std::max(0.0, std::min((double) rect.left, std::floor(imageReadRect.left * e) - 1.0));
    rect.top = (float) std::max(0.0, std::min((double) rect.top, std::floor(imageReadRect.top * e) - 1.0));
    rect.right = (float) std::min((double) tensorWidth - 1.0,
                                  std::max((double) rect.right, std::ceil((imageReadRect.right + 1.0) * e) + 1.0));
    rect.bottom = (float) std::min((double) tensorHeight - 1.0,
                                   std::max((double) rect.bottom, std::ceil((imageReadRect.bottom + 1.0) * e) + 1.0));
    return rect;
}

juce::String tensorGuidedPassesRefusal(const SxImageRgbaBytes& image, const SxImageRgbaBytes& tensorImage, float length,
                                       float sigma, float scale, float seed, uint32_t passes)
{
    // An image of size 0 is accepted even without a valid tensor image, since there is nothing to
    // draw.
    if (std::isfinite(sigma) && std::isfinite(seed) && std::isfinite(length) && std::isfinite(scale) && scale >= 0.0f
        && passes <= (uint32_t) INT_MAX && (image.width <= 0 || image.height <= 0 || tensorImage.isValid()))
        return {};
    return "tensor-guided passes refused: length " + juce::String(length) + ", sigma " + juce::String(sigma)
           + ", scale " + juce::String(scale) + ", seed " + juce::String(seed)
           + (tensorImage.isValid() ? "" : ", no tensor image");
}

bool applyTensorGuidedPassesGpu(SxImageRgbaBytes& image, const SxImageRgbaBytes& tensorImage, float length,
                                float sigma, float scale, float seed, uint32_t passes)
{
    return runGpuImageOperation(
        image, tensorGuidedPassesRefusal(image, tensorImage, length, sigma, scale, seed, passes),
        [&]
        {
            // Planning needs the GL texture limit, so it happens here and not among the refusals.
            SxTensorGuidedPlan plan;
            if (! planTensorGuidedPasses(image.width, image.height, tensorImage.width, tensorImage.height, length,
                                         scale, passes, queryMaxTextureSize(), plan))
            {
                logGpuFailure("tensor-guided passes: nothing fits the GL texture limit");
                return false;
            }
            OwnedGpuNode<GPUImageMultiPassTextureSamplingFilter> filter(new GPUImageMultiPassTextureSamplingFilter());
            filter->useProgramCache = true;
            filter->checkCachedSource = true;
            filter->name = "tensorGuided";
            // The fragment text is made for this length, so length is not set as a uniform below.
            if (! filter->initWithTextsAndPasses(defaultVertexShaderText, tensorGuidedFragmentText(length),
                                                 (int) passes))
                return false;
            // The unit on which TensorTileInputs uploads its tile; the two must change together.
            filter->setInteger(3, "tensors");
            // Seed 0 reaches the shader as 1.
            filter->setFloat(seed + 1.0f, "seed");
            filter->setFloat(sigma, "SIGMA");
            filter->setFloat(scale, "Scale");
            filter->setFloat(plan.tensorScale, "tensorScale");
            // Declared after the plan and the filter, so it is destroyed before them and its
            // references stay valid.
            TensorTileInputs tensors(plan, tensorImage, *filter);
            // The image is both source and destination, and the single filter is both ends of the
            // chain.
            return runTiledChain(image, image, filter.get(), filter.get(), plan.side, plan.margin, &tensors);
        },
        GpuImageNeeds::pixels);
}
