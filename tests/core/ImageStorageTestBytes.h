/*
 * Turns images, masks, memory blocks and files into plain byte vectors so that tests can compare
 * them directly. The makers fill rasters from a seeded pattern and hand back owning pointers, and
 * the readers copy the pixels out again, so equal seeds and sizes give equal bytes.
 */
#pragma once

// Byte helpers and small patterned rasters shared by the image storage tests.

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace ImageStorageTestBytes
{
    using Bytes = std::vector<uint8_t>;

    struct Releaser
    {
        // Runs in place of delete, so a type held this way must derive from SxSmartPtr.
        void operator()(SxSmartPtr* p) const { if (p != nullptr) p->release(); }
    };
    using ImagePtr = std::unique_ptr<SxImageRgbaBytes, Releaser>;
    using MaskPtr = std::unique_ptr<SxImageAlphaByte, Releaser>;

    inline Bytes bytesOf(const void* data, size_t size)
    {
        const auto* p = static_cast<const uint8_t*>(data);
        return Bytes(p, p + size);
    }

    inline Bytes bytesOf(const juce::MemoryBlock& block) { return bytesOf(block.getData(), block.getSize()); }

    inline Bytes fileBytes(const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData(block);
        return bytesOf(block);
    }

    inline void overwriteFile(const juce::File& file, const Bytes& bytes)
    {
        // A JUCE output stream opens an existing file at its end, so the old content has to go
        // first.
        file.deleteFile();
        juce::FileOutputStream output(file);
        // Opening the stream already creates the file, so empty bytes leave an empty file.
        if (! bytes.empty())
            output.write(bytes.data(), bytes.size());
    }

    inline Bytes concat(Bytes a, const Bytes& b)
    {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }

    inline Bytes pattern(size_t count, uint8_t seed)
    {
        Bytes bytes(count);
        // Wraps at 256: seed 1 gives 1, 14, 27 and, at index 20, 261 - 256 = 5.
        for (size_t i = 0; i < count; ++i)
            bytes[i] = (uint8_t) (seed + i * 13);
        return bytes;
    }

    inline ImagePtr makeImage(int width, int height, uint8_t seed = 1)
    {
        ImagePtr image(new SxImageRgbaBytes(width, height));
        const auto bytes = pattern((size_t) width * height * 4, seed);
        // Relies on rows without padding, four bytes a pixel.
        std::memcpy(image->pixels, bytes.data(), bytes.size());
        return image;
    }

    inline MaskPtr makeMask(int width, int height, uint8_t seed = 1)
    {
        MaskPtr mask(new SxImageAlphaByte(width, height));
        const auto bytes = pattern((size_t) width * height, seed);
        std::memcpy(mask->pixels, bytes.data(), bytes.size());
        return mask;
    }

    inline Bytes pixelsOf(const SxImageRgbaBytes& image)
    {
        return bytesOf(image.pixels, (size_t) image.width * image.height * 4);
    }
    inline Bytes pixelsOf(const SxImageAlphaByte& mask) { return bytesOf(mask.pixels, (size_t) mask.width * mask.height); }
}
