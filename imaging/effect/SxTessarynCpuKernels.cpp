#include "imaging/effect/SxTessarynCpuKernels.h"

#include "core/SxImageRgbaBytes.h"
#include "core/SxOperationError.h"
#include "imaging/blend/SxBlendRefusals.h"
#include "imaging/blur/SxUnsharpMaskSettings.h"
#include "imaging/effect/SxStrokePassPlan.h"
#include "imaging/effect/SxStructureTensorPlan.h"
#include "imaging/effect/detail/SxCpuKeptRasters.h"
#include "imaging/effect/detail/SxTessarynCpuBlurs.h"
#include "imaging/effect/detail/SxTessarynCpuColour.h"
#include "imaging/effect/detail/SxTessarynCpuStrokes.h"
#include "imaging/effect/detail/SxTessarynCpuTensors.h"
#include "imaging/tone/SxColourAdjustmentChecks.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <new>

namespace tessarynCpuKernels
{
    cv::Mat wrap(const SxImageRgbaBytes& image)
    {
        return cv::Mat(image.height, image.width, CV_8UC4, image.getPixels());
    }

    // Runs work, which writes into the caller's raster only once every
    // working raster it needs is had; false, with the reason stated, when one
    // cannot be had.
    template <typename Work>
    bool runGuarded(const char* operation, Work&& work)
    {
        try
        {
            return work();
        }
        catch (const cv::Exception&)
        {
        }
        catch (const std::bad_alloc&)
        {
        }
        sxSetOperationError(juce::String(operation) + ": no memory for a working raster");
        return false;
    }

    bool isEmpty(const SxImageRgbaBytes& image) { return image.width <= 0 || image.height <= 0; }

    bool lacksPixels(const SxImageRgbaBytes& image, const char* operation)
    {
        if (image.isValid())
            return false;
        sxSetOperationError(juce::String(operation) + " refused: the image has no pixels");
        return true;
    }

    // A number as the GPU's shader text holds it: two decimals, halves away from zero.
    float twoDecimals(float value) { return std::isfinite(value) ? (float) (std::round((double) value * 100.0) / 100.0) : 0.0f; }

    // The settings of one stroke pass as its stages take them.
    struct StrokeStages
    {
        int smoothingSteps = 1;
        float stepLength = 0.0f;
        float motionReach = 0.0f;
        float sharpenRadius = 0.0f;
        float sharpenAmount = 0.0f;
        float lightnessRadius = 0.0f;
        float lightnessAmount = 0.0f;
        // Rows a drawn pixel reads around it through the whole chain.
        int margin = 0;
    };

    constexpr int motionBlurStages = 2;

    // The stages' reaches added up: the margin a band needs to draw as the
    // whole image does. The GPU tiles' shared rule of thumb
    // (strokePassReach) falls short of it when two large radii follow one
    // another.
    int chainReach(const StrokeStages& stages)
    {
        const int lightness = stages.lightnessAmount != 0.0f ? unsharpMaskInPlaceReach(stages.lightnessRadius) : 0;
        return smoothAlongFieldReach(stages.smoothingSteps, stages.stepLength)
             + blurAlongDirectionReach(stages.motionReach, motionBlurStages)
             + unsharpMaskInPlaceReach(stages.sharpenRadius) + lightness;
    }

    StrokeStages strokeStagesOf(const SxStrokePassSettings& settings)
    {
        StrokeStages stages;
        const double steps = std::trunc((double) settings.smoothLength);
        const int loopLength = steps >= 1.0 ? (int) steps : 1;
        stages.smoothingSteps = (loopLength + 1) / 2;
        stages.stepLength = twoDecimals(settings.docScale);
        stages.motionReach = twoDecimals(settings.motionLength) * 0.25f;
        stages.sharpenRadius = settings.sharpenRadius;
        stages.sharpenAmount = settings.sharpenAmount;
        stages.lightnessRadius = settings.lightnessRadius;
        stages.lightnessAmount = settings.lightnessAmount;
        stages.margin = chainReach(stages);
        return stages;
    }

