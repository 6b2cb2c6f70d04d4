#pragma once

#include <cstdint>

class SxImageAlphaByte;
class SxImageRgbaBytes;

// Soft streaks drawn onto an image: one soft-edged segment, and short
// segments scattered over a masked area. Colours are packed (alpha in bits
// 0-7); coverage goes over the pixels with straight alpha.

// A segment from (x0, y0) to (x1, y1) whose half width and strength run from
// width0, strength0 to width1, strength1, with round caps and a soft falloff
// across; widths below minimumWidth draw at that width with the strength
// scaled down by width / minimumWidth. A segment of no length, or a value
// that is not finite, draws nothing.
void drawSoftSegment(SxImageRgbaBytes& destination, uint32_t colour, float x0, float y0, float width0,
                     float strength0, float x1, float y1, float width1, float strength1, float minimumWidth);

// Streaks of length length x scale and half width width scattered where the
// mask is set, about one per (spacing^2 x scale) pixels at a mask of 255.
// Whether a pixel starts a streak, and its ends, come from the shared seeded
// random values of its position, so the same inputs draw the same streaks.
// A streak takes colour, or with useSourceColours and a colour source the
// source's pixel there (scaled to the source's size). The mask is read over
// the area it shares with the destination.
struct SxStreakSettings
{
    float spacing = 1.0f;
    float length = 1.0f;
    bool useSourceColours = false;
    uint32_t colour = 0x000000ffu;
    float width = 1.0f;
    float scale = 1.0f;
};
void scatterStreaks(SxImageRgbaBytes& destination, const SxImageRgbaBytes* colourSource, const SxImageAlphaByte& mask,
                    const SxStreakSettings& settings);
