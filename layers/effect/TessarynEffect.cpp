#include "TessarynEffect.h"
#include "TessarynProcessingValues.h"

#include "core/SxEmbeddedResources.h"
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxPixelLimit.h"
#include "core/SxPropertySet.h"
#include "core/SxStyleRandom.h"
#include "core/SxStoredNumber.h"
#include "core/SxUtilities.h"

#include <algorithm>
#include <array>
#include <memory>

juce::CriticalSection TessarynEffect::imageLock;
SxOwned<SxImageAlphaByte> TessarynEffect::brushMask;
SxOwned<SxImageAlphaByte> TessarynEffect::previewBrushMask;
float TessarynEffect::brushSize = 120.0f;
float TessarynEffect::restoreBrushOpacity = 0.75f;
float TessarynEffect::removeBrushOpacity = 0.5f;
bool TessarynEffect::restoreBrushWasActive = false;
bool TessarynEffect::removeBrushWasActive = true;

namespace
{
    // Alpha (unused), then the weights of R, G and B.
    const float lumaWeights[4] = { 0.0f, 0.2125f, 0.7154f, 0.0721f };

    using RgbaPtr = SxOwned<SxImageRgbaBytes>;
    using MaskPtr = SxOwned<SxImageAlphaByte>;

    bool sameRasterSize(const SxImageRgbaBytes* a, const SxImageRgbaBytes* b) noexcept
    {
        return a != nullptr && b != nullptr && a->width == b->width && a->height == b->height;
    }

    bool isUsableImage(const SxImageRgbaBytes* image) noexcept
    {
        return image != nullptr && image->isValid() && SxPixelLimit::isAcceptableSize(image->width, image->height);
    }

    // The rows in the order of their keys in a saved set.
    std::array<const TessarynParameter*, tessarynParameterCount> parametersInSaveOrder() noexcept
    {
        std::array<const TessarynParameter*, tessarynParameterCount> ordered {};
        for (const auto& parameter : tessarynParameters)
            ordered[(size_t) parameter.savePosition] = &parameter;
        return ordered;
    }

    bool maskHasCoverage(const SxImageAlphaByte& mask) noexcept
    {
        if (! mask.isValid())
            return false;
        const uint8_t* bytes = mask.getRowPointer(0);
        const size_t count = (size_t) mask.width * (size_t) mask.height;
        return std::any_of(bytes, bytes + count, [](uint8_t value) { return value != 0; });
    }

    // Merges source into destination through the brush mask, within rect
    // (null: the whole image). A mask of another size is first resampled
    // bilinearly to the destination's size, for this merge only.
    bool mergeThroughMask(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                          const SxImageAlphaByte& mask, const SxRect* rect)
    {
        const SxRect area = rect != nullptr ? *rect : SxRect();
        if (mask.width == destination.width && mask.height == destination.height)
        {
            destination.compositeOverMasked(source, mask, area);
            return true;
        }

        MaskPtr fitted(mask.clone());
        if (fitted == nullptr || ! fitted->resize(destination.width, destination.height, SxMaskResample::bilinear))
            return false;
        destination.compositeOverMasked(source, *fitted, area);
        return true;
    }
}

TessarynEffect::TessarynEffect()
{
    setStartValues();
    randomizeSettings();
}

TessarynEffect::~TessarynEffect()
{
    brushSourceImage.reset();
    strokeResultImage.reset();
}

void TessarynEffect::setStartValues() noexcept
{
    applyTessarynStartValues(*this);
}

void TessarynEffect::clampParameters() noexcept
{
    clampTessarynSettings(*this);
}

Layer* TessarynEffect::createInstance()
{
    return new TessarynEffect();
}

void TessarynEffect::randomize()
{
    randomizeSettings();
}

void TessarynEffect::randomizeSettings()
{
    randomizeSettings(SxStyleRandom::generator());
}

