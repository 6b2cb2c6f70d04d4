/*
 * Reads JPEG streams through libjpeg into a framework image or a raster, and writes either back as
 * JPEG. A decode passes from a public method through decodeJpeg to readJpeg, an encode through
 * encode to writeJpeg; the outer function installs the error hooks and destroys the libjpeg
 * object, the inner one holds the setjmp. Errors come back by longjmp, so what must be freed lives
 * in a DecodeState or EncodeState owned further out. Resolution and metadata markers travel as
 * named properties, which storeMarkers fills and collectMarkers takes up again.
 */
#include "SxJpegImageFormat.h"

#include "SxExifOrientation.h"
#include "SxFrameworkRowBands.h"
#include "SxImageRgbaBytes.h"
#include "SxUntrustedText.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

#if defined(__linux__)
 #include <sys/mman.h>
#endif

namespace
{
    constexpr size_t streamBufferSize = 65536;
    constexpr int comMarker = JPEG_COM;
    constexpr int app0Marker = JPEG_APP0;
    constexpr int app1Marker = JPEG_APP0 + 1;
    constexpr int app14Marker = JPEG_APP0 + 14;
    constexpr int maxWritableMarkerBytes = 65533; // the 16-bit length counts itself

    // Handed out by fillInputBuffer once the stream has ended. It must outlive the decode, since
    // libjpeg keeps a pointer into it.
    const JOCTET fakeEndOfImage[2] = { 0xff, JPEG_EOI };

    // The base must stay the first member: libjpeg passes back a jpeg_error_mgr pointer, which the
    // callbacks cast to this type. StreamSource and StreamDestination rely on the same layout.
    struct ErrorManager
    {
        jpeg_error_mgr base;
        jmp_buf jump;
        char message[JMSG_LENGTH_MAX] {};
        char firstWarning[JMSG_LENGTH_MAX] {};
        bool sawTruncation = false;
    };

    // Replaces libjpeg's default handler, which ends the process. It must not return, so it jumps
    // to the setjmp in readJpeg or writeJpeg; destructors of the frames in between do not run.
    void onError(j_common_ptr info)
    {
        auto* errors = reinterpret_cast<ErrorManager*>(info->err);
        errors->base.format_message(info, errors->message);
        longjmp(errors->jump, 1);
    }

    //==========================================================================
    struct StreamSource
    {
        jpeg_source_mgr base;
        juce::InputStream* input = nullptr;
        JOCTET buffer[streamBufferSize];
        bool reachedEnd = false;
    };

    // The message hook serves both directions, and a compressor has no src field, so
    // is_decompressor must be tested before the cast.
    bool hasSourceRunOut(j_common_ptr info)
    {
        if (! info->is_decompressor)
            return false;
        const auto* source = reinterpret_cast<const StreamSource*>(reinterpret_cast<j_decompress_ptr>(info)->src);
        return source != nullptr && source->reachedEnd;
    }

    // Warnings are not printed; the first is kept for the log. A decoder that
    // still needs data when the file has ended marks the image as truncated.
    // The same warning at a marker inside the file is damage libjpeg decodes
    // around, as other viewers do.
    void onMessage(j_common_ptr info, int level)
    {
        auto* errors = reinterpret_cast<ErrorManager*>(info->err);
        if (level >= 0)
            return;

        if (errors->base.num_warnings++ == 0)
            errors->base.format_message(info, errors->firstWarning);
        const bool needsMoreData = errors->base.msg_code == JWRN_HIT_MARKER || errors->base.msg_code == JWRN_JPEG_EOF;
        if (needsMoreData && hasSourceRunOut(info))
            errors->sawTruncation = true;
    }

    void initSource(j_decompress_ptr) {}
    void termSource(j_decompress_ptr) {}

    // Refills the buffer with up to 65536 bytes and returns TRUE even at the end, so libjpeg does
    // not suspend for lack of input. Reading in blocks can leave the stream's position beyond the
    // end of the JPEG data.
    boolean fillInputBuffer(j_decompress_ptr info)
    {
        auto* source = reinterpret_cast<StreamSource*>(info->src);
        const auto got = source->input->read(source->buffer, (int) streamBufferSize);

        if (got <= 0)
        {
            // As libjpeg's own sources do: end the data with an EOI so that the
            // decoder stops; it warns when it still needed data.
            source->reachedEnd = true;
            source->base.next_input_byte = fakeEndOfImage;
            source->base.bytes_in_buffer = 2;
            return TRUE;
        }

        source->base.next_input_byte = source->buffer;
        source->base.bytes_in_buffer = (size_t) got;
        return TRUE;
    }