    // Rows first .. last - 1 of a band's window.
    struct RowSpan
    {
        int first = 0;
        int last = 0;
        int rows() const { return last - first; }
        // These rows within outer, which must hold them.
        cv::Mat of(const cv::Mat& outer, const RowSpan& outerSpan) const
        {
            return outer.rowRange(first - outerSpan.first, last - outerSpan.first);
        }
    };

    // The rows a stage must draw so that the rows the next stage needs come
    // out as they would over the whole image: those rows and the stage's reach
    // on either side, within the window. A window edge inside the image lies
    // at least the reach beyond them (the band's margin is the reaches' sum),
    // so only rows nobody reads take the clamped edge of a shorter run.
    RowSpan widened(const RowSpan& rows, int reach, int windowRows)
    {
        return { std::max(rows.first - reach, 0), std::min(rows.last + reach, windowRows) };
    }

    // Each stage's rows in a band's window, the last stage's first.
    struct StageSpans
    {
        RowSpan written;   // the band's own rows: Lab back to colour
        RowSpan lightness; // the lightness unsharp mask and the Lab conversion
        RowSpan sharpen;   // the colour unsharp mask
        RowSpan motion;    // the motion blur, from the smoothed rows
    };

    StageSpans stageSpansOf(const StrokeStages& stages, int inner, int count, int windowRows)
    {
        StageSpans spans;
        spans.written = { inner, inner + count };
        const int lightnessReach = stages.lightnessAmount != 0.0f ? unsharpMaskInPlaceReach(stages.lightnessRadius) : 0;
        spans.lightness = widened(spans.written, lightnessReach, windowRows);
        spans.sharpen = widened(spans.lightness, unsharpMaskInPlaceReach(stages.sharpenRadius), windowRows);
        spans.motion = widened(spans.sharpen, blurAlongDirectionReach(stages.motionReach, motionBlurStages), windowRows);
        return spans;
    }

    // Working rasters of one band, kept from band to band and pass to pass.
    // The motion blur's scratch raster holds the Lab form of the pass once
    // the blur is done with it, and the two unsharp masks share the rows of
    // one blurred copy, so that no stage makes a raster of its own height.
    // The smoothed rows and the pass lie within memory that only grows
    // (rasterWithin), which the whole-image unsharp masks borrow as well: a
    // band of another height, or a mask's window, then reuses it instead of
    // making it afresh.
    struct BandRasters
    {
        cv::Mat smoothedMemory;
        cv::Mat passMemory;
        cv::Mat smoothed; // within smoothedMemory
        cv::Mat pass;     // the motion span's rows, within passMemory
        cv::Mat carried;  // the rows a whole-image mask's band carries to the next
        cv::Mat originalsMemory; // in place: rows above the next band as they were
        cv::Mat scratchThenLab;
        cv::Mat grown;
        cv::Mat blurred;
        SxUnsharpScratch colourUnsharp;
        SxUnsharpScratch lightnessUnsharp;
    };

    void unsharpWithSharedBlur(cv::Mat image, float radius, const float amounts[3], bool firstColourOnly,
                               BandRasters& rasters, SxUnsharpScratch& scratch)
    {
        // The blur's colour bytes (those it blurs only), and its stages
        // within the motion blur's grown raster, which waits for the next
        // angle.
        const int blurredType = CV_8UC(firstColourOnly ? 1 : 3);
        scratch.blurred = rasterWithin(rasters.blurred, image.size(), blurredType);
        scratch.stage = rasterWithin(rasters.grown, image.size(), blurredType);
        unsharpMaskInPlace(image, radius, amounts, firstColourOnly, scratch);
    }

