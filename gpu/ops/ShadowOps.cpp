/*
 * Casts shadows from a height plane and blends them into an image. The three filter-based shadows
 * describe their work in a job; the plane is cut into overlapping tiles, each drawn by a shadow
 * filter and an optional blur, and the inner parts are joined into a density image that is resized
 * to the destination. Compositing then turns density, light colour and strength into pixels, with
 * the shadow above the image or beneath it. The ray-marched shadow skips the tiles and blends one
 * mask per light into a copy. All four share one entry routine that refuses bad settings, returns
 * early when there is nothing to draw and opens the GPU scope.
 */
#include "gpu/ops/ShadowOps.h"

#include "core/SxImageRgbaBytes.h"
#include "core/SxSmartPtr.h"
#include "core/SxPixelOps.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/GPUImageRawDataInput.h"
#include "gpu/filters/GPUImageGaussianBlur.h"
#include "gpu/filters/GPUImageRenderShadowPaper.h"
#include "gpu/ops/GpuOpScope.h"
#include "gpu/ops/ResizeOps.h"
#include "gpu/ops/TiledFilterChain.h"
#include "gpu/ops/BlurOps.h"
#include "core/SxImageAlphaByte.h"
#include "imaging/relief/SxShadowMasks.h"
#include "imaging/raster/FloatPlane.h"
#include "imaging/relief/SxShading.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
    // Selects both the filter class and the way it is set up; makeShadowFilter and
    // setUpShadowFilter must agree on it, because the latter casts by kind.
    enum class ShadowKind
    {
        paper,
        dualDepth,
        drop
    };

    // Where the drop shadow's image floats: each plane sample v becomes
    // (1 - a) x ground + a x (v + lift), a being the image's alpha / 255 at
    // the same place (the image scaled onto the plane).
    struct SxShadowLift
    {
        const SxImageRgbaBytes* image = nullptr;
        float ground = 0.0f;
        float lift = 0.0f;
    };

    // Everything the tiles of one shadow have in common. It borrows its planes, shading and image
    // by pointer, so they must outlive the cast. secondHeights is needed for the dual-depth kind
    // alone.
    struct ShadowJob
    {
        ShadowKind kind = ShadowKind::paper;
        const FloatPlane* heights = nullptr;
        const FloatPlane* secondHeights = nullptr;
        const SxShading* shading = nullptr;
        int lightIndex = 0;
        float strength = 0.0f;      // depthScale or displacementScale
        float documentScale = 0.0f; // f, for the dual-depth filter
        float blurRadius = 0.0f;    // 0: no blur
        // Taken from the whole plane, never from a tile; otherwise the same height would be
        // normalised differently on either side of a join.
        SxShadowDepthFrame frame;
        SxShadowLift lift;
    };

    // Settings are relative to a long side of 1024: a 2048 x 1000 plane gives 2.
    float planeScale(const FloatPlane& plane)
    {
        return (float) std::max(plane.width, plane.height) / 1024.0f;
    }

    // Takes the nearest pixel by truncation. With a plane 100 wide and an image 400 wide, x = 99
    // reads column 396, so any x inside the plane stays inside the image. Alpha is the first byte
    // of a pixel.
    uint8_t alphaOverPlane(const SxShadowLift& lift, const FloatPlane& plane, int x, int y)
    {
        const SxImageRgbaBytes& image = *lift.image;
        const int ix = (int) ((long long) x * image.width / plane.width);
        const int iy = (int) ((long long) y * image.height / plane.height);
        return image.getRow(iy)[(size_t) ix * 4];
    }

    // With ground 0, v = 2, lift 7 and alpha 51, a is 0.2 and the sample becomes 0.8 x 0 + 0.2 x
    // (2 + 7) = 1.8. Transparent places thus sink to the ground and opaque ones rise by the full
    // lift.
    float liftedSample(const SxShadowLift& lift, const FloatPlane& plane, int x, int y)
    {
        const float v = plane.data[(size_t) y * (size_t) plane.width + (size_t) x];
        if (lift.image == nullptr)
            return v;
        const float a = (float) alphaOverPlane(lift, plane, x, y) / 255.0f;
        return (1.0f - a) * lift.ground + a * (v + lift.lift);
    }

    // The whole lifted plane's range and size, so that every tile normalises alike.
    SxShadowDepthFrame liftedFrame(const FloatPlane& plane, const SxShadowLift& lift)
    {
        SxShadowDepthFrame frame;
        // The range starts inverted so that the first sample sets both ends.
        frame.minimum = 65535.0f;
        frame.maximum = -65535.0f;
        for (int y = 0; y < plane.height; ++y)
            for (int x = 0; x < plane.width; ++x)
            {
                const float v = liftedSample(lift, plane, x, y);
                frame.minimum = std::min(frame.minimum, v);
                frame.maximum = std::max(frame.maximum, v);
            }
        frame.width = plane.width;
        frame.height = plane.height;
        return frame;
    }

    // The plane's samples inside the rectangle (lifted when asked); samples
    // outside the plane stay 0.
    std::unique_ptr<FloatPlane> cutPlane(const FloatPlane& plane, const SxRect& rect, const SxShadowLift& lift)
    {
        const int left = (int) rect.left, top = (int) rect.top;
        // The rectangle's right and bottom are the last pixels inside it, hence the + 1.
        const int w = (int) rect.right - left + 1, h = (int) rect.bottom - top + 1;
        auto tile = std::make_unique<FloatPlane>(w, h);
        if (! tile->isValid())
            return nullptr;
        for (int y = 0; y < h; ++y)
        {
            const int py = top + y;
            // A tile with its margin may reach past the plane, so rows and columns outside it are
            // skipped before any read.
            if (py < 0 || py >= plane.height)
                continue;
            float* row = tile->data + (size_t) y * (size_t) w;
            for (int x = 0; x < w; ++x)
            {
                const int px = left + x;
                if (px >= 0 && px < plane.width)
                    row[x] = liftedSample(lift, plane, px, py);
            }
        }
        return tile;
    }

    // Returns a new filter that the caller must own; castShadowTile puts it straight into an
    // OwnedGpuNode.
    GPUImageRenderShadowPaper* makeShadowFilter(ShadowKind kind)
    {
        GPUImageRenderShadowPaper* filter = nullptr;
        if (kind == ShadowKind::dualDepth)
            filter = new GPUImageRenderShadowPaperDualDepth();
        else if (kind == ShadowKind::drop)
            filter = new GPUImageDropShadow();
        else
            filter = new GPUImageRenderShadowPaper();
        // The dual-depth text carries its own loop bound; the source check
        // keeps each bound's program apart.
        filter->useProgramCache = true;
        filter->checkCachedSource = true;
        return filter;
    }

    // Cuts the planes to the tile's read range, margin included, so the filter can look beyond the
    // part that is kept. False when a cut has no memory or the filter refuses its input.
    bool setUpShadowFilter(GPUImageRenderShadowPaper& filter, const ShadowJob& job, const SxRect& readRect)
    {
        const SxShadowLift noLift;
        const std::unique_ptr<FloatPlane> tile = cutPlane(*job.heights, readRect, job.lift);
        if (tile == nullptr)
            return false;
        if (job.kind != ShadowKind::dualDepth)
            return filter.initWithDepth(*tile, *job.shading, job.lightIndex, job.strength, &job.frame);

        // Same rectangle as the first plane, so both tiles line up sample by sample. The second
        // plane is used as it is, without a lift.
        const std::unique_ptr<FloatPlane> second = cutPlane(*job.secondHeights, readRect, noLift);
        return second != nullptr
               && static_cast<GPUImageRenderShadowPaperDualDepth&>(filter).initWithDepth(
                   *tile, *second, *job.shading, job.lightIndex, job.strength, job.documentScale, &job.frame);
    }

    // Draws one tile's density and pastes its inner part into the shadow image.
    bool castShadowTile(const ShadowJob& job, const SxShadowTilePlan& plan, int column, int row,
                        SxImageRgbaBytes& shadow)
    {
        const SxPoint planeSize((float) job.heights->width, (float) job.heights->height);
        SxRect insets;
        // The read range is the tile plus its margin; the insets say how much of each side is
        // margin and is dropped when pasting.
        const SxRect readRect = computeReadRect(planeSize, plan.side, column, row, plan.margin, insets);
        const int w = (int) readRect.right - (int) readRect.left + 1;
        const int h = (int) readRect.bottom - (int) readRect.top + 1;

        // A blank tile: it only gives the filter its size.
        std::vector<uint8_t> blank;
        try
        {
            blank.assign((size_t) w * (size_t) h * 4, 0);
        }
        catch (const std::bad_alloc&)
        {
            return false;
        }

        OwnedGpuNode<GPUImageRawDataInput> input(new GPUImageRawDataInput());
        OwnedGpuNode<GPUImageRenderShadowPaper> filter(makeShadowFilter(job.kind));
        // Null when the radius is 0 or below, and the shadow filter is then the end of the chain.
        OwnedGpuNode<GPUImageGaussianBlur> blur(job.blurRadius > 0.0f ? new GPUImageGaussianBlur() : nullptr);
        if (! setUpShadowFilter(*filter, job, readRect))
            return false;
        if (blur != nullptr && ! blur->setParameters(job.blurRadius, 2, false))
            return false;
        if (! input->replaceData(blank.data(), SxPoint((float) w, (float) h)))
            return false;

        // The chain is input, shadow filter, then blur if there is one. It must be complete before
        // pushFrame, which drives the drawing, and the pixels are read from its last node.
        input->addTarget(filter.get());
        GPUImageOutput* last = filter.get();
        if (blur != nullptr)
        {
            filter->addTarget(blur.get());
            last = blur.get();
        }
        if (! input->pushFrame())
            return false;

        int rowStride = 0;
        const uint8_t* bytes = last->readPixels(rowStride);
        if (bytes == nullptr)
            return false;
        pasteTileInnerPart(shadow, bytes, rowStride, readRect, insets);
        last->freeReadPixels();
        return true;
    }

    // The density image of the whole plane, at the destination's size.
    // Null when it could not be made.
    SxOwned<SxImageRgbaBytes> castShadow(const ShadowJob& job, int margin, const SxImageRgbaBytes& destination,
                                         const char* what)
    {
        const int limit = queryMaxTextureSize();
        SxShadowTilePlan plan;
        if (! planShadowTiles(job.heights->width, job.heights->height, margin, limit, plan))
        {
            logGpuFailure(juce::String(what) + ": margin " + juce::String(margin)
                          + " leaves no tile inside the texture limit " + juce::String(limit));
            return nullptr;
        }

        SxOwned<SxImageRgbaBytes> shadow(new SxImageRgbaBytes(job.heights->width, job.heights->height));
        if (! shadow->isValid())
        {
            logGpuFailure(juce::String(what) + ": no memory for the shadow image");
            return nullptr;
        }
        for (int column = 0; column < plan.columns; ++column)
            for (int row = 0; row < plan.rows; ++row)
                if (! castShadowTile(job, plan, column, row, *shadow))
                {
                    logGpuFailure(juce::String(what) + " failed at tile (" + juce::String(column) + ", "
                                  + juce::String(row) + ")");
                    return nullptr;
                }

        // Compositing pairs pixels by position, so a density image of another size would cover the
        // wrong area.
        const bool otherSize = shadow->width != destination.width || shadow->height != destination.height;
        if (otherSize
            && ! resizeImageGpu(*shadow, SxPoint((float) destination.width, (float) destination.height), GpuResizeType::linear))
        {
            logGpuFailure(juce::String(what) + ": the shadow image could not be resized");
            return nullptr;
        }
        return shadow;
    }

    bool isFinite(float v)
    {
        return std::isfinite(v);
    }

    // A NaN or infinity here would spread into blur radii, lifts and alpha values, so it is
    // refused before any drawing.
    bool lightIsUsable(const SxLight& light)
    {
        return isFinite(light.shadowStrength) && isFinite(light.shadowRadius) && isFinite(light.shadowHeight);
    }

    bool lightsAreUsable(const SxShading& shading)
    {
        for (const SxLight* light : shading.lights)
            if (light == nullptr || ! lightIsUsable(*light))
                return false;
        return true;
    }

    // Light min(index, count - 1), a negative index giving the first.
    int pickedLight(const SxShading& shading, int lightIndex)
    {
        // With three lights, index 7 gives light 2 and index -4 gives light 0. There must be at
        // least one light, which nothingToDo ensures for the operations.
        return juce::jlimit(0, shading.lights.size() - 1, lightIndex);
    }

    bool hasSamples(const FloatPlane& plane)
    {
        return plane.width > 0 && plane.height > 0;
    }

    // What every shadow operation refuses before any GPU work.
    bool planeIsUsable(const FloatPlane& plane)
    {
        // An empty plane passes even without data, because nothingToDo then ends the operation as
        // a success.
        return ! hasSamples(plane) || plane.data != nullptr;
    }

    // These cases count as done, with the destination unchanged; everything after this check may
    // rely on samples, pixels and at least one light.
    bool nothingToDo(const SxImageRgbaBytes& destination, const FloatPlane& heights, const SxShading& shading)
    {
        return destination.width <= 0 || destination.height <= 0 || ! hasSamples(heights) || shading.lights.isEmpty();
    }

    juce::String describePlanes(const char* what, const SxImageRgbaBytes& destination, const FloatPlane& heights)
    {
        return juce::String(what) + " refused: " + juce::String(destination.width) + " x "
               + juce::String(destination.height) + " image, " + juce::String(heights.width) + " x "
               + juce::String(heights.height) + " plane";
    }

    // What every shadow operation checks beside its own settings.
    juce::String shadowRefusal(const char* what, const SxImageRgbaBytes& destination, const FloatPlane& heights,
                               const SxShading& shading, bool settingsTaken)
    {
        // An invalid destination is accepted if its width or height is 0 or below, since it is an
        // empty image and not a failed one.
        if (settingsTaken && planeIsUsable(heights) && lightsAreUsable(shading)
            && (destination.isValid() || destination.width <= 0 || destination.height <= 0))
            return {};
        // The text gives the sizes, whichever of the checks failed.
        return describePlanes(what, destination, heights);
    }

    constexpr const char* paperShadowName = "paper shadow";
    constexpr const char* dualDepthShadowName = "dual-depth paper shadow";
    constexpr const char* dropShadowName = "drop shadow";
    constexpr const char* rayShadowName = "ray-marched shadow";

    // The order matters: bad settings fail even on an empty image, an empty image succeeds without
    // touching the GPU, and the scope stays open until the work has returned. The work reports its
    // own failures through its result.
    template <typename Work>
    bool runShadowOperation(const juce::String& refusal, SxImageRgbaBytes& destination, const FloatPlane& heights,
                            const SxShading& shading, Work&& work)
    {
        if (refusal.isNotEmpty())
        {
            logGpuFailure(refusal);
            return false;
        }
        if (nothingToDo(destination, heights, shading))
            return true;
        const GpuRenderScope gpu;
        return gpu.isActive() && work();
    }
}

