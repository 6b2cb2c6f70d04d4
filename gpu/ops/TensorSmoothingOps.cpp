/*
 * Smooths an RGBA image in place along a tensor field by cutting image and field into matching
 * tiles and sending each pair through a GPU filter. The operations at the end pack their arguments
 * into one settings record, check them through a refusal text and end in smoothTile, the
 * whole-image ones by way of smoothAllTiles, which plans the grid and keeps a copy for reading and
 * rollback. planTensorSmoothing derives both grids from one side, so a tile index means the same
 * region in image and field. Pixels are pasted after a tile's GPU steps have succeeded. The
 * rotating whole-image form switches to the CPU below a texture limit.
 */
#include "gpu/ops/TensorSmoothingOps.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxImageRgbaFloat.h"
#include "core/SxUtilities.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/GPUImageRawDataInput.h"
#include "gpu/filters/GPUImageAnisotropic.h"
#include "gpu/ops/GpuOpScope.h"
#include "gpu/ops/TileRunner.h"
#include "gpu/ops/TiledFilterChain.h"
#include "imaging/blur/SxAnisotropicSmoothing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

using cimg_library::CImg;

namespace
{
    // One axis of the tensor's read rectangle: the image grid scaled by the ratio.
    void tensorAxis(int length, int tensorSide, int index, int margin, float& first, float& last)
    {
        // A square of length x length stands in for one axis, so row 0 is passed and just the left
        // and right edges are used. The scaled side was truncated and can be 0, as for a field 1
        // pixel wide under an image of three columns, hence the floor of 1.
        SxRect insets;
        const SxPoint size((float) length, (float) length);
        const SxRect read = computeReadRect(size, std::max(tensorSide, 1), index, 0, margin, insets);
        // Keeps first on the field and last at or after it, so the caller's last - first + 1 is at
        // least 1. For length 1, a left edge of 2 becomes 0.
        first = std::min(read.left, (float) (length - 1));
        last = std::max(first, read.right);
    }

    // Copies the inner part of a read-back tile into the image, colour only.
    void pasteColourOfInnerPart(SxImageRgbaBytes& image, const uint8_t* bytes, int rowStride, const SxRect& readRect,
                                const SxRect& insets)
    {
        // Edges are inclusive pixel indices in the image, and the insets take the margins off
        // again. A read rectangle from 1900 to 4095 with insets 100 and 0 pastes columns 2000 to
        // 4095.
        const int left = (int) (readRect.left + insets.left), top = (int) (readRect.top + insets.top);
        const int right = (int) (readRect.right - insets.right), bottom = (int) (readRect.bottom - insets.bottom);
        for (int y = top; y <= bottom; ++y)
        {
            // The read-back starts at the corner of the read rectangle, not of the image, so both
            // indices are taken relative to it. Rows advance by the stride readPixels reported,
            // which need not be the width times 4.
            const uint8_t* from = bytes + (size_t) (y - (int) readRect.top) * (size_t) rowStride
                                  + (size_t) (left - (int) readRect.left) * 4;
            uint8_t* to = image.getRow(y) + (size_t) left * 4;
            // Byte 0 is alpha and is skipped: in the tile it may carry the mask's strength, while
            // the image has to keep its own value.
            for (int x = left; x <= right; ++x, from += 4, to += 4)
                std::memcpy(to + 1, from + 1, 3);
        }
    }