    // The stages after the smoothing, on rasters.pass (the rows of
    // spans.motion); the rows of spans.written come out as over the whole
    // image.
    void drawPassAfterSmoothing(const StrokeStages& stages, float angle, const StageSpans& spans,
                                BandRasters& rasters)
    {
        cv::Mat motion = rasters.pass;
        blurAlongDirection(motion, angle, stages.motionReach, motionBlurStages, rasters.scratchThenLab, rasters.grown);
        const float colourAmounts[3] = { stages.sharpenAmount, stages.sharpenAmount, stages.sharpenAmount };
        unsharpWithSharedBlur(spans.sharpen.of(rasters.pass, spans.motion), stages.sharpenRadius, colourAmounts, false,
                              rasters, rasters.colourUnsharp);

        // The Lab rows within the motion blur's scratch memory (made here
        // when the motion blur took no steps).
        cv::Mat lab = rasterWithin(rasters.scratchThenLab, { rasters.pass.cols, spans.lightness.rows() }, CV_8UC4);
        convertRgbToStrokeLab(spans.lightness.of(rasters.pass, spans.motion), lab);
        if (stages.lightnessAmount != 0.0f)
        {
            const float lightnessAmounts[3] = { stages.lightnessAmount, 0.0f, 0.0f };
            unsharpWithSharedBlur(lab, stages.lightnessRadius, lightnessAmounts, true, rasters,
                                  rasters.lightnessUnsharp);
        }
        cv::Mat written = spans.written.of(rasters.pass, spans.motion);
        convertStrokeLabToRgb(spans.written.of(lab, spans.lightness), written);
    }

    // Rows of a band: the ones it writes and the ones it reads.
    struct Band
    {
        int top = 0;
        int bottom = 0; // one past the last written row
        int readTop = 0;
        int readBottom = 0;
    };

    std::atomic<int> bandRowsOverride { 0 };

    int bandRowsFor(int height, int margin)
    {
        if (const int forced = bandRowsOverride.load(); forced > 0)
            return std::min(forced, height);
        // Each stage reads only the margin rows the stages after it need
        // (stageSpansOf), so bands this short cost little more work than
        // long ones and keep the working rasters near one RGBA copy of a
        // 12-megapixel photo. A large margin (the widest pre-sharpening)
        // takes taller bands only up to a window of windowRowsCap rows, so
        // that the rasters stay near that size whatever the radii.
        constexpr int windowRowsCap = 1100;
        const int rows = std::max(320, std::min(4 * margin, windowRowsCap - 2 * margin));
        return height <= rows + rows / 2 ? height : rows;
    }

    // The sets of band rasters the stroke passes draw with, kept while the
    // image size holds.
    SxCpuKeptRasters<BandRasters>& keptBandRasters()
    {
        static SxCpuKeptRasters<BandRasters> kept;
        return kept;
    }

    // The band's window of source rows smoothed along the field into
    // rasters.smoothed; sets the band's read rows.
    void smoothBand(const cv::Mat& source, const cv::Mat& field, const StrokeStages& stages, Band& band,
                    BandRasters& rasters)
    {
        const int height = source.rows;
        band.readTop = std::max(band.top - stages.margin, 0);
        band.readBottom = std::min(band.bottom + stages.margin, height);
        const cv::Mat read = source.rowRange(band.readTop, band.readBottom);
        const SxFieldMapping mapping { &field, source.cols, height, band.readTop };
        rasters.smoothed = rasterWithin(rasters.smoothedMemory, read.size(), CV_8UC4);
        smoothAlongField(read, rasters.smoothed, mapping, stages.smoothingSteps, stages.stepLength);
    }

    // Every pass of every angle of a smoothed band drawn into target rows
    // firstRow onwards, one for each of the band's rows: the first angle's
    // pass is written, each later one lightened in.
    void drawBandPasses(cv::Mat& target, int firstRow, const StrokeStages& stages, const float* angles,
                        int angleCount, const Band& band, BandRasters& rasters)
    {
        const int count = band.bottom - band.top;
        const int windowRows = band.readBottom - band.readTop;
        const StageSpans spans = stageSpansOf(stages, band.top - band.readTop, count, windowRows);
        const RowSpan whole { 0, windowRows };
        for (int i = 0; i < angleCount; ++i)
        {
            const cv::Mat motion = spans.motion.of(rasters.smoothed, whole);
            rasters.pass = rasterWithin(rasters.passMemory, motion.size(), CV_8UC4);
            motion.copyTo(rasters.pass);
            drawPassAfterSmoothing(stages, angles[i], spans, rasters);
            const cv::Mat written = spans.written.of(rasters.pass, spans.motion);
            if (i == 0)
                written.copyTo(target.rowRange(firstRow, firstRow + count));
            else
                lightenRows(target, firstRow, written, 0, count, 1.0f);
        }
    }

