/*
 * Renumbers, counts, outlines and paints the regions of a label raster. The relabelling, counting
 * and painting functions first scan for the largest label and then use labels directly as indices
 * into tables of about that size, so memory grows with the largest label value and not with the
 * number of regions. Functions that take an image use its width and height as the dimensions of
 * the label array too. The two brightness comparisons do not involve labels and share one formula.
 */
#include "SxLabelImages.h"

#include "core/SxImageRgbaBytes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace SxLabelImageDetail
{
    // Widens both sides before multiplying, so 70000 by 70000 does not overflow int; a zero or
    // negative side gives 0, which means no work.
    size_t cellCount(int rows, int columns) noexcept
    {
        return rows > 0 && columns > 0 ? (size_t) rows * (size_t) columns : 0;
    }

    // Starts at 0, so an array of negative labels still yields 0 and a table of largest + 1
    // entries has at least one slot.
    int32_t largestLabel(const int32_t* labels, size_t count) noexcept
    {
        int32_t largest = 0;
        for (size_t i = 0; i < count; ++i)
            largest = std::max(largest, labels[i]);
        return largest;
    }

    // The array's length cannot be checked here: the caller must supply image.width * image.height
    // labels.
    bool imageFitsLabels(const int32_t* labels, const SxImageRgbaBytes& image) noexcept
    {
        return labels != nullptr && image.isValid();
    }

    // The weights add up to 1, so channels in 0..1 give a result in 0..1.
    float perceivedBrightness(float r, float g, float b) noexcept
    {
        const float r2 = r * r, g2 = g * g, b2 = b * b;
        return (float) std::sqrt(0.241 * (double) r2 + 0.691 * (double) g2 + 0.068 * (double) b2);
    }

    // R sits in bits 8 to 15, G in 16 to 23 and B in 24 to 31; the low byte takes no part.
    float brightnessOfPacked(uint32_t colour) noexcept
    {
        return perceivedBrightness((float) ((colour >> 8) & 0xff) / 255.0f, (float) ((colour >> 16) & 0xff) / 255.0f,
                                   (float) ((colour >> 24) & 0xff) / 255.0f);
    }
}


void relabelConsecutive(int32_t* labels, int rows, int columns)
{
    const size_t count = SxLabelImageDetail::cellCount(rows, columns);
    if (labels == nullptr || count == 0)
        return;
    std::vector<int32_t> numbers((size_t) SxLabelImageDetail::largestLabel(labels, count) + 1, -1);
    int32_t next = 0;
    for (size_t i = 0; i < count; ++i)
    {
        if (labels[i] < 0)
            continue;
        // A reference, so the number given on first sight is kept for later cells: 7, 7, -1, 3, 7
        // becomes 0, 0, -1, 1, 0.
        int32_t& number = numbers[(size_t) labels[i]];
        if (number < 0)
            number = next++;
        labels[i] = number;
    }
}

uint32_t countDistinctLabels(const int32_t* labels, int rows, int columns)
{
    const size_t count = SxLabelImageDetail::cellCount(rows, columns);
    if (labels == nullptr || count == 0)
        return 0;
    std::vector<bool> seen((size_t) SxLabelImageDetail::largestLabel(labels, count) + 1, false);
    uint32_t distinct = 0;
    for (size_t i = 0; i < count; ++i)
        if (labels[i] >= 0 && ! seen[(size_t) labels[i]])
        {
            seen[(size_t) labels[i]] = true;
            ++distinct;
        }
    return distinct;
}

