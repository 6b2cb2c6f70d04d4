/*
 * Builds JPEG files in memory, decodes them through the format registry and checks the pixels, the
 * properties and the reason given on failure; images are also encoded again and the markers of the
 * result listed. Two decode roads are compared: one ends in a framework image, the other in an
 * SxImageRgbaBytes raster, and they must agree on pixels and properties. The properties link
 * reading to writing: markers found in a file are stored there as numbered codes with base64 data,
 * and the writer takes them from there. Damaged input is made by cutting or editing the bytes of a
 * good file, after which a decode must either give the whole picture or fail with a reason.
 */
#include "ImageTestFixtures.h"

#include "core/SxExifOrientation.h"
#include "core/SxImageFileLoader.h"
#include "core/SxImageFormatRegistry.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxJpegImageFormat.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include <jpeglib.h>

using namespace ImageFixtures;

namespace
{
    // For tests in which only the headers matter and the pixel values play no part.
    void flatGrey(int, int, uint8_t* rgba)
    {
        rgba[0] = rgba[1] = rgba[2] = 128;
        rgba[3] = 255;
    }

    // The length is passed in because some payloads hold zero bytes: strlen would stop after 5 of
    // the 12 bytes of "Adobe\0d\0\0\0\0\1".
    Bytes text(const char* s, size_t n) { return Bytes(s, s + n); }

    // The registry gets nothing but the bytes, no file name or format. A refused file comes back
    // as an invalid image, with the cause in reason if the caller passed one.
    juce::Image decodeJpeg(const Bytes& bytes, juce::String* reason = nullptr)
    {
        return SxImageFormatRegistry::getInstance().loadFrom(bytes.data(), bytes.size(), reason);
    }

    Bytes encodeJpeg(const juce::Image& image)
    {
        juce::MemoryOutputStream out;
        // EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and so
        // work only in void functions.
        EXPECT_TRUE(SxJpegImageFormat().writeImageToStream(image, out));
        return fromBlock(out.getMemoryBlock());
    }

    // Reads back the data of the kept marker at this index, counted from 0 in file order. The
    // base64 is JUCE's own form, with the size in front, so it has to be read by MemoryBlock and
    // not by a general decoder.
    Bytes markerData(const juce::Image& image, int index)
    {
        juce::MemoryBlock block;
        EXPECT_TRUE(block.fromBase64Encoding(image.getProperties()->getWithDefault("MarkerData" + juce::String(index), "").toString()));
        return fromBlock(block);
    }

    // Gives the raster up through release() in place of delete. unique_ptr does not call its
    // deleter for a null pointer, so a failed decode needs no check here.
    struct RasterRelease
    {
        void operator()(SxImageRgbaBytes* raster) const { raster->release(); }
    };
    using ReleasingRaster = std::unique_ptr<SxImageRgbaBytes, RasterRelease>;

    // The caller owns the result, which is null when the file is refused. Both out parameters are
    // optional.
    ReleasingRaster decodeRaster(const Bytes& bytes, juce::String* reason = nullptr, juce::NamedValueSet* properties = nullptr)
    {
        return ReleasingRaster(SxImageFormatRegistry::getInstance().loadRasterFrom(bytes.data(), bytes.size(), reason,
                                                                          properties));
    }

    // R, G, B rows straight from libjpeg-turbo with its default settings: what
    // any decode of the file should give.
    Bytes referenceRgb(const Bytes& jpeg, int& width, int& height)
    {
        jpeg_decompress_struct info {};
        jpeg_error_mgr errors {};
        // The error handler must be in place before jpeg_create_decompress, which can already
        // report errors. The standard handler ends the process on a fatal error, so this function
        // may only be given files that libjpeg can decode to RGB.
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, jpeg.data(), (unsigned long) jpeg.size());
        jpeg_read_header(&info, TRUE);
        // Set between reading the header, which fills in a default colour space, and starting the
        // decompression, which fixes the conversion. Grey files then also come out as three bytes
        // a pixel.
        info.out_color_space = JCS_RGB;
        jpeg_start_decompress(&info);
        width = (int) info.output_width;
        height = (int) info.output_height;
        Bytes rgb((size_t) width * (size_t) height * 3);
        while (info.output_scanline < info.output_height)
        {
            // The rows are packed without padding, so row 2 of a picture 37 wide starts at byte 2
            // * 37 * 3 = 222. jpeg_read_scanlines moves output_scanline on, which is what ends the
            // loop.
            JSAMPROW row = rgb.data() + (size_t) info.output_scanline * (size_t) width * 3;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        return rgb;
    }