    // Skips count bytes, refilling as often as needed. With 30000 bytes buffered and a count of
    // 100000, the first round leaves 70000, a full refill brings that to 4464, and the next one
    // ends inside the buffer. A zero or negative count does nothing.
    void skipInputData(j_decompress_ptr info, long count)
    {
        auto* source = reinterpret_cast<StreamSource*>(info->src);
        while (count > 0)
        {
            if ((long) source->base.bytes_in_buffer >= count)
            {
                source->base.next_input_byte += count;
                source->base.bytes_in_buffer -= (size_t) count;
                return;
            }
            count -= (long) source->base.bytes_in_buffer;
            fillInputBuffer(info);
            // Leaves the fake EOI unread as the next thing the decoder sees. Counting on would
            // take off two bytes per refill until count ran out.
            if (source->reachedEnd)
                return;
        }
    }

    //==========================================================================
    struct StreamDestination
    {
        jpeg_destination_mgr base;
        juce::OutputStream* output = nullptr;
        JOCTET buffer[streamBufferSize];
        bool failed = false;
    };

    void initDestination(j_compress_ptr info)
    {
        auto* destination = reinterpret_cast<StreamDestination*>(info->dest);
        destination->base.next_output_byte = destination->buffer;
        destination->base.free_in_buffer = streamBufferSize;
    }

    // libjpeg calls this when the buffer is full, and its contract is to write the whole buffer
    // whatever free_in_buffer says.
    boolean emptyOutputBuffer(j_compress_ptr info)
    {
        auto* destination = reinterpret_cast<StreamDestination*>(info->dest);
        if (! destination->output->write(destination->buffer, streamBufferSize))
        {
            destination->failed = true;
            // Does not come back: error_exit is onError, which jumps to writeJpeg's setjmp.
            ERREXIT(info, JERR_FILE_WRITE);
        }
        destination->base.next_output_byte = destination->buffer;
        destination->base.free_in_buffer = streamBufferSize;
        return TRUE;
    }

    // Called from jpeg_finish_compress to write the partly filled last buffer: with 60000 bytes
    // free, 5536 still have to go out. An encode that fails earlier does not get here, so the
    // output may then hold the beginning of a file.
    void termDestination(j_compress_ptr info)
    {
        auto* destination = reinterpret_cast<StreamDestination*>(info->dest);
        const size_t used = streamBufferSize - destination->base.free_in_buffer;
        if (used > 0 && ! destination->output->write(destination->buffer, used))
        {
            destination->failed = true;
            ERREXIT(info, JERR_FILE_WRITE);
        }
        destination->output->flush();
    }

    //==========================================================================
    // What the user is told when libjpeg gives up: a valid file of a kind it
    // does not decode says so; anything else is damage.
    juce::String describeJpegError(const jpeg_error_mgr& errors)
    {
        // For this code libjpeg puts the sample precision in the first integer parameter, so a
        // 12-bit file gives "12-bit JPEG is not supported."
        if (errors.msg_code == JERR_BAD_PRECISION)
            return juce::String(errors.msg_parm.i[0]) + "-bit JPEG is not supported.";
        return describeDamagedImage("JPEG");
    }

    // Turns one JFIF density into dots per inch. Unit 1 is already per inch, and unit 2 is per
    // centimetre: 118 gives 118 * 2.54 = 299.72, hence 300. Other units express just an aspect
    // ratio, and a 1 in either direction is read the same way, so both fall back to 72.
    int resolutionFromDensity(int unit, int density, int otherDensity)
    {
        if (density <= 0 || density == 1 || otherDensity == 1)
            return 72;
        if (unit == 1)
            return density;
        if (unit == 2)
            return (int) std::lround(density * 2.54);
        return 72;
    }

    // An EXIF block whose directory runs past its end is ignored as a whole:
    // kept, it would be written back into every saved copy.
    bool isBrokenExifMarker(const jpeg_saved_marker_ptr marker)
    {
        // The length test comes first so that memcmp does not read past a short payload. APP1 data
        // with another signature, such as XMP, does not count as broken.
        return marker->marker == app1Marker && marker->data_length >= 5
               && std::memcmp(marker->data, "Exif\0", 5) == 0
               && ! isIntactExifPayload(marker->data, marker->data_length);
    }

    //==========================================================================
    // libjpeg's own marker saving walks its whole list for every marker it
    // appends, so a file of many empty markers takes minutes. This one keeps
    // the same list with a pointer to its end, up to maxKeptMarkers, and
    // reads the JFIF and Adobe headers as libjpeg's does.
    struct MarkerKeeper
    {
        jpeg_saved_marker_ptr last = nullptr;
        int kept = 0;
        // Takes the payload of markers beyond the limit, which must still be read to reach the
        // next one. As a member it is not leaked by a longjmp during the read.
        std::vector<JOCTET> scratch;
    };

