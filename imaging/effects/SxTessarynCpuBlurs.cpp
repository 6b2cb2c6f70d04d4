#include "imaging/effects/SxTessarynCpuBlurs.h"

#include "imaging/effects/SxParallelBands.h"
#include "imaging/effects/SxTessarynCpuSampling.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace tessarynCpuBlurs
{
    // Pairs of taps at +-offsets, around a centre, divided by the total weight.
    std::vector<SxAxisTap> pairedTaps(float centreWeight, const std::vector<float>& offsets,
                                      const std::vector<float>& weights)
    {
        float total = centreWeight;
        for (float w : weights)
            total += 2.0f * w;
        std::vector<SxAxisTap> taps { { 0.0f, centreWeight / total } };
        for (size_t i = 0; i < offsets.size(); ++i)
        {
            taps.push_back({ -offsets[i], weights[i] / total });
            taps.push_back({ offsets[i], weights[i] / total });
        }
        return taps;
    }

    std::vector<SxAxisTap> fractionalBoxTaps(float size) { return pairedTaps(0.2f, { size }, { 0.4f }); }

    // Centre 0.5 and pairs at 1.5, 3.5, ... weighted 1, the last by the part
    // of the size it covers.
    std::vector<SxAxisTap> writtenBoxTaps(float size)
    {
        const float halfTaps = std::max(std::min(size, 12.0f), 0.0f) * 0.5f;
        const int pairCount = (int) std::ceil(halfTaps);
        const float lastWeight = 1.0f - ((float) pairCount - halfTaps);
        std::vector<float> offsets, weights;
        for (int pair = 0; pair < pairCount; ++pair)
        {
            offsets.push_back(2.0f * (float) pair + 1.5f);
            weights.push_back(pair < pairCount - 1 ? 1.0f : lastWeight);
        }
        return pairedTaps(0.5f, offsets, weights);
    }

    std::vector<SxAxisTap> fixedBoxTaps(int pairCount, float spread)
    {
        std::vector<float> offsets, weights;
        for (int pair = 0; pair < pairCount; ++pair)
        {
            offsets.push_back((2.0f * (float) pair + 1.5f) * spread);
            weights.push_back(1.0f);
        }
        return pairedTaps(0.5f, offsets, weights);
    }

    // A tap as the rasteriser reads it: the two pixels around its offset
    // mixed with a weight of 8 fractional bits, rounded to a byte.
    struct QuantisedTap
    {
        int below = 0;
        int weight = 0; // 0..256
        float share = 0.0f;
    };

    std::vector<QuantisedTap> quantisedTaps(const std::vector<SxAxisTap>& taps, int& reach)
    {
        std::vector<QuantisedTap> result;
        reach = 0;
        for (const SxAxisTap& tap : taps)
        {
            const float below = std::floor(tap.offset);
            QuantisedTap q { (int) below, sxFixedPointWeight(tap.offset - below), tap.weight };
            reach = std::max({ reach, std::abs(q.below), std::abs(q.below + 1) });
            result.push_back(q);
        }
        return result;
    }

    // One stage of taps along the rows (alongRows) or down the columns, of
    // every byte of the raster; writes into destination.
    void runStage(const cv::Mat& source, cv::Mat& destination, const std::vector<SxAxisTap>& taps, bool alongRows)
    {
        int reach = 0;
        const std::vector<QuantisedTap> quantised = quantisedTaps(taps, reach);
        const int channels = source.channels(), width = source.cols, height = source.rows;
        const int rowBytes = width * channels;
        destination.create(source.size(), source.type());
        forEachBand(height, (double) rowBytes * 3.0 * (double) quantised.size(), [&](int begin, int end) {
            std::vector<float> sums((size_t) rowBytes);
            std::vector<uint8_t> padded(alongRows ? (size_t) (width + 2 * reach + 2) * channels : 0);
            for (int y = begin; y < end; ++y)
            {
                std::fill(sums.begin(), sums.end(), 0.0f);
                if (alongRows)
                {
                    const uint8_t* row = source.ptr<uint8_t>(y);
                    for (int x = -reach; x < width + reach + 2; ++x)
                    {
                        const int from = std::min(std::max(x, 0), width - 1) * channels;
                        for (int c = 0; c < channels; ++c)
                            padded[(size_t) (x + reach) * channels + c] = row[from + c];
                    }
                    for (const QuantisedTap& tap : quantised)
                    {
                        const uint8_t* first = padded.data() + (size_t) (tap.below + reach) * channels;
                        sxAddLinearTapRow(sums.data(), first, first + channels, rowBytes, tap.weight, tap.share);
                    }
                }
                else
                    for (const QuantisedTap& tap : quantised)
                    {
                        const uint8_t* first = source.ptr<uint8_t>(std::min(std::max(y + tap.below, 0), height - 1));
                        const uint8_t* second = source.ptr<uint8_t>(std::min(std::max(y + tap.below + 1, 0), height - 1));
                        sxAddLinearTapRow(sums.data(), first, second, rowBytes, tap.weight, tap.share);
                    }
                uint8_t* out = destination.ptr<uint8_t>(y);
                for (int i = 0; i < rowBytes; ++i)
                    out[i] = (uint8_t) std::min(std::max(sums[(size_t) i] + 0.5f, 0.0f), 255.0f);
            }
        });
    }

    void runPass(cv::Mat& image, const SxAxisPass& pass, cv::Mat& scratch)
    {
        for (int run = 0; run < std::max(pass.runs, 1); ++run)
        {
            // Each stage stores 8 bits, as the GPU's byte textures do.
            runStage(image, scratch, pass.taps, false);
            runStage(scratch, image, pass.taps, true);
        }
    }

    constexpr int firstColourByte = 1;
}

