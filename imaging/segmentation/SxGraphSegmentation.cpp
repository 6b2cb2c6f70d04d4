/*
 * Splits an image into regions of similar colour and paints each in one colour. The R, G and B
 * bytes of a raster are copied into a packed image, split into float planes and smoothed;
 * neighbouring pixels then give weighted edges, which are sorted and used to join pixels into a
 * SegmentForest. A second walk over the same sorted edges absorbs regions that are too small.
 * Colours are looked up by root index and painted into a new image, which is copied back only when
 * the earlier steps gave a result. The watershed entry point uses none of this and hands the
 * raster to another routine.
 */
#include "SxGraphSegmentation.h"

#include "core/SxImageRgbaBytes.h"
#include "imaging/blur/SxCImgFilters.h"
#include "imaging/maths/SxSharedRandom.h"
#include "imaging/raster/SxParallelBands.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace SxGraphSegmentationDetail
{
    // Floor that keeps smoothFloatImage from dividing by zero. At 0.01 the kernel has two taps and
    // the second, exp(-5000), underflows to 0, so the image passes through unsmoothed.
    constexpr float smallestSigma = 0.01f;
    constexpr int edgesPerPixel = 4;

    bool acceptedSettings(float sigma, float k, float minSize) noexcept
    {
        return std::isfinite(sigma) && std::isfinite(k) && std::isfinite(minSize);
    }

    // The product is taken in 64 bits so that the test itself cannot overflow; the limit exists
    // because edges and forest parents hold pixel indices as int32_t.
    bool acceptedImage(int width, int height) noexcept
    {
        return width > 0 && height > 0 && (int64_t) width * (int64_t) height <= INT32_MAX;
    }

    // A sits in the lowest byte, then R, G and B upwards. The masks let drawRandomTable pass whole
    // rand values without one channel spilling into the next.
    uint32_t packOpaque(uint32_t r, uint32_t g, uint32_t b) noexcept
    {
        return 0xffu | ((r & 0xffu) << 8) | ((g & 0xffu) << 16) | ((b & 0xffu) << 24);
    }

    std::array<std::unique_ptr<GraphFloatImage>, 3> smoothedChannels(const GraphRgbImage& rgb, float sigma)
    {
        std::array<std::unique_ptr<GraphFloatImage>, 3> smoothed;
        for (int c = 0; c < 3; ++c)
        {
            GraphFloatImage channel(rgb.width, rgb.height, false);
            const size_t count = channel.data.size();
            for (size_t i = 0; i < count; ++i)
                channel.data[i] = rgb.data[i * 3 + (size_t) c];
            smoothed[(size_t) c] = smoothFloatImage(channel, sigma);
        }
        return smoothed;
    }

    // Least significant digit first over the weights' bits: non-negative
    // floats order as their bit patterns do.
    void sortEdgesByWeight(GraphEdge* edges, size_t count)
    {
        // Digits of 11 bits cover the 32-bit key in three passes, at shifts 0, 11 and 22, the last
        // seeing only 10 bits.
        constexpr int digitBits = 11;
        constexpr size_t buckets = (size_t) 1 << digitBits;
        std::vector<GraphEdge> scratch(count);
        GraphEdge* from = edges;
        GraphEdge* to = scratch.data();
        auto keyOf = [](const GraphEdge& e) {
            uint32_t bits;
            std::memcpy(&bits, &e.weight, 4);
            return bits;
        };
        for (int shift = 0; shift < 32; shift += digitBits)
        {
            // Counts go one slot late, so the running sum turns entry d into the start of bucket
            // d: counts 2, 0, 3 give starts 0, 2, 2.
            std::vector<size_t> offsets(buckets + 1, 0);
            for (size_t i = 0; i < count; ++i)
                ++offsets[((keyOf(from[i]) >> shift) & (buckets - 1)) + 1];
            for (size_t d = 1; d <= buckets; ++d)
                offsets[d] += offsets[d - 1];
            // Walking forwards keeps equal digits in their earlier order; without that, a pass
            // would undo the sorting done by the lower digits.
            for (size_t i = 0; i < count; ++i)
                to[offsets[(keyOf(from[i]) >> shift) & (buckets - 1)]++] = from[i];
            std::swap(from, to);
        }
        // After an odd number of passes the sorted edges lie in the scratch buffer and must be
        // copied back.
        if (from != edges)
            std::copy(from, from + count, edges);
    }

    // A set sign bit, even that of -0.0, would rank a weight above all positive ones when compared
    // as unsigned bits, so such lists go to the comparison sort instead.
    bool weightsSortAsBits(const GraphEdge* edges, size_t count) noexcept
    {
        return std::all_of(edges, edges + count,
                           [](const GraphEdge& e) { return ! std::isnan(e.weight) && ! std::signbit(e.weight); });
    }

    // A null forest marks refused input or exhausted memory; the count means something only when
    // the forest is there.
    struct Segmentation
    {
        std::unique_ptr<SegmentForest> forest;
        int componentCount = 0;
    };

    // Smoothing, edges, growth and the minimum-size merge; no colours yet.
    Segmentation segmentRegions(const GraphRgbImage& rgb, float sigma, float k, int minSize)
    {
        Segmentation result;
        // The minimum size is already an integer here, so 0 stands in for it in the finiteness
        // test.
        if (! acceptedImage(rgb.width, rgb.height) || ! acceptedSettings(sigma, k, 0.0f))
            return result;
        try
        {
            const auto planes = smoothedChannels(rgb, sigma);
            // Four a pixel is an upper bound, as border pixels have fewer neighbours: a 3 x 2
            // image reserves 24 and fills 11. From here on only the first count entries are valid.
            std::vector<GraphEdge> edges((size_t) edgesPerPixel * (size_t) rgb.width * (size_t) rgb.height);
            const size_t count = buildGraphEdges(*planes[0], *planes[1], *planes[2], edges);
            const int32_t vertices = (int32_t) ((size_t) rgb.width * (size_t) rgb.height);
            result.forest = segmentGraph(vertices, count, edges.data(), k);
            if (result.forest == nullptr)
                return result;
            SegmentForest& forest = *result.forest;
            // segmentGraph left the edges sorted, so a small region joins across its lightest
            // border first. Roots are looked up anew for each edge because earlier joins move
            // them. Sizes only grow and the pixel grid is connected, so at the end either no
            // region is below minSize or a single region remains. A minSize of 1 or less merges
            // nothing.
            for (size_t i = 0; i < count; ++i)
            {
                const int32_t a = forest.find(edges[i].a), b = forest.find(edges[i].b);
                if (a != b && (forest.size(a) < minSize || forest.size(b) < minSize))
                    forest.join(a, b);
            }
            result.componentCount = forest.setCount();
        }
        catch (const std::bad_alloc&)
        {
            result.forest.reset();
        }
        return result;
    }

    // Sums and pixel counts gather at the root's index, so other indices keep a count of 0 and are
    // skipped, which also avoids dividing by zero. Integer division truncates: values 10 and 11
    // average to 10.
    void setMeanColours(SegmentForest& forest, const GraphRgbImage& rgb)
    {
        const size_t count = (size_t) forest.elementCount();
        std::vector<std::array<uint32_t, 4>> sums(count, { 0, 0, 0, 0 });
        for (size_t i = 0; i < count; ++i)
        {
            auto& sum = sums[(size_t) forest.find((int32_t) i)];
            for (int c = 0; c < 3; ++c)
                sum[(size_t) c] += rgb.data[i * 3 + (size_t) c];
            ++sum[3];
        }
        for (size_t i = 0; i < count; ++i)
            if (sums[i][3] != 0)
                forest.setColour((int32_t) i, packOpaque(sums[i][0] / sums[i][3], sums[i][1] / sums[i][3],
                                                         sums[i][2] / sums[i][3]));
    }

    // Three rand values a pixel index, kept to their low 8 bits.
    std::vector<uint32_t> drawRandomTable(size_t count)
    {
        std::vector<uint32_t> table(count);
        for (auto& entry : table)
        {
            // Separate initialisers fix the order of the draws as r, g, b; calls written as
            // function arguments could run in any order.
            const uint32_t r = (uint32_t) std::rand(), g = (uint32_t) std::rand(), b = (uint32_t) std::rand();
            entry = packOpaque(r, g, b);
        }
        return table;
    }

    // The table has an entry for every pixel, so the number of rand calls depends on the image
    // size and not on the regions found. A root is written once per member, each time with the
    // same colour.
    void setRandomColours(SegmentForest& forest)
    {
        const std::vector<uint32_t> table = drawRandomTable((size_t) forest.elementCount());
        for (int32_t i = 0; i < forest.elementCount(); ++i)
        {
            const int32_t root = forest.find(i);
            forest.setColour(root, table[(size_t) root]);
        }
    }

    // The table needs an entry for each forest element, and width x height must equal the element
    // count, since the element index doubles as the pixel index.
    std::unique_ptr<GraphRgbImage> paintByRoot(SegmentForest& forest, int width, int height,
                                               const std::vector<uint32_t>& colourOfIndex)
    {
        auto out = std::make_unique<GraphRgbImage>(width, height, true);
        for (int32_t i = 0; i < forest.elementCount(); ++i)
        {
            const uint32_t colour = colourOfIndex[(size_t) forest.find(i)];
            uint8_t* p = out->data.data() + (size_t) i * 3;
            // The shifts start at 8 to step over A in the low byte.
            p[0] = (uint8_t) (colour >> 8);
            p[1] = (uint8_t) (colour >> 16);
            p[2] = (uint8_t) (colour >> 24);
        }
        return out;
    }

    // Entries of elements that are not roots hold no useful colour, which does no harm because
    // paintByRoot reads the table at root indices only.
    std::vector<uint32_t> rootColours(const SegmentForest& forest)
    {
        std::vector<uint32_t> colours((size_t) forest.elementCount());
        for (int32_t i = 0; i < forest.elementCount(); ++i)
            colours[(size_t) i] = forest.colour(i);
        return colours;
    }

    int truncatedMinSize(float minSize) noexcept
    {
        return (int) std::clamp(minSize, (float) INT_MIN, (float) INT_MAX);
    }
}

