#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class Layer;
class SxImageRgbaBytes;
class SxPropertySet;
struct LayerRenderContext;

// An add-on attached to a layer. It registers itself with its owner on
// construction and unregisters on destruction; the owner deletes the add-ons
// it still holds when it is destroyed. The layer calls its add-ons in list
// order from the operations named beside each slot.
class AddonCallback
{
public:
    explicit AddonCallback(Layer& owner);
    virtual ~AddonCallback();

    virtual void refreshControls() {}                                   // refreshControls
    virtual void controlChanged(juce::Component* control) = 0;          // every control change
    // Never called by the layer: an add-on calls it from its own control
    // builders to make the canvas tools it hands to the layer.
    virtual void createTools(Layer& owner) { (void) owner; }
    virtual void buildToolControls(Layer& owner) = 0;                   // buildToolControls
    // An add-on that keeps no settings of its own stores and reads nothing.
    virtual void loadSettings(const SxPropertySet& set, const bool& childSetForm)  // before the layer's keys
    {
        (void) set;
        (void) childSetForm;
    }
    virtual void saveSettings(SxPropertySet& set, const bool& childSetForm)        // before the layer's keys
    {
        (void) set;
        (void) childSetForm;
    }
    virtual void sourceImageChanged(SxImageRgbaBytes* image, bool freshImage) = 0;
    virtual void releaseControls() = 0;                                 // first in releaseControls
    // An add-on whose state does not depend on the image size keeps it as it
    // is for a full-size render and after it.
    virtual void scaleToFullSize(SxImageRgbaBytes* preview, SxImageRgbaBytes* fullSize)
    {
        (void) preview;
        (void) fullSize;
    }
    virtual void scaleToPreviewSize(SxImageRgbaBytes* preview, SxImageRgbaBytes* fullSize)
    {
        (void) preview;
        (void) fullSize;
    }
    virtual void render(LayerRenderContext& context) { (void) context; } // before the output is prepared

    Layer* getOwner() const noexcept { return owner; }

    // While set, the add-ons that build tools and controls build none. The
    // framework never sets it; an owner may, before the layer builds its
    // controls.
    bool controlsSuppressed = false;

    // The owner's destructor calls this before deleting the add-on, so the
    // add-on does not reach back into a layer that is going away.
    void forgetOwner() noexcept { owner = nullptr; }

private:
    Layer* owner;

    JUCE_DECLARE_NON_COPYABLE(AddonCallback)
};
