// Photo input and output at camera size: a 6000 x 4000 picture that the
// benchmark makes itself, decoded from JPEG (against a plain libjpeg-turbo
// decode of the same bytes), read from an RGBA TIFF, encoded as JPEG with
// markers and as PNG, and the small canvas repaint of copyToJuceImage; the
// TIFF read of a one-strip LZW photo and of a group 4 fax page beside
// `tiffcp -c none` of the same files (it prints `uptime`: the machine is shared).

#include "bench/support/PeerTiming.h"

#include "core/SxImageBridges.h"
#include "core/SxImageFileLoader.h"
#include "core/SxImageFormatRegistry.h"
#include "core/SxJpegImageFormat.h"
#include "core/SxPngImageFormat.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include <jpeglib.h>
#include <tiffio.h>

namespace imageIoBench
{

namespace
{
    // Together these give 24 million pixels. The TIFF layouts and the megapixels counter of the
    // plain decode use them too, so a change here reaches all of them.
    constexpr int photoWidth = 6000;
    constexpr int photoHeight = 4000;

    using Clock = std::chrono::steady_clock;

    // The clock is monotonic, so an adjustment of the system time during a run cannot distort a
    // duration.
    double secondsSince(Clock::time_point start)
    {
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

    // Smooth gradients, edges and fine grain, so that the encoders see
    // something like a photograph rather than flat colour.
    juce::Image makePhoto()
    {
        // The pixels start uninitialised because the loops below write every one. The software
        // image type keeps them in ordinary memory that can be addressed directly.
        juce::Image image(juce::Image::RGB, photoWidth, photoHeight, false, juce::SoftwareImageType());
        const juce::Image::BitmapData bitmap(image, juce::Image::BitmapData::writeOnly);
        uint32_t noise = 12345;
        for (int y = 0; y < photoHeight; ++y)
        {
            uint8_t* row = bitmap.getLinePointer(y);
            const float fy = (float) y / photoHeight;
            for (int x = 0; x < photoWidth; ++x, row += 3)
            {
                const float fx = (float) x / photoWidth;
                noise = noise * 1664525u + 1013904223u;
                // Four bits of the state give 0 to 15, shifted to -8 to 7. One grain value serves
                // all three channels of a pixel, so it varies brightness rather than colour.
                const int grain = (int) ((noise >> 24) & 15) - 8;
                const float wave = std::sin(fx * 40.0f + std::sin(fy * 13.0f) * 3.0f);
                // The horizon waves between 0.45 and 0.65 of the height. Rows below it use the
                // hill colours, which puts a hard edge across the picture.
                const bool hill = fy > 0.55f + 0.1f * std::sin(fx * 9.0f);
                // On the hill at fx = 0.5 the red base is 60 + 25 = 85; in the top row of the sky
                // it is 120. The wave then moves it by up to 20 and the grain by up to 8.
                const int r = (int) (hill ? 60 + 50 * fx : 120 + 100 * fy) + (int) (wave * 20) + grain;
                const int g = (int) (hill ? 110 + 60 * wave : 150 + 60 * fy) + grain;
                const int b = (int) (hill ? 40 : 230 - 60 * fy) + grain;
                // Bytes are stored blue first. The plain decoder asks for the same order, and both
                // TIFF writers reverse it.
                row[0] = (uint8_t) juce::jlimit(0, 255, b);
                row[1] = (uint8_t) juce::jlimit(0, 255, g);
                row[2] = (uint8_t) juce::jlimit(0, 255, r);
            }
        }
        return image;
    }

    void addMarkers(juce::Image& image)
    {
        // Properties belong to the pixel data that image handles share, and a null image has none,
        // so this needs a real picture.
        auto& properties = *image.getProperties();
        properties.set("resX", 300);
        properties.set("resY", 300);
        // The count has to match the numbered Marker and MarkerData pairs that follow, which are
        // numbered from 0.
        properties.set("markerCount", 2);
        properties.set("Marker0", 0xe1);
        // The length is given because the text contains zero bytes. After the six-byte Exif prefix
        // comes a little-endian TIFF header whose directory, at offset 8, has no entries.
        juce::MemoryBlock exif("Exif\0\0II*\0\x08\0\0\0\0\0", 16);
        // Twelve characters repeated 400 times make 4800 bytes, without the terminator. With the
        // 16 before them the block has 4816, well under the 64 KB limit of a JPEG marker segment.
        exif.append(juce::String::repeatedString("camera data ", 400).toRawUTF8(), 4800);
        // JUCE's encoding is not standard Base64, so the text has to be read back with
        // MemoryBlock's own decoder.
        properties.set("MarkerData0", exif.toBase64Encoding());
        properties.set("Marker1", 0xfe);
        properties.set("MarkerData1", juce::MemoryBlock("benchmark photo", 15).toBase64Encoding());
    }

    // What a TIFF written by writeTiff holds: several samples a pixel are
    // contiguous, and a fourth one is an unassociated alpha.
    struct TiffLayout
    {
        // The callers fill this struct by position, so changing the order of the members would
        // silently change what each number means.
        int width, height;
        int bitsPerSample, samplesPerPixel;
        int photometric, compression;
        // Equal to the height, it puts the whole picture in one strip; 16 splits the photo's 4000
        // rows into 250 strips.
        int rowsPerStrip;
    };

    // Writes the rows that fillRow makes, top first; no file when it cannot
    // be made.
    void writeTiff(const juce::File& file, const TiffLayout& layout,
                   const std::function<void(int y, uint8_t* row)>& fillRow)
    {
        TIFF* out = TIFFOpen(file.getFullPathName().toRawUTF8(), "w");
        if (out == nullptr)
            return;
        // The tags must be set before the first row is written, since libtiff fixes its layout
        // then. TIFFSetField takes variable arguments, so each must have the type that the tag
        // expects, hence the 32-bit casts for the sizes.
        TIFFSetField(out, TIFFTAG_IMAGEWIDTH, (uint32_t) layout.width);
        TIFFSetField(out, TIFFTAG_IMAGELENGTH, (uint32_t) layout.height);
        TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, layout.bitsPerSample);
        TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, layout.samplesPerPixel);
        TIFFSetField(out, TIFFTAG_PHOTOMETRIC, layout.photometric);
        TIFFSetField(out, TIFFTAG_COMPRESSION, layout.compression);
        TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, (uint32_t) layout.rowsPerStrip);
        if (layout.samplesPerPixel > 1)
            TIFFSetField(out, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        // Without this tag, readers would not know what the sample beyond red, green and blue
        // means.
        if (layout.samplesPerPixel == 4)
        {
            const uint16_t extra[1] = { EXTRASAMPLE_UNASSALPHA };
            TIFFSetField(out, TIFFTAG_EXTRASAMPLES, 1, extra);
        }
        // Rows are rounded up to whole bytes: the fax page's 2480 one-bit pixels take 310 bytes,
        // an RGBA row of the photo 24000.
        const size_t rowBits = (size_t) layout.width * (size_t) (layout.bitsPerSample * layout.samplesPerPixel);
        std::vector<uint8_t> row((rowBits + 7) / 8);
        // Rows go out in ascending order, as a compressed strip requires. One buffer serves them
        // all, so fillRow must set every byte or the previous row shows through.
        for (int y = 0; y < layout.height; ++y)
        {
            fillRow(y, row.data());
            TIFFWriteScanline(out, row.data(), (uint32_t) y, 0);
        }
        // Closing writes the remaining data and the directory, so the file can be read only after
        // this.
        TIFFClose(out);
    }