void TessarynEffect::randomizeSettings(juce::Random& random)
{
    randomizeTessarynSettings(*this, [&random] { return random.nextFloat(); });

    if (! tabPages.isEmpty())
        refreshControls();
}

juce::String TessarynEffect::getEffectName() { return "Tessaryn"; }
int TessarynEffect::getTabCount() { return 0; }
juce::String TessarynEffect::getClassKey() const { return "TessarynEffect"; }

void TessarynEffect::installBuiltInPresets()
{
    for (int i = 0; i < productResourceTableSize; ++i)
    {
        const auto& entry = productResourceTable[i];
        if (entry.data == nullptr || entry.numBytes < 0)
            continue;
        if (! writePresetFile(juce::String::fromUTF8(entry.name), entry.data, (size_t) entry.numBytes, {}))
            juce::Logger::writeToLog("Could not write the built-in preset file " + juce::String::fromUTF8(entry.name));
    }
}

void TessarynEffect::saveSettings(SxPropertySet& set, const bool& childSetForm)
{
    Layer::saveSettings(set, childSetForm);

    for (const auto* parameter : parametersInSaveOrder())
    {
        if (parameter->kind == TessarynParameterKind::unitFloat)
            set.setFloat(parameter->key, this->*(parameter->unitField));
        else
            set.setInt(parameter->key, this->*(parameter->indexField));
    }
}

void TessarynEffect::loadSettings(const SxPropertySet& set, const bool& childSetForm)
{
    // A set without a key (one saved before the parameter existed) gives that
    // parameter its start value.
    for (const auto* parameter : parametersInSaveOrder())
    {
        if (parameter->kind == TessarynParameterKind::unitFloat)
            this->*(parameter->unitField) = readStoredFloatOr(set, parameter->key, parameter->startValue);
        else
            this->*(parameter->indexField) = set.readInt(parameter->key, (int) parameter->startValue);
    }

    // Stored files are not trusted: a huge length or smoothing would make the
    // render run for hours, and NaN would spread through every pixel.
    clampParameters();

    refreshControls();
    Layer::loadSettings(set, childSetForm);
}

void TessarynEffect::sourceImageChanged(SxImageRgbaBytes* image, bool freshImage)
{
    Layer::sourceImageChanged(image, freshImage);

    const juce::ScopedLock lock(imageLock);
    // Dabs still waiting were made for the mask that goes now.
    getWaitingDabs().clear();
    brushMask.reset();
    previewBrushMask.reset();
    brushSourceImage.reset();
    strokeResultImage.reset();

    if (image == nullptr || ! image->isValid())
        return;

    MaskPtr mask(new SxImageAlphaByte(image->width, image->height));
    if (mask->isValid())
        brushMask = std::move(mask);
}

void TessarynEffect::releaseCachedImages()
{
    const juce::ScopedLock lock(imageLock);
    brushSourceImage.reset();
    strokeResultImage.reset();
}

void TessarynEffect::scaleToFullSize(SxImageRgbaBytes* preview, SxImageRgbaBytes* fullSize)
{
    Layer::scaleToFullSize(preview, fullSize);

    const juce::ScopedLock lock(imageLock);
    // A mask the brushes never touched stays at the preview size: the final
    // render takes nothing through it.
    if (brushMask == nullptr || fullSize == nullptr || ! fullSize->isValid() || ! maskHasCoverage(*brushMask))
        return;
    MaskPtr fullSizeMask(brushMask->clone());
    if (fullSizeMask == nullptr || ! fullSizeMask->resize(fullSize->width, fullSize->height, SxMaskResample::bilinear))
        return;
    previewBrushMask = std::move(brushMask);
    brushMask = std::move(fullSizeMask);
}

void TessarynEffect::scaleToPreviewSize(SxImageRgbaBytes* preview, SxImageRgbaBytes* fullSize)
{
    Layer::scaleToPreviewSize(preview, fullSize);

    const juce::ScopedLock lock(imageLock);
    if (preview == nullptr || ! preview->isValid())
        return;
    MaskPtr kept = std::move(previewBrushMask);
    if (kept != nullptr && kept->width == preview->width && kept->height == preview->height)
        brushMask = std::move(kept);
    else if (brushMask != nullptr && (brushMask->width != preview->width || brushMask->height != preview->height))
        brushMask->resize(preview->width, preview->height, SxMaskResample::bilinear);
}

