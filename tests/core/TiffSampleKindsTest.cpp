/*
 * Writes small TIFF files with libtiff, in some cases edits their bytes afterwards, and loads them
 * through loadTiffImageFile to check either the pixels or the exact words of the refusal. For the
 * sample layouts, the writer and the checker both start from the same fractions, so the expected
 * picture never depends on reading the file back. A garbled fax page has no picture known
 * beforehand, so there libtiff's own tolerant reading is the yardstick. Files go into a folder
 * made for each test, and a file is patched only after libtiff has closed it.
 */
#include "ImageTestFixtures.h"

#include "core/SxImageFileLoader.h"

#include <gtest/gtest.h>

#include <tiffio.h>

#include <cmath>
#include <memory>

using namespace ImageFixtures;

namespace
{
    using Raster = std::unique_ptr<SxImageRgbaBytes>;

    constexpr int width = 16, height = 6;

    // A TIFF as some other program writes it: the sample layout and the
    // compression, every sample a fraction of its maximum.
    struct TiffKind
    {
        uint16_t bitsPerSample = 8;
        uint16_t samplesPerPixel = 1;
        uint16_t photometric = PHOTOMETRIC_MINISBLACK;
        uint16_t sampleFormat = SAMPLEFORMAT_UINT;
        uint16_t compression = COMPRESSION_NONE;
        uint16_t planar = PLANARCONFIG_CONTIG;
        uint16_t orientation = ORIENTATION_TOPLEFT;
        // With six rows this makes three strips; cases that need the whole picture in one strip
        // set it to height.
        uint16_t rowsPerStrip = 2;
        // Rewritten in the file after libtiff wrote it (a codec libtiff would
        // not write with these samples); 0: none.
        uint16_t patchedCompression = 0;
    };

    // Sample s of pixel (x, y) as a fraction: the first ramps left to right,
    // the second top to bottom, the third stays at a half, the fourth (black
    // ink, or alpha) at nothing.
    double fractionOf(int x, int y, int s)
    {
        switch (s)
        {
            // Both ramps run exactly from 0 to 1, so the smallest and the largest sample value
            // occur in the file and an error of scale shows at the edges.
            case 0: return x / (double) (width - 1);
            case 1: return y / (double) (height - 1);
            case 2: return 0.5;
            default: return 0.0;
        }
    }

    // Bits packed first bit highest, each row starting on a byte.
    void putSample(std::vector<uint8_t>& row, size_t index, int bits, uint32_t value)
    {
        // libtiff takes 16-bit samples, and the 32-bit ones below, in the machine's own byte
        // order, so they are stored whole rather than bit by bit. The index counts samples, not
        // pixels.
        if (bits == 16)
        {
            reinterpret_cast<uint16_t*>(row.data())[index] = (uint16_t) value;
            return;
        }
        if (bits == 32)
        {
            reinterpret_cast<uint32_t*>(row.data())[index] = value;
            return;
        }
        // Only sets bits and never clears them, so the row must start as zeros. For 12-bit
        // samples, index 1 begins at bit 12, which is byte 1 with the mask 0x80 >> 4 = 0x08.
        for (int b = 0; b < bits; ++b)
        {
            const size_t bit = index * (size_t) bits + (size_t) b;
            if ((value >> (bits - 1 - b)) & 1)
                row[bit / 8] |= (uint8_t) (0x80 >> (bit % 8));
        }
    }

    // Black ink on a page: the left half of even lines, the right half of
    // odd ones, so that every coded line differs from the one above.
    bool isInk(int x, int y) { return (x < width / 2) == (y % 2 == 0); }

