#pragma once

#include <opencv2/core.hpp>

class SxImageAlphaByte;
class SxImageRgbaBytes;

// Conversions between rasters and OpenCV matrices. A destination matrix is
// (re)created at the raster's size and type where it differs (8-bit, one
// channel, or three in blue, green, red order); a destination raster keeps its
// size and takes the area it shares with the matrix. cv::Exception and
// std::bad_alloc pass on to the caller.
void maskToMat(const SxImageAlphaByte& mask, cv::Mat& matrix);
void matToMask(const cv::Mat& matrix, SxImageAlphaByte& mask);
// 128 to background (0), 255 to foreground (1), any other value to probable
// background (2).
void seedMaskToLabels(const SxImageAlphaByte& seedMask, cv::Mat& labels);
// Foreground and probable foreground (1, 3) to 255, the rest to 0.
void labelsToMask(const cv::Mat& labels, SxImageAlphaByte& mask);
// Non-zero to keep (255), zero to remove (128).
void matToSeedMask(const cv::Mat& matrix, SxImageAlphaByte& seedMask);
void rgbaToMat(const SxImageRgbaBytes& image, cv::Mat& matrix);
// Red, green, blue from the matrix, alpha 255.
void matToRgba(const cv::Mat& matrix, SxImageRgbaBytes& image);
