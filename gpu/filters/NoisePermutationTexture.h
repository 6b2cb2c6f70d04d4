#pragma once

#include <GLES2/gl2.h>

#include <array>
#include <cstdint>

// The process-wide 256 x 256 table of the fractal noise texts: texel (x, y)
// holds in alpha h = P[(P[y] + x) mod 256] (P the improved-noise permutation)
// and in red, green and blue gradient h mod 16 of the improved-noise set,
// each component stored as (g + 1) x 64. Bytes are in R, G, B, A order.

const std::array<uint8_t, 256>& improvedNoisePermutation() noexcept;

// Fills 256 x 256 x 4 bytes with the table.
void fillNoisePermutationTable(uint8_t* bytes) noexcept;

// Binds the table's texture on unit 4 (leaving unit 4 active), building and
// uploading it on first use; it then lives as long as the shared context.
// 0 when it cannot be made. Needs the shared context current.
GLuint bindNoisePermutationTexture();

// How many times the table has been uploaded in this process.
int getNoisePermutationUploadCount() noexcept;
