#pragma once

#include "SEEDSRevised.h"

#include <array>
#include <vector>

// The superpixels of SEEDSRevised with the pixel level judged by distance to a
// superpixel's mean colour and mean position instead of its histogram. Blocks
// move exactly as in the base class. Running feature sums per superpixel
// follow every pixel move; a mean is sum / count when it is used.
class SEEDSRevisedMeanPixels : public SEEDSRevised
{
public:
    // Note the argument order: block size before bins and levels.
    SEEDSRevisedMeanPixels(const SxImageRgbaBytes& image, const SxLabConversion& toLab, int minimumBlockWidth,
                           int minimumBlockHeight, int bins, int levels, int neighbourhoodSize,
                           float minimumConfidence, float spatialWeight);
    SEEDSRevisedMeanPixels(const SxImageRgbaBytes& image, const SxLabConversion& toLab, int desiredSuperpixels,
                           int bins, int neighbourhoodSize, float minimumConfidence, float spatialWeight);
    ~SEEDSRevisedMeanPixels() override;

    // The block levels, then the means, then the pixel sweeps.
    void iterate(int iterations) override;
    // A distance, smaller is nearer: the normalised squared colour distance to
    // the superpixel's mean, mixed with the normalised squared distance to its
    // centre by the spatial weight when that is above 0.
    float pixelOwnEnergy(int row, int column, int superpixelRow, int superpixelColumn) override;
    float pixelNeighbourEnergy(int row, int column, int superpixelRow, int superpixelColumn) override;
    float pixelMoveGain(int row, int column, int neighbourRow, int neighbourColumn, float ownEnergy,
                        float neighbourEnergy) override;
    void movePixel(int row, int column, int neighbourRow, int neighbourColumn, int fromRow, int fromColumn,
                   int toRow, int toColumn, int down, int up, int right, int left) override;
    // Per-pixel features and per-superpixel sums from the current labels.
    virtual void initializeMeans();

    void setSpatialWeight(float weight) noexcept { spatialWeight = weight; }

    // Features: third, second and first colour byte of the Lab copy, column, row.
    static constexpr int featureCount = 5;
    using Features = std::array<float, featureCount>;
    // The sums of a superpixel's pixel features; zeros before the means exist.
    Features superpixelFeatureSums(int label) const noexcept;
    bool meansReady() const noexcept { return meansBuilt; }

private:
    float distanceTo(int row, int column, int label) const noexcept;

    std::vector<Features> pixelFeatures;
    std::vector<Features> superpixelSums;
    bool meansBuilt = false;
    float colourNormaliser = 3.0f * 65025.0f;
    float spatialWeight = 0.0f;
    float spatialNormaliser = 1.0f;
};