    // Every channel of every pixel differing, so that a wrong byte order,
    // stride or row shows.
    void busyPattern(int x, int y, uint8_t* rgba)
    {
        // The casts wrap at 256. x and y have different weights so that swapped axes show: (1, 0)
        // gives 7, 42, 5 and (0, 1) gives 3, 51, 5.
        rgba[0] = (uint8_t) (x * 7 + y * 3);
        rgba[1] = (uint8_t) (x * 2 + y * 11 + 40);
        rgba[2] = (uint8_t) ((x ^ y) * 5);
        rgba[3] = 255;
    }

    // The first pixel (x, y, A, R, G, B) where the rasters differ, or "".
    std::string firstDifference(const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
    {
        // Has to come first: the loops use the size of a for both rasters and would read past the
        // end of a smaller b.
        if (a.width != b.width || a.height != b.height)
            return "sizes differ";
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                if (std::memcmp(a.getRow(y) + x * 4, b.getRow(y) + x * 4, 4) != 0)
                {
                    const uint8_t* p = a.getRow(y) + x * 4;
                    const uint8_t* q = b.getRow(y) + x * 4;
                    char text[128];
                    std::snprintf(text, sizeof(text), "(%d, %d): %d %d %d %d against %d %d %d %d", x, y, p[0], p[1],
                                  p[2], p[3], q[0], q[1], q[2], q[3]);
                    return text;
                }
        return {};
    }

    // JFIF payload as libjpeg writes it: "JFIF\0", version 1.01, unit, X density, Y density, no thumbnail.
    Bytes jfifPayload(int unit, int x, int y)
    {
        // Densities are stored high byte first: 300 becomes 1, 44 and 240 becomes 0, 240. The
        // whole payload is 14 bytes.
        return { 'J', 'F', 'I', 'F', 0, 1, 1, (uint8_t) unit, (uint8_t) (x >> 8), (uint8_t) x,
                 (uint8_t) (y >> 8), (uint8_t) y, 0, 0 };
    }
}

// A density counts only with unit 1 or 2 and with both values above 1; in the other cases here
// both directions fall back to 72, even if just one of them is unusable. For unit 2, 118 * 2.54 =
// 299.72, which rounds to 300.
TEST(ImageJpegFormat, DensityGivesTheResolution)
{
    struct Case { int unit, x, y; int resX, resY; };
    const Case cases[] = {
        { 1, 300, 300, 300, 300 },
        { 1, 300, 150, 300, 150 },
        { 0, 1, 1, 72, 72 },          // aspect ratio only
        { 1, 1, 300, 72, 72 },        // one density of 1 means "unknown"
        { 1, 300, 1, 72, 72 },
        { 2, 118, 118, 300, 300 },    // dots per centimetre x 2.54, rounded
        { 0, 300, 300, 72, 72 },
    };

    for (const auto& c : cases)
    {
        JpegOptions options;
        options.densityUnit = c.unit;
        options.densityX = c.x;
        options.densityY = c.y;
        const auto image = decodeJpeg(makeJpeg(8, 8, options, flatGrey));
        ASSERT_TRUE(image.isValid());
        EXPECT_EQ(image.getFormat(), juce::Image::RGB);
        const auto* properties = image.getProperties();
        // The default of -1 matches no expected value, so a missing property fails the test
        // instead of passing as 72. The default of true for the alpha flag below works the same
        // way.
        EXPECT_EQ((int) properties->getWithDefault("resX", -1), c.resX) << c.unit << " " << c.x << "x" << c.y;
        EXPECT_EQ((int) properties->getWithDefault("resY", -1), c.resY) << c.unit << " " << c.x << "x" << c.y;
        EXPECT_FALSE((bool) properties->getWithDefault("originalImageHadAlpha", true));
    }

    // Without a JFIF header there is no density to read and no marker to keep. The resolution is
    // still set, to 72, but markerCount is left out altogether and not stored as 0.
    JpegOptions noJfif;
    noJfif.writeJfif = false;
    const auto bare = decodeJpeg(makeJpeg(8, 8, noJfif, flatGrey));
    EXPECT_EQ((int) bare.getProperties()->getWithDefault("resX", -1), 72);
    EXPECT_FALSE(bare.getProperties()->contains("markerCount"));
}

TEST(ImageJpegFormat, WriterRoundsTheResolutionToTheNearestDensity)
{
    struct Case { juce::var resolution; int density; };
    const Case cases[] = {
        { 299.99927, 300 }, { 72.009, 72 }, { 150.5, 151 }, { 300, 300 }, { juce::var(), 72 },
        { 0.0, 72 }, { -5.0, 72 }, { 1.0e9, 65535 },
    };

    for (const auto& c : cases)
    {
        juce::Image image(juce::Image::RGB, 4, 4, true);
        // A void resolution stands for an image on which the properties were never set.
        if (! c.resolution.isVoid())
        {
            image.getProperties()->set("resX", c.resolution);
            image.getProperties()->set("resY", c.resolution);
        }
        const auto markers = listJpegMarkers(encodeJpeg(image));
        ASSERT_FALSE(markers.empty());
        // JFIF requires its header to be the first marker after the start of the image, so index 0
        // is checked and not just any APP0.
        ASSERT_EQ(markers[0].code, 0xe0);
        const auto& jfif = markers[0].payload;
        // Byte 7 is the unit, after the 5 bytes of "JFIF\0" and 2 of version. The two densities
        // follow, high byte first: 1, 44 is 256 + 44 = 300.
        EXPECT_EQ(jfif[7], 1); // dots per inch
        EXPECT_EQ((jfif[8] << 8) | jfif[9], c.density) << c.resolution.toString();
        EXPECT_EQ((jfif[10] << 8) | jfif[11], c.density) << c.resolution.toString();
    }
}

TEST(ImageJpegFormat, MarkersAreKeptInOrderAndWrittenBack)
{
    const auto exif = makeExifPayload(1);
    const auto comment = text("made in a test", 14);

    JpegOptions options;
    options.densityX = options.densityY = 240;
    options.markers = { { 0xe1, exif }, { 0xfe, comment } };
    const auto image = decodeJpeg(makeJpeg(16, 16, options, flatGrey));
    ASSERT_TRUE(image.isValid());

    const auto* properties = image.getProperties();
    // Three, not two: the JFIF header of the file is kept as marker 0, ahead of the two added
    // through the options.
    ASSERT_EQ((int) properties->getWithDefault("markerCount", 0), 3);
    // The property holds the full marker code, not the APP number: 224 is 0xe0, 225 is 0xe1 and
    // 254 is 0xfe.
    EXPECT_EQ((int) properties->getWithDefault("Marker0", 0), 224);
    EXPECT_EQ((int) properties->getWithDefault("Marker1", 0), 225);
    EXPECT_EQ((int) properties->getWithDefault("Marker2", 0), 254);
    EXPECT_EQ(markerData(image, 0), jfifPayload(1, 240, 240));
    EXPECT_EQ(markerData(image, 1), exif);
    EXPECT_EQ(markerData(image, 2), comment);

    const auto written = encodeJpeg(image);
    ASSERT_GE(written.size(), 4u);
    EXPECT_EQ(written[2], 0xff); // the writer's JFIF header right after SOI
    EXPECT_EQ(written[3], 0xe0);

    // Keeps APP0 to APP15 and comments, and leaves out the tables, frame and scan headers that an
    // encoder writes as well.
    std::vector<JpegMarker> kept;
    for (const auto& marker : listJpegMarkers(written))
        if ((marker.code >= 0xe0 && marker.code <= 0xef) || marker.code == 0xfe)
            kept.push_back(marker);

    // Still three after the round trip: the writer makes its own JFIF header from the resolution
    // and drops the stored one. Writing both would give four.
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0].code, 0xe0);
    EXPECT_EQ(kept[0].payload, jfifPayload(1, 240, 240));
    EXPECT_EQ(kept[1].code, 0xe1);
    EXPECT_EQ(kept[1].payload, exif);
    EXPECT_EQ(kept[2].code, 0xfe);
    EXPECT_EQ(kept[2].payload, comment);
}