    uint32_t sampleValue(const TiffKind& kind, int x, int y, int s)
    {
        // Ink is stored as 1, which matches the photometric value the fax cases use, where zero is
        // white.
        if (kind.bitsPerSample == 1)
            return isInk(x, y) ? 1 : 0;
        // Scaled to the largest value the bits hold: for 12 bits that is 4095, so the half becomes
        // 2047.5 and rounds to 2048.
        const double maximum = std::ldexp(1.0, kind.bitsPerSample) - 1.0;
        return (uint32_t) std::lround(fractionOf(x, y, s) * maximum);
    }

    void patchCompression(const juce::File& file, uint16_t compression)
    {
        auto bytes = readFile(file);
        ASSERT_GE(bytes.size(), 8u);
        // The bytes below are put together low byte first. A file in the other byte order begins
        // with M, and the patch stops here rather than write to the wrong place.
        ASSERT_EQ(bytes[0], 'I');
        // Bytes 4 to 7 of the header give the offset of the directory, which opens with a two-byte
        // count of its entries.
        const size_t ifd = bytes[4] | (bytes[5] << 8) | (bytes[6] << 16) | ((size_t) bytes[7] << 24);
        const int count = bytes[ifd] | (bytes[ifd + 1] << 8);
        for (int i = 0; i < count; ++i)
        {
            // An entry is 12 bytes: two for the tag, two for the type, four for the number of
            // values, and from byte 8 the value itself if it fits in four bytes. The compression
            // is a single 16-bit value, so it can be overwritten on the spot.
            const size_t entry = ifd + 2 + (size_t) i * 12;
            if ((bytes[entry] | (bytes[entry + 1] << 8)) == TIFFTAG_COMPRESSION)
            {
                bytes[entry + 8] = (uint8_t) compression;
                bytes[entry + 9] = (uint8_t) (compression >> 8);
            }
        }
        ASSERT_TRUE(writeFile(file, bytes));
    }

