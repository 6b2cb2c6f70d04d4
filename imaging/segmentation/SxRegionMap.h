#pragma once

#include "SxColorRegion.h"
#include "imaging/colour/SxPalette.h"

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class SxImageRgbaBytes;

// The smaller label first.
std::pair<int32_t, int32_t> orderedLabelPair(int32_t a, int32_t b) noexcept;

// An editable set of regions from a label image in which every distinct
// colour names one region. A pixel's label is R x 65536 + G x 256 + B + 1,
// pure white counted as 0xFEFEFE (so white and 0xFEFEFE share a region);
// building the map writes each pixel's label into its colour bytes (R bits
// 16-23, G 8-15, B 0-7), alpha kept. Regions touching in the 8-neighbourhood
// are neighbours. Calls naming a label the map does not hold do nothing and
// give an empty result; images smaller than the label image are neither read
// for colours nor painted.
class SxRegionMap
{
public:
    // Builds the map from the label image (rewriting it), clears the output
    // and, with a palette, takes mean colours from the colour source, snaps
    // them to the palette and recolours (merging same-coloured regions with
    // mergeByColor, painting the output with paint). srand(seed) first.
    SxRegionMap(const SxImageRgbaBytes& colourSource, SxImageRgbaBytes& labelImage, SxImageRgbaBytes& output,
                const SxPackedPalette& palette, bool paint, bool mergeByColor, int32_t seed);
    // The same construction with the output named first.
    static std::unique_ptr<SxRegionMap> withOutputFirst(SxImageRgbaBytes& output, const SxImageRgbaBytes& colourSource,
                                                        SxImageRgbaBytes& labelImage, const SxPackedPalette& palette,
                                                        bool paint, bool mergeByColor, int32_t seed);

    // Always true.
    bool buildRegions(SxImageRgbaBytes& labelImage);
    bool buildAdjacency(const SxImageRgbaBytes& labelImage);

    // The larger region absorbs the smaller (the first of equal ones), its
    // pixels, extra lists and neighbours.
    void mergeRegions(std::pair<int32_t, int32_t> labelsToMerge);
    // Merges every uniform region with the neighbours wholly of its colour.
    void mergeUniformRegions(const SxImageRgbaBytes& image);
    // All the region's pixels have the R, G, B of its first pixel; false for
    // an unknown label.
    bool isRegionUniform(const SxImageRgbaBytes& image, int32_t label) const;
    // All the labelled region's pixels have the R, G, B of other's first pixel.
    bool regionMatchesColorOf(const SxImageRgbaBytes& image, const SxColorRegion& other, int32_t label) const;
    // Every point has R x 65536 + G x 256 + B = key.
    bool pointsHaveColor(const SxImageRgbaBytes& image, uint32_t key, const std::vector<SxRegionPoint>& points) const;

    // Largest region first, equal sizes by smaller label.
    void sortLabelsBySize();
    void computeMeanColors(const SxImageRgbaBytes& image);
    // Each region takes its nearest palette colour (the earlier of equally near).
    void snapColorsToPalette(const SxPackedPalette& palette);
    void recolorRegions(SxImageRgbaBytes& output, const SxPackedPalette& palette, bool paint, bool mergeByColor);

    SxColorRegion* findRegion(int32_t label) const;
    std::vector<int32_t> getNeighbours(int32_t label) const;
    // Stored sorted, without duplicates.
    void setNeighbours(int32_t label, std::vector<int32_t> neighbours);
    void clear();

    const std::vector<int32_t>& getLabels() const noexcept { return labels; }
    size_t regionCount() const noexcept { return regions.size(); }

private:
    SxRegionMap() = default;
    void construct(const SxImageRgbaBytes& colourSource, SxImageRgbaBytes& labelImage, SxImageRgbaBytes& output,
                   const SxPackedPalette& palette, bool paint, bool mergeByColor, int32_t seed);
    void mergeByPaletteColour(const SxPackedPalette& palette);

    std::unordered_map<int32_t, std::unique_ptr<SxColorRegion>> regions;
    std::vector<int32_t> labels;
    std::unordered_map<int32_t, std::vector<int32_t>> adjacency;
};
