#pragma once

#include <cstdint>
#include <vector>

// The watershed flood of CImg (one plane, four neighbours), step for step:
// the same binary heap with the same tie rules, the same seed scan and the
// same nearest-seed choice, so the same values; it keeps each queue entry
// together instead of spread over four planes, which is where CImg's flood
// spends its time. values: width x height, row by row; non-zero values are
// the seeds, and every pixel the flood reaches takes the value of the nearest
// seed among its flooded neighbours. priority: the same size, the highest
// flooded first.
void floodFromNonZeroSeeds(std::vector<uint32_t>& values, const std::vector<float>& priority, int width, int height);