// Tiling -----------------------------------------------------------------------

int paperShadowMargin(int planeWidth, int planeHeight)
{
    // A long side of 2048 gives 80 pixels, one of 1000 gives 39.
    return (int) ((float) std::max(planeWidth, planeHeight) / 1024.0f * 40.0f);
}

int dropShadowMargin(float scale)
{
    const double margin = (double) scale * 40.0;
    // A scale of 1.5 gives 60. The bound keeps the cast inside the int range, and -1 marks a
    // margin that cannot be used.
    return std::isfinite(margin) && margin < 1.0e6 ? (int) margin : -1;
}

// The margin follows how far this light can throw the shadow: the plane's height range is turned
// into a distance, and the light into an offset along x and y. The longer of the two counts,
// whatever its sign, so an offset of (0.3, -0.4) gives 0.4 x 100 + 5 = 45. A reach that is not
// finite or is too large gives -1.
int dualDepthShadowMargin(const FloatPlane& heights, const SxShading& shading, int lightIndex, float depthScale)
{
    FloatPlaneRange range;
    heights.getRange(range);
    const float distance = std::fabs(range.maximum - range.minimum) * 0.055f * depthScale * planeScale(heights);
    float offset[2] = { 0.0f, 0.0f };
    shading.lightShadowOffset(offset, distance, (float) std::max(lightIndex, 0));
    const double reach = std::max(std::fabs((double) offset[0]), std::fabs((double) offset[1])) * 100.0 + 5.0;
    return std::isfinite(reach) && reach < 1.0e6 ? (int) reach : -1;
}

