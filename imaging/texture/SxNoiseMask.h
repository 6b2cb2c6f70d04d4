#pragma once

#include <cstdint>

class SxImageAlphaByte;

// Overwrites every value of the mask with four octaves of fractal value noise
// (frequency 5, scale 20, persistence 0.75, the seed's lattice) whose lattice
// cells are size / 15 x scale pixels. Equal arguments give equal masks. A
// size or scale that is not above 0 fills the neutral 127.
void fillFractalNoise(SxImageAlphaByte& mask, float size, float scale, int32_t seed);
