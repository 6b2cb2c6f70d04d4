#pragma once

#include "imaging/strokes/SxStroke.h"
#include "layers/LayerBrushMaker.h"
#include "layers/RegisteredAddonFrame.h"
#include "layers/effect/SxBrushLineToolCallback.h"
#include "tools/addons/AddonToolDeletionWatch.h"
#include "tools/addons/StrokeListAddon.h"

#include <juce_gui_basics/juce_gui_basics.h>


class SxBrushLineTool;
class SxImageAlphaByte;
class SxSlider;

// A restore/remove brush pair for an effect layer that keeps what the user
// paints as strokes, not as a raster: "brushOnTool" records painting strokes
// and "brushOffTool" erasing ones. The owner builds its mask from the base
// value (filled) and draws the strokes into it with renderStrokes, at any
// size: for a full-size render the strokes are scaled up and restored after.
// renderStrokes draws from copies of the lists taken under their lock.
class BrushPointListAddon : public SxBrushLineToolCallback, public StrokeListAddon<SxStroke>
{
public:

    // filled: the mask's base value, 255 when non-zero, else 0. The frame is
    // not owned and outlives the add-on.
    BrushPointListAddon(Layer& owner, int filled, AddonFrame& frame = RegisteredAddonFrame::get());
    ~BrushPointListAddon() override;

    // SxBrushLineToolCallback -------------------------------------------------
    void drawLineSegment(SxTool* tool, const SxPoint& newPoint, const SxPoint& previousPoint, SxBrush* brush,
                         bool erasing) override;
    void strokeCompleted(SxTool* tool, const SxPointList& points) override;
    // The add-on asks for the re-render of each segment itself.
    bool wantsStrokeRender() override { return false; }

    // Toggles filled; every finished stroke of style 1 becomes 0, every other 1.
    virtual void invertStrokes();
    // Draws into the mask, which is not cleared first (see StrokeRenderMode).
    // pendingPoints and currentStroke also empty the pending points.
    virtual void renderStrokes(SxImageAlphaByte& mask, StrokeRenderMode mode);
    // '[' and ']' step the shared size; true when the key was used.
    virtual bool keyPressed(const juce::KeyPress& key);

    // AddonCallback -----------------------------------------------------------
    void controlChanged(juce::Component* control) override;
    void buildToolControls(Layer& owner) override;
    void sourceImageChanged(SxImageRgbaBytes* image, bool freshImage) override;
    void releaseControls() override;

    SxBrushLineTool* getBrushOnTool() const noexcept { return brushOnTool.getComponent(); }
    SxBrushLineTool* getBrushOffTool() const noexcept { return brushOffTool.getComponent(); }
    SxSlider* getSizeSlider(int index) const noexcept;

    // Shared by every point-list brush add-on of the process.
    static float sharedBrushSize;                       // 120 at start
    static float sharedBrushOpacity;                    // 1 at start
    static constexpr float sharedToolSoftness = 1.0f;
    static constexpr uint32_t sharedStrokeColour = 0;   // packed A, R, G, B

    // Fields ------------------------------------------------------------------
    // When set, every finished stroke makes the owner layer render again.
    bool invalidateOnStrokeEnd = false;
    // Told every drawLineSegment and strokeCompleted after this add-on; not owned.
    SxBrushLineToolCallback* chainedCallback = nullptr;
    int filled = 0;

protected:
    // The stroke style a tool paints with: 1 for the brush-off tool, else 0.
    int styleOf(SxTool* tool) const noexcept;
    // Both tools take the shared size.
    void applySharedSizeToTools();
    // Each existing tool leaves the layer's list and the frame, then is deleted.
    void deleteTools();

    AddonFrame& frame;
    juce::Component::SafePointer<SxBrushLineTool> brushOnTool;
    juce::Component::SafePointer<SxBrushLineTool> brushOffTool;
    juce::Component::SafePointer<SxSlider> sizeSlider1;
    juce::Component::SafePointer<SxSlider> sizeSlider2;

    // Makes one of the pair, listed with the layer or not, and watched: a
    // tool deleted by a component that adopted its button leaves the layer's
    // list at once.
    SxBrushLineTool* makeTool(const juce::String& name, const juce::String& artName, SxBrushMode mode,
                              const juce::String& bounds, const juce::String& tooltip, float softness);

private:
    void setSizeFromSlider(SxSlider* moved, SxSlider* other);

    AddonToolDeletionWatch toolWatch { *this };

    JUCE_DECLARE_NON_COPYABLE(BrushPointListAddon)
};
