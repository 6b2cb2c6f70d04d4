/*
 * Derives a local edge direction for each pixel of a colour raster. Squared colour gradients
 * become a tensor raster, which is smoothed and then reduced to a direction vector. The stages
 * hand over four-byte rasters whose tensor bytes hold square roots, so later stages decode them
 * through one shared 256-entry table. The first stage and the blur read neighbouring pixels while
 * writing, so their input and output must be different rasters. Each band of rows writes only its
 * own rows.
 */
#include "imaging/effect/detail/SxTessarynCpuTensors.h"

#include "imaging/effect/detail/SxTessarynCpuSampling.h"
#include "imaging/raster/SxParallelBands.h"

#include <algorithm>
#include <cmath>

namespace tessarynCpuTensors
{
    // With texels from 0 to 1, each halved difference is at most 0.5, so three colour bytes give
    // jxx and jyy at most 0.75 each. The trace and 2 x jxy therefore stay within 1.5, and dividing
    // by it brings them into the encodable range.
    constexpr float tensorRange = 1.5f;

    inline float byteValue(float code) { return std::floor(code + 0.5f); }

    inline uint8_t encodeSigned(float v)
    {
        // The square root spends more of the 256 codes on small values, and copysign restores the
        // sign the root loses. 0 becomes 128, 0.25 becomes 128 + 63.5, stored as 192, and -1
        // becomes 1.
        const float e = std::copysign(std::sqrt(std::min(std::fabs(v), 1.0f)), v);
        return (uint8_t) std::min(std::max(byteValue(128.0f + 127.0f * e), 0.0f), 255.0f);
    }

    inline uint8_t encodeUnsigned(float v)
    {
        return (uint8_t) std::min(byteValue(255.0f * std::sqrt(std::min(std::max(v, 0.0f), 1.0f))), 255.0f);
    }

    // Of a texel as the shader reads it (sxTexelValue).
    float decodeSigned(float texel)
    {
        // Byte 0 would give -128 / 127, just below -1, so the clamp is needed to keep the decoded
        // value in range.
        const float e = std::min(std::max((texel * 255.0f - 128.0f) / 127.0f, -1.0f), 1.0f);
        // Squares the magnitude but keeps the sign, undoing encodeSigned up to rounding: byte 192
        // gives about 0.504 and decodes to about 0.254.
        return e * std::fabs(e);
    }

    float decodeUnsigned(float texel) { return texel * texel; }

    // decodeSigned and decodeUnsigned of every byte's texel, so that the
    // blur's taps read a table.
    struct DecodedBytes
    {
        float signedValue[256];
        float unsignedValue[256];

        DecodedBytes()
        {
            for (int byte = 0; byte < 256; ++byte)
            {
                signedValue[byte] = decodeSigned(sxTexelValue(byte));
                unsignedValue[byte] = decodeUnsigned(sxTexelValue(byte));
            }
        }
    };

    const DecodedBytes& decodedBytes()
    {
        // Built on the first call; the language makes that initialisation thread-safe. Callers
        // fetch the reference before starting their bands, so the inner loops only read.
        static const DecodedBytes table;
        return table;
    }

    // One stage of the tensor blur: taps at k x spread pixels, k = -3..3,
    // along the rows (alongRows) or down the columns.
    void blurStage(const cv::Mat& source, cv::Mat& destination, float spread, bool alongRows)
    {
        // Indexed by distance from the centre tap. The centre plus twice the other three sums to
        // 1, so a uniform area keeps its level apart from rounding.
        static const float weights[4] = { 0.21610594f, 0.19071282f, 0.13107488f, 0.07015933f };
        destination.create(source.size(), CV_8UC4);
        const int width = source.cols, height = source.rows;
        const int length = alongRows ? width : height;

        int lower[7], upperOffset[7], weight[7];
        for (int k = -3; k <= 3; ++k)
        {
            const float offset = (float) k * spread;
            // Floor rather than truncation keeps the fraction between 0 and 1 for negative
            // offsets. With spread 1.5, k = -1 lies at -1.5, which splits into pixel -2 and
            // fraction 0.5, so the tap mixes pixels -2 and -1 equally.
            const float below = std::floor(offset);
            lower[k + 3] = (int) below;
            upperOffset[k + 3] = (int) below + 1;
            weight[k + 3] = sxFixedPointWeight(offset - below);
        }
        const DecodedBytes& decoded = decodedBytes();
        const auto clampIndex = [](int i, int size) { return std::min(std::max(i, 0), size - 1); };

        // The two pixels of tap k for pixel x of row y: before the mix and after it.
        const auto tapPixels = [&](int y, int x, int k, const uint8_t*& a, const uint8_t*& b) {
            if (alongRows)
            {
                const uint8_t* row = source.ptr<uint8_t>(y);
                a = row + clampIndex(x + lower[k], length) * 4;
                b = row + clampIndex(x + upperOffset[k], length) * 4;
                return;
            }
            a = source.ptr<uint8_t>(clampIndex(y + lower[k], length)) + x * 4;
            b = source.ptr<uint8_t>(clampIndex(y + upperOffset[k], length)) + x * 4;
        };

        forEachBand(height, (double) width * 7.0 * 12.0, [&](int begin, int end) {
            for (int y = begin; y < end; ++y)
            {
                uint8_t* out = destination.ptr<uint8_t>(y);
                for (int x = 0; x < width; ++x)
                {
                    float sum[3] = { 0.0f, 0.0f, 0.0f };
                    for (int k = 0; k < 7; ++k)
                    {
                        const uint8_t *a = nullptr, *b = nullptr;
                        tapPixels(y, x, k, a, b);
                        const int f = weight[k];
                        const float w = weights[std::abs(k - 3)];
                        // The order of mixing and decoding matters because the encoding is not
                        // linear. An even mix of bytes 128 and 255 is about 192, which decodes to
                        // about 0.25; decoding first would average 0 and 1 to 0.5.
                        sum[0] += decoded.signedValue[sxMixBytes(a[1], b[1], f)] * w;
                        sum[1] += decoded.signedValue[sxMixBytes(a[2], b[2], f)] * w;
                        sum[2] += decoded.unsignedValue[sxMixBytes(a[3], b[3], f)] * w;
                    }
                    out[x * 4] = 255;
                    out[x * 4 + 1] = encodeSigned(sum[0]);
                    out[x * 4 + 2] = encodeSigned(sum[1]);
                    out[x * 4 + 3] = encodeUnsigned(sum[2]);
                }
            }
        });
    }
}

