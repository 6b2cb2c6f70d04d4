#include "TessarynEffect.h"

#include "core/SxEmbeddedResources.h"
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxPixelLimit.h"
#include "core/SxPropertySet.h"
#include "core/SxRandom.h"
#include "core/SxUtilities.h"
#include "gpu/GPUImageOpenGLESContext.h"

#include <cmath>
#include <memory>

SxImageAlphaByte* TessarynEffect::brushMask = nullptr;
float TessarynEffect::brushSize = 120.0f;
float TessarynEffect::restoreBrushOpacity = 0.75f;
float TessarynEffect::removeBrushOpacity = 0.5f;
bool TessarynEffect::restoreBrushWasActive = false;
bool TessarynEffect::removeBrushWasActive = true;

namespace
{
    // Alpha (unused), then the weights of R, G and B.
    const float lumaWeights[4] = { 0.0f, 0.2125f, 0.7154f, 0.0721f };

    const char* const preSharpenKey = "preSharpen";
    const char* const preSharpenSizeKey = "preSharpenSize";
    const char* const colorizeEdgesKey = "colorizeEdges";
    const char* const strokeLengthKey = "strokeLength";
    const char* const sharpenKey = "sharpen";
    const char* const brightenLightKey = "brightenLight";
    const char* const postSharpenKey = "postSharpen";
    const char* const saturationKey = "saturation";
    const char* const contrastKey = "contrast";
    const char* const smoothingKey = "smoothing";
    const char* const strokeStyleKey = "strokeStyle";

    template <typename Raster>
    struct Release
    {
        void operator()(Raster* raster) const
        {
            if (raster != nullptr)
                raster->release();
        }
    };
    using RgbaPtr = std::unique_ptr<SxImageRgbaBytes, Release<SxImageRgbaBytes>>;
    using MaskPtr = std::unique_ptr<SxImageAlphaByte, Release<SxImageAlphaByte>>;

    template <typename Raster>
    void releaseRaster(Raster*& raster) noexcept
    {
        if (raster != nullptr)
            raster->release();
        raster = nullptr;
    }

    bool sameSize(const SxImageRgbaBytes* a, const SxImageRgbaBytes* b) noexcept
    {
        return a != nullptr && b != nullptr && a->width == b->width && a->height == b->height;
    }

    bool isUsableImage(const SxImageRgbaBytes* image) noexcept
    {
        return image != nullptr && image->isValid() && SxPixelLimit::isAcceptableSize(image->width, image->height);
    }

    float clampedUnit(float value, float startValue) noexcept
    {
        if (! std::isfinite(value))
            return startValue;
        return juce::jlimit(0.0f, 1.0f, value);
    }

    // The pre-sharpening radius of each detail style, before the scale.
    float detailRadiusFor(int detailStyle) noexcept
    {
        switch (detailStyle)
        {
            case 1:  return 15.0f;
            case 2:  return 45.0f;
            default: return 7.0f;
        }
    }

