/*
 * Builds a table that pairs GPU operations with the checks of their settings, so that a caller can
 * run them in a loop on small made-up rasters. A row turns a sample and a choice of taken or
 * refused settings into one argument list, and passes that list to the operation or to its check,
 * so both judge the same values. The sample owns the rasters, the height plane, the shading and
 * the palette, and lends them to the rows by reference or pointer, apart from the palette, which
 * is copied. What an operation writes therefore stays in the sample for the next row run on it.
 * The caller fetches the table, makes a sample, and calls a row with both.
 */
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
#include <functional>
#include <limits>
#include <tuple>

namespace
{
    using Settings = GpuSampleSettings;

    // Stands for a refused float. NaN compares false with every number, so a check written only as
    // "below the minimum" or "above the maximum" would let it through; a check has to test for a
    // finite value, or ask whether the number is inside the range, to refuse it.
    constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
    // The last three weights add up to 1 (0.2125 + 0.7154 + 0.0721) and the first is 0. The array
    // sits at namespace scope because the saturation row passes a pointer to it, which has to
    // outlive the function that builds the argument list.
    constexpr float lumaWeights[4] = { 0.0f, 0.2125f, 0.7154f, 0.0721f };
    // Holds as many angles as the count of 2 that the renderStrokePassesGpu row passes with it.
    // Raise that count only together with this array, or the passes would read beyond its end.
    constexpr float strokeAngles[2] = { 0.3f, 1.2f };
    // A named constant rather than a literal because the tile row needs an address to pass. Its
    // static lifetime keeps the pointer good after the argument list has been built.
    constexpr int firstTile = 0;

    // The taken value, or the refused one.
    template <typename T>
    T sampleSetting(Settings settings, T taken, T refused)
    {
        // Any value other than Settings::taken picks the refused one. Both arguments are evaluated
        // before the choice and have to be of exactly one type for T to be deduced, which is why
        // pass counts are written as 2u beside UINT32_MAX.
        return settings == Settings::taken ? taken : refused;
    }

    // A setting that is a number when taken and NaN when refused.
    float numberOrNaN(Settings settings, float taken) { return sampleSetting(settings, taken, notANumber); }

    // Settings shared by the two stroke rows. The sharpen amount is the one field left to the
    // caller: the single-pass row sends NaN through it to be refused, while the row with several
    // passes keeps it at 1 and varies its pass count instead. The other fields stay fixed, so they
    // cannot be what makes taken and refused settings differ.
    SxStrokePassSettings strokeSettings(float sharpenAmount)
    {
        SxStrokePassSettings settings;
        settings.smoothLength = 5.0f;
        settings.motionLength = 10.0f;
        settings.sharpenRadius = 1.5f;
        settings.sharpenAmount = sharpenAmount;
        settings.lightnessRadius = 7.5f;
        settings.lightnessAmount = 0.7f;
        settings.docScale = 1.0f;
        return settings;
    }

    // Fills the raster with repeatable noise: the same size and seed give the same bytes on every
    // run, so results can be compared between runs. All four bytes of a pixel are noise, which
    // means no channel is constant. The caller owns the returned image.
    SxOwned<SxImageRgbaBytes> makeSampleImage(int width, int height, uint32_t seed)
    {
        SxOwned<SxImageRgbaBytes> image(new SxImageRgbaBytes(width, height));
        uint32_t state = seed;
        // The state runs on from one row to the next, so the rows differ from each other. Rows are
        // reached through getRow, which spares this loop any assumption about how they lie in
        // memory.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width * 4; ++x)
            {
                // A linear congruential step; unsigned 32-bit arithmetic wraps, which is the
                // modulus it relies on, so the state must stay uint32_t. From seed 1 the first
                // state is 1 * 1664525 + 1013904223 = 1015568748.
                state = state * 1664525u + 1013904223u;
                // Takes the top byte because the low bits of such a generator repeat after very
                // few steps; the lowest one merely alternates. The state 1015568748 gives 60.
                // Seeds 2 and 3 also start with 60, and the three sequences part from the second
                // byte on.
                image->getRow(y)[x] = (uint8_t) (state >> 24);
            }
        return image;
    }

    // Makes a mask with a regular ramp that needs no seed. The index runs over the whole raster
    // instead of restarting at each row, so the mask's pixels have to lie in one block of width *
    // height bytes.
    SxOwned<SxImageAlphaByte> makeSampleMask(int width, int height)
    {
        SxOwned<SxImageAlphaByte> mask(new SxImageAlphaByte(width, height));
        // The cast keeps the low 8 bits: index 36 gives 252, and index 37 gives 259, stored as 3.
        // As 7 shares no factor with 256, all 256 byte values turn up before the pattern repeats
        // at index 256.
        for (int i = 0; i < width * height; ++i)
            mask->pixels[i] = (uint8_t) (i * 7);
        return mask;
    }

