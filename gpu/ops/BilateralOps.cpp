/*
 * Runs three bilateral filters in place over tiles, through one template that takes the filter
 * class and its form. The settings are checked first, then planBilateralFilter turns them into
 * filter values, a margin and a tile side, and runTiledChain does the work. The plan is made
 * inside the operation's callback because it needs the GL texture limit. The filter must be given
 * the plan's radius and multiplier, not the requested ones, or the margin would not match its
 * reach.
 */
#include "gpu/ops/BilateralOps.h"

#include "core/SxImageRgbaBytes.h"
#include "core/SxUtilities.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/filters/GPUImageBilateralFilter.h"
#include "gpu/filters/GPUImageSinglePassBilateralFilter.h"
#include "gpu/ops/GpuOpScope.h"
#include "gpu/ops/TileRunner.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace
{
    constexpr int bilateralTileSide = 1000;
    constexpr int fewCpusTwoStageTileSide = 768;

    // The single-pass texts' window spans offsets -12.5 .. 12.5 sample steps.
    constexpr double windowReachInSteps = 12.5;

    // Takes the requested settings, not the plan's, and drops fractions: radius 7.9 gives 7 for
    // two-stage and 15 for single-pass. A negative multiplier makes the edge result negative; the
    // planner's maximum with the reach then decides.
    int classicMargin(SxBilateralForm form, float radius, float blurMultiply)
    {
        switch (form)
        {
            case SxBilateralForm::twoStage: return (int) radius;
            case SxBilateralForm::singlePass: return (int) (2.0 * (double) radius);
            case SxBilateralForm::edge: return (int) (2.0 * (double) radius * (double) blurMultiply);
        }
        return 0;
    }

    // Works on the plan's values, after any shrinking. The spacing is taken as a size because a
    // negative multiplier reaches just as far. Two-stage with radius 7.9 and spacing 1.5 reaches 7
    // x 1.5 = 10.5 pixels.
    double reachPerPass(SxBilateralForm form, const SxBilateralPlan& plan)
    {
        const double spacing = std::abs((double) plan.blurMultiply);
        if (form == SxBilateralForm::twoStage)
            return std::trunc((double) plan.radius) * spacing;
        return windowReachInSteps * spacing;
    }

    juce::String describeSettings(float radius, float rangeSigma, float blurMultiply, int passes)
    {
        return "radius " + juce::String(radius) + ", range sigma " + juce::String(rangeSigma) + ", blur multiply "
               + juce::String(blurMultiply) + ", passes " + juce::String(passes);
    }

    const char* nameOf(SxBilateralForm form)
    {
        switch (form)
        {
            case SxBilateralForm::twoStage: return "bilateral filter";
            case SxBilateralForm::singlePass: return "single-pass bilateral filter";
            case SxBilateralForm::edge: break;
        }
        return "bilateral edge filter";
    }

    template <typename Filter>
    bool runBilateral(SxImageRgbaBytes& image, SxBilateralForm form, float radius, float rangeSigma,
                      float blurMultiply, int passes)
    {
        const char* what = nameOf(form);
        return runGpuImageOperation(
            image, bilateralSettingsRefusal(form, radius, rangeSigma, blurMultiply, passes),
            [&]
            {
                SxBilateralPlan plan;
                if (! planBilateralFilter(form, radius, blurMultiply, passes, queryMaxTextureSize(),
                                          getCachedCpuCount(), plan))
                {
                    logGpuFailure(juce::String(what) + ": no tile fits the texture limit for "
                                  + describeSettings(radius, rangeSigma, blurMultiply, passes));
                    return false;
                }

                // The order matters: the setters run after a successful initialize, and the first
                // failure ends the operation before a tile is drawn.
                OwnedGpuNode<Filter> filter(new Filter());
                if (! filter->initialize() || ! filter->setRadius(plan.radius) || ! filter->setRangeSigma(rangeSigma)
                    || ! filter->setBlurMultiply(plan.blurMultiply))
                    return false;
                // Decided at compile time, so the two-stage filter class needs no setPassCount.
                if constexpr (! std::is_same_v<Filter, GPUImageBilateralFilter>)
                    filter->setPassCount(plan.passes);
                // The image is both source and target. No per-tile inputs are passed, as there is
                // no second image to prepare.
                return runTiledChain(image, image, filter.get(), filter.get(), plan.side, plan.margin, nullptr);
            },
            GpuImageNeeds::pixels);
    }
}