    // Pass i of 12 (from 1): (i / 12 + 1 / 24) x pi - pi / 2, the sum in
    // single precision and the rest in double precision.
    float strokeAngle(int pass) noexcept
    {
        const float turn = (float) pass / 12.0f + 0.041666668f;
        return (float) ((double) turn * juce::MathConstants<double>::pi - juce::MathConstants<double>::pi / 2.0);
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
        if (fitted == nullptr || ! fitted->resize(destination.width, destination.height, 1))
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
    releaseRaster(brushSourceImage);
    releaseRaster(strokeResultImage);
}

void TessarynEffect::setStartValues() noexcept
{
    preSharpen = 0.25f;
    preSharpenSize = 0;
    colorizeEdges = 0.25f;
    strokeLength = 0.5f;
    sharpen = 0.25f;
    brightenLight = 0.125f;
    smoothing = 0.25f;
    postSharpen = 0.25f;
    saturation = 0.25f;
    contrast = 0.25f;
    strokeStyle = 0;
}

void TessarynEffect::clampParameters() noexcept
{
    preSharpen = clampedUnit(preSharpen, 0.25f);
    colorizeEdges = clampedUnit(colorizeEdges, 0.25f);
    strokeLength = clampedUnit(strokeLength, 0.5f);
    sharpen = clampedUnit(sharpen, 0.25f);
    brightenLight = clampedUnit(brightenLight, 0.125f);
    smoothing = clampedUnit(smoothing, 0.25f);
    postSharpen = clampedUnit(postSharpen, 0.25f);
    saturation = clampedUnit(saturation, 0.25f);
    contrast = clampedUnit(contrast, 0.25f);
    preSharpenSize = juce::jlimit(0, 2, preSharpenSize);
    strokeStyle = juce::jlimit(0, 1, strokeStyle);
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
    // Drawn in field order; the light or dark stroke style is the user's.
    preSharpen = systemRandomFloat() * 0.25f + 0.1f;
    preSharpenSize = (int) (systemRandomFloat() * 3.0f);
    colorizeEdges = systemRandomFloat() * 0.2f;
    strokeLength = systemRandomFloat() * 0.25f + 0.1f;
    sharpen = systemRandomFloat() * 0.35f + 0.1f;
    brightenLight = systemRandomFloat() * 0.45f + 0.1f;
    smoothing = systemRandomFloat() * 0.35f + 0.1f;
    postSharpen = systemRandomFloat() * 0.35f + 0.3f;
    saturation = systemRandomFloat() * 0.35f + 0.2f;
    contrast = systemRandomFloat() * 0.35f + 0.1f;
    // A value of exactly 3 cannot come from [0, 1), but rounding must not make one.
    preSharpenSize = juce::jlimit(0, 2, preSharpenSize);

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

    set.setFloat(preSharpenKey, preSharpen);
    set.setInt(preSharpenSizeKey, preSharpenSize);
    set.setFloat(colorizeEdgesKey, colorizeEdges);
    set.setFloat(strokeLengthKey, strokeLength);
    set.setFloat(sharpenKey, sharpen);
    set.setFloat(brightenLightKey, brightenLight);
    set.setFloat(postSharpenKey, postSharpen);
    set.setFloat(saturationKey, saturation);
    set.setFloat(contrastKey, contrast);
    set.setFloat(smoothingKey, smoothing);
    set.setInt(strokeStyleKey, strokeStyle);
}

void TessarynEffect::loadSettings(const SxPropertySet& set, const bool& childSetForm)
{
    const auto readFloat = [&set](const char* key) { return (float) set.getDoubleValue(key, 0.0); };

    preSharpen = readFloat(preSharpenKey);
    preSharpenSize = set.getIntValue(preSharpenSizeKey, 0);
    colorizeEdges = readFloat(colorizeEdgesKey);
    strokeLength = readFloat(strokeLengthKey);
    sharpen = readFloat(sharpenKey);
    brightenLight = readFloat(brightenLightKey);
    postSharpen = readFloat(postSharpenKey);
    saturation = readFloat(saturationKey);
    contrast = readFloat(contrastKey);
    smoothing = readFloat(smoothingKey);
    strokeStyle = set.getIntValue(strokeStyleKey, 0);

    // Stored files are not trusted: a huge length or smoothing would make the
    // render run for hours, and NaN would spread through every pixel.
    clampParameters();

    refreshControls();
    Layer::loadSettings(set, childSetForm);
}

void TessarynEffect::sourceImageChanged(SxImageRgbaBytes* image, bool flag)
{
    Layer::sourceImageChanged(image, flag);

    const juce::ScopedLock lock(gpuRenderLock);
    releaseRaster(brushMask);
    releaseRaster(brushSourceImage);
    releaseRaster(strokeResultImage);

    if (image == nullptr || ! image->isValid())
        return;

    auto* mask = new SxImageAlphaByte(image->width, image->height);
    if (mask->isValid())
        brushMask = mask;
    else
        mask->release();
}

void TessarynEffect::releaseCachedImages()
{
    const juce::ScopedLock lock(gpuRenderLock);
    releaseRaster(brushSourceImage);
    releaseRaster(strokeResultImage);
}

void TessarynEffect::scaleToFullSize(SxImageRgbaBytes* preview, SxImageRgbaBytes* fullSize)
{
    Layer::scaleToFullSize(preview, fullSize);

    const juce::ScopedLock lock(gpuRenderLock);
    if (brushMask != nullptr && fullSize != nullptr && fullSize->isValid())
        brushMask->resize(fullSize->width, fullSize->height, 1);
}

void TessarynEffect::scaleToPreviewSize(SxImageRgbaBytes* preview, SxImageRgbaBytes* fullSize)
{
    Layer::scaleToPreviewSize(preview, fullSize);

    const juce::ScopedLock lock(gpuRenderLock);
    if (brushMask != nullptr && preview != nullptr && preview->isValid())
        brushMask->resize(preview->width, preview->height, 1);
}

void TessarynEffect::willRender() {}
void TessarynEffect::spareHook() {}

SxImageAlphaByte* TessarynEffect::getMaskImage() { return brushMask; }

// Render ----------------------------------------------------------------------

void TessarynEffect::render(LayerRenderContext& context)
{
    const juce::ScopedLock lock(gpuRenderLock);
    // The timing line at the end measures this render, not the time since 1970.
    startStopwatch1();

    lastRenderSucceeded = renderSteps(context);
    if (! lastRenderSucceeded)
    {
        // Nothing half-made may be shown or saved as a result.
        releaseRaster(brushSourceImage);
        if (outputImage != nullptr)
            outputImage->clear();
    }

    logStopwatch1({});

    // Whatever the operations left behind, the context is not bound here any more.
    releaseSharedGLContextFully();
}

bool TessarynEffect::renderSteps(LayerRenderContext& context)
{
    const auto* source = context.imageBelow;
    if (! isUsableImage(source))
        return false;

    Layer::render(context);
    if (! sameSize(outputImage, source))
        return false;

    if (! sameSize(strokeResultImage, source))
    {
        releaseRaster(strokeResultImage);
        strokeResultImage = new SxImageRgbaBytes(source->width, source->height);
        if (! strokeResultImage->isValid())
        {
            releaseRaster(strokeResultImage);
            return false;
        }
    }
    releaseRaster(brushSourceImage);

    const float s = context.scale;
    willRender();

    // The orientation field, at 1000 pixels on the longer side unless asked otherwise.
    {
        RgbaPtr field(source->clone());
        if (field == nullptr || ! field->isValid()
            || ! gpuOperations->computeStructureTensorAngles(*field, 1.0f, smoothing * 30.0f,
                                                              context.orientationAtImageSize))
            return false;

        outputImage->copyPixelsFrom(*source);

        // Lightness (and by choice the colour axes) sharpened in Lab.
        const float radius = s * detailRadiusFor(preSharpenSize);
        const float lightness = (preSharpen * 0.9f + 0.1f) * 3.0f;
        const float colourAxes = colorizeEdges * 5.0f;
        if (! gpuOperations->applyUnsharpMaskChannel(*outputImage, radius, lightness, colourAxes, colourAxes))
            return false;

        // Dark strokes: the lightest-value merge keeps the darkest strokes of
        // the inverted image.
        if (strokeStyle == 1)
            gpuOperations->invertColours(*outputImage);

        if (! renderStrokePasses(*outputImage, *field, s))
            return false;
    }

    if (strokeStyle == 1)
        gpuOperations->invertColours(*strokeResultImage);

    if (! gpuOperations->applySaturateContrastGamma(*strokeResultImage, saturation * 1.8f + 0.2f + 1.0f, contrast,
                                                    0.0f, lumaWeights))
        return false;

    if (postSharpen != 0.0f && ! gpuOperations->applyUnsharpMask(*strokeResultImage, s * 1.5f, postSharpen))
        return false;

    return finishBrushStep(context, *source);
}

bool TessarynEffect::renderStrokePasses(const SxImageRgbaBytes& input, const SxImageRgbaBytes& field, float s)
{
    const float smooth = (float) (((double) (smoothing * 0.9f) + 0.1) * 10.0);
    const float length = (strokeLength * 0.95f + 0.05f) * 25.0f * s;
    const float sharpRadius = s * 1.5f;
    const float sharpAmount = (sharpen * 0.8f + 0.2f) * (strokeLength * 0.7f + 0.3f) * (1.0f - preSharpen * 0.6f) * 6.0f;
    const float lightRadius = s * 7.5f;
    const float lightAmount = brightenLight * 0.75f * 2.0f;

    // Every pass starts from the same input. The first writes straight into
    // the result; the others go through one reused pass image each.
    RgbaPtr pass;
    for (int i = 1; i <= 12; ++i)
    {
        SxImageRgbaBytes* destination = strokeResultImage;
        if (i > 1)
        {
            if (pass == nullptr)
            {
                pass.reset(new SxImageRgbaBytes(input.width, input.height));
                if (! pass->isValid())
                    return false;
            }
            destination = pass.get();
        }

        destination->copyPixelsFrom(input);
        if (! gpuOperations->renderStrokePass(*destination, input, field, smooth, length, strokeAngle(i), sharpRadius,
                                              sharpAmount, lightRadius, lightAmount, s))
            return false;

        if (i > 1 && ! gpuOperations->blendLighten(*strokeResultImage, *pass, 1.0f))
            return false;
    }
    return true;
}

bool TessarynEffect::finishBrushStep(const LayerRenderContext& context, const SxImageRgbaBytes& source)
{
    if (context.finalRender)
    {
        outputImage->copyPixelsFrom(*strokeResultImage);
        strokeResultImage->copyPixelsFrom(source);
        if (! gpuOperations->applySaturateContrastGamma(*strokeResultImage, saturation * 2.0f, contrast, 0.0f,
                                                        lumaWeights))
            return false;

        // The render lock is held, so the mask cannot change under us.
        if (brushMask != nullptr && brushMask->isValid()
            && ! mergeThroughMask(*outputImage, *strokeResultImage, *brushMask, nullptr))
            return false;

        releaseRaster(strokeResultImage);
        return true;
    }

    brushSourceImage = source.clone();
    if (brushSourceImage == nullptr || ! brushSourceImage->isValid())
        return false;
    if (! gpuOperations->applySaturateContrastGamma(*brushSourceImage, saturation * 2.0f, contrast, 0.0f, lumaWeights))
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

    if (dirty || keptImagesMissing || ! sameSize(outputImage, source))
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
        return outputImage;

    recomposeRegion(context);
    return outputImage;
}

void TessarynEffect::recomposeRegion(const LayerRenderContext& context)
{
    // The mask is replaced and resized, and the kept images dropped, under the render lock.
    const juce::ScopedLock lock(gpuRenderLock);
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
