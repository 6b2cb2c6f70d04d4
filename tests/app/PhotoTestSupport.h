#pragma once

// Photo files made by the tests through libjpeg, libpng, libtiff and libexif,
// readers of what the files carry (TIFF tags, JPEG segments, PNG chunks), and
// the product frame prepared for opening, rendering and saving photos.

#include "app/GenericAppDocument.h"
#include "app/TessarynAppComponent.h"
#include "core/SxImageRgbaBytes.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "tests/support/MessageLoopWait.h"
#include "tests/support/TemporaryHome.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <libexif/exif-data.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace phototest
{
    // A deterministic, clearly structured colour at (x, y).
    inline void patternPixel(int x, int y, uint8_t* rgb)
    {
        rgb[0] = (uint8_t) ((x * 7) & 255);
        rgb[1] = (uint8_t) ((y * 5) & 255);
        rgb[2] = (uint8_t) (((x / 16 + y / 16) & 1) ? 220 : 30);
    }

    // The EXIF APP1 payload ("Exif\0\0" + TIFF structure); orientation 0
    // and resolution 0 leave those tags out.
    inline std::vector<uint8_t> makeExifPayload(int orientation, int resolution)
    {
        ExifData* data = exif_data_new();
        exif_data_set_byte_order(data, EXIF_BYTE_ORDER_INTEL);
        auto setShort = [&](ExifTag tag, int value)
        {
            ExifEntry* entry = exif_entry_new();
            exif_content_add_entry(data->ifd[EXIF_IFD_0], entry);
            exif_entry_initialize(entry, tag);
            exif_set_short(entry->data, EXIF_BYTE_ORDER_INTEL, (ExifShort) value);
            exif_entry_unref(entry);
        };
        auto setRational = [&](ExifTag tag, int value)
        {
            ExifEntry* entry = exif_entry_new();
            exif_content_add_entry(data->ifd[EXIF_IFD_0], entry);
            exif_entry_initialize(entry, tag);
            exif_set_rational(entry->data, EXIF_BYTE_ORDER_INTEL, { (ExifLong) value, 1 });
            exif_entry_unref(entry);
        };
        if (orientation != 0)
            setShort(EXIF_TAG_ORIENTATION, orientation);
        if (resolution != 0)
        {
            setRational(EXIF_TAG_X_RESOLUTION, resolution);
            setRational(EXIF_TAG_Y_RESOLUTION, resolution);
        }
        unsigned char* bytes = nullptr;
        unsigned int size = 0;
        exif_data_save_data(data, &bytes, &size);
        std::vector<uint8_t> payload(bytes, bytes + size);
        std::free(bytes);
        exif_data_unref(data);
        return payload;
    }

    // An EXIF APP1 payload with an IFD0 Make and an IFD1 holding a small
    // JPEG thumbnail of width x height pixels.
    inline std::vector<uint8_t> makeExifPayloadWithThumbnail(const std::vector<uint8_t>& thumbnail)
    {
        ExifData* data = exif_data_new();
        exif_data_unset_option(data, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
        exif_data_set_byte_order(data, EXIF_BYTE_ORDER_INTEL);
        ExifEntry* make = exif_entry_new();
        exif_content_add_entry(data->ifd[EXIF_IFD_0], make);
        const char maker[] = "Thumb Maker";
        make->tag = EXIF_TAG_MAKE;
        make->format = EXIF_FORMAT_ASCII;
        make->components = sizeof(maker);
        make->size = sizeof(maker);
        make->data = static_cast<unsigned char*>(std::malloc(sizeof(maker)));
        std::memcpy(make->data, maker, sizeof(maker));
        exif_entry_unref(make);

        data->data = static_cast<unsigned char*>(std::malloc(thumbnail.size()));
        std::memcpy(data->data, thumbnail.data(), thumbnail.size());
        data->size = (unsigned int) thumbnail.size();

        unsigned char* bytes = nullptr;
        unsigned int size = 0;
        exif_data_save_data(data, &bytes, &size);
        std::vector<uint8_t> payload(bytes, bytes + size);
        std::free(bytes);
        exif_data_unref(data);
        return payload;
    }

    struct JpegOptions
    {
        int orientation = 0;       // EXIF orientation; 0 writes no EXIF block
        int exifResolution = 0;    // EXIF X/YResolution; 0 leaves them out
        int jfifDensity = 72;      // JFIF dots per inch
        int quality = 92;
        bool comment = false;      // adds a COM marker "made by the test"
    };

    inline bool writeJpeg(const juce::File& file, int width, int height, const JpegOptions& options = {})
    {
        FILE* out = std::fopen(file.getFullPathName().toRawUTF8(), "wb");
        if (out == nullptr)
            return false;
        jpeg_compress_struct info {};
        jpeg_error_mgr errors {};
        info.err = jpeg_std_error(&errors);
        jpeg_create_compress(&info);
        jpeg_stdio_dest(&info, out);
        info.image_width = (JDIMENSION) width;
        info.image_height = (JDIMENSION) height;
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, options.quality, TRUE);
        info.density_unit = 1;
        info.X_density = (UINT16) options.jfifDensity;
        info.Y_density = (UINT16) options.jfifDensity;
        jpeg_start_compress(&info, TRUE);
        if (options.orientation != 0 || options.exifResolution != 0)
        {
            const auto payload = makeExifPayload(options.orientation, options.exifResolution);
            jpeg_write_marker(&info, JPEG_APP0 + 1, payload.data(), (unsigned int) payload.size());
        }
        if (options.comment)
        {
            const char text[] = "made by the test";
            jpeg_write_marker(&info, JPEG_COM, (const JOCTET*) text, (unsigned int) std::strlen(text));
        }
        std::vector<uint8_t> row((size_t) width * 3);
        while (info.next_scanline < info.image_height)
        {
            for (int x = 0; x < width; ++x)
                patternPixel(x, (int) info.next_scanline, row.data() + x * 3);
            JSAMPROW rows[1] = { row.data() };
            jpeg_write_scanlines(&info, rows, 1);
        }
        jpeg_finish_compress(&info);
        jpeg_destroy_compress(&info);
        std::fclose(out);
        return true;
    }

    // Runs a tool that is not the product's (Debian's python3 with PIL,
    // tiffdump) and gives its exit status; output holds what it printed.
    inline int runOutsideTool(const juce::StringArray& command, juce::String& output)
    {
        juce::ChildProcess process;
        if (! process.start(command))
            return -1;
        output = process.readAllProcessOutput();
        process.waitForProcessToFinish(60000);
        return (int) process.getExitCode();
    }

    // Runs a Python script under Debian's python3, where PIL is installed.
    inline int runPillow(const juce::String& script, juce::String& output)
    {
        return runOutsideTool({ "/usr/bin/python3", "-c", script }, output);
    }

    // A JPEG written by PIL: JFIF density 300 dpi and an EXIF block that
    // holds only Make.
    inline bool writePillowJpegWithDensityOutsideExif(const juce::File& file, int width, int height)
    {
        juce::String output;
        const auto script = "from PIL import Image\n"
                            "im = Image.new('RGB', (" + juce::String(width) + ", " + juce::String(height)
                            + "), (200, 60, 40))\n"
                              "exif = Image.Exif()\n"
                              "exif[0x010f] = 'Outside Maker'\n"
                              "im.save('" + file.getFullPathName() + "', dpi=(300, 300), exif=exif.tobytes())\n";
        return runPillow(script, output) == 0 && file.existsAsFile();
    }

    // PIL's reading of a JPEG's density and EXIF resolution:
    // "<dpi x> <dpi y> <EXIF XResolution or None>".
    inline juce::String readPillowJpegResolution(const juce::File& file)
    {
        juce::String output;
        const auto script = "from PIL import Image\n"
                            "im = Image.open('" + file.getFullPathName() + "')\n"
                            "x, y = im.info.get('dpi', (0, 0))\n"
                            "print(round(float(x)), round(float(y)), im.getexif().get(282))\n";
        runPillow(script, output);
        return output.trim();
    }

    // RGBA with alpha = 255 - ((x + y) & 255), or 0 left of transparentLeft.
    inline bool writePngWithAlpha(const juce::File& file, int width, int height, int transparentLeft = 0)
    {
        FILE* out = std::fopen(file.getFullPathName().toRawUTF8(), "wb");
        if (out == nullptr)
            return false;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        if (setjmp(png_jmpbuf(png)))
        {
            png_destroy_write_struct(&png, &info);
            std::fclose(out);
            return false;
        }
        png_init_io(png, out);
        png_set_IHDR(png, info, (png_uint_32) width, (png_uint_32) height, 8, PNG_COLOR_TYPE_RGB_ALPHA,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        std::vector<uint8_t> row((size_t) width * 4);
        for (int y = 0; y < height; ++y)
        {
            for (int x = 0; x < width; ++x)
            {
                patternPixel(x, y, row.data() + x * 4);
                row[(size_t) x * 4 + 3] = x < transparentLeft ? 0 : (uint8_t) (255 - ((x + y) & 255));
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        std::fclose(out);
        return true;
    }

    // RGBA TIFF, top row first; resolution 0 writes no resolution tags.
    inline bool writeTiff(const juce::File& file, int width, int height, float resolution = 0.0f)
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
        // No ExtraSamples tag: libtiff's RGBA reader then takes the fourth
        // sample as alpha as it stands (the layout of older saves).
        if (resolution > 0.0f)
        {
            TIFFSetField(tiff, TIFFTAG_XRESOLUTION, resolution);
            TIFFSetField(tiff, TIFFTAG_YRESOLUTION, resolution);
        }
        std::vector<uint8_t> row((size_t) width * 4);
        for (int y = 0; y < height; ++y)
        {
            for (int x = 0; x < width; ++x)
            {
                patternPixel(x, y, row.data() + x * 4);
                row[(size_t) x * 4 + 3] = (uint8_t) (255 - ((x + y) & 127));
            }
            TIFFWriteScanline(tiff, row.data(), (uint32_t) y, 0);
        }
        TIFFClose(tiff);
        return true;
    }

    // A little-endian TIFF header whose tags claim width x height pixels
    // over a few bytes of data.
    inline bool writeTiffClaimingSize(const juce::File& file, uint32_t width, uint32_t height)
    {
        juce::MemoryOutputStream out;
        out.write("II*\0", 4);
        out.writeInt(8);
        struct Entry { uint16_t tag, type; uint32_t count, value; };
        const Entry entries[] = { { 256, 4, 1, width }, { 257, 4, 1, height }, { 258, 3, 1, 8 },
                                  { 259, 3, 1, 1 },     { 262, 3, 1, 1 },      { 273, 4, 1, 200 },
                                  { 277, 3, 1, 1 },     { 278, 4, 1, height }, { 279, 4, 1, 16 } };
        out.writeShort((short) (sizeof(entries) / sizeof(entries[0])));
        for (const auto& e : entries)
        {
            out.writeShort((short) e.tag);
            out.writeShort((short) e.type);
            out.writeInt((int) e.count);
            out.writeInt((int) e.value);
        }
        out.writeInt(0);
        while (out.getDataSize() < 216)
            out.writeByte(0);
        return file.replaceWithData(out.getData(), out.getDataSize());
    }

    // The first IFD's tags and their first value, read from the bytes.
    inline std::map<int, std::vector<uint32_t>> readTiffTags(const juce::File& file)
    {
        std::map<int, std::vector<uint32_t>> tags;
        juce::MemoryBlock bytes;
        if (! file.loadFileAsData(bytes) || bytes.getSize() < 8)
            return tags;
        const auto* b = static_cast<const uint8_t*>(bytes.getData());
        auto u16 = [&](size_t at) { return (uint32_t) (b[at] | (b[at + 1] << 8)); };
        auto u32 = [&](size_t at) { return (uint32_t) (b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | ((uint32_t) b[at + 3] << 24)); };
        if (b[0] != 'I' || b[1] != 'I')
            return tags;
        const size_t ifd = u32(4);
        const uint32_t count = u16(ifd);
        for (uint32_t i = 0; i < count; ++i)
        {
            const size_t entry = ifd + 2 + i * 12;
            const int tag = (int) u16(entry);
            const uint32_t type = u16(entry + 2), n = u32(entry + 4);
            std::vector<uint32_t> values;
            if (type == 3)
            {
                const size_t at = n <= 2 ? entry + 8 : u32(entry + 8);
                for (uint32_t k = 0; k < n; ++k)
                    values.push_back(u16(at + k * 2));
            }
            else if (type == 5)
            {
                const size_t at = u32(entry + 8);
                values.push_back(u32(at));
                values.push_back(u32(at + 4));
            }
            else
                values.push_back(u32(entry + 8));
            tags[tag] = values;
        }
        return tags;
    }

    struct JpegSegment
    {
        int marker = 0;
        juce::MemoryBlock payload;
    };

    // The segments before the scan data (SOI excluded).
    inline std::vector<JpegSegment> readJpegSegments(const juce::File& file)
    {
        std::vector<JpegSegment> segments;
        juce::MemoryBlock bytes;
        if (! file.loadFileAsData(bytes) || bytes.getSize() < 4)
            return segments;
        const auto* b = static_cast<const uint8_t*>(bytes.getData());
        size_t at = 2;
        while (at + 4 <= bytes.getSize() && b[at] == 0xff)
        {
            const int marker = b[at + 1];
            const size_t length = (size_t) (b[at + 2] << 8 | b[at + 3]);
            if (length < 2 || at + 2 + length > bytes.getSize())
                break;
            segments.push_back({ marker, juce::MemoryBlock(b + at + 4, length - 2) });
            if (marker == 0xda)
                break;
            at += 2 + length;
        }
        return segments;
    }

    // PNG chunks by type (the last of each type).
    inline std::map<juce::String, juce::MemoryBlock> readPngChunks(const juce::File& file)
    {
        std::map<juce::String, juce::MemoryBlock> chunks;
        juce::MemoryBlock bytes;
        if (! file.loadFileAsData(bytes) || bytes.getSize() < 8)
            return chunks;
        const auto* b = static_cast<const uint8_t*>(bytes.getData());
        size_t at = 8;
        while (at + 12 <= bytes.getSize())
        {
            const size_t length = (size_t) b[at] << 24 | (size_t) b[at + 1] << 16 | (size_t) b[at + 2] << 8 | b[at + 3];
            if (at + 12 + length > bytes.getSize())
                break;
            chunks[juce::String((const char*) b + at + 4, 4)] = juce::MemoryBlock(b + at + 8, length);
            at += 12 + length;
        }
        return chunks;
    }

    inline uint32_t bigEndian32(const juce::MemoryBlock& block, size_t at)
    {
        const auto* b = static_cast<const uint8_t*>(block.getData());
        return (uint32_t) b[at] << 24 | (uint32_t) b[at + 1] << 16 | (uint32_t) b[at + 2] << 8 | b[at + 3];
    }

    // The product frame over a private home, with the dialogs answered by
    // the test and the problems it reports recorded. A smaller preview box
    // keeps GPU renders quick; 0 keeps the product's.
    class PhotoFrame : public TessarynAppComponent
    {
    public:
        explicit PhotoFrame(int previewSide = 0)
        {
            if (previewSide > 0)
                profile.previewSize = { 0, 0, previewSide, previewSide };
            setSize(1200, 800);
            initialise();
        }

        ~PhotoFrame() override { prepareForShutdown(); }

        juce::File chooseImageFileToOpen() override { return fileToOpen; }
        juce::File chooseImageFileToSave(const juce::File& suggested) override
        {
            suggestedSaveFile = suggested;
            return fileToSave;
        }
        void showImageFileProblem(const juce::String& title, const juce::String& message) override
        {
            problems.add(title + ": " + message);
            if (showsAlerts)
                TessarynAppComponent::showImageFileProblem(title, message);
        }

        void setReplaying(bool shouldReplay) noexcept { handOff.replaying = shouldReplay; }
        void setHostKind(int kind) noexcept { handOff.hostKind = hostKindFromNumber(kind); }
        void setBatch(const juce::String& input, const juce::String& output) { getPhotoWorkflow().requestBatch(input, output); }
        bool hasBatchFailed() const noexcept { return photoWorkflow.batchFailed; }
        bool hasFullSizeResult() const noexcept { return photoWorkflow.fullSizeResult != nullptr; }
        bool wasQuitRequested() const noexcept { return quitRequested; }

        juce::File fileToOpen, fileToSave, suggestedSaveFile;
        juce::StringArray problems;
        // Problems are only recorded unless set: then the frame's alert shows too.
        bool showsAlerts = false;
    };

    using testloop::runUntil;

    inline juce::File productFolder(const TemporaryHome& home)
    {
        return home.getConfigFolder().getChildFile("Tessaryn Art");
    }

    // What the photo tests share: a private home with a "photos" folder, the
    // makers of the photos they open in it, and the frame, shown in a window
    // for tests that render. The frame is made by setUpFrame, once the test
    // knows there is an X server.
    class PhotoDesk
    {
    public:
        PhotoDesk() : photos(home.getHome().getChildFile("photos")) { photos.createDirectory(); }

        ~PhotoDesk() { tearDownFrame(); }

        void setUpFrame(int previewSide, bool inWindow)
        {
            frame = std::make_unique<PhotoFrame>(previewSide);
            if (! inWindow)
                return;
            window = std::make_unique<juce::DocumentWindow>("Tessaryn Art", juce::Colours::grey, 0);
            window->setContentNonOwned(frame.get(), true);
            window->setVisible(true);
        }

        void tearDownFrame()
        {
            if (frame != nullptr)
                frame->prepareForShutdown();
            if (window != nullptr)
                window->clearContentComponent();
            window.reset();
            frame.reset();
        }

        // Each maker answers the file it wrote, or File() when it failed.
        juce::File jpeg(const juce::String& name, int width, int height, const JpegOptions& options = {}) const
        {
            auto file = photos.getChildFile(name);
            return writeJpeg(file, width, height, options) ? file : juce::File();
        }

        juce::File pngWithAlpha(const juce::String& name, int width, int height, int transparentLeft = 0) const
        {
            auto file = photos.getChildFile(name);
            return writePngWithAlpha(file, width, height, transparentLeft) ? file : juce::File();
        }

        juce::File tiff(const juce::String& name, int width, int height, float resolution = 0.0f) const
        {
            auto file = photos.getChildFile(name);
            return writeTiff(file, width, height, resolution) ? file : juce::File();
        }

        // Opens a photo without starting a preview render, then lets renders
        // run again.
        bool openWithoutRender(const juce::File& file)
        {
            frame->setReplaying(true);
            const bool opened = file != juce::File() && frame->openImageFile(file, false);
            frame->setReplaying(false);
            return opened;
        }

        TemporaryHome home;
        juce::File photos;
        std::unique_ptr<PhotoFrame> frame;
        std::unique_ptr<juce::DocumentWindow> window;
    };
}