    // Smooths tile (column, row) of source into target. Nothing is pasted
    // unless every GPU step succeeded.
    bool smoothTile(const SxStreamlineSettings& settings, const SxTensorSmoothingPlan& plan,
                    const SxImageRgbaFloat& tensorImage, const SxImageAlphaByte* mask, const SxImageRgbaBytes& source,
                    SxImageRgbaBytes& target, int column, int row, bool severalTiles)
    {
        const SxPoint size((float) source.width, (float) source.height);
        SxRect insets;
        const SxRect readRect = computeReadRect(size, plan.side, column, row, plan.imageMargin, insets);
        // Both edges belong to the rectangle, hence the + 1: left 100 and right 199 make 100
        // columns.
        const int w = (int) readRect.right - (int) readRect.left + 1;
        const int h = (int) readRect.bottom - (int) readRect.top + 1;

        // The source tile, the mask (0 where it does not reach) in its alpha.
        const SxOwned<SxImageRgbaBytes> tile(new SxImageRgbaBytes(w, h));
        if (! tile->isValid())
            return false;
        // The tile is a separate buffer, filled before anything is pasted. This is what lets
        // source and target be the same image.
        tile->blitRect(source, readRect, SxPoint(0.0f, 0.0f));
        if (mask != nullptr)
        {
            SxImageAlphaByte maskTile(w, h);
            if (! maskTile.isValid())
                return false;
            std::memset(maskTile.pixels, 0, (size_t) w * (size_t) h);
            // The mask may be smaller than the image. With a mask 100 wide, a tile reading columns
            // 50 to 149 gets strengths for its first 50 columns and 0 for the rest. A tile
            // starting at 150 ends up with from.right = 99, left of from.left, so the copy is
            // skipped and its strengths stay 0.
            SxRect from(readRect.left, readRect.top, std::min(readRect.right, (float) (mask->width - 1)),
                        std::min(readRect.bottom, (float) (mask->height - 1)));
            if (from.left <= from.right && from.top <= from.bottom)
                maskTile.copyRectFrom(*mask, from, SxPoint(0.0f, 0.0f));
            for (int y = 0; y < h; ++y)
            {
                uint8_t* pixel = tile->getRow(y);
                const uint8_t* strength = maskTile.getRowPointer(y);
                for (int x = 0; x < w; ++x)
                    pixel[(size_t) x * 4] = strength[x];
            }
        }

        // A single tile takes the whole field. With several, each axis is cut with its own side
        // and margin, because the field may be scaled differently in x and y.
        SxRect tensorRect(0.0f, 0.0f, (float) (tensorImage.width - 1), (float) (tensorImage.height - 1));
        if (severalTiles)
        {
            tensorAxis(tensorImage.width, plan.tensorSideX, column, plan.tensorMarginX, tensorRect.left,
                       tensorRect.right);
            tensorAxis(tensorImage.height, plan.tensorSideY, row, plan.tensorMarginY, tensorRect.top,
                       tensorRect.bottom);
        }
        const SxOwned<SxImageRgbaFloat> tensorTile(new SxImageRgbaFloat((int) tensorRect.right - (int) tensorRect.left + 1,
                                                                      (int) tensorRect.bottom - (int) tensorRect.top + 1));
        if (! tensorTile->isValid())
            return false;
        tensorTile->copyRectFrom(tensorImage, tensorRect, SxPoint(0.0f, 0.0f));

        // Declared after tile and tensorTile, so the nodes are destroyed before the buffers whose
        // pixels they were given.
        OwnedGpuNode<GPUImageRawDataInput> input(new GPUImageRawDataInput());
        OwnedGpuNode<GPUImageFilter> filter;
        if (settings.form == SxStreamlineForm::rotating)
        {
            auto* rotating = new GPUImageAnisotropic();
            // The node is owned before initWithTensor can fail, so the early return releases it.
            filter.reset(rotating);
            if (! rotating->initWithTensor(tensorTile.get(), settings.amplitude, settings.spatialStep,
                                           settings.angleStep, settings.gaussPrecision))
                return false;
            rotating->setSourcePixels(tile->getPixels(), w, h);
        }
        else
        {
            // The argument order differs between the forms: gaussPrecision comes before startAngle
            // here, but after angleStep in the rotating form. All are plain numbers, so a swap
            // would compile unnoticed.
            auto* single = new GPUImageAnisotropicSinglePass();
            filter.reset(single);
            if (! single->initWithTensor(tensorTile.get(), settings.amplitude, settings.spatialStep,
                                         settings.gaussPrecision, settings.startAngle))
                return false;
        }

        // The rotating filter's first pass replaces what its input holds, so
        // the tile itself serves as the input that sets the size.
        if (! input->replaceData(tile->getPixels(), SxPoint((float) w, (float) h)))
            return false;
        // The order matters: the filter must be linked before the frame is pushed, and the frame
        // pushed before the read-back, or there is no drawn result to read.
        input->addTarget(filter.get());
        if (! input->pushFrame())
            return false;

        int rowStride = 0;
        const uint8_t* bytes = filter->readPixels(rowStride);
        if (bytes == nullptr)
            return false;
        pasteColourOfInnerPart(target, bytes, rowStride, readRect, insets);
        // The paste still reads bytes, so the read-back is released after it.
        filter->freeReadPixels();
        return true;
    }

    // Turns the field into a float image, first building a field from the image's mask when the
    // caller gave none. built owns just the field made here and frees it on return; the caller's
    // field is left alone, and the result holds its own copy of the values. Null when there is no
    // field or makeTensorImage refuses it.
    SxOwned<SxImageRgbaFloat> tensorImageFor(const SxImageRgbaBytes& image, const CImg<float>* tensorField)
    {
        std::unique_ptr<CImg<float>> built;
        if (tensorField == nullptr)
        {
            built.reset(makeDiffusionTensorsFromMask(SxImageAlphaByte(image)));
            tensorField = built.get();
        }
        return SxOwned<SxImageRgbaFloat>(tensorField != nullptr ? makeTensorImage(*tensorField) : nullptr);
    }