SxImageRgbaBytes* drawLabelContours(const int32_t* labels, const SxImageRgbaBytes& image,
                                    const std::array<int32_t, 3>& colour)
{
    if (! SxLabelImageDetail::imageFitsLabels(labels, image))
        return nullptr;
    SxImageRgbaBytes* copy = image.clone();
    if (copy == nullptr || ! copy->isValid())
    {
        if (copy != nullptr)
            copy->release();
        return nullptr;
    }
    const int w = image.width, h = image.height;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const int32_t own = labels[(size_t) y * w + x];
            // Compares labels, not painted pixels, and marks both sides of a border: the single
            // row 1, 1, 2, 2 gets contours at x = 1 and x = 2. Each position test must precede its
            // read to stay inside the array.
            const bool boundary = (x > 0 && labels[(size_t) y * w + x - 1] != own)
                                  || (x + 1 < w && labels[(size_t) y * w + x + 1] != own)
                                  || (y > 0 && labels[(size_t) (y - 1) * w + x] != own)
                                  || (y + 1 < h && labels[(size_t) (y + 1) * w + x] != own);
            if (! boundary)
                continue;
            uint8_t* pixel = copy->getRow(y) + (size_t) x * 4;
            pixel[0] = 0;
            pixel[1] = (uint8_t) colour[2];
            pixel[2] = (uint8_t) colour[1];
            pixel[3] = (uint8_t) colour[0];
        }
    return copy;
}

void paintLabelsRandom(const int32_t* labels, SxImageRgbaBytes& image)
{
    if (! SxLabelImageDetail::imageFitsLabels(labels, image))
        return;
    const size_t count = SxLabelImageDetail::cellCount(image.height, image.width);
    // Label n uses slot n + 1, so a largest label of 4 needs slots 0 to 5. Slot 0 also takes three
    // rand values, which shifts the sequence: label 0 gets the fourth to sixth.
    const size_t triples = (size_t) SxLabelImageDetail::largestLabel(labels, count) + 2;
    std::vector<std::array<uint8_t, 3>> colours(triples);
    for (auto& triple : colours)
        for (auto& value : triple)
            value = (uint8_t) (std::rand() % 256);
    for (size_t i = 0; i < count; ++i)
    {
        uint8_t* pixel = image.pixels + i * 4;
        if (labels[i] < 0)
        {
            pixel[1] = pixel[2] = pixel[3] = 0;
            continue;
        }
        const auto& triple = colours[(size_t) labels[i] + 1];
        pixel[1] = triple[2];
        pixel[2] = triple[1];
        pixel[3] = triple[0];
    }
}

void paintLabelsMean(const int32_t* labels, SxImageRgbaBytes& image)
{
    if (! SxLabelImageDetail::imageFitsLabels(labels, image))
        return;
    const size_t count = SxLabelImageDetail::cellCount(image.height, image.width);
    const size_t labelCount = (size_t) SxLabelImageDetail::largestLabel(labels, count) + 1;
    std::vector<std::array<int64_t, 3>> sums(labelCount, { 0, 0, 0 });
    std::vector<int64_t> counts(labelCount, 0);
    for (size_t i = 0; i < count; ++i)
    {
        if (labels[i] < 0)
            continue;
        const uint8_t* pixel = image.pixels + i * 4;
        auto& sum = sums[(size_t) labels[i]];
        for (int c = 0; c < 3; ++c)
            sum[(size_t) c] += pixel[c + 1];
        ++counts[(size_t) labels[i]];
    }
    // Needs the finished sums, since it overwrites the pixels they came from. A label met here was
    // counted in the first pass, so its divisor is at least 1; values 10 and 11 give 21 / 2 = 10.
    for (size_t i = 0; i < count; ++i)
    {
        uint8_t* pixel = image.pixels + i * 4;
        for (int c = 0; c < 3; ++c)
            pixel[c + 1] = labels[i] < 0 ? 0 : (uint8_t) (sums[(size_t) labels[i]][(size_t) c] / counts[(size_t) labels[i]]);
    }
}

bool isBrighter(uint32_t a, uint32_t b) noexcept
{
    // Equal brightness gives false both ways round, as std::sort requires of a comparator.
    return SxLabelImageDetail::brightnessOfPacked(a) > SxLabelImageDetail::brightnessOfPacked(b);
}

bool isBrighterFloat(const std::array<float, 3>& a, const std::array<float, 3>& b) noexcept
{
    return SxLabelImageDetail::perceivedBrightness(a[0] / 255.0f, a[1] / 255.0f, a[2] / 255.0f)
           > SxLabelImageDetail::perceivedBrightness(b[0] / 255.0f, b[1] / 255.0f, b[2] / 255.0f);
}
