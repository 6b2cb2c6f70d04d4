#include "imaging/effect/detail/SxTessarynCpuBlurs.h"
#include "imaging/effect/detail/SxTessarynCpuSampling.h"
#include "imaging/effect/detail/SxTessarynCpuStrokes.h"

#include <opencv2/core.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{
    // OpenCV's thread count for a scope.
    class ThreadCount
    {
    public:
        explicit ThreadCount(int count) : previous(cv::getNumThreads()) { cv::setNumThreads(count); }
        ~ThreadCount() { cv::setNumThreads(previous); }

    private:
        int previous;
    };

    cv::Mat randomBytes(std::mt19937& random, int width, int height, int channels)
    {
        cv::Mat image(height, width, CV_8UC(channels));
        for (int y = 0; y < height; ++y)
            for (uint8_t* p = image.ptr<uint8_t>(y); p < image.ptr<uint8_t>(y) + (size_t) width * channels; ++p)
                *p = (uint8_t) (random() % 256);
        return image;
    }

    // A tap at offset as the rasteriser reads it, one byte at a time.
    struct ReadTap
    {
        int below;
        int weight;
    };

    ReadTap readTap(float offset)
    {
        const float below = std::floor(offset);
        return { (int) below, sxFixedPointWeight(offset - below) };
    }

    // One stage of a pass, byte by byte: the centre's texel times its
    // weight, each pair's two reads' texels summed and times its weight,
    // every product rounded to a half float, the sum divided and stored.
    cv::Mat referenceStage(const cv::Mat& source, const SxAxisPass& pass, bool alongRows)
    {
        const int channels = source.channels();
        cv::Mat out(source.size(), source.type());
        const auto at = [&](int x, int y, int c) {
            x = std::clamp(x, 0, source.cols - 1);
            y = std::clamp(y, 0, source.rows - 1);
            return source.ptr<uint8_t>(y)[x * channels + c];
        };
        const auto read = [&](int x, int y, int c, float offset) {
            const ReadTap tap = readTap(offset);
            const int first = alongRows ? at(x + tap.below, y, c) : at(x, y + tap.below, c);
            const int second = alongRows ? at(x + tap.below + 1, y, c) : at(x, y + tap.below + 1, c);
            return sxTexelValue(sxMixBytes(first, second, tap.weight));
        };
        for (int y = 0; y < source.rows; ++y)
            for (int x = 0; x < source.cols; ++x)
                for (int c = 0; c < channels; ++c)
                {
                    float sum = sxRoundToHalf(sxTexelValue(at(x, y, c)) * sxRoundToHalf(pass.centreWeight));
                    for (const SxAxisTapPair& pair : pass.pairs)
                        sum += sxRoundToHalf(sxRoundToHalf(read(x, y, c, -pair.offset) + read(x, y, c, pair.offset))
                                             * sxRoundToHalf(pair.weight));
                    out.ptr<uint8_t>(y)[x * channels + c] = sxStoredByte(sum / pass.totalWeight);
                }
        return out;
    }

    cv::Mat referenceBlur(cv::Mat image, const std::vector<SxAxisPass>& passes)
    {
        for (const SxAxisPass& pass : passes)
            for (int run = 0; run < std::max(pass.runs, 1); ++run)
                image = referenceStage(referenceStage(image, pass, false), pass, true);
        return image;
    }

    bool sameBytes(const cv::Mat& a, const cv::Mat& b)
    {
        return a.size() == b.size() && cv::norm(a, b, cv::NORM_INF) == 0.0;
    }
}

// The blurs mix each pair of neighbours once for all the taps that read it,
// row bands and strips of bytes apart: every radius's passes (the fractional
// box, the written box with a last weight too small for a normal product,
// the fixed boxes), on rasters narrower than one vector and wider than one
// strip, of one, three and four bytes a pixel, on one thread and on several,
// give the bytes of the taps summed one pixel at a time.
TEST(TessarynCpuBlurs, PassesGiveTheBytesOfTheirTapsSummedPixelByPixel)
{
    std::mt19937 random(2027);
    const cv::Size sizes[] = { { 1, 1 }, { 3, 5 }, { 13, 7 }, { 421, 23 } };
    const float radii[] = { 0.5f, 3.0f, 7.5f, 8.02f, 20.0f, 60.0f };
    for (int threads : { 1, 3 })
    {
        const ThreadCount threadCount(threads);
        for (const cv::Size size : sizes)
            for (int channels : { 1, 3, 4 })
                for (float radius : radii)
                {
                    const cv::Mat source = randomBytes(random, size.width, size.height, channels);
                    const std::vector<SxAxisPass> passes = gaussianBlurPasses(radius, 1);
                    cv::Mat blurred = source.clone(), scratch, channel;
                    blurByPasses(blurred, passes, false, scratch, channel);
                    ASSERT_TRUE(sameBytes(blurred, referenceBlur(source, passes)))
                        << size << ", " << channels << " bytes a pixel, radius " << radius << ", threads "
                        << threads;
                }
    }
}

