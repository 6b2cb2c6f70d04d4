#pragma once

#include "gpu/sprites/SxMaskStroke.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

class FloatPlane;
class Sprite;
class SpriteRenderer;
class SpriteSheet;
class SxImageAlphaByte;
class SxImageRgbaBytes;
class SxPropertySet;
struct SxPoint;
struct SxRect;

// Paints an 8-bit mask by stamping brush sprites on the GPU. Each dab is a
// sprite cut from the brush sheet at a random frame and a random size up to
// 20 % larger, turned along the angle field, drawn white into a working RGBA
// image with a plain SpriteRenderer; the mask is that image's alpha. Dabs
// are recorded as strokes, so the mask can be rebuilt, refitted to another
// size and stored.
//
// Use: setBrushSheet; renderMask once (it begins the renderer's framebuffer
// and seeds the random sequence); addDab for each dab and endStroke after
// each stroke; renderMask again after loading, clearStrokes or
// fitStrokesToSize. Both drawing calls hold gpuRenderLock.
class BrushMaskGenerator
{
public:
    // The angle field (radians, sampled at the mask position scaled to its
    // size) stays the caller's and must outlive the generator.
    explicit BrushMaskGenerator(const FloatPlane* angleField);
    virtual ~BrushMaskGenerator();

    BrushMaskGenerator(const BrushMaskGenerator&) = delete;
    BrushMaskGenerator& operator=(const BrushMaskGenerator&) = delete;

    virtual void clearStrokes();
    // Maps every recorded point from oldSize to newSize by the fit mode
    // (one not named by SxFitMode changes nothing, as do sizes that are not
    // finite and positive). Angles and opacities are kept.
    virtual void fitStrokesToSize(const SxPoint& newSize, const SxPoint& oldSize, SxFitMode fitMode);
    // Records the dab at the point's whole position and stamps it into the
    // mask, dirtyRectOut receiving the changed rectangle (empty when nothing
    // was drawn). The pressure is not read: size and opacity carry it.
    virtual void addDab(const SxPoint& point, float pressure, SxImageAlphaByte& mask, float size, float opacity,
                        bool erase, SxRect& dirtyRectOut);
    virtual void endStroke();
    // Rebuilds the mask from the recorded strokes, starting from 255 or 0.
    virtual void renderMask(SxImageAlphaByte& mask, bool startOpaque);
    // Keys "StrokeCount" and "Stroke_" + index; the name is not read.
    virtual void loadFromPropertySet(const SxPropertySet& set, const juce::String& name);
    virtual void saveToPropertySet(SxPropertySet& set, const juce::String& name) const;

    // Takes ownership of the sheet and makes a new plain renderer on it.
    void setBrushSheet(SpriteSheet* sheet);

    const std::vector<SxMaskStroke>& getStrokes() const noexcept { return strokes; }
    const SxMaskStroke& getCurrentStroke() const noexcept { return currentStroke; }

private:
    bool hasDrawableSheet() const noexcept;
    float angleAt(int x, int y, int maskWidth, int maskHeight) const noexcept;
    // A dab sprite centred on (x, y), or null when it is not drawn (faint,
    // under a pixel, or not finite); takes two random values when drawn.
    std::unique_ptr<Sprite> makeDabSprite(float x, float y, float storedSize, float angle, float opacity);
    // Makes the working image of the mask's size; a framebuffer kept for
    // another size is finished first.
    void prepareWorkImage(int width, int height);
    bool fitsOneDraw(int width, int height) const;
    // Begins the renderer's framebuffer from the working image when the
    // image fits one draw (above the limit none is kept). False on failure.
    bool beginFramebuffer();
    void stampDab(Sprite& sprite, SxImageAlphaByte& mask, bool erase, SxRect& dirtyRectOut);

    std::vector<SxMaskStroke> strokes;
    SxMaskStroke currentStroke;
    std::unique_ptr<SpriteRenderer> renderer;
    std::unique_ptr<SpriteSheet> brushSheet;
    const FloatPlane* angleField = nullptr;
    SxImageRgbaBytes* workImage = nullptr;
    // Set while the renderer holds a framebuffer begun for workImage.
    bool framebufferBegun = false;
    juce::Random random;
};
