#include "SxImageFileLoader.h"

#include "SxExifOrientation.h"
#include "SxFileOpenDialog.h"
#include "SxImageBridges.h"
#include "SxImageFileFormat.h"
#include "SxImageFormatRegistry.h"
#include "SxTiffSamples.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <tiffio.h>

#include <cstdarg>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
    void setReason(juce::String* target, const juce::String& reason)
    {
        if (target != nullptr)
            *target = reason;
    }

    // What libtiff reported for one file, instead of its messages going to
    // the standard error stream (the user is told in the program's words).
    struct TiffMessages
    {
        int errorsBesideFaxLines = 0; // errors other than the fax decoder's complaints about a line
    };

    int onTiffError(TIFF*, void* userData, const char* module, const char*, va_list)
    {
        auto* messages = static_cast<TiffMessages*>(userData);
        if (module == nullptr || std::strncmp(module, "Fax", 3) != 0)
            ++messages->errorsBesideFaxLines;
        return 1;
    }

    int onTiffWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

    TIFF* openTiff(const juce::File& file, TiffMessages& messages)
    {
        TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
        if (options == nullptr)
            return nullptr;
        TIFFOpenOptionsSetErrorHandlerExtR(options, onTiffError, &messages);
        TIFFOpenOptionsSetWarningHandlerExtR(options, onTiffWarning, nullptr);
        TIFF* tiff = TIFFOpenExt(file.getFullPathName().toRawUTF8(), "r", options);
        TIFFOpenOptionsFree(options);
        return tiff;
    }

    bool startsLikeTiff(const juce::File& file)
    {
        juce::FileInputStream input(file);
        char head[4] {};
        if (! input.openedOk() || input.read(head, 4) != 4)
            return false;
        const bool intel = head[0] == 'I' && head[1] == 'I' && (head[2] == 42 || head[2] == 43) && head[3] == 0;
        const bool motorola = head[0] == 'M' && head[1] == 'M' && head[2] == 0 && (head[3] == 42 || head[3] == 43);
        return intel || motorola;
    }

    // Why libtiff would not open the file, in the program's words.
    juce::String describeUnopenedTiff(const juce::File& file)
    {
        const auto name = "\"" + file.getFileName() + "\"";
        if (! file.hasReadAccess())
            return "The TIFF file " + name + " could not be opened.";
        if (! startsLikeTiff(file))
            return "The file " + name + " is not a TIFF image.";
        return "The TIFF file " + name + " is damaged or incomplete.";
    }

    // The RGBA reader fills the raster bottom row first with R, G, B, A bytes;
    // turn it upright and into A, R, G, B in place.
    void reorderTiffRows(SxImageRgbaBytes& image) noexcept
    {
        auto convertPixel = [](uint8_t* p) noexcept
        {
            const uint8_t r = p[0], g = p[1], b = p[2], a = p[3];
            p[0] = a; p[1] = r; p[2] = g; p[3] = b;
        };

        const int rowBytes = image.width * 4;
        std::vector<uint8_t> swap((size_t) rowBytes);
        for (int top = 0, bottom = image.height - 1; top <= bottom; ++top, --bottom)
        {
            uint8_t* upper = image.getRow(top);
            uint8_t* lower = image.getRow(bottom);
            if (top != bottom)
            {
                std::memcpy(swap.data(), upper, (size_t) rowBytes);
                std::memcpy(upper, lower, (size_t) rowBytes);
                std::memcpy(lower, swap.data(), (size_t) rowBytes);
            }
            for (int x = 0; x < image.width; ++x)
            {
                convertPixel(upper + x * 4);
                if (top != bottom)
                    convertPixel(lower + x * 4);
            }
        }
    }

    // The file's orientation; libtiff is then told the rows are upright, so
    // that its readers hand back the pixels as stored, for turnUpright to
    // turn. (Its RGBA reader flips 1 to 4 itself but takes 5 to 8 for them,
    // without swapping width and height.)
    int takeStoredOrientation(TIFF* tiff)
    {
        uint16_t orientation = ORIENTATION_TOPLEFT;
        if (TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation) != 1 || ! isAppliedOrientation(orientation))
            return ORIENTATION_TOPLEFT;
        TIFFSetField(tiff, TIFFTAG_ORIENTATION, (uint16_t) ORIENTATION_TOPLEFT);
        return orientation;
    }

    bool isFaxCompression(TIFF* tiff)
    {
        uint16_t compression = COMPRESSION_NONE;
        TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
        return compression == COMPRESSION_CCITTRLE || compression == COMPRESSION_CCITTRLEW
               || compression == COMPRESSION_CCITTFAX3 || compression == COMPRESSION_CCITTFAX4;
    }

    // Fax pages often hold lines garbled in transmission; the decoder then
    // runs out of data a line or so before the page's end and reports the
    // strip as failed, after filling in what it decoded. Such a page is read
    // on, as libtiff's own tools show it; a strip that can't be read from
    // the file at all (or any other error) still fails the read.
    bool readRgbaImage(TIFF* tiff, SxImageRgbaBytes& image, const TiffMessages& messages)
    {
        auto* raster = reinterpret_cast<uint32_t*>(image.pixels);
        if (! isFaxCompression(tiff))
            return TIFFReadRGBAImage(tiff, (uint32_t) image.width, (uint32_t) image.height, raster, 1) == 1;
        const int errorsBefore = messages.errorsBesideFaxLines;
        return TIFFReadRGBAImage(tiff, (uint32_t) image.width, (uint32_t) image.height, raster, 0) == 1
               && messages.errorsBesideFaxLines == errorsBefore;
    }

    // Eight-bit RGB strips, top row first, whose fourth sample is marked
    // unassociated alpha. libtiff's RGBA reader premultiplies such alpha, so
    // these rows are read as stored to keep straight alpha straight.
    bool hasStraightAlphaRgbaStrips(TIFF* tiff)
    {
        uint16_t bits = 0, samples = 0, planar = 0, photometric = 0, orientation = 0, extraCount = 0;
        uint16_t* extra = nullptr;
        if (TIFFIsTiled(tiff)
            || TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits) != 1
            || TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples) != 1
            || TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar) != 1
            || TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric) != 1
            || TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation) != 1
            || TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extra) != 1)
            return false;
        return bits == 8 && samples == 4 && planar == PLANARCONFIG_CONTIG && photometric == PHOTOMETRIC_RGB
               && orientation == ORIENTATION_TOPLEFT && extraCount == 1 && extra != nullptr
               && extra[0] == EXTRASAMPLE_UNASSALPHA;
    }

    // Rows of R, G, B, A as stored, into A, R, G, B.
    bool readStraightAlphaRgbaStrips(TIFF* tiff, SxImageRgbaBytes& image)
    {
        if (TIFFScanlineSize64(tiff) != (uint64_t) image.width * 4)
            return false;
        std::vector<uint8_t> row((size_t) image.width * 4);
        for (int y = 0; y < image.height; ++y)
        {
            if (TIFFReadScanline(tiff, row.data(), (uint32_t) y, 0) != 1)
                return false;
            uint8_t* target = image.getRow(y);
            for (int x = 0; x < image.width; ++x)
            {
                const uint8_t* p = row.data() + x * 4;
                uint8_t* q = target + x * 4;
                q[0] = p[3];
                q[1] = p[0];
                q[2] = p[1];
                q[3] = p[2];
            }
        }
        return true;
    }
}