// Splits the plane into square tiles whose side leaves room for the margin within the GL limit. A
// negative margin or an empty plane is refused with the plan untouched; when no side fits, the
// plan has already been reset.
bool planShadowTiles(int planeWidth, int planeHeight, int margin, int glTextureLimit, SxShadowTilePlan& plan)
{
    if (margin < 0 || planeWidth < 1 || planeHeight < 1)
        return false;
    plan = {};
    plan.margin = margin;
    plan.side = computeTileSide(glTextureLimit, maxTileSide, margin);
    if (plan.side < 1)
        return false;
    const SxTileCounts counts = computeTileCounts(SxPoint((float) planeWidth, (float) planeHeight), plan.side);
    plan.columns = counts.columns;
    plan.rows = counts.rows;
    return true;
}

// Compositing ------------------------------------------------------------------

uint8_t shadowStrengthByte(float shadowStrength)
{
    const float scaled = shadowStrength * 255.0f;
    // Written as a negated test so that NaN also gives 0. A strength of 0.5 gives 127, and 1 or
    // more gives 255.
    if (! (scaled > 0.0f))
        return 0;
    return scaled >= 255.0f ? (uint8_t) 255 : (uint8_t) (int) scaled;
}

namespace
{
    // Alpha sits in the lowest byte. It must be 0 to 255, or its higher bits would run into the
    // colour.
    uint32_t withAlpha(uint32_t colour, int alpha)
    {
        return (colour & 0xffffff00u) | (uint32_t) alpha;
    }

