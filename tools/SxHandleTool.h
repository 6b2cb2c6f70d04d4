#pragma once

#include "core/SxGeometry.h"
#include "tools/RegisteredCanvasToolFrame.h"
#include "ui/kit/SxTool.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class SxCallOutBox;
class SxControlChangedCallback;

// The base of the canvas tools that edit what they draw over the image by
// its handles: the floating buttons beside the selected handle, the mapping
// between view and image points with the pick radius at the canvas zoom,
// and the two-pointer hand-off, so that a subclass writes only its
// one-pointer press, drag and release (SxTool's pressWithOnePointer and
// friends).
class SxHandleTool : public SxTool
{
public:
    // The floating buttons, by kind; from 0 in this order, as the placement
    // tools' button rows are indexed.
    enum FloatingButton
    {
        deleteButton,
        editButton,
        cloneButton,
        resetButton
    };

    // View pixels at zoom 1 within which a press picks a handle; image
    // pixels are this divided by the zoom.
    static constexpr float pickRadiusAtZoomOne = 25.0f;
    // The side of a floating button's square, view pixels.
    static constexpr float floatingButtonSide = 22.0f;

    // The frame is not owned and outlives the tool.
    SxHandleTool(const juce::String& componentName, const juce::Image& normalImage, const juce::Image& overImage,
                 const juce::Image& downImage, CanvasToolFrame& frame = RegisteredCanvasToolFrame::get());

    void documentMouseDown(const juce::MouseEvent& event) override;
    void documentMouseDrag(const juce::MouseEvent& event) override;
    void documentMouseUp(const juce::MouseEvent& event) override;

    // The picture of a floating button; none for another kind.
    static juce::Image floatingButtonImage(int kind);
    // The square of a floating button around a view anchor: clone right of
    // it, edit left of it, delete above the two with edit shown and in
    // edit's place without it; the anchor's own square for another kind.
    static juce::Rectangle<float> floatingButtonSquare(const SxPoint& anchor, int kind, bool editShown) noexcept;

protected:
    // The frame the tool works in.
    CanvasToolFrame& canvasFrame;

    // The canvas zoom when it is usable (finite, above 0), else 0.
    float usableZoom() const;
    // pickRadiusAtZoomOne in image pixels; 0 without a usable zoom, so that
    // nothing is picked.
    float pickRadius() const;
    // Without a canvas both give the point back.
    SxPoint toView(const SxPoint& imagePoint) const;
    SxPoint toImage(const SxPoint& viewPoint) const;
    // The pointer's view position, unrounded.
    static SxPoint viewPointOf(const juce::MouseEvent& event) noexcept;

    // Shows an editor's content in a call-out box at the target (parent
    // coordinates), named and with the backdrop's opacity, as the frame's
    // modal panel; the listener hears of its dismissal.
    void showEditorCallOut(std::unique_ptr<SxCallOutBox>& box, juce::Component* content,
                           juce::Rectangle<int> target, juce::Component* parent, const juce::String& name,
                           float opacity, SxControlChangedCallback* listener);
    // Deletes the box without telling its listener; it leaves the frame's
    // modal state as it goes.
    static void closeEditorCallOut(std::unique_ptr<SxCallOutBox>& box);

private:
    JUCE_DECLARE_NON_COPYABLE(SxHandleTool)
};
