#include "imaging/effect/detail/SxTessarynCpuBlurs.h"

#include "imaging/effect/detail/SxTessarynCpuRowKernels.h"
#include "imaging/effect/detail/SxTessarynCpuSampling.h"
#include "imaging/raster/SxParallelBands.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace tessarynCpuBlurs
{
    // The unsharp masks' Gaussian runs each of its passes twice.
    constexpr int unsharpBlurRuns = 2;

    // A weight as the shader text writes it: six decimals.
    float shaderNumber(float value)
    {
        char text[64];
        std::snprintf(text, sizeof text, "%.6f", (double) value);
        return std::strtof(text, nullptr);
    }

    SxAxisPass textPass(float centreWeight, const std::vector<float>& offsets, const std::vector<float>& weights,
                        int runs)
    {
        SxAxisPass pass;
        pass.runs = runs;
        pass.centreWeight = shaderNumber(centreWeight);
        float total = centreWeight;
        for (size_t i = 0; i < offsets.size(); ++i)
        {
            pass.pairs.push_back({ offsets[i], shaderNumber(weights[i]) });
            total += 2.0f * weights[i];
        }
        pass.totalWeight = shaderNumber(total);
        return pass;
    }

    SxAxisPass fractionalBoxPass(float size, int runs) { return textPass(0.2f, { size }, { 0.4f }, runs); }

    // Centre 0.5 and pairs at 1.5, 3.5, ... weighted 1, the last by the part
    // of the size it covers.
    SxAxisPass writtenBoxPass(float size, int runs)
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
        return textPass(0.5f, offsets, weights, runs);
    }

    SxAxisPass fixedBoxPass(int pairCount, float spread, int runs)
    {
        std::vector<float> offsets, weights;
        for (int pair = 0; pair < pairCount; ++pair)
        {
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
        const float below = std::floor(offset);
        QuantisedTap q { (int) below, sxFixedPointWeight(offset - below) };
        reach = std::max({ reach, std::abs(q.below), std::abs(q.below + 1) });
        return q;
    }

    // The taps of a pass: the centre, then each pair's -offset and +offset.
    // Taps of one weight read the same mixes of neighbouring pixels, each
    // from another place: the stages mix once per weight (mixWeights) and
    // let every tap of it read there.
    struct PassTaps
    {
        std::vector<QuantisedTap> before, after;
        std::vector<float> weights; // of the pairs, as half floats
        std::vector<int> mixWeights; // each tap weight once
        std::vector<size_t> beforeMix, afterMix; // of each pair, into mixWeights
        float centreWeight = 1.0f;
        float totalWeight = 1.0f;
        int reach = 1;
        bool allNormal = true; // every weight gives normal products (givesNormalProducts)
    };

    // A weight of at least 2^-6 keeps every product with a texel 0 or a
    // normal half, which the row routines round without a branch.
    bool givesNormalProducts(float weight) { return weight >= 1.0f / 64.0f; }

    size_t mixIndexOf(std::vector<int>& mixWeights, int weight)
    {
        const auto found = std::find(mixWeights.begin(), mixWeights.end(), weight);
        if (found != mixWeights.end())
            return (size_t) (found - mixWeights.begin());
        mixWeights.push_back(weight);
        return mixWeights.size() - 1;
    }

    PassTaps passTaps(const SxAxisPass& pass)
    {
        PassTaps taps;
        taps.centreWeight = sxRoundToHalf(pass.centreWeight);
        taps.totalWeight = pass.totalWeight;
        for (const SxAxisTapPair& pair : pass.pairs)
        {
            taps.before.push_back(quantisedTap(-pair.offset, taps.reach));
            taps.after.push_back(quantisedTap(pair.offset, taps.reach));
            taps.weights.push_back(sxRoundToHalf(pair.weight));
            taps.beforeMix.push_back(mixIndexOf(taps.mixWeights, taps.before.back().weight));
            taps.afterMix.push_back(mixIndexOf(taps.mixWeights, taps.after.back().weight));
        }
        taps.allNormal = givesNormalProducts(taps.centreWeight)
                         && std::all_of(taps.weights.begin(), taps.weights.end(), givesNormalProducts);
        return taps;
    }

    // out = the sum of the taps (the centre's product, then each pair's, in
    // the order of the pass) divided by the total weight; before[p] and
    // after[p] hold the texels of pair p's two reads. sums is room for a
    // pass whose weights give products below the normal halves.
    void storeTapSums(uint8_t* out, const uint8_t* centre, const float* const* before, const float* const* after,
                      const PassTaps& taps, float* sums, int count)
    {
        const int pairCount = (int) taps.weights.size();
        if (taps.allNormal)
        {
            sxStoreHalfTapSumsRow(out, centre, taps.centreWeight, before, after, taps.weights.data(), pairCount,
                                  taps.totalWeight, count);
            return;
        }
        const float* texel = sxTexelValues();
        if (givesNormalProducts(taps.centreWeight))
            sxSetHalfCentreRow(sums, centre, taps.centreWeight, count);
        else
            for (int i = 0; i < count; ++i)
                sums[i] = sxRoundToHalf(texel[centre[i]] * taps.centreWeight);
        for (int p = 0; p < pairCount; ++p)
        {
            const float weight = taps.weights[(size_t) p];
            if (givesNormalProducts(weight))
            {
                sxAddHalfTexelPairRow(sums, before[p], after[p], weight, count);
                continue;
            }
            for (int i = 0; i < count; ++i)
                sums[i] += sxRoundToHalf(sxRoundToHalf(before[p][i] + after[p][i]) * weight);
        }
        sxStoreDividedRow(out, sums, taps.totalWeight, count);
    }

    // Bands for each thread: more balance the threads, fewer mix fewer
    // rows twice at the bands' edges.
    constexpr int bandsPerThread = 4;

    double stageWorkPerRow(int rowBytes, size_t pairCount)
    {
        return (double) rowBytes * 8.0 * (double) (2 * pairCount + 1);
    }

    // The mixed rows of the column stage within one strip of bytes: for each
    // tap weight, the texels of the mix of rows k and k + 1 for the rows k
    // that the taps of the current output row read, in a ring that the next
    // output row moves along by one.
    class MixedRowRing
    {
    public:
        MixedRowRing(const cv::Mat& source, const PassTaps& taps) : source(source), taps(taps)
        {
            for (size_t m = 0; m < taps.mixWeights.size(); ++m)
            {
                int lowest = INT_MAX, highest = INT_MIN;
                for (size_t p = 0; p < taps.weights.size(); ++p)
                    for (const auto& [tap, mix] : { std::pair(taps.before[p], taps.beforeMix[p]),
                                                    std::pair(taps.after[p], taps.afterMix[p]) })
                        if (mix == m)
                        {
                            lowest = std::min(lowest, tap.below);
                            highest = std::max(highest, tap.below);
                        }
                rings.push_back({ lowest, highest - lowest + 1, 0, INT_MIN });
                ringRows += highest - lowest + 1;
            }
        }

        int rowCount() const { return ringRows; }

        // Starts a strip of count bytes from byte offset, for rows from firstRow.
        void start(int offset, int count, int firstRow, std::vector<float>& storage)
        {
            stripOffset = offset;
            stripBytes = count;
            storage.resize((size_t) ringRows * (size_t) count);
            float* next = storage.data();
            for (Ring& ring : rings)
            {
                ring.rows = next;
                next += (size_t) ring.size * (size_t) count;
                ring.newest = firstRow + ring.lowest - 1;
            }
        }

        // Mixes the rows output row y reads that are not mixed yet.
        void advanceTo(int y)
        {
            for (size_t m = 0; m < rings.size(); ++m)
            {
                Ring& ring = rings[m];
                while (ring.newest < y + ring.lowest + ring.size - 1)
                {
                    ++ring.newest;
                    sxMixTexelRow(rowOf(ring, ring.newest), rowAt(ring.newest), rowAt(ring.newest + 1),
                                  taps.mixWeights[m], stripBytes);
                }
            }
        }

        // The texels of the mix of rows k and k + 1 by tap weight m.
        const float* row(size_t m, int k) const { return rowOf(rings[m], k); }

    private:
        struct Ring
        {
            int lowest;
            int size;
            float* rows;
            int newest;
        };

        float* rowOf(const Ring& ring, int k) const
        {
            const int slot = ((k % ring.size) + ring.size) % ring.size;
            return ring.rows + (size_t) slot * (size_t) stripBytes;
        }

        const uint8_t* rowAt(int y) const
        {
            return source.ptr<uint8_t>(std::min(std::max(y, 0), source.rows - 1)) + stripOffset;
        }

        const cv::Mat& source;
        const PassTaps& taps;
        std::vector<Ring> rings;
        int ringRows = 0;
        int stripOffset = 0;
        int stripBytes = 0;
    };

    // Floats of mixed rows a strip keeps, within the core's own cache.
    constexpr int mixedRingFloats = 16384;

    // The stage down the columns, in strips of bytes narrow enough for the
    // ring of mixed rows.
    void runColumnStage(const cv::Mat& source, cv::Mat& destination, const PassTaps& taps)
    {
        const int rowBytes = source.cols * source.channels();
        const size_t pairCount = taps.weights.size();
        destination.create(source.size(), source.type());
        forEachRowBand(source.rows, bandsPerThread, stageWorkPerRow(rowBytes, pairCount), [&](int begin, int end) {
            MixedRowRing ring(source, taps);
            const int strip = std::max(16, mixedRingFloats / std::max(ring.rowCount(), 1) / 16 * 16);
            std::vector<float> storage, sums((size_t) std::min(strip, rowBytes));
            std::vector<const float*> before(pairCount), after(pairCount);
            for (int offset = 0; offset < rowBytes; offset += strip)
            {
                const int count = std::min(strip, rowBytes - offset);
                ring.start(offset, count, begin, storage);
                for (int y = begin; y < end; ++y)
                {
                    ring.advanceTo(y);
                    for (size_t p = 0; p < pairCount; ++p)
                    {
                        before[p] = ring.row(taps.beforeMix[p], y + taps.before[p].below);
                        after[p] = ring.row(taps.afterMix[p], y + taps.after[p].below);
                    }
                    storeTapSums(destination.ptr<uint8_t>(y) + offset, source.ptr<uint8_t>(y) + offset,
                                 before.data(), after.data(), taps, sums.data(), count);
                }
            }
        });
    }

    // The stage along the rows: each row padded at its ends, then mixed once
    // for each tap weight.
    void runRowStage(const cv::Mat& source, cv::Mat& destination, const PassTaps& taps)
    {
        const int reach = taps.reach;
        const int channels = source.channels(), width = source.cols;
        const int rowBytes = width * channels;
        const int mixedBytes = (width + 2 * reach + 1) * channels;
        const size_t pairCount = taps.weights.size(), mixCount = taps.mixWeights.size();
        destination.create(source.size(), source.type());
        forEachRowBand(source.rows, bandsPerThread, stageWorkPerRow(rowBytes, pairCount), [&](int begin, int end) {
            std::vector<uint8_t> padded((size_t) (width + 2 * reach + 2) * channels);
            std::vector<float> mixed(mixCount * (size_t) mixedBytes), sums((size_t) rowBytes);
            std::vector<const float*> before(pairCount), after(pairCount);
            const auto tapRow = [&](size_t mix, const QuantisedTap& tap) {
                return mixed.data() + mix * (size_t) mixedBytes + (size_t) (tap.below + reach) * channels;
            };
            for (size_t p = 0; p < pairCount; ++p)
            {
                before[p] = tapRow(taps.beforeMix[p], taps.before[p]);
                after[p] = tapRow(taps.afterMix[p], taps.after[p]);
            }
            for (int y = begin; y < end; ++y)
            {
                const uint8_t* row = source.ptr<uint8_t>(y);
                sxPadRowAtEdges(row, width, channels, reach, reach + 2, padded.data());
                for (size_t m = 0; m < mixCount; ++m)
                    sxMixTexelRow(mixed.data() + m * (size_t) mixedBytes, padded.data(), padded.data() + channels,
                                  taps.mixWeights[m], mixedBytes);
                storeTapSums(destination.ptr<uint8_t>(y), row, before.data(), after.data(), taps, sums.data(),
                             rowBytes);
            }
        });
    }

    void runPass(cv::Mat& image, const SxAxisPass& pass, cv::Mat& scratch)
    {
        const PassTaps taps = passTaps(pass);
        for (int run = 0; run < std::max(pass.runs, 1); ++run)
        {
            // Each stage stores 8 bits, as the GPU's byte textures do.
            runColumnStage(image, scratch, taps);
            runRowStage(scratch, image, taps);
        }
    }

    constexpr int firstColourByte = 1;
}

