#pragma once

#include "core/SxGeometry.h"
#include "core/SxSmartPtr.h"
#include "imaging/strokes/SxStroke.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <memory>

class SelectMaskData;
class SxBrush;
class SxImageAlphaByte;
class SxImageRgbaBytes;

// The selective mask: keep and remove strokes become seeds, GrabCut runs on a
// half-size copy of the photo, and the result comes back as a full-size mask,
// traced outline curves and a tinted overlay for the canvas.

// Seed mask values.
namespace SxSeedValue
{
    constexpr uint8_t none = 0;
    constexpr uint8_t remove = 128;
    constexpr uint8_t keep = 255;
}

// Writes the value (no blending) into every pixel under the brush's stamp at
// scale 1 whose stamp byte is above 24; the stamp's top-left corner sits at
// (int(x - w / 2), int(y - h / 2)). Pixels outside the mask are skipped.
void stampSeedDab(SxImageAlphaByte& seedMask, const SxPoint& point, uint8_t value, SxBrush& brush) noexcept;

// All the render state of one selective-mask session: the seed mask and its
// coloured preview, the brushes that paint them, the result mask, the tinted
// overlay and the GrabCut models kept from run to run. The source photo is
// the caller's. Renders run on a worker thread while the owner's thread
// waits; meanwhile the owner may only take the framework images.
class SxSelectiveMaskRender
{
public:
    // Packed colours (alpha in bits 0-7, red, green, blue).
    static constexpr uint32_t keepPreviewColour = 0x00ff007fu;
    static constexpr uint32_t removePreviewColour = 0x0000ff7fu;
    static constexpr uint32_t selectionTint = 0xff0000a5u;
    static constexpr float displaySoftness = 0.65f;
    static constexpr float seedSoftness = 0.05f;
    static constexpr int minimumBrushSize = 10;
    static constexpr int maximumBrushSize = 200;

    SxSelectiveMaskRender();
    SxSelectiveMaskRender(const SxSelectiveMaskRender&) = delete;
    SxSelectiveMaskRender& operator=(const SxSelectiveMaskRender&) = delete;
    ~SxSelectiveMaskRender();

    // The photo to mask (not owned; null allowed). Without a source of at
    // least 1 x 1 nothing renders or paints.
    void setSource(const SxImageRgbaBytes* source) noexcept;
    const SxImageRgbaBytes* getSource() const noexcept { return source; }
    bool hasSource() const noexcept;

    // Marks the seeds to be rebuilt from the record's strokes by the next render.
    void requestSeedRebuild() noexcept { rebuildSeeds = true; }
    bool isSeedRebuildPending() const noexcept { return rebuildSeeds; }
    // Seeds present: GrabCut runs on the next render.
    void setSeedsPresent(bool present) noexcept { seedsPresent = present; }
    bool areSeedsPresent() const noexcept { return seedsPresent; }
    bool isGrabCutInitialised() const noexcept { return grabCutInitialised; }
    // The half size GrabCut last worked at (0 x 0 before its first run).
    juce::Point<int> getWorkingSize() const noexcept;

    // Creates the seed mask (source size, zero) and the seed preview where
    // missing or of another size, and both brushes at the size.
    void prepareSeeds(float brushSize);
    // Rebuilds the display and seed brushes where their diameter is not the
    // size (clamped to 10..200, truncated).
    void rebuildBrushes(float brushSize);

    // Stamps every point of the strokes into the existing seed mask and the
    // preview (keep 255 / remove 128), each stroke with brushes of its own
    // diameter; keep strokes set seeds present. Clears the rebuild request.
    void buildSeedMask(const SxStrokeList& strokes);

    // One full render: seeds rebuilt from the record's strokes when asked,
    // GrabCut when seeds are present, the result mask, the record's curves
    // traced from it, and the overlay. Writes OpenCV's message after
    // "exception caught: " to standard output when GrabCut throws.
    void renderMask(SelectMaskData& record);

    // Marks one dab of the current stroke at the point (remove or keep) in the
    // seed mask and the preview, with the brushes at the size, refreshing the
    // preview's framework image there. Answers the touched rectangle in image pixels, clipped to the
    // seed mask; empty when nothing was painted.
    juce::Rectangle<int> paintDab(const SxPoint& point, bool erase, float brushSize);

    // Clears seeds, preview and result; the overlay becomes the plain source.
    // The next render initialises GrabCut again.
    void reset();
    // Seeds from the photo's dark parts at a level drawn from the shared
    // random generator, or from the given value in [0, 1): grey levels with
    // black point int(e), white point int(e + 45), e = value x 0.65 x 255,
    // inverted, so that 255 marks keep and 128 remove. Result and overlay are
    // cleared; seeds present is set and GrabCut initialises again.
    void randomiseSeeds();
    void randomiseSeeds(float randomValue);

    // Framework copies for painting over the canvas (null images when none).
    // Safe to take while a render runs on another thread: the render swaps
    // in each new image whole.
    juce::Image getOverlayImage() const;
    juce::Image getSeedPreviewImage() const;

    // Null until created.
    const SxImageAlphaByte* getResultMask() const noexcept { return resultMask.get(); }
    const SxImageAlphaByte* getSeedMask() const noexcept { return seedMask.get(); }
    const SxImageRgbaBytes* getSeedPreview() const noexcept { return seedPreview.get(); }
    const SxImageRgbaBytes* getOverlay() const noexcept { return overlay.get(); }
    const SxBrush* getDisplayBrush() const noexcept { return displayBrush.get(); }
    const SxBrush* getSeedBrush() const noexcept { return seedBrush.get(); }

private:
    struct GrabCutState;

    static int brushDiameterFor(float size) noexcept;
    bool ensureSeedMask();
    bool ensureSeedPreview();
    void rebuildBrushesAt(int diameter);
    void stampStrokePoint(const SxPoint& point, bool erase);
    void runGrabCut();
    void traceCurves(SelectMaskData& record) const;
    void rebuildOverlay();
    void refreshSeedPreviewImage();
    void forgetModels() noexcept;
    void publish(juce::Image& slot, juce::Image image);

    const SxImageRgbaBytes* source = nullptr;
    SxOwned<SxImageAlphaByte> seedMask;
    SxOwned<SxImageRgbaBytes> seedPreview;
    juce::Image seedPreviewImage;
    std::unique_ptr<SxBrush> displayBrush;
    std::unique_ptr<SxBrush> seedBrush;
    SxOwned<SxImageAlphaByte> resultMask;
    SxOwned<SxImageRgbaBytes> overlay;
    juce::Image overlayImage;
    mutable juce::SpinLock imageLock;
    std::unique_ptr<GrabCutState> grabCut;
    bool seedsPresent = false;
    bool rebuildSeeds = false;
    bool grabCutInitialised = false;
};
