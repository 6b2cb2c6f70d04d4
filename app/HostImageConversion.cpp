/*
 * Turns the host's rows into an ARGB byte raster and an 8-bit mask, and turns a finished raster
 * back into the host's layout. Both directions look up the mode and plane count with
 * findHostPixelLayout and stop when it knows no such combination. Small helpers hide whether a
 * sample has 8 or 16 bits. placeHostSelection fills the mask from a separate selection block, and
 * convertWithProfile changes the colours in place. Nothing is kept between calls.
 */
#include "HostImageConversion.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

#include <lcms2.h>

#include <algorithm>
#include <cstring>

namespace
{
    constexpr float hostSampleRange = 32768.0f;
    constexpr int byteRange = 255;
    // 8-bit grey goes to the 16-bit grey range by this factor (255 -> 32640).
    constexpr int greyToHostGrey16 = 128;

    // Truncates rather than rounds: 32768 gives 255 and 16384 gives 127. Samples above 32768 would
    // pass 255, so the result is clamped before the cast, which would otherwise wrap it.
    uint8_t hostSampleToByte(uint16_t sample)
    {
        const auto scaled = (int) ((float) sample / hostSampleRange * (float) byteRange);
        return (uint8_t) std::min(scaled, byteRange);
    }

    // Needs no clamp for 0 to 255: 255 gives 32768, which still fits 16 bits, and 128 gives 16448.
    uint16_t byteToHostSample(int value)
    {
        return (uint16_t) (int) ((float) value / (float) byteRange * hostSampleRange);
    }

    uint16_t readSample16(const uint8_t* at) { return (uint16_t) (at[0] | (at[1] << 8)); }

    void writeSample16(uint8_t* at, uint16_t value)
    {
        at[0] = (uint8_t) value;
        at[1] = (uint8_t) (value >> 8);
    }

    // Integer division drops the fraction: colour 200 at alpha 128 gives 25600 / 255 = 100.
    int overBlack(int colour, int alpha) { return colour * alpha / byteRange; }

    // One host sample as a byte, whatever the sample size.
    uint8_t sampleAsByte(const HostPixelLayout& layout, const uint8_t* pixel, int index)
    {
        if (layout.bytesPerSample == 1)
            return pixel[index];
        return hostSampleToByte(readSample16(pixel + index * 2));
    }

    void putSample(const HostPixelLayout& layout, uint8_t* pixel, int index, int byteValue)
    {
        if (layout.bytesPerSample == 1)
            pixel[index] = (uint8_t) byteValue;
        else
            writeSample16(pixel + index * 2, byteToHostSample(byteValue));
    }

    void writeGreyPixel(const HostPixelLayout& layout, uint8_t* out, const uint8_t* argb)
    {
        const int alpha = argb[0];
        if (layout.hasAlpha())
        {
            // The colours stay unblended here, because alpha is handed over in the second plane.
            // In 16 bits the two planes scale differently: grey 255 becomes 32640, alpha 255
            // becomes 32768.
            const int grey = (argb[1] + argb[2] + argb[3]) / 3;
            if (layout.bytesPerSample == 1)
                out[0] = (uint8_t) grey;
            else
                writeSample16(out, (uint16_t) (grey * greyToHostGrey16));
            putSample(layout, out, 1, alpha);
            return;
        }
        // No plane can carry alpha, so each colour is blended over black before the mean: 90, 120
        // and 150 at alpha 128 give 45, 60 and 75, and a grey of 60.
        const int grey = (overBlack(argb[1], alpha) + overBlack(argb[2], alpha) + overBlack(argb[3], alpha)) / 3;
        if (layout.bytesPerSample == 1)
            out[0] = (uint8_t) grey;
        else
            writeSample16(out, (uint16_t) (grey * greyToHostGrey16));
    }