    // Every band in turn, each stage split over the threads.
    void drawStrokeBands(cv::Mat& destination, const cv::Mat& source, const cv::Mat& field,
                         const StrokeStages& stages, const float* angles, int angleCount)
    {
        const int height = source.rows;
        auto& kept = keptBandRasters();
        const int rows = bandRowsFor(height, stages.margin);
        std::unique_ptr<BandRasters> rasters = kept.borrow(source.cols, height);
        for (int top = 0; top < height; top += rows)
        {
            Band band { top, std::min(top + rows, height), 0, 0 };
            smoothBand(source, field, stages, band, *rasters);
            drawBandPasses(destination, band.top, stages, angles, angleCount, band, *rasters);
        }
        kept.handBack(std::move(rasters), source.cols, height);
    }

    // Rows top .. top + count - 1 of an image drawn in place, with the bytes
    // they had before any band was drawn, kept within originals from its
    // first row: the rows above the next band that it reads.
    struct KeptOriginals
    {
        int top = 0;
        int count = 0;
    };

    // Exchanges the kept rows of image with their originals: once to give a
    // band's smoothing the bytes the rows had, once more to put the drawn
    // rows back.
    void swapKeptOriginals(cv::Mat& image, cv::Mat& originals, const KeptOriginals& kept)
    {
        const size_t rowBytes = (size_t) image.cols * image.elemSize();
        for (int row = 0; row < kept.count; ++row)
        {
            uint8_t* drawn = image.ptr<uint8_t>(kept.top + row);
            std::swap_ranges(drawn, drawn + rowBytes, originals.ptr<uint8_t>(row));
        }
    }

    // Keeps the originals of rows from .. band.bottom - 1 (those the bands
    // below read) before the band is drawn over them.
    void keepOriginalsFrom(int from, const cv::Mat& image, const Band& band, cv::Mat& originals, KeptOriginals& kept)
    {
        const int dropped = std::min(std::max(from - kept.top, 0), kept.count);
        for (int row = dropped; row < kept.count; ++row)
            originals.row(row).copyTo(originals.row(row - dropped));
        kept.top += dropped;
        kept.count -= dropped;
        const int first = std::max(band.top, from);
        if (kept.count == 0)
            kept.top = first;
        if (first < band.bottom)
            image.rowRange(first, band.bottom).copyTo(originals.rowRange(kept.count, kept.count + band.bottom - first));
        kept.count += std::max(band.bottom - first, 0);
    }

    // As drawStrokeBands with image as both source and destination: each
    // band is drawn straight into the image, and the original bytes of the
    // rows a later band's smoothing reads above it (a margin of rows) are
    // kept aside and swapped in for that smoothing.
    void drawStrokeBandsInPlace(cv::Mat& image, const cv::Mat& field, const StrokeStages& stages,
                                const float* angles, int angleCount)
    {
        const int height = image.rows;
        auto& kept = keptBandRasters();
        const int rows = bandRowsFor(height, stages.margin);
        std::unique_ptr<BandRasters> rasters = kept.borrow(image.cols, height);
        cv::Mat originals
            = rasterWithin(rasters->originalsMemory, { image.cols, std::min(height, stages.margin) }, CV_8UC4);
        KeptOriginals above;
        for (int top = 0; top < height; top += rows)
        {
            Band band { top, std::min(top + rows, height), 0, 0 };
            swapKeptOriginals(image, originals, above);
            smoothBand(image, field, stages, band, *rasters);
            swapKeptOriginals(image, originals, above);
            if (band.bottom < height)
                keepOriginalsFrom(std::max(band.bottom - stages.margin, 0), image, band, originals, above);
            drawBandPasses(image, band.top, stages, angles, angleCount, band, *rasters);
        }
        kept.handBack(std::move(rasters), image.cols, height);
    }

