/*
 * Paints an image's superpixels in mean or random colours and can then reduce the result to a
 * learnt palette. The painting functions share one helper, which runs the segmenter and hands it
 * to a callback that does the painting. The posterise path works on a clone: it learns the palette
 * from the source, paints the clone, maps it to the palette and resizes last. The two in-place
 * functions ignore the helper's result, because a run that fails has not reached the painting.
 */
#include "SxSeedsPosterise.h"

#include "SEEDSRevisedMeanPixels.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/segmentation/SxLabelImages.h"
#include "imaging/segmentation/SxPaletteQuantisation.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace SxSeedsPosteriseDetail
{
    constexpr int posteriseBins = 5;
    constexpr int posteriseNeighbourhood = 1;
    constexpr float posteriseConfidence = 0.1f;
    constexpr float posteriseSpatialWeight = 0.25f;
    constexpr int posteriseIterations = 2;
    constexpr int paletteSpeed = 6;
    // With white added every index + 1 still fits in an alpha byte beside 0.
    constexpr int mostLearntColours = 254;
    constexpr uint32_t opaqueWhite = 0xffffffffu;
    // 255 x 255 x 255, well above the largest possible distance of 3 x 255 x 255 = 195075, so the
    // first palette entry always replaces it.
    constexpr int farthest = 16581375;

    SxPackedPalette learnSortedPalette(const SxImageRgbaBytes& source, int colours)
    {
        SxPackedPalette learnt = extractPalette(source, std::min(colours, mostLearntColours), false, paletteSpeed);
        if (learnt.empty())
            return learnt;
        // White joins before the sort, so its index follows from its brightness like the others.
        // An empty palette has already returned, since white alone would look to the caller like a
        // learnt palette.
        learnt.push_back(opaqueWhite);
        std::sort(learnt.begin(), learnt.end(), isBrighter);
        return learnt;
    }

    int squaredDistance(const uint8_t* pixel, uint32_t colour) noexcept
    {
        int sum = 0;
        for (int c = 1; c < 4; ++c)
        {
            // Byte c of the packed colour lines up with pixel[c], and byte 0, the alpha, stays out
            // of the sum. Bytes 10, 20, 30 against 13, 16, 30 give 9 + 16 + 0 = 25.
            const int d = (int) pixel[c] - (int) ((colour >> (8 * c)) & 0xff);
            sum += d * d;
        }
        return sum;
    }

    int outputSide(float asked, int own) noexcept
    {
        // The float limit rounds up to 2147483648, so the strict comparison keeps the cast within
        // int. 640.9 gives 640, while 0.5, NaN and infinity give own.
        return std::isfinite(asked) && asked >= 1.0f && asked < 2147483647.0f ? (int) asked : own;
    }

    // Segments the image with the posterise settings or the caller's; false
    // when the Lab copy could not be made.
    template <typename Paint>
    bool segmentAndPaint(SxImageRgbaBytes& image, const SxLabConversion& toLab, int superpixels, int iterations,
                         int bins, int neighbourhood, float confidence, float weight, Paint&& paint)
    {
        SEEDSRevisedMeanPixels seeds(image, toLab, superpixels, bins, neighbourhood, confidence, weight);
        if (! seeds.isReady())
            return false;
        seeds.initialize();
        seeds.iterate(iterations);
        if (seeds.getLabels() == nullptr)
            return false;
        // The label pointer comes from the local segmenter, so paint must not keep it beyond this
        // call.
        paint(seeds);
        return true;
    }
}