    void writeKind(const juce::File& file, const TiffKind& kind)
    {
        TIFF* tiff = TIFFOpen(file.getFullPathName().toRawUTF8(), "w");
        ASSERT_NE(tiff, nullptr);
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, (uint32_t) width);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, (uint32_t) height);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, kind.bitsPerSample);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, kind.samplesPerPixel);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, kind.photometric);
        TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, kind.sampleFormat);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, kind.planar);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, kind.compression);
        TIFFSetField(tiff, TIFFTAG_ORIENTATION, kind.orientation);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, (uint32_t) kind.rowsPerStrip);
        if (kind.photometric == PHOTOMETRIC_SEPARATED)
            TIFFSetField(tiff, TIFFTAG_INKSET, INKSET_CMYK);
        // With planes apart, each sample has rows of its own and is written in a separate pass.
        // 16-bit CMYK is thus either one pass with rows of 16 * 4 * 2 = 128 bytes or four passes
        // with rows of 32.
        const bool separate = kind.planar == PLANARCONFIG_SEPARATE;
        const int planes = separate ? kind.samplesPerPixel : 1;
        const int perRow = separate ? 1 : kind.samplesPerPixel;
        // Asked for only once the tags are set, because libtiff works out the row size from them.
        const auto rowBytes = (size_t) TIFFScanlineSize64(tiff);

        for (int plane = 0; plane < planes; ++plane)
            for (int y = 0; y < height; ++y)
            {
                // Zeroed for putSample, which relies on it.
                std::vector<uint8_t> row(rowBytes + 8, 0);
                for (int x = 0; x < width; ++x)
                    for (int s = 0; s < perRow; ++s)
                    {
                        const float value = (float) fractionOf(x, y, separate ? plane : s);
                        const size_t index = (size_t) x * (size_t) perRow + (size_t) s;
                        // Floating-point samples store the fraction itself, with no scaling to an
                        // integer maximum.
                        if (kind.sampleFormat == SAMPLEFORMAT_IEEEFP)
                            reinterpret_cast<float*>(row.data())[index] = value;
                        else
                            putSample(row, index, kind.bitsPerSample, sampleValue(kind, x, y, separate ? plane : s));
                    }
                // Rows are handed over from the top down within each plane, because a compressed
                // strip can only be written forwards.
                ASSERT_EQ(TIFFWriteScanline(tiff, row.data(), (uint32_t) y, (uint16_t) plane), 1);
            }
        TIFFClose(tiff);
        // Has to wait for TIFFClose, which writes out the directory that the patch edits.
        if (kind.patchedCompression != 0)
            patchCompression(file, kind.patchedCompression);
    }

    // A half gives 127.5, which rounds to 128.
    uint8_t eightBit(double fraction) { return (uint8_t) std::lround(fraction * 255.0); }

    // The straight R, G, B the picture has at (x, y), as stored top-left first.
    void expectedColour(const TiffKind& kind, int x, int y, uint8_t* rgb)
    {
        // Ink is black whatever the photometric value, since the one-bit cases all store it as 1
        // with zero as white.
        if (kind.bitsPerSample == 1)
        {
            rgb[0] = rgb[1] = rgb[2] = isInk(x, y) ? 0 : 255;
            return;
        }
        const auto grey = eightBit(fractionOf(x, y, 0));
        switch (kind.photometric)
        {
            // Zero means white here, so the ramp runs the other way: a stored fraction of 0 is
            // expected as 255.
            case PHOTOMETRIC_MINISWHITE: rgb[0] = rgb[1] = rgb[2] = (uint8_t) (255 - grey); return;
            case PHOTOMETRIC_RGB:
                for (int s = 0; s < 3; ++s)
                    rgb[s] = eightBit(fractionOf(x, y, s));
                return;
            case PHOTOMETRIC_SEPARATED: // no black ink
                // The fourth sample is zero throughout, so each colour is 255 less its ink. At x =
                // 0 there is no cyan and red is 255; the half of yellow gives 255 - 128 = 127.
                for (int s = 0; s < 3; ++s)
                    rgb[s] = (uint8_t) (255 - eightBit(fractionOf(x, y, s)));
                return;
            default: rgb[0] = rgb[1] = rgb[2] = grey; return;
        }
    }

    // Answers an empty string when the whole picture matches. Otherwise it gives the place, the
    // bytes found and the colour expected, so that comparing it with "" prints a useful failure.
    std::string firstWrongPixel(const TiffKind& kind, const SxImageRgbaBytes& image)
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                uint8_t expected[3] {};
                // The file keeps its pixels as stored and the orientation tag says how to turn
                // them, while the loaded image must be upright. In a mirrored file, the pixel
                // shown at x = 0 is therefore the one stored at x = 15. Bottom right needs both
                // flips.
                const bool mirrored = kind.orientation == ORIENTATION_TOPRIGHT || kind.orientation == ORIENTATION_BOTRIGHT;
                const bool upsideDown = kind.orientation == ORIENTATION_BOTRIGHT || kind.orientation == ORIENTATION_BOTLEFT;
                expectedColour(kind, mirrored ? width - 1 - x : x, upsideDown ? height - 1 - y : y, expected);
                // Four bytes to a pixel with alpha first, then red, green and blue, so the colours
                // start at p[1]. None of the files carries transparency, so alpha must be 255.
                const uint8_t* p = image.getRow(y) + x * 4;
                bool close = p[0] == 255;
                // A difference of 2 is allowed because samples may be rounded more than once on
                // the way down to eight bits.
                for (int s = 0; s < 3; ++s)
                    close = close && std::abs(p[s + 1] - expected[s]) <= 2;
                if (! close)
                    return "(" + std::to_string(x) + ", " + std::to_string(y) + "): " + std::to_string(p[0]) + " "
                           + std::to_string(p[1]) + " " + std::to_string(p[2]) + " " + std::to_string(p[3])
                           + " for " + std::to_string(expected[0]) + " " + std::to_string(expected[1]) + " "
                           + std::to_string(expected[2]);
            }
        return {};
    }
}