    // Lowest byte first, which puts A, R, G, B in memory whatever the machine's byte order.
    void storeColour(uint8_t* pixel, uint32_t colour)
    {
        pixel[0] = (uint8_t) (colour & 0xff);
        pixel[1] = (uint8_t) ((colour >> 8) & 0xff);
        pixel[2] = (uint8_t) ((colour >> 16) & 0xff);
        pixel[3] = (uint8_t) ((colour >> 24) & 0xff);
    }

    // The inverse of storeColour.
    uint32_t packPixel(const uint8_t* pixel)
    {
        return (uint32_t) pixel[0] | ((uint32_t) pixel[1] << 8) | ((uint32_t) pixel[2] << 16)
               | ((uint32_t) pixel[3] << 24);
    }

    // The upper pixel over the lower one, by the integer over rule; the
    // result replaces the upper pixel.
    void putOver(uint8_t* upper, const uint8_t* lower)
    {
        // The upper pixel is saved first because the lower one is copied over it; blending then
        // happens in place.
        const uint32_t top = packPixel(upper);
        std::copy(lower, lower + 4, upper);
        compositePixelOver(upper, top);
    }

    template <typename Visit>
    void forEachPixelPair(SxImageRgbaBytes& image, const SxImageRgbaBytes& other, Visit&& visit)
    {
        // Visits the common top left area, so images of different sizes never read or write past a
        // row.
        const int w = std::min(image.width, other.width), h = std::min(image.height, other.height);
        for (int y = 0; y < h; ++y)
        {
            uint8_t* pixel = image.getRow(y);
            const uint8_t* second = other.getRow(y);
            for (int x = 0; x < w; ++x, pixel += 4, second += 4)
                visit(pixel, second);
        }
    }
}

