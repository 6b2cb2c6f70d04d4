/*
 * Blurs and sharpens byte images on the CPU with the tap layout and rounding of a GPU shader.
 * gaussianBlurPasses turns a radius into symmetric tap passes, blurByPasses runs them on all
 * channels or on one, and combineUnsharp adds the difference between the sharp and the blurred
 * image back. Within a pass the taps are first quantised, then applied down the columns into a
 * scratch image and along the rows back into the original. Precision is lost on purpose at fixed
 * points, so reordering the arithmetic can change output bytes.
 */
#include "imaging/effects/SxTessarynCpuBlurs.h"

#include "imaging/effects/SxParallelBands.h"
#include "imaging/effects/SxTessarynCpuSampling.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tessarynCpuBlurs
{
    // The unsharp masks' Gaussian runs each of its passes twice.
    constexpr int unsharpBlurRuns = 2;

    // A weight as the shader text writes it: six decimals.
    float shaderNumber(float value)
    {
        // Printing and parsing back drops the digits past the sixth decimal: 0.1234567 becomes
        // 0.123457. The buffer is large enough for the longest finite float in this format.
        char text[64];
        std::snprintf(text, sizeof text, "%.6f", (double) value);
        return std::strtof(text, nullptr);
    }

    // Offsets and weights must have equal length, as they are read by the same index.
    SxAxisPass textPass(float centreWeight, const std::vector<float>& offsets, const std::vector<float>& weights,
                        int runs)
    {
        SxAxisPass pass;
        pass.runs = runs;
        pass.centreWeight = shaderNumber(centreWeight);
        // The total adds up the unrounded weights, with each pair counted twice, and is rounded
        // once at the end. Summing the rounded weights could differ in the last decimal.
        float total = centreWeight;
        for (size_t i = 0; i < offsets.size(); ++i)
        {
            pass.pairs.push_back({ offsets[i], shaderNumber(weights[i]) });
            total += 2.0f * weights[i];
        }
        pass.totalWeight = shaderNumber(total);
        return pass;
    }

    // The weights add up to 0.2 + 2 * 0.4 = 1, so size moves the pair outward without changing
    // brightness.
    SxAxisPass fractionalBoxPass(float size, int runs) { return textPass(0.2f, { size }, { 0.4f }, runs); }

    // Centre 0.5 and pairs at 1.5, 3.5, ... weighted 1, the last by the part
    // of the size it covers.
    SxAxisPass writtenBoxPass(float size, int runs)
    {
        // Size 5 gives 2.5 half taps, hence three pairs at 1.5, 3.5 and 5.5 with weights 1, 1 and
        // 0.5 and a total of 5.5. Size 0 leaves the centre alone, which returns the pixel itself.
        const float halfTaps = std::max(std::min(size, 12.0f), 0.0f) * 0.5f;
        const int pairCount = (int) std::ceil(halfTaps);
        const float lastWeight = 1.0f - ((float) pairCount - halfTaps);
        std::vector<float> offsets, weights;
        for (int pair = 0; pair < pairCount; ++pair)
        {
            offsets.push_back(2.0f * (float) pair + 1.5f);
            weights.push_back(pair < pairCount - 1 ? 1.0f : lastWeight);
        }
        return textPass(0.5f, offsets, weights, runs);
    }

    SxAxisPass fixedBoxPass(int pairCount, float spread, int runs)
    {
        std::vector<float> offsets, weights;
        for (int pair = 0; pair < pairCount; ++pair)
        {
            // Four pairs at spread 1 sit at 1.5, 3.5, 5.5 and 7.5 with a total weight of 8.5; a
            // larger spread widens the gaps without adding taps.
            offsets.push_back((2.0f * (float) pair + 1.5f) * spread);
            weights.push_back(1.0f);
        }
        return textPass(0.5f, offsets, weights, runs);
    }

    // A tap as the rasteriser reads it: the two pixels around its offset
    // mixed with a weight of 8 fractional bits, rounded to a byte.
    struct QuantisedTap
    {
        int below = 0;
        int weight = 0; // 0..256
    };

    QuantisedTap quantisedTap(float offset, int& reach)
    {
        // Flooring keeps the fraction from going negative on both sides: -1.5 mixes pixels -2 and
        // -1, and 1.5 mixes 1 and 2. The reach grows to cover both pixels.
        const float below = std::floor(offset);
        QuantisedTap q { (int) below, sxFixedPointWeight(offset - below) };
        reach = std::max({ reach, std::abs(q.below), std::abs(q.below + 1) });
        return q;
    }

    // The taps of a pass: the centre, then each pair's -offset and +offset.
    struct PassTaps
    {
        std::vector<QuantisedTap> before, after;
        std::vector<float> weights; // of the pairs, as half floats
        float centreWeight = 1.0f;
        float totalWeight = 1.0f;
        int reach = 1;
        bool allNormal = true; // every weight at least 2^-6 (see sxAddHalfPairRow)
    };

    PassTaps passTaps(const SxAxisPass& pass)
    {
        PassTaps taps;
        // Weights are held at half precision, but the total used as divisor stays a full float.
        taps.centreWeight = sxRoundToHalf(pass.centreWeight);
        taps.totalWeight = pass.totalWeight;
        for (const SxAxisTapPair& pair : pass.pairs)
        {
            taps.before.push_back(quantisedTap(-pair.offset, taps.reach));
            taps.after.push_back(quantisedTap(pair.offset, taps.reach));
            taps.weights.push_back(sxRoundToHalf(pair.weight));
        }
        // One small weight sends the whole pass down the scalar path in runStage. A size of 4.01
        // in writtenBoxPass does so, as its last pair weighs about 0.005, below 1/64.
        taps.allNormal = taps.centreWeight >= 1.0f / 64.0f;
        for (float weight : taps.weights)
            taps.allNormal = taps.allNormal && weight >= 1.0f / 64.0f;
        return taps;
    }

    // The row with its first pixel repeated reach times before it and its
    // last reach + 2 times after it.
    void padRow(const uint8_t* row, int width, int channels, int reach, uint8_t* padded)
    {
        // Needs a width of at least 1 and room for width + 2 * reach + 2 pixels. The padding lets
        // runStage read past either end of the row without clamping each index.
        const size_t pixel = (size_t) channels;
        for (int x = 0; x < reach; ++x)
            std::memcpy(padded + (size_t) x * pixel, row, pixel);
        std::memcpy(padded + (size_t) reach * pixel, row, (size_t) width * pixel);
        const uint8_t* last = row + (size_t) (width - 1) * pixel;
        for (int x = reach + width; x < width + 2 * reach + 2; ++x)
            std::memcpy(padded + (size_t) x * pixel, last, pixel);
    }

    // One stage of the pass along the rows (alongRows) or down the columns, of
    // every byte of the raster; writes into destination. Each tap's product
    // with its weight is of half floats, the sum over the taps a float.
    void runStage(const cv::Mat& source, cv::Mat& destination, const PassTaps& taps, bool alongRows)
    {
        const float* texel = sxTexelValues();
        const int reach = taps.reach;
        const int channels = source.channels(), width = source.cols, height = source.rows;
        const int rowBytes = width * channels;
        const size_t pairCount = taps.weights.size();
        // Source and destination must be different images, since a tap may read a row that another
        // band is writing.
        destination.create(source.size(), source.type());
        forEachBand(height, (double) rowBytes * 8.0 * (double) (2 * pairCount + 1), [&](int begin, int end) {
            // These buffers belong to one band, so threads do not share them.
            std::vector<float> sums((size_t) rowBytes);
            std::vector<uint8_t> padded(alongRows ? (size_t) (width + 2 * reach + 2) * channels : 0);
            // Clamping the index repeats the first and last rows, matching what padRow does for
            // the columns.
            const auto rowAt = [&](int y) { return source.ptr<uint8_t>(std::min(std::max(y, 0), height - 1)); };
            for (int y = begin; y < end; ++y)
            {
                const uint8_t* row = source.ptr<uint8_t>(y);
                if (alongRows)
                    padRow(row, width, channels, reach, padded.data());
                // The row helpers are used when no weight is below 1/64; otherwise the plain loop
                // rounds each product to a half float itself.
                if (taps.allNormal)
                    sxSetHalfCentreRow(sums.data(), row, taps.centreWeight, rowBytes);
                else
                    for (int i = 0; i < rowBytes; ++i)
                        sums[(size_t) i] = sxRoundToHalf(texel[row[i]] * taps.centreWeight);
                for (size_t p = 0; p < pairCount; ++p)
                {
                    const QuantisedTap& b = taps.before[p];
                    const QuantisedTap& a = taps.after[p];
                    const uint8_t *b0, *b1, *a0, *a1;
                    if (alongRows)
                    {
                        // Adding reach moves the tap into the padded row: with reach 2, a tap
                        // starting at pixel -2 begins at index 0. The index cannot be negative,
                        // because reach covers each tap's lower pixel.
                        b0 = padded.data() + (size_t) (b.below + reach) * channels;
                        a0 = padded.data() + (size_t) (a.below + reach) * channels;
                        b1 = b0 + channels;
                        a1 = a0 + channels;
                    }
                    else
                    {
                        b0 = rowAt(y + b.below);
                        b1 = rowAt(y + b.below + 1);
                        a0 = rowAt(y + a.below);
                        a1 = rowAt(y + a.below + 1);
                    }
                    const float weight = taps.weights[p];
                    if (taps.allNormal)
                    {
                        sxAddHalfPairRow(sums.data(), b0, b1, b.weight, a0, a1, a.weight, weight, rowBytes);
                        continue;
                    }
                    for (int i = 0; i < rowBytes; ++i)
                    {
                        const float before = texel[sxMixBytes(b0[i], b1[i], b.weight)];
                        const float after = texel[sxMixBytes(a0[i], a1[i], a.weight)];
                        // The two samples are added and rounded, then weighted and rounded again,
                        // and the running sum stays a float. Weighting each sample separately
                        // would round differently.
                        sums[(size_t) i] += sxRoundToHalf(sxRoundToHalf(before + after) * weight);
                    }
                }
                sxStoreDividedRow(destination.ptr<uint8_t>(y), sums.data(), taps.totalWeight, rowBytes);
            }
        });
    }

    void runPass(cv::Mat& image, const SxAxisPass& pass, cv::Mat& scratch)
    {
        // Built once, as the taps are the same for both stages and for each run. An even number of
        // stages leaves the result in image, with scratch holding an intermediate. At least one
        // run is made, even for a count of 0.
        const PassTaps taps = passTaps(pass);
        for (int run = 0; run < std::max(pass.runs, 1); ++run)
        {
            // Each stage stores 8 bits, as the GPU's byte textures do.
            runStage(image, scratch, taps, false);
            runStage(scratch, image, taps, true);
        }
    }

    constexpr int firstColourByte = 1;
}