GraphRgbImage::GraphRgbImage(int w, int h, bool) : width(w), height(h), data((size_t) w * (size_t) h * 3, 0) {}

GraphFloatImage::GraphFloatImage(int w, int h, bool) : width(w), height(h), data((size_t) w * (size_t) h, 0.0f) {}

bool compareGraphEdges(const GraphEdge& a, const GraphEdge& b) noexcept { return a.weight < b.weight; }

// Each element starts as its own root, a set of one; a negative count gives an empty forest.
SegmentForest::SegmentForest(int32_t elementCount) : elements((size_t) std::max(elementCount, 0)), sets(std::max(elementCount, 0))
{
    for (size_t i = 0; i < elements.size(); ++i)
        elements[i].parent = (int32_t) i;
}

// With parents 5 to 3 to 1, find(5) returns 1 and links 5 straight to it, while 3 keeps its own
// link. Union by rank in join keeps such chains short.
int32_t SegmentForest::find(int32_t x) noexcept
{
    int32_t y = x;
    while (y != elements[(size_t) y].parent)
        y = elements[(size_t) y].parent;
    elements[(size_t) x].parent = y;
    return y;
}

// Both arguments must be roots and must differ: joining a root to itself would double its size and
// still lower the set count. On equal ranks b wins, so with two single elements join(4, 7) makes 7
// the root, with rank 1 and size 2. The loser's size is stale afterwards.
void SegmentForest::join(int32_t a, int32_t b) noexcept
{
    Element& ea = elements[(size_t) a];
    Element& eb = elements[(size_t) b];
    if (ea.rank > eb.rank)
    {
        eb.parent = a;
        ea.size += eb.size;
    }
    else
    {
        ea.parent = b;
        eb.size += ea.size;
        if (ea.rank == eb.rank)
            ++eb.rank;
    }
    --sets;
}