    constexpr unsigned int jfifHeaderBytes = 14;
    constexpr unsigned int adobeHeaderBytes = 12;

    JOCTET readMarkerByte(j_decompress_ptr info)
    {
        auto* source = info->src;
        if (source->bytes_in_buffer == 0 && ! source->fill_input_buffer(info))
            ERREXIT(info, JERR_CANT_SUSPEND);
        --source->bytes_in_buffer;
        return *source->next_input_byte++;
    }

    // Copies across refills: each round takes what the buffer holds or what is still wanted,
    // whichever is less. Past the end of the stream, repeated fake EOI pairs fill the remainder.
    void readMarkerBytes(j_decompress_ptr info, JOCTET* target, size_t count)
    {
        auto* source = info->src;
        while (count > 0)
        {
            if (source->bytes_in_buffer == 0 && ! source->fill_input_buffer(info))
                ERREXIT(info, JERR_CANT_SUSPEND);
            const size_t chunk = std::min(count, source->bytes_in_buffer);
            std::memcpy(target, source->next_input_byte, chunk);
            source->next_input_byte += chunk;
            source->bytes_in_buffer -= chunk;
            target += chunk;
            count -= chunk;
        }
    }

    // Registering keepMarker for APP0 and APP14 replaces libjpeg's own reading of them, so the
    // fields the decoder relies on are set here. The Adobe transform tells it how the colours are
    // encoded; the densities end up in resolutionFromDensity. Shorter or foreign payloads change
    // nothing.
    void examineJfifOrAdobe(j_decompress_ptr info, int code, const JOCTET* data, size_t size)
    {
        if (code == app0Marker && size >= jfifHeaderBytes && std::memcmp(data, "JFIF\0", 5) == 0)
        {
            info->saw_JFIF_marker = TRUE;
            info->JFIF_major_version = data[5];
            info->JFIF_minor_version = data[6];
            info->density_unit = data[7];
            // Big-endian: bytes 0x01 0x2c give 256 + 44 = 300.
            info->X_density = (UINT16) ((data[8] << 8) | data[9]);
            info->Y_density = (UINT16) ((data[10] << 8) | data[11]);
            if (info->JFIF_major_version != 1)
                WARNMS2(info, JWRN_JFIF_MAJOR, info->JFIF_major_version, info->JFIF_minor_version);
        }
        else if (code == app14Marker && size >= adobeHeaderBytes && std::memcmp(data, "Adobe", 5) == 0)
        {
            info->saw_Adobe_marker = TRUE;
            info->Adobe_transform = data[11];
        }
    }

    // A new item at the end of libjpeg's marker list, its data right behind it.
    jpeg_saved_marker_ptr appendKeptMarker(j_decompress_ptr info, MarkerKeeper& keeper, int code, unsigned int length)
    {
        // Header and payload share one block in the image pool. libjpeg frees it in
        // jpeg_destroy_decompress, so storeMarkers must copy the payload before then. An
        // allocation failure ends in onError.
        auto* marker = static_cast<jpeg_saved_marker_ptr>(info->mem->alloc_large(
            reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE, sizeof(jpeg_marker_struct) + length));
        marker->next = nullptr;
        marker->marker = (UINT8) code;
        marker->original_length = length;
        marker->data_length = length;
        marker->data = reinterpret_cast<JOCTET*>(marker + 1);

        if (keeper.last == nullptr)
            info->marker_list = marker;
        else
            keeper.last->next = marker;
        keeper.last = marker;
        ++keeper.kept;
        return marker;
    }

    // libjpeg calls this with the marker code in unread_marker and the source just past it.
    // Whatever the limit says, the payload is read in full so that parsing resumes at the next
    // marker, and the JFIF and Adobe fields are taken from late markers too.
    boolean keepMarker(j_decompress_ptr info)
    {
        auto& keeper = *static_cast<MarkerKeeper*>(info->client_data);
        // Read in its own statement, because C++ leaves the order of two calls within one
        // expression open and the high byte comes first.
        const int high = readMarkerByte(info);
        const int length = ((high << 8) | readMarkerByte(info)) - 2; // the length counts itself
        // A stored length of 0 or 1 is smaller than the length field itself; the two bytes are
        // consumed and no payload is read.
        if (length < 0)
            return TRUE;

        JOCTET* data = nullptr;
        if (keeper.kept < SxJpegImageFormat::maxKeptMarkers)
            data = appendKeptMarker(info, keeper, info->unread_marker, (unsigned int) length)->data;
        else
        {
            keeper.scratch.resize((size_t) length);
            data = keeper.scratch.data();
        }

        readMarkerBytes(info, data, (size_t) length);
        examineJfifOrAdobe(info, info->unread_marker, data, (size_t) length);
        return TRUE;
    }