void layShadowOverImage(SxImageRgbaBytes& image, const SxImageRgbaBytes& shadow, uint32_t colour, uint8_t strength)
{
    forEachPixelPair(image, shadow,
                     [&](uint8_t* pixel, const uint8_t* density)
                     {
                         // Density is read from the second byte. Density 128 at strength 127 gives
                         // 63.7, cut to 63.
                         const int alpha = (int) ((float) density[1] / 255.0f * (float) strength);
                         if (alpha <= 0)
                             return;
                         // Full coverage replaces the pixel, its alpha included, so no blending is
                         // needed.
                         if (alpha >= 255)
                             storeColour(pixel, colour);
                         else
                             compositePixelOver(pixel, withAlpha(colour, alpha));
                     });
}

void layImageOverShadow(SxImageRgbaBytes& image, const SxImageRgbaBytes& shadow, uint32_t colour, uint8_t strength)
{
    forEachPixelPair(image, shadow,
                     [&](uint8_t* pixel, const uint8_t* density)
                     {
                         // An integer division by 255 with rounding: 128 x 127 + 128 = 16384, plus
                         // 64, shifted by 8 gives 64, where layShadowOverImage truncates to 63.
                         // Two values of 255 give exactly 255.
                         const int x = density[1] * strength + 128;
                         const int k = (x + x / 256) >> 8;
                         // An opaque pixel hides what lies beneath it.
                         if (pixel[0] == 255)
                             return;
                         uint8_t shade[4];
                         storeColour(shade, withAlpha(colour, k));
                         // A fully transparent pixel has no colour to keep, so the shadow takes
                         // its place.
                         if (pixel[0] == 0)
                             std::copy(shade, shade + 4, pixel);
                         else
                             putOver(pixel, shade);
                     });
}