std::vector<SxAxisPass> gaussianBlurPasses(float radius, int iterations)
{
    using namespace tessarynCpuBlurs;
    // The layout depends on half the radius: radius 3 gives one pair, radius 20 a written box of
    // size 10, and radius 30 two fixed passes with spreads 1.5 and 1. The tightly spaced second
    // pass smooths over the gaps between the wide taps.
    const float half = radius * 0.5f;
    if (half <= 1.5f)
        return { fractionalBoxPass(half, iterations) };
    if (half <= 12.0f)
        return { writtenBoxPass(half, iterations) };
    if (2.0f * half <= 175.0f)
        return { fixedBoxPass(4, half / 10.0f, iterations), fixedBoxPass(4, 1.0f, iterations) };
    // Above radius 175 the run counts are fixed and iterations is ignored. Radius 200 gives a
    // spread of 7 over four runs, then three runs of six close pairs.
    return { fixedBoxPass(4, half / 10.0f * 0.7f, 4), fixedBoxPass(6, 1.0f, 3) };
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
    // A single channel is blurred on its own and put back, which saves work and leaves the other
    // bytes of image untouched.
    cv::extractChannel(image, channel, firstColourByte);
    for (const SxAxisPass& pass : passes)
        runPass(channel, pass, scratch);
    cv::insertChannel(channel, image, firstColourByte);
}