    // Every tile of the image, each cut from one unchanged copy when there
    // are several; on failure the image is put back.
    bool smoothAllTiles(SxImageRgbaBytes& image, const SxStreamlineSettings& settings,
                        const CImg<float>* tensorField, const SxImageAlphaByte* mask, const char* what)
    {
        // Stays alive until the function returns, so the nodes smoothTile makes are created, used
        // and destroyed within it.
        const GpuRenderScope gpu;
        if (! gpu.isActive())
            return false;

        const SxOwned<SxImageRgbaFloat> tensorImage = tensorImageFor(image, tensorField);
        if (tensorImage == nullptr)
        {
            logGpuFailure(juce::String(what) + ": no tensor field (fewer than three channels, or no memory)");
            return false;
        }
        const int limit = queryMaxTextureSize();
        SxTensorSmoothingPlan plan;
        if (! planTensorSmoothing(image.width, image.height, tensorImage->width, tensorImage->height,
                                  tensorSmoothingTileSide(limit, getCachedCpuCount()), limit, plan))
        {
            logGpuFailure(juce::String(what) + ": no tile fits the texture limit " + juce::String(limit));
            return false;
        }

        const SxTileCounts counts = computeTileCounts(SxPoint((float) image.width, (float) image.height), plan.side);
        const bool severalTiles = counts.total() > 1;
        // The margin of a later tile overlaps pixels that earlier tiles have already pasted, so
        // several tiles read from the copy. A single tile is cut out before its paste and needs
        // none.
        SxOwned<SxImageRgbaBytes> copy(severalTiles ? image.clone() : nullptr);
        if (severalTiles && (copy == nullptr || ! copy->isValid()))
        {
            logGpuFailure(juce::String(what) + ": no memory for a copy of the image");
            return false;
        }
        const SxImageRgbaBytes& source = severalTiles ? *copy : image;

        for (int column = 0; column < counts.columns; ++column)
            for (int row = 0; row < counts.rows; ++row)
                if (! smoothTile(settings, plan, *tensorImage, mask, source, image, column, row, severalTiles))
                {
                    logGpuFailure(juce::String(what) + " failed at tile (" + juce::String(column) + ", "
                                  + juce::String(row) + ")");
                    // The failing tile pasted nothing, but the ones before it did. With one tile
                    // the image is still untouched and there is no copy to restore from.
                    if (severalTiles)
                        image.copyPixelsFrom(*copy);
                    return false;
                }
        return true;
    }

    // The CPU form, which refuses what it refuses itself: the field at the
    // image's size, no mask.
    bool smoothOnCpu(SxImageRgbaBytes& image, const SxStreamlineSettings& s, const CImg<float>* tensorField)
    {
        // A failed allocation throws std::bad_alloc, which is a std::exception, and so becomes an
        // ordinary false for the caller.
        try
        {
            std::unique_ptr<CImg<float>> resized;
            if (tensorField != nullptr && (tensorField->width() != image.width || tensorField->height() != image.height))
            {
                // The caller's field is const, so a copy is resized. CImg reads a size of -100 as
                // 100 percent, which keeps depth and channel count, and interpolation 1 is nearest
                // neighbour.
                resized = std::make_unique<CImg<float>>(*tensorField);
                resized->resize(image.width, image.height, -100, -100, 1);
                tensorField = resized.get();
            }
            return smoothAnisotropic(image, s.amplitude, s.spatialStep, s.angleStep, s.gaussPrecision, tensorField,
                                     nullptr);
        }
        catch (const std::exception&)
        {
            logGpuFailure("CPU tensor smoothing: no memory for the resized field");
            return false;
        }
    }

    int currentTextureLimit()
    {
        // The hold ends with this function; the tile run opens its own GpuRenderScope later. A
        // result of 0 means the context was not acquired, which the caller treats as failure.
        const SharedContextHold context;
        return context.acquired ? queryMaxTextureSize() : 0;
    }
}

int tensorSmoothingTileSide(int glTextureLimit, int cpuCount)
{
    // The 1000 is not compared with the limit here. planTensorSmoothing does that through
    // fitTileSideToLimit, so a limit of 800 still brings the side down.
    return cpuCount < 2 ? 1000 : std::min(maxTileSide, glTextureLimit);
}

