#pragma once

#include <opencv2/core.hpp>

#include <vector>

// The blurs of the product effect's CPU kernels, on rasters of four bytes a
// pixel (CV_8UC4, memory order A, R, G, B). Every pass reads bilinearly at
// texel centres, clamped to the edge, and stores 8 bits, as a GPU pass into a
// byte texture does.

// A pair of taps at -offset and +offset pixels along an axis (fractional
// offsets mix the two pixels around them), both of the weight.
struct SxAxisTapPair
{
    float offset = 0.0f;
    float weight = 0.0f;
};

// A two-stage pass (down the columns, then along the rows), repeated runs
// times, of all four bytes or of the first colour byte alone: the centre
// times its weight plus each pair's sum times its weight, divided by the
// total weight. The weights are the numbers the GPU's shader text holds, and
// the sums are rounded where the rasteriser rounds them (see
// SxTessarynCpuSampling.h).
struct SxAxisPass
{
    float centreWeight = 1.0f;
    std::vector<SxAxisTapPair> pairs;
    float totalWeight = 1.0f;
    int runs = 1;
};

// The box blurs the product's approximate Gaussian of a radius is made of,
// run iterations times each (see gpu/filters/GPUImageGaussianBlur.h for the
// arrangement by half radius).
std::vector<SxAxisPass> gaussianBlurPasses(float radius, int iterations);

// The passes of the approximate Gaussian on image, in place. With
// firstColourOnly only the first colour byte is blurred (the others keep
// their values): for a caller that reads nothing else. scratch and channel
// are working memory, kept for the next call.
void blurByPasses(cv::Mat& image, const std::vector<SxAxisPass>& passes, bool firstColourOnly, cv::Mat& scratch,
                  cv::Mat& channel);

// The first count colour bytes (1 or 3) of each pixel of a four-byte raster
// into a raster of count bytes a pixel, and three back into the four-byte one
// (its alpha kept): for the blurs whose result keeps the image's alpha.
void takeColourBytes(const cv::Mat& pixels, cv::Mat& colours, int count);
void putColourBytes(const cv::Mat& colours, cv::Mat& pixels);

// A raster of the size and of type (of four bytes a pixel or fewer) in the
// memory of working, which a caller may share between steps; working is made
// a raster of the size and type first when it holds too little, so that it
// only ever grows.
cv::Mat rasterWithin(cv::Mat& working, cv::Size size, int type);

// sharp + (sharp - blurred) x amount per colour byte, clamped; alpha kept.
// blurred holds the three colour bytes of each pixel (CV_8UC3), or the first
// alone (CV_8UC1), the others then taken as unblurred. amounts holds red,
// green and blue (L, a and b in a Lab raster). Writes into result, which may
// be sharp.
void combineUnsharp(const cv::Mat& sharp, const cv::Mat& blurred, const float amounts[3], cv::Mat& result);

// Working memory of unsharpMaskInPlace, kept from call to call. The blurred
// colour bytes are kept within blurred's memory (rasterWithin), which may be
// rows of a raster shared with other steps.
struct SxUnsharpScratch
{
    cv::Mat blurred;
    cv::Mat stage;
    cv::Mat channel;
};

// The colour unsharp mask of a raster, in place: the Gaussian of the radius
// (two runs) and the combination with the amounts.
void unsharpMaskInPlace(cv::Mat& image, float radius, const float amounts[3], bool firstColourOnly,
                        SxUnsharpScratch& scratch);

// How many pixels around it unsharpMaskInPlace reads for one pixel, along
// either axis.
int unsharpMaskInPlaceReach(float radius);