// Valid TIFF files of sample layouts beyond libtiff's RGBA reader are read
// with their pixels; the ones the program does not read say what they are.
TEST(TiffSampleKinds, OddSampleLayoutsAreReadOrRefusedInThePlainWords)
{
    // A null refusal means that the file must load with the right pixels; otherwise it holds the
    // exact words expected.
    struct Case { const char* what; TiffKind kind; const char* refusal; };
    auto kind = [](uint16_t bits, uint16_t samples, uint16_t photometric)
    {
        TiffKind k;
        k.bitsPerSample = bits;
        k.samplesPerPixel = samples;
        k.photometric = photometric;
        return k;
    };
    // The kind arrives by value, so the change is made to a copy and a variation fits inside the
    // table as one expression.
    auto with = [](TiffKind k, auto change) { change(k); return k; };

    // The JPEG cases are written uncompressed and only relabelled afterwards, so their strips hold
    // no JPEG data and the refusal can rest only on the tags. The fax cases use a single strip,
    // which keeps all six coded lines together.
    const Case cases[] = {
        { "16-bit CMYK", kind(16, 4, PHOTOMETRIC_SEPARATED), nullptr },
        { "16-bit CMYK, LZW, planes apart", with(kind(16, 4, PHOTOMETRIC_SEPARATED), [](TiffKind& k)
          { k.compression = COMPRESSION_LZW; k.planar = PLANARCONFIG_SEPARATE; }), nullptr },
        { "12-bit grey", kind(12, 1, PHOTOMETRIC_MINISBLACK), nullptr },
        { "12-bit RGB, deflate", with(kind(12, 3, PHOTOMETRIC_RGB), [](TiffKind& k)
          { k.compression = COMPRESSION_ADOBE_DEFLATE; }), nullptr },
        { "32-bit grey, white is zero", kind(32, 1, PHOTOMETRIC_MINISWHITE), nullptr },
        { "32-bit RGB, one strip, mirrored", with(kind(32, 3, PHOTOMETRIC_RGB), [](TiffKind& k)
          { k.rowsPerStrip = height; k.orientation = ORIENTATION_TOPRIGHT; }), nullptr },
        { "8-bit RGB, LZW, one strip", with(kind(8, 3, PHOTOMETRIC_RGB), [](TiffKind& k)
          { k.compression = COMPRESSION_LZW; k.rowsPerStrip = height; }), nullptr },
        { "8-bit RGB, upside down", with(kind(8, 3, PHOTOMETRIC_RGB), [](TiffKind& k)
          { k.orientation = ORIENTATION_BOTRIGHT; }), nullptr },
        { "8-bit grey, white is zero, bottom first", with(kind(8, 1, PHOTOMETRIC_MINISWHITE), [](TiffKind& k)
          { k.orientation = ORIENTATION_BOTLEFT; k.compression = COMPRESSION_PACKBITS; }), nullptr },
        { "fax page, group 4", with(kind(1, 1, PHOTOMETRIC_MINISWHITE), [](TiffKind& k)
          { k.compression = COMPRESSION_CCITTFAX4; k.rowsPerStrip = height; }), nullptr },
        { "fax page, group 3", with(kind(1, 1, PHOTOMETRIC_MINISWHITE), [](TiffKind& k)
          { k.compression = COMPRESSION_CCITTFAX3; k.rowsPerStrip = height; }), nullptr },
        { "fax page, modified Huffman", with(kind(1, 1, PHOTOMETRIC_MINISWHITE), [](TiffKind& k)
          { k.compression = COMPRESSION_CCITTRLE; k.rowsPerStrip = height; }), nullptr },
        { "32-bit floating-point grey", with(kind(32, 1, PHOTOMETRIC_MINISBLACK), [](TiffKind& k)
          { k.sampleFormat = SAMPLEFORMAT_IEEEFP; }), "TIFF images with 32-bit floating-point samples are not supported." },
        { "16-bit CMYK in JPEG strips", with(kind(16, 4, PHOTOMETRIC_SEPARATED), [](TiffKind& k)
          { k.patchedCompression = COMPRESSION_JPEG; }), "TIFF images with 16-bit samples in JPEG compression are not supported." },
        { "12-bit grey in JPEG strips", with(kind(12, 1, PHOTOMETRIC_MINISBLACK), [](TiffKind& k)
          { k.patchedCompression = COMPRESSION_JPEG; }), "TIFF images with 12-bit samples in JPEG compression are not supported." },
        { "24-bit grey", kind(24, 1, PHOTOMETRIC_MINISBLACK), "TIFF images with 24-bit samples are not supported." },
    };

    ScopedTestFolder folder;
    for (const auto& c : cases)
    {
        // The case's name becomes the file name, with spaces and commas turned into underscores.
        // The names differ, so no case overwrites another's file.
        const auto file = folder.getFile(juce::String(c.what).replaceCharacters(" ,", "__") + ".tif");
        writeKind(file, c.kind);
        juce::String reason;
        const Raster image(loadTiffImageFile(file, &reason));
        if (c.refusal != nullptr)
        {
            EXPECT_EQ(image, nullptr) << c.what;
            EXPECT_EQ(reason, c.refusal) << c.what;
            // A refused file leaves no image to compare, so the pixel checks are skipped.
            continue;
        }
        ASSERT_NE(image, nullptr) << c.what << ": " << reason;
        // The size has to be right before the pixels are compared, since firstWrongPixel walks the
        // fixed width and height without asking the image.
        ASSERT_EQ(image->width, width) << c.what;
        ASSERT_EQ(image->height, height) << c.what;
        EXPECT_EQ(firstWrongPixel(c.kind, *image), "") << c.what;
    }
}