void seedsPosterise(SxOwned<SxImageRgbaBytes>& output, const SxLabConversion& toLab, const SxImageRgbaBytes& source,
                    float width, float height, SxPackedPalette& palette, int superpixels, int colours)
{
    output.reset();
    if (! source.isValid())
        return;
    SxOwned<SxImageRgbaBytes> copy(source.clone());
    if (copy == nullptr || ! copy->isValid())
        return;
    const SxPackedPalette learnt = colours > 1 ? SxSeedsPosteriseDetail::learnSortedPalette(source, colours) : SxPackedPalette {};
    const bool painted = SxSeedsPosteriseDetail::segmentAndPaint(*copy, toLab, superpixels, SxSeedsPosteriseDetail::posteriseIterations, SxSeedsPosteriseDetail::posteriseBins,
                                         SxSeedsPosteriseDetail::posteriseNeighbourhood, SxSeedsPosteriseDetail::posteriseConfidence, SxSeedsPosteriseDetail::posteriseSpatialWeight,
                                         [&](SEEDSRevised& seeds) { paintLabelsMean(seeds.getLabels(), *copy); });
    if (! painted)
        return;
    if (! learnt.empty())
    {
        mapToNearestPaletteEntry(*copy, learnt);
        palette = learnt;
    }
    SxOwned<SxImageRgbaBytes> result(new SxImageRgbaBytes(copy->width, copy->height));
    if (! result->isValid())
        return;
    result->copyPixelsFrom(*copy);
    const int w = SxSeedsPosteriseDetail::outputSide(width, copy->width), h = SxSeedsPosteriseDetail::outputSide(height, copy->height);
    // Nearest sampling copies whole pixels; blending would mix the palette indices held in alpha
    // into the numbers of unrelated entries.
    if ((w != copy->width || h != copy->height) && ! result->resize(w, h, SxRgbaResample::nearest))
        return;
    output = std::move(result);
}

void mapToNearestPaletteEntry(SxImageRgbaBytes& image, const SxPackedPalette& palette)
{
    if (palette.empty())
        return;
    for (int y = 0; y < image.height; ++y)
    {
        uint8_t* pixel = image.getRow(y);
        for (int x = 0; x < image.width; ++x, pixel += 4)
        {
            int best = SxSeedsPosteriseDetail::farthest;
            size_t index = 0;
            for (size_t k = 0; k < palette.size(); ++k)
            {
                const int d = SxSeedsPosteriseDetail::squaredDistance(pixel, palette[k]);
                if (d < best)
                {
                    best = d;
                    index = k;
                }
            }
            for (int c = 1; c < 4; ++c)
                pixel[c] = (uint8_t) (palette[index] >> (8 * c));
            // With at most 255 entries the value lies in 1 to 255 and leaves 0 free; an index of
            // 255 would wrap to 0.
            pixel[0] = (uint8_t) (index + 1);
        }
    }
}

void seedsRandomColors(SxImageRgbaBytes& image, const SxLabConversion& toLab, int superpixels, int iterations,
                       int bins, int neighbourhoodSize, float minimumConfidence, float spatialWeight)
{
    SxSeedsPosteriseDetail::segmentAndPaint(image, toLab, superpixels, iterations, bins, neighbourhoodSize, minimumConfidence, spatialWeight,
                    [&](SEEDSRevised& seeds) {
                        // relabelConsecutive works in place, so it gets a copy and not the
                        // segmenter's own labels. The size_t factors keep the pixel count from
                        // overflowing int.
                        std::vector<int32_t> labels(seeds.getLabels(),
                                                    seeds.getLabels() + (size_t) image.width * (size_t) image.height);
                        relabelConsecutive(labels.data(), image.height, image.width);
                        paintLabelsRandom(labels.data(), image);
                    });
}

void seedsMeanColors(SxImageRgbaBytes& image, const SxLabConversion& toLab, int superpixels, int iterations,
                     int bins, int neighbourhoodSize, float minimumConfidence, float spatialWeight)
{
    SxSeedsPosteriseDetail::segmentAndPaint(image, toLab, superpixels, iterations, bins, neighbourhoodSize, minimumConfidence, spatialWeight,
                    [&](SEEDSRevised& seeds) { paintLabelsMean(seeds.getLabels(), image); });
}
