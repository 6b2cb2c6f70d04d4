#pragma once

#include "core/SxSmartPtr.h"

#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class SxImageRgbaBytes;

// Turns an image, in place, into the 8-bit Lab encoding the superpixels read
// (lightness in the red byte, as convertRgbToLabGpu in gpu/ops/LabOps.h
// writes it); false when it cannot. The GPU form is convertRgbToLabForSeeds
// (gpu/segmentation/SxSeedsLab.h).
using SxLabConversion = std::function<bool(SxImageRgbaBytes& image)>;

// Superpixels by energy-driven sampling over a Lab copy of the image (made by
// the constructor through the caller's conversion). A regular grid of
// superpixels, each a pyramid of rectangular blocks, is refined from coarse to
// fine: whole blocks move to a neighbouring superpixel when their colour
// histogram matches it better, level by level, then single pixels move. Every
// move keeps the superpixel locally connected.
//
// Level 1 holds the smallest blocks, level L the superpixels; the grid of
// level l has floor(height / (bh x 2^(l-1))) rows and floor(width / (bw x
// 2^(l-1))) columns, the last row and column absorbing the remainder. A
// superpixel's label is its grid row x superpixel columns + column.
//
// When the Lab copy cannot be made (no conversion, a failed one, an empty
// image) the object is not ready: initialize and iterate do nothing and there
// are no labels. An image too small for the asked levels gets fewer levels,
// down to one superpixel covering the image.
class SEEDSRevised
{
public:
    SEEDSRevised(const SxImageRgbaBytes& image, const SxLabConversion& toLab, int levels, int minimumBlockWidth,
                 int minimumBlockHeight, int bins, int neighbourhoodSize, float minimumConfidence);
    // Block size and levels chosen to come nearest to the desired count.
    SEEDSRevised(const SxImageRgbaBytes& image, const SxLabConversion& toLab, int desiredSuperpixels, int bins,
                 int neighbourhoodSize, float minimumConfidence);
    virtual ~SEEDSRevised();
    SEEDSRevised(const SEEDSRevised&) = delete;
    SEEDSRevised& operator=(const SEEDSRevised&) = delete;

    // Labels at level L - 1, the histogram pyramid and the colour bin map.
    virtual void initialize();
    // The whole refinement; afterwards the labels are per pixel. A second call
    // runs only the pixel sweeps.
    virtual void iterate(int iterations);
    virtual void updateBlock(int row, int column);
    virtual void updatePixel(int row, int column);
    virtual void resetUpdateMask();
    virtual float blockOwnEnergy(int row, int column, int superpixelRow, int superpixelColumn);
    virtual float blockNeighbourEnergy(int row, int column, int superpixelRow, int superpixelColumn);
    virtual void moveBlock(int row, int column, int neighbourRow, int neighbourColumn, int fromRow, int fromColumn,
                           int toRow, int toColumn, int down, int up, int right, int left);
    virtual float pixelOwnEnergy(int row, int column, int superpixelRow, int superpixelColumn);
    virtual float pixelNeighbourEnergy(int row, int column, int superpixelRow, int superpixelColumn);
    virtual float pixelMoveGain(int row, int column, int neighbourRow, int neighbourColumn, float ownEnergy,
                                float neighbourEnergy);
    virtual void movePixel(int row, int column, int neighbourRow, int neighbourColumn, int fromRow, int fromColumn,
                           int toRow, int toColumn, int down, int up, int right, int left);

    // False when the Lab copy could not be made.
    bool isReady() const noexcept { return workingImage != nullptr; }

    // height x width labels (per pixel after iterate); null before initialize.
    const int32_t* getLabels() const noexcept { return labelsReady ? labels.data() : nullptr; }
    int getNumberOfSuperpixels() const noexcept;
    int getCurrentLevel() const noexcept { return currentLevel; }
    int getWidth() const noexcept { return width; }
    int getHeight() const noexcept { return height; }
    int getNumberOfLevels() const noexcept { return levels; }
    int getMinimumBlockWidth() const noexcept { return minimumBlockWidth; }
    int getMinimumBlockHeight() const noexcept { return minimumBlockHeight; }

    int blockWidthAtLevel(int level) const noexcept;
    int blockHeightAtLevel(int level) const noexcept;
    int columnsAtLevel(int level) const noexcept;
    int rowsAtLevel(int level) const noexcept;

    // Meant for use before initialize.
    void setNumberOfLevels(int newLevels) noexcept;
    void setMinimumBlockSize(int blockWidth, int blockHeight) noexcept;
    void setMinimumConfidence(float confidence) noexcept { minimumConfidence = confidence; }
    // Clamped to 1..16 (a histogram has bins^3 entries).
    void setNumberOfBins(int bins) noexcept;
    void setNeighbourhoodSize(int size) noexcept { neighbourhoodSize = size; }