// The vector holds the centre and one side of an even kernel, so each outer tap acts twice. Taps
// 2, 1 sum to 4 and become 0.5, 0.25, which leaves a flat area at its value.
void normalizeKernel(std::vector<float>& kernel)
{
    if (kernel.empty())
        return;
    float sum = 0.0f;
    for (size_t i = 1; i < kernel.size(); ++i)
        sum += std::fabs(kernel[i]);
    sum = 2.0f * sum + std::fabs(kernel[0]);
    for (float& tap : kernel)
        tap /= sum;
}

// A size mismatch or an empty kernel leaves the destination as it was. Source and destination must
// be different images, since the source is still being read while results are written.
void convolveEvenTransposed(const GraphFloatImage& source, GraphFloatImage& destination,
                            const std::vector<float>& kernel)
{
    const int w = source.width, h = source.height;
    if (destination.width != h || destination.height != w || kernel.empty())
        return;
    const int taps = (int) kernel.size();
    // Row y of the source fills only column y of the destination, so bands of rows never write the
    // same element.
    forEachBand(h, (double) w * taps, [&](int begin, int end) {
        for (int y = begin; y < end; ++y)
        {
            const float* p = source.row(y);
            for (int x = 0; x < w; ++x)
            {
                float sum = kernel[0] * p[x];
                // Clamping repeats the border pixel: at x = 0, tap 1 weighs p[1] + p[0].
                for (int i = 1; i < taps; ++i)
                    sum += kernel[(size_t) i] * (p[std::min(x + i, w - 1)] + p[std::max(x - i, 0)]);
                destination.row(x)[y] = sum;
            }
        }
    });
}

