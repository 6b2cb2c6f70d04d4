#pragma once

#include <cstdint>

// One bound on the pixel count of any raster the program allocates or decodes.
// Decoders check file headers against it before allocating; tests may lower it.
namespace SxPixelLimit
{
    constexpr int64_t defaultMaxPixels = 180LL * 1000 * 1000;

    int64_t getMaxPixels() noexcept;
    void setMaxPixels(int64_t maxPixels) noexcept;

    // True when width x height is a positive pixel count within the limit.
    bool isAcceptableSize(int64_t width, int64_t height) noexcept;

    // A lower bound for the decodes of the calling thread while it lives
    // (pictures from the network, say); the process-wide one still applies.
    class ScopedThreadLimit
    {
    public:
        explicit ScopedThreadLimit(int64_t maxPixels) noexcept;
        ~ScopedThreadLimit();

        ScopedThreadLimit(const ScopedThreadLimit&) = delete;
        ScopedThreadLimit& operator=(const ScopedThreadLimit&) = delete;

    private:
        int64_t previous;
    };
}
