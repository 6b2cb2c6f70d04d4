/*
 * Turns masks and RGBA images into edge pictures with a banded Sobel filter. The full outline runs
 * a median, the Sobel, a gain table, contrast and a blur in that order, and can lay a blurred fill
 * of the source's dark areas over the result. The sketch variant goes from the Sobel to the gain
 * and a blur alone. The working-size entry points first shrink or enlarge the mask to a fitted
 * copy, tie their blur widths to that copy's size, and stretch the result back over the target.
 */
#include "imaging/mask/SxEdgeOutline.h"

#include "core/SxGeometry.h"
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/blur/SxFractionalBlur.h"
#include "imaging/blur/SxMaskGaussianBlur.h"
#include "imaging/blur/SxMedianFilter.h"
#include "imaging/mask/SxMaskThresholds.h"
#include "imaging/raster/SxParallelBands.h"
#include "imaging/tone/SxBrightnessContrast.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace edgeOutlineDetail
{
    // Sobel magnitude of a whole 8-bit image of any channel count into
    // another of its size, in bands of rows; each band reads the rows around
    // it, so the split does not change a byte.
    void sobelMagnitude(const cv::Mat& in, cv::Mat& out)
    {
        const int rows = in.rows;
        const int bandRows = 64;
        const int bands = (rows + bandRows - 1) / bandRows;
        forEachBand(bands, (double) bandRows * (double) in.cols * (double) in.channels() * 12.0, [&](int b0, int b1) {
            cv::Mat gx, gy, ax, ay;
            for (int b = b0; b < b1; ++b)
            {
                // The last band is cut at the image's end: 100 rows make two bands, 0..63 and
                // 64..99.
                const cv::Range band(b * bandRows, std::min(rows, (b + 1) * bandRows));
                const cv::Mat part = in.rowRange(band);
                // The part is a view into the whole image, and without BORDER_ISOLATED OpenCV
                // takes the rows beyond it from that image; replication applies only at the true
                // borders. Cloning the part would leave seams between bands.
                cv::Sobel(part, gx, CV_16S, 1, 0, 3, 1.0, 0.0, cv::BORDER_REPLICATE);
                cv::Sobel(part, gy, CV_16S, 0, 1, 3, 1.0, 0.0, cv::BORDER_REPLICATE);
                cv::convertScaleAbs(gx, ax);
                cv::convertScaleAbs(gy, ay);
                cv::Mat target = out.rowRange(band);
                // The sum of absolute gradients saturates at 255: a vertical edge with a step of
                // 20 gives 80, one of 100 already gives 255. The target must already have this
                // size and type, or add would allocate a new buffer and leave out unwritten.
                cv::add(ax, ay, target);
            }
        });
        out.row(0).setTo(0);
        out.row(rows - 1).setTo(0);
        out.col(0).setTo(0);
        out.col(in.cols - 1).setTo(0);
    }

    cv::Mat maskMat(const SxImageAlphaByte& mask)
    {
        // Wraps the mask's own pixels without copying, with rows packed width bytes apart, so
        // writes reach the mask and the Mat must not outlive it.
        return cv::Mat(mask.height, mask.width, CV_8UC1, mask.pixels);
    }

    // The Sobel of the mask at its own size.
    bool sobelOfMask(const SxImageAlphaByte& mask, SxImageAlphaByte& edges)
    {
        // Only validity is tested; the caller must give edges the mask's size.
        if (! edges.isValid())
            return false;
        cv::Mat out = maskMat(edges);
        sobelMagnitude(maskMat(mask), out);
        return true;
    }

    void amplifyEdges(SxImageAlphaByte& edges, float gain)
    {
        const double factor = 5.0 * (double) gain;
        uint8_t table[256];
        table[0] = 0;
        // With gain 0.5 the factor is 2.5, so 3 becomes 7 and everything from 102 up becomes 255.
        // A negative gain clamps the whole table to 0.
        for (int v = 1; v < 256; ++v)
            table[v] = (uint8_t) std::clamp(std::trunc(factor * v), 0.0, 255.0);
        cv::Mat edgesMat = maskMat(edges);
        cv::LUT(edgesMat, cv::Mat(1, 256, CV_8UC1, table), edgesMat);
    }

    float workingScale(const SxImageAlphaByte& working, int n)
    {
        // A working mask whose longer side is 930 with n = 1000 gives exactly 1; a longer side of
        // 1000 gives about 1.075.
        return (float) std::max(working.width, working.height) / (0.93f * (float) n);
    }

    void drawOver(SxImageAlphaByte& target, const SxImageAlphaByte& working, SxMaskResample mode)
    {
        SxRect from = SxRect::forImage(working.width, working.height);
        SxRect to = SxRect::forImage(target.width, target.height);
        target.drawScaled(working, from, to, mode);
    }

    bool usableWorkingSize(float workingSize)
    {
        // Below 2^24 a float holds every whole number exactly and the later cast to int cannot
        // overflow.
        return std::isfinite(workingSize) && workingSize >= 1.0f && workingSize < (float) (1 << 24);
    }
}