// Two passes of the same row filter smooth rows and then columns, and the second transposition
// restores the orientation.
std::unique_ptr<GraphFloatImage> smoothFloatImage(const GraphFloatImage& image, float sigma)
{
    const float s = sigma > SxGraphSegmentationDetail::smallestSigma ? sigma : SxGraphSegmentationDetail::smallestSigma;
    // The kernel reaches at least four sigmas: sigma 0.8 gives ceil(3.2) + 1 = 5 taps, the centre
    // and four on each side.
    const int taps = (int) std::ceil(4.0 * (double) s) + 1;
    std::vector<float> kernel((size_t) taps);
    for (int i = 0; i < taps; ++i)
    {
        const float ratio = (float) i / s;
        kernel[(size_t) i] = (float) std::exp(-0.5 * (double) (ratio * ratio));
    }
    normalizeKernel(kernel);
    GraphFloatImage transposed(image.height, image.width, false);
    convolveEvenTransposed(image, transposed, kernel);
    auto result = std::make_unique<GraphFloatImage>(image.width, image.height, false);
    convolveEvenTransposed(transposed, *result, kernel);
    return result;
}

// Looking only right, down and along two diagonals gives each neighbouring pair one edge, because
// the left and remaining neighbours add theirs. Planes of unequal size or a short edge vector give
// 0, with nothing written.
size_t buildGraphEdges(const GraphFloatImage& red, const GraphFloatImage& green, const GraphFloatImage& blue,
                       std::vector<GraphEdge>& edges)
{
    const int w = red.width, h = red.height;
    if (green.width != w || blue.width != w || green.height != h || blue.height != h
        || edges.size() < (size_t) 4 * (size_t) w * (size_t) h)
        return 0;
    const float* r = red.data.data();
    const float* g = green.data.data();
    const float* b = blue.data.data();
    auto distance = [&](size_t p, size_t q) {
        const float dr = r[p] - r[q], dg = g[p] - g[q], db = b[p] - b[q];
        return std::sqrt(dg * dg + dr * dr + db * db);
    };
    size_t n = 0;
    auto add = [&](size_t p, size_t q) { edges[n++] = { distance(p, q), (int32_t) p, (int32_t) q }; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const size_t p = (size_t) y * (size_t) w + (size_t) x;
            if (x < w - 1)
                add(p, p + 1);
            if (y < h - 1)
                add(p, p + (size_t) w);
            if (x < w - 1 && y < h - 1)
                add(p, p + (size_t) w + 1);
            if (x < w - 1 && y > 0)
                add(p, p - (size_t) w + 1);
        }
    return n;
}

