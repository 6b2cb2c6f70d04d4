#include "imaging/effects/SxTessarynCpuStrokes.h"

#include <opencv2/core.hpp>

#include <gtest/gtest.h>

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
