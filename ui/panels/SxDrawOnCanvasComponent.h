#pragma once

#include "core/SxGeometry.h"
#include "core/SxPointList.h"
#include "ui/kit/SxComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class SxBrush;
class SxDrawOnCanvasComponent;
class SxImageAlphaByte;

using SxDrawnStrokes = std::vector<SxPointList>;

// Told when the user finished a stroke on a drawing surface (with a copy of
// all its strokes).
class SxDrawOnCanvasComponentCallback
{
public:
    virtual ~SxDrawOnCanvasComponentCallback() = default;
    virtual void drawingChanged(juce::Component* reporter, const SxDrawnStrokes& strokes) = 0;
};

// A free-hand drawing surface over an 8-bit mask of its owner's: the mask
// starts white and every brush dab lowers it. Each stroke is kept as a list
// of points in the surface's pixels, so that the drawing can be handed back
// and replayed at another size. The mask may have any size: points map onto
// it by the ratio of the two sizes. Without a mask the surface is plain red
// and ignores the mouse.
class SxDrawOnCanvasComponent : public SxComponent
{
public:
    SxDrawOnCanvasComponent(const juce::String& name, SxDrawOnCanvasComponentCallback* callback);
    ~SxDrawOnCanvasComponent() override;

    virtual void clearDrawing();
    virtual void setStrokes(SxDrawnStrokes strokes);
    virtual void setMask(SxImageAlphaByte* mask);
    virtual void setBrushSize(float size);
    // Copies the mask under a rectangle of surface pixels into the display.
    virtual void updateImageRegion(const juce::Rectangle<float>& surfaceArea);
    void refreshImage();
    // Rebuilds the mask from the strokes, mapped from the dialog's surface size.
    void redrawStrokes();

    bool enabled = true;
    const SxDrawnStrokes& getStrokes() const noexcept { return strokes; }
    SxImageAlphaByte* getMask() const noexcept { return mask; }
    const juce::Image& getDisplayImage() const noexcept { return display; }
    int getBrushDiameter() const noexcept { return brushDiameter; }
    // Where a surface point lands on the mask.
    juce::Point<float> toMask(juce::Point<float> surfacePoint) const;

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

    // The surface the stored strokes are measured in when they are replayed.
    static constexpr float strokeSpaceWidth = 700.0f;
    static constexpr float strokeSpaceHeight = 250.0f;
    static constexpr int defaultBrushDiameter = 15;
    // Dabs lie a seventh of the stamp's width apart.
    static constexpr float dabSpacingDivisor = 7.0f;

private:
    bool acceptsMouse() const noexcept { return enabled && mask != nullptr; }
    // Erases one dab at a surface point and widens the changed mask area.
    void dabAt(const SxPoint& surfacePoint, juce::Rectangle<int>& changedMaskArea);
    void copyMaskAreaToDisplay(juce::Rectangle<int> maskArea);
    int stampWidth();

    SxDrawOnCanvasComponentCallback* callback;
    SxImageAlphaByte* mask = nullptr;
    juce::Image display;
    int brushDiameter = defaultBrushDiameter;
    std::unique_ptr<SxBrush> brush;
    SxDrawnStrokes strokes;
};
