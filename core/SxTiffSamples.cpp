/*
 * Sorts a TIFF by its tags into one of three roads and carries out the scanline road itself. Both
 * public functions begin with readLayout, so the choice and the later read work from the same tag
 * values. A read then makes three passes over the caller's raster: raw samples are spread into
 * each pixel's four bytes, those bytes are turned in place into A, R, G, B, and whole pixels are
 * mirrored for the orientation tag. The middle pass overwrites its own input, so it must run
 * exactly once, after every plane has been read.
 */
#include "SxTiffSamples.h"

#include "SxImageFileFormat.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
    // The initial values stand wherever a tag lookup finds nothing, because libtiff leaves the
    // output variable untouched then.
    struct SampleLayout
    {
        uint16_t bits = 1;
        uint16_t samples = 1;
        uint16_t photometric = PHOTOMETRIC_MINISBLACK;
        uint16_t sampleFormat = SAMPLEFORMAT_UINT;
        uint16_t compression = COMPRESSION_NONE;
        uint16_t planar = PLANARCONFIG_CONTIG;
        uint16_t inkSet = INKSET_CMYK;
        uint16_t orientation = ORIENTATION_TOPLEFT;
        uint16_t extraSample = EXTRASAMPLE_UNSPECIFIED; // of the first extra sample, when there is one
        bool hasExtraSample = false;
        bool tiled = false;
    };

    SampleLayout readLayout(TIFF* tiff)
    {
        SampleLayout layout;
        TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &layout.bits);
        TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &layout.samples);
        TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &layout.sampleFormat);
        TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &layout.compression);
        TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &layout.planar);
        TIFFGetFieldDefaulted(tiff, TIFFTAG_INKSET, &layout.inkSet);
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &layout.orientation);
        // The photometric tag has no default in libtiff, so a missing one is derived from the
        // sample count: 3 or more samples are taken as RGB, 1 or 2 as grey with black at zero.
        if (TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &layout.photometric) != 1)
            layout.photometric = layout.samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;

        uint16_t extraCount = 0;
        uint16_t* extra = nullptr;
        // The array behind extra belongs to libtiff and must not be freed. Its first entry is
        // copied out, so the layout holds no pointer into the TIFF handle.
        if (TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extra) == 1 && extraCount > 0
            && extra != nullptr)
        {
            layout.hasExtraSample = true;
            layout.extraSample = extra[0];
        }
        layout.tiled = TIFFIsTiled(tiff) != 0;
        return layout;
    }

    // Colour samples a pixel needs under its photometric; 0 for the colour
    // models read only by the RGBA reader, if at all.
    int colourSamplesOf(const SampleLayout& layout)
    {
        switch (layout.photometric)
        {
            case PHOTOMETRIC_MINISBLACK:
            case PHOTOMETRIC_MINISWHITE: return 1;
            case PHOTOMETRIC_RGB: return 3;
            // Separated images count as four inks only with the CMYK ink set; other ink sets give
            // 0 and are refused later at the depths read here.
            case PHOTOMETRIC_SEPARATED: return layout.inkSet == INKSET_CMYK ? 4 : 0;
            default: return 0;
        }
    }

    // Alpha travels in the raster's fourth byte, so CMYK keeps none.
    bool hasAlphaSample(const SampleLayout& layout)
    {
        // Alpha must be declared by the extra-samples tag. RGB with four samples and an
        // unspecified fourth is treated as opaque, and that fourth sample is skipped.
        const int colours = colourSamplesOf(layout);
        return colours < 4 && layout.samples > colours && layout.hasExtraSample
               && (layout.extraSample == EXTRASAMPLE_ASSOCALPHA || layout.extraSample == EXTRASAMPLE_UNASSALPHA);
    }

    // Depths handed to the RGBA reader. 16-bit grey and RGB belong to it, but 16-bit separated
    // images do not and go on to the tests for the scanline road.
    bool isRgbaReaderDepth(const SampleLayout& layout)
    {
        switch (layout.bits)
        {
            case 1: case 2: case 4: case 8: return true;
            case 16: return layout.photometric != PHOTOMETRIC_SEPARATED;
            default: return false;
        }
    }

    bool isJpegCompression(uint16_t compression)
    {
        return compression == COMPRESSION_JPEG || compression == COMPRESSION_OJPEG;
    }

    // 8-bit grey or RGB without extra samples in strips: read a row at a
    // time straight into the raster. The RGBA reader would first decode a
    // whole strip (for a one-strip photo, all of it: 72 MB at 24 MP) into a
    // buffer of its own and then repack every pixel. Black-and-white pages
    // stay with the RGBA reader, which expands their bits faster.
    bool isPlainScanlineLayout(const SampleLayout& layout)
    {
        // Untyped samples are read as unsigned integers.
        const bool plainSamples = layout.sampleFormat == SAMPLEFORMAT_UINT || layout.sampleFormat == SAMPLEFORMAT_VOID;
        const bool greyOrRgb = layout.photometric == PHOTOMETRIC_MINISBLACK
                               || layout.photometric == PHOTOMETRIC_MINISWHITE
                               || layout.photometric == PHOTOMETRIC_RGB;
        // The sample count must match exactly: 8-bit RGB with alpha has 4 samples against 3
        // colours, so it fails here and goes to the RGBA reader. So do 8-bit tiled, planar and
        // JPEG files.
        return layout.bits == 8 && plainSamples && greyOrRgb && ! layout.tiled
               && layout.planar == PLANARCONFIG_CONTIG && layout.samples == colourSamplesOf(layout)
               && ! isJpegCompression(layout.compression);
    }

    // 8 is absent because chooseTiffSampleRoad has settled that depth before asking. 16 gets this
    // far only for separated images.
    bool isOwnSampleDepth(uint16_t bits)
    {
        return bits == 10 || bits == 12 || bits == 14 || bits == 16 || bits == 32;
    }

    // Completes the phrase "samples in ..." of a refusal. It is asked only about models without a
    // colour count, so a separated image that arrives here has an ink set other than CMYK.
    juce::String colourModelName(uint16_t photometric)
    {
        switch (photometric)
        {
            case PHOTOMETRIC_PALETTE: return "palette colours";
            case PHOTOMETRIC_YCBCR: return "YCbCr colours";
            case PHOTOMETRIC_SEPARATED: return "inks other than CMYK";
            case PHOTOMETRIC_CIELAB:
            case PHOTOMETRIC_ICCLAB:
            case PHOTOMETRIC_ITULAB: return "Lab colours";
            case PHOTOMETRIC_LOGL:
            case PHOTOMETRIC_LOGLUV: return "LogLuv colours";
            default: return "colour model " + juce::String(photometric);
        }
    }

    juce::String samplesPhrase(const SampleLayout& layout)
    {
        return juce::String(layout.bits) + "-bit";
    }

    // index counts samples from the start of the row, not pixels. 16- and 32-bit samples are
    // already in the machine's byte order when libtiff returns a scanline, so they are copied as
    // they are; memcpy avoids any need for alignment.
    uint32_t readSample(const uint8_t* row, size_t index, int bits) noexcept
    {
        if (bits == 16)
        {
            uint16_t value;
            std::memcpy(&value, row + index * 2, 2);
            return value;
        }
        if (bits == 32)
        {
            uint32_t value;
            std::memcpy(&value, row + index * 4, 4);
            return value;
        }

        // Packed first bit highest, as libtiff hands over samples narrower
        // than 16 bits.
        uint32_t value = 0;
        // With 12 bits, sample 1 starts at bit 12, the low half of byte 1, and runs through byte
        // 2: the bytes AB CD EF give ABC and DEF.
        size_t bit = index * (size_t) bits;
        for (int b = 0; b < bits; ++b, ++bit)
            value = (value << 1) | ((row[bit / 8] >> (7 - bit % 8)) & 1u);
        return value;
    }

    // Scales the full range of the depth onto 0..255, rounded to nearest. At 10 bits, 512 becomes
    // (512 * 255 + 511) / 1023 = 128, and 1023 becomes 255. The arithmetic is 64-bit because at 32
    // bits both the shift and the product would overflow a 32-bit type.
    uint8_t toEightBits(uint32_t value, int bits) noexcept
    {
        const uint64_t maximum = (uint64_t(1) << bits) - 1;
        return (uint8_t) (((uint64_t) value * 255 + maximum / 2) / maximum);
    }

    // Sample `sample` of every pixel in a row of `stride` samples a pixel,
    // into byte `slot` of the raster's pixels.
    void spreadRow(uint8_t* target, const uint8_t* row, int width, int stride, int sample, int slot, int bits) noexcept
    {
        // At 8 bits the scaling would return each value unchanged, so the samples are copied
        // directly.
        if (bits == 8)
        {
            for (int x = 0; x < width; ++x)
                target[(size_t) x * 4 + (size_t) slot] = row[(size_t) x * (size_t) stride + (size_t) sample];
            return;
        }
        for (int x = 0; x < width; ++x)
            target[(size_t) x * 4 + (size_t) slot]
                = toEightBits(readSample(row, (size_t) x * (size_t) stride + (size_t) sample, bits), bits);
    }

    // Each pixel's first samples, eight bits each, into its four bytes.
    bool readSampleBytes(SxImageRgbaBytes& image, TIFF* tiff, const SampleLayout& layout, int used)
    {
        // One buffer serves every row. In a planar file a scanline holds one plane's samples,
        // otherwise all samples of the row's pixels. libtiff reports size 0 on failure, which ends
        // the read here.
        std::vector<uint8_t> row((size_t) TIFFScanlineSize64(tiff));
        if (row.empty())
            return false;

        const bool separate = layout.planar == PLANARCONFIG_SEPARATE;
        const int planes = separate ? used : 1;
        // Planes form the outer loop so that each plane's rows are read in ascending order.
        // Compressed strips decode forwards only, and switching planes on every row would make
        // libtiff start strips over again and again. Interleaved files make a single pass.
        for (int plane = 0; plane < planes; ++plane)
            for (int y = 0; y < image.height; ++y)
            {
                // A failure part way leaves the rows already spread in the raster, so the image is
                // unusable after false.
                if (TIFFReadScanline(tiff, row.data(), (uint32_t) y, (uint16_t) plane) != 1)
                    return false;
                uint8_t* target = image.getRow(y);
                // A planar row carries one sample a pixel (stride 1) that goes to the byte
                // numbered like its plane. An interleaved row is walked once for each used sample,
                // stepping over any samples beyond those.
                if (separate)
                    spreadRow(target, row.data(), image.width, 1, 0, plane, layout.bits);
                else
                    for (int s = 0; s < used; ++s)
                        spreadRow(target, row.data(), image.width, layout.samples, s, s, layout.bits);
            }
        return true;
    }

    // Undoes the multiplication by alpha: colour 64 at alpha 128 gives 64 * 255 / 128 = 127. Zero
    // alpha yields 0 instead of dividing by it, and a colour larger than its alpha is held at 255.
    uint8_t unpremultiplied(uint8_t colour, uint8_t alpha) noexcept
    {
        return alpha == 0 ? 0 : (uint8_t) std::min(255, colour * 255 / alpha);
    }

    // In place: the pixel's samples (grey, RGB or CMYK, then alpha) become
    // A, R, G, B with straight alpha; CMYK as libtiff's RGBA reader turns it.
    void convertPixels(SxImageRgbaBytes& image, const SampleLayout& layout)
    {
        // The layout must be the one the samples were read with, since it tells which of the four
        // bytes were filled. Bytes beyond the colours and alpha were not written and are not
        // looked at.
        const int colours = colourSamplesOf(layout);
        const bool alpha = hasAlphaSample(layout);
        const bool premultiplied = alpha && layout.extraSample == EXTRASAMPLE_ASSOCALPHA;

        for (int y = 0; y < image.height; ++y)
        {
            uint8_t* p = image.getRow(y);
            for (int x = 0; x < image.width; ++x, p += 4)
            {
                // All four results are gathered in locals before anything is stored, because alpha
                // goes into byte 0, where the first colour sample still lies.
                uint8_t a = alpha ? p[colours] : 255, r, g, b;
                if (colours == 4)
                {
                    // k is the light the black ink lets through, and each ink then takes its
                    // share: K 55 and C 55 give 200 * 200 / 255 = 156 for red. Without black ink,
                    // full magenta and yellow leave pure red.
                    const int k = 255 - p[3];
                    r = (uint8_t) (k * (255 - p[0]) / 255);
                    g = (uint8_t) (k * (255 - p[1]) / 255);
                    b = (uint8_t) (k * (255 - p[2]) / 255);
                    a = 255;
                }
                else if (colours == 3)
                {
                    r = p[0]; g = p[1]; b = p[2];
                }
                else
                    r = g = b = layout.photometric == PHOTOMETRIC_MINISWHITE ? (uint8_t) (255 - p[0]) : p[0];

                // Runs after the grey inversion, so it works on the final colour values.
                if (premultiplied)
                {
                    r = unpremultiplied(r, a); g = unpremultiplied(g, a); b = unpremultiplied(b, a);
                }
                p[0] = a; p[1] = r; p[2] = g; p[3] = b;
            }
        }
    }

    // Swaps rows from both ends towards the middle through one spare row. With 5 rows, 0 and 4
    // then 1 and 3 change places and row 2 stays; an image of one row is left alone.
    void flipRows(SxImageRgbaBytes& image)
    {
        const size_t rowBytes = (size_t) image.width * 4;
        std::vector<uint8_t> swap(rowBytes);
        for (int top = 0, bottom = image.height - 1; top < bottom; ++top, --bottom)
        {
            std::memcpy(swap.data(), image.getRow(top), rowBytes);
            std::memcpy(image.getRow(top), image.getRow(bottom), rowBytes);
            std::memcpy(image.getRow(bottom), swap.data(), rowBytes);
        }
    }

    void flipColumns(SxImageRgbaBytes& image)
    {
        for (int y = 0; y < image.height; ++y)
        {
            // Pixels are reversed as whole 32-bit units, which keeps the A, R, G, B order inside
            // each one.
            auto* row = reinterpret_cast<uint32_t*>(image.getRow(y));
            std::reverse(row, row + image.width);
        }
    }

    // As libtiff's RGBA reader places the pixels: the mirrorings of 2-4, and
    // 5-8 taken as 1-4.
    void placeAsRgbaReader(SxImageRgbaBytes& image, uint16_t orientation)
    {
        // Orientation 7 becomes 3 and is mirrored both ways, 6 becomes 2 and is mirrored left to
        // right. Rows and columns are not exchanged for 5-8, so the raster keeps its width and
        // height. Values outside 1-8 match no case and leave the pixels where they are.
        const int mirroring = orientation > ORIENTATION_BOTLEFT && orientation <= ORIENTATION_LEFTBOT
                                  ? orientation - 4 : orientation;
        if (mirroring == ORIENTATION_TOPRIGHT || mirroring == ORIENTATION_BOTRIGHT)
            flipColumns(image);
        if (mirroring == ORIENTATION_BOTRIGHT || mirroring == ORIENTATION_BOTLEFT)
            flipRows(image);
    }
}

