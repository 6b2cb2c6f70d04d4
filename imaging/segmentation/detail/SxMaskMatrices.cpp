/*
 * Copies pixels between the program's rasters and OpenCV matrices row by row, turning seed bytes
 * into GrabCut labels, and labels back into a mask, on the way. The one-channel conversions go
 * through two templates, one for each direction, which take the rule for a single byte as a
 * parameter. Going to a matrix fits the matrix to the raster; going back leaves the raster's size
 * alone and fills just the overlap. The colour pair does its own reordering of channels.
 */
#include "SxMaskMatrices.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/segmentation/SxSelectiveMaskRender.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdint>

namespace maskMatricesDetail
{
    void prepareMatrix(cv::Mat& matrix, int width, int height, int type)
    {
        // Height goes first because OpenCV counts rows before columns. A matrix that already fits
        // keeps its buffer, so old contents remain until the caller writes over them.
        if (matrix.cols != width || matrix.rows != height || matrix.type() != type)
            matrix.create(height, width, type);
    }

    // Applies the byte rule to every mask byte into the one-channel matrix.
    template <typename Rule>
    void maskToMatBy(const SxImageAlphaByte& mask, cv::Mat& matrix, Rule rule)
    {
        prepareMatrix(matrix, mask.width, mask.height, CV_8UC1);
        for (int y = 0; y < mask.height; ++y)
        {
            const uint8_t* in = mask.getRowPointer(y);
            uint8_t* out = matrix.ptr<uint8_t>(y);
            for (int x = 0; x < mask.width; ++x)
                out[x] = rule(in[x]);
        }
    }

    // Applies the byte rule over the area the matrix shares with the mask.
    template <typename Rule>
    void matToMaskBy(const cv::Mat& matrix, SxImageAlphaByte& mask, Rule rule)
    {
        // An empty matrix passes whatever its type, since the overlap is then empty and the loops
        // copy nothing. Any other type mismatch throws cv::Exception before a byte is read.
        CV_Assert(matrix.empty() || matrix.type() == CV_8UC1);
        const int w = std::min(mask.width, matrix.cols), h = std::min(mask.height, matrix.rows);
        for (int y = 0; y < h; ++y)
        {
            const uint8_t* in = matrix.ptr<uint8_t>(y);
            uint8_t* out = mask.getRowPointer(y);
            for (int x = 0; x < w; ++x)
                out[x] = rule(in[x]);
        }
    }

    uint8_t seedToLabel(uint8_t seed) noexcept
    {
        if (seed == SxSeedValue::remove)
            return (uint8_t) cv::GC_BGD;
        // Unpainted pixels become probable rather than certain background, so GrabCut may still
        // move them to the foreground. Only the exact values 128 and 255 pin a pixel.
        return (uint8_t) (seed == SxSeedValue::keep ? cv::GC_FGD : cv::GC_PR_BGD);
    }

    uint8_t labelToMask(uint8_t label) noexcept
    {
        return label == cv::GC_FGD || label == cv::GC_PR_FGD ? 255 : 0;
    }
}

using namespace maskMatricesDetail;

void maskToMat(const SxImageAlphaByte& mask, cv::Mat& matrix)
{
    maskToMatBy(mask, matrix, [](uint8_t v) { return v; });
}

void matToMask(const cv::Mat& matrix, SxImageAlphaByte& mask)
{
    matToMaskBy(matrix, mask, [](uint8_t v) { return v; });
}

void seedMaskToLabels(const SxImageAlphaByte& seedMask, cv::Mat& labels)
{
    maskToMatBy(seedMask, labels, seedToLabel);
}

void labelsToMask(const cv::Mat& labels, SxImageAlphaByte& mask)
{
    matToMaskBy(labels, mask, labelToMask);
}

void matToSeedMask(const cv::Mat& matrix, SxImageAlphaByte& seedMask)
{
    matToMaskBy(matrix, seedMask, [](uint8_t v) { return v != 0 ? SxSeedValue::keep : SxSeedValue::remove; });
}

void rgbaToMat(const SxImageRgbaBytes& image, cv::Mat& matrix)
{
    prepareMatrix(matrix, image.width, image.height, CV_8UC3);
    for (int y = 0; y < image.height; ++y)
    {
        const uint8_t* in = image.getRow(y);
        uint8_t* out = matrix.ptr<uint8_t>(y);
        for (int x = 0; x < image.width; ++x, in += 4, out += 3)
        {
            // Raster bytes run alpha, red, green, blue, while the matrix wants blue first: 255,
            // 10, 20, 30 becomes 30, 20, 10. Alpha is dropped.
            out[0] = in[3];
            out[1] = in[2];
            out[2] = in[1];
        }
    }
}

void matToRgba(const cv::Mat& matrix, SxImageRgbaBytes& image)
{
    CV_Assert(matrix.empty() || matrix.type() == CV_8UC3);
    const int w = std::min(image.width, matrix.cols), h = std::min(image.height, matrix.rows);
    for (int y = 0; y < h; ++y)
    {
        const uint8_t* in = matrix.ptr<uint8_t>(y);
        uint8_t* out = image.getRow(y);
        for (int x = 0; x < w; ++x, in += 3, out += 4)
        {
            out[0] = 255;
            out[1] = in[2];
            out[2] = in[1];
            out[3] = in[0];
        }
    }
}
