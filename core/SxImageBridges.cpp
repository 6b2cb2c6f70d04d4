/*
 * Converts pixels between the rasters' A, R, G, B bytes with straight alpha and the framework's
 * bitmaps, whose ARGB pixels lie in memory as premultiplied B, G, R, A. The two image constructors
 * copy a framework image in, picking the conversion from the bitmap's pixel format, while
 * copyToJuceImage and toJuceImage copy pixels out. wrapAsJuceImage instead rewrites the raster's
 * own bytes into framework order, so afterwards the raster no longer holds its usual layout.
 * unpremultiplySwappedInPlace undoes both the alpha multiplication and a swap of red and blue, and
 * the other two in-place methods change the multiplication alone.
 */
#include "SxImageBridges.h"

#include <algorithm>
#include <cstring>

namespace
{
    // Alpha must not be 0, since it is the divisor; callers handle that case first. Colour 50 at
    // alpha 100 gives 12750 / 100 = 127. A colour above its alpha would pass 255, as 200 at alpha
    // 100 gives 510, so the result is capped before the narrowing cast.
    inline uint8_t unpremultiplied(uint8_t colour, uint8_t alpha) noexcept
    {
        return (uint8_t) std::min(255, (int) colour * 255 / (int) alpha);
    }

    // Steps three source bytes a pixel, so the row must be packed without padding between pixels.
    void rowFromRgb(const uint8_t* source, uint8_t* target, int width) noexcept
    {
        for (int x = 0; x < width; ++x, source += 3, target += 4)
        {
            target[0] = 255;
            target[1] = source[2];
            target[2] = source[1];
            target[3] = source[0];
        }
    }

    void rowFromArgb(const uint8_t* source, uint8_t* target, int width) noexcept
    {
        for (int x = 0; x < width; ++x, source += 4, target += 4)
        {
            const uint8_t a = source[3];
            if (a == 0)
            {
                std::memset(target, 0, 4);
                continue;
            }

            target[0] = a;
            // Dividing by 255 would return the same colours, so opaque pixels skip three
            // divisions.
            if (a == 255)
            {
                target[1] = source[2];
                target[2] = source[1];
                target[3] = source[0];
            }
            else
            {
                target[1] = unpremultiplied(source[2], a);
                target[2] = unpremultiplied(source[1], a);
                target[3] = unpremultiplied(source[0], a);
            }
        }
    }

    void rowFromSingleChannel(const uint8_t* source, uint8_t* target, int width) noexcept
    {
        for (int x = 0; x < width; ++x, ++source, target += 4)
        {
            target[0] = 255;
            target[1] = target[2] = target[3] = *source;
        }
    }
}

//==============================================================================
SxImageRgbaBytes::SxImageRgbaBytes(const juce::Image& image) : identifier(takeNextIdentifier())
{
    // A refused allocation leaves the raster without pixels, so the copy must stop here; the
    // identifier has been taken already.
    if (! image.isValid() || ! allocate(image.getWidth(), image.getHeight()))
        return;

    const juce::Image::BitmapData bitmap(image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < height; ++y)
    {
        const uint8_t* source = bitmap.getLinePointer(y);
        uint8_t* target = getRow(y);

        switch (bitmap.pixelFormat)
        {
            case juce::Image::RGB:           rowFromRgb(source, target, width); break;
            case juce::Image::ARGB:          rowFromArgb(source, target, width); break;
            case juce::Image::SingleChannel: rowFromSingleChannel(source, target, width); break;
            case juce::Image::UnknownFormat:
            default:                         break;
        }
    }
}

// Converts in place, so each call multiplies by alpha again and turns the byte order again. After
// it, code that expects alpha in the first byte misreads this raster.
void SxImageRgbaBytes::wrapAsJuceImage(juce::Image& output)
{
    if (! isValid())
    {
        output = {};
        return;
    }

    const size_t count = (size_t) width * (size_t) height;
    uint8_t* p = pixels;
    for (size_t i = 0; i < count; ++i, p += 4)
    {
        // The new order overlays the old one, so all four values must be read before the first
        // byte is written.
        const uint8_t a = p[0];
        const float scale = (float) a / 255.0f;
        const uint8_t r = (uint8_t) ((float) p[1] * scale);
        const uint8_t g = (uint8_t) ((float) p[2] * scale);
        const uint8_t b = (uint8_t) ((float) p[3] * scale);
        p[0] = b;
        p[1] = g;
        p[2] = r;
        p[3] = a;
    }

    output = juce::Image(juce::ImagePixelData::Ptr(new ImageRGBAPixelDataNoCopy(*this)));
}