void TessarynEffect::willRender() {}

SxImageAlphaByte* TessarynEffect::getMaskImage() { return brushMask.get(); }
const juce::CriticalSection& TessarynEffect::getMaskLock() { return imageLock; }

// Render ----------------------------------------------------------------------

void TessarynEffect::render(LayerRenderContext& context)
{
    const juce::ScopedLock lock(imageLock);
    // The timing line at the end measures this render, not the time since 1970.
    startStopwatch1();

    lastRenderSucceeded = renderSteps(context);
    if (! lastRenderSucceeded)
    {
        // Nothing half-made may be shown or saved as a result; the stroke
        // passes write their tiles straight into the stroke result, so it may
        // be half-made too.
        brushSourceImage.reset();
        strokeResultImage.reset();
        if (outputImage != nullptr)
            outputImage->clear();
    }

    logStopwatch1({});

    // The next render is a preview of another size, or none: what the road
    // keeps for re-renders would stay beside the result while it is saved.
    if (context.finalRender)
        renderOperations->releaseWorkingRasters();

    // Whatever the operations left behind, no context is bound here any more.
    renderOperations->finishSequence();
}

bool TessarynEffect::renderSteps(LayerRenderContext& context)
{
    const auto* source = context.imageBelow;
    if (! isUsableImage(source))
        return false;

    Layer::render(context);
    if (! sameRasterSize(outputImage.get(), source))
        return false;

    const float s = context.scale;
    willRender();
    const auto values = tessarynProcessingValues(*this, s);

    // A final render draws the effect straight into the output; a preview
    // into the kept stroke result, which the brushes' recomposition copies
    // into the output. The stroke passes draw in place, so that beside the
    // source and the output no more than one more full-size raster is held
    // (on a road that cannot draw in place, the passes' copy of their input).
    SxImageRgbaBytes* drawn = outputImage.get();
    if (context.finalRender)
    {
        brushSourceImage.reset();
        strokeResultImage.reset();
    }
    else if (ensureStrokeResultImage(*source))
        drawn = strokeResultImage.get();
    else
        return false;

    {
        // The orientation field, at 1000 pixels on the longer side unless
        // asked otherwise.
        RgbaPtr field(new SxImageRgbaBytes());
        if (! renderOperations->computeOrientationField(*field, *source, values.fieldPreBlurRadius,
                                                        values.fieldTensorBlur, context.orientationAtImageSize))
            return false;

        drawn->copyPixelsFrom(*source);

        // Lightness (and by choice the colour axes) sharpened in Lab.
        if (! renderOperations->applyUnsharpMaskChannel(*drawn, values.detailRadius, values.lightnessAmount,
                                                        values.colourAxesAmount, values.colourAxesAmount))
            return false;
        // A final render keeps nothing for re-renders: the pre-sharpening's
        // working rasters (tall bands for its widest radius) go before the
        // passes make theirs, so that the two sets are never held together.
        if (context.finalRender)
            renderOperations->releaseWorkingRasters();

        // Dark strokes: the lightest-value merge keeps the darkest strokes of
        // the inverted image.
        if (values.darkStrokes)
            renderOperations->invertColours(*drawn);

        if (! renderStrokePasses(*drawn, *field, values))
            return false;
    }

    if (values.darkStrokes)
        renderOperations->invertColours(*drawn);

    if (! renderOperations->applySaturateContrastGamma(*drawn, values.resultSaturation, values.resultContrast, 0.0f,
                                                       lumaWeights))
        return false;

    if (values.runPostSharpen
        && ! renderOperations->applyUnsharpMask(*drawn, values.postSharpenRadius, values.postSharpenAmount))
        return false;

    return finishBrushStep(context, *source, values);
}