// A file can hold hundreds of thousands of empty markers; the first ones are
// kept in order, the rest read past, and a JFIF header among those still
// gives the resolution.
TEST(ImageJpegFormat, MarkersPastTheKeptNumberAreReadPast)
{
    // Each comment holds its own index in two bytes, high byte first, so a marker that was lost or
    // moved shows up as wrong data and not only as a wrong count.
    constexpr int comments = SxJpegImageFormat::maxKeptMarkers * 3;
    JpegOptions options;
    options.writeJfif = false;
    for (int i = 0; i < comments; ++i)
        options.markers.push_back({ 0xfe, { (uint8_t) (i >> 8), (uint8_t) i } });
    // Placed after all the comments, far beyond the kept number. As writeJfif is off, this is the
    // only header that can give 300; a reader that stopped looking once its list was full would
    // report another resolution.
    options.markers.push_back({ 0xe0, jfifPayload(1, 300, 300) });

    const auto image = decodeJpeg(makeJpeg(16, 16, options, flatGrey));
    ASSERT_TRUE(image.isValid());
    const auto* properties = image.getProperties();
    ASSERT_EQ((int) properties->getWithDefault("markerCount", 0), SxJpegImageFormat::maxKeptMarkers);
    // Both ends of the kept range: the last index would show an error of one in the limit.
    for (const int index : { 0, 1, SxJpegImageFormat::maxKeptMarkers - 1 })
    {
        EXPECT_EQ((int) properties->getWithDefault("Marker" + juce::String(index), 0), 0xfe);
        EXPECT_EQ(markerData(image, index), Bytes({ (uint8_t) (index >> 8), (uint8_t) index }));
    }
    EXPECT_EQ((int) properties->getWithDefault("resX", 0), 300);
}