namespace
{
    constexpr int faxWidth = 64, faxHeight = 40;

    // A one-strip fax page of ink blocks, as libtiff writes it.
    void writeFaxPage(const juce::File& file, uint16_t compression, uint32_t group3Options)
    {
        TIFF* tiff = TIFFOpen(file.getFullPathName().toRawUTF8(), "w");
        ASSERT_NE(tiff, nullptr);
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, (uint32_t) faxWidth);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, (uint32_t) faxHeight);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, (uint16_t) 1);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, (uint16_t) 1);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, (uint16_t) PHOTOMETRIC_MINISWHITE);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
        // libtiff knows this tag only while the group 3 codec is selected, so it is set after the
        // compression and not for group 4.
        if (compression == COMPRESSION_CCITTFAX3)
            TIFFSetField(tiff, TIFFTAG_GROUP3OPTIONS, group3Options);
        // All rows go into one strip, which is why findStrip needs to look only at strip 0.
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, (uint32_t) faxHeight);
        std::vector<uint8_t> row(faxWidth / 8);
        for (int y = 0; y < faxHeight; ++y)
        {
            for (int x = 0; x < faxWidth; x += 8)
                row[(size_t) x / 8] = ((x / 8 + y / 4) % 2 == 0 && y % 3 != 0) ? 0xFF : 0x00;
            ASSERT_EQ(TIFFWriteScanline(tiff, row.data(), (uint32_t) y, 0), 1);
        }
        TIFFClose(tiff);
    }

    // Where the page's one strip lies in the file.
    void findStrip(const juce::File& file, uint64_t& offset, uint64_t& count)
    {
        TIFF* tiff = TIFFOpen(file.getFullPathName().toRawUTF8(), "r");
        ASSERT_NE(tiff, nullptr);
        offset = TIFFGetStrileOffset(tiff, 0);
        count = TIFFGetStrileByteCount(tiff, 0);
        // Closed again before the callers rewrite the same file.
        TIFFClose(tiff);
    }

    // Three bytes in the middle of the coded lines inverted, as a noisy line
    // garbles them.
    void garbleLines(const juce::File& file)
    {
        uint64_t offset = 0, count = 0;
        findStrip(file, offset, count);
        auto bytes = readFile(file);
        // Written this way to allow a strip that ends exactly at the end of the file.
        ASSERT_LT(offset + count, bytes.size() + 1);
        // For a strip at offset 8 with 200 bytes, this inverts bytes 108 to 110. The header and
        // the directory stay intact, so the file still opens and only the coded lines are damaged.
        for (uint64_t i = offset + count / 2; i < offset + count / 2 + 3; ++i)
            bytes[i] ^= 0xFF;
        ASSERT_TRUE(writeFile(file, bytes));
    }

    // The strip's byte count claims more than the file holds.
    void claimMoreThanTheFileHolds(const juce::File& file)
    {
        uint64_t offset = 0, count = 0;
        findStrip(file, offset, count);
        auto bytes = readFile(file);
        // Walks the directory in the same way as patchCompression. With just one strip, the byte
        // count lies in the entry itself and not in a list elsewhere in the file.
        const size_t ifd = bytes[4] | (bytes[5] << 8) | (bytes[6] << 16) | ((size_t) bytes[7] << 24);
        const int entries = bytes[ifd] | (bytes[ifd + 1] << 8);
        for (int i = 0; i < entries; ++i)
        {
            const size_t entry = ifd + 2 + (size_t) i * 12;
            if ((bytes[entry] | (bytes[entry + 1] << 8)) == TIFFTAG_STRIPBYTECOUNTS)
            {
                // The raw page is only 64 / 8 * 40 = 320 bytes, so 5000 more runs well past the
                // end of the file. The sum still fits in 16 bits, and with the low byte first the
                // entry reads the same whether its type is 16 or 32 bits wide.
                const uint32_t claimed = (uint32_t) count + 5000;
                for (int b = 0; b < 4; ++b)
                    bytes[entry + 8 + (size_t) b] = (uint8_t) (claimed >> (8 * b));
            }
        }
        ASSERT_TRUE(writeFile(file, bytes));
    }

    // What libtiff's RGBA interface reads of the page when told to read on
    // past errors, as its own tools do: ink as 0, paper as 1, top row first.
    std::vector<int> readOnPastErrors(const juce::File& file)
    {
        TIFF* tiff = TIFFOpen(file.getFullPathName().toRawUTF8(), "r");
        if (tiff == nullptr)
            return {};
        std::vector<uint32_t> raster((size_t) faxWidth * faxHeight);
        // The last argument, 0, tells libtiff not to stop at the first error. The orientation is
        // given so that the raster begins with the top row; the plain call would put the bottom
        // row first.
        const bool read = TIFFReadRGBAImageOriented(tiff, faxWidth, faxHeight, raster.data(), ORIENTATION_TOPLEFT, 0);
        TIFFClose(tiff);
        std::vector<int> paper;
        if (read)
            for (uint32_t pixel : raster)
                paper.push_back(TIFFGetR(pixel) > 127 ? 1 : 0);
        return paper;
    }

    std::vector<int> paperOf(const SxImageRgbaBytes& image)
    {
        std::vector<int> paper;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                paper.push_back(image.getRow(y)[x * 4 + 1] > 127 ? 1 : 0);
        return paper;
    }
}