    bool renderStrokes(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                       const SxImageRgbaBytes& orientationField, const float* angles, int angleCount,
                       const SxStrokePassSettings& settings, bool keepOnFailure)
    {
        const juce::String refusal
            = strokePassesRefusal(destination, source, orientationField, angles, angleCount, settings);
        if (refusal.isNotEmpty())
            return sxRefuse(refusal);
        if (isEmpty(source))
            return true;
        if (lacksPixels(source, "stroke pass") || lacksPixels(destination, "stroke pass"))
            return false;

        const StrokeStages stages = strokeStagesOf(settings);

        return runGuarded("stroke pass", [&] {
            const cv::Mat sourceMat = wrap(source), field = wrap(orientationField);
            cv::Mat target = wrap(destination);
            // Several bands write one after another: a run that must leave the
            // destination as it was on failure draws into a copy first.
            const bool severalBands = bandRowsFor(source.height, stages.margin) < source.height;
            if (keepOnFailure && severalBands)
            {
                cv::Mat drawn(target.size(), CV_8UC4);
                drawStrokeBands(drawn, sourceMat, field, stages, angles, angleCount);
                drawn.copyTo(target);
            }
            else
                drawStrokeBands(target, sourceMat, field, stages, angles, angleCount);
            return true;
        });
    }

    bool renderStrokesInPlace(SxImageRgbaBytes& image, const SxImageRgbaBytes& orientationField,
                              const float* angles, int angleCount, const SxStrokePassSettings& settings)
    {
        const juce::String refusal = strokePassesInPlaceRefusal(image, orientationField, angles, angleCount, settings);
        if (refusal.isNotEmpty())
            return sxRefuse(refusal);
        if (isEmpty(image))
            return true;
        if (lacksPixels(image, "stroke pass"))
            return false;

        const StrokeStages stages = strokeStagesOf(settings);
        return runGuarded("stroke pass", [&] {
            cv::Mat target = wrap(image);
            drawStrokeBandsInPlace(target, wrap(orientationField), stages, angles, angleCount);
            return true;
        });
    }

    // The working rasters of a whole-image unsharp mask of one window of
    // rows, within the memory of a set of band rasters: the masks before and
    // after the stroke passes reuse the passes' kept memory instead of
    // holding working rasters of their own beside it. unsharpMaskInPlace
    // takes the blurred colour bytes within blurred and blurs them through
    // stage (made only when it does not have their size and type).
    SxUnsharpScratch unsharpScratchWithin(BandRasters& rasters, cv::Size size, bool firstColourOnly)
    {
        SxUnsharpScratch scratch;
        const int blurredType = CV_8UC(firstColourOnly ? 1 : 3);
        scratch.blurred = rasterWithin(rasters.blurred, size, blurredType);
        scratch.stage = rasterWithin(rasters.scratchThenLab, size, blurredType);
        return scratch;
    }

    bool sharpensFirstColourOnly(const float amounts[3], bool inLab)
    {
        return inLab && amounts[1] == 0.0f && amounts[2] == 0.0f;
    }

    // The whole-image unsharp mask of one window of rows, in place: in Lab
    // (inLab) or on the colour bytes. Writes rows writeFrom .. writeFrom +
    // target.rows of the result into target, which may be those rows of
    // window. The working rasters are had before window changes.
    void unsharpWindow(cv::Mat window, int writeFrom, cv::Mat target, float radius, const float amounts[3],
                       bool inLab, BandRasters& rasters)
    {
        const bool firstOnly = sharpensFirstColourOnly(amounts, inLab);
        SxUnsharpScratch scratch = unsharpScratchWithin(rasters, window.size(), firstOnly);
        if (inLab)
            convertRgbToStrokeLab(window, window);
        unsharpMaskInPlace(window, radius, amounts, firstOnly, scratch);
        const cv::Mat written = window.rowRange(writeFrom, writeFrom + target.rows);
        if (inLab)
            convertStrokeLabToRgb(written, target);
        else if (written.data != target.data)
            written.copyTo(target);
    }

