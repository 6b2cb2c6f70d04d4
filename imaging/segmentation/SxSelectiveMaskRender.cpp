/*
 * Turns brush strokes or random grey levels into a selection mask by running OpenCV's GrabCut at
 * half size, then traces the mask into curves and tints an overlay with it. Seeds gather in a
 * full-size byte mask, with a coloured preview stamped beside it; renderMask segments from them,
 * and only while seedsPresent is set. The GrabCut models survive between runs until forgetModels
 * is called, so later runs refine the earlier fit. A source must be set before seeds can be made.
 * Finished pictures are swapped into their slots under a spin lock, which the image getters also
 * take.
 */
#include "SxSelectiveMaskRender.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageBridges.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxRandom.h"
#include "imaging/segmentation/detail/SxMaskMatrices.h"
#include "imaging/strokes/SelectMaskData.h"
#include "imaging/strokes/SxBrush.h"
#include "imaging/strokes/SxBrushDabs.h"
#include "imaging/strokes/SxDabPlacement.h"
#include "imaging/strokes/SxMaskTracing.h"
#include "imaging/tone/SxLevels.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <new>

namespace selectiveMaskRenderDetail
{
    // Stamp bytes at or below this leave the seed pixel alone.
    constexpr uint8_t seedStampThreshold = 24;
    // Every traced pixel of at least this value counts as inside.
    constexpr int traceLow = 25;
    // One above the largest byte value, so the upper bound shuts out no pixel.
    constexpr int traceHigh = 256;
    constexpr int traceTurdSize = 0;
    // The model length cv::grabCut requires: 5 mixture components, each with 1 weight, 3 means and
    // 9 covariance values, make 5 x 13 = 65.
    constexpr int modelColumns = 65;
    constexpr float randomLevelRange = 0.65f * 255.0f;
    constexpr int randomLevelWidth = 45;

    template <typename Raster>
    bool hasRasterSize(const Raster* raster, int width, int height) noexcept
    {
        return raster != nullptr && raster->isValid() && raster->width == width && raster->height == height;
    }

    // Matrix headers over a raster's own pixels (four bytes A, R, G, B, or one).
    cv::Mat matrixOverPixels(const SxImageRgbaBytes& image)
    {
        // The header borrows the pixels without copying, so it must not outlive the image. No row
        // step is passed, so OpenCV takes the rows as tightly packed.
        return cv::Mat(image.height, image.width, CV_8UC4, image.pixels);
    }

    cv::Mat matrixOverPixels(const SxImageAlphaByte& mask)
    {
        return cv::Mat(mask.height, mask.width, CV_8UC1, mask.pixels);
    }

    // Resamples the whole source into the whole destination with OpenCV's
    // pool: INTER_AREA averages boxes, INTER_LINEAR is bilinear.
    template <typename Raster>
    void resampleWholeInto(const Raster& source, Raster& destination, int interpolation)
    {
        cv::Mat into = matrixOverPixels(destination);
        cv::resize(matrixOverPixels(source), into, into.size(), 0.0, 0.0, interpolation);
        // cv::resize allocates a new buffer if the size or type differs, and the result would then
        // miss the raster. The assertion turns that into a cv::Exception.
        CV_Assert(into.data == destination.pixels);
    }

    template <typename Raster>
    SxOwned<Raster> newZeroRaster(int width, int height)
    {
        SxOwned<Raster> raster(new (std::nothrow) Raster(width, height));
        // An object without usable pixels becomes null too, so callers need only test the pointer.
        if (raster != nullptr && ! raster->isValid())
            raster.reset();
        return raster;
    }
}

using namespace selectiveMaskRenderDetail;

// Writes value outright instead of blending it, so a soft stamp still leaves a hard-edged seed and
// the latest dab wins where dabs overlap.
void stampSeedDab(SxImageAlphaByte& seedMask, const SxPoint& point, uint8_t value, SxBrush& brush) noexcept
{
    if (! seedMask.isValid() || ! point.isFinite())
        return;
    const SxImageAlphaByte* stamp = brush.getStamp(1.0f);
    if (stamp == nullptr || ! stamp->isValid())
        return;

    const SxDabSpan span = placeDabSpan(seedMask.width, seedMask.height, nullptr, point, stamp->width, stamp->height);
    for (long long row = span.firstRow; row <= span.lastRow; ++row)
    {
        // The span's top and left are the stamp's origin in mask coordinates: with top = -3, mask
        // row 0 reads stamp row 3.
        const uint8_t* s = stamp->getRowPointer((int) (row - span.top));
        uint8_t* d = seedMask.getRowPointer((int) row);
        for (long long column = span.firstColumn; column <= span.lastColumn; ++column)
            if (s[column - span.left] > seedStampThreshold)
                d[column] = value;
    }
}

