#pragma once

#include "core/SxGeometry.h"
#include "ui/kit/SegmentController.h"
#include "ui/kit/SxComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class CropWithRatioController;
class CropWithRatioInsideComponent;
class SxCallOutBox;
class SxImageRgbaBytes;
class SxThreeImageButton;

// Told of a crop the user applied. Answer true to keep the image; false
// lets the controller delete it.
class CropWithRatioControllerCallback
{
public:
    virtual ~CropWithRatioControllerCallback() = default;
    virtual bool cropApplied(CropWithRatioController* controller, SxImageRgbaBytes* croppedImage) = 0;
};

// A square call-out that crops an image to a reference image's proportions.
// It takes the source over, shows it with a movable crop, and on "Apply"
// cuts the crop out of the full-size source for the owner. It deletes itself
// (with the box and the source) once it has ended, on a later turn of the
// loop.
class CropWithRatioController : public SxComponent,
                                 public juce::Button::Listener,
                                 public SxControlChangedCallback,
                                 public SegmentControllerCallback
{
public:
    explicit CropWithRatioController(CropWithRatioControllerCallback* owner);
    ~CropWithRatioController() override;

    // Takes the source over. Without a source (or anchor, or with an empty
    // source) the controller is deleted at once and shows nothing.
    void showCropCallOut(SxImageRgbaBytes* source, const SxRect& initialCrop, const SxImageRgbaBytes* reference,
                         juce::Component* anchor);
    // The crop in source pixels.
    virtual SxRect getCropRect() const;

    const SxImageRgbaBytes* getSource() const noexcept { return source.get(); }
    const SxImageRgbaBytes* getReference() const noexcept { return reference; }
    const juce::Image& getPreview() const noexcept { return preview; }
    CropWithRatioInsideComponent* getInside() const noexcept { return inside; }
    SxCallOutBox* getCallOutBox() const noexcept { return box.get(); }

    void buttonClicked(juce::Button* button) override { controlChanged(button); }
    void controlChanged(juce::Component* control) override;
    void segmentChanged(int, SegmentController*) override {}
    bool keyPressed(const juce::KeyPress& key) override;

    // The source scaled with its aspect to fit previewScale times a square of that side.
    static juce::Image makePreview(const SxImageRgbaBytes& source, int side);
    // The source's pixels in the rect (inclusive, held to the source, at least one pixel).
    static std::unique_ptr<SxImageRgbaBytes> cutCrop(const SxImageRgbaBytes& source, SxRect rect);

    // The preview is made to fit this multiple of the controller's size.
    static constexpr float previewScale = 1.5f;

private:
    void buildInterface();
    void apply();
    // Ends the box's modal state once, hides it, and deletes the controller
    // with the box and the source on a later turn.
    void finish();

    CropWithRatioControllerCallback* owner;
    CropWithRatioInsideComponent* inside = nullptr;
    SxThreeImageButton* applyButton = nullptr;
    std::unique_ptr<SxCallOutBox> box;
    std::unique_ptr<SxImageRgbaBytes> source;
    const SxImageRgbaBytes* reference = nullptr;
    juce::Image preview;
    bool finished = false;
};
