/*
 * Turns a mask into a drawing of its dark lines: it averages the mask along the local line
 * direction, thresholds it against its own blur and averages it once more. On the CPU one
 * direction field is built from a fitted copy of the mask, and runFlowLineSteps receives a
 * callback that smooths along it. The steps work on a copy, so the caller's mask changes at the
 * very end or not at all.
 */
#include "imaging/mask/SxFlowLines.h"

#include "core/SxImageAlphaByte.h"
#include "imaging/blur/SxFractionalBlur.h"
#include "imaging/mask/SxEdgeOutline.h"
#include "imaging/raster/SxParallelBands.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace flowLinesDetail
{
    // In grey levels. The bytes compared are whole numbers, so a pixel has to be at least 11
    // levels darker than the blur.
    constexpr float darkerBy = 10.2f;

    // Unit flow directions (along the lines, across the gradient) of a
    // working-size field.
    struct FlowField
    {
        int width = 0;
        int height = 0;
        std::vector<float> dx, dy;
    };

    // Takes the line direction from a structure tensor per pixel. The gradient products are
    // blurred rather than the gradients, because the two sides of a thin line have opposite
    // gradients that would cancel, while their products agree.
    FlowField flowFieldOf(const SxImageAlphaByte& working, float tensorBlur)
    {
        FlowField field;
        field.width = working.width;
        field.height = working.height;
        const cv::Mat in(working.height, working.width, CV_8UC1, working.pixels);
        cv::Mat gx, gy;
        // The weights on each side add up to 4 across a distance of two pixels, so 1/8 makes a
        // ramp of one level per pixel give a gradient of 1.
        cv::Sobel(in, gx, CV_32F, 1, 0, 3, 1.0 / 8.0, 0.0, cv::BORDER_REPLICATE);
        cv::Sobel(in, gy, CV_32F, 0, 1, 3, 1.0 / 8.0, 0.0, cv::BORDER_REPLICATE);
        cv::Mat jxx = gx.mul(gx), jxy = gx.mul(gy), jyy = gy.mul(gy);
        const double sigma = std::clamp((double) tensorBlur, 0.5, 1000.0);
        for (cv::Mat* m : { &jxx, &jxy, &jyy })
            cv::GaussianBlur(*m, *m, cv::Size(), sigma, sigma, cv::BORDER_REPLICATE);
        const size_t count = (size_t) field.width * (size_t) field.height;
        field.dx.resize(count);
        field.dy.resize(count);
        for (int y = 0; y < field.height; ++y)
            for (int x = 0; x < field.width; ++x)
            {
                const size_t i = (size_t) y * (size_t) field.width + (size_t) x;
                // On an upright edge b = c = 0 and a > 0, so the angle is 0 plus a quarter turn
                // and the direction (0, 1) runs down the edge. A flat area, with all three 0, gets
                // the same direction.
                const float a = jxx.at<float>(y, x), b = jxy.at<float>(y, x), c = jyy.at<float>(y, x);
                // The gradient's angle, turned a quarter to run along the line.
                const float angle = 0.5f * std::atan2(2.0f * b, a - c) + 1.5707963f;
                field.dx[i] = std::cos(angle);
                field.dy[i] = std::sin(angle);
            }
        return field;
    }

    float bilinear(const std::vector<float>& plane, int width, int height, float x, float y)
    {
        x = std::clamp(x, 0.0f, (float) (width - 1));
        y = std::clamp(y, 0.0f, (float) (height - 1));
        const int x0 = (int) x, y0 = (int) y;
        const int x1 = std::min(x0 + 1, width - 1), y1 = std::min(y0 + 1, height - 1);
        const float fx = x - (float) x0, fy = y - (float) y0;
        auto at = [&](int px, int py) { return plane[(size_t) py * (size_t) width + (size_t) px]; };
        const float top = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * fx;
        const float bottom = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * fx;
        return top + (bottom - top) * fy;
    }

    // Averages the mask along the streamlines of the field, both ways.
    bool smoothAlongField(SxImageAlphaByte& mask, const FlowField& field, float length, float scale, int passes)
    {
        if (! std::isfinite(length) || ! std::isfinite(scale))
            return false;
        // At least 1 step and at most 4096. A length of 7.5 on a mask 2048 wide (scale 2) gives 15
        // steps each way.
        const int steps = (int) std::min(4096.0f, std::max(1.0f, length * scale));
        const int width = mask.width, height = mask.height;
        const float toFieldX = (float) field.width / (float) width, toFieldY = (float) field.height / (float) height;
        std::vector<float> plane((size_t) width * (size_t) height), next(plane.size());
        for (size_t i = 0; i < plane.size(); ++i)
            plane[i] = mask.pixels[i];
        // Reads one field cell without mixing neighbours: opposite directions mean the same line,
        // yet would average to nothing.
        auto direction = [&](float x, float y, float& dx, float& dy) {
            const int fx = std::clamp((int) (x * toFieldX), 0, field.width - 1);
            const int fy = std::clamp((int) (y * toFieldY), 0, field.height - 1);
            const size_t i = (size_t) fy * (size_t) field.width + (size_t) fx;
            dx = field.dx[i];
            dy = field.dy[i];
        };
        for (int pass = 0; pass < passes; ++pass)
        {
            // Bands read plane and write their own rows of next, so no pixel sees a neighbour
            // already averaged in this pass.
            forEachBand(height, (double) width * (double) steps * 16.0, [&](int begin, int end) {
                for (int y = begin; y < end; ++y)
                    for (int x = 0; x < width; ++x)
                    {
                        float sum = plane[(size_t) y * (size_t) width + (size_t) x];
                        int samples = 1;
                        for (const float way : { 1.0f, -1.0f })
                        {
                            float px = (float) x, py = (float) y, lastDx = 0.0f, lastDy = 0.0f;
                            for (int s = 0; s < steps; ++s)
                            {
                                float dx = 0.0f, dy = 0.0f;
                                direction(px, py, dx, dy);
                                if (s == 0)
                                {
                                    dx *= way;
                                    dy *= way;
                                }
                                else if (dx * lastDx + dy * lastDy < 0.0f)
                                {
                                    dx = -dx; // orientations have no sign: keep going the same way
                                    dy = -dy;
                                }
                                px += dx;
                                py += dy;
                                // A walk that leaves the mask ends early. The sum is divided by
                                // the samples really taken, so pixels near the border do not
                                // darken.
                                if (px < 0.0f || py < 0.0f || px > (float) (width - 1) || py > (float) (height - 1))
                                    break;
                                sum += bilinear(plane, width, height, px, py);
                                ++samples;
                                lastDx = dx;
                                lastDy = dy;
                            }
                        }
                        next[(size_t) y * (size_t) width + (size_t) x] = sum / (float) samples;
                    }
            });
            plane.swap(next);
        }
        for (size_t i = 0; i < plane.size(); ++i)
            mask.pixels[i] = (uint8_t) std::clamp((int) plane[i], 0, 255);
        return true;
    }
}