// Unlike layImageOverShadow, the lower layer already holds finished pixels with their own colour
// and alpha, so no strength is applied again.
void layImageOverShadows(SxImageRgbaBytes& image, const SxImageRgbaBytes& shadows)
{
    forEachPixelPair(image, shadows,
                     [&](uint8_t* pixel, const uint8_t* shade)
                     {
                         if (pixel[0] == 0)
                             std::copy(shade, shade + 4, pixel);
                         else if (pixel[0] != 255)
                             putOver(pixel, shade);
                     });
}

// Operations -------------------------------------------------------------------

juce::String paperShadowRefusal(const SxImageRgbaBytes& destination, const FloatPlane& heights, const SxShading& shading,
                                float depthScale)
{
    return shadowRefusal(paperShadowName, destination, heights, shading, isFinite(depthScale));
}

juce::String dualDepthShadowRefusal(const SxImageRgbaBytes& destination, const FloatPlane& heights,
                                    const FloatPlane& secondHeights, const SxShading& shading, float depthScale)
{
    // The second plane is read with the first one's rectangles, so it must be at least as large
    // and have data; the shared check looks at the first plane alone.
    const bool secondCovers = ! hasSamples(heights)
                              || (secondHeights.data != nullptr && secondHeights.width >= heights.width
                                  && secondHeights.height >= heights.height);
    return shadowRefusal(dualDepthShadowName, destination, heights, shading, isFinite(depthScale) && secondCovers);
}

