/*
 * Builds small PNG, JPEG, TIFF, GIF and Exif data for tests, and provides scoped helpers for the
 * checks around them. The PNG, JPEG and TIFF writers ask a pixel callback for R, G, B, A and
 * convert that to the samples of the format. Other functions assemble or alter bytes by hand,
 * which allows sizes and lengths that the data does not back up. The allocation hooks feed one
 * shared counter, which the watch resets, switches on and reads.
 */
#include "ImageTestFixtures.h"

#include "tests/support/UniqueTemporaryFolder.h"

#include "core/SxPixelLimit.h"

#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include <jpeglib.h>
#include <libexif/exif-data.h>
#include <png.h>
#include <tiffio.h>
#include <zlib.h>

namespace ImageFixtures
{
    juce::MemoryBlock toBlock(const Bytes& bytes)
    {
        return juce::MemoryBlock(bytes.data(), bytes.size());
    }

    Bytes fromBlock(const juce::MemoryBlock& block)
    {
        const auto* data = static_cast<const uint8_t*>(block.getData());
        return Bytes(data, data + block.getSize());
    }

    //==========================================================================
    namespace
    {
        void appendPngBytes(png_structp png, png_bytep data, png_size_t length)
        {
            // libpng hands over the encoded stream piece by piece; the io pointer is the Bytes
            // object that makePng registered.
            auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
            out->insert(out->end(), data, data + length);
        }

        int channelsFor(int colourType)
        {
            switch (colourType)
            {
                case PNG_COLOR_TYPE_GRAY:       return 1;
                case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
                case PNG_COLOR_TYPE_RGB:        return 3;
                case PNG_COLOR_TYPE_RGB_ALPHA:  return 4;
                default:                        return 1; // palette index
            }
        }
    }

    // The pixel callback runs for each pixel once per pass, so for an interlaced image it must
    // give the same answer every time. A libpng error yields an empty vector.
    Bytes makePng(int width, int height, const PngOptions& options, const PixelSource& pixels)
    {
        Bytes out;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        // libpng reports errors by a long jump back to here, where setjmp then returns non-zero.
        // Both structs are freed and the bytes gathered so far are dropped.
        if (setjmp(png_jmpbuf(png)) != 0)
        {
            png_destroy_write_struct(&png, &info);
            return {};
        }

        png_set_write_fn(png, &out, appendPngBytes, nullptr);
        png_set_IHDR(png, info, (png_uint_32) width, (png_uint_32) height, options.bitDepth, options.colourType,
                     options.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);

        if (options.colourType == PNG_COLOR_TYPE_PALETTE)
        {
            png_color palette[4] = { { 255, 0, 0 }, { 0, 255, 0 }, { 0, 0, 255 }, { 255, 255, 255 } };
            png_set_PLTE(png, info, palette, 4);
            if (options.transparentIndex)
            {
                png_byte alpha[1] = { 0 };
                png_set_tRNS(png, info, alpha, 1, nullptr);
            }
        }

        if (options.physChunk)
            png_set_pHYs(png, info, options.pixelsPerUnitX, options.pixelsPerUnitY, options.physUnit);

        png_write_info(png, info);
        // Lets each row hold one byte per sample at depths 1, 2 and 4; libpng packs the bits
        // itself.
        if (options.bitDepth < 8)
            png_set_packing(png);
        if (options.bitDepth == 16)
            png_set_swap(png); // rows below are little-endian 16-bit samples

        const int channels = channelsFor(options.colourType);
        const int bytesPerSample = options.bitDepth == 16 ? 2 : 1;
        const int maxValue = (1 << options.bitDepth) - 1;
        // For Adam7 this returns 7, and libpng then wants every full row in each pass and picks
        // the pixels it needs.
        const int passes = options.interlaced ? png_set_interlace_handling(png) : 1;
        std::vector<uint8_t> row((size_t) width * (size_t) channels * (size_t) bytesPerSample);

        for (int pass = 0; pass < passes; ++pass)
            for (int y = 0; y < height; ++y)
            {
                for (int x = 0; x < width; ++x)
                {
                    uint8_t rgba[4] {};
                    pixels(x, y, rgba);
                    int samples[4] {};
                    switch (options.colourType)
                    {
                        case PNG_COLOR_TYPE_GRAY:       samples[0] = rgba[0]; break;
                        case PNG_COLOR_TYPE_GRAY_ALPHA: samples[0] = rgba[0]; samples[1] = rgba[3]; break;
                        case PNG_COLOR_TYPE_RGB:        samples[0] = rgba[0]; samples[1] = rgba[1]; samples[2] = rgba[2]; break;
                        case PNG_COLOR_TYPE_RGB_ALPHA:
                            samples[0] = rgba[0]; samples[1] = rgba[1]; samples[2] = rgba[2]; samples[3] = rgba[3];
                            break;
                        default: samples[0] = rgba[0]; break;
                    }

                    for (int c = 0; c < channels; ++c)
                    {
                        int value = samples[c];
                        // Scales 0..255 to the sample range, rounding down: 128 becomes 128 *
                        // 65535 / 255 = 32896 at 16 bits, 7 at 4 bits and 0 at 1 bit, where only
                        // 255 gives 1. A palette index is taken as it is and has to be below 4.
                        if (options.colourType != PNG_COLOR_TYPE_PALETTE)
                            value = value * maxValue / 255;
                        uint8_t* target = row.data() + ((size_t) x * (size_t) channels + (size_t) c) * (size_t) bytesPerSample;
                        if (bytesPerSample == 2)
                        {
                            target[0] = (uint8_t) (value & 0xff);
                            target[1] = (uint8_t) (value >> 8);
                        }
                        else
                            target[0] = (uint8_t) value;
                    }
                }
                png_write_row(png, row.data());
            }

        png_write_end(png, info);
        png_destroy_write_struct(&png, &info);
        return out;
    }