    // In place, band by band, so that no full-size working copy is made. A
    // band reads its margin of rows on either side; the rows above it were
    // overwritten by the band before, so their first bytes are carried over
    // from that band's window.
    void unsharpInBands(cv::Mat& target, float radius, const float amounts[3], bool inLab, BandRasters& rasters)
    {
        const int height = target.rows;
        const int margin = unsharpMaskInPlaceReach(radius);
        const int rows = bandRowsFor(height, margin);
        cv::Mat& carried = rasters.carried;
        for (int top = 0; top < height; top += rows)
        {
            Band band { top, std::min(top + rows, height), std::max(top - margin, 0), 0 };
            band.readBottom = std::min(band.bottom + margin, height);
            cv::Mat window
                = rasterWithin(rasters.smoothedMemory, { target.cols, band.readBottom - band.readTop }, CV_8UC4);
            const int carriedRows = band.top - band.readTop;
            if (carriedRows > 0)
                carried.copyTo(window.rowRange(0, carriedRows));
            target.rowRange(band.top, band.readBottom).copyTo(window.rowRange(carriedRows, window.rows));

            const int nextReadTop = std::max(band.bottom - margin, 0);
            window.rowRange(nextReadTop - band.readTop, band.bottom - band.readTop).copyTo(carried);
            unsharpWindow(window, carriedRows, target.rowRange(band.top, band.bottom), radius, amounts, inLab,
                          rasters);
        }
    }

    bool unsharpWithAmounts(SxImageRgbaBytes& image, float radius, const float amounts[3], bool inLab)
    {
        if (isEmpty(image))
            return true;
        if (lacksPixels(image, inLab ? "channel unsharp mask" : "unsharp mask"))
            return false;
        return runGuarded("unsharp mask", [&] {
            cv::Mat target = wrap(image);
            auto& kept = keptBandRasters();
            std::unique_ptr<BandRasters> rasters = kept.borrow(image.width, image.height);
            if (bandRowsFor(image.height, unsharpMaskInPlaceReach(radius)) < image.height)
                unsharpInBands(target, radius, amounts, inLab, *rasters);
            else
                unsharpWindow(target, 0, target, radius, amounts, inLab, *rasters);
            kept.handBack(std::move(rasters), image.width, image.height);
            return true;
        });
    }
}

void setTessarynCpuThreads(int count)
{
    if (count >= 1)
        cv::setNumThreads(count);
}

void setCpuBandRowsOverride(int rows) noexcept
{
    tessarynCpuKernels::bandRowsOverride = std::max(rows, 0);
}

void releaseTessarynCpuWorkingRasters()
{
    tessarynCpuKernels::keptBandRasters().release();
}

int keptTessarynCpuWorkingRasterSets()
{
    return tessarynCpuKernels::keptBandRasters().keptCount();
}

bool computeStructureTensorAnglesCpu(SxImageRgbaBytes& image, float preBlurRadius, float tensorBlur, bool fullSize)
{
    return computeOrientationFieldCpu(image, image, preBlurRadius, tensorBlur, fullSize);
}

bool computeOrientationFieldCpu(SxImageRgbaBytes& field, const SxImageRgbaBytes& source, float preBlurRadius,
                                float tensorBlur, bool fullSize)
{
    using namespace tessarynCpuKernels;
    const juce::String refusal = structureTensorAnglesRefusal(source, preBlurRadius, tensorBlur, fullSize);
    if (refusal.isNotEmpty())
        return sxRefuse(refusal);
    SxStructureTensorPlan plan;
    planStructureTensorAngles(source.width, source.height, preBlurRadius, tensorBlur, fullSize, plan);

    return runGuarded("structure tensor angles", [&] {
        cv::Mat colour;
        if (plan.resizes)
        {
            SxImageRgbaBytes working(plan.workingWidth, plan.workingHeight);
            if (! working.isValid())
                throw std::bad_alloc();
            working.drawScaled(source, SxRect::forImage(source.width, source.height),
                               SxRect::forImage(plan.workingWidth, plan.workingHeight), SxRgbaResample::bilinear);
            colour = wrap(working).clone();
        }
        else
            colour = wrap(source).clone();

        cv::Mat tensors, scratch, channel;
        if (plan.preBlur)
            blurByPasses(colour, gaussianBlurPasses(plan.preBlurRadius, 2), false, scratch, channel);
        computeTensorImage(colour, tensors);
        blurTensorImage(tensors, plan.tensorSpread, plan.tensorRuns, scratch);
        computeOrientationImage(tensors, colour);

        // Source is read no more: field may be source.
        const bool sized = field.isValid() && field.width == colour.cols && field.height == colour.rows;
        if (! sized && ! field.resize(colour.cols, colour.rows, SxRgbaResample::blank))
            throw std::bad_alloc();
        colour.copyTo(wrap(field));
        return true;
    });
}