void markDarkerThanSurroundings(SxImageAlphaByte& mask, float blurRadius)
{
    if (! mask.isValid())
        return;
    SxImageAlphaByte blurred(mask.width, mask.height);
    if (! blurred.isValid())
        return;
    blurAlphaSmooth(blurred, mask, blurRadius);
    const size_t count = (size_t) mask.width * (size_t) mask.height;
    // With a blur of 100 the limit is 89.8: a value of 89 becomes 255 and 90 becomes 0.
    for (size_t i = 0; i < count; ++i)
        mask.pixels[i] = (float) blurred.pixels[i] - flowLinesDetail::darkerBy > (float) mask.pixels[i] ? 255 : 0;
}

bool runFlowLineSteps(SxImageAlphaByte& mask, float lineLength, float thresholdBlur, const SxFlowSmoothing& smooth)
{
    if (! mask.isValid() || ! std::isfinite(lineLength) || ! std::isfinite(thresholdBlur))
        return false;
    SxImageAlphaByte working(mask);
    if (! working.isValid())
        return false;
    const float g = (float) std::max(mask.width, mask.height) / 1024.0f;
    // A lineLength of 1 gives 6 passes and 0 gives 1. Negative ones can give 0 or -1, for which
    // smoothAlongField writes the values back unchanged. Clamping before the cast keeps huge
    // lengths within the range of int.
    const int passes = (int) std::clamp(std::trunc(5.0f * lineLength + 1.0f), -1.0f, 1000.0f);
    if (! smooth(working, 7.5f, g, passes))
        return false;
    markDarkerThanSurroundings(working, g * thresholdBlur);
    if (! smooth(working, 3.5f, g / 2.0f, 1))
        return false;
    mask.copyPixelsFrom(working);
    return true;
}

bool flowLineMaskOnCpu(SxImageAlphaByte& mask, float lineLength, float thresholdBlur, float tensorBlur)
{
    if (! mask.isValid() || ! std::isfinite(tensorBlur))
        return false;
    std::unique_ptr<SxImageAlphaByte> working = fittedWorkingMask(mask, 999, SxMaskResample::bilinear);
    if (working == nullptr)
        return false;
    // The field is taken once from the untouched mask, so both smoothings follow the original
    // lines and not the thresholded marks. The callback holds it by reference, which works because
    // runFlowLineSteps makes its calls before it returns.
    const flowLinesDetail::FlowField field = flowLinesDetail::flowFieldOf(*working, tensorBlur);
    return runFlowLineSteps(mask, lineLength, thresholdBlur, [&](SxImageAlphaByte& m, float length, float scale, int passes) {
        return flowLinesDetail::smoothAlongField(m, field, length, scale, passes);
    });
}