bool TessarynEffect::ensureStrokeResultImage(const SxImageRgbaBytes& source)
{
    return ensureImageOfSize(strokeResultImage, source);
}

bool TessarynEffect::ensureImageOfSize(SxOwned<SxImageRgbaBytes>& image, const SxImageRgbaBytes& source)
{
    if (sameRasterSize(image.get(), &source))
        return true;
    image.reset();
    image.reset(new SxImageRgbaBytes(source.width, source.height));
    if (image->isValid())
        return true;
    image.reset();
    return false;
}

bool TessarynEffect::renderStrokePasses(SxImageRgbaBytes& image, const SxImageRgbaBytes& field,
                                        const TessarynProcessingValues& values)
{
    // Every pass starts from the same image; the result keeps the lightest.
    return renderOperations->renderStrokePassesInPlace(image, field, values.passAngles,
                                                       TessarynProcessingValues::passCount, values.strokePass);
}

bool TessarynEffect::finishBrushStep(const LayerRenderContext& context, const SxImageRgbaBytes& source,
                                     const TessarynProcessingValues& values)
{
    if (context.finalRender)
    {
        // The output holds the stroke result. imageLock is held, so the mask
        // cannot change under us. A mask the brushes never touched shows
        // nothing of the brush source.
        if (brushMask == nullptr || ! brushMask->isValid() || ! maskHasCoverage(*brushMask))
            return true;
        RgbaPtr brushSource(source.clone());
        if (brushSource == nullptr || ! brushSource->isValid())
            return false;
        if (! renderOperations->applySaturateContrastGamma(*brushSource, values.brushSourceSaturation,
                                                           values.brushSourceContrast, 0.0f, lumaWeights))
            return false;
        return mergeThroughMask(*outputImage, *brushSource, *brushMask, nullptr);
    }

    // The brush source of the last preview is drawn over again while the
    // size holds: its memory is already touched.
    if (! ensureImageOfSize(brushSourceImage, source))
        return false;
    brushSourceImage->copyPixelsFrom(source);
    if (! renderOperations->applySaturateContrastGamma(*brushSourceImage, values.brushSourceSaturation,
                                                       values.brushSourceContrast, 0.0f, lumaWeights))
        return false;

    // renderIfNeeded composes the output from the kept images.
    outputImage->clear();
    return true;
}

SxImageRgbaBytes* TessarynEffect::renderIfNeeded(LayerRenderContext& context)
{
    const auto* source = context.imageBelow;
    if (! isUsableImage(source))
        return nullptr;

    // A preview needs both kept images: after a final render they are gone
    // although the output still looks current.
    const bool keptImagesMissing = ! context.finalRender
                                   && (strokeResultImage == nullptr || brushSourceImage == nullptr);

    if (dirty || keptImagesMissing || ! sameRasterSize(outputImage.get(), source))
    {
        render(context);
        if (! lastRenderSucceeded)
        {
            dirty = true;
            return nullptr;
        }
        dirty = false;
    }

    if (context.finalRender)
        return outputImage.get();

    recomposeRegion(context);
    return outputImage.get();
}

void TessarynEffect::recomposeRegion(const LayerRenderContext& context)
{
    // The mask is replaced and resized, and the kept images dropped, under imageLock.
    const juce::ScopedLock lock(imageLock);
    if (outputImage == nullptr)
        return;

    const auto bounds = SxRect::forImage(outputImage->width, outputImage->height);
    SxRect area = context.region;
    if (! area.isNull() && ! area.overlaps(bounds))
        return;
    area.intersect(bounds);

    if (strokeResultImage != nullptr)
        outputImage->copyRectFrom(*strokeResultImage, area, SxPoint(area.left, area.top));

    if (brushMask != nullptr && brushMask->isValid() && brushSourceImage != nullptr)
        mergeThroughMask(*outputImage, *brushSourceImage, *brushMask, &area);
}
