/*
 * Loads a photo and settles its resolution and orientation. readPhotoFile picks the path by file
 * name: TIFF names go to the TIFF loader and then to libtiff for the density tags, other names to
 * the format registry, and JPEG names take a further pass for EXIF. Each source of resolution
 * overwrites the one before only if it holds usable values, so the order runs from default to
 * decoder to EXIF. A failure returns false with the image empty.
 */
#include "PhotoFileReader.h"

#include "core/SxExifOrientation.h"
#include "core/SxImageFileFormat.h"
#include "core/SxImageFileLoader.h"
#include "core/SxImageFormatRegistry.h"

#include <libexif/exif-data.h>
#include <libexif/exif-loader.h>
#include <tiffio.h>

#include <cmath>
#include <utility>

namespace
{
    // Returning 1 tells libtiff that the message is dealt with, so its global handler stays silent
    // too.
    int onQuietTiffMessage(TIFF*, void*, const char*, const char*, va_list) { return 1; }

    // Tags 282 and 283; both stay as they are when the file has none.
    void readTiffResolution(const juce::File& file, float& resolutionX, float& resolutionY)
    {
        TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
        if (options == nullptr)
            return;
        TIFFOpenOptionsSetErrorHandlerExtR(options, onQuietTiffMessage, nullptr);
        TIFFOpenOptionsSetWarningHandlerExtR(options, onQuietTiffMessage, nullptr);
        TIFF* tiff = TIFFOpenExt(file.getFullPathName().toRawUTF8(), "r", options);
        TIFFOpenOptionsFree(options);
        if (tiff == nullptr)
            return;

        // A missing, zero, negative or non-finite tag leaves the caller's value alone, and each
        // axis is judged by itself.
        float value = 0.0f;
        if (TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &value) == 1 && std::isfinite(value) && value > 0.0f)
            resolutionX = value;
        if (TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &value) == 1 && std::isfinite(value) && value > 0.0f)
            resolutionY = value;
        // A file without the tag reads as top-left and swaps nothing. The densities belong to the
        // stored rows and columns, so for an orientation that swaps the sides 300 by 150 becomes
        // 150 by 300.
        uint16_t orientation = ORIENTATION_TOPLEFT;
        if (TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation) == 1 && swapsWidthAndHeight(orientation))
            std::swap(resolutionX, resolutionY);
        TIFFClose(tiff);
    }

    bool readExifRational(ExifData* data, ExifTag tag, float& value)
    {
        // A rational is two 32-bit numbers, hence the 8 bytes. A zero numerator or denominator
        // counts as no value; 720000 / 10000 gives 72.
        ExifEntry* entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], tag);
        if (entry == nullptr || entry->format != EXIF_FORMAT_RATIONAL || entry->components < 1
            || entry->size < 8 || entry->data == nullptr)
            return false;
        const ExifRational rational = exif_get_rational(entry->data, exif_data_get_byte_order(data));
        if (rational.denominator == 0 || rational.numerator == 0)
            return false;
        value = (float) ((double) rational.numerator / (double) rational.denominator);
        return std::isfinite(value) && value > 0.0f;
    }

    // Only the tags the file holds, and none of a block cut short: libexif's
    // default load fills in the mandatory ones it misses (a 72 dpi resolution
    // among them), which would hide the JFIF density of a file whose EXIF
    // block has none.
    ExifData* loadExifAsStored(const juce::File& file)
    {
        ExifLoader* loader = exif_loader_new();
        if (loader == nullptr)
            return nullptr;
        exif_loader_write_file(loader, file.getFullPathName().toRawUTF8());
        const unsigned char* bytes = nullptr;
        unsigned int size = 0;
        exif_loader_get_buf(loader, &bytes, &size);

        ExifData* data = isIntactExifPayload(bytes, size) ? exif_data_new() : nullptr;
        if (data != nullptr)
        {
            // Must come before the load, since the option acts while the data is parsed.
            exif_data_unset_option(data, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
            exif_data_load_data(data, bytes, size);
        }
        // The bytes belong to the loader, so it is let go only after they have been parsed; the
        // returned data is the caller's to unref.
        exif_loader_unref(loader);
        return data;
    }
}

bool readExifResolution(const juce::File& file, float& resolutionX, float& resolutionY)
{
    ExifData* data = loadExifAsStored(file);
    if (data == nullptr)
        return false;

    float x = 0.0f, y = 0.0f;
    const bool hasX = readExifRational(data, EXIF_TAG_X_RESOLUTION, x);
    const bool hasY = readExifRational(data, EXIF_TAG_Y_RESOLUTION, y);
    exif_data_unref(data);
    // The caller's values are untouched up to here, so false leaves whatever resolution it had.
    if (! hasX && ! hasY)
        return false;

    resolutionX = hasX ? x : y;
    resolutionY = hasY ? y : x;
    return true;
}

bool readPhotoFile(const juce::File& file, SxOpenedPhoto& photo)
{
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
    {
        photo.failureReason = "The file \"" + file.getFileName() + "\" does not exist or is a folder.";
        return false;
    }

    if (hasTiffFileName(file))
    {
        photo.image.reset(loadTiffImageFile(file, &photo.failureReason));
        if (photo.image == nullptr)
            return false;
        readTiffResolution(file, photo.resolutionX, photo.resolutionY);
        return true;
    }

    // Decoded straight into the raster, the decoder's properties kept.
    photo.image.reset(SxImageFormatRegistry::getInstance().loadRasterFrom(file, &photo.failureReason,
                                                                          &photo.properties));
    // The loader's own reason is kept when it gave one; the general text only fills a gap.
    if (photo.image == nullptr)
    {
        if (photo.failureReason.isEmpty())
            photo.failureReason = "The file \"" + file.getFileName() + "\" is not an image that can be read.";
        return false;
    }

    photo.resolutionX = (float) (double) photo.properties.getWithDefault(SxImageProperty::resolutionX, 72);
    photo.resolutionY = (float) (double) photo.properties.getWithDefault(SxImageProperty::resolutionY, 72);

    // Other formats are done here, with the decoder's density or 72.
    if (! hasJpegFileName(file))
        return true;

    photo.exifOrientation = readExifOrientation(file);
    if (isAppliedOrientation(photo.exifOrientation))
    {
        if (! turnUpright(photo.image, photo.exifOrientation))
        {
            // The image is dropped so that a failed turn leaves no raster behind.
            photo.image.reset();
            photo.failureReason = "There is not enough memory to turn \"" + file.getFileName() + "\" upright.";
            return false;
        }
        // The pixels are upright now; a saved copy must not be turned again.
        markExifUprightInProperties(photo.properties);
    }

    // The result is ignored on purpose: without EXIF values the decoder's density stays. The swap
    // has to follow, so that it covers the density from either source.
    readExifResolution(file, photo.resolutionX, photo.resolutionY);
    // Both densities are given along the stored rows and columns.
    if (swapsWidthAndHeight(photo.exifOrientation))
        std::swap(photo.resolutionX, photo.resolutionY);
    return true;
}