TEST(ImageJpegFormat, WriterDropsOnlyHeadersItReplaces)
{
    struct Case { const char* what; int code; Bytes payload; bool kept; };
    // A header is recognised by its code and identifier together. "JFIF" with 4 bytes lacks the
    // closing zero, so it is not a JFIF header and stays, as do "JFXX" in APP0 and another
    // identifier in APP14. "Adobe" is dropped in APP0 as well as in APP14. Codes that are neither
    // APPn nor a comment are not written, as their bytes in the file would be read as something
    // else, for 0xc0 a frame header.
    const Case cases[] = {
        { "old JFIF header", 0xe0, jfifPayload(1, 96, 96), false },
        { "Adobe in APP0", 0xe0, text("Adobe\0d\0\0\0\0\1", 12), false },
        { "Adobe colour transform", 0xee, text("Adobe\0d\0\0\0\0\1", 12), false },
        { "JFIF extension", 0xe0, text("JFXX\0\x10", 6), true },
        { "other APP14", 0xee, text("Other", 5), true },
        { "short APP0", 0xe0, text("JFIF", 4), true },
        { "APP2 profile", 0xe2, text("ICC_PROFILE\0\1\1", 14), true },
        { "SOF code", 0xc0, text("bogus", 5), false },   // not a marker a decoder keeps
        { "no code", 0, text("bogus", 5), false },
    };

    for (const auto& c : cases)
    {
        juce::Image image(juce::Image::RGB, 4, 4, true);
        auto* properties = image.getProperties();
        properties->set("markerCount", 1);
        properties->set("Marker0", c.code);
        properties->set("MarkerData0", toBlock(c.payload).toBase64Encoding());

        int found = 0;
        int jfifHeaders = 0;
        for (const auto& marker : listJpegMarkers(encodeJpeg(image)))
        {
            // Code and payload must both match. The image has no resolution set, so the writer's
            // own header says 72 and is not mistaken for the stored one of 96.
            if (marker.code == c.code && marker.payload == c.payload)
                ++found;
            // The size test comes before memcmp because the "short APP0" payload has only 4 bytes
            // and the comparison reads 5.
            if (marker.code == 0xe0 && marker.payload.size() >= 5 && std::memcmp(marker.payload.data(), "JFIF\0", 5) == 0)
                ++jfifHeaders;
        }
        EXPECT_EQ(found, c.kept ? 1 : 0) << c.what;
        EXPECT_EQ(jfifHeaders, 1) << c.what;
    }
}

TEST(ImageJpegFormat, GreyAndCmykDecodeToRgbAndWriterUnpremultiplies)
{
    JpegOptions grey;
    grey.greyscale = true;
    const auto image = decodeJpeg(makeJpeg(8, 8, grey, [](int, int, uint8_t* p) { p[0] = 200; }));
    ASSERT_TRUE(image.isValid());
    EXPECT_EQ(image.getFormat(), juce::Image::RGB);
    const auto pixel = image.getPixelAt(3, 3);
    // JPEG is lossy, so the level may be off by a little, but the three channels come from one
    // grey value and must be exactly equal.
    EXPECT_NEAR(pixel.getRed(), 200, 2);
    EXPECT_EQ(pixel.getRed(), pixel.getGreen());
    EXPECT_EQ(pixel.getRed(), pixel.getBlue());

    JpegOptions cmyk;
    cmyk.invertedCmyk = true;
    // The pattern gives plain red, green and blue; the decoded colours must come back as these
    // values and not inverted.
    const auto fromCmyk = decodeJpeg(makeJpeg(8, 8, cmyk, [](int, int, uint8_t* p) { p[0] = 230; p[1] = 120; p[2] = 20; }));
    ASSERT_TRUE(fromCmyk.isValid());
    EXPECT_EQ(fromCmyk.getFormat(), juce::Image::RGB);
    EXPECT_NEAR(fromCmyk.getPixelAt(4, 4).getRed(), 230, 4);
    EXPECT_NEAR(fromCmyk.getPixelAt(4, 4).getGreen(), 120, 4);
    EXPECT_NEAR(fromCmyk.getPixelAt(4, 4).getBlue(), 20, 4);

    juce::Image translucent(juce::Image::ARGB, 8, 8, true);
    // JUCE keeps ARGB pixels premultiplied: at alpha 100 the red of 240 is stored as about 240 *
    // 100 / 255 = 94 and the green of 40 as about 16. JPEG has no alpha, so the writer has to undo
    // this, or the picture would come back much darker than the 240 and 40 expected below.
    translucent.clear(translucent.getBounds(), juce::Colour::fromRGBA(240, 40, 40, 100));
    const auto back = decodeJpeg(encodeJpeg(translucent));
    EXPECT_NEAR(back.getPixelAt(4, 4).getRed(), 240, 6);
    EXPECT_NEAR(back.getPixelAt(4, 4).getGreen(), 40, 6);
}