    void keepMarkers(j_decompress_ptr info, MarkerKeeper& keeper)
    {
        // This is how keepMarker finds the keeper, which must therefore outlive the decode.
        info->client_data = &keeper;
        jpeg_set_marker_processor(info, comMarker, keepMarker);
        for (int i = 0; i < 16; ++i)
            jpeg_set_marker_processor(info, app0Marker + i, keepMarker);
    }

    // Copies the payloads out of libjpeg's memory in file order. The numbering counts stored
    // markers, not list positions: if the second of three is a broken EXIF block, the others
    // become 0 and 1 and the count is 2, with no gap for collectMarkers to meet.
    void storeMarkers(j_decompress_ptr info, juce::NamedValueSet& properties)
    {
        int index = 0;
        for (auto* marker = info->marker_list; marker != nullptr; marker = marker->next)
        {
            if (isBrokenExifMarker(marker))
                continue;
            juce::MemoryBlock payload(marker->data, marker->data_length);
            properties.set(SxImageProperty::markerCodePrefix + juce::String(index), (int) marker->marker);
            properties.set(SxImageProperty::markerDataPrefix + juce::String(index), payload.toBase64Encoding());
            ++index;
        }

        if (index > 0)
            properties.set(SxImageProperty::markerCount, index);
    }

    // CMYK samples (inverted when the file has an Adobe marker, as photo
    // editors write them) to the colour's straight R, G, B.
    struct CmykToRgb
    {
        uint8_t red, green, blue;
    };

    // After the optional flip 255 means no ink, so each colour is its channel scaled by black: an
    // inverted c of 200 with a k of 128 gives 200 * 128 / 255 = 100. The largest product, 65025,
    // fits an int and divides back to 255.
    inline CmykToRgb rgbFromCmyk(const uint8_t* cmyk, bool inverted) noexcept
    {
        int c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        if (! inverted)
        {
            c = 255 - c; m = 255 - m; y = 255 - y; k = 255 - k;
        }
        return { (uint8_t) (c * k / 255), (uint8_t) (m * k / 255), (uint8_t) (y * k / 255) };
    }

    void cmykRowToBgr(const uint8_t* cmyk, uint8_t* bgr, int width, bool inverted) noexcept
    {
        for (int x = 0; x < width; ++x, cmyk += 4, bgr += 3)
        {
            const auto rgb = rgbFromCmyk(cmyk, inverted);
            bgr[0] = rgb.blue;
            bgr[1] = rgb.green;
            bgr[2] = rgb.red;
        }
    }

    // In place: each pixel's four CMYK bytes become its A, R, G, B.
    void cmykRowToArgb(uint8_t* row, int width, bool inverted) noexcept
    {
        for (int x = 0; x < width; ++x, row += 4)
        {
            // Computed in full before the first write, since the four bytes below overwrite its
            // input.
            const auto rgb = rgbFromCmyk(row, inverted);
            row[0] = 255;
            row[1] = rgb.red;
            row[2] = rgb.green;
            row[3] = rgb.blue;
        }
    }

    // Where the scanlines go: a framework RGB image (B, G, R in memory), or
    // straight into a raster's A, R, G, B rows.
    enum class DecodeTarget
    {
        frameworkImage,
        raster
    };

    // Lives in the caller's frame: a longjmp out of libjpeg skips destructors
    // of anything on readJpeg's stack.
    struct DecodeState
    {
        explicit DecodeState(DecodeTarget t) : target(t) {}

        const DecodeTarget target;
        bool keepMarkers = true;
        // Zeroed so that jpeg_destroy_decompress finds no memory manager and does nothing if
        // jpeg_create_decompress fails early.
        jpeg_decompress_struct info {};
        ErrorManager errors;
        MarkerKeeper markerKeeper;
        std::unique_ptr<StreamSource> source = std::make_unique<StreamSource>();
        juce::Image image;
        std::unique_ptr<SxImageRgbaBytes> raster;
        std::vector<uint8_t> cmykRow;
        juce::NamedValueSet properties;
    };