// Copies between equal positions of both images. A destination in another format than ARGB
// receives no pixels, yet the notification at the end still goes out when it is asked for.
void SxImageRgbaBytes::copyToJuceImage(juce::Image& destination, const SxRect& rect, bool notifyListeners) const
{
    if (isValid() && destination.isValid() && destination.getFormat() == juce::Image::ARGB)
    {
        SxRect clipped(rect);
        auto span = clipRectToImage(clipped, width, height);
        // Span edges are inclusive, so the last usable column is the width less one. The raster
        // has been clipped already; this adds the destination's limits.
        span.right = std::min(span.right, destination.getWidth() - 1);
        span.bottom = std::min(span.bottom, destination.getHeight() - 1);

        if (! span.isEmpty())
        {
            juce::Image::BitmapData bitmap(destination, span.left, span.top, span.width(), span.height(),
                                           juce::Image::BitmapData::readWrite);
            for (int y = 0; y < span.height(); ++y)
            {
                const uint8_t* source = getRow(span.top + y) + (size_t) span.left * 4;
                uint8_t* target = bitmap.getLinePointer(y);

                for (int x = 0; x < span.width(); ++x, source += 4, target += 4)
                {
                    const int a = source[0];
                    if (a == 0)
                    {
                        std::memset(target, 0, 4);
                        continue;
                    }
                    target[0] = premultipliedChannel(source[3], a);
                    target[1] = premultipliedChannel(source[2], a);
                    target[2] = premultipliedChannel(source[1], a);
                    target[3] = (uint8_t) a;
                }
            }
        }
    }

    // Stands after the block so that the bitmap mapping has ended before listeners hear of the
    // change.
    if (notifyListeners && destination.isValid())
        destination.getPixelData()->sendDataChangeMessage();
}

// Keeps alpha in the first byte, unlike wrapAsJuceImage, and truncates each product.
void SxImageRgbaBytes::premultiplyInPlace() noexcept
{
    // A count of 0 keeps the loop from touching the pointer of an empty raster.
    const size_t count = isValid() ? (size_t) width * (size_t) height : 0;
    uint8_t* p = pixels;
    for (size_t i = 0; i < count; ++i, p += 4)
    {
        const float scale = (float) p[0] / 255.0f;
        p[1] = (uint8_t) ((float) p[1] * scale);
        p[2] = (uint8_t) ((float) p[2] * scale);
        p[3] = (uint8_t) ((float) p[3] * scale);
    }
}

namespace
{
    // Undoes the alpha multiplication of every pixel; with swapsColours the
    // first and third colour bytes also trade places. Alpha 0 becomes all zero.
    void unpremultiplyPixels(uint8_t* p, size_t count, bool swapsColours) noexcept
    {
        for (size_t i = 0; i < count; ++i, p += 4)
        {
            const uint8_t a = p[0];
            if (a == 0)
            {
                std::memset(p, 0, 4);
                continue;
            }
            // With the swap, the first and third bytes are each needed after the other's place was
            // overwritten, so the old values are held here.
            const uint8_t first = p[1], second = p[2], third = p[3];
            p[1] = unpremultiplied(swapsColours ? third : first, a);
            p[2] = unpremultiplied(second, a);
            p[3] = unpremultiplied(swapsColours ? first : third, a);
        }
    }
}

void SxImageRgbaBytes::unpremultiplyInPlace() noexcept
{
    unpremultiplyPixels(pixels, isValid() ? (size_t) width * (size_t) height : 0, false);
}

void SxImageRgbaBytes::unpremultiplySwappedInPlace() noexcept
{
    unpremultiplyPixels(pixels, isValid() ? (size_t) width * (size_t) height : 0, true);
}

//==============================================================================
SxImageAlphaByte::SxImageAlphaByte(const juce::Image& image)
{
    if (! image.isValid() || ! allocate(image.getWidth(), image.getHeight()))
        return;

    const juce::Image::BitmapData bitmap(image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < height; ++y)
    {
        const uint8_t* source = bitmap.getLinePointer(y);
        uint8_t* target = getRowPointer(y);

        // Steps by the bitmap's own pixel stride, so one loop serves formats of different pixel
        // sizes.
        for (int x = 0; x < width; ++x, source += bitmap.pixelStride)
        {
            switch (bitmap.pixelFormat)
            {
                case juce::Image::RGB:
                    target[x] = (uint8_t) ((source[0] + source[1] + source[2]) / 3);
                    break;
                case juce::Image::ARGB:
                    // The stored bytes are premultiplied and are not divided back: white at alpha
                    // 128 is stored as 128, 128, 128 and gives mask value 128, not 255.
                    target[x] = source[3] == 0 ? 0 : (uint8_t) ((source[0] + source[1] + source[2]) / 3);
                    break;
                case juce::Image::SingleChannel:
                    target[x] = *source;
                    break;
                case juce::Image::UnknownFormat:
                default:
                    break;
            }
        }
    }
}

void SxImageAlphaByte::toJuceImage(juce::Image& output) const
{
    if (! isValid())
    {
        output = {};
        return;
    }

    // The new image is not cleared, because the loops below write each of its pixels.
    output = juce::Image(juce::Image::ARGB, width, height, false, juce::SoftwareImageType());
    juce::Image::BitmapData bitmap(output, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
    {
        const uint8_t* source = getRowPointer(y);
        uint8_t* target = bitmap.getLinePointer(y);
        for (int x = 0; x < width; ++x, target += 4)
        {
            target[0] = target[1] = target[2] = source[x];
            // At full alpha the premultiplied and straight colours are equal, so the grey needs no
            // scaling.
            target[3] = 255;
        }
    }
}
