/*
 * Reduces images to small palettes through libimagequant and writes the palette colours back in
 * place. A palette is learnt from a copy of its source, then the full-size target is converted to
 * the library's byte order and mapped to indices. Turning those indices into colours in the target
 * is the last step, so an earlier failure leaves it as it was. Remapping onto given colours skips
 * the learning and offers them to the quantiser as fixed colours instead. Masks take the learning
 * path through a temporary grey image.
 */
#include "SxPaletteQuantisation.h"

#include "core/SxGeometry.h"
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxOperationError.h"
#include "core/SxPixelOps.h"
#include "core/SxSmartPtr.h"

#include <libimagequant.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace SxQuantiseDetail
{
    // Given for the rows going in and for the palette coming out, so both are on the same scale;
    // changing one use alone would shift the written colours.
    constexpr double rowGamma = 0.45455;
    constexpr int defaultSpeed = 6;
    // One long side is enough: a 500 x 20 source is already learnt from a 250 x 250 reduction.
    constexpr int largestFullCopySide = 499;
    constexpr int reducedSide = 250;
    constexpr int fewestColours = 2;
    constexpr int mostColours = 256;

    std::function<void(int, int)>& copyObserver()
    {
        static std::function<void(int, int)> observer;
        return observer;
    }

    struct AttrDeleter { void operator()(liq_attr* a) const { liq_attr_destroy(a); } };
    struct ImageDeleter { void operator()(liq_image* i) const { liq_image_destroy(i); } };
    struct ResultDeleter { void operator()(liq_result* r) const { liq_result_destroy(r); } };
    struct HistogramDeleter { void operator()(liq_histogram* h) const { liq_histogram_destroy(h); } };
    using Attr = std::unique_ptr<liq_attr, AttrDeleter>;
    using Image = std::unique_ptr<liq_image, ImageDeleter>;
    using Result = std::unique_ptr<liq_result, ResultDeleter>;
    using Histogram = std::unique_ptr<liq_histogram, HistogramDeleter>;

    // The casts come before the shifts because a byte of 128 or more shifted by 24 would not fit
    // int. R 1, G 2, B 3 gives 0x030201ff.
    uint32_t packOpaque(uint8_t r, uint8_t g, uint8_t b) noexcept
    {
        return 0xffu | ((uint32_t) r << 8) | ((uint32_t) g << 16) | ((uint32_t) b << 24);
    }

    bool usable(const SxImageRgbaBytes& image) noexcept { return image.isValid(); }

    // The pixels in the quantiser's byte order R, G, B, A.
    struct RgbaPixels
    {
        explicit RgbaPixels(const SxImageRgbaBytes& image)
            : width(image.width), height(image.height), bytes((size_t) image.width * (size_t) image.height * 4)
        {
            const uint8_t* from = image.pixels;
            uint8_t* to = bytes.data();
            for (size_t i = 0, n = (size_t) width * (size_t) height; i < n; ++i, from += 4, to += 4)
            {
                to[0] = from[1];
                to[1] = from[2];
                to[2] = from[3];
                to[3] = from[0];
            }
        }

        int width, height;
        std::vector<uint8_t> bytes;
    };

    // Speed sets the histogram limit: at 6 it is 1179648 colours, rebuilt with
    // one more ignored low bit each time it overflows, starting from none.
    Attr makeAttributes(int maxColours, int speed)
    {
        Attr attr(liq_attr_create());
        if (attr == nullptr)
            return nullptr;
        // A minimum quality of 0 keeps the library from giving up when few colours describe the
        // image poorly. A refused setting yields null, and the unique_ptr frees the attributes.
        if (liq_set_max_colors(attr.get(), maxColours) != LIQ_OK || liq_set_speed(attr.get(), speed) != LIQ_OK
            || liq_set_quality(attr.get(), 0, 100) != LIQ_OK || liq_set_min_opacity(attr.get(), 255) != LIQ_OK)
            return nullptr;
        return attr;
    }

    // The library keeps a pointer to these bytes instead of copying them, so pixels must outlive
    // the returned image and stay unchanged. Callers declare it first, as locals are destroyed in
    // reverse order.
    Image makeImage(const liq_attr& attr, RgbaPixels& pixels)
    {
        return Image(liq_image_create_rgba(&attr, pixels.bytes.data(), pixels.width, pixels.height, rowGamma));
    }

    SxOwned<SxImageRgbaBytes> makePaletteSource(const SxImageRgbaBytes& source, SxRgbaResample reductionMode)
    {
        SxOwned<SxImageRgbaBytes> copy;
        if (source.width > largestFullCopySide || source.height > largestFullCopySide)
        {
            copy.reset(new SxImageRgbaBytes(reducedSide, reducedSide));
            if (copy->isValid())
                copy->drawScaled(source, SxRect(0.0f, 0.0f, (float) (source.width - 1), (float) (source.height - 1)),
                                 SxRect(0.0f, 0.0f, (float) (reducedSide - 1), (float) (reducedSide - 1)),
                                 reductionMode);
        }
        else
        {
            copy.reset(source.clone());
        }
        if (copy == nullptr || ! copy->isValid())
            return nullptr;
        if (copyObserver())
            copyObserver()(copy->width, copy->height);
        return copy;
    }

    // Quantises the palette source's histogram; null on any failure.
    Result learnPalette(const SxImageRgbaBytes& source, liq_attr& attr, SxRgbaResample reductionMode)
    {
        auto copy = makePaletteSource(source, reductionMode);
        if (copy == nullptr)
            return nullptr;
        RgbaPixels pixels(*copy);
        // pixels holds its own bytes by now, so the copy can go before the quantiser takes its
        // memory.
        copy.reset();
        Image image = makeImage(attr, pixels);
        Histogram histogram(liq_histogram_create(&attr));
        if (image == nullptr || histogram == nullptr
            || liq_histogram_add_image(histogram.get(), &attr, image.get()) != LIQ_OK)
            return nullptr;
        liq_result* result = nullptr;
        // The histogram separates learning from remapping: the result is not tied to this copy and
        // can be applied to the full-size image.
        if (liq_histogram_quantize(histogram.get(), &attr, &result) != LIQ_OK || result == nullptr)
            return nullptr;
        return Result(result);
    }

    // Keeps the library's order, because a remapped index n means entry n. The entry's own alpha
    // is dropped and becomes 255.
    SxPackedPalette paletteOf(liq_result& result)
    {
        SxPackedPalette palette;
        const liq_palette* colours = liq_get_palette(&result);
        if (colours == nullptr)
            return palette;
        for (unsigned int i = 0; i < colours->count; ++i)
            palette.push_back(packOpaque(colours->entries[i].r, colours->entries[i].g, colours->entries[i].b));
        return palette;
    }

    // The palette index of every pixel of the full-size image; empty on failure.
    std::vector<uint8_t> remapIndices(const SxImageRgbaBytes& image, liq_attr& attr, liq_result& result, bool dither)
    {
        RgbaPixels pixels(image);
        Image liqImage = makeImage(attr, pixels);
        // One byte per pixel is enough, since at most 256 colours are requested.
        std::vector<uint8_t> indices(pixels.bytes.size() / 4);
        if (liqImage == nullptr || liq_set_dithering_level(&result, dither ? 1.0f : 0.0f) != LIQ_OK
            || liq_set_output_gamma(&result, rowGamma) != LIQ_OK
            || liq_write_remapped_image(&result, liqImage.get(), indices.data(), indices.size()) != LIQ_OK)
            return {};
        return indices;
    }

    // A larger index image is accepted; writeBack then fills its first image.height rows,
    // image.width bytes in each.
    bool indexImageFits(const SxImageAlphaByte& indexImage, const SxImageRgbaBytes& image) noexcept
    {
        return indexImage.isValid() && indexImage.width >= image.width && indexImage.height >= image.height;
    }

    // R, G, B of each pixel become its palette colour; alpha stays.
    void writeBack(SxImageRgbaBytes& image, const std::vector<uint8_t>& indices, const SxPackedPalette& colours,
                   SxImageAlphaByte* indexImage)
    {
        const bool storeIndices = indexImage != nullptr && indexImageFits(*indexImage, image);
        for (int y = 0; y < image.height; ++y)
        {
            uint8_t* pixel = image.getRow(y);
            const uint8_t* index = indices.data() + (size_t) y * (size_t) image.width;
            for (int x = 0; x < image.width; ++x, pixel += 4)
            {
                // An index past the palette falls on the last entry, 20 on 15 for 16 colours.
                // colours must not be empty, as size() - 1 would wrap round; callers check this.
                const uint32_t colour = colours[std::min<size_t>(index[x], colours.size() - 1)];
                pixel[1] = (uint8_t) (colour >> 8);
                pixel[2] = (uint8_t) (colour >> 16);
                pixel[3] = (uint8_t) (colour >> 24);
            }
            if (storeIndices)
                std::copy(index, index + image.width, indexImage->getRowPointer(y));
        }
    }

    SxPackedPalette quantizeFrom(SxImageRgbaBytes& image, int maxColours, bool dither,
                                 const SxImageRgbaBytes& paletteSource, SxImageAlphaByte* indexImage)
    {
        if (! usable(image) || ! usable(paletteSource))
            return {};
        // 1 becomes 2 and 1000 becomes 256, the range liq_set_max_colors accepts.
        Attr attr = makeAttributes(std::clamp(maxColours, fewestColours, mostColours), defaultSpeed);
        if (attr == nullptr)
            return {};
        Result result = learnPalette(paletteSource, *attr, SxRgbaResample::bilinear);
        if (result == nullptr)
            return {};
        const std::vector<uint8_t> indices = remapIndices(image, *attr, *result, dither);
        // Read after the remapping, because the library may still refine the palette while it
        // remaps; read earlier, it could differ from the colours the indices refer to.
        const SxPackedPalette palette = paletteOf(*result);
        if (indices.empty() || palette.empty())
            return {};
        // First write to the image. image and paletteSource may be one object, so nothing may be
        // written before learning and remapping are done.
        writeBack(image, indices, palette, indexImage);
        return palette;
    }

    // Squared, so good only for comparing; the largest value, 3 * 255 * 255 = 195075, fits easily
    // in int. The low byte is left out.
    int colourDistance(uint32_t a, uint32_t b) noexcept
    {
        int sum = 0;
        for (int shift = 8; shift <= 24; shift += 8)
        {
            const int d = (int) ((a >> shift) & 0xff) - (int) ((b >> shift) & 0xff);
            sum += d * d;
        }
        return sum;
    }

    // The given colour nearest to each entry the quantiser reports, so that
    // exactly the given colours are written whatever its rounding.
    SxPackedPalette matchToGiven(const SxPackedPalette& reported, const SxPackedPalette& given)
    {
        SxPackedPalette matched;
        for (uint32_t colour : reported)
        {
            // given must have an entry. Strictly nearer is required, so the earlier of two equally
            // near colours wins.
            uint32_t best = given.front();
            for (uint32_t candidate : given)
                if (colourDistance(candidate, colour) < colourDistance(best, colour))
                    best = candidate;
            // One output per reported entry, in the same order, so the remapped indices still
            // apply; two entries may end up with the same given colour.
            matched.push_back(best);
        }
        return matched;
    }

    int channelSum(uint32_t colour) noexcept
    {
        return (int) ((colour >> 8) & 0xff) + (int) ((colour >> 16) & 0xff) + (int) ((colour >> 24) & 0xff);
    }

    void sortBySum(SxPackedPalette& palette) noexcept
    {
        // Written as i + 1 < size() because i < size() - 1 would wrap for an empty palette. With
        // at most 256 entries the double loop makes no more than 32640 comparisons.
        for (size_t i = 0; i + 1 < palette.size(); ++i)
            for (size_t k = i + 1; k < palette.size(); ++k)
                if (channelSum(palette[k]) < channelSum(palette[i]))
                    std::swap(palette[i], palette[k]);
    }

    SxPackedPalette extractFrom(const SxImageRgbaBytes& image, int maxColours, bool sortByBrightness, int speed)
    {
        if (! usable(image))
            return {};
        // Speed 0 becomes 1 and 25 becomes 10, so an out-of-range request still gives a palette
        // instead of a refused setting.
        Attr attr = makeAttributes(std::clamp(maxColours, fewestColours, mostColours), std::clamp(speed, 1, 10));
        if (attr == nullptr)
            return {};
        Result result = learnPalette(image, *attr, SxRgbaResample::nearest);
        if (result == nullptr)
            return {};
        SxPackedPalette palette = paletteOf(*result);
        if (sortByBrightness)
            sortBySum(palette);
        return palette;
    }

    // The given colours become the quantiser's palette as fixed colours that
    // fill every slot.
    void remapOntoGiven(SxImageRgbaBytes& image, const SxPackedPalette& given, bool dither)
    {
        // The library wants at least two colours, so a single given colour asks for two;
        // matchToGiven then maps whatever is reported to that one. given must hold at most 256
        // entries.
        Attr attr = makeAttributes(std::max((int) given.size(), fewestColours), defaultSpeed);
        if (attr == nullptr)
            return;
        RgbaPixels pixels(image);
        Image liqImage = makeImage(*attr, pixels);
        if (liqImage == nullptr)
            return;
        for (uint32_t colour : given)
        {
            const liq_color fixed { (unsigned char) (colour >> 8), (unsigned char) (colour >> 16),
                                    (unsigned char) (colour >> 24), (unsigned char) colour };
            // Fixed colours must be in place before liq_image_quantize. One refusal ends the remap
            // with the image untouched.
            if (liq_image_add_fixed_color(liqImage.get(), fixed) != LIQ_OK)
                return;
        }
        liq_result* raw = nullptr;
        if (liq_image_quantize(liqImage.get(), attr.get(), &raw) != LIQ_OK || raw == nullptr)
            return;
        Result result(raw);
        std::vector<uint8_t> indices(pixels.bytes.size() / 4);
        if (liq_set_dithering_level(result.get(), dither ? 1.0f : 0.0f) != LIQ_OK
            || liq_set_output_gamma(result.get(), rowGamma) != LIQ_OK
            || liq_write_remapped_image(result.get(), liqImage.get(), indices.data(), indices.size()) != LIQ_OK)
            return;
        const SxPackedPalette reported = paletteOf(*result);
        // No index image here: the indices count in the reported order, not in that of the given
        // colours.
        if (! reported.empty())
            writeBack(image, indices, matchToGiven(reported, given), nullptr);
    }
}