bool hasTiffFileName(const juce::File& file)
{
    const auto name = file.getFileName();
    return name.endsWithIgnoreCase("TIF") || name.endsWithIgnoreCase("TIFF");
}

bool hasJpegFileName(const juce::File& file)
{
    const auto name = file.getFileName();
    return name.endsWithIgnoreCase("JPG") || name.endsWithIgnoreCase("JPEG");
}

SxImageRgbaBytes* loadTiffImageFile(const juce::File& file, juce::String* failureReason)
{
    TiffMessages messages;
    TIFF* tiff = openTiff(file, messages);
    if (tiff == nullptr)
    {
        setReason(failureReason, describeUnopenedTiff(file));
        return nullptr;
    }

    SxImageRgbaBytes* result = nullptr;
    char whyNot[1024] {};
    uint32_t width = 0, height = 0;
    juce::String reason;
    const int orientation = takeStoredOrientation(tiff);

    const auto road = chooseTiffSampleRoad(tiff, reason);
    if (road == SxTiffSampleRoad::unsupported)
    {
        // reason names the kind of file
    }
    else if (road == SxTiffSampleRoad::rgbaReader && ! TIFFRGBAImageOK(tiff, whyNot))
        reason = "The TIFF file uses a layout that can't be read.";
    else if (TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) != 1 || TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height) != 1)
        reason = describeDamagedImage("TIFF");
    else if (checkDecodedImageSize(width, height, reason))
    {
        auto image = std::make_unique<SxImageRgbaBytes>((int) width, (int) height);
        if (! image->isValid())
            reason = describeImageTooLargeForMemory(width, height);
        else if (road == SxTiffSampleRoad::ownSamples)
        {
            if (readTiffSamples(*image, tiff))
                result = image.release();
            else
                reason = describeDamagedImage("TIFF");
        }
        else if (hasStraightAlphaRgbaStrips(tiff))
        {
            if (readStraightAlphaRgbaStrips(tiff, *image))
                result = image.release();
            else
                reason = describeDamagedImage("TIFF");
        }
        else if (! readRgbaImage(tiff, *image, messages))
            reason = describeDamagedImage("TIFF");
        else
        {
            reorderTiffRows(*image);
            result = image.release();
        }
    }

    TIFFClose(tiff);
    SxOwned<SxImageRgbaBytes> upright(result);
    if (! turnUpright(upright, orientation))
    {
        upright.reset();
        reason = "There is not enough memory to turn \"" + file.getFileName() + "\" upright.";
    }
    if (upright == nullptr)
        setReason(failureReason, reason);
    return upright.release();
}

