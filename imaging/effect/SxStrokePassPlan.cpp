#include "imaging/effect/SxStrokePassPlan.h"

#include "core/SxImageRgbaBytes.h"
#include "core/SxTileGeometry.h"

#include <algorithm>
#include <cmath>

namespace strokePassChecks
{
    // Beyond this a length reads nothing more than any image holds.
    constexpr float largestSetting = 100000.0f;

    bool isUsableLength(float value) { return std::isfinite(value) && value >= 0.0f && value <= largestSetting; }

    // A field is made at its image's size or at a working size whose sides
    // are rounded to whole pixels (planStructureTensorAngles); a field whose
    // shape is further than this from its image's was made for another image.
    constexpr double fieldShapeAllowance = 2.0;

    bool fieldHasTheImageShape(const SxImageRgbaBytes& field, const SxImageRgbaBytes& image)
    {
        if (image.width < 1 || image.height < 1)
            return true;
        // One side of an image far from square may round to a pixel or two,
        // so either side's agreement will do.
        const double heightForWidth = (double) field.width * (double) image.height / (double) image.width;
        const double widthForHeight = (double) field.height * (double) image.width / (double) image.height;
        return std::abs((double) field.height - heightForWidth) <= fieldShapeAllowance
            || std::abs((double) field.width - widthForHeight) <= fieldShapeAllowance;
    }

    // Why a stroke run refuses its arguments before any GPU work; empty when
    // it takes them.
    juce::String strokeArgumentRefusal(const SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                                       const SxImageRgbaBytes& orientationField, const float* motionAngles,
                                       int angleCount, float sharpenAmount, float lightnessAmount)
    {
        if (motionAngles == nullptr || angleCount < 1)
            return "stroke passes refused: no angles";
        if (destination.width != source.width || destination.height != source.height)
            return "stroke pass refused: destination " + juce::String(destination.width) + " x "
                   + juce::String(destination.height) + " for a source of " + juce::String(source.width) + " x "
                   + juce::String(source.height);
        if (! orientationField.isValid())
            return "stroke pass refused: the orientation field has no pixels";
        if (! fieldHasTheImageShape(orientationField, source))
            return "stroke pass refused: an orientation field of " + juce::String(orientationField.width) + " x "
                   + juce::String(orientationField.height) + " was not made for a source of "
                   + juce::String(source.width) + " x " + juce::String(source.height);
        const auto isFinite = [](float a) { return std::isfinite(a); };
        if (! std::all_of(motionAngles, motionAngles + angleCount, isFinite) || ! std::isfinite(sharpenAmount)
            || ! std::isfinite(lightnessAmount))
            return "stroke pass refused: an angle or amount is not a number";
        return {};
    }
}

float strokePassReach(const SxStrokePassSettings& settings)
{
    // The smoothing always takes at least one step.
    const float smoothReach = std::max(settings.smoothLength, 1.0f) * settings.docScale;
    return 2.1f * std::max({ settings.motionLength, settings.sharpenRadius, settings.lightnessRadius, smoothReach });
}

bool planStrokePass(int imageWidth, int fieldWidth, int glTextureLimit, const SxStrokePassSettings& settings,
                    SxStrokePassPlan& plan)
{
    using strokePassChecks::isUsableLength;
    plan = SxStrokePassPlan();
    if (imageWidth < 1 || fieldWidth < 1 || glTextureLimit < 1)
        return false;
    const float docScale = settings.docScale;
    if (! isUsableLength(settings.smoothLength) || ! isUsableLength(settings.motionLength)
        || ! isUsableLength(settings.sharpenRadius) || ! isUsableLength(settings.lightnessRadius)
        || ! std::isfinite(docScale) || docScale <= 0.0f || docScale > strokePassChecks::largestSetting)
        return false;

    plan.reach = strokePassReach(settings);
    plan.imageMargin = (int) plan.reach;
    plan.fieldScale = (float) fieldWidth / (float) imageWidth;
    plan.fieldMargin = (int) (plan.reach * plan.fieldScale);

    const int grownMargin = plan.imageMargin + strokeFieldAlignmentAllowance;
    int side = computeTileSide(glTextureLimit, maxTileSide, grownMargin);
    // A field larger than the image has larger tiles; they must fit as well.
    // No read rectangle reaches beyond the image, so no tile's part of the
    // field is larger than the whole field: one that fits the limit (that of
    // a tiny image, enlarged to the field's working size) fits every tile.
    const bool wholeFieldFits = fieldWidth <= glTextureLimit - 2;
    if (plan.fieldScale > 1.0f && ! wholeFieldFits)
        side = (int) std::min((double) side, std::floor((double) (glTextureLimit - 2) / (double) plan.fieldScale)
                                                 - 2.0 * grownMargin);
    if (side < 1)
        return false;

    plan.side = side;
    plan.fieldSide = std::max(1, (int) ((float) side * plan.fieldScale));
    return true;
}

void limitStrokeTilesForMemory(int imageWidth, int imageHeight, SxStrokePassPlan& plan)
{
    const int grownMargin = plan.imageMargin + strokeFieldAlignmentAllowance;
    const int side = limitTileSideForMemory(imageWidth, imageHeight, plan.side, grownMargin);
    if (side == plan.side)
        return;
    plan.side = side;
    plan.fieldSide = std::max(1, (int) ((float) side * plan.fieldScale));
}

namespace strokePassChecks
{
    // The refusal of strokePassesRefusal past its check that the images
    // differ; destination may be source.
    juce::String strokeRunRefusal(const SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                                  const SxImageRgbaBytes& orientationField, const float* motionAngles,
                                  int angleCount, const SxStrokePassSettings& settings)
    {
        const juce::String refusal = strokeArgumentRefusal(destination, source, orientationField, motionAngles,
                                                           angleCount, settings.sharpenAmount,
                                                           settings.lightnessAmount);
        if (refusal.isNotEmpty())
            return refusal;
        SxStrokePassPlan plan;
        if (planStrokePass(std::max(source.width, 1), orientationField.width, 16384, settings, plan))
            return {};
        return "stroke pass refused: lengths " + juce::String(settings.smoothLength) + ", "
               + juce::String(settings.motionLength) + ", radii " + juce::String(settings.sharpenRadius) + ", "
               + juce::String(settings.lightnessRadius) + ", scale " + juce::String(settings.docScale);
    }
}

juce::String strokePassesRefusal(const SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                                 const SxImageRgbaBytes& orientationField, const float* motionAngles, int angleCount,
                                 const SxStrokePassSettings& settings)
{
    if (motionAngles != nullptr && angleCount >= 1 && &destination == &source)
        return "stroke pass refused: source and destination are the same image";
    return strokePassChecks::strokeRunRefusal(destination, source, orientationField, motionAngles, angleCount,
                                              settings);
}

juce::String strokePassesInPlaceRefusal(const SxImageRgbaBytes& image, const SxImageRgbaBytes& orientationField,
                                        const float* motionAngles, int angleCount,
                                        const SxStrokePassSettings& settings)
{
    return strokePassChecks::strokeRunRefusal(image, image, orientationField, motionAngles, angleCount, settings);
}
