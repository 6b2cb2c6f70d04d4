#pragma once

#include "core/SxGeometry.h"
#include "ui/kit/SxComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class CropWithRatioController;
class SxImageRgbaBytes;

// The crop call-out's preview: the picture with a crop rectangle that moves
// and resizes from its corners, its proportions held to the reference
// image's. Rectangles are in component pixels, right and bottom inclusive.
class CropWithRatioInsideComponent : public SxComponent
{
public:
    enum GrabMode
    {
        grabNothing = 0,
        grabTopLeft = 1,
        grabTopRight = 2,
        grabBottomLeft = 3,
        grabBottomRight = 4,
        grabMove = 5
    };

    explicit CropWithRatioInsideComponent(CropWithRatioController& controller);

    virtual void fitCropToAspect();
    virtual void setCropNormalized(SxRect fractions);
    virtual SxRect getCropNormalized() const;
    virtual float getAspectRatio() const;
    virtual void constrainToAspect(float& width, float& height) const;

    // Lays the picture's rectangle out in the component while it is unset.
    void layOutImageRect();
    const SxRect& getImageRect() const noexcept { return imageRect; }
    const SxRect& getCropRect() const noexcept { return cropRect; }
    int getGrabMode() const noexcept { return grabMode; }

    void paint(juce::Graphics& g) override;
    void resized() override {}
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent&) override {}

    static constexpr float cornerReach = 20.0f;
    static constexpr float smallestSide = 20.0f;

private:
    bool isImageRectSet() const noexcept;
    void dragCorner(float x, float y);
    void moveCrop(float x, float y);
    // Keeps a size the aspect gives within what the image rectangle leaves
    // from the fixed corner, the proportions unchanged.
    void limitToImage(float& width, float& height, float roomX, float roomY) const;

    CropWithRatioController& controller;
    SxPoint mousePoint;
    SxRect imageRect;
    SxRect cropRect;
    int grabMode = grabNothing;
    juce::Image corners[4];
};