juce::String dropShadowRefusal(const SxImageRgbaBytes& destination, const FloatPlane& heights, const SxShading& shading,
                               float displacementScale, float scale)
{
    // A negative scale would give a negative margin and blur radius, so it is refused here; 0 is
    // allowed and means no margin and no blur.
    return shadowRefusal(dropShadowName, destination, heights, shading,
                         isFinite(displacementScale) && isFinite(scale) && scale >= 0.0f);
}

bool renderPaperShadowGpu(SxImageRgbaBytes& destination, const FloatPlane& heights, const SxShading& shading,
                          int lightIndex, float depthScale)
{
    const char* what = paperShadowName;
    return runShadowOperation(
        paperShadowRefusal(destination, heights, shading, depthScale), destination, heights, shading,
        [&]
        {
            ShadowJob job;
            job.kind = ShadowKind::paper;
            job.heights = &heights;
            job.shading = &shading;
            job.lightIndex = pickedLight(shading, lightIndex);
            job.strength = depthScale;
            const SxLight& light = *shading.lights.getUnchecked(job.lightIndex);
            // The radius is in plane samples, as the blur runs before the resize: a shadow radius
            // of 20 on a 2048 plane gives 20 x 0.25 x 2 = 10.
            job.blurRadius = light.shadowRadius * 0.25f * planeScale(heights);
            job.frame = withSingleDepthStart(makeShadowDepthFrame(heights));

            const auto shadow = castShadow(job, paperShadowMargin(heights.width, heights.height), destination, what);
            if (shadow == nullptr)
                return false;
            // The destination is first written here, after the whole shadow exists, so a failed
            // cast leaves it as it was. Light strength enters at this point and not in the
            // density.
            layShadowOverImage(destination, *shadow, light.shadowColor, shadowStrengthByte(light.shadowStrength));
            return true;
        });
}

bool renderPaperShadowDualDepthGpu(SxImageRgbaBytes& destination, const FloatPlane& heights,
                                   const FloatPlane& secondHeights, const SxShading& shading, int lightIndex,
                                   float depthScale)
{
    const char* what = dualDepthShadowName;
    return runShadowOperation(
        dualDepthShadowRefusal(destination, heights, secondHeights, shading, depthScale), destination, heights, shading,
        [&]
        {
            ShadowJob job;
            job.kind = ShadowKind::dualDepth;
            job.heights = &heights;
            job.secondHeights = &secondHeights;
            job.shading = &shading;
            job.lightIndex = pickedLight(shading, lightIndex);
            job.strength = depthScale;
            // This kind sets no blur radius, so its chain ends at the shadow filter.
            job.documentScale = planeScale(heights);
            job.frame = makeShadowDepthFrame(heights);
            const SxLight& light = *shading.lights.getUnchecked(job.lightIndex);

            // Uses the clamped light index, so the margin belongs to the same light that the
            // filter draws.
            const int margin = dualDepthShadowMargin(heights, shading, job.lightIndex, depthScale);
            const auto shadow = castShadow(job, margin, destination, what);
            if (shadow == nullptr)
                return false;
            layShadowOverImage(destination, *shadow, light.shadowColor, shadowStrengthByte(light.shadowStrength));
            return true;
        });
}

