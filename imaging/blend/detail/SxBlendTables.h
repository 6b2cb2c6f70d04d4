#pragma once

#include <cstdint>

// Process-wide look-up tables of the table blends and tints, built once on
// first use (safe when several threads ask first at the same time) and kept
// for the life of the process:
// scale[w][v] = trunc(v x (w / 255)), complement[w][v] = trunc((1 - w / 255)
// x v) for w, v in 0..255, and two luminance ramps over s = R + G + B
// (0..765): up[s] = s / 765 x 2 x 255 and down[s] = (1 - (s / 765 - 0.5) x 2)
// x 255.
struct SxBlendTables
{
    int32_t scale[256][256];
    int32_t complement[256][256];
    float up[766];
    float down[766];

    // The tables, built on the first call.
    static const SxBlendTables& get();
};

// Builds the blend tables when absent (the ramps come with them).
void initBlendTables();
void initBlendAndRampTables();

// Each colour channel = complement[source alpha][destination] +
// scale[source alpha][source]; the destination's alpha is kept.
void blendPixelOverTable(uint8_t* destination, const uint8_t* source);
// The same with the row trunc(source alpha x opacity / 256); opacity 0..255.
void blendPixelOverTableWithOpacity(uint8_t* destination, const uint8_t* source, int opacity);
