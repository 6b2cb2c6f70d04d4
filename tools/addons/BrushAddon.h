#pragma once

#include "core/SxSmartPtr.h"
#include "layers/AddonCallback.h"
#include "layers/RegisteredAddonFrame.h"
#include "layers/SxBrushToolCallback.h"

#include <juce_gui_basics/juce_gui_basics.h>

class SxBrushTool;
class SxImageAlphaByte;
class SxSlider;

// A pair of mask brushes for an effect layer: "brushOnTool" paints into an
// 8-bit mask of the working image's size and "brushOffTool" erases from it,
// each with a size slider and "Fill", "Clear" and "Invert" buttons in its
// option panel. The owner reads the mask (or calls applyMask) to mix its
// result with the source; it handles the three buttons' names itself.
class BrushAddon : public SxBrushToolCallback, public AddonCallback
{
public:
    // fillInitially: a new mask starts at 255 when non-zero, else at 0. The
    // frame is not owned and outlives the add-on.
    BrushAddon(Layer& owner, int fillInitially, AddonFrame& frame = RegisteredAddonFrame::get());
    ~BrushAddon() override;

    // SxBrushToolCallback: the mask, none before the first working image.
    SxImageAlphaByte* getMaskImage() override;

    // '[' and ']' step the shared size; true when the key was used.
    bool keyPressed(const juce::KeyPress& key);
    // Copies the context's source (the image below) into output over the
    // context's region clipped to output, then, when a mask exists, blends
    // overlay over it there through mask x overlay alpha / 255. The mask is
    // read under getMaskLock(), as sourceImageChanged replaces it.
    void applyMask(const LayerRenderContext& context, SxImageRgbaBytes& output, const SxImageRgbaBytes* overlay);

    // AddonCallback -----------------------------------------------------------
    void controlChanged(juce::Component* control) override;
    void buildToolControls(Layer& owner) override;
    void sourceImageChanged(SxImageRgbaBytes* image, bool freshImage) override;
    void releaseControls() override;

    SxBrushTool* getBrushOnTool() const noexcept { return brushOnTool.getComponent(); }
    SxBrushTool* getBrushOffTool() const noexcept { return brushOffTool.getComponent(); }
    SxSlider* getSizeSlider(int index) const noexcept;

    // Shared by every mask brush add-on of the process; not stored.
    static float sharedBrushSize;   // 120 at start

    const int fillInitially;

private:
    void applySharedSizeToTools();
    void deleteTools();

    AddonFrame& frame;
    juce::Component::SafePointer<SxBrushTool> brushOnTool;
    juce::Component::SafePointer<SxBrushTool> brushOffTool;
    juce::Component::SafePointer<SxSlider> sizeSlider1;
    juce::Component::SafePointer<SxSlider> sizeSlider2;
    SxOwned<SxImageAlphaByte> mask;

    JUCE_DECLARE_NON_COPYABLE(BrushAddon)
};