    //==========================================================================
    Bytes makeJpeg(int width, int height, const JpegOptions& options, const PixelSource& pixels)
    {
        jpeg_compress_struct info {};
        jpeg_error_mgr errors {};
        info.err = jpeg_std_error(&errors);
        jpeg_create_compress(&info);

        unsigned char* buffer = nullptr;
        unsigned long size = 0;
        // libjpeg allocates and grows the output on the C heap and updates buffer and size, which
        // leaves the freeing to this function.
        jpeg_mem_dest(&info, &buffer, &size);
        info.image_width = (JDIMENSION) width;
        info.image_height = (JDIMENSION) height;
        info.input_components = options.greyscale ? 1 : (options.invertedCmyk ? 4 : 3);
        info.in_color_space = options.greyscale ? JCS_GRAYSCALE : (options.invertedCmyk ? JCS_CMYK : JCS_RGB);
        // Depends on the input colour space just set, and resets density, quality and restart
        // settings, so the options must be applied after it.
        jpeg_set_defaults(&info);
        if (options.invertedCmyk)
            jpeg_set_colorspace(&info, JCS_CMYK);
        jpeg_set_quality(&info, options.quality, TRUE);
        info.write_JFIF_header = options.writeJfif ? TRUE : FALSE;
        info.density_unit = (UINT8) options.densityUnit;
        info.X_density = (UINT16) options.densityX;
        info.Y_density = (UINT16) options.densityY;
        info.restart_in_rows = options.restartInRows;
        jpeg_start_compress(&info, TRUE);

        // Markers can go in only between jpeg_start_compress and the first scanline, which places
        // them after SOI and any JFIF or Adobe marker.
        for (const auto& marker : options.markers)
            jpeg_write_marker(&info, marker.code, marker.payload.data(), (unsigned int) marker.payload.size());

        std::vector<uint8_t> row((size_t) width * 4);
        while (info.next_scanline < info.image_height)
        {
            const int y = (int) info.next_scanline;
            for (int x = 0; x < width; ++x)
            {
                uint8_t rgba[4] {};
                pixels(x, y, rgba);
                if (options.greyscale)
                    row[(size_t) x] = rgba[0];
                else if (options.invertedCmyk)
                {
                    // C, M, Y = 255 - R, G, B and K = 0, each inverted.
                    std::memcpy(row.data() + (size_t) x * 4, rgba, 3);
                    // Red (255, 0, 0) therefore ends up as the samples 255, 0, 0, 255: no cyan or
                    // black, full magenta and yellow, all inverted.
                    row[(size_t) x * 4 + 3] = 255;
                }
                else
                    std::memcpy(row.data() + (size_t) x * 3, rgba, 3);
            }
            JSAMPROW rowPointer = row.data();
            jpeg_write_scanlines(&info, &rowPointer, 1);
        }

        jpeg_finish_compress(&info);
        jpeg_destroy_compress(&info);
        Bytes out(buffer, buffer + size);
        std::free(buffer);
        return out;
    }