    struct Photo
    {
        juce::Image image;
        juce::MemoryBlock jpeg;
        juce::File tiff;

        Photo()
        {
            image = makePhoto();
            // The markers are set before encoding, so they are in the JPEG that the decoders read
            // as well as on the image that the encoders write.
            addMarkers(image);
            // The stream trims the block to its real size when it is destroyed, so jpeg is
            // complete only once the constructor has ended.
            juce::MemoryOutputStream out(jpeg, false);
            SxJpegImageFormat().writeImageToStream(image, out);
        }

        // The shared instance is static, so this runs at normal process exit. An empty path means
        // that no TIFF was ever asked for.
        ~Photo()
        {
            if (tiff != juce::File())
                tiff.deleteFile();
        }

        const juce::File& getTiff()
        {
            // The file is written on the first request only; later calls return the same one.
            if (tiff == juce::File())
            {
                // The path is stored before the file is written, so the destructor also removes a
                // file that was left incomplete.
                tiff = juce::File::getSpecialLocation(juce::File::tempDirectory)
                           .getNonexistentChildFile("sx-bench-photo", ".tif", false);
                writeRgbaTiff(tiff);
            }
            return tiff;
        }

    private:
        void writeRgbaTiff(const juce::File& file) const
        {
            const juce::Image::BitmapData bitmap(image, juce::Image::BitmapData::readOnly);
            writeTiff(file, { photoWidth, photoHeight, 8, 4, PHOTOMETRIC_RGB, COMPRESSION_NONE, 16 },
                      [&bitmap](int y, uint8_t* row)
                      {
                          const uint8_t* source = bitmap.getLinePointer(y);
                          for (int x = 0; x < photoWidth; ++x, source += 3, row += 4)
                          {
                              // The image holds blue first while TIFF wants red first, so the
                              // outer bytes change places. The image has no alpha, so it is set to
                              // opaque.
                              row[0] = source[2];
                              row[1] = source[1];
                              row[2] = source[0];
                              row[3] = 255;
                          }
                      });
        }
    };