void computeTensorImage(const cv::Mat& colour, cv::Mat& tensors)
{
    using namespace tessarynCpuTensors;
    tensors.create(colour.size(), CV_8UC4);
    const int width = colour.cols, height = colour.rows;
    const float* texel = sxTexelValues();
    forEachBand(height, (double) width * 30.0, [&](int begin, int end) {
        for (int y = begin; y < end; ++y)
        {
            const uint8_t* row = colour.ptr<uint8_t>(y);
            const uint8_t* above = colour.ptr<uint8_t>(std::max(y - 1, 0));
            const uint8_t* below = colour.ptr<uint8_t>(std::min(y + 1, height - 1));
            uint8_t* out = tensors.ptr<uint8_t>(y);
            for (int x = 0; x < width; ++x)
            {
                // At an edge the clamped neighbour is the pixel itself, so the difference spans
                // one pixel but is still halved. A raster one pixel wide gets dx = 0.
                const int left = std::max(x - 1, 0) * 4, right = std::min(x + 1, width - 1) * 4, at = x * 4;
                float jxx = 0.0f, jxy = 0.0f, jyy = 0.0f;
                // Starts at 1 to leave out the alpha byte. Products are summed rather than
                // gradients, so opposite slopes in two colour bytes do not cancel.
                for (int c = 1; c < 4; ++c)
                {
                    const float dx = (texel[row[right + c]] - texel[row[left + c]]) * 0.5f;
                    const float dy = (texel[below[at + c]] - texel[above[at + c]]) * 0.5f;
                    jxx += dx * dx;
                    jxy += dx * dy;
                    jyy += dy * dy;
                }
                out[at] = 255;
                // A gradient of length g at angle t contributes g² cos 2t here and g² sin 2t
                // below. Opposite gradients thus give the same vector and reinforce each other in
                // the blur. With dx = 0.5 in all three bytes and dy = 0, the value is 0.75 / 1.5 =
                // 0.5, stored as 218.
                out[at + 1] = encodeSigned((jxx - jyy) / tensorRange);
                out[at + 2] = encodeSigned(2.0f * jxy / tensorRange);
                out[at + 3] = encodeUnsigned((jxx + jyy) / tensorRange);
            }
        }
    });
}

void blurTensorImage(cv::Mat& tensors, float spread, int runs, cv::Mat& scratch)
{
    using namespace tessarynCpuTensors;
    // A count of zero or less still blurs once. Each run has two stages, so the result ends in
    // tensors; scratch must be a separate raster.
    for (int run = 0; run < std::max(runs, 1); ++run)
    {
        blurStage(tensors, scratch, spread, false);
        blurStage(scratch, tensors, spread, true);
    }
}

void computeOrientationImage(const cv::Mat& tensors, cv::Mat& orientation)
{
    using namespace tessarynCpuTensors;
    orientation.create(tensors.size(), CV_8UC4);
    const int width = tensors.cols;
    const DecodedBytes& decoded = decodedBytes();
    forEachBand(tensors.rows, (double) width * 20.0, [&](int begin, int end) {
        for (int y = begin; y < end; ++y)
        {
            const uint8_t* in = tensors.ptr<uint8_t>(y);
            uint8_t* out = orientation.ptr<uint8_t>(y);
            for (int x = 0; x < width * 4; x += 4)
            {
                const float ax = decoded.signedValue[in[x + 1]], ay = decoded.signedValue[in[x + 2]];
                const float trace = decoded.unsignedValue[in[x + 3]];
                const float magnitude = std::sqrt(ax * ax + ay * ay);
                float ex = 0.0f, ey = 0.0f;
                // The smallest non-zero decoded component is (1 / 127)², far above this limit, so
                // only a pixel with both bytes at 128 keeps the zero vector.
                if (magnitude > 1.0e-12f)
                {
                    // The length of the result tells how strongly the gradients agree. (0.3, 0.4)
                    // with trace 1 gives length 0.5. Rounding in the bytes can leave the trace
                    // below the magnitude, and the larger divisor then holds the length at 1.
                    const float divisor = std::max(magnitude, trace);
                    // Negating a doubled-angle vector turns the direction it stands for by 90
                    // degrees, from across the edge to along it. The angle is still doubled in the
                    // output.
                    ex = -ax / divisor;
                    ey = -ay / divisor;
                }
                out[x] = 255;
                // Stored linearly, without the square root of the tensor bytes, so decodeSigned
                // does not apply to it: -0.6 becomes 128 - 76.2, stored as 52.
                out[x + 1] = (uint8_t) std::min(std::max(byteValue(128.0f + 127.0f * ex), 0.0f), 255.0f);
                out[x + 2] = (uint8_t) std::min(std::max(byteValue(128.0f + 127.0f * ey), 0.0f), 255.0f);
                // The trace byte passes through unchanged and keeps its square-root encoding.
                out[x + 3] = in[x + 3];
            }
        }
    });
}
