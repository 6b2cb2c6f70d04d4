// Storage forms of the rasters: the raw file, swap files, the "IMAG" stream
// block and the two property-set forms.
//
// Layouts (all integers little-endian):
//   raw / swap file:     int16 width, int16 height, pixels
//   compressed payload:  uint8 byte-order flag (0 when written), int16 width,
//                        int16 height, pixels; carried in a zlib stream
//   "IMAG" block:        int32 tag 0x47414D49, int32 length n, n bytes of zlib
// The 16-bit sides limit these forms to 32767 pixels a side; writers refuse
// larger images rather than store a side that reads back wrong.

#include "SxImageStorage.h"

#include "SxApplicationFolder.h"
#include "SxImageAlphaByte.h"
#include "SxImageRgbaBytes.h"
#include "SxPixelLimit.h"
#include "SxPropertySet.h"
#include "SxUntrustedText.h"
#include "platform/AtomicFileWriter.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace
{
    constexpr int maxStoredSide = 32767;
    constexpr int imageBlockTag = 0x47414D49;   // "IMAG" in file order
    constexpr int propertySetLevel = 9;
    constexpr int imageBlockLevel = 1;
    // A stream's read takes an int count, so larger pixel blocks are fetched in pieces of at most
    // 16 MiB.
    constexpr size_t readChunkBytes = (size_t) 1 << 24;

    constexpr int64_t maxMemoryBlockBytes = SxUntrustedText::largestMemoryBlock;

    bool fitsSideFields(int width, int height) noexcept
    {
        return width > 0 && height > 0 && width <= maxStoredSide && height <= maxStoredSide;
    }

    // An empty File stands for a refused name or a missing folder; callers compare against
    // juce::File() before touching the disk.
    juce::File fileInApplicationFolder(const juce::String& name)
    {
        if (! isPlainFileName(name))
            return {};
        const auto folder = getApplicationFolder();
        return folder == juce::File() ? juce::File() : folder.getChildFile(name);
    }

    // A stream may deliver fewer bytes than asked for, so this loops until all have come; a read
    // of 0 or less before that is a failure.
    bool readFully(juce::InputStream& input, uint8_t* destination, size_t bytes)
    {
        while (bytes > 0)
        {
            const int wanted = (int) std::min(bytes, readChunkBytes);
            const int got = input.read(destination, wanted);
            if (got <= 0)
                return false;
            destination += got;
            bytes -= (size_t) got;
        }
        return true;
    }

    bool readSide(juce::InputStream& input, int& side)
    {
        uint8_t bytes[2];
        if (! readFully(input, bytes, 2))
            return false;
        // Low byte first: 0x2C 0x01 gives 300. The step through int16_t keeps the sign, so 0x00
        // 0x80 gives -32768 and not 32768.
        side = (int) (int16_t) (uint16_t) (bytes[0] | (bytes[1] << 8));
        return true;
    }

    // Reads the two sides and then the pixels into the memory that allocate
    // (width, height) hands back. Sides are checked before anything is
    // allocated, and every pixel byte must arrive.
    template <typename Allocate>
    bool readSidesAndPixels(juce::InputStream& input, int bytesPerPixel, Allocate allocate)
    {
        int width = 0, height = 0;
        if (! readSide(input, width) || ! readSide(input, height))
            return false;
        if (! SxPixelLimit::isAcceptableSize(width, height))
            return false;

        // What allocate made stays the caller's to free, even when the pixels then fall short and
        // this returns false.
        uint8_t* destination = allocate(width, height);
        return destination != nullptr
            && readFully(input, destination, (size_t) width * (size_t) height * (size_t) bytesPerPixel);
    }

    // The casts to short would cut a larger side, so callers must have passed fitsSideFields
    // first.
    bool writeSidesAndPixels(juce::OutputStream& output, int width, int height, const uint8_t* pixels, int bytesPerPixel)
    {
        return output.writeShort((short) width)
            && output.writeShort((short) height)
            && output.write(pixels, (size_t) width * (size_t) height * (size_t) bytesPerPixel);
    }

    // Replaced atomically: a cut raw or swap file would read as a wrong image.
    bool writeRawLayout(const juce::File& file, const SxImageRgbaBytes& image)
    {
        return AtomicFileWriter::write(file, [&image](juce::OutputStream& output)
        {
            return writeSidesAndPixels(output, image.width, image.height, image.pixels, 4);
        });
    }

    template <typename Image>
    bool writeCompressedPayload(juce::OutputStream& output, const Image& image, int bytesPerPixel, int level)
    {
        juce::GZIPCompressorOutputStream zlib(output, level);
        const bool ok = zlib.writeByte(0)
                     && writeSidesAndPixels(zlib, image.width, image.height, image.pixels, bytesPerPixel);
        // Flushing a zlib stream also ends it, so it has to follow the last pixel, and nothing can
        // be written to this stream afterwards.
        zlib.flush();
        return ok;
    }

    // Reads flag, sides and pixels of a payload into a new image, or null.
    template <typename Image>
    Image* readPayload(juce::InputStream& zlib, int bytesPerPixel, uint8_t& flag)
    {
        if (! readFully(zlib, &flag, 1))
            return nullptr;

        // Declared outside the lambda and captured by reference, so that a raster made before a
        // failed pixel read can still be deleted here.
        Image* image = nullptr;
        const bool ok = readSidesAndPixels(zlib, bytesPerPixel, [&image](int width, int height) -> uint8_t*
        {
            image = new (std::nothrow) Image(width, height);
            return image != nullptr && image->isValid() ? image->pixels : nullptr;
        });

        if (! ok)
        {
            delete image;
            return nullptr;
        }
        return image;
    }

    // Works in place and turns the bytes 10, 20, 30, 255 into 255, 30, 20, 10. Running it twice
    // restores the old order.
    void reversePixelBytes(SxImageRgbaBytes& image) noexcept
    {
        const size_t count = (size_t) image.width * (size_t) image.height;
        for (size_t i = 0; i < count; ++i)
        {
            uint8_t* p = image.pixels + i * 4;
            std::swap(p[0], p[3]);
            std::swap(p[1], p[2]);
        }
    }

    template <typename Image>
    void savePropertySetForm(const Image& image, SxPropertySet& set, const juce::String& prefix,
                             bool raw, int bytesPerPixel)
    {
        const auto dataKey = prefix + "_data";

        if (raw)
        {
            // The raw form keeps its sides as whole integers under their own keys, so the 32767
            // limit does not apply, only the block size. A 100 x 50 image of 4 bytes a pixel needs
            // 20000 bytes.
            const size_t bytes = image.isValid()
                ? (size_t) image.width * (size_t) image.height * (size_t) bytesPerPixel : 0;
            const bool storable = bytes > 0 && (int64_t) bytes <= maxMemoryBlockBytes;

            // An image that cannot be stored still overwrites all three keys, with sides 0 and an
            // empty block, which the raw loader turns into an empty raster instead of an older
            // image.
            set.setInt(prefix + "_width", storable ? image.width : 0);
            set.setInt(prefix + "_height", storable ? image.height : 0);
            const juce::MemoryBlock data(storable ? image.pixels : nullptr, storable ? bytes : 0);
            set.setString(dataKey, data.toBase64Encoding());
            return;
        }

        juce::MemoryBlock compressed;
        bool ok = image.isValid() && fitsSideFields(image.width, image.height);
        if (ok)
        {
            // The stream lives only in this block: it grows its memory with room to spare and
            // trims compressed to the true length when it closes, before the size is read below.
            juce::MemoryOutputStream output(compressed, false);
            output.preallocate(256);
            ok = writeCompressedPayload(output, image, bytesPerPixel, propertySetLevel);
        }

        if (ok && (int64_t) compressed.getSize() <= maxMemoryBlockBytes)
            set.setString(dataKey, compressed.toBase64Encoding());
        else
            set.removeValue(dataKey);   // never leave an older image under the prefix
    }

    template <typename Image>
    Image* loadRawPropertySetForm(const SxPropertySet& set, const juce::String& prefix, int bytesPerPixel)
    {
        const int width = set.readInt(prefix + "_width", 0);
        const int height = set.readInt(prefix + "_height", 0);

        juce::MemoryBlock data;
        // The order matters: the sides are accepted before the text is decoded, and only accepted
        // sides enter the byte count. Surplus bytes are ignored; a 10 x 10 image of 4 bytes a
        // pixel needs at least 400.
        const bool complete = SxPixelLimit::isAcceptableSize(width, height)
            && SxUntrustedText::readMemoryBlock(set.getValue(prefix + "_data"), data)
            && data.getSize() >= (size_t) width * (size_t) height * (size_t) bytesPerPixel;

        if (complete)
        {
            auto* image = new (std::nothrow) Image(width, height);
            if (image != nullptr && image->isValid())
            {
                std::memcpy(image->pixels, data.getData(), (size_t) width * (size_t) height * (size_t) bytesPerPixel);
                return image;
            }
            delete image;
        }
        // Incomplete data gives an empty raster, not null as in the compressed form, so callers
        // must test isValid.
        return new (std::nothrow) Image();
    }

    template <typename Image>
    Image* loadCompressedPropertySetForm(const SxPropertySet& set, const juce::String& prefix,
                                         int bytesPerPixel, uint8_t& flag)
    {
        const auto text = set.getValue(prefix + "_data");
        juce::MemoryBlock data;
        if (text.isEmpty() || ! SxUntrustedText::readMemoryBlock(text, data))
            return nullptr;

        // The stream reads data in place without a copy, so data has to outlive both streams.
        juce::MemoryInputStream input(data, false);
        juce::GZIPDecompressorInputStream zlib(input);
        return readPayload<Image>(zlib, bytesPerPixel, flag);
    }
}

