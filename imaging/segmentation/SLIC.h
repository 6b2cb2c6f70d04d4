#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class SxImageRgbaBytes;

// CIE Lab (D65) of 8-bit sRGB, in double precision.
std::array<double, 3> convertRgbToXyz(int r, int g, int b) noexcept;
std::array<double, 3> convertRgbToLab(int r, int g, int b) noexcept;

// Seed lists of a SLIC run, one entry a seed.
struct SlicSeeds
{
    std::vector<double> l, a, b, x, y;
    size_t size() const noexcept { return x.size(); }
    void add(double sl, double sa, double sb, double sx, double sy);
};

// Superpixels by simple linear iterative clustering with an adaptive colour
// normaliser per cluster: seeds on a grid, nudged off strong edges, gather
// the pixels of a window around them by k-means in Lab colour and position;
// a final pass relabels 4-connected fragments, folding the tiny ones into a
// neighbour. Pixels are 4 bytes, A, R, G, B, rows packed; labels one int32 a
// pixel. The object keeps the Lab planes of its latest run.
//
// A count or step below 1, or an empty image, is refused: the labels are left
// as they were and the label count is 0. An image the seed grid misses gives
// one superpixel covering it.
class SLIC
{
public:
    SLIC() = default;
    virtual ~SLIC() = default;
    SLIC(const SLIC&) = delete;
    SLIC& operator=(const SLIC&) = delete;

    // labels must hold width x height entries.
    void segmentBySuperpixelCount(const uint8_t* pixels, int width, int height, int32_t* labels, int& labelCount,
                                  int count);
    void segmentByStepSize(const uint8_t* pixels, int width, int height, int32_t* labels, int& labelCount, int step);

    // Lab planes of width x height pixels (set by the segmentations).
    void convertToLab(const uint8_t* pixels);
    // Slices of a volume into the per-slice planes made by prepareVolume.
    void prepareVolume(int width, int height, int depth);
    void convertVolumeToLab(const uint8_t* const* slices);

    // Squared differences of the left and right, and the upper and lower,
    // neighbours summed over L, a, b; 0 on the border.
    static void detectLabEdges(const double* l, const double* a, const double* b, int width, int height,
                               std::vector<double>& edges);
    void seedsOnSquareGrid(SlicSeeds& seeds, int step, bool perturb, const std::vector<double>& edges) const;
    void seedsOnHexGrid(SlicSeeds& seeds, int count, bool perturb, const std::vector<double>& edges) const;
    // Each seed moves to the 8-neighbour of smallest edge value when smaller.
    void perturbSeeds(SlicSeeds& seeds, const std::vector<double>& edges) const;
    void clusterPixels(SlicSeeds& seeds, int32_t* labels, int step, int passes) const;
    // Relabels 4-connected fragments; fragments of at most (w x h / K) / 4
    // pixels take a neighbouring fragment's label.
    static void enforceConnectivity(const int32_t* labels, int width, int height, std::vector<int32_t>& newLabels,
                                    int& labelCount, int count);

    int getWidth() const noexcept { return width; }
    int getHeight() const noexcept { return height; }
    const std::vector<double>& lightness() const noexcept { return planeL; }

    // The window half-size and the fragment limit the runs use.
    static int windowHalfSize(int step) noexcept;
    static int fragmentLimit(int width, int height, int count) noexcept;
    // The clustering step of the count form.
    static int stepForCount(int width, int height, int count) noexcept;

private:
    void prepareRun(const uint8_t* pixels, int newWidth, int newHeight, int32_t* labels);
    void finishRun(SlicSeeds& seeds, int32_t* labels, int& labelCount, int step, int passes, int count);
    void addSeedAt(SlicSeeds& seeds, int x, int y) const;

    int width = 0;
    int height = 0;
    int depth = 0;
    std::vector<double> planeL, planeA, planeB;
    std::vector<std::vector<double>> volumeL, volumeA, volumeB;
};

// Segments the image's pixels by count with the given object and repaints
// each superpixel in one random opaque colour (systemRandomFloat).
void slicRandomColourImage(SLIC& slic, SxImageRgbaBytes& image, int count);

// Writes the packed colour into every pixel with at least 2 not yet marked
// 8-neighbours of another label, marking it.
void drawSegmentContours(uint8_t* pixels, const int32_t* labels, int width, int height, uint32_t colour);
// The boundary pixels (at least 2 of their 8-neighbours of another label)
// become 0x00FFFFFF, their non-boundary 8-neighbours 0.
void drawSegmentContoursTwoTone(uint8_t* pixels, const int32_t* labels, int width, int height);
