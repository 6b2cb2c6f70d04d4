#pragma once

#include "imaging/colour/SxPalette.h"

#include <cstdint>
#include <memory>
#include <vector>

class SxImageRgbaBytes;

// Efficient graph-based segmentation: pixels are vertices, each joined to its
// right, lower, lower-right and upper-right neighbour by an edge weighing
// their colour distance after a Gaussian smoothing; regions grow in order of
// increasing edge weight while the joining edge is no heavier than either
// region's threshold (its heaviest inner edge + k / size), then regions below
// the minimum size are merged into a neighbour.
//
// Refused input (an empty image, a sigma, k or minimum size that is not
// finite, more than 2^31 - 1 pixels, or memory that cannot be had) gives a
// null result and leaves the image unchanged. Alpha is never changed.

// Three bytes a pixel, R, G, B, rows packed.
struct GraphRgbImage
{
    GraphRgbImage(int width, int height, bool zeroFill);
    uint8_t* row(int y) noexcept { return data.data() + (size_t) y * (size_t) width * 3; }
    const uint8_t* row(int y) const noexcept { return data.data() + (size_t) y * (size_t) width * 3; }

    int width, height;
    std::vector<uint8_t> data;
};

struct GraphFloatImage
{
    GraphFloatImage(int width, int height, bool zeroFill);
    float* row(int y) noexcept { return data.data() + (size_t) y * (size_t) width; }
    const float* row(int y) const noexcept { return data.data() + (size_t) y * (size_t) width; }

    int width, height;
    std::vector<float> data;
};

struct GraphEdge
{
    float weight;
    int32_t a, b;
};

// Weight ascending.
bool compareGraphEdges(const GraphEdge& a, const GraphEdge& b) noexcept;

// Disjoint sets over the pixel indices with union by rank; only roots carry a
// meaningful size and colour (packed A, R, G, B).
class SegmentForest
{
public:
    struct Element
    {
        int32_t rank = 0;
        int32_t parent = 0;
        int32_t size = 1;
        uint32_t colour = 0;
    };

    explicit SegmentForest(int32_t elementCount);

    // The root of x; x alone is relinked to it.
    int32_t find(int32_t x) noexcept;
    // Joins two roots.
    void join(int32_t a, int32_t b) noexcept;

    int32_t size(int32_t root) const noexcept { return elements[(size_t) root].size; }
    int32_t setCount() const noexcept { return sets; }
    int32_t elementCount() const noexcept { return (int32_t) elements.size(); }
    uint32_t colour(int32_t root) const noexcept { return elements[(size_t) root].colour; }
    void setColour(int32_t root, uint32_t colour) noexcept { elements[(size_t) root].colour = colour; }

private:
    std::vector<Element> elements;
    int32_t sets;
};

// Divides every tap by |tap 0| + 2 x the sum of |tap i| beyond it.
void normalizeKernel(std::vector<float>& kernel);
// Filters the source's rows with the even kernel (edges clamped) into a
// destination of transposed size: source (x, y) lands at row x, column y.
void convolveEvenTransposed(const GraphFloatImage& source, GraphFloatImage& destination,
                            const std::vector<float>& kernel);
// A Gaussian-smoothed copy (sigma at least 0.01).
std::unique_ptr<GraphFloatImage> smoothFloatImage(const GraphFloatImage& image, float sigma);

// The edges of three smoothed planes of one size, row-major, up to four a
// pixel (right, down, down-right, up-right), weighing the colour distance;
// edges must hold 4 x width x height. Returns how many were written.
size_t buildGraphEdges(const GraphFloatImage& red, const GraphFloatImage& green, const GraphFloatImage& blue,
                       std::vector<GraphEdge>& edges);
// By weight ascending; edges of equal weight in any order.
void sortGraphEdges(GraphEdge* edges, size_t count);

// Sorts the edges in place (by weight; equal weights in any order) and grows
// the regions; null when memory runs out.
std::unique_ptr<SegmentForest> segmentGraph(int32_t vertexCount, size_t edgeCount, GraphEdge* edges, float k);

// The whole pipeline on an RGB image: the region forest, with each root's
// colour the truncated mean of its pixels (A 255) or, with randomColours, R,
// G, B drawn from the C library's rand.
std::unique_ptr<SegmentForest> segmentRgbImage(const GraphRgbImage& rgb, float sigma, float k, int minSize,
                                               int& componentCount, bool randomColours);
// A new image painted with the region colours (with randomColours a second
// table of rand colours is drawn for the painting).
std::unique_ptr<GraphRgbImage> segmentRgbImageToColours(const GraphRgbImage& rgb, float sigma, float k, int minSize,
                                                         int& componentCount, bool randomColours);
// A new image painted with one palette colour per region, drawn from the
// shared random generator (one draw per pixel index). Null for an empty palette.
std::unique_ptr<GraphRgbImage> segmentRgbImageToPaletteColours(const GraphRgbImage& rgb, float sigma, float k,
                                                                int minSize, int& componentCount,
                                                                const SxPackedPalette& palette);

// The same on a raster. minSize is truncated toward zero.
std::unique_ptr<SegmentForest> segmentGraphForest(const SxImageRgbaBytes& image, float sigma, float k, float minSize);
void segmentGraphMeanColours(SxImageRgbaBytes& image, float sigma, float k, float minSize);
// An empty palette leaves the image unchanged.
void segmentGraphPaletteColours(SxImageRgbaBytes& image, float sigma, float k, float minSize,
                                const SxPackedPalette& palette);

// The image segmented by the watershed of imaging/blur/SxCImgFilters.h
// instead, with a seed threshold of 10 gradient units (every strict minimum
// of the gradient seeds a region) and the given blur; false, and the image
// unchanged, where the watershed refuses it.
bool watershedSegmentImage(SxImageRgbaBytes& image, float blur);

// The RGB bytes of a raster, and back (alpha untouched); sizes must match.
std::unique_ptr<GraphRgbImage> graphImageFromRaster(const SxImageRgbaBytes& image);
void writeGraphImageToRaster(const GraphRgbImage& rgb, SxImageRgbaBytes& image);