SxTiffSampleRoad chooseTiffSampleRoad(TIFF* tiff, juce::String& reason)
{
    const auto layout = readLayout(tiff);
    const auto depth = samplesPhrase(layout);

    // The order of the tests matters. Floating point is refused at any depth before a reader can
    // be picked. The signed, colour model, sample count and tile tests come after the RGBA
    // reader's depths, so they apply only to what is left: a tiled 8-bit file goes to the RGBA
    // reader, while a tiled 12-bit one is refused because scanlines cannot be read from tiles.
    if (layout.sampleFormat == SAMPLEFORMAT_IEEEFP || layout.sampleFormat == SAMPLEFORMAT_COMPLEXIEEEFP)
        reason = "TIFF images with " + depth + " floating-point samples are not supported.";
    else if (isJpegCompression(layout.compression) && layout.bits != 8)
        reason = "TIFF images with " + depth + " samples in JPEG compression are not supported.";
    else if (isPlainScanlineLayout(layout))
        return SxTiffSampleRoad::ownSamples;
    else if (isRgbaReaderDepth(layout))
        return SxTiffSampleRoad::rgbaReader;
    else if (! isOwnSampleDepth(layout.bits))
        reason = "TIFF images with " + depth + " samples are not supported.";
    else if (layout.sampleFormat == SAMPLEFORMAT_INT || layout.sampleFormat == SAMPLEFORMAT_COMPLEXINT)
        reason = "TIFF images with " + depth + " signed samples are not supported.";
    else if (colourSamplesOf(layout) == 0)
        reason = "TIFF images with " + depth + " samples in " + colourModelName(layout.photometric)
                 + " are not supported.";
    else if (layout.samples < colourSamplesOf(layout))
        reason = describeDamagedImage("TIFF");
    else if (layout.tiled)
        reason = "Tiled TIFF images with " + depth + " samples are not supported.";
    else
        return SxTiffSampleRoad::ownSamples;
    // Only the branches that filled reason get here; the other two roads leave the caller's string
    // as it was.
    return SxTiffSampleRoad::unsupported;
}

bool readTiffSamples(SxImageRgbaBytes& image, TIFF* tiff)
{
    const auto layout = readLayout(tiff);
    // The number of bytes to fill in each pixel: 1 for grey, 3 for RGB, 4 for CMYK, and one more
    // for alpha with grey or RGB. 12-bit RGB with alpha uses 3 + 1 = 4.
    const int used = std::min(4, colourSamplesOf(layout) + (hasAlphaSample(layout) ? 1 : 0));
    if (used == 0 || ! readSampleBytes(image, tiff, layout, used))
        return false;
    convertPixels(image, layout);
    placeAsRgbaReader(image, layout.orientation);
    return true;
}
