#pragma once

#include "core/SxGeometry.h"
#include "core/SxSmartPtr.h"
#include "tools/SxColorBrushToolCallback.h"
#include "tools/RegisteredCanvasToolFrame.h"
#include "ui/kit/SxTool.h"

#include <cstdint>
#include <memory>

class SxBrush;
class SxImageRgbaBytes;

// Paints the colour (or, built with erase, takes alpha away) straight into
// the RGBA image its owner hands it, stamping dabs along the drag at the
// owner's spacing and asking the frame to re-render each step's rectangle.
// While the pointer is down the owner's image is drawn over the canvas, so
// the paint shows before the re-render. The cursor is the stamp at the
// canvas zoom.
//
// Without a callback pointer input does nothing.
class SxColorBrushTool : public SxTool
{
public:
    SxColorBrushTool(const juce::String& componentName, const juce::Image& normalImage, const juce::Image& overImage,
                     const juce::Image& downImage, bool erase,
                     CanvasToolFrame& frame = RegisteredCanvasToolFrame::get());
    ~SxColorBrushTool() override;

    // Packed as the paint image's pixels: alpha in bits 0-7, then red, green, blue.
    static constexpr uint32_t defaultColour = 0x0000ffffu;
    // Spacings below this (or not finite) are taken as this, in paint-image pixels.
    static constexpr float smallestDabSpacing = 1.0f;

    void setColour(uint32_t packedColour) noexcept { colour = packedColour; }
    // Each rebuilds the brush (diameter int(size)) and, while active on a
    // canvas, the cursor. Values that are not finite are ignored.
    void setOpacity(float newStrength);
    void setBrushSize(float newSize);
    void setSoftness(float newSoftness);

    uint32_t getColour() const noexcept { return colour; }
    float getOpacity() const noexcept { return strength; }
    float getBrushSize() const noexcept { return size; }
    float getSoftness() const noexcept { return softness; }
    bool isErasing() const noexcept { return erase; }
    SxBrush* getBrush() const noexcept { return brush.get(); }
    const SxPoint& getLastPoint() const noexcept { return lastPoint; }
    const SxRect& getDirtyRect() const noexcept { return dirtyRect; }
    bool isStrokeInProgress() const noexcept { return strokeInProgress; }
    // The cursor picture as built by updateCursor; null before.
    SxImageRgbaBytes* getCursorRaster() const noexcept { return cursorRaster.get(); }

    // The rectangle a dab at the paint-image point touches: the point +-
    // (stamp width / 2 + 3).
    SxRect dabRectangle(const SxPoint& paintPoint) const;

    // SxTool ------------------------------------------------------------------
    void updateCursor() override;
    void setActive(bool shouldBeActive) override;
    void paintOver(juce::Graphics& g, const SxRect& imageArea) override;
    void documentMouseUp(const juce::MouseEvent& event) override;
    void documentMouseDown(const juce::MouseEvent& event) override;
    void documentMouseDrag(const juce::MouseEvent& event) override;

    // Fields ------------------------------------------------------------------
    SxColorBrushToolCallback* callback = nullptr;   // not owned
    // Leaves the owner's image off the canvas while painting.
    bool hidePreview = false;

private:
    // A value that is not a number changes nothing; another replaces the
    // setting and rebuilds the brush and the cursor.
    void changeBrush(float& setting, float value);
    void rebuildBrush();
    float stampWidth() const;
    int pointerCount() const;
    // The pointer in paint-image coordinates; not finite when it cannot be mapped.
    SxPoint toPaintPoint(const juce::MouseEvent& event) const;
    void placeDab(const SxPoint& paintPoint);
    // Brings the part of the kept preview picture that the paint will show
    // up to date with the paint image, converting only what changed since
    // the press or was not shown since.
    void refreshPreview(const SxImageRgbaBytes& paintImage, juce::Rectangle<int> shownPart);
    void requestRender(const SxRect& rect);
    // One dab at the point, its rectangle grown into the dirty rectangle and rendered.
    void stampAndRender(const SxPoint& paintPoint);

    std::unique_ptr<SxBrush> brush;
    SxOwned<SxImageRgbaBytes> cursorRaster;
    juce::Image previewPicture;
    // Where the picture matches the paint image: emptied at each press,
    // grown by what a paint converts, cut by every dab.
    juce::RectangleList<int> previewFresh;
    SxPoint lastPoint;
    SxRect dirtyRect = SxRect::emptyStart;
    uint32_t colour = defaultColour;
    float strength = 0.5f;
    float size = 40.0f;
    float softness = 1.0f;
    bool erase = false;
    bool gesture = false;
    bool strokeInProgress = false;
    bool strokeMoved = false;

    CanvasToolFrame& canvasFrame;   // not owned

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxColorBrushTool)
};