// The matrices GrabCut keeps between runs, at the half size of their first run.
struct SxSelectiveMaskRender::GrabCutState
{
    cv::Mat labels;
    cv::Mat colour;
    cv::Mat backgroundModel;
    cv::Mat foregroundModel;

    void create(int width, int height)
    {
        labels = cv::Mat::zeros(height, width, CV_8UC1);
        colour = cv::Mat::zeros(height, width, CV_8UC3);
        backgroundModel = cv::Mat::zeros(1, modelColumns, CV_64FC1);
        foregroundModel = cv::Mat::zeros(1, modelColumns, CV_64FC1);
    }
};

SxSelectiveMaskRender::SxSelectiveMaskRender() : grabCut(std::make_unique<GrabCutState>()) {}

SxSelectiveMaskRender::~SxSelectiveMaskRender() = default;

void SxSelectiveMaskRender::setSource(const SxImageRgbaBytes* newSource) noexcept
{
    // Keeps only the pointer, so the image must stay alive while it is set. The seed mask takes on
    // a new size at the next ensureSeedMask.
    source = newSource;
}

bool SxSelectiveMaskRender::hasSource() const noexcept
{
    return source != nullptr && source->isValid();
}

juce::Image SxSelectiveMaskRender::getOverlayImage() const
{
    const juce::SpinLock::ScopedLockType lock(imageLock);
    return overlayImage;
}

juce::Image SxSelectiveMaskRender::getSeedPreviewImage() const
{
    const juce::SpinLock::ScopedLockType lock(imageLock);
    return seedPreviewImage;
}

void SxSelectiveMaskRender::publish(juce::Image& slot, juce::Image image)
{
    {
        const juce::SpinLock::ScopedLockType lock(imageLock);
        std::swap(slot, image);
    }
    // The old image, if this held its last reference, goes outside the lock.
}

juce::Point<int> SxSelectiveMaskRender::getWorkingSize() const noexcept
{
    // Both sides are 0 until the first GrabCut run creates the matrices.
    return { grabCut->labels.cols, grabCut->labels.rows };
}

int SxSelectiveMaskRender::brushDiameterFor(float size) noexcept
{
    // Written as a negated comparison so that NaN also takes the minimum. Between the limits the
    // size is truncated, 12.9 giving 12.
    if (! (size >= (float) minimumBrushSize))
        return minimumBrushSize;
    return (int) std::min(size, (float) maximumBrushSize);
}

bool SxSelectiveMaskRender::ensureSeedMask()
{
    if (! hasSource())
        return false;
    // A mask of the right size is kept with its seeds; a change of size replaces it and drops
    // them.
    if (! hasRasterSize(seedMask.get(), source->width, source->height))
        seedMask = newZeroRaster<SxImageAlphaByte>(source->width, source->height);
    return seedMask != nullptr;
}

bool SxSelectiveMaskRender::ensureSeedPreview()
{
    if (seedMask == nullptr)
        return false;
    if (! hasRasterSize(seedPreview.get(), seedMask->width, seedMask->height))
    {
        seedPreview = newZeroRaster<SxImageRgbaBytes>(seedMask->width, seedMask->height);
        // Withdraws the picture of the old preview; the null slot also makes paintDab publish a
        // whole new one.
        publish(seedPreviewImage, {});
    }
    return seedPreview != nullptr;
}

void SxSelectiveMaskRender::prepareSeeds(float brushSize)
{
    if (ensureSeedMask())
        ensureSeedPreview();
    rebuildBrushes(brushSize);
}

void SxSelectiveMaskRender::rebuildBrushes(float brushSize)
{
    rebuildBrushesAt(brushDiameterFor(brushSize));
}

void SxSelectiveMaskRender::rebuildBrushesAt(int diameter)
{
    const auto rebuild = [diameter](std::unique_ptr<SxBrush>& brush, float softness)
    {
        // Brushes are kept while the diameter stays the same, so a run of dabs of one size does
        // not build them again.
        if (brush == nullptr || brush->diameter != (float) diameter)
            brush = std::make_unique<SxBrush>((float) diameter, softness, 1.0f);
    };
    rebuild(displayBrush, displaySoftness);
    rebuild(seedBrush, seedSoftness);
}

