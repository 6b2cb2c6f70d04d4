#pragma once

#include "SxGeometry.h"
#include "SxResampling.h"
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
    using Resample = SxMaskResample;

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

    // Mask twin of SxImageRgbaBytes::saveToPropertySet, one byte a pixel.
    virtual void saveToPropertySet(SxPropertySet& set, const juce::String& prefix, bool raw = false) const;

    // --- Mask operations ----------------------------------------------------------
    // Rectangles take inclusive pixel bounds (coordinates truncated) and are
    // clipped to every mask involved; one that misses a mask changes nothing.

    void clear() noexcept;
    // Sets rows trunc(top)..trunc(bottom), columns trunc(left)..trunc(right).
    void fillRect(const SxRect& rect, uint8_t value) noexcept;
    // Each byte inside rect (clipped in place; none or null: the whole mask)
    // becomes 255 minus itself.
    void invertInRect(SxRect* rect = nullptr) noexcept;
    // Same size: a straight copy; otherwise the area common to both.
    void copyPixelsFrom(const SxImageAlphaByte& source) noexcept;
    // Copies sourceRect so that its top-left lands at the truncated point. The
    // caller's rect is truncated to whole numbers first.
    void copyRectFrom(const SxImageAlphaByte& source, SxRect& sourceRect, const SxPoint& destination) noexcept;
    // A new mask (one reference, the caller's); null when memory runs out.
    SxImageAlphaByte* clone() const;
    // The smallest inclusive rect holding every byte above the threshold;
    // (width, height, 0, 0) when there is none.
    SxRect& getBoundsAboveThreshold(SxRect& out, uint8_t threshold) const noexcept;
    // Clockwise quarter turns in place. False (unchanged) when memory runs out.
    bool rotate90();
    bool rotate180();
    bool rotate270();
    // A line of the given width with antialiased sides (width 1: drawLine).
    void drawThickLine(const SxPoint& from, const SxPoint& to, uint8_t value, float lineWidth) noexcept;
    // As SxImageRgbaBytes::drawRoundedRect with grey fill and outline.
    void drawRoundedRect(const SxRect& rect, uint8_t fillGrey, uint8_t outlineGrey, float cornerSize,
                         float lineThickness);

    // --- Framework image bridges ------------------------------------------------
    // A mask from a framework image: RGB the mean of the three colour bytes,
    // ARGB the mean of the stored colour bytes (0 where alpha is 0), single
    // channel the byte itself; other formats 0.
    explicit SxImageAlphaByte(const juce::Image& image);
    // An ARGB framework image with each pixel opaque grey at the mask value.
    void toJuceImage(juce::Image& output) const;

    // --- Property-set forms -------------------------------------------------------

    // --- Drawing, resampling, sampling ------------------------------------------
    // Mask twins of the RGBA operations (modes in core/SxResampling.h). Both
    // rectangles are truncated to whole numbers in the caller's records.
    void drawScaled(const SxImageAlphaByte& source, SxRect& sourceRect, SxRect& destRect, SxMaskResample mode) noexcept;
    bool resize(int newWidth, int newHeight, SxMaskResample mode);
    // Writes the byte at a fractional position into out and returns out.
    uint8_t* sample(uint8_t* out, float x, float y, SxMaskSample mode) const noexcept;

    // Takes the image's size (old pixels freed, new ones zeroed) and sets each
    // byte to (R + G + B) / 3 of the pixel at the same place.
    void setFromGrey(const SxImageRgbaBytes& image);

    uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;

protected:
    bool allocate(int newWidth, int newHeight);
    void freePixels() noexcept;
};