    // Makes a direction or tensor field with one value over the whole raster, so an operation
    // guided by it finds no change of the field from pixel to pixel. It has the size of the sample
    // image, which it is passed along with.
    SxOwned<SxImageRgbaBytes> makeFlatField(int width, int height)
    {
        SxOwned<SxImageRgbaBytes> field(new SxImageRgbaBytes(width, height));
        field->fillRect(SxRect::forImage(width, height), 0xc8800000u);
        return field;
    }

    using Sample = GpuOperationSample;

    // A row whose call and settings check take the same arguments, made by
    // `arguments` for the sample and the settings (rasters by reference).
    template <typename Operation, typename Check, typename Arguments>
    GpuOperationRow checkedRow(const char* name, Operation operation, Check check, Arguments arguments)
    {
        // The functions are captured by value, since the row lives on after this call returns. The
        // argument list is made anew on each call, so it points at the rasters of the sample
        // passed in then. make_tuple turns ref and cref into plain references and copies
        // everything else. Operation and check both have to accept the full list; a check that
        // needs fewer values is wrapped in a lambda that takes the rest and ignores them.
        return { name, [=](Sample& s, Settings w) { return std::apply(operation, arguments(s, w)); },
                 [=](Sample& s, Settings w) { return std::apply(check, arguments(s, w)); } };
    }

    // A row of an operation without settings.
    template <typename Operation>
    GpuOperationRow plainRow(const char* name, Operation operation)
    {
        // The settings choice is ignored, so the operation does the same work for either value.
        // The check is null, and whoever walks the table has to test for that before calling it.
        return { name, [=](Sample& s, Settings) { return operation(*s.image); }, nullptr };
    }

