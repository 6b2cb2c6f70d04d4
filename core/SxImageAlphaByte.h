#pragma once

#include "SxGeometry.h"
#include "SxSmartPtr.h"

#include <juce_core/juce_core.h>

#include <cstdint>

class SxImageRgbaBytes;
class SxPropertySet;
namespace juce { class Image; }

// The 8-bit single-channel raster of masks and brush dabs (stride = width).
// It always owns its pixels; a refused size leaves it empty.
class SxImageAlphaByte : public SxSmartPtr
{
public:
    SxImageAlphaByte();
    SxImageAlphaByte(int width, int height);
    // Each byte the grey value (red + green + blue) / 3 of the image's pixel.
    explicit SxImageAlphaByte(const SxImageRgbaBytes& image);
    SxImageAlphaByte(const SxImageAlphaByte& other);
    SxImageAlphaByte& operator=(const SxImageAlphaByte&) = delete;
    ~SxImageAlphaByte() override;

    bool isValid() const noexcept { return pixels != nullptr && width > 0 && height > 0; }
    bool isInside(int x, int y) const noexcept { return x >= 0 && y >= 0 && x < width && y < height; }

    uint8_t* getRowPointer(int y) const noexcept { return pixels + (size_t) y * (size_t) width; }
    uint8_t getValue(int x, int y) const noexcept { return isInside(x, y) ? pixels[(size_t) y * width + x] : 0; }

    void setRow(const uint8_t* source, int y) noexcept;
    void getRow(uint8_t* destination, int y) const noexcept;
    void drawLine(const SxPoint& from, const SxPoint& to, uint8_t value) noexcept;
    void setPixelChecked(uint8_t value, int x, int y, int marker) noexcept;

    virtual void saveToPropertySet(SxPropertySet& set, const juce::String& prefix) const;

    // --- Mask operations ----------------------------------------------------------

    // --- Framework image bridges ------------------------------------------------
    // A mask from a framework image: RGB the mean of the three colour bytes,
    // ARGB the mean of the stored colour bytes (0 where alpha is 0), single
    // channel the byte itself; other formats 0.
    explicit SxImageAlphaByte(const juce::Image& image);
    // An ARGB framework image with each pixel opaque grey at the mask value.
    void toJuceImage(juce::Image& output) const;

    // --- Property-set forms -------------------------------------------------------

    // --- Drawing, resampling, sampling ------------------------------------------

    uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;

protected:
    bool allocate(int newWidth, int newHeight);
    void freePixels() noexcept;
};