    void writeColourPixel(const HostPixelLayout& layout, uint8_t* out, const uint8_t* argb, uint8_t maskValue)
    {
        const int alpha = argb[0];
        // Only three 8-bit planes are blended over black; the other colour layouts get the colours
        // as they stand.
        const bool composite = layout.planes == 3 && layout.bytesPerSample == 1;
        for (int channel = 0; channel < 3; ++channel)
            putSample(layout, out, channel, composite ? overBlack(argb[1 + channel], alpha) : argb[1 + channel]);
        if (layout.planes >= 4)
            putSample(layout, out, 3, alpha);
        if (layout.planes == 5)
            putSample(layout, out, 4, byteRange - maskValue);
    }

    // Closes whichever profiles were opened on each way out of convertWithProfile, so its early
    // returns need no clean-up. The transform is not held here and is deleted by hand.
    struct ProfileHandles
    {
        cmsHPROFILE host = nullptr;
        cmsHPROFILE srgb = nullptr;
        ~ProfileHandles()
        {
            if (host != nullptr)
                cmsCloseProfile(host);
            if (srgb != nullptr)
                cmsCloseProfile(srgb);
        }
    };
}

SxImageRgbaBytes* HostImageConversion::readHostRows(const HostFilterFields& fields, const uint8_t* rows,
                                                   SxImageAlphaByte& mask)
{
    const auto* layout = findHostPixelLayout(fields.imageMode, fields.planes());
    if (layout == nullptr)
        return nullptr;
    const int width = fields.width();
    const int height = fields.height();
    auto* image = new SxImageRgbaBytes(width, height);
    if (! image->isValid())
    {
        image->release();
        return nullptr;
    }

    const int step = layout->bytesPerPixel();
    for (int y = 0; y < height; ++y)
    {
        // Each row starts at a multiple of rowBytes, so padding after the last pixel is skipped.
        // The product is formed in size_t because it can pass the int range for a large image.
        const uint8_t* in = rows + (size_t) y * (size_t) fields.rowBytes;
        uint8_t* out = image->getRow(y);
        // Without a valid mask a fifth plane is read past and dropped. A valid one must be as
        // large as the image, since the image's x and y index it directly.
        uint8_t* maskRow = mask.isValid() ? mask.getRowPointer(y) : nullptr;
        for (int x = 0; x < width; ++x, in += step, out += 4)
        {
            if (layout->isGrey())
            {
                const uint8_t grey = sampleAsByte(*layout, in, 0);
                out[0] = layout->hasAlpha() ? sampleAsByte(*layout, in, 1) : (uint8_t) byteRange;
                out[1] = out[2] = out[3] = grey;
                continue;
            }
            out[0] = layout->hasAlpha() ? sampleAsByte(*layout, in, 3) : (uint8_t) byteRange;
            for (int channel = 0; channel < 3; ++channel)
                out[1 + channel] = sampleAsByte(*layout, in, channel);
            if (layout->hasMaskPlane() && maskRow != nullptr)
                maskRow[x] = (uint8_t) (byteRange - sampleAsByte(*layout, in, 4));
        }
    }
    return image;
}

void HostImageConversion::placeHostSelection(const HostFilterFields& fields, const std::vector<uint8_t>& maskRows,
                                             SxImageAlphaByte& mask)
{
    if (! mask.isValid())
        return;
    // The host's sense first (255 selected), inverted at the end: outside
    // the selection's rows everything stays protected.
    mask.clear();
    const int64_t offsetX = (int64_t) fields.maskLeft - fields.left;
    const int64_t offsetY = (int64_t) fields.maskTop - fields.top;
    const int64_t maskWidth = std::max<int64_t>(0, (int64_t) fields.maskRight - fields.maskLeft);
    const int64_t maskHeight = std::max<int64_t>(0, (int64_t) fields.maskBottom - fields.maskTop);
    const int64_t stride = fields.maskRowBytes;
    if (stride > 0)
    {
        // Only complete rows in the block count: 1000 bytes at a stride of 300 give 3 rows,
        // however tall the rectangle says the selection is.
        const int64_t rowsInBlock = std::min<int64_t>(maskHeight, (int64_t) maskRows.size() / stride);
        const int64_t columns = std::min<int64_t>(maskWidth, stride);
        for (int64_t row = 0; row < rowsInBlock; ++row)
        {
            const int64_t y = row + offsetY;
            if (y < 0 || y >= mask.height)
                continue;
            // Clips the columns to the image. With the image's left at 10, the selection's at 4
            // and 20 columns, offsetX is -6; for a mask 10 pixels wide, columns 6 to 15 are copied
            // to 0 to 9.
            const int64_t firstColumn = std::max<int64_t>(0, -offsetX);
            const int64_t endColumn = std::min<int64_t>(columns, (int64_t) mask.width - offsetX);
            if (endColumn <= firstColumn)
                continue;
            std::memcpy(mask.getRowPointer((int) y) + offsetX + firstColumn,
                        maskRows.data() + row * stride + firstColumn, (size_t) (endColumn - firstColumn));
        }
    }
    mask.invertInRect();
}

