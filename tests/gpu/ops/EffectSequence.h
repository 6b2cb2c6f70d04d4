/*
 * Runs a fixed chain of GPU operations over working copies of one photo and adds the time of each
 * kind of step to the caller's totals. The photo is cloned once as the orientation field and once
 * as the pre-sharpened input. Each stroke pass reads both, and its output is merged into one
 * stroke raster that the later steps change in place. A single success flag runs through the
 * chain, so the first failure skips the operations after it. The render lock is held from start to
 * finish, and the shared context is released at the end whatever the outcome.
 */
#pragma once

// The product effect's GPU sequence on a photo, with every continuous
// control at the same value, light strokes and the "Sharp" pre-sharpening:
// orientation field, Lab pre-sharpening, 12 stroke passes merged by 11
// lightens, the colour step, the post-sharpening and the brush source's
// colour step. Shared by the recompile test and bench/effect_sequence.

#include "core/SxImageRgbaBytes.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/ops/BlendOps.h"
#include "gpu/ops/ColourOps.h"
#include "gpu/ops/StrokePassOps.h"
#include "gpu/ops/StructureTensorAngles.h"
#include "gpu/ops/UnsharpMaskOps.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <memory>

struct EffectSequenceControls
{
    float strokeLength = 0.5f;
    float smoothing = 0.5f;
    float sharpen = 0.5f;
    float preSharpen = 0.5f;
    float colorizeEdges = 0.5f;
    float brightenLight = 0.5f;
    float saturation = 0.5f;
    float contrast = 0.5f;
    float postSharpen = 0.5f;
};

// Seconds spent per kind of operation.
struct EffectSequenceTimes
{
    double orientation = 0.0;
    double preSharpen = 0.0;
    double strokePasses = 0.0;
    double lightens = 0.0;
    double colour = 0.0;
    double postSharpen = 0.0;

    // Cloning and copying rasters happens outside the clocks, so this is less than the time the
    // whole call takes.
    double total() const { return orientation + preSharpen + strokePasses + lightens + colour + postSharpen; }
};

namespace effect_sequence_detail
{
    struct Releaser
    {
        void operator()(SxImageRgbaBytes* raster) const { raster->release(); }
    };
    using Raster = std::unique_ptr<SxImageRgbaBytes, Releaser>;

    // Adds the lifetime of its scope to the referenced total, turning milliseconds into seconds.
    // It adds rather than assigns, so the stroke passes pile up in one field, and a times object
    // used for several runs keeps growing.
    class Clock
    {
    public:
        explicit Clock(double& s) : sum(s), start(juce::Time::getMillisecondCounterHiRes()) {}
        ~Clock() { sum += (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0; }

    private:
        double& sum;
        const double start;
    };
}

// Runs the sequence on the photo; the stroke result goes to `result` when
// given (of the photo's size). False when any operation fails.
inline bool runEffectSequence(const SxImageRgbaBytes& photo, const EffectSequenceControls& c,
                              SxImageRgbaBytes* result, EffectSequenceTimes& times)
{
    using namespace effect_sequence_detail;
    const juce::ScopedLock lock(gpuRenderLock);
    // Radii and lengths in pixels scale with the long side: a 2048 x 1536 photo gives s = 2, so a
    // radius of s * 1.5 becomes 3.
    const float s = (float) std::max(photo.width, photo.height) / 1024.0f;
    const float weights[4] = { 0.0f, 0.2125f, 0.7154f, 0.0721f };
    constexpr double pi = 3.14159265358979323846;
    bool ok = true;

    Raster field(photo.clone()), input(photo.clone()), strokes(new SxImageRgbaBytes(photo.width, photo.height));
    {
        Clock clock(times.orientation);
        ok = ok && computeStructureTensorAngles(*field, 1.0f, c.smoothing * 30.0f, false);
    }
    {
        Clock clock(times.preSharpen);
        ok = ok && applyUnsharpMaskChannelGpu(*input, s * 7.0f, (c.preSharpen * 0.9f + 0.1f) * 3.0f,
                                              c.colorizeEdges * 5.0f, c.colorizeEdges * 5.0f);
    }

    // With every control at 0.5, smooth is 5.5, length is 13.125 * s and sharpAmount is 0.6 * 0.65
    // * 0.7 * 6 = 1.638.
    const float smooth = (float) (((double) (c.smoothing * 0.9f) + 0.1) * 10.0);
    const float length = (c.strokeLength * 0.95f + 0.05f) * 25.0f * s;
    const float sharpAmount = (c.sharpen * 0.8f + 0.2f) * (c.strokeLength * 0.7f + 0.3f) * (1.0f - c.preSharpen * 0.6f) * 6.0f;
    for (int i = 1; i <= 12 && ok; ++i)
    {
        // The angles step by pi / 12, from -0.375 pi at i = 1 to about 0.542 pi at i = 12, so they
        // cover a half turn without repeating a direction.
        const float turn = (float) i / 12.0f + 0.041666668f;
        const float angle = (float) ((double) turn * pi - pi / 2.0);
        Raster pass(input->clone());
        {
            Clock clock(times.strokePasses);
            ok = renderStrokePassGpu(*pass, *input, *field, angle,
                                     SxStrokePassSettings { smooth, length, s * 1.5f, sharpAmount,
                                                            s * 7.5f, c.brightenLight * 0.75f * 2.0f, s });
        }
        // The first pass replaces whatever the new raster holds, so the lightens only ever compare
        // real pass results.
        if (i == 1)
            strokes->copyPixelsFrom(*pass);
        else
        {
            Clock clock(times.lightens);
            ok = ok && blendLightenGpu(*strokes, *pass, 1.0f);
        }
    }

    Raster brushSource(photo.clone());
    {
        Clock clock(times.colour);
        ok = ok && applySaturateContrastGammaGpu(*strokes, c.saturation * 1.8f + 0.2f + 1.0f, c.contrast, 0.0f, weights)
             && applySaturateContrastGammaGpu(*brushSource, c.saturation * 2.0f, c.contrast, 0.0f, weights);
    }
    if (c.postSharpen != 0.0f)
    {
        Clock clock(times.postSharpen);
        ok = ok && applyUnsharpMaskGpu(*strokes, s * 1.5f, c.postSharpen);
    }

    // Written only after every step has succeeded, so a failure leaves the caller's raster as it
    // was.
    if (ok && result != nullptr)
        result->copyPixelsFrom(*strokes);
    releaseSharedGLContextFully();
    return ok;
}