SxPackedPalette quantizeToPalette(SxImageRgbaBytes& image, int maxColours, bool dither, SxImageAlphaByte* indexImage)
{
    return SxQuantiseDetail::quantizeFrom(image, maxColours, dither, image, indexImage);
}

SxPackedPalette quantizeToPaletteOf(SxImageRgbaBytes& image, int maxColours, bool dither,
                                    const SxImageRgbaBytes& paletteSource)
{
    return SxQuantiseDetail::quantizeFrom(image, maxColours, dither, paletteSource, nullptr);
}

bool quantizeMaskToPalette(SxImageAlphaByte& mask, int count, bool dither)
{
    if (! mask.isValid())
        return sxRefuse("mask posterising refused: the mask has no pixels");
    // Quantising a separate grey image keeps the mask intact until a palette is certain.
    SxOwned<SxImageRgbaBytes> grey(new SxImageRgbaBytes(mask.width, mask.height));
    if (! grey->isValid())
    {
        noteImageAllocationFailure(mask.width, mask.height);
        return false;
    }
    setGreyFromAlpha(*grey, mask);
    if (quantizeToPalette(*grey, count, dither).empty())
        return sxRefuse("mask posterising refused: no palette of " + juce::String(count) + " colours could be made");
    for (int y = 0; y < mask.height; ++y)
    {
        const uint8_t* pixel = grey->getRow(y);
        uint8_t* out = mask.getRowPointer(y);
        // The sum reaches 765 and so needs int; 10, 10 and 11 give 31 / 3 = 10.
        for (int x = 0; x < mask.width; ++x, pixel += 4)
            out[x] = (uint8_t) (((int) pixel[1] + pixel[2] + pixel[3]) / 3);
    }
    return true;
}

SxPackedPalette extractPalette(const SxImageRgbaBytes& image, int maxColours, bool sortByBrightness, int speed)
{
    return SxQuantiseDetail::extractFrom(image, maxColours, sortByBrightness, speed);
}

void remapToPalette(SxImageRgbaBytes& image, const SxPackedPalette& palette, bool dither)
{
    if (! image.isValid() || palette.empty())
        return;
    // Cut before remapping, because makeAttributes would fail for more than 256 colours. Comparing
    // as size_t also comes before remapOntoGiven narrows the size to int.
    const size_t used = std::min<size_t>(palette.size(), SxQuantiseDetail::mostColours);
    SxQuantiseDetail::remapOntoGiven(image, SxPackedPalette(palette.begin(), palette.begin() + (std::ptrdiff_t) used),
                                     dither);
}

void setPaletteSourceCopyObserver(std::function<void(int width, int height)> observer)
{
    // Replaces the previous observer and stays in force until the next call.
    SxQuantiseDetail::copyObserver() = std::move(observer);
}
