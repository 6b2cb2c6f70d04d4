#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

struct SxRegionPoint
{
    int32_t x, y;
    bool operator==(const SxRegionPoint& other) const noexcept { return x == other.x && y == other.y; }
};

// Smallest x and y of the points and (largest - smallest + 1) across; zeros
// for an empty list.
void pointListBounds(const std::vector<SxRegionPoint>& points, int& x, int& y, int& width, int& height);

// One region of a label image: its label, its pixels in the order found or
// merged, and its colour (mean or palette; 0, 0, 0 until set).
class SxColorRegion
{
public:
    SxColorRegion() = default;
    explicit SxColorRegion(int32_t regionLabel) : label(regionLabel) {}

    // Releases the extra map and empties the pixel and extra lists.
    void clear();
    void addPixel(int x, int y) { pixels.push_back({ x, y }); }
    void getBounds(int& x, int& y, int& width, int& height) const { pointListBounds(pixels, x, y, width, height); }

    std::array<float, 3> colour { 0.0f, 0.0f, 0.0f };
    int32_t label = 0;
    std::vector<SxRegionPoint> pixels;
    // Carried along by merges (the absorbed region's are appended).
    std::vector<int32_t> firstExtra;
    std::vector<int32_t> secondExtra;
    std::unique_ptr<std::map<int32_t, std::vector<int32_t>>> extraMap;
};
