#pragma once

#include <cstddef>
#include <memory>
#include <new>

// Scratch kept by the calling thread from one call to the next, so that a
// pass over a large raster does not fault in and clear fresh pages on every
// call. Tag names one use: two buffers alive at once need two tags, and a
// use must not run nested inside itself on one thread. A call that asks for
// another size frees the kept one first, so a thread holds at most the last
// size of each use. Null when memory runs out.

// count values of T, as the last user of the tag left them: the caller
// writes every value before it reads one.
template <typename T, typename Tag>
T* sxKeptScratch(size_t count)
{
    struct Kept
    {
        std::unique_ptr<T[]> values;
        size_t count = 0;
    };
    thread_local Kept kept;
    if (kept.values == nullptr || kept.count != count)
    {
        kept.values.reset();
        kept.count = 0;
        kept.values.reset(new (std::nothrow) T[count == 0 ? 1 : count]);
        if (kept.values != nullptr)
            kept.count = count;
    }
    return kept.values.get();
}

// A raster of width x height (any type with those members, isValid() and a
// (width, height) constructor), its pixels as the last user left them.
template <typename Raster, typename Tag>
Raster* sxKeptRaster(int width, int height)
{
    thread_local std::unique_ptr<Raster> kept;
    if (kept == nullptr || kept->width != width || kept->height != height)
    {
        kept.reset();
        kept.reset(new (std::nothrow) Raster(width, height));
    }
    return kept != nullptr && kept->isValid() ? kept.get() : nullptr;
}