TEST(ImageJpegFormat, DamagedFilesGiveNull)
{
    JpegOptions options;
    const auto good = makeJpeg(64, 64, options, [](int x, int y, uint8_t* p) { p[0] = (uint8_t) (x * y); p[1] = (uint8_t) x; p[2] = (uint8_t) y; });
    // Shows that the whole file opens, so the failures below come from the cuts alone.
    ASSERT_TRUE(decodeJpeg(good).isValid());

    // Cut inside the first marker, after 200 bytes and halfway, then a start marker followed
    // directly by an end marker, with no frame between them.
    const Bytes cases[] = {
        Bytes(good.begin(), good.begin() + 3),
        Bytes(good.begin(), good.begin() + 200),
        Bytes(good.begin(), good.begin() + (long) good.size() / 2),
        { 0xff, 0xd8, 0xff, 0xd9 },
    };
    for (const auto& bytes : cases)
    {
        juce::String reason;
        EXPECT_FALSE(decodeJpeg(bytes, &reason).isValid()) << bytes.size();
        EXPECT_TRUE(reason.isNotEmpty());
    }

    // Only the end-of-image marker missing: every scanline is there.
    EXPECT_TRUE(decodeJpeg(Bytes(good.begin(), good.end() - 2)).isValid());
}

// The raster decode writes libjpeg's output straight into the raster; it must
// give exactly the pixels that the framework-image road gave before.
TEST(ImageJpegFormat, RasterDecodeGivesThePixelsOfTheFrameworkImageRoad)
{
    struct Case { const char* what; int width, height; bool greyscale, cmyk; int quality; };
    // Widths and heights are mostly odd, so the last blocks are only partly filled and a wrong
    // stride shifts the rows. 2048 * 1025 * 4 is 8,396,800 bytes, one row more than 8 MB.
    const Case cases[] = {
        { "colour, subsampled", 37, 23, false, false, 90 },
        { "colour, one column", 1, 19, false, false, 75 },
        { "colour, one row", 45, 1, false, false, 100 },
        { "grey", 29, 17, true, false, 90 },
        { "inverted CMYK with an Adobe marker", 21, 13, false, true, 90 },
        // Large enough for the huge-page request over the raster's memory.
        { "colour, 8 MB of pixels", 2048, 1025, false, false, 80 },
    };

    for (const auto& c : cases)
    {
        JpegOptions options;
        options.greyscale = c.greyscale;
        options.invertedCmyk = c.cmyk;
        options.quality = c.quality;
        const auto jpeg = makeJpeg(c.width, c.height, options, busyPattern);

        juce::String reason;
        const auto raster = decodeRaster(jpeg, &reason);
        ASSERT_NE(raster, nullptr) << c.what << ": " << reason;
        ASSERT_EQ(raster->width, c.width) << c.what;
        ASSERT_EQ(raster->height, c.height) << c.what;

        const auto image = decodeJpeg(jpeg);
        ASSERT_TRUE(image.isValid()) << c.what;
        // Converting the framework image to the raster type gives both roads the same byte layout,
        // so they can be compared byte for byte.
        const SxImageRgbaBytes viaFrameworkImage(image);
        EXPECT_EQ(firstDifference(*raster, viaFrameworkImage), "") << c.what;

        if (c.cmyk)
            continue; // libjpeg itself gives no RGB for CMYK files
        int width = 0, height = 0;
        const auto rgb = referenceRgb(jpeg, width, height);
        // Ends both loops at the first wrong pixel, so that a bad decode gives one failure and not
        // thousands.
        bool same = true;
        for (int y = 0; y < height && same; ++y)
            for (int x = 0; x < width && same; ++x)
            {
                const uint8_t* p = raster->getRow(y) + x * 4;
                const uint8_t* q = rgb.data() + ((size_t) y * (size_t) width + (size_t) x) * 3;
                // The raster holds A, R, G, B and the reference R, G, B, hence the shift by one;
                // alpha must be 255, as a JPEG is opaque.
                same = p[0] == 255 && p[1] == q[0] && p[2] == q[1] && p[3] == q[2];
                EXPECT_TRUE(same) << c.what << " at " << x << ", " << y;
            }
    }
}

