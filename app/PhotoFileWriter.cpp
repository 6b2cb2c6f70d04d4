/*
 * Saves a raster as PNG, JPEG or TIFF, the kind being chosen from the target's name.
 * writePhotoFile sends PNG and JPEG as a stream through AtomicFileWriter, while TIFF goes through
 * replaceFileSafely, which gives writeTiffImage a temporary file to fill. writeTiffImage itself
 * writes straight to the path it gets, so a direct caller has no such replacement step. Failures
 * travel back as false, mostly with a reason in failureReason.
 */
#include "PhotoFileWriter.h"

#include "core/SxExifOrientation.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxImageFileFormat.h"
#include "core/SxImageFormatRegistry.h"
#include "platform/AtomicFileWriter.h"

#include <tiffio.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include <sys/stat.h>

namespace
{
    // Handed to libtiff by address, so it has to outlive the open TIFF handle.
    struct TiffWriteMessages
    {
        juce::String firstError;
    };

    int onTiffWriteError(TIFF*, void* userData, const char*, const char* format, va_list args)
    {
        auto* messages = static_cast<TiffWriteMessages*>(userData);
        // Only the first error is kept; later ones do not replace it. Text beyond 511 bytes is cut
        // off.
        if (messages->firstError.isEmpty())
        {
            char text[512];
            std::vsnprintf(text, sizeof(text), format, args);
            messages->firstError = juce::String::fromUTF8(text);
        }
        return 1;
    }

    int onTiffWriteWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }
}

SxPhotoFileKind photoFileKindForName(const juce::File& file)
{
    // Only the end of the name is compared, in either case, and the dot is not part of the test:
    // "photo.JPG" is a JPEG.
    const auto name = file.getFileName();
    if (name.endsWithIgnoreCase("png"))
        return SxPhotoFileKind::png;
    if (name.endsWithIgnoreCase("jpg") || name.endsWithIgnoreCase("jpeg"))
        return SxPhotoFileKind::jpeg;
    if (name.endsWithIgnoreCase("tif") || name.endsWithIgnoreCase("tiff"))
        return SxPhotoFileKind::tiff;
    return SxPhotoFileKind::none;
}

bool replaceFileSafely(const juce::File& target, const std::function<bool(const juce::File&)>& writeTemporary,
                       juce::String& failureReason)
{
    AtomicFileWriter writer(target);
    // The callback runs only if the temporary file could be opened. It may leave its own reason in
    // failureReason, the same string the caller passed; otherwise a general text is recorded.
    // Either way the final reason is read back from the writer after commit.
    if (writer.openedOk() && ! writeTemporary(writer.getTemporaryFile()))
        writer.fail(failureReason.isNotEmpty() ? failureReason
                                               : "\"" + target.getFileName() + "\" could not be written.");
    if (writer.commit())
        return true;
    failureReason = writer.getFailureReason();
    return false;
}

bool replaceFileWithData(const juce::File& target, const void* data, size_t size, juce::String& failureReason)
{
    return AtomicFileWriter::writeData(target, data, size, &failureReason);
}

bool writeTiffImage(const SxImageRgbaBytes& image, const juce::File& file, float resolutionX, float resolutionY,
                    juce::String& failureReason)
{
    if (! image.isValid())
    {
        failureReason = "There is no image to write.";
        return false;
    }

    TiffWriteMessages messages;
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    // No reason is set here; when called through replaceFileSafely, the general text takes its
    // place.
    if (options == nullptr)
        return false;
    TIFFOpenOptionsSetErrorHandlerExtR(options, onTiffWriteError, &messages);
    TIFFOpenOptionsSetWarningHandlerExtR(options, onTiffWriteWarning, nullptr);
    TIFF* tiff = TIFFOpenExt(file.getFullPathName().toRawUTF8(), "w", options);
    TIFFOpenOptionsFree(options);
    if (tiff == nullptr)
    {
        failureReason = "\"" + file.getFileName() + "\" could not be created"
                        + (messages.firstError.isNotEmpty() ? ": " + messages.firstError : juce::String()) + ".";
        return false;
    }

    // The tags describe the layout of the rows, so they are set before the first scanline.
    // TIFFSetField takes variable arguments and converts nothing, so each value must already have
    // the type its tag expects.
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, (uint32_t) image.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, (uint32_t) image.height);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 4);
    // Without it other programs take the fourth sample for something else
    // than alpha.
    const uint16_t extraSamples[] = { EXTRASAMPLE_UNASSALPHA };
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, (uint16_t) 1, extraSamples);
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, resolutionX);
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, resolutionY);

    bool ok = true;
    std::vector<uint8_t> row((size_t) image.width * 4);
    for (int y = 0; y < image.height && ok; ++y)
    {
        const uint8_t* source = image.getRow(y);
        for (int x = 0; x < image.width; ++x)
        {
            // The raster holds ARGB and the file wants RGBA: 255, 10, 20, 30 is written as 10, 20,
            // 30, 255.
            const uint8_t* p = source + x * 4;
            uint8_t* q = row.data() + x * 4;
            q[0] = p[1];
            q[1] = p[2];
            q[2] = p[3];
            q[3] = p[0];
        }
        // The first row that fails ends the loop, and the handle is still closed below.
        ok = TIFFWriteScanline(tiff, row.data(), (uint32_t) y, 0) == 1;
    }
    // TIFFClose returns nothing, so a write that fails late can only be noticed by flushing first.
    if (ok)
        ok = TIFFFlush(tiff) == 1;
    TIFFClose(tiff);

    if (! ok)
        failureReason = "\"" + file.getFileName() + "\" could not be written completely (the disk may be full).";
    return ok;
}

bool writePhotoFile(const SxImageRgbaBytes& image, const juce::File& target, const juce::NamedValueSet& properties,
                    float resolutionX, float resolutionY, juce::String& failureReason)
{
    const auto kind = photoFileKindForName(target);
    if (kind == SxPhotoFileKind::none)
    {
        failureReason = "\"" + target.getFileName() + "\" has no known image ending: use .png, .jpg, .jpeg, .tif or .tiff.";
        return false;
    }
    if (! image.isValid())
    {
        failureReason = "There is no image to write.";
        return false;
    }

    // libtiff opens its file by path, so this kind needs a temporary file rather than a stream. Of
    // the photo's details only the resolution is passed on; the properties are not used.
    if (kind == SxPhotoFileKind::tiff)
        return replaceFileSafely(
            target,
            [&](const juce::File& temporary)
            { return writeTiffImage(image, temporary, resolutionX, resolutionY, failureReason); },
            failureReason);

    // The writers read the raster a band of rows at a time: no full-size copy
    // at the save, where a final render's memory peaks.
    juce::NamedValueSet written(properties);
    // Set on a copy, so the caller's properties stay as they were; the given resolution replaces
    // one the decoder had left there.
    written.set(SxImageProperty::resolutionX, resolutionX);
    written.set(SxImageProperty::resolutionY, resolutionY);
    // The kept thumbnail would show the photo as it was before the effect.
    if (kind == SxPhotoFileKind::jpeg)
        dropExifThumbnailInProperties(written);

    // Only PNG and JPEG get this far, since the other two kinds have already returned.
    const juce::String formatName = kind == SxPhotoFileKind::png ? "PNG" : "JPEG";
    return AtomicFileWriter::write(
        target,
        [&](juce::OutputStream& out)
        { return SxImageFormatRegistry::getInstance().write(image, written, out, formatName); },
        &failureReason);
}