bool renderDropShadowGpu(SxImageRgbaBytes& destination, const FloatPlane& heights, const SxShading& shading,
                         float displacementScale, float scale)
{
    const char* what = dropShadowName;
    return runShadowOperation(
        dropShadowRefusal(destination, heights, shading, displacementScale, scale), destination, heights, shading,
        [&]
        {
            FloatPlaneRange range;
            heights.getRange(range);
            const int lightCount = shading.lights.size();
            // With several lights the shadows collect in their own image. The destination's alpha
            // shapes every light's lifted plane, so laying the first shadow into it would make the
            // second light treat that shadow as part of the image. It also keeps the destination
            // unchanged if a later light fails.
            const bool gathered = lightCount > 1;
            SxOwned<SxImageRgbaBytes> shadows(gathered ? new SxImageRgbaBytes(destination.width, destination.height)
                                                       : nullptr);
            if (gathered && ! shadows->isValid())
            {
                logGpuFailure(juce::String(what) + ": no memory for the gathered shadows");
                return false;
            }
            if (gathered)
                shadows->clear();

            for (int t = 0; t < lightCount; ++t)
            {
                const SxLight& light = *shading.lights.getUnchecked(t);
                ShadowJob job;
                job.kind = ShadowKind::drop;
                job.heights = &heights;
                job.shading = &shading;
                job.lightIndex = t;
                job.strength = displacementScale;
                // A shadow radius of 10 at scale 2 gives (8.5 + 3) x 2 = 23; the added 3 keeps a
                // soft edge even for radius 0.
                job.blurRadius = (light.shadowRadius * 0.85f + 3.0f) * scale;
                // Transparent places lie at the plane's lowest height; opaque ones rise with the
                // light, a shadow height of 30 giving 7.
                job.lift = { &destination, range.minimum, light.shadowHeight / 15.0f * 3.5f };
                // Computed anew for each light, because the lift changes the range of the plane.
                job.frame = withSingleDepthStart(liftedFrame(heights, job.lift));

                const auto shadow = castShadow(job, dropShadowMargin(scale), destination, what);
                if (shadow == nullptr)
                    return false;
                // What is already there stays on top, so in the gathered image a later light's
                // shadow lies beneath the earlier ones.
                layImageOverShadow(gathered ? *shadows : destination, *shadow, light.shadowColor,
                                   shadowStrengthByte(light.shadowStrength));
            }
            if (gathered)
                layImageOverShadows(destination, *shadows);
            return true;
        });
}

juce::String rayShadowsRefusal(const SxShading& shading, const SxImageRgbaBytes& image, const FloatPlane& heights,
                               float amount)
{
    return shadowRefusal(rayShadowName, image, heights, shading, isFinite(amount));
}

bool renderRayShadows(const SxShading& shading, SxImageRgbaBytes& image, const SxImageAlphaByte* mask,
                      const FloatPlane& heights, float amount)
{
    return runShadowOperation(
        rayShadowsRefusal(shading, image, heights, amount), image, heights, shading,
        [&]
        {
            const SxRayShadowMarch march = rayShadowMarchFor(heights, amount);
            // Without a positive rise there is no shadow to march, which counts as success; the
            // negated test also catches NaN.
            if (! (march.rise > 0.0f))
                return true;
            // The shadows gather in a copy, so a failing light leaves the image as it was.
            SxImageRgbaBytes shaded(image);
            if (! shaded.isValid())
                return false;
            // The blur below runs on the mask at the image's size, so its radius follows the
            // image's long side and not the plane's: radius 16 on a 3072 image gives 16 x 0.25 x 3
            // = 12.
            const float imageScale = (float) std::max(image.width, image.height) / 1024.0f;
            // Right and bottom are the last pixels inside, hence the - 1.
            const SxPixelSpan wholeImage { 0, 0, image.width - 1, image.height - 1 };
            for (int i = 0; i < shading.lights.size(); ++i)
            {
                const SxLight& light = *shading.lights.getUnchecked(i);
                SxImageAlphaByte shadow(heights.width, heights.height);
                if (! shadow.isValid())
                    return false;
                marchRayShadowMask(shadow, heights, shading, i, march);
                // Resizing comes before the blur, as the radius is in image pixels. A negative
                // radius is raised to 0.
                if (! resizeShadowMask(shadow, image.width, image.height)
                    || ! gaussianBlurGpu(shadow, std::max(0.0f, light.shadowRadius * 0.25f * imageScale), false))
                    return false;
                // Each light is laid over the result of the lights before it, so their order can
                // affect the outcome.
                layShadowMaskOverImage(shaded, shadow, wholeImage, mask, lightShadowColour(light));
            }
            // Reached after the last light has succeeded; until then the caller's image has not
            // been written.
            image.copyPixelsFrom(shaded);
            return true;
        });
}