std::vector<SxAxisPass> gaussianBlurPasses(float radius, int iterations)
{
    using namespace tessarynCpuBlurs;
    const float half = radius * 0.5f;
    if (half <= 1.5f)
        return { { fractionalBoxTaps(half), iterations } };
    if (half <= 12.0f)
        return { { writtenBoxTaps(half), iterations } };
    if (2.0f * half <= 175.0f)
        return { { fixedBoxTaps(4, half / 10.0f), iterations }, { fixedBoxTaps(4, 1.0f), iterations } };
    return { { fixedBoxTaps(4, half / 10.0f * 0.7f), 4 }, { fixedBoxTaps(6, 1.0f), 3 } };
}

void blurByPasses(cv::Mat& image, const std::vector<SxAxisPass>& passes, bool firstColourOnly, cv::Mat& scratch,
                  cv::Mat& channel)
{
    using namespace tessarynCpuBlurs;
    if (! firstColourOnly)
    {
        for (const SxAxisPass& pass : passes)
            runPass(image, pass, scratch);
        return;
    }
    cv::extractChannel(image, channel, firstColourByte);
    for (const SxAxisPass& pass : passes)
        runPass(channel, pass, scratch);
    cv::insertChannel(channel, image, firstColourByte);
}

void combineUnsharp(const cv::Mat& sharp, const cv::Mat& blurred, const float amounts[3], cv::Mat& result)
{
    const int width = sharp.cols;
    const float a0 = amounts[0], a1 = amounts[1], a2 = amounts[2];
    forEachBand(sharp.rows, (double) width * 12.0, [&](int begin, int end) {
        for (int y = begin; y < end; ++y)
        {
            const uint8_t* s = sharp.ptr<uint8_t>(y);
            const uint8_t* b = blurred.ptr<uint8_t>(y);
            uint8_t* r = result.ptr<uint8_t>(y);
            for (int x = 0; x < width * 4; x += 4)
            {
                const float amount[4] = { 0.0f, a0, a1, a2 };
                r[x] = s[x];
                for (int c = 1; c < 4; ++c)
                {
                    const float v = (float) s[x + c] + ((float) s[x + c] - (float) b[x + c]) * amount[c];
                    r[x + c] = (uint8_t) std::min(std::max(v + 0.5f, 0.0f), 255.0f);
                }
            }
        }
    });
}

void unsharpMaskInPlace(cv::Mat& image, float radius, const float amounts[3], bool firstColourOnly,
                        SxUnsharpScratch& scratch)
{
    image.copyTo(scratch.blurred);
    blurByPasses(scratch.blurred, gaussianBlurPasses(radius, 2), firstColourOnly, scratch.stage, scratch.channel);
    combineUnsharp(image, scratch.blurred, amounts, image);
}