bool planTensorSmoothing(int imageWidth, int imageHeight, int tensorWidth, int tensorHeight, int wantedSide,
                         int glTextureLimit, SxTensorSmoothingPlan& plan)
{
    if (imageWidth < 1 || imageHeight < 1 || tensorWidth < 1 || tensorHeight < 1 || wantedSide < 1
        || glTextureLimit < 1)
        return false;

    // Sizes refused above leave plan untouched. A refusal further down leaves margins and scales
    // filled in, but side at 0.
    plan = {};
    // For a 4096 x 2048 image with a 1024 x 512 field, the longer side gives a pixelScale of 4 and
    // an imageMargin of 100 on both axes. Both tensor scales are 0.25, and both tensor margins
    // 0.25 x 25 x 4 = 25.
    const double pixelScale = (double) std::max(imageWidth, imageHeight) / 1024.0;
    plan.imageMargin = (int) (25.0 * pixelScale);
    plan.tensorScaleX = (float) ((double) tensorWidth / (double) imageWidth);
    plan.tensorScaleY = (float) ((double) tensorHeight / (double) imageHeight);
    plan.tensorMarginX = (int) ((double) plan.tensorScaleX * 25.0 * pixelScale);
    plan.tensorMarginY = (int) ((double) plan.tensorScaleY * 25.0 * pixelScale);

    int side = fitTileSideToLimit(wantedSide, glTextureLimit, plan.imageMargin);
    const auto tensorFits = [&](int s)
    {
        const long long x = (long long) ((double) s * plan.tensorScaleX) + 2LL * plan.tensorMarginX;
        const long long y = (long long) ((double) s * plan.tensorScaleY) + 2LL * plan.tensorMarginY;
        return x <= glTextureLimit && y <= glTextureLimit;
    };
    // A field finer than the image can exceed the limit although the image tile fits. For a 1000 x
    // 1000 image, a 2000 x 2000 field and a limit of 2048, the margins are 24 and 48, and side
    // falls from 2000 to 976, where 2 x 976 + 96 = 2048. The extent never grows as s falls, so the
    // first fit is the largest side. Margins that are too large by themselves run it down to 0.
    while (side >= 1 && ! tensorFits(side))
        --side;
    if (side < 1)
        return false;

    plan.side = side;
    plan.tensorSideX = (int) ((double) side * plan.tensorScaleX);
    plan.tensorSideY = (int) ((double) side * plan.tensorScaleY);
    return true;
}

SxImageRgbaFloat* makeTensorImage(const CImg<float>& tensorField)
{
    if (tensorField.spectrum() < 3 || tensorField.width() <= 0 || tensorField.height() <= 0)
        return nullptr;
    // Owned here until release() hands the buffer to the caller, so the refusal below frees it.
    SxOwned<SxImageRgbaFloat> image(new SxImageRgbaFloat(tensorField.width(), tensorField.height()));
    if (! image->isValid())
        return nullptr;
    for (int y = 0; y < image->height; ++y)
    {
        float* to = image->getRow(y);
        for (int x = 0; x < image->width; ++x, to += 4)
        {
            to[0] = 0.0f;
            to[1] = tensorField(x, y, 0, 0);
            to[2] = tensorField(x, y, 0, 1);
            to[3] = tensorField(x, y, 0, 2);
        }
    }
    return image.release();
}

juce::String singlePassTensorSmoothingRefusal(float amplitude, float spatialStep, float gaussPrecision,
                                              const CImg<float>* tensorField, float startAngle)
{
    // The angle step is a filler of 0: this form runs at one angle, startAngle, and smoothTile
    // does not pass angleStep to its filter.
    const SxStreamlineSettings settings { SxStreamlineForm::singlePass, amplitude, spatialStep, 0.0f, gaussPrecision,
                                        startAngle };
    if (isTakenStreamlineSetting(settings) && isTakenTensorField(tensorField))
        return {};
    return describeStreamlineRefusal("single-pass tensor smoothing", settings);
}

juce::String tensorSmoothingTileRefusal(const SxImageRgbaBytes& image, float amplitude, float spatialStep,
                                        float angleStep, float gaussPrecision, const SxImageRgbaFloat& tensorImage,
                                        const SxImageAlphaByte* mask, const int* column, const int* row, int side)
{
    const SxStreamlineSettings settings { SxStreamlineForm::rotating, amplitude, spatialStep, angleStep, gaussPrecision, 0.0f };
    // The side is not checked yet, so it is raised to 1 for the count; inGrid tests the real
    // value.
    const SxTileCounts counts = computeTileCounts(SxPoint((float) image.width, (float) image.height), std::max(side, 1));
    // The null tests come first because && stops there, before *column and *row are read. In a
    // grid of 3 columns, column 2 is the last one taken.
    const bool inGrid = column != nullptr && row != nullptr && side >= 1 && *column >= 0 && *row >= 0
                        && *column < counts.columns && *row < counts.rows;
    // An image of width or height 0 passes with any tile indices, even null ones, but its
    // settings, tensor image and mask are still checked.
    if (isTakenStreamlineSetting(settings) && tensorImage.isValid() && mask != nullptr && mask->isValid()
        && (inGrid || image.width <= 0 || image.height <= 0))
        return {};
    return describeStreamlineRefusal("tensor smoothing tile", settings) + (mask == nullptr ? ", no mask" : "")
           + (inGrid ? "" : ", tile outside the grid");
}