    Photo& photo()
    {
        // The photo is made on first use, not at start-up, so a run filtered to the canvas
        // benchmark does not pay for it. Benchmarks must ask for it before their timed loop.
        static Photo shared;
        return shared;
    }

    // The same bytes through libjpeg-turbo alone, into one RGB buffer.
    double plainLibjpegDecodeSeconds(const juce::MemoryBlock& jpeg)
    {
        // The measured time includes setting up the decoder and allocating the pixel buffer, not
        // just reading the rows.
        const auto start = Clock::now();
        jpeg_decompress_struct info {};
        jpeg_error_mgr errors {};
        // The error manager must be in place before the decompressor is created, since creation
        // can already report errors.
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, static_cast<const unsigned char*>(jpeg.getData()), (unsigned long) jpeg.getSize());
        jpeg_read_header(&info, TRUE);
        // Reading the header sets a default colour space, so this has to come after it and before
        // decompression starts. The value is an extension of libjpeg-turbo.
        info.out_color_space = JCS_EXT_BGR;
        jpeg_start_decompress(&info);
        // The output size is settled by jpeg_start_decompress. For this photo it gives 18000 bytes
        // a row and 72 million in all.
        const size_t stride = (size_t) info.output_width * 3;
        std::vector<uint8_t> pixels(stride * info.output_height);
        // The library advances output_scanline as it delivers rows, so it serves both as the loop
        // counter and as the row's place in the buffer.
        while (info.output_scanline < info.output_height)
        {
            JSAMPROW row = pixels.data() + stride * info.output_scanline;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        // Marks the pixels as used, so the optimiser cannot drop work whose result nobody reads.
        benchmark::DoNotOptimize(pixels.data());
        return secondsSince(start);
    }

    // The duration that the helper returns is discarded here; the figure reported is the library's
    // own timing of the loop.
    void BM_PlainLibjpegDecode(benchmark::State& state)
    {
        const auto& jpeg = photo().jpeg;
        for (auto _ : state)
            benchmark::DoNotOptimize(plainLibjpegDecodeSeconds(jpeg));
        state.counters["megapixels"] = photoWidth * photoHeight / 1.0e6;
    }

    void BM_JpegDecodeToRaster(benchmark::State& state)
    {
        const auto& jpeg = photo().jpeg;
        // The baseline is the fastest of three decodes, which lessens the effect of a passing
        // load. It is taken before the loop, so it is not part of the benchmark's time.
        double plain = 1.0e9;
        for (int i = 0; i < 3; ++i)
            plain = std::min(plain, plainLibjpegDecodeSeconds(jpeg));

        double decodeTotal = 0, conversionTotal = 0;
        for (auto _ : state)
        {
            auto start = Clock::now();
            const auto image = SxImageFormatRegistry::getInstance().loadFrom(jpeg.getData(), jpeg.getSize());
            decodeTotal += secondsSince(start);

            // The clock restarts so that building the raster is counted apart from decoding.
            start = Clock::now();
            SxImageRgbaBytes raster(image);
            conversionTotal += secondsSince(start);
            benchmark::DoNotOptimize(raster.pixels);
        }

        const double runs = (double) state.iterations();
        state.counters["decodeSeconds"] = decodeTotal / runs;
        state.counters["conversionSeconds"] = conversionTotal / runs;
        state.counters["plainLibjpegSeconds"] = plain;
        // Only decoding enters the ratio, not the conversion: a mean of 0.3 s against a baseline
        // of 0.2 s prints 1.5.
        state.counters["ratioToPlainLibjpeg"] = decodeTotal / runs / plain;
    }

