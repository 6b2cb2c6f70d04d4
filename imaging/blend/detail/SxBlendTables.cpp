/*
 * Turns the arithmetic of alpha blends and luminance ramps into look-ups and blends single pixels
 * with them. One shared set of tables, not written again once built, serves all callers, so
 * threads can read it without a lock.
 */
#include "imaging/blend/detail/SxBlendTables.h"

#include <algorithm>
#include <memory>

namespace
{
    std::unique_ptr<SxBlendTables> buildBlendTables()
    {
        auto tables = std::make_unique<SxBlendTables>();
        for (int w = 0; w < 256; ++w)
        {
            const float weight = (float) w / 255.0f;
            for (int v = 0; v < 256; ++v)
            {
                // Both halves truncate separately, so equal colours can lose one: w = 100 and v =
                // 100 give 39 + 60 = 99.
                tables->scale[w][v] = (int32_t) ((float) v * weight);
                tables->complement[w][v] = (int32_t) ((1.0f - weight) * (float) v);
            }
        }
        for (int s = 0; s <= 765; ++s)
        {
            const float t = (float) s / 765.0f;
            // Both ramps pass 255 at the middle and reach 510, up at s = 765 and down at s = 0.
            tables->up[s] = t * 2.0f * 255.0f;
            tables->down[s] = (1.0f - (t - 0.5f) * 2.0f) * 255.0f;
        }
        return tables;
    }
}

const SxBlendTables& SxBlendTables::get()
{
    // A function-local static is initialised exactly once, even under
    // concurrent first calls.
    static const std::unique_ptr<SxBlendTables> tables = buildBlendTables();
    return *tables;
}

void initBlendTables() { SxBlendTables::get(); }
void initBlendAndRampTables() { SxBlendTables::get(); }

void blendPixelOverTable(uint8_t* destination, const uint8_t* source)
{
    const SxBlendTables& tables = SxBlendTables::get();
    const int row = source[0];
    for (int c = 1; c < 4; ++c)
        destination[c] = (uint8_t) (tables.complement[row][destination[c]] + tables.scale[row][source[c]]);
}

void blendPixelOverTableWithOpacity(uint8_t* destination, const uint8_t* source, int opacity)
{
    const SxBlendTables& tables = SxBlendTables::get();
    // Dividing by 256 makes alpha 255 at opacity 255 use row 254, so a little of the destination
    // can stay.
    const int row = std::clamp(source[0] * std::clamp(opacity, 0, 255) / 256, 0, 255);
    for (int c = 1; c < 4; ++c)
        destination[c] = (uint8_t) (tables.complement[row][destination[c]] + tables.scale[row][source[c]]);
}