TEST(ImageJpegFormat, RasterDecodeKeepsThePropertiesWhenAskedFor)
{
    JpegOptions options;
    options.densityX = options.densityY = 240;
    options.markers = { { 0xe1, makeExifPayload(6) }, { 0xfe, text("kept", 4) } };
    const auto jpeg = makeJpeg(16, 8, options, busyPattern);

    juce::NamedValueSet properties;
    // Already in the set before the decode, to show that old entries do not survive it.
    properties.set("left over", 1); // replaced, not merged
    ASSERT_NE(decodeRaster(jpeg, nullptr, &properties), nullptr);
    EXPECT_EQ(properties, *decodeJpeg(jpeg).getProperties());
    EXPECT_FALSE(properties.contains("left over"));
    EXPECT_EQ((int) properties["resX"], 240);
    // The JFIF header, the EXIF block and the comment, in file order, which puts the EXIF block at
    // index 1.
    EXPECT_EQ((int) properties["markerCount"], 3);
    EXPECT_EQ((int) properties["Marker1"], 0xe1);

    // Other formats take the framework road and still hand over theirs.
    PngOptions png;
    png.physChunk = true;
    juce::NamedValueSet pngProperties;
    ASSERT_NE(decodeRaster(makePng(4, 4, png, busyPattern), nullptr, &pngProperties), nullptr);
    // PNG stores whole pixels per metre, so its resolution is seldom a whole number of dots per
    // inch: 2835 * 0.0254 = 72.009. It is read as a double and compared with a tolerance.
    EXPECT_NEAR((double) pngProperties["resX"], 72.009, 0.001);
}

TEST(ImageJpegFormat, RasterDecodeOfDamagedFilesGivesNullWithAReason)
{
    JpegOptions options;
    const auto good = makeJpeg(64, 64, options, busyPattern);
    ASSERT_NE(decodeRaster(good), nullptr);

    // Losing the last 40 bytes removes picture data as well as the end marker, so even a file that
    // is nearly whole is refused.
    const Bytes cases[] = {
        Bytes(good.begin(), good.begin() + 3),
        Bytes(good.begin(), good.begin() + 200),
        Bytes(good.begin(), good.begin() + (long) good.size() / 2),
        Bytes(good.begin(), good.end() - 40),
        { 0xff, 0xd8, 0xff, 0xd9 },
    };
    for (const auto& bytes : cases)
    {
        juce::String reason;
        juce::NamedValueSet properties;
        EXPECT_EQ(decodeRaster(bytes, &reason, &properties), nullptr) << bytes.size();
        EXPECT_TRUE(reason.isNotEmpty()) << bytes.size();
        // A failed decode must not hand over the properties it had read before the failure, such
        // as those from an intact header.
        EXPECT_TRUE(properties.isEmpty()) << bytes.size();
    }

    // Only the end-of-image marker missing: every scanline is there.
    EXPECT_NE(decodeRaster(Bytes(good.begin(), good.end() - 2)), nullptr);
}

namespace
{
    // Every line the framework logger is given while it exists.
    class CapturedLog : public juce::Logger
    {
    public:
        // The old logger is read before this one takes its place, and the destructor puts it back.
        // The logger is global to the process, so instances must end in the reverse order of their
        // start, as local variables do.
        CapturedLog() : previous(juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger(this); }
        ~CapturedLog() override { juce::Logger::setCurrentLogger(previous); }

        juce::StringArray lines;

    private:
        void logMessage(const juce::String& message) override { lines.add(message); }
        juce::Logger* previous;
    };

    // Where the marker 0xff, code sits in the file's entropy-coded data; -1 if nowhere.
    long findMarker(const Bytes& jpeg, uint8_t code)
    {
        // Searches from byte 0 and returns the first match. In entropy-coded data a 0xff value is
        // followed by a stuffed zero, so a match there is a real marker. Writing i + 1 < size
        // keeps the test right for an empty file, where size - 1 would wrap round.
        for (size_t i = 0; i + 1 < jpeg.size(); ++i)
            if (jpeg[i] == 0xff && jpeg[i + 1] == code)
                return (long) i;
        return -1;
    }

    // 1214 bytes of junk without a 0xff, so that libjpeg skips them as
    // "extraneous bytes before marker 0xd0".
    void insertJunkBeforeFirstRestart(Bytes& jpeg)
    {
        const long at = findMarker(jpeg, 0xd0);
        ASSERT_GT(at, 0);
        Bytes junk(1214);
        for (size_t i = 0; i < junk.size(); ++i)
            junk[i] = (uint8_t) ((i * 37 + 11) % 254);
        jpeg.insert(jpeg.begin() + at, junk.begin(), junk.end());
    }

