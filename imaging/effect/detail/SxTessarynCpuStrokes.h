#pragma once

#include <opencv2/core.hpp>

// The stroke stages of the product effect's CPU kernels, on rasters of four
// bytes (CV_8UC4, memory order A, R, G, B): reads are bilinear at texel
// centres, clamped to the raster's edge, results are stored in 8 bits and
// alpha is the centre's.

// The orientation field stretched over an image of imageWidth x imageHeight,
// of which a band from row bandTop is being drawn.
struct SxFieldMapping
{
    const cv::Mat* field = nullptr;
    int imageWidth = 0;
    int imageHeight = 0;
    int bandTop = 0;
};

// Smoothing along the field's edge direction: from each pixel stepsEachWay
// steps of stepLength pixels both ways, following the direction read at each
// step, averaging the colours met. destination must not be source.
void smoothAlongField(const cv::Mat& source, cv::Mat& destination, const SxFieldMapping& mapping, int stepsEachWay,
                      float stepLength);

// How many pixels around it smoothAlongField reads for one pixel, along
// either axis.
int smoothAlongFieldReach(int stepsEachWay, float stepLength);

// The motion blur's taps: the centre and reach whole steps each way along
// (cos, sin) of the angle, alike, in one stage. stageCount stages, each
// stored in 8 bits. scratch and grown are working memory; the blurred colour
// bytes are kept within scratch's memory (rasterWithin).
void blurAlongDirection(cv::Mat& image, float angle, float reach, int stageCount, cv::Mat& scratch, cv::Mat& grown);

// How many pixels around it blurAlongDirection reads for one pixel, along
// either axis, at any angle.
int blurAlongDirectionReach(float reach, int stageCount);

// base = mix((max(base, top x strength), top alpha), top, 1 - top alpha) per
// colour byte, for the rows firstRow.. of base from top's rows topFirstRow..;
// rowCount rows. base and top share their width.
void lightenRows(cv::Mat& base, int firstRow, const cv::Mat& top, int topFirstRow, int rowCount, float strength);

// source read over a raster of the size as a texture drawn across it is:
// bilinearly at each pixel's centre, clamped to the edge, each mix rounded.
void resampleAsTextureRead(const cv::Mat& source, cv::Mat& destination, cv::Size size);