bool applyUnsharpMaskChannelCpu(SxImageRgbaBytes& image, float radius, float amountL, float amountA, float amountB)
{
    using namespace tessarynCpuKernels;
    const juce::String refusal = unsharpMaskChannelRefusal(radius, amountL, amountA, amountB);
    if (refusal.isNotEmpty())
        return sxRefuse(refusal);
    const float amounts[3] = { amountL, amountA, amountB };
    return unsharpWithAmounts(image, radius, amounts, true);
}

bool applyUnsharpMaskCpu(SxImageRgbaBytes& image, float radius, float amount)
{
    using namespace tessarynCpuKernels;
    const juce::String refusal = unsharpMaskRefusal(radius, amount);
    if (refusal.isNotEmpty())
        return sxRefuse(refusal);
    const float amounts[3] = { amount, amount, amount };
    return unsharpWithAmounts(image, radius, amounts, false);
}

bool renderStrokePassCpu(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                         const SxImageRgbaBytes& orientationField, float motionAngle,
                         const SxStrokePassSettings& settings)
{
    return tessarynCpuKernels::renderStrokes(destination, source, orientationField, &motionAngle, 1, settings, true);
}

bool renderStrokePassesCpu(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                           const SxImageRgbaBytes& orientationField, const float* motionAngles, int angleCount,
                           const SxStrokePassSettings& settings)
{
    return tessarynCpuKernels::renderStrokes(destination, source, orientationField, motionAngles, angleCount,
                                             settings, false);
}

bool renderStrokePassesInPlaceCpu(SxImageRgbaBytes& image, const SxImageRgbaBytes& orientationField,
                                  const float* motionAngles, int angleCount, const SxStrokePassSettings& settings)
{
    return tessarynCpuKernels::renderStrokesInPlace(image, orientationField, motionAngles, angleCount, settings);
}

bool blendLightenCpu(SxImageRgbaBytes& base, const SxImageRgbaBytes& top, float strength)
{
    using namespace tessarynCpuKernels;
    const juce::String refusal = blendLightenRefusal(base, top, strength);
    if (refusal.isNotEmpty())
        return sxRefuse(refusal);
    if (isEmpty(base))
        return true;
    return runGuarded("lighten", [&] {
        cv::Mat target = wrap(base);
        cv::Mat over = wrap(top);
        if (top.width != base.width || top.height != base.height)
            resampleAsTextureRead(wrap(top), over, target.size());
        lightenRows(target, 0, over, 0, base.height, strength);
        return true;
    });
}

bool applySaturateContrastGammaCpu(SxImageRgbaBytes& image, float saturation, float contrast, float gamma,
                                   const float* lumaWeights)
{
    using namespace tessarynCpuKernels;
    const juce::String refusal = saturateContrastGammaRefusal(saturation, contrast, gamma, lumaWeights);
    if (refusal.isNotEmpty())
        return sxRefuse(refusal);
    if (isEmpty(image))
        return true;
    if (lacksPixels(image, "saturation, contrast and gamma"))
        return false;
    return runGuarded("saturation, contrast and gamma", [&] {
        cv::Mat target = wrap(image);
        saturateContrastGammaInPlace(target, saturation, contrast + 1.0f, gamma + 1.0f, lumaWeights + 1);
        return true;
    });
}