    // The interval before the fourth restart marker loses its last bytes:
    // libjpeg meets that marker while it still needs data ("premature end of
    // data segment"), fills the rest of the interval and goes on.
    void cutIntervalBeforeFourthRestart(Bytes& jpeg)
    {
        const long at = findMarker(jpeg, 0xd3);
        // Makes sure that the 30 bytes to be removed exist. The marker itself stays, as the erased
        // range ends just before it.
        ASSERT_GT(at, 40);
        jpeg.erase(jpeg.begin() + at - 30, jpeg.begin() + at);
    }

    // An EXIF block of 140 bytes whose IFD0 says 32 entries: only ten fit.
    // Its Orientation (6) is among those that do.
    Bytes brokenExifPayload()
    {
        auto payload = makeExifPayload(6);
        // Byte 14 is the low byte of the little-endian entry count, and the check below makes sure
        // that the high byte is 0. With 12 bytes an entry, 32 entries need 16 + 384 = 400 bytes;
        // in 140 bytes there is room for (140 - 16) / 12, so 10 whole ones.
        const size_t countAt = 6 + 8; // "Exif\0\0", then the TIFF header with IFD0 right after it
        EXPECT_EQ(payload[countAt + 1], 0);
        payload[countAt] = 32;
        payload.resize(140, 0);
        return payload;
    }

    Bytes photoshopPayload()
    {
        Bytes payload(56, 0);
        // 13 characters and the closing zero; the other 42 bytes stay zero.
        std::memcpy(payload.data(), "Photoshop 3.0", 14);
        return payload;
    }

    // Separate cases, not bit flags: the combined one has its own value and is tested for by name.
    enum class JpegDamage
    {
        none,
        junkBeforeRestart,
        shortInterval,
        junkAndShortInterval
    };

    // Grey, not square, a restart marker after every MCU row, a JFIF header,
    // the broken EXIF block and a Photoshop block, then the damage.
    Bytes damagedGreyJpeg(JpegDamage damage, bool brokenExif)
    {
        JpegOptions options;
        options.greyscale = true;
        // One grey MCU is 8 rows high, so 64 rows make 8 intervals with 7 markers between them,
        // 0xd0 to 0xd6. Each code occurs once, and the fourth marker, 0xd3, lies in the middle of
        // the picture.
        options.restartInRows = 1;
        if (brokenExif)
            options.markers.push_back({ 0xe1, brokenExifPayload() });
        options.markers.push_back({ 0xed, photoshopPayload() });
        auto jpeg = makeJpeg(96, 64, options, busyPattern);
        // Both edits may be applied: the second searches for its marker again, so it does not
        // matter that the junk has moved the data, and the junk has no 0xff that could be taken
        // for a marker.
        if (damage == JpegDamage::junkBeforeRestart || damage == JpegDamage::junkAndShortInterval)
            insertJunkBeforeFirstRestart(jpeg);
        if (damage == JpegDamage::shortInterval || damage == JpegDamage::junkAndShortInterval)
            cutIntervalBeforeFourthRestart(jpeg);
        return jpeg;
    }

    // Codes in stored order; a set without markerCount gives an empty list.
    std::vector<int> keptMarkerCodes(const juce::NamedValueSet& properties)
    {
        std::vector<int> codes;
        for (int i = 0; i < (int) properties.getWithDefault("markerCount", 0); ++i)
            codes.push_back((int) properties["Marker" + juce::String(i)]);
        return codes;
    }
}

