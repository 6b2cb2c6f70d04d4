#pragma once

// Small encoded images made in the tests themselves with the codec libraries.

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ImageFixtures
{
    using Bytes = std::vector<uint8_t>;
    // R, G, B, A of pixel (x, y).
    using PixelSource = std::function<void(int x, int y, uint8_t* rgba)>;

    juce::MemoryBlock toBlock(const Bytes& bytes);
    Bytes fromBlock(const juce::MemoryBlock& block);

    struct PngOptions
    {
        int colourType = 2;        // PNG_COLOR_TYPE_RGB
        int bitDepth = 8;
        bool interlaced = false;
        bool physChunk = false;
        uint32_t pixelsPerUnitX = 2835, pixelsPerUnitY = 2835;
        int physUnit = 1;
        bool transparentIndex = false; // palette images: tRNS marks index 0 transparent
    };
    // Every colour type; palette images use the pixel's red as the index.
    Bytes makePng(int width, int height, const PngOptions& options, const PixelSource& pixels);

    struct JpegMarker
    {
        int code;
        Bytes payload;
    };

    struct JpegOptions
    {
        bool writeJfif = true;
        int densityUnit = 1;
        int densityX = 72, densityY = 72;
        bool greyscale = false;
        // Four-channel CMYK stored inverted, as photo editors write it (with an
        // Adobe marker, which libjpeg adds for CMYK).
        bool invertedCmyk = false;
        int quality = 95;
        int restartInRows = 0; // a restart marker after every that many MCU rows; 0: none
        std::vector<JpegMarker> markers; // written after the JFIF header
    };
    Bytes makeJpeg(int width, int height, const JpegOptions& options, const PixelSource& pixels);

    // The markers of a JPEG up to its first scan, in file order, without SOI.
    std::vector<JpegMarker> listJpegMarkers(const Bytes& jpeg);

    // An APP1 payload ("Exif\0\0" + TIFF) made by libexif with an IFD0
    // Orientation and a camera-make entry.
    Bytes makeExifPayload(int orientation, bool littleEndian = true);

    // Uncompressed RGBA TIFF written top row first by libtiff, with the
    // Orientation tag given (1 says the rows are upright).
    bool writeTiff(const juce::File& file, int width, int height, const PixelSource& pixels, int orientation = 1);
    // Rewrites the ImageWidth and ImageLength tags of a classic little-endian TIFF.
    bool patchTiffSize(Bytes& tiff, uint32_t width, uint32_t height);

    // Appends a chunk with its length and CRC.
    void appendPngChunk(Bytes& png, const char* type, const Bytes& data);
    // The same PNG with these chunks (type, data) right after its IHDR.
    Bytes insertPngChunks(const Bytes& png, const std::vector<std::pair<std::string, Bytes>>& chunks);

    // A 1 x 1 grey PNG whose chunk after IHDR claims claimedLength bytes of
    // the given type and holds sixteen; the file ends there.
    Bytes makePngClaimingChunk(const char* type, uint32_t claimedLength);

    // A classic little-endian TIFF built byte by byte: one uncompressed 8-bit
    // grey pixel in one strip, with the given entries replacing those of the
    // same tag or added. A value of a count-1 SHORT or LONG is stored in place.
    struct TiffEntry
    {
        uint16_t tag, type;
        uint32_t count, value;
    };
    Bytes makeGreyTiff(const std::vector<TiffEntry>& entries);

    // A GIF of one frame; with a transparent index, palette entry 0 is transparent.
    Bytes makeGif(int width, int height, bool transparentIndex, const std::vector<uint8_t>& indexes);

    Bytes readFile(const juce::File& file);
    bool writeFile(const juce::File& file, const Bytes& bytes);

    // Straight R, G, B, A of a framework image pixel.
    void readPixel(const juce::Image& image, int x, int y, uint8_t* rgba);
}

// Lowers the shared pixel limit for one scope.
class ScopedPixelLimit
{
public:
    explicit ScopedPixelLimit(int64_t maxPixels);
    ~ScopedPixelLimit();

private:
    int64_t previous;
};

// Counts heap allocations of at least a given size made while it exists, on
// any thread. It shows that a refused file header led to no pixel buffer.
class LargeAllocationWatch
{
public:
    explicit LargeAllocationWatch(size_t minimumBytes);
    ~LargeAllocationWatch();

    int getCount() const;
};

// A temporary folder removed with its contents at the end of the scope.
class ScopedTestFolder
{
public:
    ScopedTestFolder();
    ~ScopedTestFolder();

    juce::File getFile(const juce::String& name) const { return folder.getChildFile(name); }
    const juce::File& getFolder() const { return folder; }

private:
    juce::File folder;
};