    // The scanlines land in fresh memory, which the kernel maps page by page
    // as it is first written; for a photo that is tens of thousands of page
    // faults, and on virtual machines they can cost several times the decode
    // itself. Transparent huge pages over the buffer's aligned part make them
    // a few dozen. Only a hint: the kernel may decline, and nothing else
    // changes.
    void adviseHugePages(uint8_t* memory, size_t bytes) noexcept
    {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        constexpr uintptr_t hugePageBytes = 2 * 1024 * 1024;
        if (bytes < 4 * hugePageBytes)
            return;
        const auto start = reinterpret_cast<uintptr_t>(memory);
        // Rounds the start up and the end down, so the advice covers whole huge pages inside the
        // buffer. A 10 MB buffer starting at 3 MB ends at 13 MB and yields the range 4 MB to 12
        // MB, four pages.
        const uintptr_t begin = (start + hugePageBytes - 1) & ~(hugePageBytes - 1);
        const uintptr_t end = (start + bytes) & ~(hugePageBytes - 1);
        if (end > begin)
            madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
        juce::ignoreUnused(memory, bytes);
#endif
    }

    // Makes the target's pixels; false (with the reason) when memory ran out.
    bool allocateTarget(DecodeState& state, int width, int height, uint8_t*& firstRow, size_t& lineStride,
                        juce::String& failureReason)
    {
        if (state.target == DecodeTarget::raster)
        {
            state.raster.reset(new (std::nothrow) SxImageRgbaBytes(width, height));
            if (state.raster == nullptr || ! state.raster->isValid())
            {
                failureReason = describeImageTooLargeForMemory(width, height);
                return false;
            }
            firstRow = state.raster->getPixels();
            lineStride = (size_t) state.raster->getLineStride();
            adviseHugePages(firstRow, lineStride * (size_t) height);
            return true;
        }

        // Not cleared, since a successful decode overwrites the rows. The software type keeps the
        // pixels in plain memory, so firstRow stays usable after bitmap is gone, for as long as
        // state.image holds them.
        state.image = juce::Image(juce::Image::RGB, width, height, false, juce::SoftwareImageType());
        const juce::Image::BitmapData bitmap(state.image, juce::Image::BitmapData::writeOnly);
        firstRow = bitmap.data;
        lineStride = (size_t) bitmap.lineStride;
        adviseHugePages(firstRow, lineStride * (size_t) height);
        return true;
    }

    // Does the decode proper and leaves its results in state. It can return early without cleaning
    // up, because decodeJpeg destroys the libjpeg object on success and failure alike.
    bool readJpeg(DecodeState& state, juce::String& failureReason)
    {
        auto& info = state.info;

        // Must come before the first libjpeg call, so that an error has a place to land. setjmp
        // returns 0 here and 1 when onError jumps back.
        if (setjmp(state.errors.jump) != 0)
        {
            failureReason = describeJpegError(state.errors.base);
            return false;
        }

        // This clears the struct apart from err and client_data, so src and the marker processors
        // have to be set afterwards.
        jpeg_create_decompress(&info);
        info.src = &state.source->base;
        state.source->base.init_source = initSource;
        state.source->base.fill_input_buffer = fillInputBuffer;
        state.source->base.skip_input_data = skipInputData;
        state.source->base.resync_to_restart = jpeg_resync_to_restart;
        state.source->base.term_source = termSource;

        // Has to precede jpeg_read_header, which already parses the markers in front of the image
        // data. Without it libjpeg's own handlers still read the JFIF and Adobe headers.
        if (state.keepMarkers)
            keepMarkers(&info, state.markerKeeper);

        if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK)
        {
            failureReason = describeDamagedImage("JPEG");
            return false;
        }

        // Checked before jpeg_start_decompress, which sets up libjpeg's buffers and, for a
        // multi-scan file, reads all the scans.
        if (! checkDecodedImageSize(info.image_width, info.image_height, failureReason))
            return false;

        const bool toRaster = state.target == DecodeTarget::raster;
        const bool isCmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
        // libjpeg turns YCCK into CMYK itself but does not convert CMYK to RGB, so those files
        // take a second step per row. For the others it writes the target's byte order directly,
        // with alpha 255 for JCS_EXT_ARGB.
        info.out_color_space = isCmyk ? JCS_CMYK : (toRaster ? JCS_EXT_ARGB : JCS_EXT_BGR);
        jpeg_start_decompress(&info);

        const int width = (int) info.output_width;
        const int height = (int) info.output_height;
        if (! checkDecodedImageSize(width, height, failureReason))
            return false;

        uint8_t* firstRow = nullptr;
        size_t lineStride = 0;
        if (! allocateTarget(state, width, height, firstRow, lineStride, failureReason))
            return false;

