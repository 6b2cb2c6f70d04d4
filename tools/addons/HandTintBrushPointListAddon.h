#pragma once

#include "imaging/strokes/SxHandTintStroke.h"
#include "layers/RegisteredAddonFrame.h"
#include "layers/effect/SxBrushLineToolCallback.h"
#include "tools/SxEyeDropperTool.h"
#include "tools/addons/AddonToolDeletionWatch.h"
#include "tools/addons/StrokeListAddon.h"
#include "ui/kit/SxColorPickerCallback.h"
#include "ui/kit/SxComponentCallbacks.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class SxBrushLineTool;
class SxImageAlphaByte;
class SxLabelColorPickerWithColorHistory;
class SxLayoutComponent;
class SxSlider;
class SxTabController;
class SxThreeImageButton;

using SxHandTintStrokeList = std::vector<SxHandTintStroke>;

// An owner that follows a hand-tint add-on: it hears every dab and finished
// stroke after the add-on, and the eye dropper's picks.
class HandTintChainedCallback : public SxBrushLineToolCallback
{
public:
    virtual void colourPicked(SxTool* tool, const SxPoint& imagePoint, bool shiftHeld)
    {
        juce::ignoreUnused(tool, imagePoint, shiftHeld);
    }
};

// Hand colouring on top of an effect layer: a paint brush ("brushOnTool")
// that records strokes in the brush colour, an eraser ("brushOffTool") that
// records erasing strokes, and a colour-selection eye dropper
// ("eyeDropperTool"). Strokes are kept as geometry with the size at each
// point, so the owner redraws them into its mask at any size with
// renderStrokes. The controls live in the tools' option panels when the frame
// shows tools in its tool strip, otherwise on three pages of the effect's
// column, one a tool; the brush colour comes from a picker with the frame's
// colour history and is remembered in the frame's settings.
// renderStrokes draws from copies of the lists taken under their lock.
class HandTintBrushPointListAddon : public SxBrushLineToolCallback,
                                    public StrokeListAddon<SxHandTintStroke>,
                                    public SxColorPickerCallback,
                                    public SxToolCallback,
                                    public juce::Button::Listener,
                                    public juce::Slider::Listener,
                                    public SxControlChangedCallback,
                                    public SxEyeDropperToolCallback
{
public:
    enum SelectedTool
    {
        noToolSelected = -1,
        paintToolSelected = 0,
        eraseToolSelected = 1,
        eyeDropperSelected = 2
    };

    static constexpr int erasingStyle = 1;

    // Shared by every hand-tint add-on of the process.
    static float sharedBrushSize;      // 120 at start
    static float sharedBrushOpacity;   // 1 at start
    static constexpr float sharedToolSoftness = 1.0f;
    static float sharedHueVariance;    // 0.5 at start
    static int sharedSelectedTool;     // paintToolSelected at start

    // Reads the brush colour from the frame's settings. The frame is not
    // owned and outlives the add-on.
    HandTintBrushPointListAddon(Layer& owner, int filled, AddonFrame& frame = RegisteredAddonFrame::get());
    ~HandTintBrushPointListAddon() override;

    // SxBrushLineToolCallback -------------------------------------------------
    void drawLineSegment(SxTool* tool, const SxPoint& newPoint, const SxPoint& previousPoint, SxBrush* brush,
                         bool erasing) override;
    void strokeCompleted(SxTool* tool, const SxPointList& points) override;
    bool wantsStrokeRender() override { return false; }

    // The add-on's own ---------------------------------------------------------
    // Toggles filled; strokes of style 1 take the paint style, all others 1.
    virtual void invertStrokes();
    virtual bool isPaintToolSelected() const;
    virtual bool isEraseToolSelected() const;
    // pendingPoints draws them in the current stroke's style; it and
    // currentStroke then empty the pending points.
    // Each stroke stamps (or erases, style 1) a soft dab every fifth of its
    // diameter; its opacity and colour do not reach the mask.
    virtual void renderStrokes(SxImageAlphaByte& mask, StrokeRenderMode mode);
    virtual int paintStrokeStyle() const { return 0; }
    // B or O, E and I make the paint, erase or eye-dropper tool current
    // (false); '[' and ']' step the size (true when used).
    virtual bool keyPressed(const juce::KeyPress& key);
    virtual void selectCurrentTool();
    virtual void updateActiveCursor();
    // The tool row (unless the tool strip shows the tools) and the three
    // tool pages, added to the layout.
    virtual void buildEffectPanel(SxLayoutComponent& layout);

    // AddonCallback -----------------------------------------------------------
    void refreshControls() override;
    void controlChanged(juce::Component* control) override;
    // Makes the three tools when they do not exist yet; does not list them.
    void createTools(Layer& owner) override;
    void buildToolControls(Layer& owner) override;
    void loadSettings(const SxPropertySet& set, const bool& childSetForm) override;
    void saveSettings(SxPropertySet& set, const bool& childSetForm) override;
    void sourceImageChanged(SxImageRgbaBytes* image, bool freshImage) override;
    void releaseControls() override;

    // Colour picker, tool, button and slider reports ---------------------------
    void colourChanged(juce::Component* picker, uint32_t packedColour) override;
    void toolActivated(SxTool* tool, bool active) override;
    void buttonClicked(juce::Button* button) override;
    void sliderValueChanged(juce::Slider* slider) override;

    // SxEyeDropperToolCallback --------------------------------------------------
    void colourPicked(SxEyeDropperTool* tool, const SxPoint& imagePoint, bool shiftHeld) override;

    SxBrushLineTool* getPaintTool() const noexcept;
    SxBrushLineTool* getEraseTool() const noexcept;
    SxEyeDropperTool* getEyeDropperTool() const noexcept { return eyeDropperTool.getComponent(); }
    SxLabelColorPickerWithColorHistory* getColourPicker() const noexcept;
    SxTabController* getTabController() const noexcept;
    bool isPanelBuilt() const noexcept { return panelBuilt; }

    // Fields ------------------------------------------------------------------
    int filled = 0;
    uint32_t brushColour = 0; // packed A, R, G, B
    juce::String paletteCaption;
    HandTintChainedCallback* chainedCallback = nullptr; // not owned

protected:
    // The images and tooltip of the paint tool.
    virtual juce::String paintToolArt() const { return "icon_Mtab_brush_paint"; }
    virtual juce::String paintToolTooltip() const { return "Paint using a custom color : keyboard ( B )"; }

    int styleOf(SxTool* tool) const;
    void applySharedBrushToTools(bool withOpacity);
    void makeCurrent(SxTool* tool);
    void fillToolTabOptions(SxTool& tool, Layer& owner);
    void buildToolRow(SxLayoutComponent& layout, Layer& owner);
    void buildPages(Layer& owner);
    void storeColourInFrameSettings();

    AddonFrame& frame;
    juce::Component::SafePointer<SxBrushLineTool> paintTool, eraseTool;
    juce::Component::SafePointer<SxEyeDropperTool> eyeDropperTool;
    juce::Component::SafePointer<SxThreeImageButton> clearSelectionButton;
    juce::Component::SafePointer<SxLabelColorPickerWithColorHistory> colourPicker;
    juce::Component::SafePointer<SxTabController> tabController;
    juce::Component::SafePointer<SxLayoutComponent> layoutComponent;
    std::vector<juce::Component::SafePointer<SxSlider>> sliders;
    bool panelBuilt = false;

private:
    // Each existing tool leaves the layer's list and the frame, then is deleted.
    void deleteTools();

    // The tool row in the effect's column deletes the tools it shows.
    AddonToolDeletionWatch toolWatch { *this };

    JUCE_DECLARE_NON_COPYABLE(HandTintBrushPointListAddon)
};
