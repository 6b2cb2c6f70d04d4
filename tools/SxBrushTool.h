#pragma once

#include "core/SxGeometry.h"
#include "core/SxSmartPtr.h"
#include "tools/RegisteredCanvasToolFrame.h"
#include "ui/kit/SxTool.h"
#include "imaging/strokes/SxWaitingMaskDabs.h"
#include "layers/LayerBrushMaker.h"
#include "layers/SxBrushToolCallback.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class SxBrush;
class SxImageAlphaByte;
class SxImageRgbaBytes;

// The mask brush: a tool-bar button whose strokes stamp dabs into the mask of
// its callback (SxBrushMode::paint) or erase them from it, scaled by the
// pen pressure, and ask the frame at once to re-render the rectangle that each
// press and each drag event touched.
//
// Mask edits take the mask lock without waiting: while a render on a worker
// holds it, the dabs wait in the callback's queue rather than stalling the
// message thread, and go into the mask, in order, before the next dabs that
// find the lock free (or when the frame places them at the render's end).
class SxBrushTool : public SxTool
{
public:
    SxBrushTool(const juce::String& componentName, const juce::Image& normalImage, const juce::Image& overImage,
                const juce::Image& downImage, SxBrushMode mode,
                CanvasToolFrame& frame = RegisteredCanvasToolFrame::get());
    ~SxBrushTool() override;

    // SxTool ------------------------------------------------------------------
    void updateCursor() override;
    // Its dabs wait for a running render instead of touching what it reads.
    bool takesInputDuringRender() const noexcept override { return true; }
    void setActive(bool shouldBeActive) override;
    void paintOver(juce::Graphics& g, const SxRect& imageArea) override;
    void documentMouseUp(const juce::MouseEvent& event) override;
    void documentMouseMove(const juce::MouseEvent& event) override;
    void documentMouseDown(const juce::MouseEvent& event) override;
    void documentMouseDrag(const juce::MouseEvent& event) override;
    void documentMouseEnter(const juce::MouseEvent& event) override;
    void documentMouseExit(const juce::MouseEvent& event) override;

    // Draws the cursor picture centred on the pointer, at half its pixel size.
    virtual void drawBrushCursor(juce::Graphics& g, const SxRect& imageArea);

    // Each setter rebuilds the brush (and the cursor while active). Values are
    // brought into range: strength and softness 0..1, size at least 1.
    void setOpacity(float newStrength);
    void setBrushSize(float newSize);
    void setSoftness(float newSoftness);

    float getOpacity() const noexcept { return strength; }
    float getBrushSize() const noexcept { return size; }
    float getSoftness() const noexcept { return softness; }
    SxBrushMode getMode() const noexcept { return mode; }
    SxBrush* getBrush() const noexcept { return brush.get(); }
    const SxRect& getDirtyRect() const noexcept { return dirtyRect; }
    const SxPoint& getLastPoint() const noexcept { return lastPoint; }
    const SxPoint& getPointerPosition() const noexcept { return pointerPosition; }
    SxImageRgbaBytes* getCursorRaster() const noexcept { return cursorRaster.get(); }
    const juce::Image& getCursorImage() const noexcept { return cursorImage; }
    bool isButtonDown() const noexcept { return buttonDown; }

    // The rectangle a dab at the mask point touches: the point +- (stamp
    // width / 2 + 1).
    SxRect dabRectangle(const SxPoint& maskPoint);
    // The opacity a stamping dab of the tool's strength gets at the pressure.
    int stampOpacityFor(float pressure) const noexcept;
    // The strength an erasing dab takes away at the pressure.
    float eraseStrengthFor(float pressure) const noexcept;
    // The event's pressure; 1 for input that reports none (a plain mouse).
    static float pressureOf(const juce::MouseEvent& event) noexcept;

    // Fields ------------------------------------------------------------------
    SxBrushToolCallback* callback = nullptr;   // not owned
    bool zoomRelativeSize = false;
    bool outlineCursor = true;
    bool hideMaskOverlay = false;

protected:
    // For the brushes built on this one.
    void rebuildBrush(float diameter, float brushStrength);
    SxPoint toMaskPoint(const juce::MouseEvent& event) const;
    // Places one dab; false when the mask could not be edited.
    bool placeDab(SxImageAlphaByte& mask, const SxPoint& maskPoint, float pressure);
    // Places the dabs (mask points) after any that still wait and asks for the
    // region render of what they touched; while another thread holds the mask
    // lock they wait with the callback instead.
    void paintDabs(const std::vector<SxPoint>& centres, float pressure, const SxRect& touched);
    SxWaitingMaskDabs::DabEffect dabEffect() const noexcept;
    // The opacity of a stamping dab or the strength of an erasing one.
    float dabAmountFor(float pressure) const noexcept;
    int touchCount() const;
    // A press with two pointers starts the pinch; one with another count
    // than one, or during the pinch, is ignored. True when the press is
    // not the tool's.
    bool pressGoesToPinch(const juce::MouseEvent& event);
    // Rebuilds the brush for the zoom when its size follows the zoom and
    // the zoom gives another diameter; true when it did.
    bool fitBrushToZoom(float pressure);
    float canvasZoom() const;
    void repaintCursorAround(juce::Point<int> newPosition);
    juce::Rectangle<int> cursorSquare(const SxPoint& centre, float halfSide) const;
    void requestRegionRender(const SxRect& rect);
    void buildOutlineCursor(float zoom);
    void buildStampCursor(float zoom);
    void releaseCursor();

    // Shared with the dabs that still wait, which keep the brush they were made with.
    std::shared_ptr<SxBrush> brush;
    SxPoint lastPoint;
    SxRect dirtyRect = SxRect::emptyStart;
    SxOwned<SxImageRgbaBytes> cursorRaster;
    juce::Image cursorImage;
    SxPoint pointerPosition { -1000.0f, -1000.0f, 1.0f };
    bool twoFinger = false;
    float strength = 0.5f;
    float size = 40.0f;
    float softness = 1.0f;
    SxBrushMode mode = SxBrushMode::paint;
    bool buttonDown = false;
    bool strokeDrawn = false;

    CanvasToolFrame& canvasFrame;   // not owned

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxBrushTool)
};
