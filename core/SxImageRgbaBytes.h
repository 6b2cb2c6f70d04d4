#pragma once

#include "SxGeometry.h"
#include "SxResampling.h"
#include "SxSmartPtr.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

class SxImageAlphaByte;
class SxPropertySet;

// The program's RGBA raster: 4 bytes a pixel in memory order A, R, G, B,
// straight alpha, rows packed (stride = width x 4). Read as a little-endian
// word a pixel has alpha in bits 0-7, red 8-15, green 16-23, blue 24-31.
//
// Sizes are checked in 64 bits against SxPixelLimit: a refused size leaves an
// empty raster (no pixels, 0 x 0) that callers treat as a failed result.
class SxImageRgbaBytes : public SxSmartPtr
{
public:
    using Resample = SxRgbaResample;

    SxImageRgbaBytes();
    SxImageRgbaBytes(int width, int height);
    // Wraps memory the caller owns and keeps alive; never frees it.
    SxImageRgbaBytes(int width, int height, uint8_t* pixelsToWrap);
    SxImageRgbaBytes(const SxImageRgbaBytes& other);
    SxImageRgbaBytes& operator=(const SxImageRgbaBytes&) = delete;
    ~SxImageRgbaBytes() override;

    // Deep copy made as the copy constructor does.
    SxImageRgbaBytes* clone() const;

    // False when a requested size was refused or memory ran out.
    bool isValid() const noexcept { return pixels != nullptr && width > 0 && height > 0; }

    // Image properties and pixel access ----------------------------------------
    uint8_t* getRow(int y) const noexcept { return pixels + (size_t) y * (size_t) width * 4; }
    uint8_t* getPixels() const noexcept { return pixels; }
    int getLineStride() const noexcept { return width * 4; }
    juce::Rectangle<int> getBounds() const noexcept { return { 0, 0, width, height }; }
    bool isInside(int x, int y) const noexcept { return x >= 0 && y >= 0 && x < width && y < height; }

    uint32_t getPixel(int x, int y) const noexcept;
    void getPixelBytes(uint8_t* out, int x, int y) const noexcept;
    void readPixelIfInside(uint8_t* out, int x, int y) const noexcept;
    void setPixel(uint32_t value, int x, int y) noexcept;
    void setPixelBytes(const uint8_t* bytes, int x, int y) noexcept;

    void setRowPixels(const uint8_t* source, int y) noexcept;
    void getRowPixels(uint8_t* destination, int y) const noexcept;
    void getColumnPixels(uint32_t* destination, int x) const noexcept;
    void getColumnPixels(uint8_t* destination, int x) const noexcept;
    void setColumnPixels(const uint32_t* source, int x) noexcept;
    void setColumnPixels(const uint8_t* source, int x) noexcept;

    // Channel 0 alpha, 1 red, 2 green, anything else blue.
    void getChannel(SxImageAlphaByte& destination, int channel) const noexcept;
    void setChannel(const SxImageAlphaByte& source, int channel) noexcept;

    void clear() noexcept;
    void fill(uint32_t value) noexcept;
    // Clips rect in place to the image; a rect wholly outside writes nothing.
    void fillRect(SxRect& rect, uint32_t value) noexcept;
    void fillRect(const SxRect& rect, uint32_t value) noexcept { SxRect r(rect); fillRect(r, value); }

    // Copies the overlap of source onto this image's top-left corner.
    void copyPixelsFrom(const SxImageRgbaBytes& source) noexcept;
    bool isEqualTo(const SxImageRgbaBytes& other) const noexcept;
    void flip(bool horizontal) noexcept;
    SxRect getBoundsAboveThreshold(uint8_t threshold) const noexcept;
    float vectorAngleAt(float x, float y) const noexcept;

    // Writes the image into a property set under a key prefix: by default the
    // compressed form (prefix + "_data" only), with raw set the "_width",
    // "_height" and uncompressed "_data" keys.
    virtual void saveToPropertySet(SxPropertySet& set, const juce::String& prefix, bool raw = false) const;

    // --- Compositing and pixel operations ---------------------------------------
    // This raster is the destination. A null rect means the whole destination.
    // Every loop is clipped to every raster involved (destination, source,
    // mask); a rect that misses any of them writes nothing. Source, mask and
    // destination are read at the same column and row. Colours are packed
    // values (alpha in bits 0-7, then red, green, blue).

