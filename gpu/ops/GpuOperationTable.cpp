#include "gpu/ops/GpuOperationTable.h"

#include "gpu/ops/BilateralOps.h"
#include "gpu/ops/BlendOps.h"
#include "gpu/ops/BlurOps.h"
#include "gpu/ops/BumpLightingOps.h"
#include "gpu/ops/ColourLookupOps.h"
#include "gpu/ops/ColourOps.h"
#include "gpu/ops/EdgeGuidedOps.h"
#include "gpu/ops/FractalNoiseOps.h"
#include "gpu/ops/GuidedSmoothingOps.h"
#include "gpu/ops/HandTintOps.h"
#include "gpu/ops/LabOps.h"
#include "gpu/ops/MultiPassOps.h"
#include "gpu/ops/NoiseMapOps.h"
#include "gpu/ops/RegionMaskOps.h"
#include "gpu/ops/ResizeOps.h"
#include "gpu/ops/ShadowOps.h"
#include "gpu/ops/StrokePassOps.h"
#include "gpu/ops/StructureTensorAngles.h"
#include "gpu/ops/TensorGuidedOps.h"
#include "gpu/ops/TensorSmoothingOps.h"
#include "gpu/ops/UnsharpMaskOps.h"
#include "gpu/ops/WetPaintOps.h"

#include <cstdint>
#include <limits>

namespace
{
    using Settings = GpuSampleSettings;

    constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
    constexpr float lumaWeights[4] = { 0.0f, 0.2125f, 0.7154f, 0.0721f };
    constexpr float strokeAngles[2] = { 0.3f, 1.2f };
    constexpr int firstTile = 0;

    // The taken value, or the refused one.
    template <typename T>
    T sampleSetting(Settings settings, T taken, T refused)
    {
        return settings == Settings::taken ? taken : refused;
    }

    // A setting that is a number when taken and NaN when refused.
    float numberOrNaN(Settings settings, float taken) { return sampleSetting(settings, taken, notANumber); }