TEST(TiffSampleKinds, FaxPagesWithGarbledLinesOpenAsLibtiffReadsThem)
{
    struct Case { const char* what; uint16_t compression; uint32_t group3Options; };
    // In the two-dimensional codings, a line is described by its changes from the line above, so
    // damage to one can carry on into those below. That makes it worth checking each coding
    // against libtiff.
    const Case cases[] = {
        { "group 3, one-dimensional", COMPRESSION_CCITTFAX3, 0 },
        { "group 3, two-dimensional", COMPRESSION_CCITTFAX3, GROUP3OPT_2DENCODING },
        { "group 3, two-dimensional, lines padded", COMPRESSION_CCITTFAX3, GROUP3OPT_2DENCODING | GROUP3OPT_FILLBITS },
        { "group 4", COMPRESSION_CCITTFAX4, 0 },
    };

    ScopedTestFolder folder;
    for (const auto& c : cases)
    {
        const auto file = folder.getFile(juce::String(c.what).replaceCharacters(" ,", "__") + ".tif");
        writeFaxPage(file, c.compression, c.group3Options);
        garbleLines(file);
        // Read from the garbled file, not the good one: the loader should show the same damage
        // that libtiff does.
        const auto expected = readOnPastErrors(file);
        // An empty list would mean that libtiff could not read the page either, leaving nothing to
        // compare with.
        ASSERT_FALSE(expected.empty()) << c.what;

        juce::String reason;
        const Raster image(loadTiffImageFile(file, &reason));
        ASSERT_NE(image, nullptr) << c.what << ": " << reason;
        EXPECT_EQ(image->width, faxWidth) << c.what;
        EXPECT_EQ(image->height, faxHeight) << c.what;
        EXPECT_EQ(paperOf(*image), expected) << c.what;
    }
}