    // Steps from segment to segment by their length fields. Input too short for a marker gives an
    // empty list, and a segment running past the end is left out and ends the walk.
    std::vector<JpegMarker> listJpegMarkers(const Bytes& jpeg)
    {
        std::vector<JpegMarker> markers;
        size_t position = 2;
        while (position + 4 <= jpeg.size() && jpeg[position] == 0xff)
        {
            const int code = jpeg[position + 1];
            // Big-endian, and counts its own two bytes but not the marker: bytes 00 08 mean a
            // payload of 6, with the next marker 10 bytes after this one.
            const size_t length = ((size_t) jpeg[position + 2] << 8) | jpeg[position + 3];
            if (length < 2 || position + 2 + length > jpeg.size())
                break;
            markers.push_back({ code, Bytes(jpeg.begin() + (long) position + 4, jpeg.begin() + (long) (position + 2 + length)) });
            // Start of scan is still listed, but entropy-coded data follows it, which has no
            // length to step over.
            if (code == 0xda)
                break;
            position += 2 + length;
        }
        return markers;
    }

    //==========================================================================
    Bytes makeExifPayload(int orientation, bool littleEndian)
    {
        ExifData* data = exif_data_new();
        const ExifByteOrder order = littleEndian ? EXIF_BYTE_ORDER_INTEL : EXIF_BYTE_ORDER_MOTOROLA;
        exif_data_set_byte_order(data, order);
        exif_data_set_data_type(data, EXIF_DATA_TYPE_COMPRESSED);

        ExifEntry* make = exif_entry_new();
        // The entry must belong to a directory before it is initialised, because libexif takes the
        // byte order from the parent data. The directory holds its own reference, so the unref
        // below gives up only ours.
        exif_content_add_entry(data->ifd[EXIF_IFD_0], make);
        exif_entry_initialize(make, EXIF_TAG_MAKE);
        const char* makeText = "TestCam";
        make->components = std::strlen(makeText) + 1;
        make->format = EXIF_FORMAT_ASCII;
        make->size = (unsigned int) make->components;
        std::free(make->data); // whatever initialize allocated (libexif's default allocator is the C heap)
        make->data = static_cast<unsigned char*>(std::malloc(make->size));
        std::memcpy(make->data, makeText, make->size);
        exif_entry_unref(make);

        ExifEntry* entry = exif_entry_new();
        exif_content_add_entry(data->ifd[EXIF_IFD_0], entry);
        exif_entry_initialize(entry, EXIF_TAG_ORIENTATION);
        // Written in the same order as declared for the whole data; a mismatch would turn 6 into
        // 1536.
        exif_set_short(entry->data, order, (ExifShort) orientation);
        exif_entry_unref(entry);

        unsigned char* buffer = nullptr;
        unsigned int size = 0;
        exif_data_save_data(data, &buffer, &size);
        Bytes payload(buffer, buffer + size);
        std::free(buffer);
        exif_data_unref(data);
        return payload;
    }

