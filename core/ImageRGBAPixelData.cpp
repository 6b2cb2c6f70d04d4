/*
 * Presents a raster's pixels to the framework as image data, either through a converted private
 * copy or as a view straight onto the raster's memory. Conversion turns straight-alpha A, R, G, B
 * bytes into premultiplied B, G, R, A, and happens here only for the copying kind. Both kinds give
 * out pixel access through fillBitmap, with rows packed at 4 bytes a pixel and no padding.
 * toJuceImage builds the copying kind and turns a failure into a null image.
 */
#include "ImageRGBAPixelData.h"

#include "SxImageBridges.h"
#include "platform/LargeBlockAllocation.h"

#include <cstdlib>
#include <cstring>

namespace
{
    // Widens to size_t before multiplying, since a large raster's byte count can exceed an int:
    // 40,000 x 20,000 pixels take 3,200,000,000 bytes.
    size_t copyBytesFor(int width, int height) noexcept
    {
        return (size_t) width * (size_t) juce::jmax(1, height) * 4;
    }

    // Points the bitmap at pixel (x, y) but keeps the full row stride, so stepping down a line
    // stays in the same column. The size is what remains from there to the end of the block: in a
    // 10 x 5 image (stride 40), x = 2, y = 1 gives offset 48 and size 152.
    void fillBitmap(juce::Image::BitmapData& bitmap, uint8_t* base, int lineStride, int height, int x, int y) noexcept
    {
        const size_t offset = (size_t) y * (size_t) lineStride + (size_t) x * 4;
        bitmap.data = base + offset;
        bitmap.size = (size_t) height * (size_t) lineStride - offset;
        bitmap.pixelFormat = juce::Image::ARGB;
        bitmap.lineStride = lineStride;
        bitmap.pixelStride = 4;
    }
}

//==============================================================================
ImageRGBAPixelData::ImageRGBAPixelData(const SxImageRgbaBytes& source)
    : juce::ImagePixelData(juce::Image::ARGB, source.width, source.height),
      lineStride(source.width * 4),
      sourceRaster(&source)
{
    // Leaving early here, or after a failed malloc, keeps pixelCopy null, which is what isValid()
    // reports.
    if (source.pixels == nullptr || source.width <= 0 || source.height <= 0)
        return;

    pixelCopy = static_cast<uint8_t*>(std::malloc(copyBytesFor(width, height)));
    if (pixelCopy == nullptr)
        return;
    // Comes before the first write, because the system generally backs a fresh block with pages as
    // they are first touched.
    LargeBlockAllocation::adviseHugePages(pixelCopy, copyBytesFor(width, height));
    premultiplyIntoFramework(pixelCopy, source.pixels, (size_t) width * (size_t) height);
}

ImageRGBAPixelData::ImageRGBAPixelData(const ImageRGBAPixelData& other)
    : juce::ImagePixelData(juce::Image::ARGB, other.width, other.height),
      lineStride(other.lineStride),
      sourceRaster(other.sourceRaster)
{
    if (other.pixelCopy == nullptr)
        return;

    pixelCopy = static_cast<uint8_t*>(std::malloc(copyBytesFor(width, height)));
    if (pixelCopy == nullptr)
        return;
    LargeBlockAllocation::adviseHugePages(pixelCopy, copyBytesFor(width, height));
    // The other copy is already premultiplied and reordered, so the bytes go across unchanged;
    // converting again would darken translucent pixels and misread the channels.
    std::memcpy(pixelCopy, other.pixelCopy, copyBytesFor(width, height));
}

ImageRGBAPixelData::~ImageRGBAPixelData()
{
    std::free(pixelCopy);
}

std::unique_ptr<juce::LowLevelGraphicsContext> ImageRGBAPixelData::createLowLevelContext()
{
    // Tells listeners that the pixels are about to change. The renderer's image then holds a
    // counted reference to this object, so the object must be on the heap and already owned by a
    // Ptr; otherwise releasing that reference could delete it.
    sendDataChangeMessage();
    return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer>(juce::Image(juce::ImagePixelData::Ptr(this)));
}