// Raw files ------------------------------------------------------------------

SxImageRgbaBytes* readRawLayoutFromStream(juce::InputStream& input)
{
    SxImageRgbaBytes* image = nullptr;
    const bool ok = readSidesAndPixels(input, 4, [&image](int width, int height) -> uint8_t*
    {
        image = new (std::nothrow) SxImageRgbaBytes(width, height);
        return image != nullptr && image->isValid() ? image->pixels : nullptr;
    });
    if (! ok && image != nullptr)
    {
        // Gives up the one reference the new raster starts with. If no raster was made, the null
        // image is returned below.
        image->release();
        return nullptr;
    }
    return image;
}

bool SxImageRgbaBytes::saveRawFile(const juce::String& fileName) const
{
    if (! isValid() || ! fitsSideFields(width, height))
        return false;

    const auto file = fileInApplicationFolder(fileName);
    if (file == juce::File() || file.isDirectory())
        return false;
    return writeRawLayout(file, *this);
}

// Empties this raster before the name is even checked, so a failed load leaves it 0 x 0 and the
// former pixels are gone. The old swap file must go first, as its name is built from the
// identifier cleared below.
bool SxImageRgbaBytes::loadRawFile(const juce::String& fileName, bool deleteAfter)
{
    // The swap file would be orphaned once the identifier is gone.
    if (swappedToDisk)
    {
        const auto swapFile = getSwapFile();
        if (swapFile != juce::File())
            swapFile.deleteFile();
    }

    freePixels();
    width = height = 0;
    ownsPixels = true;
    identifier = {};
    swappedToDisk = false;

    const auto file = fileInApplicationFolder(fileName);
    if (file == juce::File())
        return false;

    // The inner block closes the input before deleteAfter removes the file; some platforms refuse
    // to delete a file that is open.
    bool ok = false;
    {
        juce::FileInputStream input(file);
        ok = input.openedOk()
          && readSidesAndPixels(input, 4, [this](int w, int h) { return allocate(w, h) ? pixels : nullptr; });
    }

    // Sides may be set and pixels partly filled by now, so the raster is emptied again rather than
    // left half read.
    if (! ok)
    {
        freePixels();
        width = height = 0;
        ownsPixels = true;
        return false;
    }

    if (deleteAfter)
        file.deleteFile();
    return true;
}