void sortGraphEdges(GraphEdge* edges, size_t count)
{
    if (edges == nullptr)
        return;
    if (SxGraphSegmentationDetail::weightsSortAsBits(edges, count))
        SxGraphSegmentationDetail::sortEdgesByWeight(edges, count);
    else
        std::sort(edges, edges + count, compareGraphEdges);
}

// Thresholds are kept per root and start at k, which is k / size for one pixel with no inner edge.
// A weight equal to the threshold still joins.
std::unique_ptr<SegmentForest> segmentGraph(int32_t vertexCount, size_t edgeCount, GraphEdge* edges, float k)
{
    if (vertexCount < 0 || (edges == nullptr && edgeCount > 0))
        return nullptr;
    try
    {
        // Ascending order is what makes the current edge the heaviest inside the region it joins,
        // so the threshold below needs no separate maximum.
        sortGraphEdges(edges, edgeCount);
        auto forest = std::make_unique<SegmentForest>(vertexCount);
        std::vector<float> threshold((size_t) vertexCount, k);
        for (size_t i = 0; i < edgeCount; ++i)
        {
            const GraphEdge& edge = edges[i];
            int32_t a = forest->find(edge.a);
            const int32_t b = forest->find(edge.b);
            if (a == b || edge.weight > threshold[(size_t) a] || edge.weight > threshold[(size_t) b])
                continue;
            forest->join(a, b);
            // Either root may have won in join, so the survivor is looked up before its threshold
            // is set. With k = 300, two pixels joined at weight 10 get 10 + 300 / 2 = 160.
            a = forest->find(a);
            threshold[(size_t) a] = edge.weight + k / (float) forest->size(a);
        }
        return forest;
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

// On a null result componentCount keeps the caller's value.
std::unique_ptr<SegmentForest> segmentRgbImage(const GraphRgbImage& rgb, float sigma, float k, int minSize,
                                               int& componentCount, bool randomColours)
{
    auto segmentation = SxGraphSegmentationDetail::segmentRegions(rgb, sigma, k, minSize);
    if (segmentation.forest == nullptr)
        return nullptr;
    componentCount = segmentation.componentCount;
    if (randomColours)
        SxGraphSegmentationDetail::setRandomColours(*segmentation.forest);
    else
        SxGraphSegmentationDetail::setMeanColours(*segmentation.forest, rgb);
    // The explicit move is needed because a member of a local is not moved implicitly on return,
    // and a unique_ptr cannot be copied.
    return std::move(segmentation.forest);
}

std::unique_ptr<GraphRgbImage> segmentRgbImageToColours(const GraphRgbImage& rgb, float sigma, float k, int minSize,
                                                         int& componentCount, bool randomColours)
{
    auto forest = segmentRgbImage(rgb, sigma, k, minSize, componentCount, randomColours);
    if (forest == nullptr)
        return nullptr;
    // The random case ignores the colours already stored in the forest, so the painted colours do
    // not match them, and rand advances six times per pixel in all.
    const std::vector<uint32_t> colours
        = randomColours ? SxGraphSegmentationDetail::drawRandomTable((size_t) forest->elementCount())
                        : SxGraphSegmentationDetail::rootColours(*forest);
    return SxGraphSegmentationDetail::paintByRoot(*forest, rgb.width, rgb.height, colours);
}

std::unique_ptr<GraphRgbImage> segmentRgbImageToPaletteColours(const GraphRgbImage& rgb, float sigma, float k,
                                                                int minSize, int& componentCount,
                                                                const SxPackedPalette& palette)
{
    if (palette.empty())
        return nullptr;
    auto segmentation = SxGraphSegmentationDetail::segmentRegions(rgb, sigma, k, minSize);
    if (segmentation.forest == nullptr)
        return nullptr;
    componentCount = segmentation.componentCount;
    std::vector<uint32_t> drawn((size_t) segmentation.forest->elementCount());
    const float size = (float) palette.size();
    // Only entries at root indices get painted. A draw of 0.6 from 4 colours gives 2.4, hence
    // entry 2; the min keeps the index in range should the product reach the palette size. Entries
    // are read in packOpaque's byte order.
    for (auto& colour : drawn)
        colour = palette[std::min((size_t) (sharedRandomFloat() * size), palette.size() - 1)];
    return SxGraphSegmentationDetail::paintByRoot(*segmentation.forest, rgb.width, rgb.height, drawn);
}

std::unique_ptr<GraphRgbImage> graphImageFromRaster(const SxImageRgbaBytes& image)
{
    if (! image.isValid() || ! SxGraphSegmentationDetail::acceptedImage(image.width, image.height))
        return nullptr;
    try
    {
        auto rgb = std::make_unique<GraphRgbImage>(image.width, image.height, false);
        const size_t count = (size_t) image.width * (size_t) image.height;
        // The offset of 1 steps over the alpha byte that leads each four-byte pixel.
        for (size_t i = 0; i < count; ++i)
            std::memcpy(rgb->data.data() + i * 3, image.pixels + i * 4 + 1, 3);
        return rgb;
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

// A size mismatch or an invalid raster is ignored silently, so the caller gets no sign that
// nothing was written.
void writeGraphImageToRaster(const GraphRgbImage& rgb, SxImageRgbaBytes& image)
{
    if (rgb.width != image.width || rgb.height != image.height || ! image.isValid())
        return;
    const size_t count = (size_t) image.width * (size_t) image.height;
    for (size_t i = 0; i < count; ++i)
        std::memcpy(image.pixels + i * 4 + 1, rgb.data.data() + i * 3, 3);
}

std::unique_ptr<SegmentForest> segmentGraphForest(const SxImageRgbaBytes& image, float sigma, float k, float minSize)
{
    // Finiteness is tested while minSize is still a float, because converting a NaN to int is
    // undefined.
    if (! SxGraphSegmentationDetail::acceptedSettings(sigma, k, minSize))
        return nullptr;
    const auto rgb = graphImageFromRaster(image);
    if (rgb == nullptr)
        return nullptr;
    int components = 0;
    return segmentRgbImage(*rgb, sigma, k, SxGraphSegmentationDetail::truncatedMinSize(minSize), components, false);
}

void segmentGraphMeanColours(SxImageRgbaBytes& image, float sigma, float k, float minSize)
{
    if (! SxGraphSegmentationDetail::acceptedSettings(sigma, k, minSize))
        return;
    const auto rgb = graphImageFromRaster(image);
    if (rgb == nullptr)
        return;
    int components = 0;
    // Painting goes to a separate image, so a null result here leaves the raster as it was.
    const auto painted = segmentRgbImageToColours(*rgb, sigma, k, SxGraphSegmentationDetail::truncatedMinSize(minSize),
                                                  components, false);
    if (painted != nullptr)
        writeGraphImageToRaster(*painted, image);
}

bool watershedSegmentImage(SxImageRgbaBytes& image, float blur)
{
    constexpr float everyMinimumSeeds = 10.0f;
    return watershedSegment(image, everyMinimumSeeds, blur);
}

void segmentGraphPaletteColours(SxImageRgbaBytes& image, float sigma, float k, float minSize,
                                const SxPackedPalette& palette)
{
    // An empty palette is turned away before the raster is copied, sparing the work of a
    // segmentation that could not be painted.
    if (palette.empty() || ! SxGraphSegmentationDetail::acceptedSettings(sigma, k, minSize))
        return;
    const auto rgb = graphImageFromRaster(image);
    if (rgb == nullptr)
        return;
    int components = 0;
    const auto painted = segmentRgbImageToPaletteColours(
        *rgb, sigma, k, SxGraphSegmentationDetail::truncatedMinSize(minSize), components, palette);
    if (painted != nullptr)
        writeGraphImageToRaster(*painted, image);
}
