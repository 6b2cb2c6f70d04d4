#pragma once

#include "core/SxSmartPtr.h"
#include "layers/AddonCallback.h"
#include "layers/RegisteredAddonFrame.h"
#include "tools/SxEllipseTool.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <mutex>

class SxImageAlphaByte;

// Up to four soft "detail" ellipses on an effect layer, turned into an 8-bit
// mask before every render of the layer: low inside the ellipses (with
// their radii taken 1.2 times as large), 255 outside, or the reverse when
// inverted. The ellipse tool edits the list on the canvas; the add-on gives it
// its option panel (add, delete, invert and apply buttons). The owner reads
// the mask after its render has begun.
//
// The list is edited on the message thread and read by the render on its
// own: every edit and every copy the render takes hold the add-on's lock.
class EllipseAddon : public SxEllipseToolCallback, public AddonCallback
{
public:
    // Ellipses are stored in a space of this size, whatever the working image.
    static constexpr float storedSpace = 1000.0f;
    // The mask draws every ellipse with its radii this much larger.
    static constexpr float maskRadiusFactor = 1.2f;

    // The integer is not used. The frame is not owned and outlives the add-on.
    EllipseAddon(Layer& owner, int unused, AddonFrame& frame = RegisteredAddonFrame::get());
    ~EllipseAddon() override;

    // SxEllipseToolCallback ---------------------------------------------------
    // The owner refreshes its controls, then the frame takes an undo snapshot.
    void ellipsesChanged() override;
    SxEllipseList& getEllipses() override { return ellipses; }
    std::mutex* getEllipsesLock() override { return &ellipsesLock; }

    virtual void deselectAll();
    virtual bool wantsControls();
    // Draws the ellipses into the mask: one straight, several each on its own
    // merged into what the mask holds (m + s (255 - m) / 255).
    virtual void renderDetailMask(SxImageAlphaByte& mask);

    // Owners ------------------------------------------------------------------
    bool toggleInverted();
    void setInverted(bool shouldInvert);
    bool isInverted() const noexcept { return inverted; }
    // Centred on the working image with radii of a fifth of its sides, inner
    // fraction 0.4, selected; turned by up to 0.1 radian unless the frame
    // serves a touch host.
    SxEllipseShape makeDefaultEllipse();
    // The mask of the last render; null before the first. Owned.
    SxImageAlphaByte* getDetailMask() const noexcept { return detailMask.get(); }
    // How many masks the renders have built (a kept one is not counted).
    int getMaskBuildCount() const noexcept { return maskBuilds; }

    bool enabled = true;

    SxEllipseTool* getEllipseTool() const noexcept { return ellipseTool.getComponent(); }
    juce::Button* getAddButton() const noexcept { return addButton.getComponent(); }
    juce::Button* getDeleteButton() const noexcept { return deleteButton.getComponent(); }

    // AddonCallback -----------------------------------------------------------
    void controlChanged(juce::Component* control) override;
    void buildToolControls(Layer& owner) override;
    void loadSettings(const SxPropertySet& set, const bool& childSetForm) override;
    void saveSettings(SxPropertySet& set, const bool& childSetForm) override;
    void sourceImageChanged(SxImageRgbaBytes* image, bool freshImage) override;
    // Takes the ellipse tool off the layer (and off the canvas when it is
    // current) and deletes it with its option panel.
    void releaseControls() override;
    void scaleToFullSize(SxImageRgbaBytes* preview, SxImageRgbaBytes* fullSize) override;
    void scaleToPreviewSize(SxImageRgbaBytes* preview, SxImageRgbaBytes* fullSize) override;
    // Builds the mask while enabled, for the size of the image the layer
    // renders from; an unchanged mask of that size is kept.
    void render(LayerRenderContext& context) override;

private:
    void fillOptionPanel(SxComponent& panel, Layer& owner);
    void rescaleAll(const SxPoint& newSize, const SxPoint& oldSize);
    SxPoint workingSize() const;
    // The owner's callback, or the frame's when the owner has none.
    LayerCallback* frameCallback() const;
    void showToolAfterEdit();
    void updateButtons();
    void deleteEllipseTool();

    AddonFrame& frame;
    SxEllipseList ellipses;
    std::mutex ellipsesLock;
    bool inverted = false;

    // The layer may delete the tools it lists before its add-ons.
    juce::Component::SafePointer<SxEllipseTool> ellipseTool;
    juce::Component::SafePointer<juce::Button> addButton, deleteButton;

    // The render's own: what the kept mask was drawn from.
    SxOwned<SxImageAlphaByte> detailMask;
    SxEllipseList maskEllipses;
    bool maskInverted = false;
    int maskBuilds = 0;
};