// Needs seedMask and both brushes to exist already, which paintDab and buildSeedMask see to; the
// preview may be missing.
void SxSelectiveMaskRender::stampStrokePoint(const SxPoint& point, bool erase)
{
    if (! point.isFinite())
        return;
    stampSeedDab(*seedMask, point, erase ? SxSeedValue::remove : SxSeedValue::keep, *seedBrush);
    if (seedPreview != nullptr)
        stampBrushDabRgba(*seedPreview, nullptr, point, erase ? removePreviewColour : keepPreviewColour,
                          *displayBrush, 1.0f);
}

void SxSelectiveMaskRender::refreshSeedPreviewImage()
{
    publish(seedPreviewImage, seedPreview != nullptr ? toJuceImage(*seedPreview) : juce::Image());
}

void SxSelectiveMaskRender::buildSeedMask(const SxStrokeList& strokes)
{
    seedsPresent = false;
    if (! ensureSeedMask())
        return;
    ensureSeedPreview();
    for (const SxStroke& stroke : strokes)
    {
        rebuildBrushesAt(brushDiameterFor(stroke.diameter));
        const bool erase = stroke.strokeStyle != 0;
        // Only a keep stroke with points counts as a seed. Erase strokes alone leave the flag
        // false, and renderMask then skips GrabCut.
        seedsPresent = seedsPresent || (! erase && ! stroke.points.empty());
        for (const SxPoint& point : stroke.points)
            stampStrokePoint(point, erase);
    }
    refreshSeedPreviewImage();
    // Cleared only here, after success, so a failed mask allocation leaves the rebuild due for the
    // next renderMask.
    rebuildSeeds = false;
}

void SxSelectiveMaskRender::renderMask(SelectMaskData& record)
{
    if (! hasSource())
        return;
    // A new mask for each render, so that runGrabCut returning early cannot leave the previous
    // selection to be traced.
    resultMask = newZeroRaster<SxImageAlphaByte>(source->width, source->height);
    if (rebuildSeeds)
        buildSeedMask(record.strokes);
    if (seedsPresent && resultMask != nullptr && seedMask != nullptr)
        runGrabCut();
    traceCurves(record);
    rebuildOverlay();
}

void SxSelectiveMaskRender::forgetModels() noexcept
{
    grabCutInitialised = false;
}

void SxSelectiveMaskRender::runGrabCut()
{
    // Truncates, so a source 101 pixels wide is segmented at 50.
    const int halfWidth = (int) (source->width * 0.5), halfHeight = (int) (source->height * 0.5);
    // A source of one pixel across has no half-size copy to segment.
    if (halfWidth < 1 || halfHeight < 1)
        return;

    try
    {
        SxImageRgbaBytes halfColour(halfWidth, halfHeight);
        SxImageAlphaByte halfSeeds(halfWidth, halfHeight);
        if (! halfColour.isValid() || ! halfSeeds.isValid())
            return;
        resampleWholeInto(*source, halfColour, cv::INTER_AREA);
        // Averaging gives in-between values where a half-size pixel covers both seeded and
        // unseeded pixels; seedMaskToLabels receives those as well.
        resampleWholeInto(*seedMask, halfSeeds, cv::INTER_AREA);

        // Only before a first fit, because create zeroes the models that a GC_EVAL run continues
        // from.
        if (! grabCutInitialised)
            grabCut->create(halfWidth, halfHeight);
        rgbaToMat(halfColour, grabCut->colour);
        seedMaskToLabels(halfSeeds, grabCut->labels);

        try
        {
            // One iteration per call. The first run learns the models from the labels, and OpenCV
            // throws if these lack either foreground or background samples; later runs reuse the
            // models. The rectangle is ignored in both modes, as only GC_INIT_WITH_RECT reads it.
            cv::grabCut(grabCut->colour, grabCut->labels, cv::Rect(1, 1, halfWidth - 2, halfHeight - 2),
                        grabCut->backgroundModel, grabCut->foregroundModel, 1,
                        grabCutInitialised ? cv::GC_EVAL : cv::GC_INIT_WITH_MASK);
            grabCutInitialised = true;
        }
        catch (const cv::Exception& e)
        {
            // The models may be half made: the next run starts them afresh.
            std::cout << "exception caught: " << e.what() << std::endl;
            forgetModels();
        }

        // The labels as they stand, whether GrabCut finished or not.
        labelsToMask(grabCut->labels, halfSeeds);
        // Bilinear enlargement leaves intermediate values along the edges, which the tracer then
        // cuts at traceLow.
        resampleWholeInto(halfSeeds, *resultMask, cv::INTER_LINEAR);
    }
    catch (const cv::Exception& e)
    {
        // Reached when a step outside the inner try fails. The mask may be partly written by then,
        // so it is cleared along with dropping the models.
        std::cout << "exception caught: " << e.what() << std::endl;
        forgetModels();
        resultMask->clear();
    }
    catch (const std::bad_alloc&)
    {
        forgetModels();
        resultMask->clear();
    }
}