void sobelEdgesTo(SxImageAlphaByte& destination, const SxImageAlphaByte& mask)
{
    if (! mask.isValid() || ! destination.isValid())
        return;
    // The filter reads neighbouring pixels, so it writes to a separate image and the destination
    // may be the mask itself.
    SxImageAlphaByte edges(mask.width, mask.height);
    if (edgeOutlineDetail::sobelOfMask(mask, edges))
        destination.copyPixelsFrom(edges);
}

void sobelEdgesRgba(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source)
{
    if (! source.isValid() || ! destination.isValid())
        return;
    cv::Mat out(source.height, source.width, CV_8UC4);
    edgeOutlineDetail::sobelMagnitude(cv::Mat(source.height, source.width, CV_8UC4, source.getPixels()), out);
    const int width = std::min(source.width, destination.width);
    const int height = std::min(source.height, destination.height);
    for (int y = 0; y < height; ++y)
    {
        const uint8_t* from = out.ptr<uint8_t>(y);
        uint8_t* to = destination.getRow(y);
        // Byte 0 of each destination pixel keeps its value; only bytes 1 to 3 take edges, and only
        // over the area both images share.
        for (int x = 0; x < width; ++x)
            std::memcpy(to + x * 4 + 1, from + x * 4 + 1, 3);
    }
}

void buildEdgeOutline(SxImageAlphaByte& destination, SxImageAlphaByte& source, float gain, float smoothing,
                      float darkFill, bool keepPolarity, float scale)
{
    using namespace edgeOutlineDetail;
    if (! source.isValid() || ! destination.isValid())
        return;
    if (! std::isfinite(gain) || ! std::isfinite(smoothing) || ! std::isfinite(darkFill) || ! std::isfinite(scale))
        return;
    const int width = source.width, height = source.height;
    const double reach = 1.75 * (double) scale;

    std::unique_ptr<SxImageAlphaByte> fill;
    if (darkFill > 0.0f)
    {
        fill = std::make_unique<SxImageAlphaByte>(width, height);
        if (! fill->isValid())
            return;
        // A darkFill of 1 gives 27. The cap at 256 is applied before the cast, so a huge darkFill
        // cannot overflow the int.
        const int below = (int) std::min(256.0, std::trunc(27.0 * (double) darkFill));
        std::copy(source.pixels, source.pixels + (size_t) width * (size_t) height, fill->pixels);
        thresholdBand(*fill, 0, below, 255);
        gaussianBlur(*fill, reach);
    }

    SxImageAlphaByte median(width, height), outline(width, height);
    if (! median.isValid() || ! outline.isValid())
        return;
    // At scale 1, smoothing 0 gives radius 3 and smoothing 1 gives 12. The clamp turns negative
    // results into 0 and stops at the largest radius the filter takes.
    const double medianRadius = std::trunc((9.0 * (double) smoothing + 3.0) * (double) scale);
    medianFilterAlpha(median, source, (int) std::clamp(medianRadius, 0.0, (double) medianLargestRadius));
    // Inverting a whole image only flips the sign of its gradients, so the Sobel magnitude stays
    // the same; the polarity matters for the median handed back through source.
    if (! keepPolarity)
        median.invertInRect();

    sobelOfMask(median, outline);
    amplifyEdges(outline, gain);
    // The last argument follows the gain, 0.95 at gain 1, and stays at 1 from gain 1.5 up.
    adjustBrightnessContrast(outline, outline, 0.0f, std::min(0.85f + 0.1f * gain, 1.0f));
    blurAlphaSmoother(outline, outline, (float) reach);
    if (fill != nullptr)
        for (size_t i = 0; i < (size_t) width * (size_t) height; ++i)
        {
            const int v = outline.pixels[i];
            // Moves the outline towards white by the fill's share: v = 100 with fill 51 gives 100
            // + 155 * 51 / 255 = 131. It never darkens a pixel or passes 255.
            outline.pixels[i] = (uint8_t) (v + (255 - v) * fill->pixels[i] / 255);
        }

    // The source is overwritten with the median only now, after both the fill and the median have
    // read it.
    source.copyPixelsFrom(median);
    destination.copyPixelsFrom(outline);
}