    SxOwned<SxImageRgbaBytes> makeSampleImage(int width, int height, uint32_t seed)
    {
        SxOwned<SxImageRgbaBytes> image(new SxImageRgbaBytes(width, height));
        uint32_t state = seed;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width * 4; ++x)
            {
                state = state * 1664525u + 1013904223u;
                image->getRow(y)[x] = (uint8_t) (state >> 24);
            }
        return image;
    }

    SxOwned<SxImageAlphaByte> makeSampleMask(int width, int height)
    {
        SxOwned<SxImageAlphaByte> mask(new SxImageAlphaByte(width, height));
        for (int i = 0; i < width * height; ++i)
            mask->pixels[i] = (uint8_t) (i * 7);
        return mask;
    }

    SxOwned<SxImageRgbaBytes> makeFlatField(int width, int height)
    {
        SxOwned<SxImageRgbaBytes> field(new SxImageRgbaBytes(width, height));
        field->fillRect(SxRect::forImage(width, height), 0xc8800000u);
        return field;
    }

    using Sample = GpuOperationSample;

    const std::vector<GpuOperationRow> operationRows = {
        // Bilateral filters
        { "bilateralFilterGpu",
          [](Sample& s, Settings w) { return bilateralFilterGpu(*s.image, numberOrNaN(w, 4.0f), 1.0f, 1.0f); }, true },
        { "bilateralFilterSinglePassGpu",
          [](Sample& s, Settings w) { return bilateralFilterSinglePassGpu(*s.image, numberOrNaN(w, 4.0f), 1.0f, 1.0f, 2); },
          true },
        { "bilateralEdgeFilterGpu",
          [](Sample& s, Settings w) { return bilateralEdgeFilterGpu(*s.image, numberOrNaN(w, 4.0f), 1.0f, 1.0f, 2); },
          true },

        // Blends
        { "blendLightenGpu", [](Sample& s, Settings w) { return blendLightenGpu(*s.image, *s.top, numberOrNaN(w, 1.0f)); },
          true },
        { "blendWithMaskGpu",
          [](Sample& s, Settings w) { return blendWithMaskGpu(*s.image, *s.top, *s.map, numberOrNaN(w, 1.0f)); }, true },
        { "blendOverlayGpu", [](Sample& s, Settings w) { return blendOverlayGpu(*s.image, *s.top, numberOrNaN(w, 1.0f)); },
          true },
        { "blendOverlayMultiplyGpu",
          [](Sample& s, Settings w) { return blendOverlayMultiplyGpu(*s.image, *s.top, numberOrNaN(w, 1.0f)); }, true },
        { "blendVividLightColorBurnGpu",
          [](Sample& s, Settings w) { return blendVividLightColorBurnGpu(*s.image, *s.top, numberOrNaN(w, 1.0f)); }, true },

        // Blurs
        { "gaussianBlurGpu", [](Sample& s, Settings w) { return gaussianBlurGpu(*s.image, numberOrNaN(w, 3.0f), false); },
          true },
        { "gaussianBlurGpu", [](Sample& s, Settings w) { return gaussianBlurGpu(*s.mask, numberOrNaN(w, 3.0f), false); },
          true },
        { "boxBlurGpu", [](Sample& s, Settings w) { return boxBlurGpu(*s.image, 3.0f, 1.0f, sampleSetting(w, 1, 0)); },
          true },
        { "motionBlurGpu", [](Sample& s, Settings w) { return motionBlurGpu(*s.image, numberOrNaN(w, 10.0f), 0.5f, 0); },
          true },

        // Lighting, colour and tone
        { "applyBumpMapLightingGpu",
          [](Sample& s, Settings w)
          { return applyBumpMapLightingGpu(*s.image, *s.map, 1.0f, numberOrNaN(w, 0.0f), 45.0f, 5.0f, 1.0f, 1.0f); },
          true },
        { "applyFixedBumpMapLightingGpu",
          [](Sample& s, Settings w)
          { return applyFixedBumpMapLightingGpu(*s.image, *s.map, numberOrNaN(w, 1.0f), 5.0f, 1.0f, 1.0f); },
          true },
        { "applyColourLookupGpu",
          [](Sample& s, Settings w) { return applyColourLookupGpu(*s.image, *s.lookup, numberOrNaN(w, 1.0f)); }, true },
        { "applySaturateContrastGammaGpu",
          [](Sample& s, Settings w)
          { return applySaturateContrastGammaGpu(*s.image, numberOrNaN(w, 1.5f), 0.2f, 1.0f, lumaWeights); },
          true },
        { "applyLocalContrastGpu",
          [](Sample& s, Settings w) { return applyLocalContrastGpu(*s.image, 20.0f, numberOrNaN(w, 0.5f)); }, true },
        { "compositeHandTintGpu",
          [](Sample& s, Settings w) { return compositeHandTintGpu(*s.image, *s.top, sampleSetting(w, 0, 1), 1.0f); },
          true },
        { "convertRgbToLabGpu", [](Sample& s, Settings) { return convertRgbToLabGpu(*s.image); }, false },
        { "convertLabToRgbGpu", [](Sample& s, Settings) { return convertLabToRgbGpu(*s.image); }, false },
        { "makeToneRangeMaskGpu",
          [](Sample& s, Settings w) { return makeToneRangeMaskGpu(*s.image, *s.mask, numberOrNaN(w, 0.5f), 0); }, true },

        // Edge-guided and multi-pass operations, with their mask forms
        { "applyEdgeJitterGpu",
          [](Sample& s, Settings w) { return applyEdgeJitterGpu(*s.image, *s.map, 2.0f, 10.0f, numberOrNaN(w, 1.0f), 2); },
          true },
        { "applyEdgeDiffuseGpu",
          [](Sample& s, Settings w) { return applyEdgeDiffuseGpu(*s.image, *s.map, 2.0f, numberOrNaN(w, 1.0f), 2); },
          true },
        { "applyEdgeJitterGpu",
          [](Sample& s, Settings w) { return s.mask->applyEdgeJitterGpu(*s.map, 2.0f, 10.0f, numberOrNaN(w, 1.0f), 2); },
          true },
        { "applyEdgeDiffuseGpu",
          [](Sample& s, Settings w) { return s.mask->applyEdgeDiffuseGpu(*s.map, 2.0f, numberOrNaN(w, 1.0f), 2); },
          true },
        { "applyDiffuseGpu", [](Sample& s, Settings w) { return applyDiffuseGpu(*s.image, 2.0f, 2, numberOrNaN(w, 1.0f)); },
          true },
        { "applyNeighbourPassesGpu",
          [](Sample& s, Settings w) { return applyNeighbourPassesGpu(*s.image, sampleSetting(w, 2u, UINT32_MAX)); }, true },
        { "applyRepeatedPassesGpu",
          [](Sample& s, Settings w) { return applyRepeatedPassesGpu(*s.image, sampleSetting(w, 2u, UINT32_MAX)); }, true },
        { "applyDiffuseGpu", [](Sample& s, Settings w) { return s.mask->applyDiffuseGpu(2.0f, 2, numberOrNaN(w, 1.0f)); },
          true },
        { "applyNeighbourPassesGpu",
          [](Sample& s, Settings w) { return s.mask->applyNeighbourPassesGpu(sampleSetting(w, 2u, UINT32_MAX)); }, true },
        { "applyRepeatedPassesGpu",
          [](Sample& s, Settings w) { return s.mask->applyRepeatedPassesGpu(sampleSetting(w, 2u, UINT32_MAX)); }, true },

        // Noise
        { "generateFractalNoiseMaskGpu",
          [](Sample& s, Settings w) { return generateFractalNoiseMaskGpu(*s.mask, numberOrNaN(w, 2.0f), 0.0f, 1.0f); },
          true },
        { "applyFractalNoiseGpu",
          [](Sample& s, Settings w) { return applyFractalNoiseGpu(*s.image, 2.0f, numberOrNaN(w, 0.5f), 0.0f, 1.0f); },
          true },
        { "applyFractalNoise2Gpu",
          [](Sample& s, Settings w) { return applyFractalNoise2Gpu(*s.image, 2.0f, numberOrNaN(w, 0.5f), 0.0f, 1.0f); },
          true },
        { "blurMaskWithNoiseMapGpu",
          [](Sample& s, Settings w) { return blurMaskWithNoiseMapGpu(*s.mask, *s.map, numberOrNaN(w, 0.0f), 2.0f, false); },
          true },
        { "roughenMaskEdgesGpu",
          [](Sample& s, Settings w)
          { return roughenMaskEdgesGpu(*s.mask, *s.map, *s.map, numberOrNaN(w, 0.0f), 2.0f, 1.0f); },
          true },

        // Smoothing along fields
        { "applyAnisotropicSmoothGpu",
          [](Sample& s, Settings w) { return applyAnisotropicSmoothGpu(*s.image, *s.field, numberOrNaN(w, 5.0f), 1.0f, 1); },
          true },
        { "applyEdgeFlowGpu",
          [](Sample& s, Settings w) { return applyEdgeFlowGpu(*s.image, *s.field, numberOrNaN(w, 5.0f), 1, 1.0f); }, true },
        { "applyEdgeFlowEdgeAwareGpu",
          [](Sample& s, Settings w)
          { return applyEdgeFlowEdgeAwareGpu(*s.image, *s.field, *s.map, 5.0f, numberOrNaN(w, 0.5f), 1.0f, 1); },
          true },
        { "applyTensorGuidedPassesGpu",
          [](Sample& s, Settings w)
          { return applyTensorGuidedPassesGpu(*s.image, *s.field, 4.0f, numberOrNaN(w, 2.0f), 1.0f, 0.0f, 2); },
          true },
        { "smoothAnisotropicTensorGpu",
          [](Sample& s, Settings w)
          { return smoothAnisotropicTensorGpu(*s.image, numberOrNaN(w, 10.0f), 0.8f, 30.0f, 2.0f, nullptr, nullptr); },
          true },
        { "smoothAnisotropicSinglePassGpu",
          [](Sample& s, Settings w)
          { return smoothAnisotropicSinglePassGpu(*s.image, numberOrNaN(w, 10.0f), 0.8f, 2.0f, nullptr, nullptr, 0.0f); },
          true },
        { "smoothAnisotropicTileGpu",
          [](Sample& s, Settings w)
          {
              return smoothAnisotropicTileGpu(*s.image, numberOrNaN(w, 10.0f), 0.8f, 30.0f, 2.0f, *s.tensorImage, s.map.get(),
                                              &firstTile, &firstTile, GpuOperationSample::width);
          },
          true },
        { "computeStructureTensorAngles",
          [](Sample& s, Settings w) { return computeStructureTensorAngles(*s.image, numberOrNaN(w, 1.0f), 2.0f, true); },
          true },

        // Sharpening, resizing and the stroke passes
        { "applyUnsharpMaskGpu", [](Sample& s, Settings w) { return applyUnsharpMaskGpu(*s.image, numberOrNaN(w, 3.0f), 1.0f); },
          true },
        { "applyUnsharpMaskChannelGpu",
          [](Sample& s, Settings w) { return applyUnsharpMaskChannelGpu(*s.image, numberOrNaN(w, 3.0f), 1.0f, 0.0f, 0.0f); },
          true },
        { "resizeImageGpu",
          [](Sample& s, Settings w)
          { return resizeImageGpu(*s.image, sampleSetting(w, SxPoint(40.0f, 30.0f), SxPoint(0.0f, 30.0f)), 1); },
          true },
        { "renderStrokePassGpu",
          [](Sample& s, Settings w)
          {
              return renderStrokePassGpu(*s.image, *s.top, *s.field, 5.0f, 10.0f, 0.3f, 1.5f, numberOrNaN(w, 1.0f), 7.5f,
                                         0.7f, 1.0f);
          },
          true },
        { "renderStrokePassesGpu",
          [](Sample& s, Settings w)
          {
              return renderStrokePassesGpu(*s.image, *s.top, *s.field, 5.0f, 10.0f, strokeAngles, sampleSetting(w, 2, 0),
                                           1.5f, 1.0f, 7.5f, 0.7f, 1.0f);
          },
          true },

        // Shadows and watercolour
        { "renderPaperShadowGpu",
          [](Sample& s, Settings w) { return renderPaperShadowGpu(*s.image, s.heights, s.shading, 0, numberOrNaN(w, 1.0f)); },
          true },
        { "renderPaperShadowDualDepthGpu",
          [](Sample& s, Settings w)
          { return renderPaperShadowDualDepthGpu(*s.image, s.heights, s.heights, s.shading, 0, numberOrNaN(w, 1.0f)); },
          true },
        { "renderDropShadowGpu",
          [](Sample& s, Settings w) { return renderDropShadowGpu(*s.image, s.heights, s.shading, 1.0f, numberOrNaN(w, 1.0f)); },
          true },
        { "buildRegionMasksGpu",
          [](Sample& s, Settings w)
          {
              return buildRegionMasksGpu(s.regionMasks[0], s.regionMasks[1], s.regionMasks[2], *s.image, s.palette, 3.0f,
                                         0.0f, 1.0f, false, sampleSetting(w, 1.0f, 0.0f));
          },
          true },
        { "paintWetRegionsGpu",
          [](Sample& s, Settings w)
          {
              return paintWetRegionsGpu(*s.image, *s.field, *s.map, *s.map, *s.map, s.palette, numberOrNaN(w, 0.5f), 0.5f,
                                        0.5f, 0, 1.0f);
          },
          true },
    };
}

GpuOperationSample::GpuOperationSample()
    : image(makeSampleImage(width, height, 1u)),
      mask(makeSampleMask(width, height)),
      top(makeSampleImage(width, height, 2u)),
      field(makeFlatField(width, height)),
      lookup(makeSampleImage(512, 512, 3u)),
      map(makeSampleMask(width, height)),
      tensorImage(new SxImageRgbaFloat(width, height)),
      heights(width, height)
{
    for (int i = 0; i < width * height; ++i)
        heights.data[i] = (float) (i % 17);
    palette.add(0x204080ffu);
}

GpuOperationSample::~GpuOperationSample()
{
    for (auto* regionMask : regionMasks)
        if (regionMask != nullptr)
            regionMask->release();
}

const std::vector<GpuOperationRow>& gpuOperationTable()
{
    return operationRows;
}
