#pragma once

#include "core/SxGeometry.h"
#include "core/SxSmartPtr.h"
#include "ui/panels/CropInsideComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class CropController;
class GenericAppComponent;
class SxCallOutBox;
class SxImageRgbaBytes;

// The frame's crop road: "cropButton" opens the crop pane in a call-out at
// the button over the photo as opened, read back from its raw copy. Apply
// cuts that part out of it as the new source and starts the document over;
// any other way of closing the box changes nothing.
//
// The box and the pane are the frame's children while open; the pane and
// the box report to the frame's controlChanged, which hands them here.
class FrameCrop
{
public:
    static constexpr const char* rawCopyFileName = "origBeforeEdit.tmp";

    explicit FrameCrop(GenericAppComponent& frame);
    ~FrameCrop();

    FrameCrop(const FrameCrop&) = delete;
    FrameCrop& operator=(const FrameCrop&) = delete;

    // The pane over the photo as opened. False (the user told when the copy
    // is missing or unreadable) when no pane opened.
    bool openCropPane();
    // Closes an open crop box as a click outside it would (no crop) and
    // forgets the last crop rectangle and option. Opening a photo or reading
    // a project calls it before the document is replaced.
    void resetCropState();
    // The crop road's share of controlChanged; true when the control was its.
    bool handleCropControl(juce::Component* control);
    // The raw copy of the opened photo was written at this size.
    void rawCopyWritten(int width, int height) noexcept;

    bool isCropPaneOpen() const noexcept { return cropBoxOwner != nullptr; }
    CropController* getCropPane() const noexcept;
    SxCallOutBox* getCropCallOutBox() const noexcept;
    // The photo as opened, while the pane is open.
    const SxImageRgbaBytes* getCropOriginal() const noexcept { return cropOriginal.get(); }
    // The last applied crop, fractions of the photo as opened (all zero for
    // none), and the pane's aspect option with it.
    SxRect getLastCropRect() const noexcept { return cropRect; }
    CropInsideComponent::AspectMode getCropOption() const noexcept { return cropOption; }

    // The part of the original that a normalised rectangle (already within
    // 0..1) cuts: at least one pixel each way, never past the original's
    // edges. Null when memory runs out.
    static SxOwned<SxImageRgbaBytes> cutCropFromOriginal(const SxImageRgbaBytes& original, const SxRect& normalised);

private:
    void applyCrop();
    // The box and the pane leave the screen now and are deleted on a later
    // turn of the message loop (the caller may be inside their handlers);
    // the temporary original goes and the controls come back.
    void closeCropBox();

    GenericAppComponent& frame;
    SxRect cropRect;
    CropInsideComponent::AspectMode cropOption = CropInsideComponent::AspectMode::custom;
    SxOwned<SxImageRgbaBytes> cropOriginal;
    // The size the raw copy was written at; 0 when none was recorded.
    int cropOriginalWidth = 0, cropOriginalHeight = 0;
    // The pane, then the box that shows it (which goes first).
    std::unique_ptr<juce::Component> cropPaneOwner;
    std::unique_ptr<juce::Component> cropBoxOwner;
};
