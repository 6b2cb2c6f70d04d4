#pragma once

#include "core/SxGeometry.h"
#include "ui/kit/SxComponent.h"
#include "ui/kit/SxComponentCallbacks.h"
#include "ui/panels/CropInsideComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class SxImageButton;
class SxImageRgbaBytes;
class SxScrollingSegmentController;

// The crop pane: a square panel titled "Crop" with the photo and its crop
// rectangle, the aspect segments "Custom" and "Square", and "Apply". The
// owner sizes it, hands it the photo, builds it and reads the rectangle back
// when Apply is reported to it.
//
// Escape with the keyboard focus in the pane takes the pane out of its parent
// and, on a later turn of the message loop, reports the Apply button renamed
// cancelButtonName to the owner: the owner's sign to close without cropping.
class CropController : public SxComponent,
                       public juce::Button::Listener,
                       public SxControlChangedCallback,
                       public SegmentControllerCallback
{
public:
    static constexpr const char* cancelButtonName = "cropCancel";
    static constexpr const char* applyButtonName = "applyButton";

    CropController();
    ~CropController() override;

    // Selects the aspect segment, sets the mode and then the rectangle (fractions).
    virtual void setCropRect(const SxRect& normalisedRect, CropInsideComponent::AspectMode aspectMode);
    virtual void getCropRect(SxRect& normalisedRect, CropInsideComponent::AspectMode& aspectMode) const;

    // The photo shown; not owned, it must outlive the pane. Set before buildUI.
    void setImage(SxImageRgbaBytes* photo) noexcept { image = photo; }
    SxImageRgbaBytes* getImage() const noexcept { return image; }

    // Builds the children for the current size, shows the pane and lays the
    // photo out. Runs once.
    void buildUI();

    // Told when Apply is pressed, and of the renamed button after Escape; not owned.
    SxControlChangedCallback* owner = nullptr;

    bool keyPressed(const juce::KeyPress& key) override;
    void resized() override {}
    void buttonClicked(juce::Button* button) override;
    void segmentChanged(int index, SegmentController* controller) override;

    CropInsideComponent* getCropArea() const noexcept { return cropArea; }
    SxImageButton* getApplyButton() const noexcept { return applyButton; }
    SxScrollingSegmentController* getAspectSegments() const noexcept { return aspectSegments; }

private:
    void buildApplyButton();

    CropInsideComponent* cropArea = nullptr;
    SxImageButton* applyButton = nullptr;
    SxImageRgbaBytes* image = nullptr;
    SxScrollingSegmentController* aspectSegments = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CropController)
};