    void BM_TiffRgbaRead(benchmark::State& state)
    {
        // The first call writes the file, so it has to happen before the timed loop.
        const auto& file = photo().getTiff();
        for (auto _ : state)
        {
            std::unique_ptr<SxImageRgbaBytes> image(loadImageFile(file));
            if (image == nullptr)
            {
                // After an error is reported the loop must be left at once, as the benchmark
                // library requires.
                state.SkipWithError("the TIFF could not be read");
                break;
            }
            benchmark::DoNotOptimize(image->pixels);
        }
    }

    //==========================================================================
    // The program's TIFF read beside `tiffcp -c none` of the same file to an
    // uncompressed one, in the same run: libtiff's decoding and a write of
    // the raw samples, so the ratio shows what the read adds to the decoding.

    enum class TiffPeerFile
    {
        // The values travel as integer benchmark arguments and are cast back in
        // BM_TiffReadBesideTiffcp.
        lzwOneStripPhoto, // the 24 MP photo, LZW, all rows in one strip
        faxPage           // an A4 page at 300 dpi, CCITT group 4
    };

    // Lines of "text" on a white page: black runs of many lengths.
    bool isInkAt(int x, int y)
    {
        const int line = y / 50, inLine = y % 50;
        if (inLine >= 30 || x < 150 || x > 2330)
            return false;
        // Every cell 23 pixels wide is hashed with wrapping unsigned arithmetic. When the top
        // three bits are zero, about one cell in eight, it is left blank like a gap between words.
        // Elsewhere 6 of every 11 columns are black, and the pattern shifts by 3 pixels a row,
        // which gives slanted strokes.
        const uint32_t word = (uint32_t) (x / 23 + line * 97) * 2654435761u;
        return (word >> 29) != 0 && ((x + inLine * 3) % 11) < 6;
    }

    void writeFaxPage(const juce::File& file)
    {
        constexpr int pageWidth = 2480, pageHeight = 3508;
        // In this photometric mode a zero bit is white, so a cleared row is blank paper.
        writeTiff(file, { pageWidth, pageHeight, 1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4, pageHeight },
                  [](int y, uint8_t* row)
                  {
                      // The buffer still holds the previous row, and the loop below only sets
                      // bits, so it must be cleared first.
                      std::fill(row, row + (pageWidth + 7) / 8, 0);
                      // Eight pixels share a byte with the leftmost in the highest bit: x = 10
                      // sets 0x20 in byte 1.
                      for (int x = 0; x < pageWidth; ++x)
                          if (isInkAt(x, y))
                              row[x / 8] |= (uint8_t) (0x80 >> (x % 8));
                  });
    }

    void writeLzwOneStripPhoto(const juce::File& file)
    {
        const juce::Image::BitmapData bitmap(photo().image, juce::Image::BitmapData::readOnly);
        // With all 4000 rows in one strip, the compressed data has no second starting point from
        // which a reader could begin.
        writeTiff(file, { photoWidth, photoHeight, 8, 3, PHOTOMETRIC_RGB, COMPRESSION_LZW, photoHeight },
                  [&bitmap](int y, uint8_t* row)
                  {
                      const uint8_t* source = bitmap.getLinePointer(y);
                      for (int x = 0; x < photoWidth; ++x, source += 3, row += 3)
                      {
                          row[0] = source[2];
                          row[1] = source[1];
                          row[2] = source[0];
                      }
                  });
    }