bool deleteRawFile(const juce::String& fileName)
{
    const auto file = fileInApplicationFolder(fileName);
    // deleteFile would also remove an empty directory, hence the check before it.
    return file != juce::File() && ! file.isDirectory() && file.deleteFile();
}

// Swap files -----------------------------------------------------------------

juce::File SxImageRgbaBytes::getSwapFile() const
{
    // Images read from a raw file have no identifier; they would all share ".tmp".
    if (identifier.isEmpty())
        return {};
    return fileInApplicationFolder(identifier + ".tmp");
}

// True only when this call has written the file. Without pixels of its own the raster has nothing
// to swap. Pass force to write again after the pixels have changed, because an existing swap file
// is otherwise kept as it is.
bool SxImageRgbaBytes::swapToDisk(bool force, bool freePixelsAfter)
{
    if (! ownsPixels || pixels == nullptr)
        return false;

    if (swappedToDisk && ! force)
    {
        if (freePixelsAfter)
            releasePixelsIfSwapped();
        return false;
    }

    const auto file = getSwapFile();
    if (file == juce::File())
        return false;

    // The previous swap file goes first, so that a failed write cannot leave an older image behind
    // under this identifier.
    file.deleteFile();
    // The flag has to be settled before the release below, which frees the pixels only when it is
    // set; after a failed write they stay in memory.
    swappedToDisk = fitsSideFields(width, height) && writeRawLayout(file, *this);

    if (! swappedToDisk)
        file.deleteFile();
    else if (freePixelsAfter)
        releasePixelsIfSwapped();
    return swappedToDisk;
}

void SxImageRgbaBytes::releasePixelsIfSwapped() noexcept
{
    if (ownsPixels && swappedToDisk)
        freePixels();
}