void SxSelectiveMaskRender::traceCurves(SelectMaskData& record) const
{
    // Emptied first, so without a result mask the record ends up with no curves, not with old
    // ones.
    record.curves.clear();
    if (resultMask != nullptr)
        traceMaskToCurves(record.curves, *resultMask, traceTurdSize, traceLow, traceHigh);
}

void SxSelectiveMaskRender::rebuildOverlay()
{
    if (resultMask == nullptr || ! hasSource())
    {
        overlay.reset();
        publish(overlayImage, {});
        return;
    }
    if (! hasRasterSize(overlay.get(), resultMask->width, resultMask->height))
        overlay = newZeroRaster<SxImageRgbaBytes>(resultMask->width, resultMask->height);
    if (overlay == nullptr)
    {
        publish(overlayImage, {});
        return;
    }
    overlay->clear();
    // The source is copied before the tint, which would otherwise be overwritten.
    overlay->copyPixelsFrom(*source);
    overlay->fillColourThroughMask(selectionTint, *resultMask);
    publish(overlayImage, toJuceImage(*overlay));
}

juce::Rectangle<int> SxSelectiveMaskRender::paintDab(const SxPoint& point, bool erase, float brushSize)
{
    if (! point.isFinite())
        return {};
    prepareSeeds(brushSize);
    if (seedMask == nullptr || seedPreview == nullptr)
        return {};
    stampStrokePoint(point, erase);

    // The box is rounded outwards and clamped to the mask. At x = 10 with diameter 5 it spans
    // floor(7.5) = 7 to ceil(12.5) = 13, so 7 columns. A dab wholly off the left edge has right
    // below 0 and returns an empty rectangle.
    const double half = brushDiameterFor(brushSize) / 2.0;
    const int left = (int) std::max(0.0, std::floor(point.x - half));
    const int top = (int) std::max(0.0, std::floor(point.y - half));
    const int right = (int) std::min((double) seedMask->width - 1, std::ceil(point.x + half));
    const int bottom = (int) std::min((double) seedMask->height - 1, std::ceil(point.y + half));
    if (right < left || bottom < top)
        return {};

    // The first dab publishes the whole preview; later ones copy only the touched box into the
    // existing picture.
    if (seedPreviewImage.isNull())
        refreshSeedPreviewImage();
    else
        seedPreview->copyToJuceImage(seedPreviewImage, { (float) left, (float) top, (float) right, (float) bottom });
    return { left, top, right - left + 1, bottom - top + 1 };
}

void SxSelectiveMaskRender::reset()
{
    seedsPresent = false;
    forgetModels();
    if (seedMask != nullptr)
        seedMask->clear();
    if (seedPreview != nullptr)
        seedPreview->clear();
    refreshSeedPreviewImage();

    // Sized before clearing, so that rebuildOverlay below gets a mask matching the current source.
    if (hasSource() && ! hasRasterSize(resultMask.get(), source->width, source->height))
        resultMask = newZeroRaster<SxImageAlphaByte>(source->width, source->height);
    if (resultMask != nullptr)
        resultMask->clear();
    rebuildOverlay();
}

void SxSelectiveMaskRender::randomiseSeeds()
{
    randomiseSeeds(systemRandomFloat());
}

void SxSelectiveMaskRender::randomiseSeeds(float randomValue)
{
    // Stays false until the new seeds are complete, so a failure on the way leaves GrabCut
    // switched off.
    seedsPresent = false;
    forgetModels();
    if (! ensureSeedMask())
        return;
    seedMask->clear();
    if (ensureSeedPreview())
        seedPreview->clear();
    if (resultMask != nullptr)
        resultMask->clear();
    if (overlay != nullptr)
    {
        overlay->clear();
        publish(overlayImage, toJuceImage(*overlay));
    }

    SxOwned<SxImageAlphaByte> grey(new (std::nothrow) SxImageAlphaByte(*source));
    if (grey == nullptr || ! grey->isValid())
        return;
    // The window slides with randomValue, expected in 0 to 1: 0.5 gives 82 to 127 and 1 gives 165
    // to 210, so it stays within the byte range.
    const float level = randomValue * randomLevelRange;
    applyLevels(*grey, (int) level, (int) (level + (float) randomLevelWidth), 1.0f, 1.0f);
    grey->invertInRect();
    seedMask->copyPixelsFrom(*grey);

    // Publishes the cleared preview: the random seeds go into the seed mask only and are not
    // drawn.
    refreshSeedPreviewImage();
    seedsPresent = true;
}