// Damage inside the data that libjpeg decodes around gives the whole picture
// with one line in the log; a file that ends before its last row does not.
TEST(ImageJpegFormat, DamageLibjpegDecodesAroundOpensAndTruncationStaysRefused)
{
    struct Case { const char* what; JpegDamage damage; bool brokenExif; const char* firstWarning; };
    // The undamaged case still carries the broken EXIF block and expects no log line, so leaving
    // that block out is not reported as damage.
    const Case cases[] = {
        { "undamaged", JpegDamage::none, true, nullptr },
        { "junk before a restart marker", JpegDamage::junkBeforeRestart, false, "1214 extraneous bytes before marker 0xd0" },
        { "an interval cut short", JpegDamage::shortInterval, false, "premature end of data segment" },
        { "both, with the broken EXIF block", JpegDamage::junkAndShortInterval, true, "1214 extraneous bytes before marker 0xd0" },
    };

    for (const auto& c : cases)
    {
        const auto jpeg = damagedGreyJpeg(c.damage, c.brokenExif);
        // Made afresh for each case, after the file is built, so it holds only what the two
        // decodes below log.
        CapturedLog log;
        juce::String reason;
        juce::NamedValueSet properties;
        const auto raster = decodeRaster(jpeg, &reason, &properties);
        ASSERT_NE(raster, nullptr) << c.what << ": " << reason;
        EXPECT_EQ(raster->width, 96) << c.what;
        EXPECT_EQ(raster->height, 64) << c.what;
        EXPECT_TRUE(decodeJpeg(jpeg).isValid()) << c.what;

        if (c.firstWarning == nullptr)
        {
            EXPECT_TRUE(log.lines.isEmpty()) << c.what << ": " << log.lines.joinIntoString("\n");
            continue;
        }
        // With two kinds of damage there is still one line for each decode, and it names the first
        // warning.
        ASSERT_EQ(log.lines.size(), 2) << c.what; // one a decode, two decodes
        EXPECT_TRUE(log.lines[0].contains(c.firstWarning)) << c.what << ": " << log.lines[0];
    }

    // Cut inside an interval: the file ends before its last row.
    for (const auto damage : { JpegDamage::none, JpegDamage::junkAndShortInterval })
    {
        const auto whole = damagedGreyJpeg(damage, true);
        const auto fourth = findMarker(whole, 0xd3);
        // The fourth marker follows row 32 of 64, so a cut 20 bytes after its start leaves most of
        // the lower half missing. Unlike the shortened interval above, no later marker is left at
        // which decoding could go on.
        const Bytes truncated(whole.begin(), whole.begin() + fourth + 20);
        juce::String reason;
        EXPECT_EQ(decodeRaster(truncated, &reason), nullptr) << (int) damage;
        EXPECT_EQ(reason, "The JPEG file is damaged or incomplete.") << (int) damage;
    }
}

// An EXIF block whose directory runs past its end is ignored: no orientation
// from it, and it is not kept to be written into saved copies; the other
// markers are.
TEST(ImageJpegFormat, BrokenExifBlockIsIgnoredAndNotKept)
{
    const auto jpeg = damagedGreyJpeg(JpegDamage::junkAndShortInterval, true);
    // 0 means that no orientation was found, although the entry with 6 lies inside the 140 bytes:
    // a directory that does not fit is rejected as a whole.
    EXPECT_EQ(readExifOrientationFromPayload(brokenExifPayload().data(), 140), 0);

    juce::NamedValueSet properties;
    ASSERT_NE(decodeRaster(jpeg, nullptr, &properties), nullptr);
    // The Photoshop block moves up to index 1: the ignored EXIF block leaves no gap in the
    // numbering and is not counted.
    EXPECT_EQ(keptMarkerCodes(properties), (std::vector<int> { 0xe0, 0xed }));

    ScopedTestFolder folder;
    const auto file = folder.getFile("broken-exif.jpg");
    ASSERT_TRUE(writeFile(file, jpeg));
    EXPECT_EQ(readExifOrientation(file), 0);
    juce::String reason;
    // Loading from a file is the road that applies the orientation. Value 6 is a quarter turn and
    // would give 64 x 96, which is why the picture is not square.
    const ReleasingRaster loaded(loadImageFile(file, &reason));
    ASSERT_NE(loaded, nullptr) << reason;
    EXPECT_EQ(loaded->width, 96); // not turned by the block's orientation 6
    EXPECT_EQ(loaded->height, 64);

    // The same block whole still turns the photo.
    JpegOptions options;
    options.markers.push_back({ 0xe1, makeExifPayload(6) });
    const auto intact = folder.getFile("intact-exif.jpg");
    ASSERT_TRUE(writeFile(intact, makeJpeg(96, 64, options, busyPattern)));
    EXPECT_EQ(readExifOrientation(intact), 6);
}

TEST(ImageJpegFormat, TwelveBitFilesAreRefusedAsUnsupported)
{
    // The baseline frame header rewritten as an extended one of 12-bit samples.
    JpegOptions options;
    options.greyscale = true;
    auto jpeg = makeJpeg(16, 16, options, busyPattern);
    // From the 0xff of the frame header, the code is at +1, the two length bytes at +2 and +3 and
    // the sample precision at +4. The check for 8 below confirms that the search hit the real
    // frame header before it is changed to 12.
    const long frame = findMarker(jpeg, 0xc0);
    ASSERT_GT(frame, 0);
    jpeg[(size_t) frame + 1] = 0xc1;
    ASSERT_EQ(jpeg[(size_t) frame + 4], 8);
    jpeg[(size_t) frame + 4] = 12;

    juce::String reason;
    // The data after the header is still 8-bit, so the refusal has to come from the header. Both
    // roads must give this reason and not the general one for damaged files.
    EXPECT_EQ(decodeRaster(jpeg, &reason), nullptr);
    EXPECT_EQ(reason, "12-bit JPEG is not supported.");
    EXPECT_FALSE(decodeJpeg(jpeg, &reason).isValid());
    EXPECT_EQ(reason, "12-bit JPEG is not supported.");
}