    // Integer over rule with the source alpha.
    void compositeOver(const SxImageRgbaBytes& source, SxRect rect = {}) noexcept;
    // Integer over rule with source alpha x opacity (0..1).
    void compositeOverWithOpacity(const SxImageRgbaBytes& source, float opacity, SxRect rect = {}) noexcept;
    // Over rule for a source whose colours already carry their alpha.
    void compositePremultipliedOver(const SxImageRgbaBytes& source, SxRect rect = {}) noexcept;
    // Double-precision over rule with coverage mask x source alpha / 255.
    void compositeOverMasked(const SxImageRgbaBytes& source, const SxImageAlphaByte& mask, SxRect rect = {}) noexcept;
    // The same with coverage (255 - mask) x source alpha / 255.
    void compositeOverInverseMasked(const SxImageRgbaBytes& source, const SxImageAlphaByte& mask, SxRect rect = {}) noexcept;
    // The same with coverage mask x opacity x source alpha / 255.
    void compositeOverMaskedWithOpacity(const SxImageRgbaBytes& source, const SxImageAlphaByte& mask, float opacity,
                                        SxRect rect = {}) noexcept;
    // Puts the source underneath; this raster's pixels, their alpha scaled by
    // opacity, stay on top.
    void compositeUnderWithOpacity(const SxImageRgbaBytes& source, float opacity, SxRect rect = {}) noexcept;

    // The colour composited through a mask (coverage colour alpha / 255 x mask).
    void fillColourThroughMask(uint32_t colour, const SxImageAlphaByte& mask, SxRect rect = {}) noexcept;
    void fillColourThroughInverseMask(uint32_t colour, const SxImageAlphaByte& mask) noexcept;
    // As fillColourThroughMask, the mask read at (column, row) and the result
    // written at (column + offsetX, row + offsetY); rect is in mask positions.
    void fillColourThroughMaskAt(uint32_t colour, const SxImageAlphaByte& mask, int offsetX, int offsetY,
                                 SxRect rect = {}) noexcept;
    // Every pixel composited over the colour: transparent pixels become the colour.
    void flattenOntoColour(uint32_t colour) noexcept;

    // Every channel, alpha included: source x t + this x (1 - t).
    void mixWith(const SxImageRgbaBytes& source, float t, SxRect rect = {}) noexcept;
    void mixWithMasked(const SxImageRgbaBytes& source, const SxImageAlphaByte& mask, float t) noexcept;
    void mixTowardColour(uint32_t colour, float t) noexcept;
    // alpha = source alpha / 255 x alpha.
    void multiplyAlphaBy(const SxImageRgbaBytes& source, SxRect rect = {}) noexcept;
    void multiplyAlphaByMask(const SxImageAlphaByte& mask) noexcept;
    // alpha = alpha x (1 - t).
    void fadeAlpha(float t, SxRect rect = {}) noexcept;
    // alpha = alpha x (1 - t) + t x 255.
    void mixAlphaTowardOpaque(float t) noexcept;

    // Red, green and blue become 255 minus their value; alpha stays.
    void invertColours() noexcept;
    // A, R, G, B in memory becomes R, G, B, A, and back.
    void convertArgbToRgba() noexcept;
    void convertRgbaToArgb() noexcept;

    // New rasters (one reference, the caller's) turned clockwise by 90, 270 or
    // 180 degrees; null when this raster has no pixels or memory runs out.
    SxImageRgbaBytes* rotated90() const;
    SxImageRgbaBytes* rotated270() const;
    SxImageRgbaBytes* rotated180() const;

    // Copies the source rect so that its top-left lands at the truncated point.
    void copyRectFrom(const SxImageRgbaBytes& source, const SxRect& sourceRect, const SxPoint& destination) noexcept;
    // Row copies of the source rect to the truncated point, for tiles already
    // clipped by the caller; parts outside either raster are skipped.
    void blitRect(const SxImageRgbaBytes& source, const SxRect& sourceRect, const SxPoint& destination) noexcept;
    // Sets the rect's pixels to 0.
    void clearRect(SxRect rect) noexcept;
    // Each mask byte of the rect becomes all four bytes of a pixel at the point.
    void copyRectFromMask(const SxImageAlphaByte& mask, const SxRect& maskRect, const SxPoint& destination) noexcept;
    // Copies a rect of a framework ARGB image of the same size, removing its
    // premultiplication; other pixel formats copy nothing.
    void copyRectFromJuceImage(const juce::Image& image, SxRect rect = {}) noexcept;

    // --- Framework image bridges ------------------------------------------------
    // A straight-alpha raster from a framework image: RGB gets alpha 255, ARGB
    // is un-premultiplied (alpha 0 gives 0, 0, 0, 0), single channel becomes
    // opaque grey; other formats leave the pixels 0.
    explicit SxImageRgbaBytes(const juce::Image& image);
    // Converts this raster's pixels in place to premultiplied B, G, R, A and
    // sets output to a framework image over that memory. Afterwards the raster
    // is no longer in its own layout and must outlive output and its copies.
    void wrapAsJuceImage(juce::Image& output);
    // Writes rect (null: the whole raster) premultiplied as toJuceImage does
    // into the same positions of an ARGB destination, clipped to both images.
    void copyToJuceImage(juce::Image& destination, const SxRect& rect, bool notifyListeners = true) const;
    void premultiplyInPlace() noexcept;
    void unpremultiplyInPlace() noexcept;
    // Un-premultiplies and swaps bytes 1 and 3 (B, G, R order to R, G, B).
    void unpremultiplySwappedInPlace() noexcept;