        // A raster row has room for the four CMYK bytes of each pixel, so those
        // are converted where they land; the framework's 3-byte rows need a
        // row of their own.
        const bool cmykThroughRow = isCmyk && ! toRaster;
        if (cmykThroughRow)
            state.cmykRow.resize((size_t) width * 4);
        const bool invertedCmyk = info.saw_Adobe_marker != 0;

        while (info.output_scanline < info.output_height)
        {
            uint8_t* row = firstRow + (size_t) info.output_scanline * lineStride;
            JSAMPROW target = cmykThroughRow ? state.cmykRow.data() : row;
            // A short read ends the loop with output_scanline below the height, which the check
            // after it reports as damage.
            if (jpeg_read_scanlines(&info, &target, 1) != 1)
                break;
            if (cmykThroughRow)
                cmykRowToBgr(state.cmykRow.data(), row, width, invertedCmyk);
            else if (isCmyk)
                cmykRowToArgb(row, width, invertedCmyk);
        }

        // Reaching the full height is not enough: when the data runs out, libjpeg makes up the
        // rest of the picture and carries on, and sawTruncation is what tells such an image from a
        // whole one.
        if (info.output_scanline < info.output_height || state.errors.sawTruncation)
        {
            failureReason = describeDamagedImage("JPEG");
            return false;
        }

