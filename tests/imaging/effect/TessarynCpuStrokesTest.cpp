#include "imaging/effect/detail/SxTessarynCpuSampling.h"
#include "imaging/effect/detail/SxTessarynCpuStrokes.h"

#include <opencv2/core.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace
{
    // Rows of one colour each, with alpha; every column alike.
    cv::Mat rowsOfColour(std::mt19937& random, int width, int height)
    {
        cv::Mat image(height, width, CV_8UC4);
        for (int y = 0; y < height; ++y)
        {
            const cv::Vec4b colour((uchar) (random() % 256), (uchar) (random() % 256), (uchar) (random() % 256),
                                   (uchar) (random() % 256));
            for (int x = 0; x < width; ++x)
                image.at<cv::Vec4b>(y, x) = colour;
        }
        return image;
    }

    // One stage of the motion blur, byte by byte: the centre's texel and
    // those of the bilinear reads at whole steps ahead and behind along the
    // angle, averaged; the centre's alpha.
    cv::Mat referenceMotionStage(const cv::Mat& source, float angle, float reach)
    {
        const float stepX = std::cos(-angle), stepY = -std::sin(-angle);
        cv::Mat out(source.size(), CV_8UC4);
        const auto at = [&](int x, int y, int c) {
            return source.at<cv::Vec4b>(std::clamp(y, 0, source.rows - 1), std::clamp(x, 0, source.cols - 1))[c];
        };
        int taps = 0;
        for (int t = 1; (float) t <= reach; ++t)
            taps += 2;
        for (int y = 0; y < source.rows; ++y)
            for (int x = 0; x < source.cols; ++x)
            {
                out.at<cv::Vec4b>(y, x)[0] = source.at<cv::Vec4b>(y, x)[0];
                for (int c = 1; c < 4; ++c)
                {
                    float sum = sxTexelValue(at(x, y, c));
                    for (int t = 1; (float) t <= reach; ++t)
                    {
                        float pair[2];
                        for (int side : { 1, -1 })
                        {
                            const float dx = stepX * (float) t * (float) side, dy = stepY * (float) t * (float) side;
                            const int left = (int) std::floor(dx), top = (int) std::floor(dy);
                            const int wx = sxFixedPointWeight(dx - (float) left);
                            const int wy = sxFixedPointWeight(dy - (float) top);
                            const int upper = sxMixBytes(at(x + left, y + top, c), at(x + left + 1, y + top, c), wx);
                            const int lower
                                = sxMixBytes(at(x + left, y + top + 1, c), at(x + left + 1, y + top + 1, c), wx);
                            pair[side == 1 ? 0 : 1] = sxTexelValue(sxMixBytes(upper, lower, wy));
                        }
                        sum += pair[0] + pair[1];
                    }
                    out.at<cv::Vec4b>(y, x)[c] = sxStoredByte(sum / (1.0f + (float) taps));
                }
            }
        return out;
    }
}

// Where neither the image nor the field changes along a row, every pixel's
// track meets the same values whatever its column, so each row smooths to
// one colour: the pixels smoothed four at a time and the row's last ones,
// smoothed one by one, must agree byte for byte. The field turns from row to
// row in every direction, and holds none in a few rows.
TEST(TessarynCpuStrokes, SmoothingGivesEveryColumnOfAUniformRowTheSameBytes)
{
    std::mt19937 random(2026);
    for (int width : { 1, 5, 13, 30 })
        for (int steps : { 0, 1, 4, 11 })
            for (float stepLength : { 0.7f, 1.0f, 1.93f })
            {
                const cv::Mat image = rowsOfColour(random, width, 48);
                cv::Mat field = rowsOfColour(random, 7, 17);
                for (int x = 0; x < field.cols; ++x)
                    field.at<cv::Vec4b>(5, x) = cv::Vec4b(255, 128, 128, 0);
                const SxFieldMapping mapping { &field, image.cols, image.rows, 0 };
                cv::Mat smoothed;
                smoothAlongField(image, smoothed, mapping, steps, stepLength);

                const cv::Mat lastColumn = image.colRange(width - 1, width).clone();
                const SxFieldMapping columnMapping { &field, 1, image.rows, 0 };
                cv::Mat alone;
                smoothAlongField(lastColumn, alone, columnMapping, steps, stepLength);

                for (int y = 0; y < image.rows; ++y)
                    for (int x = 0; x < width; ++x)
                        ASSERT_EQ(smoothed.at<cv::Vec4b>(y, x), alone.at<cv::Vec4b>(y, 0))
                            << "width " << width << ", steps " << steps << ", step " << stepLength << ", at " << x
                            << ", " << y;
            }
}

// A band of rows smooths as the same rows of the whole image: the field is
// read where the band sits in the image.
TEST(TessarynCpuStrokes, ABandSmoothsAsTheSameRowsOfTheWholeImage)
{
    cv::Mat image(60, 23, CV_8UC4), field(20, 9, CV_8UC4);
    cv::randu(image, 0, 256);
    cv::randu(field, 0, 256);
    cv::Mat whole, band;
    smoothAlongField(image, whole, { &field, image.cols, image.rows, 0 }, 6, 1.3f);
    const int top = 17, bottom = 45;
    smoothAlongField(image.rowRange(top, bottom), band, { &field, image.cols, image.rows, top }, 6, 1.3f);
    // Tracks that leave the band read its clamped edge: compare the rows whose
    // tracks stay inside it (6 steps of 1.3 reach under 8 rows).
    for (int y = top + 8; y < bottom - 8; ++y)
        for (int x = 0; x < image.cols; ++x)
            ASSERT_EQ(band.at<cv::Vec4b>(y - top, x), whole.at<cv::Vec4b>(y, x)) << x << ", " << y;
}

// The motion blur mixes each tap's rows along the row once and reads them
// again for the next row: at angles along the axes (whole pixels) and
// between, reaches of one step and several, on rasters narrower than one
// vector and wider, on one thread and several, both stages give the bytes
// of the reads summed one pixel at a time.
TEST(TessarynCpuStrokes, MotionBlurGivesTheBytesOfItsReadsSummedPixelByPixel)
{
    std::mt19937 random(7);
    const int previousThreads = cv::getNumThreads();
    for (int threads : { 1, 3 })
    {
        cv::setNumThreads(threads);
        for (const cv::Size size : { cv::Size(1, 1), cv::Size(5, 3), cv::Size(17, 11), cv::Size(203, 29) })
            for (float angle : { 0.0f, 0.3f, -1.1f, 1.5707964f, 2.6f })
                for (float reach : { 1.0f, 3.28125f, 6.5f })
                {
                    cv::Mat image(size, CV_8UC4);
                    cv::randu(image, 0, 256);
                    const cv::Mat once = referenceMotionStage(image, angle, reach);
                    const cv::Mat expected = referenceMotionStage(once, angle, reach);
                    cv::Mat scratch, grown;
                    blurAlongDirection(image, angle, reach, 2, scratch, grown);
                    ASSERT_EQ(cv::norm(image, expected, cv::NORM_INF), 0.0)
                        << size << ", angle " << angle << ", reach " << reach << ", threads " << threads;
                }
    }
    cv::setNumThreads(previousThreads);
}
