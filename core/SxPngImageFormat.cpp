/*
 * Turns PNG streams into JUCE images, and images or rasters back into PNG streams, through libpng.
 * A decode checks the first header bytes itself, replays them to libpng ahead of the rest of the
 * stream, has libpng convert the pixels to the layout JUCE stores, and premultiplies the rows
 * last. Both writers describe their pixels as a size, a property set and a row-filling function,
 * then share one path that sends the rows out from top to bottom. libpng reports errors by
 * longjmp, so what must survive one sits in a state struct outside the function that calls setjmp.
 */
#include "SxPngImageFormat.h"

#include "SxFrameworkRowBands.h"
#include "SxImageRgbaBytes.h"
#include "SxPixelLimit.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace
{
    constexpr double inchesPerMetre = 39.3701;
    constexpr size_t headerPeekSize = 24; // signature + IHDR length, type, width, height

    // PNG stores its integers with the high byte first, whatever the machine. Each byte is widened
    // to unsigned before the shift, so a first byte of 0x80 or more cannot overflow a signed int.
    // The bytes 0, 0, 1, 44 give 256 + 44 = 300.
    uint32_t readBigEndian32(const uint8_t* p) noexcept
    {
        return ((uint32_t) p[0] << 24) | ((uint32_t) p[1] << 16) | ((uint32_t) p[2] << 8) | (uint32_t) p[3];
    }

    // Everything libpng's callbacks touch lives here, in memory, so that it
    // keeps its value across the longjmp of an error.
    struct ReadState
    {
        juce::InputStream* input = nullptr;
        uint8_t peeked[headerPeekSize] {};
        // Bytes held in peeked, and how many of them libpng has been given so far; peekedUsed
        // never passes peekedSize.
        size_t peekedSize = 0;
        size_t peekedUsed = 0;
        char errorText[200] {};
        // Owned here rather than on readPng's stack: a longjmp skips destructors.
        juce::Image image;
        std::vector<png_bytep> rows;
        jmp_buf jump;
    };

    // libpng requires that an error handler does not return, hence the longjmp back into readPng.
    // The text is copied first, cut to the buffer, because the message need not outlive the call.
    void onReadError(png_structp png, png_const_charp message)
    {
        auto* state = static_cast<ReadState*>(png_get_error_ptr(png));
        std::snprintf(state->errorText, sizeof(state->errorText), "%s", message != nullptr ? message : "");
        longjmp(state->jump, 1);
    }

    void onWarning(png_structp, png_const_charp) {}

    // libpng expects the whole length to be filled or an error raised. The peeked header bytes go
    // first, since the stream has already moved past them; one request may be served partly from
    // them and partly from the stream.
    void readFromStream(png_structp png, png_bytep data, png_size_t length)
    {
        auto* state = static_cast<ReadState*>(png_get_io_ptr(png));
        size_t done = 0;

        if (state->peekedUsed < state->peekedSize)
        {
            done = std::min(length, state->peekedSize - state->peekedUsed);
            std::memcpy(data, state->peeked + state->peekedUsed, done);
            state->peekedUsed += done;
        }

        while (done < length)
        {
            // A JUCE stream takes an int count, so one read is held to 1 << 30 bytes and the loop
            // fetches any remainder.
            const auto wanted = (int) std::min<size_t>(length - done, 1 << 30);
            const auto got = state->input->read(data + done, wanted);
            if (got <= 0)
                break;
            done += (size_t) got;
        }

        // png_error does not return, so libpng never goes on with a partly filled buffer.
        if (done < length)
            png_error(png, "The file ends early.");
    }

    // The writing counterpart of ReadState. The output is borrowed and has to outlive the write.
    struct WriteState
    {
        juce::OutputStream* output = nullptr;
        bool failed = false;
        // Owned here rather than on writePng's stack: a longjmp skips destructors.
        std::vector<uint8_t> row;
        jmp_buf jump;
    };

    void onWriteError(png_structp png, png_const_charp)
    {
        longjmp(static_cast<WriteState*>(png_get_error_ptr(png))->jump, 1);
    }

    // A refused write ends the whole encode: png_error jumps back to the setjmp in writePng, which
    // then answers false.
    void writeToStream(png_structp png, png_bytep data, png_size_t length)
    {
        auto* state = static_cast<WriteState*>(png_get_io_ptr(png));
        if (! state->output->write(data, length))
        {
            state->failed = true;
            png_error(png, "write failed");
        }
    }

    void flushStream(png_structp png)
    {
        static_cast<WriteState*>(png_get_io_ptr(png))->output->flush();
    }

    // PNG holds straight alpha while JUCE's ARGB pixels hold colours already multiplied by it.
    // Works in place, so running it twice on a row would darken the row.
    void premultiplyRow(uint8_t* row, int width) noexcept
    {
        auto* pixels = reinterpret_cast<juce::PixelARGB*>(row);
        for (int x = 0; x < width; ++x)
            pixels[x].premultiply();
    }

    // Straight-alpha R, G, B, A (or R, G, B) bytes of one framework image row.
    void fillWriteRow(uint8_t* out, const uint8_t* source, int width, int pixelStride,
                      juce::Image::PixelFormat pixelFormat, bool withAlpha) noexcept
    {
        // The source moves by pixelStride, which need not equal the bytes of one pixel's channels,
        // while out moves by 3 or 4 bytes according to withAlpha.
        for (int x = 0; x < width; ++x, source += pixelStride)
        {
            uint8_t r, g, b, a;
            if (pixelFormat == juce::Image::ARGB)
            {
                // Works on a copy, because the source row belongs to an image opened only for
                // reading.
                juce::PixelARGB p = *reinterpret_cast<const juce::PixelARGB*>(source);
                p.unpremultiply();
                r = p.getRed(); g = p.getGreen(); b = p.getBlue(); a = p.getAlpha();
            }
            else if (pixelFormat == juce::Image::RGB)
            {
                const auto& p = *reinterpret_cast<const juce::PixelRGB*>(source);
                r = p.getRed(); g = p.getGreen(); b = p.getBlue(); a = 255;
            }
            else
            {
                // A single-channel image is written as white at its alpha, as the
                // framework's own writer does.
                r = g = b = 255;
                a = *source;
            }

            *out++ = r; *out++ = g; *out++ = b;
            if (withAlpha)
                *out++ = a;
        }
    }

    // The ancillary chunks the decode has no use for. libpng would allocate
    // each one's declared length (up to 2 GiB, zero-filled) before finding
    // that the file ends: its own chunk size limit only warns when reading
    // and lets the chunk through. Skipped, they are read past a buffer at a
    // time; the ones kept (tRNS, pHYs) have fixed small sizes.
    void skipUnusedChunks(png_structp png)
    {
        // libpng wants the names packed at five bytes each. The literal's own closing terminator
        // completes the last one, so 17 names make 85 bytes and the division below gives 17.
        static const png_byte unused[] = "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0"
                                         "sBIT\0sCAL\0sPLT\0sRGB\0sTER\0tEXt\0tIME\0zTXt";
        constexpr int chunkNameBytes = 5; // four letters and the terminator
        png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, unused, (int) (sizeof(unused) / chunkNameBytes));
    }

    // Runs the libpng read into state.image; the caller owns the read structs.
    bool readPng(png_structp png, png_infop info, ReadState& state, juce::String& failureReason)
    {
        // setjmp answers 0 when it is set up and 1 when onReadError jumps back, so this block runs
        // only after a libpng error. It has to come before the first libpng call that can fail. A
        // reason already given is kept, as it is more exact than the general one.
        if (setjmp(state.jump) != 0)
        {
            if (failureReason.isEmpty())
                failureReason = describeDamagedImage("PNG");
            return false;
        }

        png_set_read_fn(png, &state, readFromStream);
        // A legal picture may be a single row or column, so one side may be as long as the whole
        // pixel budget. The cap of 0x7fffffff is the largest side the PNG format allows.
        const auto maxSide = (uint32_t) std::min<int64_t>(SxPixelLimit::getMaxPixels(), 0x7fffffff);
        png_set_user_limits(png, maxSide, maxSide);
        skipUnusedChunks(png);
        png_read_info(png, info);

        png_uint_32 width = 0, height = 0;
        int bitDepth = 0, colourType = 0, interlace = 0;
        png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, &interlace, nullptr, nullptr);

        if (! checkDecodedImageSize(width, height, failureReason))
            return false;

        const bool hasTransparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
        // Taken from the file's own colour type, before the conversions below change what libpng
        // delivers. A palette or grey image with a tRNS chunk counts as having alpha.
        const bool hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || hasTransparency;

        // From here to png_read_update_info the requests bring each colour type and depth to 8-bit
        // blue, green, red and, where there is transparency, alpha. They must all be made before
        // that call, which fixes the output layout that png_get_rowbytes then reports.
        if (colourType == PNG_COLOR_TYPE_PALETTE)
            png_set_palette_to_rgb(png);
        if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
            png_set_expand_gray_1_2_4_to_8(png);
        if (hasTransparency)
            png_set_tRNS_to_alpha(png);
        if (bitDepth == 16)
            png_set_strip_16(png);
        if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
            png_set_gray_to_rgb(png);
        // JUCE keeps blue first in memory, so libpng can decode straight into the image rows.
        png_set_bgr(png);
        png_set_interlace_handling(png);
        png_read_update_info(png, info);

        // libpng writes this many bytes through each row pointer, so a different size could run
        // past the image line. A row of 100 pixels must be 400 bytes with alpha and 300 without.
        const size_t expectedRowBytes = (size_t) width * (hasAlpha ? 4 : 3);
        if (png_get_rowbytes(png, info) != expectedRowBytes)
        {
            failureReason = "The PNG file uses a pixel layout that can't be read.";
            return false;
        }

        png_uint_32 ppmX = 0, ppmY = 0;
        int unit = 0;
        const bool hasPhys = png_get_pHYs(png, info, &ppmX, &ppmY, &unit) != 0;

        // The pixels are left uncleared because the decode overwrites them. The software type
        // keeps them in ordinary memory, which the row pointers below rely on.
        state.image = juce::Image(hasAlpha ? juce::Image::ARGB : juce::Image::RGB, (int) width, (int) height,
                                  false, juce::SoftwareImageType());
        state.rows.resize((size_t) height);
        {
            // The bitmap object is gone before png_read_image runs, so an error there skips no
            // destructor of it. The pointers stay usable because state.image keeps the pixel
            // memory alive.
            const juce::Image::BitmapData bitmap(state.image, juce::Image::BitmapData::writeOnly);
            for (png_uint_32 y = 0; y < height; ++y)
                state.rows[y] = bitmap.getLinePointer((int) y);
        }

        png_read_image(png, state.rows.data());

        // Done only after the whole image is read: an interlaced file fills the same rows over
        // several passes, and libpng works on straight values throughout.
        if (hasAlpha)
            for (png_uint_32 y = 0; y < height; ++y)
                premultiplyRow(state.rows[y], (int) width);

        auto* properties = state.image.getProperties();
        properties->set(SxImageProperty::originalImageHadAlpha, hasAlpha);

        // Without the metre unit, pHYs gives only the pixel's proportions, so no resolution is
        // set. With it, 2835 pixels per metre reads as about 72.01 dots per inch.
        if (hasPhys && unit == PNG_RESOLUTION_METER)
        {
            properties->set(SxImageProperty::resolutionX, (double) ((float) ppmX / (float) inchesPerMetre));
            properties->set(SxImageProperty::resolutionY, (double) ((float) ppmY / (float) inchesPerMetre));
        }

        return true;
    }

    // Fills one write row (R, G, B[, A]) for image row y.
    using RowFiller = std::function<void(uint8_t* out, int y)>;

    // What writePng needs to know of a picture, whatever its source. The properties pointer is
    // borrowed and must stay valid until the write ends.
    struct WriteRequest
    {
        int width = 0;
        int height = 0;
        bool withAlpha = true;
        const juce::NamedValueSet* properties = nullptr;
        RowFiller fillRow;
    };

    bool writePng(png_structp png, png_infop info, WriteState& state, const WriteRequest& request)
    {
        if (setjmp(state.jump) != 0)
            return false;

        const int width = request.width;
        const int height = request.height;
        const bool withAlpha = request.withAlpha;

        png_set_write_fn(png, &state, writeToStream, flushStream);
        png_set_IHDR(png, info, (png_uint_32) width, (png_uint_32) height, 8,
                     withAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        // Speed over size: one row filter and a low deflate level write a
        // camera-size photo several times faster than libpng's adaptive
        // filtering at level 6; readers accept any level.
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
        png_set_compression_level(png, 2);

        const auto* properties = request.properties;
        const auto dpiX = (float) properties->getWithDefault(SxImageProperty::resolutionX, 72);
        const auto dpiY = (float) properties->getWithDefault(SxImageProperty::resolutionY, 72);
        png_set_pHYs(png, info, SxPngImageFormat::pixelsPerMetreForDpi(dpiX),
                     SxPngImageFormat::pixelsPerMetreForDpi(dpiY), PNG_RESOLUTION_METER);

        png_write_info(png, info);

        // Sized for four channels in both cases; without alpha only the first width * 3 bytes are
        // used.
        state.row.resize((size_t) width * 4);
        for (int y = 0; y < height; ++y)
        {
            request.fillRow(state.row.data(), y);
            png_write_row(png, state.row.data());
        }

        png_write_end(png, info);
        return ! state.failed;
    }

    // Creates and destroys the libpng structs around writePng. An error jump lands inside
    // writePng, which returns false normally, so the destroy call below is reached on success and
    // failure alike.
    bool writeRequest(WriteState& state, const WriteRequest& request)
    {
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, onWriteError, onWarning);
        if (png == nullptr)
            return false;

        png_infop info = png_create_info_struct(png);
        const bool ok = info != nullptr && writePng(png, info, state, request);
        png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
        return ok;
    }
}

