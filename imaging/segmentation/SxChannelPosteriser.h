#pragma once

#include <array>
#include <cstdint>

class SxImageRgbaBytes;

// Reduces every channel of an image (alpha included) to one shared set of a
// few levels, chosen from one histogram of all four channels by refinement
// in linear light (gamma 2.2), so that dark tones get closer levels. 0 and
// 255 are always levels. An optional checkerboard dither alternates between
// a table biased up and one biased down.

using SxChannelHistogram = std::array<double, 256>;
// Entry v equals v exactly when v is a level.
using SxLevelMap = std::array<uint32_t, 256>;
using SxLevelTable = std::array<uint8_t, 256>;

void posterizeChannelLevels(SxImageRgbaBytes& image, int levelCount, bool dither);

// Adds the image to the histogram: a transparent pixel adds 4 to bin 0;
// otherwise R, G and B each add alpha / 255 and the alpha value adds 1.
void accumulateChannelHistogram(const SxImageRgbaBytes& image, SxChannelHistogram& histogram);

// One pass: every level but 0 and 255 moves to the weighted mean of the
// values nearest to it; empty levels go, levels meeting on a value merge.
void refineLevelsByMeans(const SxChannelHistogram& histogram, SxLevelMap& levelMap);

// Passes of refineLevelsByMeans until a pass leaves the linear-light error
// unchanged, at most 100; returns the number of passes run.
int refineLevelsUntilStable(const SxChannelHistogram& histogram, SxLevelMap& levelMap);

// The nearest table (a tie goes up), or with lowerBias the down table, in
// which a value goes up only when the upper level is within half the
// linear-light distance to the lower one.
void mapValuesToLevels(const SxLevelMap& levelMap, SxLevelTable& table, bool lowerBias);

// The up table: a value goes up unless the upper level is more than twice as
// far as the lower one.
void mapValuesToLevelsBiasedUp(const SxLevelMap& levelMap, SxLevelTable& table);

// Every pixel through the nearest table, or with dither the up table where
// x xor y is even and the down table where it is odd. A pixel whose alpha maps
// to 0 becomes transparent black.
void remapImageToLevels(SxImageRgbaBytes& image, const SxLevelMap& levelMap, bool dither);