        auto& properties = state.properties;
        properties.set(SxImageProperty::originalImageHadAlpha, false);
        const int resX = resolutionFromDensity(info.density_unit, info.X_density, info.Y_density);
        const int resY = resolutionFromDensity(info.density_unit, info.Y_density, info.X_density);
        properties.set(SxImageProperty::resolutionX, resX);
        properties.set(SxImageProperty::resolutionY, resY);
        storeMarkers(&info, properties);
        return true;
    }

    void logDamageDecodedAround(const ErrorManager& errors)
    {
        if (errors.base.num_warnings <= 0)
            return;
        juce::Logger::writeToLog("JPEG: decoded in full despite " + juce::String(errors.base.num_warnings)
                                 + " warning(s) from libjpeg, the first: "
                                 + juce::String::fromUTF8(errors.firstWarning));
    }

    // Runs one decode with error handling that returns instead of exiting.
    bool decodeJpeg(DecodeState& state, juce::InputStream& input, juce::String& failureReason)
    {
        failureReason.clear();
        state.source->input = &input;
        // err has to be in place before jpeg_create_decompress, which can already raise an error.
        // jpeg_std_error fills in the defaults, so the two replacements come after it.
        state.info.err = jpeg_std_error(&state.errors.base);
        state.errors.base.error_exit = onError;
        state.errors.base.emit_message = onMessage;

        const bool ok = readJpeg(state, failureReason);
        jpeg_destroy_decompress(&state.info);
        if (ok)
            logDamageDecodedAround(state.errors);
        return ok;
    }

    //==========================================================================
    bool isSupersededMarker(int code, const juce::MemoryBlock& data)
    {
        const auto* bytes = static_cast<const char*>(data.getData());
        const auto size = data.getSize();
        const bool isJfif = size >= 5 && std::memcmp(bytes, "JFIF\0", 5) == 0;
        const bool isAdobe = size >= 5 && std::memcmp(bytes, "Adobe", 5) == 0;

        // Under APP0 either signature is dropped, under APP14 the Adobe one. Other APP0 payloads,
        // for example a JFXX block, pass through.
        if (code == app0Marker)
            return isJfif || isAdobe;
        return code == app14Marker && isAdobe;
    }

    bool isWritableMarkerCode(int code)
    {
        return (code >= app0Marker && code <= app0Marker + 15) || code == comMarker;
    }

    struct EncodeState
    {
        jpeg_compress_struct info {};
        ErrorManager errors;
        std::unique_ptr<StreamDestination> destination = std::make_unique<StreamDestination>();
        std::vector<uint8_t> row;
        // Filled in step with markerCodes: entry i of both describes one marker.
        std::vector<juce::MemoryBlock> markerData;
        std::vector<int> markerCodes;
    };

    // An entry that does not decode, has a code outside APP0..APP15 and COM, or is superseded is
    // left out without failing the save. A negative count runs no rounds, and seven properties cap
    // the count at three.
    void collectMarkers(const juce::NamedValueSet& properties, EncodeState& state)
    {
        // Each marker needs two properties, so a larger count can only be wrong.
        const int count = juce::jmin((int) properties.getWithDefault(SxImageProperty::markerCount, 0),
                                     properties.size() / 2);
        for (int i = 0; i < count; ++i)
        {
            const int code = properties.getWithDefault(SxImageProperty::markerCodePrefix + juce::String(i), 0);
            juce::MemoryBlock data;
            const bool decoded = SxUntrustedText::readMemoryBlock(
                properties.getWithDefault(SxImageProperty::markerDataPrefix + juce::String(i), juce::String()).toString(),
                data, maxWritableMarkerBytes);

            // The size limit matters because jpeg_write_marker raises an error for a longer
            // payload, which would end the whole encode.
            if (! decoded || ! isWritableMarkerCode(code) || isSupersededMarker(code, data)
                || data.getSize() > (size_t) maxWritableMarkerBytes)
                continue;

            state.markerCodes.push_back(code);
            state.markerData.push_back(std::move(data));
        }
    }

    // Produces the byte order of JCS_EXT_BGR. JPEG has no alpha, so premultiplied colours are
    // divided back and the alpha is dropped: red 64 at alpha 128 becomes 64 * 255 / 128 = 127.
    void fillBgrRow(uint8_t* out, const uint8_t* source, int width, int pixelStride,
                    juce::Image::PixelFormat pixelFormat) noexcept
    {
        for (int x = 0; x < width; ++x, source += pixelStride, out += 3)
        {
            if (pixelFormat == juce::Image::ARGB)
            {
                juce::PixelARGB p = *reinterpret_cast<const juce::PixelARGB*>(source);
                p.unpremultiply();
                out[0] = p.getBlue(); out[1] = p.getGreen(); out[2] = p.getRed();
            }
            else
            {
                // A single-channel pixel: its one byte becomes a grey. RGB images do not get here,
                // since their rows go to libjpeg as they are.
                out[0] = out[1] = out[2] = *source;
            }
        }
    }

    // The B, G, R row handed to libjpeg for image row y: the source's own
    // row, or one converted into the state's row buffer.
    using RowGetter = std::function<JSAMPROW(EncodeState& state, int y)>;

    struct EncodeRequest
    {
        int width = 0;
        int height = 0;
        const juce::NamedValueSet* properties = nullptr;
        bool rowsAreBgr = false;
        // Called once per row, from 0 upwards. The returned pointer has to hold until
        // jpeg_write_scanlines has read the row, so one buffer can serve the whole image.
        RowGetter rowAt;
    };

    // Follows the same longjmp rule as readJpeg: rowAt has returned before jpeg_write_scanlines
    // runs, so no frame of the getter is open when libjpeg fails.
    bool writeJpeg(EncodeState& state, const EncodeRequest& request, float quality)
    {
        auto& info = state.info;
        if (setjmp(state.errors.jump) != 0)
            return false;

        jpeg_create_compress(&info);
        info.dest = &state.destination->base;
        state.destination->base.init_destination = initDestination;
        state.destination->base.empty_output_buffer = emptyOutputBuffer;
        state.destination->base.term_destination = termDestination;

        info.image_width = (JDIMENSION) request.width;
        info.image_height = (JDIMENSION) request.height;
        info.input_components = 3;
        info.in_color_space = JCS_EXT_BGR;
        // Picks its defaults from in_color_space, so that is set first. It also resets the density
        // and the JFIF flag, so those are set after it.
        jpeg_set_defaults(&info);

        // A negative quality becomes 0.85 and so 85 for libjpeg; 1.5 is capped to 1 and gives 100.
        // TRUE keeps the quantisation tables within baseline's 8 bits.
        const float q = quality < 0.0f ? 0.85f : juce::jmin(1.0f, quality);
        jpeg_set_quality(&info, juce::jlimit(0, 100, juce::roundToInt(q * 100.0f)), TRUE);

        const auto& properties = *request.properties;
        info.write_JFIF_header = TRUE;
        info.density_unit = 1;
        info.X_density = (UINT16) SxJpegImageFormat::densityForResolution(properties[SxImageProperty::resolutionX]);
        info.Y_density = (UINT16) SxJpegImageFormat::densityForResolution(properties[SxImageProperty::resolutionY]);

        collectMarkers(properties, state);
        if (! request.rowsAreBgr)
            state.row.resize((size_t) request.width * 3);

        jpeg_start_compress(&info, TRUE);

        // jpeg_start_compress has by now written the JFIF header, and libjpeg accepts extra
        // markers just until the first scanline, so the kept ones land right after that header in
        // their stored order.
        for (size_t i = 0; i < state.markerCodes.size(); ++i)
            jpeg_write_marker(&info, state.markerCodes[i],
                              static_cast<const JOCTET*>(state.markerData[i].getData()),
                              (unsigned int) state.markerData[i].getSize());

        while (info.next_scanline < info.image_height)
        {
            JSAMPROW row = request.rowAt(state, (int) info.next_scanline);
            jpeg_write_scanlines(&info, &row, 1);
        }

        jpeg_finish_compress(&info);
        return ! state.destination->failed;
    }

    bool encode(juce::OutputStream& output, const EncodeRequest& request, float quality)
    {
        auto state = std::make_unique<EncodeState>();
        state->destination->output = &output;
        state->info.err = jpeg_std_error(&state->errors.base);
        state->errors.base.error_exit = onError;
        state->errors.base.emit_message = onMessage;

        const bool ok = writeJpeg(*state, request, quality);
        jpeg_destroy_compress(&state->info);
        return ok;
    }
}