    //==========================================================================
    bool writeTiff(const juce::File& file, int width, int height, const PixelSource& pixels, int orientation)
    {
        TIFF* tiff = TIFFOpen(file.getFullPathName().toRawUTF8(), "w");
        if (tiff == nullptr)
            return false;

        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, (uint32_t) width);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, (uint32_t) height);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 4);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
        TIFFSetField(tiff, TIFFTAG_ORIENTATION, (uint16_t) orientation);
        const uint16_t extra[1] = { EXTRASAMPLE_UNASSALPHA };
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, (uint32_t) -1); // one strip, whatever the height

        std::vector<uint8_t> row((size_t) width * 4);
        bool ok = true;
        for (int y = 0; y < height && ok; ++y)
        {
            for (int x = 0; x < width; ++x)
                pixels(x, y, row.data() + (size_t) x * 4);
            ok = TIFFWriteScanline(tiff, row.data(), (uint32_t) y, 0) == 1;
        }
        TIFFClose(tiff);
        return ok;
    }

    // Edits the first directory in place and leaves the pixel data alone, so a small file can
    // claim huge dimensions. Returns true only if exactly two size entries were rewritten; on
    // false one may already have changed.
    bool patchTiffSize(Bytes& tiff, uint32_t width, uint32_t height)
    {
        auto read16 = [&](size_t at) { return (uint32_t) tiff[at] | ((uint32_t) tiff[at + 1] << 8); };
        auto read32 = [&](size_t at) { return read16(at) | (read16(at + 2) << 16); };
        auto write32 = [&](size_t at, uint32_t value)
        {
            for (int i = 0; i < 4; ++i)
                tiff[at + (size_t) i] = (uint8_t) (value >> (8 * i));
        };

        if (tiff.size() < 8 || tiff[0] != 'I' || tiff[1] != 'I')
            return false;
        const size_t ifd = read32(4);
        if (ifd + 2 > tiff.size())
            return false;

        int patched = 0;
        const uint32_t count = read16(ifd);
        // An entry takes 12 bytes: tag 2, type 2, count 4, value 4. The loop also stops at the
        // last entry that fits, should the count claim more.
        for (uint32_t i = 0; i < count && ifd + 2 + (i + 1) * 12 <= tiff.size(); ++i)
        {
            const size_t entry = ifd + 2 + i * 12;
            const uint32_t tag = read16(entry);
            if (tag != TIFFTAG_IMAGEWIDTH && tag != TIFFTAG_IMAGELENGTH)
                continue;
            // A SHORT field stops at 65535, so the type is widened first. Width 70000 is 0x11170
            // and is stored as 70 11 01 00.
            tiff[entry + 2] = 4; // LONG
            tiff[entry + 3] = 0;
            write32(entry + 4, 1);
            write32(entry + 8, tag == TIFFTAG_IMAGEWIDTH ? width : height);
            ++patched;
        }
        return patched == 2;
    }

    void appendPngChunk(Bytes& png, const char* type, const Bytes& data)
    {
        auto put32 = [&png](uint32_t value)
        {
            for (int i = 3; i >= 0; --i)
                png.push_back((uint8_t) (value >> (8 * i)));
        };
        put32((uint32_t) data.size());
        // Kept as an offset because the inserts may move the buffer. The CRC covers type and data
        // but not the length, hence the start here and the 4 added below.
        const size_t typeStart = png.size();
        png.insert(png.end(), type, type + 4);
        png.insert(png.end(), data.begin(), data.end());
        put32((uint32_t) crc32(0, png.data() + typeStart, (uInt) (data.size() + 4)));
    }

    // The input must hold at least 33 bytes and begin with signature and IHDR. The chunks keep the
    // order given and land before any palette or image data.
    Bytes insertPngChunks(const Bytes& png, const std::vector<std::pair<std::string, Bytes>>& chunks)
    {
        constexpr size_t afterHeader = 8 + 25; // signature, IHDR with its length, type and CRC
        Bytes result(png.begin(), png.begin() + (std::ptrdiff_t) afterHeader);
        for (const auto& [type, data] : chunks)
            appendPngChunk(result, type.c_str(), data);
        result.insert(result.end(), png.begin() + (std::ptrdiff_t) afterHeader, png.end());
        return result;
    }

    Bytes makePngClaimingChunk(const char* type, uint32_t claimedLength)
    {
        PngOptions options;
        options.colourType = PNG_COLOR_TYPE_GRAY;
        auto png = makePng(1, 1, options, [](int, int, uint8_t* rgba) { rgba[0] = rgba[1] = rgba[2] = rgba[3] = 255; });
        png.resize(8 + 25); // signature, IHDR with its length, type and CRC
        // The length is written as claimed, whatever follows: 1000 is stored as 00 00 03 E8 ahead
        // of sixteen bytes of data.
        for (int i = 3; i >= 0; --i)
            png.push_back((uint8_t) (claimedLength >> (8 * i)));
        png.insert(png.end(), type, type + 4);
        const char filler[] = "Comment\0abcdefgh";
        // Takes 16 bytes, which leaves out the literal's own terminator; no CRC follows.
        png.insert(png.end(), filler, filler + 16);
        return png;
    }

    Bytes makeGreyTiff(const std::vector<TiffEntry>& entries)
    {
        // TIFF wants its entries in ascending tag order, and the map's ordering provides that for
        // added tags too.
        std::map<uint16_t, TiffEntry> directory {
            { TIFFTAG_IMAGEWIDTH, { TIFFTAG_IMAGEWIDTH, TIFF_LONG, 1, 1 } },
            { TIFFTAG_IMAGELENGTH, { TIFFTAG_IMAGELENGTH, TIFF_LONG, 1, 1 } },
            { TIFFTAG_BITSPERSAMPLE, { TIFFTAG_BITSPERSAMPLE, TIFF_SHORT, 1, 8 } },
            { TIFFTAG_COMPRESSION, { TIFFTAG_COMPRESSION, TIFF_SHORT, 1, COMPRESSION_NONE } },
            { TIFFTAG_PHOTOMETRIC, { TIFFTAG_PHOTOMETRIC, TIFF_SHORT, 1, PHOTOMETRIC_MINISBLACK } },
            { TIFFTAG_STRIPOFFSETS, { TIFFTAG_STRIPOFFSETS, TIFF_LONG, 1, 8 } },
            { TIFFTAG_SAMPLESPERPIXEL, { TIFFTAG_SAMPLESPERPIXEL, TIFF_SHORT, 1, 1 } },
            { TIFFTAG_ROWSPERSTRIP, { TIFFTAG_ROWSPERSTRIP, TIFF_LONG, 1, 1 } },
            { TIFFTAG_STRIPBYTECOUNTS, { TIFFTAG_STRIPBYTECOUNTS, TIFF_LONG, 1, 1 } },
        };
        // Replaces a default with the same tag; when the list repeats a tag, the last one wins.
        for (const auto& entry : entries)
            directory[entry.tag] = entry;

        Bytes tiff { 'I', 'I', 42, 0 };
        auto put = [&tiff](uint32_t value, int bytes)
        {
            for (int i = 0; i < bytes; ++i)
                tiff.push_back((uint8_t) (value >> (8 * i)));
        };
        // Offsets: header 0 to 7, pixel at 8 as StripOffsets says, pad at 9, directory at 10. The
        // pad keeps the directory on an even offset, as TIFF requires.
        put(10, 4);                            // the directory, after the pixel
        tiff.insert(tiff.end(), { 0x80, 0 });  // the pixel and a pad byte
        put((uint32_t) directory.size(), 2);
        for (const auto& [tag, entry] : directory)
        {
            put(tag, 2);
            put(entry.type, 2);
            put(entry.count, 4);
            // Little-endian order puts a SHORT in the first two of the four bytes, where TIFF
            // expects it: 8 becomes 08 00 00 00.
            put(entry.value, 4);
        }
        put(0, 4);                             // no next directory
        return tiff;
    }

    //==========================================================================
    Bytes makeGif(int width, int height, bool transparentIndex, const std::vector<uint8_t>& indexes)
    {
        Bytes out { 'G', 'I', 'F', '8', '9', 'a' };
        auto put16 = [&](int value)
        {
            out.push_back((uint8_t) (value & 0xff));
            out.push_back((uint8_t) (value >> 8));
        };

        put16(width);
        put16(height);
        out.insert(out.end(), { 0x91, 0, 0 });                       // 4-colour global table
        out.insert(out.end(), { 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255 });
        out.insert(out.end(), { 0x21, 0xf9, 4, (uint8_t) (transparentIndex ? 1 : 0), 0, 0, 0, 0 });
        out.push_back(0x2c);
        put16(0);
        put16(0);
        put16(width);
        put16(height);
        out.push_back(0);
        out.push_back(2); // LZW minimum code size

        // LZW with 2-bit literals: clear 4, end 5, codes widen as the table grows.
        Bytes packed;
        // Codes are packed from the lowest bit up. At most 7 bits wait here when a code of up to
        // 12 bits arrives, so 32 bits are enough.
        uint32_t bitBuffer = 0;
        int bitCount = 0;
        int codeSize = 3;
        auto emit = [&](int code)
        {
            bitBuffer |= (uint32_t) code << bitCount;
            bitCount += codeSize;
            while (bitCount >= 8)
            {
                packed.push_back((uint8_t) (bitBuffer & 0xff));
                bitBuffer >>= 8;
                bitCount -= 8;
            }
        };

        // Maps a known run plus one more index to its code. The key prefix * 4 + index is unique
        // as long as each index is below 4.
        std::map<int, int> table;
        int nextCode = 6;
        // For indexes 0, 0 the codes are 4, 0, 0, 5 at 3 bits each, which pack to the bytes 04 0A.
        emit(4);
        int prefix = indexes.empty() ? -1 : indexes[0];
        for (size_t i = 1; i < indexes.size(); ++i)
        {
            const int key = prefix * 4 + indexes[i];
            const auto found = table.find(key);
            if (found != table.end())
            {
                prefix = found->second;
                continue;
            }

            emit(prefix);
            if (nextCode < 4096)
            {
                table[key] = nextCode;
                // The width grows when code 8, 16 and so on is entered, not one code earlier,
                // because a decoder's table runs one entry behind.
                if (nextCode == (1 << codeSize) && codeSize < 12)
                    ++codeSize;
                ++nextCode;
            }
            else
            {
                // The 12-bit code space is full: the clear code goes out at the current width,
                // then the table starts over with 3-bit codes.
                emit(4);
                table.clear();
                nextCode = 6;
                codeSize = 3;
            }
            prefix = indexes[i];
        }
        if (prefix >= 0)
            emit(prefix);
        emit(5);
        if (bitCount > 0)
            packed.push_back((uint8_t) bitBuffer);

        // GIF stores the data in blocks of at most 255 bytes, each led by its length; 300 bytes
        // become blocks of 255 and 45. A zero length ends them.
        for (size_t i = 0; i < packed.size(); i += 255)
        {
            const size_t chunk = std::min<size_t>(255, packed.size() - i);
            out.push_back((uint8_t) chunk);
            out.insert(out.end(), packed.begin() + (long) i, packed.begin() + (long) (i + chunk));
        }
        out.push_back(0);
        out.push_back(0x3b);
        return out;
    }

    //==========================================================================
    Bytes readFile(const juce::File& file)
    {
        juce::MemoryBlock block;
        // The result of the load is ignored, so a missing file comes back as an empty vector.
        file.loadFileAsData(block);
        return fromBlock(block);
    }

    bool writeFile(const juce::File& file, const Bytes& bytes)
    {
        // JUCE deletes the file when given zero bytes, so empty input leaves no file behind.
        return file.replaceWithData(bytes.data(), bytes.size());
    }

    void readPixel(const juce::Image& image, int x, int y, uint8_t* rgba)
    {
        // JUCE undoes the premultiplication here, so colours with low alpha may differ a little
        // from the source. A position outside the image reads as transparent black.
        const auto colour = image.getPixelAt(x, y);
        rgba[0] = colour.getRed();
        rgba[1] = colour.getGreen();
        rgba[2] = colour.getBlue();
        rgba[3] = colour.getAlpha();
    }
}