bool HostImageConversion::writeHostRows(const HostFilterFields& fields, const SxImageRgbaBytes& result,
                                        const SxImageAlphaByte& mask, std::vector<uint8_t>& rows)
{
    const auto* layout = findHostPixelLayout(fields.imageMode, fields.planes());
    if (layout == nullptr || result.width != fields.width() || result.height != fields.height()
        || ! result.isValid())
        return false;
    // A mask that does not fit is no error: its value is taken as 0, so a fifth plane comes out as
    // fully selected.
    const bool maskFits = mask.isValid() && mask.width == result.width && mask.height == result.height;

    rows.assign((size_t) fields.height() * (size_t) fields.rowBytes, 0);
    const int step = layout->bytesPerPixel();
    for (int y = 0; y < result.height; ++y)
    {
        uint8_t* out = rows.data() + (size_t) y * (size_t) fields.rowBytes;
        const uint8_t* in = result.getRow(y);
        for (int x = 0; x < result.width; ++x, in += 4, out += step)
        {
            if (layout->isGrey())
                writeGreyPixel(*layout, out, in);
            else
                writeColourPixel(*layout, out, in, maskFits ? mask.getValue(x, y) : (uint8_t) 0);
        }
    }
    return true;
}

bool HostImageConversion::convertWithProfile(SxImageRgbaBytes& image, const std::vector<uint8_t>& profile,
                                             bool toSrgb)
{
    if (profile.empty() || ! image.isValid())
        return false;
    ProfileHandles handles;
    handles.host = cmsOpenProfileFromMem(profile.data(), (cmsUInt32Number) profile.size());
    // The raster has three colour channels, so a grey or CMYK profile is turned away here.
    if (handles.host == nullptr || cmsGetColorSpace(handles.host) != cmsSigRgbData)
        return false;
    handles.srgb = cmsCreate_sRGBProfile();
    if (handles.srgb == nullptr)
        return false;

    // Without copying alpha the transform would leave it as the output
    // buffer held it.
    cmsHTRANSFORM transform = toSrgb ? cmsCreateTransform(handles.host, TYPE_ARGB_8, handles.srgb, TYPE_ARGB_8,
                                                          INTENT_PERCEPTUAL, cmsFLAGS_COPY_ALPHA)
                                     : cmsCreateTransform(handles.srgb, TYPE_ARGB_8, handles.host, TYPE_ARGB_8,
                                                          INTENT_PERCEPTUAL, cmsFLAGS_COPY_ALPHA);
    if (transform == nullptr)
        return false;
    // Every failure has returned by now, which is why false means an untouched image. One row
    // buffer serves the whole loop.
    std::vector<uint8_t> converted((size_t) image.width * 4);
    for (int y = 0; y < image.height; ++y)
    {
        cmsDoTransform(transform, image.getRow(y), converted.data(), (cmsUInt32Number) image.width);
        std::memcpy(image.getRow(y), converted.data(), converted.size());
    }
    cmsDeleteTransform(transform);
    return true;
}