SxImageRgbaBytes* loadImageFile(const juce::File& file, juce::String* failureReason)
{
    if (hasTiffFileName(file))
        return loadTiffImageFile(file, failureReason);

    SxOwned<SxImageRgbaBytes> image(SxImageFormatRegistry::getInstance().loadRasterFrom(file, failureReason));
    if (image != nullptr && hasJpegFileName(file))
        turnUpright(image, readExifOrientation(file)); // as decoded when memory runs out, rather than lost
    return image.release();
}

juce::File chooseImageFile(bool useNativeDialog)
{
    const juce::String title("Image Selection"), patterns("*.jpg;*.jpeg;*.png;*.tiff;*.tif");
    // Without a desktop dialog the framework would show its own, in which a
    // typed path to a photo only moves to the photo's folder.
    if (! useNativeDialog || ! juce::FileChooser::isPlatformDialogAvailable())
        return SxFileOpenDialog::chooseFile(title, juce::File(), patterns);

    juce::FileChooser chooser(title, juce::File(), patterns, true);
    if (chooser.browseForFileToOpen())
        return chooser.getResult();
    return {};
}

SxImageRgbaBytes* chooseAndLoadImageFile()
{
    const auto file = chooseImageFile();
    if (file == juce::File())
        return nullptr;
    return loadImageFile(file);
}

SxImageRgbaBytes* loadImageFromMemory(const void* data, size_t numBytes, juce::InputStream* stream,
                                      juce::String* failureReason)
{
    if (stream == nullptr && (data == nullptr || numBytes == 0))
    {
        setReason(failureReason, "There is no image data.");
        return nullptr;
    }
    const auto& registry = SxImageFormatRegistry::getInstance();
    if (stream != nullptr)
        return registry.loadRasterFrom(*stream, failureReason);
    return registry.loadRasterFrom(data, numBytes, failureReason);
}

SxImageAlphaByte* loadAlphaImageFromMemory(const void* data, size_t numBytes, juce::InputStream* stream)
{
    std::unique_ptr<SxImageRgbaBytes> image(loadImageFromMemory(data, numBytes, stream));
    if (image == nullptr)
        return nullptr;

    auto mask = std::make_unique<SxImageAlphaByte>(*image);
    return mask->isValid() ? mask.release() : nullptr;
}