//==============================================================================
ScopedPixelLimit::ScopedPixelLimit(int64_t maxPixels) : previous(SxPixelLimit::getMaxPixels())
{
    // The old limit is saved in the initialiser list, before this call replaces it, so nested
    // scopes unwind correctly.
    SxPixelLimit::setMaxPixels(maxPixels);
}

ScopedPixelLimit::~ScopedPixelLimit()
{
    SxPixelLimit::setMaxPixels(previous);
}

//==============================================================================
namespace
{
    // One set of counters serves the whole process, so use one LargeAllocationWatch at a time: a
    // second would reset the count, and its end would stop the first. Constant initial values let
    // the hooks run before other static objects are set up.
    std::atomic<bool> watchingAllocations { false };
    std::atomic<size_t> watchedMinimum { 0 };
    std::atomic<int> watchedCount { 0 };

    // Runs inside the allocator, so it must not allocate itself. Relaxed order is enough because
    // the counter guards no other data.
    inline void noteAllocation(size_t bytes) noexcept
    {
        if (watchingAllocations.load(std::memory_order_relaxed) && bytes >= watchedMinimum.load(std::memory_order_relaxed))
            watchedCount.fetch_add(1, std::memory_order_relaxed);
    }
}

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator calls these hooks; GCC ships no header for them.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                          void (*)(const volatile void*));

