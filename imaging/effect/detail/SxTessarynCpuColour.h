#pragma once

#include <opencv2/core.hpp>

// The colour conversions of the product effect's CPU kernels, per pixel on
// rasters of four bytes (CV_8UC4, memory order A, R, G, B), alpha kept.

// To and from the stroke pass's 8-bit Lab encoding (the sRGB grey of the
// pixel's lightness in R, a* + 128 in G, b* + 128 in B; see
// gpu/filters/shaders/LabEncoding.glsl). source and destination may be one.
void convertRgbToStrokeLab(const cv::Mat& source, cv::Mat& destination);
void convertStrokeLabToRgb(const cv::Mat& source, cv::Mat& destination);

// Saturation (mixing each colour with its grey of the weights red, green,
// blue), then contrast around mid grey, then the power 1 / gamma, each
// clamped; the factors as the shader takes them (contrast and gamma already
// + 1).
void saturateContrastGammaInPlace(cv::Mat& image, float saturation, float contrast, float gamma,
                                  const float greyWeights[3]);
