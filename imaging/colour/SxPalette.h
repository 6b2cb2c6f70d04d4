#pragma once

#include <cstdint>
#include <vector>

class SxImageRgbaBytes;

// Palettes of packed colours (laid out like one SxImageRgbaBytes pixel: alpha
// in bits 0-7, then red, green, blue) and the colour reductions that use them.
//
// Nearness between colours is the weighted distance (0.3 dR)^2 + (0.59 dG)^2
// + (0.11 dB)^2, truncated to an integer; alpha never takes part. Searches
// take a candidate only when it is strictly nearer, so the first of equal
// candidates wins. Operations that need a palette entry leave the image
// unchanged when the palette is empty.

using SxPackedPalette = std::vector<uint32_t>;
using SxHueList = std::vector<int>;

// 0.3 R + 0.59 G + 0.11 B.
double paletteLuminance(uint32_t colour) noexcept;

// Every distinct packed value (all four bytes) in order of first appearance,
// row by row.
SxPackedPalette collectDistinctColours(const SxImageRgbaBytes& image);

// The first entry equal in all four bytes, or -1.
int findColourIndex(const SxPackedPalette& palette, uint32_t colour) noexcept;
// The nearest entry by weighted distance; 0 for an empty palette.
int findNearestPaletteIndex(const SxPackedPalette& palette, uint32_t colour) noexcept;
// Ascending luminance, in place, by an exchange sort.
void sortPaletteByLuminance(SxPackedPalette& palette) noexcept;

// Every pixel becomes the whole packed value (alpha included) of its nearest
// entry, on the calling thread.
void replaceWithNearestPaletteColour(SxImageRgbaBytes& image, const SxPackedPalette& palette);
// The same after sorting the palette by luminance when asked to.
void replaceWithNearestPaletteColour(SxImageRgbaBytes& image, SxPackedPalette& palette, bool sortFirst);
// The same result as replaceWithNearestPaletteColour, the top half of the rows
// on one ReplaceColorsInImageThread and the rest on another; returns when both
// are done.
void replaceColoursInImage(SxImageRgbaBytes& image, SxPackedPalette& palette, bool sortFirst);

// Replaces the colour by the nearest point (unweighted distance) of the path
// through the palette's colours, each channel truncated, alpha 255, and
// returns i of the winning segment from entry i - 1 to entry i. With fewer
// than two entries the colour stays and the result is 0.
int nearestColourOnPalettePath(const SxPackedPalette& palette, uint32_t& colour) noexcept;
// R, G and B of every pixel moved onto the palette path; alpha unchanged.
void snapToPalettePath(SxImageRgbaBytes& image, const SxPackedPalette& palette);

// A gradient of 4 x steps colours (steps = 255 / (palette size - 1), 63 for
// five) through the first five colours, every byte lerped, alpha included.
// Each pixel's grey (R + G + B) / 3, sharpened by an unsharp mask of radius 80
// per 1024 pixels of the longer side, picks its entry, whose whole packed
// value it takes. Fewer than five colours, or so many that steps is 0, leave
// the image unchanged.
void applyGradientMap(SxImageRgbaBytes& image, const SxPackedPalette& palette);

// The listed hue nearest to hue on the 360-degree circle (the first of equal
// ones); hue itself for an empty list.
int nearestPaletteHue(const SxHueList& hues, int hue) noexcept;
// Every pixel's hue replaced by the nearest listed hue, keeping its
// saturation, value and alpha. An empty list leaves the image unchanged.
void snapHuesToList(SxImageRgbaBytes& image, const SxHueList& hues);
// The same with the hues of the palette's colours, in palette order.
void snapHuesToPalette(SxImageRgbaBytes& image, const SxPackedPalette& palette);