namespace
{
    void onSanitizerMalloc(const volatile void*, size_t bytes) { noteAllocation(bytes); }
    void onSanitizerFree(const volatile void*) {}
    [[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks(onSanitizerMalloc, onSanitizerFree);
}
#else
// Without a sanitizer the C allocator is wrapped directly; the calls go on to
// glibc's own allocator, so free() needs no wrapper.
extern "C"
{
    void* __libc_malloc(size_t);
    void* __libc_calloc(size_t, size_t);
    void* __libc_realloc(void*, size_t);

    // The usual operator new calls malloc, so containers and new expressions are counted as well.
    void* malloc(size_t bytes)
    {
        noteAllocation(bytes);
        return __libc_malloc(bytes);
    }

    void* calloc(size_t count, size_t size)
    {
        // The division tests for overflow before multiplying: a product that would wrap is not
        // counted, and glibc fails the call. Size 0 is tested first to avoid dividing by zero.
        if (size == 0 || count <= (size_t) -1 / size)
            noteAllocation(count * size);
        return __libc_calloc(count, size);
    }

    void* realloc(void* pointer, size_t bytes)
    {
        // Counts the full new size, not the growth, so enlarging 1 MB to 2 MB counts as 2 MB.
        noteAllocation(bytes);
        return __libc_realloc(pointer, bytes);
    }
}
#endif

LargeAllocationWatch::LargeAllocationWatch(size_t minimumBytes)
{
    // The switch comes last, so that counting starts with a cleared count and the new minimum in
    // place.
    watchedCount.store(0);
    watchedMinimum.store(minimumBytes);
    watchingAllocations.store(true);
}

LargeAllocationWatch::~LargeAllocationWatch()
{
    watchingAllocations.store(false);
}

int LargeAllocationWatch::getCount() const
{
    return watchedCount.load();
}

//==============================================================================
// Made in one step: a free name looked up first and created afterwards could
// be taken by another test process started at the same moment, and whichever
// finished first would delete the other's files.
ScopedTestFolder::ScopedTestFolder() : folder(makeUniqueTemporaryFolder("sx-image-test-"))
{
}

ScopedTestFolder::~ScopedTestFolder()
{
    // A File obtained from getFile holds only a path and does not keep the folder alive past this
    // point.
    folder.deleteRecursively();
}