uint32_t SxPngImageFormat::pixelsPerMetreForDpi(float dotsPerInch) noexcept
{
    // The fraction is dropped: 72 gives 2834.65 and is stored as 2834, 300 gives 11811. The
    // negated comparison also catches NaN, which becomes 0 like zero and negative values, and
    // large values stop at the 32-bit maximum.
    const double value = std::trunc((double) dotsPerInch * inchesPerMetre);
    if (! (value > 0.0))
        return 0;
    return value >= 4294967295.0 ? 0xffffffffu : (uint32_t) value;
}

bool SxPngImageFormat::canUnderstand(juce::InputStream& input)
{
    // Uses up eight bytes of the stream, whereas decodeImageWithReason expects to start at the
    // signature, so the caller has to rewind in between.
    uint8_t signature[8] {};
    return input.read(signature, 8) == 8 && png_sig_cmp(signature, 0, 8) == 0;
}

bool SxPngImageFormat::usesFileExtension(const juce::File& file)
{
    return file.hasFileExtension("png");
}

juce::Image SxPngImageFormat::decodeImageWithReason(juce::InputStream& input, juce::String& failureReason)
{
    // readPng fills in its general reason only when this is empty, so an old text must not remain.
    failureReason.clear();
    ReadState state;
    state.input = &input;

    // The header is checked here, before libpng sets anything up.
    const auto got = input.read(state.peeked, (int) headerPeekSize);
    state.peekedSize = got > 0 ? (size_t) got : 0;
    // The signature takes 8 bytes and the chunk length 4, which puts the type IHDR at offset 12,
    // the width at 16 and the height at 20.
    if (state.peekedSize < headerPeekSize || png_sig_cmp(state.peeked, 0, 8) != 0
        || std::memcmp(state.peeked + 12, "IHDR", 4) != 0)
    {
        failureReason = describeDamagedImage("PNG");
        return {};
    }

    if (! checkDecodedImageSize(readBigEndian32(state.peeked + 16), readBigEndian32(state.peeked + 20),
                                failureReason))
        return {};

    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, onReadError, onWarning);
    if (png == nullptr)
    {
        failureReason = "There is not enough memory to read the PNG file.";
        return {};
    }

    png_infop info = png_create_info_struct(png);
    bool ok = false;
    if (info != nullptr)
        ok = readPng(png, info, state, failureReason);
    else
        failureReason = "There is not enough memory to read the PNG file.";

    // Reached whether readPng succeeded or came back through its error jump. The image belongs to
    // state, so freeing the structs leaves it intact.
    png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    return ok ? state.image : juce::Image();
}