bool SxImageRgbaBytes::restoreFromSwap(bool deleteFile)
{
    // Pixels still in memory are never replaced from the file, since they may be newer than it.
    if (! swappedToDisk || pixels != nullptr)
        return false;

    const auto file = getSwapFile();
    if (file == juce::File())
        return false;

    // Kept so that a failed read can put the sides back. swappedToDisk stays set then, so the
    // restore can be tried again.
    const int swappedWidth = width, swappedHeight = height;
    bool ok = false;
    {
        juce::FileInputStream input(file);
        ok = input.openedOk()
          && readSidesAndPixels(input, 4, [this](int w, int h) { return allocate(w, h) ? pixels : nullptr; });
    }

    if (! ok)
    {
        freePixels();
        width = swappedWidth;
        height = swappedHeight;
        return false;
    }

    // If the file is kept, the flag stays set too: a later swapToDisk without force writes nothing
    // and may free the pixels at once.
    if (deleteFile)
    {
        file.deleteFile();
        swappedToDisk = false;
    }
    return true;
}

// Stream blocks --------------------------------------------------------------

bool writeImageBlockToStream(const SxImageRgbaBytes& image, juce::OutputStream& output)
{
    if (! image.isValid() || ! fitsSideFields(image.width, image.height))
        return false;

    // Compressed in memory first, because the length goes out ahead of the data; a failure up to
    // here leaves output untouched.
    juce::MemoryOutputStream compressed(256);
    if (! writeCompressedPayload(compressed, image, 4, imageBlockLevel))
        return false;

    const size_t length = compressed.getDataSize();
    // The length field is a signed 32-bit integer. A payload of 1000 bytes makes a block of 1008
    // with tag and length.
    if (length > (size_t) INT_MAX)
        return false;

    return output.writeInt(imageBlockTag)
        && output.writeInt((int) length)
        && output.write(compressed.getData(), length);
}

SxImageRgbaBytes* readImageBlockFromStream(juce::InputStream& input)
{
    // Remembered because looking for the tag uses up four bytes, which a bare payload needs back.
    const auto start = input.getPosition();
    uint8_t flag = 0;

    if (input.readInt() == imageBlockTag)
    {
        const int length = input.readInt();
        if (length <= 0)
            return nullptr;

        // Stops a false length from reserving memory: with 100 bytes in total and the position at
        // 8, a length of 92 passes and 93 is refused. A negative total means the stream does not
        // know its length, and the check is skipped.
        const auto total = input.getTotalLength();
        if (total >= 0 && (int64_t) length > total - input.getPosition())
            return nullptr;

        // The decompressor reads ahead of what it unpacks. Feeding it from a block of its own
        // leaves input exactly behind the n bytes, ready for whatever follows.
        juce::MemoryBlock block;
        if (input.readIntoMemoryBlock(block, length) != (size_t) length)
            return nullptr;

        juce::MemoryInputStream blockInput(block, false);
        juce::GZIPDecompressorInputStream zlib(blockInput);
        return readPayload<SxImageRgbaBytes>(zlib, 4, flag);
    }

    // Fails on a stream that cannot seek, so a bare payload needs one that can go back.
    if (! input.setPosition(start))
        return nullptr;

    // Reading straight from input may take bytes beyond the payload, so the position afterwards is
    // not its end.
    juce::GZIPDecompressorInputStream zlib(input);
    return readPayload<SxImageRgbaBytes>(zlib, 4, flag);
}

// Property-set forms ---------------------------------------------------------

void SxImageRgbaBytes::saveToPropertySet(SxPropertySet& set, const juce::String& prefix, bool raw) const
{
    savePropertySetForm(*this, set, prefix, raw, 4);
}

void SxImageAlphaByte::saveToPropertySet(SxPropertySet& set, const juce::String& prefix, bool raw) const
{
    // One byte a pixel, so raw data for 100 x 50 is 5000 bytes; the keys are the same as for the
    // four-byte raster, and a shared prefix would overwrite.
    savePropertySetForm(*this, set, prefix, raw, 1);
}

SxImageRgbaBytes* loadImageFromPropertySet(const SxPropertySet& set, const juce::String& prefix, bool raw)
{
    // The raw form carries no byte-order flag, so its pixels are taken in the order in which they
    // were saved.
    if (raw)
        return loadRawPropertySetForm<SxImageRgbaBytes>(set, prefix, 4);

    uint8_t flag = 0;
    auto* image = loadCompressedPropertySetForm<SxImageRgbaBytes>(set, prefix, 4, flag);
    // A non-zero flag marks pixels stored blue, green, red, alpha.
    if (image != nullptr && flag != 0)
        reversePixelBytes(*image);
    return image;
}

SxImageAlphaByte* loadAlphaImageFromPropertySet(const SxPropertySet& set, const juce::String& prefix, bool raw)
{
    if (raw)
        return loadRawPropertySetForm<SxImageAlphaByte>(set, prefix, 1);

    uint8_t flag = 0;   // one byte a pixel: the byte order does not apply
    return loadCompressedPropertySetForm<SxImageAlphaByte>(set, prefix, 1, flag);
}