void combineUnsharp(const cv::Mat& sharp, const cv::Mat& blurred, const float amounts[3], cv::Mat& result)
{
    const int width = sharp.cols;
    const float* texel = sxTexelValues();
    // Byte 0 gets amount 0 as a placeholder so that c can index the array directly; the loop
    // copies that byte from the sharp image.
    const float amount[4] = { 0.0f, amounts[0], amounts[1], amounts[2] };
    forEachBand(sharp.rows, (double) width * 12.0, [&](int begin, int end) {
        for (int y = begin; y < end; ++y)
        {
            const uint8_t* s = sharp.ptr<uint8_t>(y);
            const uint8_t* b = blurred.ptr<uint8_t>(y);
            // result must already have the size of sharp, as it is not allocated here. It may be
            // the same image, because each byte is read before it is overwritten.
            uint8_t* r = result.ptr<uint8_t>(y);
            for (int x = 0; x < width * 4; x += 4)
            {
                r[x] = s[x];
                for (int c = 1; c < 4; ++c)
                {
                    const float value = texel[s[x + c]];
                    // Pushes a value away from its blurred surroundings: 0.5 over a blur of 0.4
                    // with amount 2 becomes 0.7.
                    r[x + c] = sxStoredByte(value + (value - texel[b[x + c]]) * amount[c]);
                }
            }
        }
    });
}

void unsharpMaskInPlace(cv::Mat& image, float radius, const float amounts[3], bool firstColourOnly,
                        SxUnsharpScratch& scratch)
{
    // The blur works on a copy because image is needed as the sharp side afterwards. With
    // firstColourOnly the other colours stay equal in both, so their difference is 0 whatever
    // their amounts are.
    image.copyTo(scratch.blurred);
    blurByPasses(scratch.blurred, gaussianBlurPasses(radius, tessarynCpuBlurs::unsharpBlurRuns), firstColourOnly,
                 scratch.stage, scratch.channel);
    combineUnsharp(image, scratch.blurred, amounts, image);
}

int unsharpMaskInPlaceReach(float radius)
{
    // Each run of each pass reaches its furthest tap pair and the pixel
    // beyond, which a fractional offset mixes in.
    int reach = 0;
    for (const SxAxisPass& pass : gaussianBlurPasses(radius, tessarynCpuBlurs::unsharpBlurRuns))
    {
        float furthest = 0.0f;
        for (const SxAxisTapPair& pair : pass.pairs)
            furthest = std::max(furthest, pair.offset);
        // Runs add up because each one blurs the output of the one before. Radius 20 has its
        // furthest pair at 9.5, so a run reaches 10 + 1 pixels and two runs reach 22.
        reach += pass.runs * ((int) std::ceil(furthest) + 1);
    }
    return reach;
}
