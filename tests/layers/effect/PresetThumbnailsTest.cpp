// The built-in presets' thumbnails are rendered at build time over one scene
// drawn in code. They are only useful in the preset strip if the 27 styles can
// be told apart there, so this measures how different they are from each other.

#include "core/SxEmbeddedResources.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <vector>

namespace
{
constexpr int presetCount = 27;
constexpr int thumbnailSide = 200;

struct Thumbnail
{
    std::vector<float> rgb;       // red, green, blue per pixel
    std::vector<float> structure; // mid-scale detail of the lightness
};

// Mean of the (2 radius + 1)-square around each pixel, edges repeated.
std::vector<float> boxMean(const std::vector<float>& plane, int side, int radius)
{
    std::vector<float> out(plane.size());
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
        {
            float sum = 0.0f;
            for (int dy = -radius; dy <= radius; ++dy)
                for (int dx = -radius; dx <= radius; ++dx)
                {
                    const int sx = std::clamp(x + dx, 0, side - 1), sy = std::clamp(y + dy, 0, side - 1);
                    sum += plane[(size_t) (sy * side + sx)];
                }
            out[(size_t) (y * side + x)] = sum / (float) ((2 * radius + 1) * (2 * radius + 1));
        }
    return out;
}

// Strokes, edges and texture at the size they show in the strip: the
// lightness blurred a little minus the lightness blurred a lot.
Thumbnail decodeThumbnail(const SxEmbeddedResourceEntry& entry)
{
    Thumbnail thumbnail;
    const auto image = juce::ImageFileFormat::loadFrom(entry.data, (size_t) entry.numBytes);
    if (! image.isValid() || image.getWidth() != thumbnailSide || image.getHeight() != thumbnailSide)
        return thumbnail;
    std::vector<float> lightness;
    for (int y = 0; y < thumbnailSide; ++y)
        for (int x = 0; x < thumbnailSide; ++x)
        {
            const auto colour = image.getPixelAt(x, y);
            thumbnail.rgb.insert(thumbnail.rgb.end(), { (float) colour.getRed(), (float) colour.getGreen(), (float) colour.getBlue() });
            lightness.push_back(0.299f * colour.getRed() + 0.587f * colour.getGreen() + 0.114f * colour.getBlue());
        }
    const auto fine = boxMean(lightness, thumbnailSide, 1), coarse = boxMean(lightness, thumbnailSide, 6);
    for (size_t i = 0; i < fine.size(); ++i)
        thumbnail.structure.push_back(fine[i] - coarse[i]);
    return thumbnail;
}

double meanDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    double sum = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += std::abs(a[i] - b[i]);
    return sum / (double) a.size();
}
}

TEST(PresetThumbnails, TheTwentySevenStylesLookDifferentFromEachOther)
{
    ASSERT_EQ(productResourceTableSize, 2 * presetCount);
    std::vector<Thumbnail> thumbnails;
    for (int i = 0; i < presetCount; ++i)
    {
        const auto& entry = productResourceTable[2 * i];
        thumbnails.push_back(decodeThumbnail(entry));
        ASSERT_FALSE(thumbnails.back().rgb.empty()) << entry.name << " is not a 200 x 200 JPEG";
    }

    double colourSum = 0.0, structureSum = 0.0, closestColours = 255.0;
    int pairs = 0;
    for (size_t i = 0; i < thumbnails.size(); ++i)
        for (size_t j = i + 1; j < thumbnails.size(); ++j)
        {
            const double colours = meanDifference(thumbnails[i].rgb, thumbnails[j].rgb);
            colourSum += colours;
            closestColours = std::min(closestColours, colours);
            structureSum += meanDifference(thumbnails[i].structure, thumbnails[j].structure);
            ++pairs;
        }
    const double colourMean = colourSum / pairs, structureMean = structureSum / pairs;
    std::cout << "thumbnails, mean pairwise difference in levels: colours " << colourMean << ", structure "
              << structureMean << "; closest pair's colours " << closestColours << "\n";

    // Measured with the landscape the thumbnails were rendered over before
    // (sky, hills, a house, a fence): colours 21.9, structure 7.9, closest
    // pair 3.7. The scene with a face, a wall, foliage, flowers and a fan of
    // rays gives 25.8, 11.1 and 4.1.
    EXPECT_GT(colourMean, 24.0);
    EXPECT_GT(structureMean, 10.0);
}
