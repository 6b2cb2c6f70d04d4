#pragma once

#include <array>
#include <cstdint>

class SxImageRgbaBytes;

// Operations on label arrays: int32 labels in rows of `columns` entries, as a
// superpixel segmentation leaves them. Where an image goes with the labels,
// its size is the array's. Negative labels mark pixels outside every region:
// they are left as they are, never counted, and painted black.

// Renumbers labels 0, 1, 2 ... in order of first appearance, row by row.
void relabelConsecutive(int32_t* labels, int rows, int columns);

// The number of distinct labels of 0 or greater.
uint32_t countDistinctLabels(const int32_t* labels, int rows, int columns);

// A copy of image in which every pixel with a 4-neighbour of another label
// becomes A 0, R colour[2], G colour[1], B colour[0] (low bytes only); the
// border counts as the same label. Null when the copy cannot be made.
SxImageRgbaBytes* drawLabelContours(const int32_t* labels, const SxImageRgbaBytes& image,
                                    const std::array<int32_t, 3>& colour);

// Each label painted with a colour drawn from the C library's rand (not
// reseeded here); alpha stays.
void paintLabelsRandom(const int32_t* labels, SxImageRgbaBytes& image);

// Each label painted with the truncated mean R, G, B of its pixels; alpha stays.
void paintLabelsMean(const int32_t* labels, SxImageRgbaBytes& image);

// Perceived brightness sqrt(0.241 r^2 + 0.691 g^2 + 0.068 b^2) of channels
// scaled to 0..1; true when a's is strictly greater than b's. Sorting with it
// orders colours brightest first.
bool isBrighter(uint32_t a, uint32_t b) noexcept;
// The same for colours of three float components in 0..255 (R, G, B).
bool isBrighterFloat(const std::array<float, 3>& a, const std::array<float, 3>& b) noexcept;