// The unsharp masks' combination, sixteen pixels at a time and the row's
// last ones alone, against the formula per byte; with the first colour
// blurred alone the others come through as they are. Written over the
// sharp raster, as the masks do.
TEST(TessarynCpuBlurs, CombiningGivesTheSharpenedBytesOfEveryPixel)
{
    std::mt19937 random(31);
    const float amounts[3] = { 1.638f, -0.75f, 4.0f };
    for (int width : { 1, 15, 16, 17, 33, 100 })
        for (int blurredChannels : { 1, 3 })
        {
            const cv::Mat sharp = randomBytes(random, width, 3, 4);
            const cv::Mat blurred = randomBytes(random, width, 3, blurredChannels);
            cv::Mat result = sharp.clone();
            combineUnsharp(result, blurred, amounts, result);
            for (int y = 0; y < sharp.rows; ++y)
                for (int x = 0; x < width; ++x)
                {
                    const uint8_t* s = sharp.ptr<uint8_t>(y) + 4 * x;
                    const uint8_t* b = blurred.ptr<uint8_t>(y) + blurredChannels * x;
                    const uint8_t* r = result.ptr<uint8_t>(y) + 4 * x;
                    ASSERT_EQ(r[0], s[0]) << "alpha at " << x << ", " << y;
                    for (int c = 0; c < 3; ++c)
                    {
                        const float value = sxTexelValue(s[1 + c]);
                        const float under = c < blurredChannels ? sxTexelValue(b[c]) : value;
                        ASSERT_EQ(r[1 + c], sxStoredByte(value + (value - under) * amounts[c]))
                            << "width " << width << ", colour " << c << " at " << x << ", " << y;
                    }
                }
        }
}

// A raster without pixels, however many rows or columns it claims, is left
// as it is: no row is padded from a pixel it does not have.
TEST(TessarynCpuBlurs, RastersWithoutPixelsAreLeftAlone)
{
    const float amounts[3] = { 1.0f, 1.0f, 1.0f };
    for (const cv::Size size : { cv::Size(0, 4), cv::Size(4, 0), cv::Size(0, 0) })
    {
        cv::Mat image(size, CV_8UC4), scratch, channel;
        blurByPasses(image, gaussianBlurPasses(7.5f, 2), false, scratch, channel);
        SxUnsharpScratch unsharp;
        unsharpMaskInPlace(image, 3.0f, amounts, false, unsharp);
        blurAlongDirection(image, 0.4f, 3.0f, 2, scratch, channel);
        EXPECT_TRUE(image.empty()) << size;
    }
}

// The unsharp mask keeps its blurred bytes within rows of a raster the
// caller shares between steps, and the motion blur within its scratch
// raster: neither is made anew, and the results are those of fresh memory.
TEST(TessarynCpuBlurs, WorkingRastersTheCallerSharesAreKept)
{
    std::mt19937 random(11);
    const cv::Mat image = randomBytes(random, 37, 9, 4);
    const float amounts[3] = { 1.5f, 0.5f, 0.0f };
    for (bool firstColourOnly : { false, true })
    {
        cv::Mat shared(14, 37, CV_8UC4);
        SxUnsharpScratch sharing, fresh;
        sharing.blurred = shared.rowRange(0, image.rows);
        cv::Mat inShared = image.clone(), inFresh = image.clone();
        unsharpMaskInPlace(inShared, 3.0f, amounts, firstColourOnly, sharing);
        unsharpMaskInPlace(inFresh, 3.0f, amounts, firstColourOnly, fresh);
        EXPECT_EQ(sharing.blurred.data, shared.data);
        EXPECT_TRUE(sameBytes(inShared, inFresh)) << "first colour only " << firstColourOnly;
    }
    cv::Mat scratch(image.size(), CV_8UC4), grown, freshScratch, freshGrown;
    const uint8_t* scratchMemory = scratch.data;
    cv::Mat inScratch = image.clone(), inFresh = image.clone();
    blurAlongDirection(inScratch, 0.7f, 3.0f, 2, scratch, grown);
    blurAlongDirection(inFresh, 0.7f, 3.0f, 2, freshScratch, freshGrown);
    EXPECT_EQ(scratch.data, scratchMemory);
    EXPECT_EQ(scratch.type(), CV_8UC4);
    EXPECT_TRUE(sameBytes(inScratch, inFresh));
}

// The colour bytes taken out, sixteen pixels at a time and the row's last
// ones alone, are the pixels' bytes 1.., and put back they give the pixels
// with the alpha of the raster they go into.
TEST(TessarynCpuBlurs, ColourBytesComeOutAndGoBackInTheirPlaces)
{
    std::mt19937 random(5);
    for (int width : { 1, 15, 16, 17, 50 })
    {
        const cv::Mat pixels = randomBytes(random, width, 3, 4);
        for (int count : { 1, 3 })
        {
            cv::Mat colours;
            takeColourBytes(pixels, colours, count);
            ASSERT_EQ(colours.type(), CV_8UC(count));
            for (int y = 0; y < pixels.rows; ++y)
                for (int x = 0; x < width; ++x)
                    for (int c = 0; c < count; ++c)
                        ASSERT_EQ(colours.ptr<uint8_t>(y)[count * x + c], pixels.ptr<uint8_t>(y)[4 * x + 1 + c])
                            << "width " << width << ", " << count << " bytes, at " << x << ", " << y;
        }
        cv::Mat colours, back = randomBytes(random, width, 3, 4);
        const cv::Mat alphaBefore = back.clone();
        takeColourBytes(pixels, colours, 3);
        putColourBytes(colours, back);
        for (int y = 0; y < pixels.rows; ++y)
            for (int x = 0; x < width; ++x)
            {
                const cv::Vec4b expected(alphaBefore.at<cv::Vec4b>(y, x)[0], pixels.at<cv::Vec4b>(y, x)[1],
                                         pixels.at<cv::Vec4b>(y, x)[2], pixels.at<cv::Vec4b>(y, x)[3]);
                ASSERT_EQ(back.at<cv::Vec4b>(y, x), expected) << "width " << width << " at " << x << ", " << y;
            }
    }
}
