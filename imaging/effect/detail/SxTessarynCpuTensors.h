#pragma once

#include <opencv2/core.hpp>

// The structure-tensor stages of the product effect's CPU kernels, on rasters
// of four bytes (CV_8UC4, memory order A, R, G, B), in the byte encodings of
// imaging/effect/SxOrientationEncoding.h.

// The tensor image of a colour image, from each pixel's four direct
// neighbours (clamped to the edge).
void computeTensorImage(const cv::Mat& colour, cv::Mat& tensors);

// The separable seven-tap Gaussian of a tensor image, taps spread pixels
// apart (read bilinearly from the encoded bytes and decoded before they are
// summed), down the columns and then along the rows, runs times. scratch is
// working memory.
void blurTensorImage(cv::Mat& tensors, float spread, int runs, cv::Mat& scratch);

// The orientation image of a smoothed tensor image.
void computeOrientationImage(const cv::Mat& tensors, cv::Mat& orientation);