    // Builds the rows in table order. In a checked row exactly one argument differs between taken
    // and refused settings, so a refusal that appears with the refused ones can be traced to that
    // argument. An operation that starts through runGpuImageOperation logs such a refusal and
    // returns false before it takes the render lock. To add a row, list the arguments in the
    // operation's own order and let sampleSetting or numberOrNaN vary one of them.
    std::vector<GpuOperationRow> makeOperationRows()
    {
        using std::cref;
        using std::make_tuple;
        using std::ref;
        // Names are not unique: gaussianBlurGpu, applyEdgeJitterGpu, applyDiffuseGpu and others
        // appear once for the image and once for the mask, so a name alone does not identify a
        // row. Such overloads are wrapped in lambdas because a bare overloaded name gives the
        // template no single function to deduce. Default arguments are also lost when a function
        // is passed as a value, so each list spells out all its values.
        return {
            // Bilateral filters
            checkedRow(
                "bilateralFilterGpu", bilateralFilterGpu,
                [](auto&&, float radius, float sigma, float multiply)
                { return bilateralSettingsRefusal(SxBilateralForm::twoStage, radius, sigma, multiply, 1); },
                [](Sample& s, Settings w) { return make_tuple(ref(*s.image), numberOrNaN(w, 4.0f), 1.0f, 1.0f); }),
            checkedRow(
                "bilateralFilterSinglePassGpu", bilateralFilterSinglePassGpu,
                [](auto&&, float radius, float sigma, float multiply, int passes)
                { return bilateralSettingsRefusal(SxBilateralForm::singlePass, radius, sigma, multiply, passes); },
                [](Sample& s, Settings w) { return make_tuple(ref(*s.image), numberOrNaN(w, 4.0f), 1.0f, 1.0f, 2); }),
            checkedRow(
                "bilateralEdgeFilterGpu", bilateralEdgeFilterGpu,
                [](auto&&, float radius, float sigma, float multiply, int passes)
                { return bilateralSettingsRefusal(SxBilateralForm::edge, radius, sigma, multiply, passes); },
                [](Sample& s, Settings w) { return make_tuple(ref(*s.image), numberOrNaN(w, 4.0f), 1.0f, 1.0f, 2); }),

            // Blends
            checkedRow("blendLightenGpu", blendLightenGpu, blendLightenRefusal,
                       [](Sample& s, Settings w)
                       { return make_tuple(ref(*s.image), cref(*s.top), numberOrNaN(w, 1.0f)); }),
            checkedRow("blendWithMaskGpu", blendWithMaskGpu, blendWithMaskRefusal,
                       [](Sample& s, Settings w)
                       { return make_tuple(ref(*s.image), cref(*s.top), cref(*s.map), numberOrNaN(w, 1.0f)); }),
            checkedRow("blendOverlayGpu", blendOverlayGpu, blendOverlayRefusal,
                       [](Sample& s, Settings w)
                       { return make_tuple(ref(*s.image), cref(*s.top), numberOrNaN(w, 1.0f)); }),
            checkedRow("blendOverlayMultiplyGpu", blendOverlayMultiplyGpu, blendOverlayMultiplyRefusal,
                       [](Sample& s, Settings w)
                       { return make_tuple(ref(*s.image), cref(*s.top), numberOrNaN(w, 1.0f)); }),
            checkedRow("blendVividLightColorBurnGpu", blendVividLightColorBurnGpu, blendVividLightColorBurnRefusal,
                       [](Sample& s, Settings w)
                       { return make_tuple(ref(*s.image), cref(*s.top), numberOrNaN(w, 1.0f)); }),

            // Blurs
            checkedRow(
                "gaussianBlurGpu",
                [](SxImageRgbaBytes& i, float radius, bool weighted) { return gaussianBlurGpu(i, radius, weighted); },
                [](auto&&, float radius, bool) { return gaussianBlurRefusal(radius); },
                [](Sample& s, Settings w) { return make_tuple(ref(*s.image), numberOrNaN(w, 3.0f), false); }),
            checkedRow(
                "gaussianBlurGpu",
                [](SxImageAlphaByte& m, float radius, bool weighted) { return gaussianBlurGpu(m, radius, weighted); },
                [](auto&&, float radius, bool) { return maskGaussianBlurRefusal(radius); },
                [](Sample& s, Settings w) { return make_tuple(ref(*s.mask), numberOrNaN(w, 3.0f), false); }),
            checkedRow(
                "boxBlurGpu", boxBlurGpu,
                [](auto&&, float size, float spread, int runs) { return boxBlurRefusal(size, spread, runs); },
                [](Sample& s, Settings w) { return make_tuple(ref(*s.image), 3.0f, 1.0f, sampleSetting(w, 1, 0)); }),
            checkedRow(
                "motionBlurGpu", motionBlurGpu,
                [](auto&&, float length, float angle, GpuMotionBlurWeights) { return motionBlurGpuRefusal(length, angle); },
                [](Sample& s, Settings w) { return make_tuple(ref(*s.image), numberOrNaN(w, 10.0f), 0.5f, GpuMotionBlurWeights::even); }),

            // Lighting, colour and tone
            checkedRow("applyBumpMapLightingGpu", applyBumpMapLightingGpu, bumpLightingRefusal,
                       [](Sample& s, Settings w)
                       {
                           // After the two rasters come the scale, two values for which the fixed
                           // form below supplies -45 and 55, then height, highlight and shadow.
                           // The first of those two is varied here. The fixed form has no place
                           // for it, so that row varies the scale instead.
                           return make_tuple(ref(*s.image), cref(*s.map), 1.0f, numberOrNaN(w, 0.0f), 45.0f, 5.0f, 1.0f,
                                             1.0f);
                       }),
            checkedRow(
                "applyFixedBumpMapLightingGpu", applyFixedBumpMapLightingGpu,
                [](const SxImageRgbaBytes& i, const SxImageAlphaByte& map, float scale, float height, float highlight,
                   float shadow)
                { return bumpLightingRefusal(i, map, scale, -45.0f, 55.0f, height, highlight, shadow); },
                [](Sample& s, Settings w)
                { return make_tuple(ref(*s.image), cref(*s.map), numberOrNaN(w, 1.0f), 5.0f, 1.0f, 1.0f); }),
            checkedRow(
                "applyColourLookupGpu", applyColourLookupGpu,
                [](auto&&, const SxImageRgbaBytes& lookup, float strength)
                { return colourLookupRefusal(lookup, strength); },
                [](Sample& s, Settings w) { return make_tuple(ref(*s.image), cref(*s.lookup), numberOrNaN(w, 1.0f)); }),
            checkedRow(
                "applySaturateContrastGammaGpu", applySaturateContrastGammaGpu,
                [](auto&&, float saturation, float contrast, float gamma, const float* weights)
                { return saturateContrastGammaRefusal(saturation, contrast, gamma, weights); },
                [](Sample& s, Settings w)
                { return make_tuple(ref(*s.image), numberOrNaN(w, 1.5f), 0.2f, 1.0f, (const float*) lumaWeights); }),
            checkedRow("applyLocalContrastGpu", applyLocalContrastGpu, localContrastRefusal,
                       [](Sample& s, Settings w) { return make_tuple(ref(*s.image), 20.0f, numberOrNaN(w, 0.5f)); }),
            checkedRow(
                "compositeHandTintGpu", compositeHandTintGpu,
                [](auto&&, const SxImageRgbaBytes& source, GpuHandTintMode mode, float strength)
                { return handTintRefusal(source, mode, strength); },
                [](Sample& s, Settings w)
                {
                    // An enum has no NaN, so the refused setting is the number 1 cast to the mode
                    // type. The cast is needed because both choices must have the same type. The
                    // strength stays at 1 and cannot cause the refusal.
                    return make_tuple(ref(*s.image), cref(*s.top),
                                      sampleSetting(w, GpuHandTintMode::byBrightness, (GpuHandTintMode) 1), 1.0f);
                }),
            plainRow("convertRgbToLabGpu", convertRgbToLabGpu),
            plainRow("convertLabToRgbGpu", convertLabToRgbGpu),
            checkedRow(
                "makeToneRangeMaskGpu", makeToneRangeMaskGpu,
                [](const SxImageRgbaBytes& i, const SxImageAlphaByte& m, float amount, int)
                { return toneRangeMaskRefusal(i, m, amount); },
                [](Sample& s, Settings w)
                { return make_tuple(cref(*s.image), ref(*s.mask), numberOrNaN(w, 0.5f), 0); }),

            // Edge-guided and multi-pass operations, with their mask forms
            checkedRow(
                "applyEdgeJitterGpu",
                [](SxImageRgbaBytes& i, const SxImageAlphaByte& map, float radius, float difference, float seed,
                   uint32_t passes) { return applyEdgeJitterGpu(i, map, radius, difference, seed, passes); },
                [](const SxImageRgbaBytes& i, const SxImageAlphaByte& map, float radius, float difference, float seed,
                   uint32_t passes)
                { return edgeJitterRefusal(i.width, i.height, map, radius, difference, seed, passes); },
                [](Sample& s, Settings w)
                { return make_tuple(ref(*s.image), cref(*s.map), 2.0f, 10.0f, numberOrNaN(w, 1.0f), 2u); }),
            checkedRow(
                "applyEdgeDiffuseGpu",
                [](SxImageRgbaBytes& i, const SxImageAlphaByte& map, float radius, float seed, uint32_t passes)
                { return applyEdgeDiffuseGpu(i, map, radius, seed, passes); },
                [](const SxImageRgbaBytes& i, const SxImageAlphaByte& map, float radius, float seed, uint32_t passes)
                { return edgeDiffuseRefusal(i.width, i.height, map, radius, seed, passes); },
                [](Sample& s, Settings w)
                { return make_tuple(ref(*s.image), cref(*s.map), 2.0f, numberOrNaN(w, 1.0f), 2u); }),
            checkedRow(
                "applyEdgeJitterGpu",
                [](SxImageAlphaByte& m, const SxImageAlphaByte& map, float radius, float difference, float seed,
                   uint32_t passes) { return applyEdgeJitterGpu(m, map, radius, difference, seed, passes); },
                [](const SxImageAlphaByte& m, const SxImageAlphaByte& map, float radius, float difference, float seed,
                   uint32_t passes)
                { return edgeJitterRefusal(m.width, m.height, map, radius, difference, seed, passes); },
                [](Sample& s, Settings w)
                { return make_tuple(ref(*s.mask), cref(*s.map), 2.0f, 10.0f, numberOrNaN(w, 1.0f), 2u); }),
            checkedRow(
                "applyEdgeDiffuseGpu",
                [](SxImageAlphaByte& m, const SxImageAlphaByte& map, float radius, float seed, uint32_t passes)
                { return applyEdgeDiffuseGpu(m, map, radius, seed, passes); },
                [](const SxImageAlphaByte& m, const SxImageAlphaByte& map, float radius, float seed, uint32_t passes)
                { return edgeDiffuseRefusal(m.width, m.height, map, radius, seed, passes); },
                [](Sample& s, Settings w)
                { return make_tuple(ref(*s.mask), cref(*s.map), 2.0f, numberOrNaN(w, 1.0f), 2u); }),
            checkedRow(
                "applyDiffuseGpu",
                [](SxImageRgbaBytes& i, float diffuse, uint32_t passes, float seed)
                { return applyDiffuseGpu(i, diffuse, passes, seed); },
                [](auto&&, float diffuse, uint32_t passes, float seed)
                { return multiPassRefusal(SxMultiPassKind::diffuse, diffuse, passes, seed); },
                [](Sample& s, Settings w) { return make_tuple(ref(*s.image), 2.0f, 2u, numberOrNaN(w, 1.0f)); }),
            checkedRow(
                "applyNeighbourPassesGpu",
                [](SxImageRgbaBytes& i, uint32_t passes) { return applyNeighbourPassesGpu(i, passes); },
                [](auto&&, uint32_t passes)
                { return multiPassRefusal(SxMultiPassKind::neighbour, 0.0f, passes, 0.0f); },
                [](Sample& s, Settings w) { return make_tuple(ref(*s.image), sampleSetting(w, 2u, UINT32_MAX)); }),
            checkedRow(
                "applyRepeatedPassesGpu",
                [](SxImageRgbaBytes& i, uint32_t passes) { return applyRepeatedPassesGpu(i, passes); },
                [](auto&&, uint32_t passes) { return multiPassRefusal(SxMultiPassKind::repeated, 0.0f, passes, 0.0f); },
                [](Sample& s, Settings w) { return make_tuple(ref(*s.image), sampleSetting(w, 2u, UINT32_MAX)); }),
            checkedRow(
                "applyDiffuseGpu",
                [](SxImageAlphaByte& m, float diffuse, uint32_t passes, float seed)
                { return applyDiffuseGpu(m, diffuse, passes, seed); },
                [](auto&&, float diffuse, uint32_t passes, float seed)
                { return multiPassRefusal(SxMultiPassKind::diffuse, diffuse, passes, seed); },
                [](Sample& s, Settings w) { return make_tuple(ref(*s.mask), 2.0f, 2u, numberOrNaN(w, 1.0f)); }),
            checkedRow(
                "applyNeighbourPassesGpu",
                [](SxImageAlphaByte& m, uint32_t passes) { return applyNeighbourPassesGpu(m, passes); },
                [](auto&&, uint32_t passes)
                { return multiPassRefusal(SxMultiPassKind::neighbour, 0.0f, passes, 0.0f); },
                [](Sample& s, Settings w) { return make_tuple(ref(*s.mask), sampleSetting(w, 2u, UINT32_MAX)); }),
            checkedRow(
                "applyRepeatedPassesGpu",
                [](SxImageAlphaByte& m, uint32_t passes) { return applyRepeatedPassesGpu(m, passes); },
                [](auto&&, uint32_t passes) { return multiPassRefusal(SxMultiPassKind::repeated, 0.0f, passes, 0.0f); },
                [](Sample& s, Settings w) { return make_tuple(ref(*s.mask), sampleSetting(w, 2u, UINT32_MAX)); }),

            // Noise
            checkedRow(
                "generateFractalNoiseMaskGpu", generateFractalNoiseMaskGpu,
                [](auto&&, float scale, float roughness, float seed)
                { return fractalNoiseMaskRefusal(scale, roughness, seed); },
                [](Sample& s, Settings w) { return make_tuple(ref(*s.mask), numberOrNaN(w, 2.0f), 0.0f, 1.0f); }),
            checkedRow(
                "applyFractalNoiseGpu", applyFractalNoiseGpu,
                [](auto&&, float scale, float strength, float roughness, float seed)
                { return fractalNoiseRefusal(scale, strength, roughness, seed); },
                [](Sample& s, Settings w)
                { return make_tuple(ref(*s.image), 2.0f, numberOrNaN(w, 0.5f), 0.0f, 1.0f); }),
            checkedRow(
                "applyFractalNoise2Gpu", applyFractalNoise2Gpu,
                [](auto&&, float scale, float strength, float roughness, float seed)
                { return fractalNoiseRefusal(scale, strength, roughness, seed); },
                [](Sample& s, Settings w)
                { return make_tuple(ref(*s.image), 2.0f, numberOrNaN(w, 0.5f), 0.0f, 1.0f); }),
            checkedRow(
                "blurMaskWithNoiseMapGpu", blurMaskWithNoiseMapGpu,
                [](const SxImageAlphaByte& m, const SxImageAlphaByte& map, float seed, float radius, bool)
                { return noiseMapBlurRefusal(m, map, seed, radius); },
                [](Sample& s, Settings w)
                { return make_tuple(ref(*s.mask), cref(*s.map), numberOrNaN(w, 0.0f), 2.0f, false); }),
            checkedRow("roughenMaskEdgesGpu", roughenMaskEdgesGpu, roughenEdgesRefusal,
                       [](Sample& s, Settings w)
                       {
                           // One map serves as both of the map arguments, which is possible
                           // because they are passed as const references. The mask is a raster of
                           // its own, so writing to it does not alter what is read from the map.
                           return make_tuple(ref(*s.mask), cref(*s.map), cref(*s.map), numberOrNaN(w, 0.0f), 2.0f,
                                             1.0f);
                       }),

            // Smoothing along fields
            checkedRow(
                "applyAnisotropicSmoothGpu", applyAnisotropicSmoothGpu,
                [](auto&&, const SxImageRgbaBytes& field, float length, float scale, int passes)
                { return anisotropicSmoothRefusal(field, length, scale, passes); },
                [](Sample& s, Settings w)
                { return make_tuple(ref(*s.image), cref(*s.field), numberOrNaN(w, 5.0f), 1.0f, 1); }),
            checkedRow(
                "applyEdgeFlowGpu", applyEdgeFlowGpu,
                [](auto&&, const SxImageRgbaBytes& field, float length, int passes, float scale)
                { return edgeFlowRefusal(field, length, passes, scale); },
                [](Sample& s, Settings w)
                { return make_tuple(ref(*s.image), cref(*s.field), numberOrNaN(w, 5.0f), 1, 1.0f); }),
            checkedRow(
                "applyEdgeFlowEdgeAwareGpu", applyEdgeFlowEdgeAwareGpu,
                [](auto&&, const SxImageRgbaBytes& field, const SxImageAlphaByte& edges, float length, float sigma,
                   float scale, int passes)
                { return edgeFlowEdgeAwareRefusal(field, edges, length, sigma, scale, passes); },
                [](Sample& s, Settings w)
                {
                    // Here the scale comes before the pass count, as in applyAnisotropicSmoothGpu,
                    // while applyEdgeFlowGpu takes the count first. Swapping them would still
                    // compile, because int and float convert into each other silently, so check
                    // the order against the parameter names in the row's check.
                    return make_tuple(ref(*s.image), cref(*s.field), cref(*s.map), 5.0f, numberOrNaN(w, 0.5f), 1.0f, 1);
                }),
            checkedRow("applyTensorGuidedPassesGpu", applyTensorGuidedPassesGpu, tensorGuidedPassesRefusal,
                       [](Sample& s, Settings w)
                       {
                           // Operation and check are passed as they are, without a lambda, because
                           // both accept this one argument list. A parameter added to one of them
                           // has to be added to the other, or the check has to be wrapped as in
                           // the rows around it.
                           return make_tuple(ref(*s.image), cref(*s.field), 4.0f, numberOrNaN(w, 2.0f), 1.0f, 0.0f, 2u);
                       }),
            checkedRow(
                "smoothAnisotropicTensorGpu", smoothAnisotropicTensorGpu,
                [](auto&&, float amplitude, float step, float angleStep, float precision,
                   const cimg_library::CImg<float>* field, const SxImageAlphaByte*)
                { return tensorSmoothingRefusal(amplitude, step, angleStep, precision, field); },
                [](Sample& s, Settings w)
                {
                    // Both pointers are null, so this row runs without a field computed beforehand
                    // and without a mask. The check is handed the field pointer but not the mask
                    // pointer. The numbers are amplitude, step, angle step and precision, in that
                    // order.
                    return make_tuple(ref(*s.image), numberOrNaN(w, 10.0f), 0.8f, 30.0f, 2.0f,
                                      (const cimg_library::CImg<float>*) nullptr, (const SxImageAlphaByte*) nullptr);
                }),
            checkedRow(
                "smoothAnisotropicSinglePassGpu", smoothAnisotropicSinglePassGpu,
                [](auto&&, float amplitude, float step, float precision, const cimg_library::CImg<float>* field,
                   const SxImageAlphaByte*, float startAngle)
                { return singlePassTensorSmoothingRefusal(amplitude, step, precision, field, startAngle); },
                [](Sample& s, Settings w)
                {
                    // Unlike the row above, this form has no angle step among its numbers; it
                    // takes a start angle after the two pointers instead. With the angle step left
                    // out, the 2 that follows 0.8 is the precision.
                    return make_tuple(ref(*s.image), numberOrNaN(w, 10.0f), 0.8f, 2.0f,
                                      (const cimg_library::CImg<float>*) nullptr, (const SxImageAlphaByte*) nullptr,
                                      0.0f);
                }),
            checkedRow("smoothAnisotropicTileGpu", smoothAnisotropicTileGpu, tensorSmoothingTileRefusal,
                       [](Sample& s, Settings w)
                       {
                           // Here a tensor image and a mask are supplied, where the two rows above
                           // pass null. Both int pointers lead to the same zero, and the last
                           // number is the full sample width. The mask pointer is borrowed from
                           // the sample, which has to live until the call returns.
                           return make_tuple(ref(*s.image), numberOrNaN(w, 10.0f), 0.8f, 30.0f, 2.0f,
                                             cref(*s.tensorImage), (const SxImageAlphaByte*) s.map.get(), &firstTile,
                                             &firstTile, (int) GpuOperationSample::width);
                       }),
            checkedRow("computeStructureTensorAngles", computeStructureTensorAngles, structureTensorAnglesRefusal,
                       [](Sample& s, Settings w)
                       { return make_tuple(ref(*s.image), numberOrNaN(w, 1.0f), 2.0f, true); }),

            // Sharpening, resizing and the stroke passes
            checkedRow(
                "applyUnsharpMaskGpu", applyUnsharpMaskGpu,
                [](auto&&, float radius, float amount) { return unsharpMaskRefusal(radius, amount); },
                [](Sample& s, Settings w) { return make_tuple(ref(*s.image), numberOrNaN(w, 3.0f), 1.0f); }),
            checkedRow(
                "applyUnsharpMaskChannelGpu", applyUnsharpMaskChannelGpu,
                [](auto&&, float radius, float l, float a, float b)
                { return unsharpMaskChannelRefusal(radius, l, a, b); },
                [](Sample& s, Settings w)
                { return make_tuple(ref(*s.image), numberOrNaN(w, 3.0f), 1.0f, 0.0f, 0.0f); }),
            checkedRow(
                "resizeImageGpu", resizeImageGpu,
                [](const SxImageRgbaBytes& i, const SxPoint& size, GpuResizeType) { return resizeRefusal(i, size); },
                [](Sample& s, Settings w)
                {
                    // The refused size has a width of 0 and keeps the valid height of 30, so one
                    // bad side has to be enough for a refusal. Should the image take on the new
                    // size of 40 x 30, a later row on the same sample would combine it with
                    // rasters still made at the sample size; a fresh sample for each row avoids
                    // that.
                    return make_tuple(ref(*s.image), sampleSetting(w, SxPoint(40.0f, 30.0f), SxPoint(0.0f, 30.0f)),
                                      GpuResizeType::linear);
                }),
            checkedRow(
                "renderStrokePassGpu", renderStrokePassGpu,
                [](const SxImageRgbaBytes& d, const SxImageRgbaBytes& source, const SxImageRgbaBytes& field,
                   float angle, const SxStrokePassSettings& settings)
                { return strokePassesRefusal(d, source, field, &angle, 1, settings); },
                [](Sample& s, Settings w)
                {
                    // The check for several passes is reused by treating the single angle as an
                    // array of one. The pointer leads to the lambda's own parameter, so it is
                    // valid for the length of that call and must not be kept.
                    return make_tuple(ref(*s.image), cref(*s.top), cref(*s.field), 0.3f,
                                      strokeSettings(numberOrNaN(w, 1.0f)));
                }),
            checkedRow("renderStrokePassesGpu", renderStrokePassesGpu, strokePassesRefusal,
                       [](Sample& s, Settings w)
                       {
                           // The refused setting is a pass count of 0, while the angles and stroke
                           // settings remain valid. This covers the count, which the single-pass
                           // row cannot vary because its check fixes it at 1.
                           return make_tuple(ref(*s.image), cref(*s.top), cref(*s.field),
                                             (const float*) strokeAngles, sampleSetting(w, 2, 0),
                                             strokeSettings(1.0f));
                       }),

            // Shadows and watercolour
            checkedRow(
                "renderPaperShadowGpu", renderPaperShadowGpu,
                [](const SxImageRgbaBytes& d, const FloatPlane& heights, const SxShading& shading, int, float depth)
                { return paperShadowRefusal(d, heights, shading, depth); },
                [](Sample& s, Settings w)
                { return make_tuple(ref(*s.image), cref(s.heights), cref(s.shading), 0, numberOrNaN(w, 1.0f)); }),
            checkedRow(
                "renderPaperShadowDualDepthGpu", renderPaperShadowDualDepthGpu,
                [](const SxImageRgbaBytes& d, const FloatPlane& heights, const FloatPlane& second,
                   const SxShading& shading, int, float depth)
                { return dualDepthShadowRefusal(d, heights, second, shading, depth); },
                [](Sample& s, Settings w)
                {
                    // The same height plane is given for both depths. The plane and the shading
                    // are members held by value in the sample, so they are passed with cref
                    // directly, without the dereference that the owned rasters need. The int set
                    // to 0 is not part of the check.
                    return make_tuple(ref(*s.image), cref(s.heights), cref(s.heights), cref(s.shading), 0,
                                      numberOrNaN(w, 1.0f));
                }),
            checkedRow(
                "renderRayShadows", renderRayShadows,
                [](const SxShading& shading, const SxImageRgbaBytes& image, const SxImageAlphaByte*,
                   const FloatPlane& heights, float amount) { return rayShadowsRefusal(shading, image, heights, amount); },
                [](Sample& s, Settings w)
                {
                    // This operation takes the shading first and the image second, unlike the
                    // other shadow rows. The mask pointer is null and the check ignores it, so the
                    // refusal rests on the shading, the image, the heights and the amount.
                    return make_tuple(cref(s.shading), ref(*s.image), (const SxImageAlphaByte*) nullptr, cref(s.heights),
                                      numberOrNaN(w, 1.0f));
                }),
            checkedRow("renderDropShadowGpu", renderDropShadowGpu, dropShadowRefusal,
                       [](Sample& s, Settings w)
                       {
                           // The last two numbers are both 1 when taken, and the final one becomes
                           // NaN when refused. Keep them in the operation's order, since swapping
                           // them would compile and look the same with taken settings.
                           return make_tuple(ref(*s.image), cref(s.heights), cref(s.shading), 1.0f,
                                             numberOrNaN(w, 1.0f));
                       }),
            checkedRow(
                "buildRegionMasksGpu", buildRegionMasksGpu,
                [](auto&&, auto&&, auto&&, auto&&, auto&&, float edgeBlur, float toneBand, float seed, bool,
                   float scale) { return regionMasksRefusal(edgeBlur, toneBand, seed, scale); },
                [](Sample& s, Settings w)
                {
                    // The three mask pointers are passed by reference, not the masks they point
                    // to, so the operation can store masks in the sample, whose destructor
                    // releases them. The palette is copied into the list. Refused settings use a
                    // scale of 0 instead of NaN, so the check has to reject a finite value here.
                    return make_tuple(ref(s.regionMasks[0]), ref(s.regionMasks[1]), ref(s.regionMasks[2]),
                                      cref(*s.image), s.palette, 3.0f, 0.0f, 1.0f, false, sampleSetting(w, 1.0f, 0.0f));
                }),
            checkedRow(
                "paintWetRegionsGpu", paintWetRegionsGpu,
                [](const SxImageRgbaBytes& d, const SxImageRgbaBytes& tensors, const SxImageAlphaByte& tone,
                   const SxImageAlphaByte& id, const SxImageAlphaByte& edge, auto&&, float wetness, float spread,
                   float outline, int, float scale)
                { return wetRegionsRefusal(d, tensors, tone, id, edge, wetness, spread, outline, scale); },
                [](Sample& s, Settings w)
                {
                    // One map stands in for the tone, id and edge masks, which the operation takes
                    // as separate const references, and the flat field serves as the tensors. All
                    // of them have the sample size. Wetness is the value varied; spread, outline
                    // and scale stay as they are.
                    return make_tuple(ref(*s.image), cref(*s.field), cref(*s.map), cref(*s.map), cref(*s.map),
                                      s.palette, numberOrNaN(w, 0.5f), 0.5f, 0.5f, 0, 1.0f);
                }),
        };
    }
}