    void BM_TiffReadBesideTiffcp(benchmark::State& state)
    {
        const auto kind = (TiffPeerFile) state.range(0);
        const auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                                .getNonexistentChildFile("sx-bench-tiff", "", false);
        // The call above only picks a free name, so the folder must be created before anything is
        // written into it.
        folder.createDirectory();
        const auto input = folder.getChildFile("input.tif");
        const auto raw = folder.getChildFile("raw.tif");
        if (kind == TiffPeerFile::faxPage)
            writeFaxPage(input);
        else
            writeLzwOneStripPhoto(input);

        // The shell's lookup returns non-zero when the tool is missing. The folder already holds
        // the input by then, so this early exit removes it as well.
        if (std::system("command -v tiffcp > /dev/null 2>&1") != 0)
        {
            state.SkipWithError("tiffcp is not installed (libtiff-tools)");
            folder.deleteRecursively();
            return;
        }
        std::system("uptime");
        // The paths are quoted so that a space in the temporary folder's name does not split them
        // in the shell.
        const std::string tiffcp = "tiffcp -c none \"" + input.getFullPathName().toStdString() + "\" \""
                                   + raw.getFullPathName().toStdString() + "\"";

        double ours = 0, peer = 0;
        int64_t pixels = 0;
        for (auto _ : state)
        {
            // The image is released inside the timed call, so freeing it counts towards the read.
            ours += bench::secondsOf([&]
            {
                std::unique_ptr<SxImageRgbaBytes> image(loadImageFile(input));
                pixels = image != nullptr ? (int64_t) image->width * image->height : 0;
            });
            // This time includes starting a shell and the tool as well as its writing of raw.tif,
            // which each iteration overwrites.
            peer += bench::secondsOf([&] { benchmark::DoNotOptimize(std::system(tiffcp.c_str())); });
        }
        // The value comes from the last iteration, where 0 stands for a null image.
        if (pixels == 0)
            state.SkipWithError("the TIFF could not be read");
        bench::reportBeside(state, "ours_ms", ours, "tiffcp_ms", peer, "ratio_to_tiffcp");
        state.counters["megapixels"] = (double) pixels / 1.0e6;
        state.counters["fileBytes"] = (double) input.getSize();
        // Removal comes last because the input's size is still read just above.
        folder.deleteRecursively();
    }

    // The photo encoded into memory an iteration; the file's size.
    template <typename Format>
    void timeEncoding(benchmark::State& state)
    {
        const auto& image = photo().image;
        size_t bytes = 0;
        for (auto _ : state)
        {
            // A new stream for each iteration means that the growth of its memory is part of the
            // encoding time.
            juce::MemoryOutputStream out;
            Format().writeImageToStream(image, out);
            bytes = out.getDataSize();
        }
        state.counters["fileBytes"] = (double) bytes;
    }

    // The photo carries the markers from addMarkers, so writing them is included in this timing.
    void BM_JpegEncodeWithMarkers(benchmark::State& state) { timeEncoding<SxJpegImageFormat>(state); }
    void BM_PngEncode(benchmark::State& state) { timeEncoding<SxPngImageFormat>(state); }

    // The brush repaint: one 240 x 240 stroke rectangle into the canvas image.
    void BM_CopyToJuceImageBrushRect(benchmark::State& state)
    {
        SxImageRgbaBytes raster(1500, 1000);
        raster.fill(0x80ff8040u);
        juce::Image canvas(juce::Image::ARGB, 1500, 1000, true);
        // Both corners belong to the rectangle: 600 to 839 is 240 pixels.
        const SxRect stroke(600, 400, 839, 639);
        for (auto _ : state)
            raster.copyToJuceImage(canvas, stroke, true);
    }
}

BENCHMARK(BM_PlainLibjpegDecode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_JpegDecodeToRaster)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TiffRgbaRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TiffReadBesideTiffcp)->Arg((int) TiffPeerFile::lzwOneStripPhoto)->Arg((int) TiffPeerFile::faxPage)
    ->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_JpegEncodeWithMarkers)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PngEncode)->Unit(benchmark::kMillisecond)->Iterations(1);
// No iteration count is fixed here, so the library repeats this short copy until its timing is
// steady enough.
BENCHMARK(BM_CopyToJuceImageBrushRect)->Unit(benchmark::kMicrosecond);

} // namespace imageIoBench