bool smoothAnisotropicTensorGpu(SxImageRgbaBytes& image, float amplitude, float spatialStep, float angleStep,
                                float gaussPrecision, const CImg<float>* tensorField, const SxImageAlphaByte* mask)
{
    const SxStreamlineSettings settings { SxStreamlineForm::rotating, amplitude, spatialStep, angleStep, gaussPrecision, 0.0f };
    const juce::String refusal = tensorSmoothingRefusal(amplitude, spatialStep, angleStep, gaussPrecision, tensorField);
    // Tested before the shortcuts below, so refused settings give false even for an empty image or
    // amplitude 0.
    if (refusal.isNotEmpty())
    {
        logGpuFailure(refusal);
        return false;
    }
    if (image.width <= 0 || image.height <= 0 || amplitude == 0.0f)
        return true;
    if (! image.isValid())
        return false;

    // JUCE's critical section is re-entrant, so a caller that already holds the lock on this
    // thread gets through.
    const juce::ScopedLock lock(gpuRenderLock);
    const int limit = currentTextureLimit();
    if (limit <= 0)
        return false;
    if (limit < tensorSmoothingGpuLimit)
        return smoothOnCpu(image, settings, tensorField);
    return smoothAllTiles(image, settings, tensorField, mask, "tensor smoothing");
}

bool smoothAnisotropicSinglePassGpu(SxImageRgbaBytes& image, float amplitude, float spatialStep,
                                    float gaussPrecision, const CImg<float>* tensorField, const SxImageAlphaByte* mask,
                                    float startAngle)
{
    const SxStreamlineSettings settings { SxStreamlineForm::singlePass, amplitude, spatialStep, 0.0f, gaussPrecision,
                                        startAngle };
    // The lambda captures arguments and locals by reference, so it must not be kept beyond this
    // call. Unlike the rotating form, there is no switch to smoothOnCpu here.
    return runGpuImageOperation(
        image, singlePassTensorSmoothingRefusal(amplitude, spatialStep, gaussPrecision, tensorField, startAngle),
        [&] { return smoothAllTiles(image, settings, tensorField, mask, "single-pass tensor smoothing"); },
        GpuImageNeeds::pixels);
}

bool smoothAnisotropicTileGpu(SxImageRgbaBytes& image, float amplitude, float spatialStep, float angleStep,
                              float gaussPrecision, const SxImageRgbaFloat& tensorImage, const SxImageAlphaByte* mask,
                              const int* column, const int* row, int side)
{
    const SxStreamlineSettings settings { SxStreamlineForm::rotating, amplitude, spatialStep, angleStep, gaussPrecision, 0.0f };
    const SxTileCounts counts = computeTileCounts(SxPoint((float) image.width, (float) image.height), std::max(side, 1));
    return runGpuImageOperation(
        image,
        tensorSmoothingTileRefusal(image, amplitude, spatialStep, angleStep, gaussPrecision, tensorImage, mask, column,
                                   row, side),
        [&]
        {
            // Uses the same planning as the whole-image run, but with the caller's side. With a
            // margin of 100 and a limit of 2048, a side of 1900 is planned as 1848; column 1 would
            // then start at 1848 instead of 1900, so the tile is refused.
            SxTensorSmoothingPlan plan;
            if (! planTensorSmoothing(image.width, image.height, tensorImage.width, tensorImage.height, side,
                                      queryMaxTextureSize(), plan))
            {
                logGpuFailure("tensor smoothing tile: no tile fits the texture limit");
                return false;
            }
            // The caller chose the grid: a side the limit shrank would move it.
            if (plan.side != side)
            {
                logGpuFailure("tensor smoothing tile: side " + juce::String(side) + " and its margins exceed the limit");
                return false;
            }
            // The indices can be dereferenced here: null ones get past the refusal check just for
            // an empty image, and planTensorSmoothing has already returned false for that.
            return smoothTile(settings, plan, tensorImage, mask, image, image, *column, *row, counts.total() > 1);
        },
        GpuImageNeeds::pixels);
}