bool SxPngImageFormat::writeImageToStream(const juce::Image& image, juce::OutputStream& output)
{
    if (! image.isValid())
        return false;

    WriteState state;
    state.output = &output;

    // Opened before libpng starts: its errors longjmp past the writer's frames.
    const juce::Image::BitmapData bitmap(image, juce::Image::BitmapData::readOnly);
    WriteRequest request;
    request.width = image.getWidth();
    request.height = image.getHeight();
    // Single-channel images are written with alpha too, since fillWriteRow turns their one channel
    // into it.
    request.withAlpha = image.getFormat() != juce::Image::RGB;
    request.properties = image.getProperties();
    // Captures by reference, which holds because bitmap and request live until writeRequest
    // returns.
    request.fillRow = [&](uint8_t* out, int y)
    { fillWriteRow(out, bitmap.getLinePointer(y), bitmap.width, bitmap.pixelStride, bitmap.pixelFormat, request.withAlpha); };

    return writeRequest(state, request);
}

bool SxPngImageFormat::writeRasterToStream(const SxImageRgbaBytes& raster, const juce::NamedValueSet& properties,
                                           juce::OutputStream& output)
{
    if (! raster.isValid())
        return false;

    WriteState state;
    state.output = &output;

    // Hands out rows that are read below as premultiplied ARGB at 4 bytes a pixel, so fillWriteRow
    // serves both writers.
    SxFrameworkRowBands bands(raster);
    WriteRequest request;
    request.width = raster.width;
    request.height = raster.height;
    request.withAlpha = true;
    request.properties = &properties;
    request.fillRow = [&](uint8_t* out, int y)
    { fillWriteRow(out, bands.getRow(y), raster.width, 4, juce::Image::ARGB, true); };

    return writeRequest(state, request);
}