juce::ImagePixelData::Ptr ImageRGBAPixelData::clone()
{
    return juce::ImagePixelData::Ptr(new ImageRGBAPixelData(*this));
}

std::unique_ptr<juce::ImageType> ImageRGBAPixelData::createType() const
{
    // Images the framework derives from this one are therefore ordinary software images, not
    // further instances of this class.
    return std::make_unique<juce::SoftwareImageType>();
}

void ImageRGBAPixelData::initialiseBitmapData(juce::Image::BitmapData& bitmap, int x, int y,
                                              juce::Image::BitmapData::ReadWriteMode)
{
    fillBitmap(bitmap, pixelCopy, lineStride, height, x, y);
}

//==============================================================================
ImageRGBAPixelDataNoCopy::ImageRGBAPixelDataNoCopy(SxImageRgbaBytes& source)
    : juce::ImagePixelData(juce::Image::ARGB, source.width, source.height),
      lineStride(source.width * 4),
      sourceRaster(&source)
{
}

ImageRGBAPixelDataNoCopy::~ImageRGBAPixelDataNoCopy() = default;

std::unique_ptr<juce::LowLevelGraphicsContext> ImageRGBAPixelDataNoCopy::createLowLevelContext()
{
    sendDataChangeMessage();
    return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer>(juce::Image(juce::ImagePixelData::Ptr(this)));
}

juce::ImagePixelData::Ptr ImageRGBAPixelDataNoCopy::clone()
{
    // Created without clearing, since the loop overwrites every row. Rows are copied one at a time
    // because the new image chooses its own line stride.
    auto copy = juce::SoftwareImageType().create(juce::Image::ARGB, width, height, false);
    juce::Image copyImage(copy);
    juce::Image::BitmapData target(copyImage, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
        std::memcpy(target.getLinePointer(y), sourceRaster->pixels + (size_t) y * (size_t) lineStride,
                    (size_t) lineStride);
    return copy;
}

std::unique_ptr<juce::ImageType> ImageRGBAPixelDataNoCopy::createType() const
{
    return std::make_unique<juce::SoftwareImageType>();
}

void ImageRGBAPixelDataNoCopy::initialiseBitmapData(juce::Image::BitmapData& bitmap, int x, int y,
                                                    juce::Image::BitmapData::ReadWriteMode)
{
    // Takes the pixel pointer from the raster at each call, and writes through the bitmap land
    // directly in the raster.
    fillBitmap(bitmap, sourceRaster->pixels, lineStride, height, x, y);
}

//==============================================================================
void premultiplyIntoFramework(uint8_t* destination, const uint8_t* source, size_t numPixels) noexcept
{
    // The bytes 51, 200, 100, 50 (A, R, G, B) become 10, 20, 40, 51, each colour scaled by 51 /
    // 255. The buffers must not overlap: the opaque branch writes some bytes before it has read
    // the others.
    for (size_t i = 0; i < numPixels; ++i, source += 4, destination += 4)
    {
        const uint8_t a = source[0];
        // Photos are opaque almost everywhere: colour x 255 / 255 is the colour.
        if (a == 255)
        {
            destination[0] = source[3];
            destination[1] = source[2];
            destination[2] = source[1];
            destination[3] = a;
            continue;
        }
        const uint8_t r = premultipliedChannel(source[1], a);
        const uint8_t g = premultipliedChannel(source[2], a);
        const uint8_t b = premultipliedChannel(source[3], a);
        destination[0] = b;
        destination[1] = g;
        destination[2] = r;
        destination[3] = a;
    }
}

juce::Image toJuceImage(const SxImageRgbaBytes& raster)
{
    if (! raster.isValid())
        return {};

    auto* pixelData = new ImageRGBAPixelData(raster);
    // Takes a reference before the validity check, so that a failed copy is deleted when holder
    // goes out of scope.
    juce::ImagePixelData::Ptr holder(pixelData);
    return pixelData->isValid() ? juce::Image(holder) : juce::Image();
}

void toJuceImage(juce::Image& output, const SxImageRgbaBytes& raster)
{
    output = toJuceImage(raster);
}
