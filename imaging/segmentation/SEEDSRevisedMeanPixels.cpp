/*
 * Changes the pixel stage of the superpixel refinement so that a pixel is judged by its squared
 * distance to a superpixel's mean colour and position. Block levels still run through the base
 * class; once they finish, feature sums are built per superpixel, and the pixel sweeps then read
 * them through the energy overrides. Means are not stored: each is a sum divided by the base
 * class's pixel count, so the sums and the labels must change together on every pixel move.
 */
#include "SEEDSRevisedMeanPixels.h"

#include <algorithm>

SEEDSRevisedMeanPixels::SEEDSRevisedMeanPixels(const SxImageRgbaBytes& image, const SxLabConversion& toLab,
                                               int minimumBlockWidth, int minimumBlockHeight, int bins, int levels,
                                               int neighbourhood, float minimumConfidence, float weight)
    : SEEDSRevised(image, toLab, levels, minimumBlockWidth, minimumBlockHeight, bins, neighbourhood,
                   minimumConfidence),
      spatialWeight(weight)
{
}

SEEDSRevisedMeanPixels::SEEDSRevisedMeanPixels(const SxImageRgbaBytes& image, const SxLabConversion& toLab,
                                               int desiredSuperpixels, int bins, int neighbourhood,
                                               float minimumConfidence, float weight)
    : SEEDSRevised(image, toLab, desiredSuperpixels, bins, neighbourhood, minimumConfidence), spatialWeight(weight)
{
}

SEEDSRevisedMeanPixels::~SEEDSRevisedMeanPixels() = default;

void SEEDSRevisedMeanPixels::iterate(int iterations)
{
    if (getLabels() == nullptr)
        return;
    // The order matters: the sums are built from per-pixel labels, which exist only once the block
    // levels are done, and the pixel sweeps compare against those sums.
    sweepBlockLevels(iterations);
    initializeMeans();
    sweepPixels(iterations);
}

void SEEDSRevisedMeanPixels::initializeMeans()
{
    if (getLabels() == nullptr || getCurrentLevel() != 0)
        return;
    // Starting again from zeroed vectors lets a repeated iterate rebuild the sums from the current
    // labels instead of adding to old ones.
    pixelFeatures.assign((size_t) width * (size_t) height, Features {});
    superpixelSums.assign((size_t) getNumberOfSuperpixels(), Features {});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const uint8_t* colour = workingPixel(y, x);
            Features& f = pixelFeatures[cellIndex(y, x)];
            // Stored as bytes 2, 1, 0, then x, then y, so lightness, held in the red byte, sits at
            // index 2. distanceTo relies on x being index 3 and y index 4.
            f = { (float) colour[2], (float) colour[1], (float) colour[0], (float) x, (float) y };
            Features& sum = superpixelSums[(size_t) labelAt(y, x)];
            for (int k = 0; k < featureCount; ++k)
                sum[(size_t) k] += f[(size_t) k];
        }
    meansBuilt = true;
    // The largest possible squared colour distance, 3 x 255^2 = 195075, which keeps the colour
    // term within 0..1. The squared image diagonal does the same for position.
    colourNormaliser = 3.0f * 65025.0f;
    spatialNormaliser = (float) width * (float) width + (float) height * (float) height;
}

SEEDSRevisedMeanPixels::Features SEEDSRevisedMeanPixels::superpixelFeatureSums(int label) const noexcept
{
    if (! meansBuilt || label < 0 || (size_t) label >= superpixelSums.size())
        return {};
    return superpixelSums[(size_t) label];
}

float SEEDSRevisedMeanPixels::distanceTo(int row, int column, int label) const noexcept
{
    if (! meansBuilt)
        return 0.0f;
    const float n = (float) superpixelPixelCount(label);
    const Features& s = superpixelSums[(size_t) label];
    const Features& f = pixelFeatures[cellIndex(row, column)];
    auto squared = [](float v) { return v * v; };
    const float colour
        = (squared(s[0] / n - f[0]) + squared(s[1] / n - f[1]) + squared(s[2] / n - f[2])) / colourNormaliser;
    // A weight of zero or less means colour alone; otherwise a weight of 0.25 gives a quarter
    // position and three quarters colour.
    if (! (spatialWeight > 0.0f))
        return colour;
    const float spatial = (squared(s[4] / n - f[4]) + squared(s[3] / n - f[3])) / spatialNormaliser;
    return spatialWeight * spatial + (1.0f - spatialWeight) * colour;
}

float SEEDSRevisedMeanPixels::pixelOwnEnergy(int row, int column, int superpixelRow, int superpixelColumn)
{
    return distanceTo(row, column, superpixelRow * superpixelColumns() + superpixelColumn);
}

float SEEDSRevisedMeanPixels::pixelNeighbourEnergy(int row, int column, int superpixelRow, int superpixelColumn)
{
    return distanceTo(row, column, superpixelRow * superpixelColumns() + superpixelColumn);
}

// Positive when the neighbour's superpixel fits better. Dividing by the window's label counts
// favours the label more common nearby: energies 0.04 and 0.03 with counts 4 and 1 give 0.01 -
// 0.03 = -0.02, although the plain difference is +0.01.
float SEEDSRevisedMeanPixels::pixelMoveGain(int row, int column, int neighbourRow, int neighbourColumn,
                                            float ownEnergy, float neighbourEnergy)
{
    if (neighbourhoodSize <= 0)
        return ownEnergy - neighbourEnergy;
    const auto [ownCount, otherCount] = windowLabelCounts(row, column, neighbourRow, neighbourColumn);
    return ownEnergy / (float) std::max(ownCount, 1) - neighbourEnergy / (float) std::max(otherCount, 1);
}

// Needs the sums built beforehand, as they are indexed unchecked. Shifting one pixel's features
// between two sums avoids a rescan of either superpixel.
void SEEDSRevisedMeanPixels::movePixel(int row, int column, int neighbourRow, int neighbourColumn, int fromRow,
                                       int fromColumn, int toRow, int toColumn, int down, int up, int right,
                                       int left)
{
    SEEDSRevised::movePixel(row, column, neighbourRow, neighbourColumn, fromRow, fromColumn, toRow, toColumn, down,
                            up, right, left);
    const Features& f = pixelFeatures[cellIndex(row, column)];
    Features& from = superpixelSums[(size_t) (fromRow * superpixelColumns() + fromColumn)];
    Features& to = superpixelSums[(size_t) (toRow * superpixelColumns() + toColumn)];
    for (int k = 0; k < featureCount; ++k)
    {
        from[(size_t) k] -= f[(size_t) k];
        to[(size_t) k] += f[(size_t) k];
    }
}