TEST(TiffSampleKinds, FaxPageWhoseStripRunsPastTheFileStaysRefused)
{
    ScopedTestFolder folder;
    const auto file = folder.getFile("cut.tif");
    writeFaxPage(file, COMPRESSION_CCITTFAX3, GROUP3OPT_2DENCODING);
    claimMoreThanTheFileHolds(file);

    juce::String reason;
    const Raster image(loadTiffImageFile(file, &reason));
    // Unlike garbled codes, which are read past, bytes that are not in the file at all must lead
    // to a refusal and no image.
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(reason, "The TIFF file is damaged or incomplete.");
}

TEST(TiffSampleKinds, FilesLibtiffWontOpenAreRefusedInThePlainWords)
{
    ScopedTestFolder folder;
    // A 16-bit page of several strips whose strip byte counts are gone (the
    // tag renumbered to a private one): libtiff can't guess them.
    const auto noCounts = folder.getFile("no counts.tif");
    TiffKind kind;
    // The default of two rows a strip is kept, so there are three strips whose sizes would have to
    // be guessed.
    kind.bitsPerSample = 16;
    writeKind(noCounts, kind);
    auto bytes = readFile(noCounts);
    const size_t ifd = bytes[4] | (bytes[5] << 8) | (bytes[6] << 16) | ((size_t) bytes[7] << 24);
    for (int i = 0, entries = bytes[ifd] | (bytes[ifd + 1] << 8); i < entries; ++i)
    {
        const size_t entry = ifd + 2 + (size_t) i * 12;
        if ((bytes[entry] | (bytes[entry + 1] << 8)) == TIFFTAG_STRIPBYTECOUNTS)
            bytes[entry + 1] = 0xFE;
    }
    ASSERT_TRUE(writeFile(noCounts, bytes));

    const auto notTiff = folder.getFile("picture.tif");
    // The extension promises a TIFF but the first bytes do not, and the refusal must follow the
    // contents.
    ASSERT_TRUE(notTiff.replaceWithText("A PNG, named as a TIFF"));

    struct Case { juce::File file; const char* reason; };
    // These messages quote the file's name, unlike the one for the strip that runs past its file.
    const Case cases[] = {
        { noCounts, "The TIFF file \"no counts.tif\" is damaged or incomplete." },
        { notTiff, "The file \"picture.tif\" is not a TIFF image." },
    };
    for (const auto& c : cases)
    {
        juce::String reason;
        const Raster image(loadTiffImageFile(c.file, &reason));
        EXPECT_EQ(image, nullptr) << c.file.getFileName();
        EXPECT_EQ(reason, juce::String(c.reason));
    }
}