// A value below 0.5 would round to a density of 0, so it counts as unusable, along with NaN and
// infinity. 299.7 gives 300, and 70000 is capped at 65535.
int SxJpegImageFormat::densityForResolution(const juce::var& resolution) noexcept
{
    if (resolution.isVoid())
        return 72;

    const double value = resolution;
    if (! std::isfinite(value) || value < 0.5)
        return 72;
    return (int) juce::jmin(65535.0, std::round(value));
}

// Compares the SOI marker (ff d8) and the first byte of the marker that must follow it. The bytes
// read are consumed; the position is not put back.
bool SxJpegImageFormat::canUnderstand(juce::InputStream& input)
{
    uint8_t header[3] {};
    return input.read(header, 3) == 3 && header[0] == 0xff && header[1] == 0xd8 && header[2] == 0xff;
}

bool SxJpegImageFormat::usesFileExtension(const juce::File& file)
{
    return file.hasFileExtension("jpeg;jpg");
}

juce::Image SxJpegImageFormat::decodeImageWithReason(juce::InputStream& input, juce::String& failureReason)
{
    auto state = std::make_unique<DecodeState>(DecodeTarget::frameworkImage);
    if (! decodeJpeg(*state, input, failureReason))
        return {};

    *state->image.getProperties() = std::move(state->properties);
    // The image is a reference-counted handle, so the pixels and the properties just attached
    // outlive state.
    return state->image;
}

// The caller takes ownership of the raster. After a failure the result is null, the state frees a
// half-filled raster, and properties is left as it was.
SxImageRgbaBytes* SxJpegImageFormat::decodeRasterWithReason(juce::InputStream& input, juce::String& failureReason,
                                                            juce::NamedValueSet* properties)
{
    auto state = std::make_unique<DecodeState>(DecodeTarget::raster);
    state->keepMarkers = properties != nullptr;
    if (! decodeJpeg(*state, input, failureReason))
        return nullptr;

    if (properties != nullptr)
        *properties = std::move(state->properties);
    return state->raster.release();
}

bool SxJpegImageFormat::writeImageToStream(const juce::Image& image, juce::OutputStream& output)
{
    if (! image.isValid())
        return false;

    // Opened before libjpeg starts: its errors longjmp past the writer's frames.
    const juce::Image::BitmapData bitmap(image, juce::Image::BitmapData::readOnly);
    EncodeRequest request;
    request.width = image.getWidth();
    request.height = image.getHeight();
    request.properties = image.getProperties();
    request.rowsAreBgr = image.getFormat() == juce::Image::RGB;
    request.rowAt = [&](EncodeState& state, int y) -> JSAMPROW
    {
        // No copy: libjpeg reads straight from the image, whose rows are already B, G, R.
        if (request.rowsAreBgr)
            return bitmap.getLinePointer(y);
        fillBgrRow(state.row.data(), bitmap.getLinePointer(y), bitmap.width, bitmap.pixelStride, bitmap.pixelFormat);
        return state.row.data();
    };
    return encode(output, request, quality);
}

bool SxJpegImageFormat::writeRasterToStream(const SxImageRgbaBytes& raster, const juce::NamedValueSet& properties,
                                            juce::OutputStream& output)
{
    if (! raster.isValid())
        return false;

    // Built before encode, like the bitmap in writeImageToStream, so that a longjmp does not skip
    // its destructor.
    SxFrameworkRowBands bands(raster);
    EncodeRequest request;
    request.width = raster.width;
    request.height = raster.height;
    request.properties = &properties;
    request.rowAt = [&](EncodeState& state, int y) -> JSAMPROW
    {
        // rowsAreBgr stays false for rasters, so writeJpeg has sized state.row for this.
        fillBgrRow(state.row.data(), bands.getRow(y), raster.width, 4, juce::Image::ARGB);
        return state.row.data();
    };
    return encode(output, request, quality);
}