    // A superpixel's pixel count and histogram entry at the top level.
    int superpixelPixelCount(int label) const noexcept;
    int superpixelHistogramEntry(int label, int bin) const noexcept;
    int colourBinAt(int row, int column) const noexcept { return binMap[cellIndex(row, column)]; }
    // Bytes held by the histogram and count pyramid.
    size_t pyramidBytes() const noexcept;

protected:
    size_t cellIndex(int row, int column) const noexcept { return (size_t) row * (size_t) width + (size_t) column; }
    int labelAt(int row, int column) const noexcept { return labels[cellIndex(row, column)]; }
    int superpixelColumns() const noexcept { return superpixelGridColumns; }

    // The block levels of iterate: each swept `iterations` times, coarse to fine.
    void sweepBlockLevels(int iterations);
    // 2 x iterations sweeps of updatePixel at pixel level.
    void sweepPixels(int iterations);

    // Labels in the move window (the two cells grown by the neighbourhood
    // size, clipped to the current grid) equal to the cell's and to the
    // neighbour's.
    std::pair<int, int> windowLabelCounts(int row, int column, int neighbourRow, int neighbourColumn) const noexcept;

    // Working image's three colour bytes at a pixel (R, G, B positions).
    const uint8_t* workingPixel(int row, int column) const noexcept;

    int width = 0;
    int height = 0;
    int neighbourhoodSize = 0;
    int currentRows = 0;
    int currentColumns = 0;

private:
    // One of the four neighbours an update looks at, with its step from the cell.
    struct Neighbour
    {
        int row, column, rowStep, columnStep;
    };

    // Clears the cell's update mark and fills its down, up, right and left
    // neighbours (clamped to the grid); false when the cell is not marked or
    // all four share its label.
    bool beginUpdate(int row, int column, std::array<Neighbour, 4>& neighbours);
    // The neighbour of another label whose move splits nothing and whose
    // score is above 0 and above every earlier one; null when none.
    const Neighbour* bestNeighbour(int row, int column, const std::array<Neighbour, 4>& neighbours,
                                   const std::function<float(const Neighbour&, int label)>& score);

    void makeWorkingImage(const SxImageRgbaBytes& image, const SxLabConversion& toLab);
    void chooseParameters(int desiredSuperpixels) noexcept;
    void fitGridToImage() noexcept;
    void initializeLabels();
    void initializeHistograms();
    void buildColourBins();
    void goDownOneLevel();
    int levelGridLabel(int row, int column) const noexcept;
    // The label at a position of the current grid; outside it, a value no label has.
    int gridLabelOrOutside(int row, int column) const noexcept;
    bool moveSplits(int row, int column, int rowStep, int columnStep) const noexcept;
    int32_t* blockHistogram(int level, int row, int column) noexcept;
    // Calls visit with the block's histogram, of 8, 16 or 32-bit counts.
    template <typename Visit>
    void visitBlockHistogram(int level, int row, int column, Visit&& visit);
    // The largest block of a level below the top: the counts below the
    // superpixels are fixed, so they are kept as narrow as its size allows.
    int64_t largestBlockPixels(int level) const noexcept;
    size_t blockIndex(int level, int row, int column) const noexcept;
    int32_t blockPixelCount(int level, int row, int column) const noexcept;
    void markChangedNeighbours(int row, int column, int down, int up, int right, int left) noexcept;
    void transferBlock(int fromLabel, int toLabel, int row, int column) noexcept;

    SxOwned<SxImageRgbaBytes> workingImage;
    int levels = 1;
    int minimumBlockWidth = 2;
    int minimumBlockHeight = 2;
    int minimumSize = 1;
    float minimumConfidence = 0.0f;
    int bins = 5;
    std::vector<int32_t> labels;
    int currentLevel = 0;
    int currentBlockWidth = 1;
    int currentBlockHeight = 1;
    int superpixelGridColumns = 0;
    int superpixelGridRows = 0;
    bool labelsReady = false;
    std::vector<std::vector<int32_t>> histograms;   // per level: blocks x bins^3, row-major blocks
    std::vector<std::vector<uint16_t>> shortHistograms;   // the same for levels of blocks below 65536 pixels
    std::vector<std::vector<uint8_t>> byteHistograms;     // and for levels of blocks below 256 pixels
    std::vector<std::vector<int32_t>> pixelCounts;  // per level: one count per block
    int histogramSize = 125;
    std::vector<int32_t> binMap;
    bool histogramsReady = false;
    std::vector<uint8_t> updateMask;
};