std::vector<SxAxisPass> gaussianBlurPasses(float radius, int iterations)
{
    using namespace tessarynCpuBlurs;
    const float half = radius * 0.5f;
    if (half <= 1.5f)
        return { fractionalBoxPass(half, iterations) };
    if (half <= 12.0f)
        return { writtenBoxPass(half, iterations) };
    if (2.0f * half <= 175.0f)
        return { fixedBoxPass(4, half / 10.0f, iterations), fixedBoxPass(4, 1.0f, iterations) };
    return { fixedBoxPass(4, half / 10.0f * 0.7f, 4), fixedBoxPass(6, 1.0f, 3) };
}

void blurByPasses(cv::Mat& image, const std::vector<SxAxisPass>& passes, bool firstColourOnly, cv::Mat& scratch,
                  cv::Mat& channel)
{
    using namespace tessarynCpuBlurs;
    if (image.empty())
        return;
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

void takeColourBytes(const cv::Mat& pixels, cv::Mat& colours, int count)
{
    const int width = pixels.cols;
    colours.create(pixels.size(), CV_8UC(count));
    forEachBand(pixels.rows, (double) width * 2.0, [&](int begin, int end) {
        for (int y = begin; y < end; ++y)
        {
            const uint8_t* from = pixels.ptr<uint8_t>(y);
            uint8_t* to = colours.ptr<uint8_t>(y);
            int x = 0;
            for (; x + 16 <= width; x += 16)
            {
                cv::v_uint8x16 alpha, red, green, blue;
                cv::v_load_deinterleave(from + 4 * x, alpha, red, green, blue);
                if (count == 3)
                    cv::v_store_interleave(to + 3 * x, red, green, blue);
                else
                    cv::v_store(to + x, red);
            }
            for (; x < width; ++x)
                std::memcpy(to + count * x, from + 4 * x + 1, (size_t) count);
        }
    });
}

void putColourBytes(const cv::Mat& colours, cv::Mat& pixels)
{
    const int width = pixels.cols;
    forEachBand(pixels.rows, (double) width * 2.0, [&](int begin, int end) {
        for (int y = begin; y < end; ++y)
        {
            const uint8_t* from = colours.ptr<uint8_t>(y);
            uint8_t* to = pixels.ptr<uint8_t>(y);
            int x = 0;
            for (; x + 16 <= width; x += 16)
            {
                cv::v_uint8x16 alpha, red, green, blue, unused[3];
                cv::v_load_deinterleave(to + 4 * x, alpha, unused[0], unused[1], unused[2]);
                cv::v_load_deinterleave(from + 3 * x, red, green, blue);
                cv::v_store_interleave(to + 4 * x, alpha, red, green, blue);
            }
            for (; x < width; ++x)
                std::memcpy(to + 4 * x + 1, from + 3 * x, 3);
        }
    });
}

cv::Mat rasterWithin(cv::Mat& working, cv::Size size, int type)
{
    const size_t bytes = (size_t) size.area() * CV_ELEM_SIZE(type);
    if (! working.isContinuous() || working.total() * working.elemSize() < bytes)
        working.create(size, type);
    return cv::Mat(size, type, working.data);
}

void combineUnsharp(const cv::Mat& sharp, const cv::Mat& blurred, const float amounts[3], cv::Mat& result)
{
    const int width = sharp.cols, blurredChannels = blurred.channels();
    const SxTessarynCpuRowKernels& rows = sxTessarynCpuRowKernels();
    forEachBand(sharp.rows, (double) width * 12.0, [&](int begin, int end) {
        for (int y = begin; y < end; ++y)
            rows.combineUnsharpRow(result.ptr<uint8_t>(y), sharp.ptr<uint8_t>(y), blurred.ptr<uint8_t>(y),
                                   blurredChannels, amounts, width);
    });
}

void unsharpMaskInPlace(cv::Mat& image, float radius, const float amounts[3], bool firstColourOnly,
                        SxUnsharpScratch& scratch)
{
    using namespace tessarynCpuBlurs;
    if (image.empty())
        return;
    // Only the colour bytes are blurred: the result keeps the image's alpha.
    const int count = firstColourOnly ? 1 : 3;
    cv::Mat blurred = rasterWithin(scratch.blurred, image.size(), CV_8UC(count));
    takeColourBytes(image, blurred, count);
    blurByPasses(blurred, gaussianBlurPasses(radius, unsharpBlurRuns), false, scratch.stage, scratch.channel);
    combineUnsharp(image, blurred, amounts, image);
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
        reach += pass.runs * ((int) std::ceil(furthest) + 1);
    }
    return reach;
}