void buildEdgeOutlineAtWorkingSize(SxImageAlphaByte& mask, float gain, float smoothing, float workingSize)
{
    using namespace edgeOutlineDetail;
    if (! mask.isValid() || ! usableWorkingSize(workingSize))
        return;
    const int n = (int) workingSize;
    std::unique_ptr<SxImageAlphaByte> working = fittedWorkingMask(mask, n, SxMaskResample::automatic);
    if (working == nullptr)
        return;
    SxImageAlphaByte outline(*working);
    if (! outline.isValid())
        return;
    // Smoothing runs the other way here: 0 passes 1 and 1 passes 0.15, so a higher value means a
    // smaller median radius. With darkFill 0 and polarity kept, neither fill nor inversion takes
    // place.
    buildEdgeOutline(outline, *working, gain, 1.0f - 0.85f * smoothing, 0.0f, true, workingScale(*working, n));
    drawOver(mask, outline, SxMaskResample::automatic);
}

void edgeSketchMask(SxImageAlphaByte& destination, const SxImageAlphaByte& source, float gain, float workingSize)
{
    using namespace edgeOutlineDetail;
    if (! source.isValid() || ! destination.isValid() || ! usableWorkingSize(workingSize) || ! std::isfinite(gain))
        return;
    const int n = (int) workingSize;
    std::unique_ptr<SxImageAlphaByte> working = fittedWorkingMask(source, n, SxMaskResample::automatic);
    if (working == nullptr)
        return;
    SxImageAlphaByte edges(working->width, working->height);
    if (! sobelOfMask(*working, edges))
        return;
    amplifyEdges(edges, gain);
    blurAlphaSmooth(edges, edges, workingScale(*working, n) * 1.5f);
    // The result is drawn from its own buffer at the end, so an early return leaves the
    // destination untouched.
    drawOver(destination, edges, SxMaskResample::bilinear);
}

std::unique_ptr<SxImageAlphaByte> fittedWorkingMask(const SxImageAlphaByte& mask, int n, SxMaskResample mode)
{
    if (! mask.isValid() || n < 1)
        return nullptr;
    SxRect fitted = SxRect::forImage(mask.width, mask.height);
    aspectFitRect(fitted, SxRect::forImage(n, n));
    const double k = (double) (fitted.right - fitted.left) / (double) mask.width;
    // The small addend keeps a product that lands just under a whole number from truncating to one
    // less. The floor of 1 keeps thin masks alive: height 3 at k = 0.1 gives 0.3, which would
    // truncate to 0.
    const int width = std::max(1, (int) ((double) mask.width * k + 1.0e-9));
    const int height = std::max(1, (int) ((double) mask.height * k + 1.0e-9));
    auto working = std::make_unique<SxImageAlphaByte>(width, height);
    if (! working->isValid())
        return nullptr;
    SxRect from = SxRect::forImage(mask.width, mask.height);
    SxRect to = SxRect::forImage(width, height);
    working->drawScaled(mask, from, to, mode);
    return working;
}