// Seeds 1, 2 and 3 keep the image, the top layer and the lookup different from each other, so
// mixing them up changes a result. The lookup has its own size of 512 x 512; the other rasters and
// the height plane share the sample size, which lets any of them be combined with the image.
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
    // Gives heights in a sawtooth from 0 to 16: index 16 holds 16 and index 17 starts again at 0.
    // The plane therefore has slopes and sharp drops for the shadow rows to work on. The index
    // runs across row ends, so the data has to hold width * height values in one block.
    for (int i = 0; i < width * height; ++i)
        heights.data[i] = (float) (i % 17);
    // One colour is enough to give buildRegionMasksGpu and paintWetRegionsGpu a palette that is
    // not empty.
    palette.add(0x204080ffu);
}

// The region masks are raw pointers, so nothing else in the sample frees them, while the other
// rasters are held by SxOwned. A pointer is null when no operation has stored a mask in it, hence
// the test. Do not release these masks outside the sample as well, and do not rely on a pointer
// copied from it once the sample is gone.
GpuOperationSample::~GpuOperationSample()
{
    for (auto* regionMask : regionMasks)
        if (regionMask != nullptr)
            regionMask->release();
}

// The rows are built on the first call and kept for the rest of the program, so the returned
// reference can be held. C++ guarantees that first calls from several threads build them only
// once. Rows store functions and no sample, so the one table serves any number of samples.
const std::vector<GpuOperationRow>& gpuOperationTable()
{
    static const std::vector<GpuOperationRow> rows = makeOperationRows();
    return rows;
}
