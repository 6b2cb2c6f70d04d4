#pragma once

#include "../GpuTestSupport.h"

#include <cstdint>

// Test images for the filter-library tests, made in code. Pixels are given
// as A, R, G, B bytes.

RasterPtr makeFilledImage(int width, int height, uint8_t a, uint8_t r, uint8_t g, uint8_t b);

// Opaque black with one opaque white pixel.
RasterPtr makeSpikeImage(int width, int height, int x, int y);

// Transparent black with an opaque red square.
RasterPtr makeRedSquareImage(int width, int height, int left, int top, int side);

// Opaque grey: `leftLevel` left of column `edgeColumn`, `rightLevel` from it on.
RasterPtr makeStepImage(int width, int height, int edgeColumn, uint8_t leftLevel, uint8_t rightLevel);

// Opaque grey stripes of the period that run along `angle` (radians from +x
// toward +y), 128 + 100 sin, plus seeded uniform noise of +-noise levels.
RasterPtr makeStripeImage(int width, int height, double angle, double period, double noise, uint32_t seed);

// Concentric rings of the period around the image centre, as the stripes.
RasterPtr makeRingImage(int width, int height, double period, double noise, uint32_t seed);

const uint8_t* pixelAt(const SxImageRgbaBytes& image, int x, int y);
int channelAt(const SxImageRgbaBytes& image, int x, int y, int channel);