// Read the plan after a true result only: a refusal may leave it untouched or partly filled.
bool planBilateralFilter(SxBilateralForm form, float radius, float blurMultiply, int passes, int glTextureLimit,
                         int cpuCount, SxBilateralPlan& plan)
{
    if (! isUsableBilateralRadius(radius) || ! std::isfinite(blurMultiply) || glTextureLimit < 1)
        return false;

    plan = {};
    plan.radius = radius;
    plan.blurMultiply = blurMultiply;
    plan.passes = form == SxBilateralForm::twoStage ? 1 : std::max(passes, 1);
    // Radius 10 with multiplier 0.5 becomes radius 5 at spacing 1. A negative multiplier ends at
    // radius 0.
    if (form == SxBilateralForm::twoStage && blurMultiply < 1.0f)
    {
        plan.radius = std::max(0.0f, radius * blurMultiply);
        plan.blurMultiply = 1.0f;
    }

    // Reach adds up over the passes and is rounded up: single-pass with multiplier 1.5 and 2
    // passes gives 12.5 x 1.5 x 2 = 37.5, so 38. With radius 8 the classic margin is 16, and 38
    // wins.
    const double reach = std::ceil(reachPerPass(form, plan) * (double) plan.passes);
    const double margin = std::max((double) classicMargin(form, radius, blurMultiply), reach);
    // Compared as double, before the cast, so an oversized margin is refused rather than
    // overflowing the int.
    if (margin > (double) glTextureLimit)
        return false;
    plan.margin = (int) margin;

    const bool fewCpus = cpuCount < 2;
    const int wanted = form == SxBilateralForm::twoStage && fewCpus ? fewCpusTwoStageTileSide : bilateralTileSide;
    plan.side = fitTileSideToLimit(std::min(wanted, glTextureLimit), glTextureLimit, plan.margin);
    return plan.side >= 1;
}

// The pass count appears in the message but is no ground for refusal, since the planner raises
// anything below 1 to 1.
juce::String bilateralSettingsRefusal(SxBilateralForm form, float radius, float rangeSigma, float blurMultiply,
                                      int passes)
{
    if (isUsableBilateralRadius(radius) && isUsableBilateralRangeSigma(rangeSigma) && std::isfinite(blurMultiply))
        return {};
    return juce::String(nameOf(form)) + " refused: " + describeSettings(radius, rangeSigma, blurMultiply, passes);
}

bool bilateralFilterGpu(SxImageRgbaBytes& image, float radius, float rangeSigma, float blurMultiply)
{
    return runBilateral<GPUImageBilateralFilter>(image, SxBilateralForm::twoStage, radius, rangeSigma, blurMultiply,
                                                 1);
}

bool bilateralFilterSinglePassGpu(SxImageRgbaBytes& image, float radius, float rangeSigma, float blurMultiply,
                                  int passes)
{
    return runBilateral<GPUImageSinglePassBilateralFilter>(image, SxBilateralForm::singlePass, radius, rangeSigma,
                                                           blurMultiply, passes);
}

bool bilateralEdgeFilterGpu(SxImageRgbaBytes& image, float radius, float rangeSigma, float blurMultiply, int passes)
{
    return runBilateral<GPUImageBilateralEdgeFilter>(image, SxBilateralForm::edge, radius, rangeSigma, blurMultiply,
                                                     passes);
}