    // --- Raw files, swap files, stream blocks, property-set forms ------------
    // Raw file in the application folder: LE signed 16-bit width and height,
    // then the pixels. The name must be a plain file name. Images without
    // pixels or with a side above 32767 are refused.
    bool saveRawFile(const juce::String& fileName) const;
    // Replaces this image by the raw file (identifier "", not swapped). True
    // only when the whole pixel area arrived; otherwise the image is left
    // 0 x 0 without pixels.
    bool loadRawFile(const juce::String& fileName, bool deleteAfter);

    // Parks a copy of the pixels in identifier + ".tmp" in the application
    // folder. Only an owned image with pixels is written; when it is swapped
    // already, only force writes again. freePixelsAfter releases the pixels
    // once the file is written.
    bool swapToDisk(bool force, bool freePixelsAfter);
    // Frees the pixels of an owned image whose copy is on disk.
    void releasePixelsIfSwapped() noexcept;
    // Reads the swap file back into an image whose pixels were released;
    // deleteFile removes the file and the swapped mark.
    bool restoreFromSwap(bool deleteFile);
    // identifier + ".tmp" in the application folder; File() when unavailable.
    juce::File getSwapFile() const;

    // --- Drawing, resampling, sampling ------------------------------------------
    // Plotting writes one packed value without blending; nothing outside the
    // raster is written. NaN or infinite coordinates draw nothing.
    void drawLine(const SxPoint& from, const SxPoint& to, uint32_t value) noexcept;
    // Midpoint circle outline of radius trunc(radius) around the centre.
    void drawCircle(const SxPoint& centre, float radius, uint32_t value) noexcept;
    // The disc of the same walk, drawn as horizontal spans.
    void fillCircle(const SxPoint& centre, float radius, uint32_t value) noexcept;
    // Filled and outlined rectangle (rounded when cornerSize > 0) drawn with
    // the framework's 2-D graphics. Only the rectangle and its antialiased
    // edge are written back; pixels the drawing did not touch keep their bytes.
    void drawRoundedRect(const SxRect& rect, uint32_t fillColour, uint32_t outlineColour, float cornerSize,
                         float lineThickness);

    // Draws sourceRect of source scaled into destRect of this raster with a
    // resampling mode (see core/SxResampling.h). Source and destination must
    // be different rasters.
    void drawScaled(const SxImageRgbaBytes& source, const SxRect& sourceRect, const SxRect& destRect,
                    SxRgbaResample mode) noexcept;
    // Replaces the pixels by a resampled copy of the new size; the identifier
    // stays. False (raster unchanged) when the new size is refused.
    bool resize(int newWidth, int newHeight, SxRgbaResample mode);
    // Replaces the raster by one of the rect's size that the whole old image
    // covers, aspect ratio kept, centred. False (unchanged) on a refused size.
    bool fitIntoRect(const SxRect& rect, SxRgbaResample mode);
    // Writes the four bytes at a fractional position into out and returns out;
    // positions are clamped to the raster. An empty raster gives zeros.
    uint8_t* sample(uint8_t* out, float x, float y, SxRgbaSample mode) const noexcept;
    // Shrinks to the largest size of the aspect ratio inside rect, never
    // enlarging (box or bilinear by mode 4). False only when a resize failed.
    bool shrinkToFit(const SxRect& rect);
    // Shrinks by the rect's height for landscape rasters, by its width
    // otherwise, never enlarging. False only when a resize failed.
    bool shrinkIntoRect(const SxRect& rect);
    // Fills every pixel with the source repeated as tiles scaled by the
    // factor (bilinear); a factor of 0 or less changes nothing.
    void fillWithScaledTiles(const SxImageRgbaBytes& source, float scale) noexcept;
    // A frame of nine slices in the order top-left, top, top-right, left,
    // centre (may be null), right, bottom-left, bottom, bottom-right, each
    // scaled by the factor. A list without the eight border slices draws nothing.
    void drawNineSlice(juce::Array<const SxImageRgbaBytes*> slices, float scale, const SxRect& rect) noexcept;

    uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    bool ownsPixels = false;
    bool swappedToDisk = false;
    juce::String identifier;

    // Identifiers are the decimal text of a process-wide counter that starts at 1.
    static juce::String takeNextIdentifier();

protected:
    // Allocates width x height zero pixels; on a refused size leaves the raster empty.
    bool allocate(int newWidth, int newHeight);
    void freePixels() noexcept;
};
