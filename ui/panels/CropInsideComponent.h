#pragma once

#include "core/SxGeometry.h"
#include "core/SxSmartPtr.h"
#include "ui/kit/SxComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class CropController;
class SxImageRgbaBytes;

// The crop pane's picture: the pane's photo fitted into this area with a
// margin, plain inside a crop rectangle and dimmed outside it. A press on a
// corner resizes the rectangle from that corner, a press inside it moves it.
//
// Rectangles are inclusive bounds in component coordinates: a rectangle is
// int(right - left + 1) wide and int(bottom - top + 1) high, and its far
// corner lies at left + width - 1 (top + height - 1). The normalised forms are
// fractions (0 to 1) of the photo, so that the frame can cut the same part out
// of the full-size photo.
class CropInsideComponent : public SxComponent
{
public:
    // Also the index of the crop pane's aspect segment.
    enum class AspectMode
    {
        custom = 0,
        square = 1
    };

    // What a press grabbed.
    enum Handle
    {
        noHandle = 0,
        topLeftHandle,
        topRightHandle,
        bottomLeftHandle,
        bottomRightHandle,
        insideHandle
    };

    // A press at most this far from a corner grabs the corner.
    static constexpr float handleReach = 20.0f;
    // Corner drags keep the rectangle at least this wide and high.
    static constexpr float minimumSide = 20.0f;
    // A drag repaints the old and new rectangles grown by this much (the
    // corner images and the edge lines reach past the rectangle).
    static constexpr int repaintMargin = 45;
    static constexpr int cornerImageSide = 20;

    explicit CropInsideComponent(CropController* owningController);

    // Lays the photo out first when that has not happened yet. A display one
    // pixel wide (or high) maps the whole photo on that axis.
    virtual void setNormalisedCropRect(float left, float top, float right, float bottom);
    virtual SxRect getNormalisedCropRect() const;
    // AspectMode::custom frees the ratio and keeps the rectangle; square puts
    // a centred square of 80 % of the display's shorter side in its place.
    virtual void setAspectMode(AspectMode mode);
    virtual AspectMode getAspectMode() const;
    // Width over height: the display's for AspectMode::custom, 1 for square.
    virtual float getAspectRatio() const;
    // In a fixed aspect mode the longer side shrinks to the ratio.
    virtual void constrainSize(float& width, float& height) const;
    // The normalised (width, height) of a rectangle of that normalised width
    // in the current aspect mode; the width itself twice in AspectMode::custom.
    virtual SxPoint normalisedHeightForWidth(float width) const;

    // Fits the controller's photo into the area and starts the crop as the
    // whole photo. Runs once: nothing happens while a display rectangle is
    // set, without a photo or before the area has a size.
    void layoutImage();

    void paint(juce::Graphics& g) override;
    void resized() override {}
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent&) override {}

    CropController* getController() const noexcept { return controller; }
    const juce::Image& getPreviewImage() const noexcept { return previewImage; }
    SxRect getDisplayRect() const noexcept { return displayRect; }
    SxRect getCropRect() const noexcept { return cropRect; }
    int getGrabbedHandle() const noexcept { return grabbedHandle; }
    // The area the last handled drag asked to repaint; empty before one.
    juce::Rectangle<int> getLastDragRepaintArea() const noexcept { return lastDragRepaintArea; }

    static int widthOf(const SxRect& rect) noexcept { return (int) (rect.right - rect.left + 1.0f); }
    static int heightOf(const SxRect& rect) noexcept { return (int) (rect.bottom - rect.top + 1.0f); }

    // The preview's two steps, apart so that they can be measured: the photo
    // resampled to width x height (box average when shrinking), and that
    // raster as a framework image. Null or a null image when memory runs out.
    static SxOwned<SxImageRgbaBytes> rescalePhoto(const SxImageRgbaBytes& photo, int width, int height);
    static juce::Image toFrameworkImage(const SxImageRgbaBytes& raster);

private:
    static SxRect fitDisplay(int photoWidth, int photoHeight, int areaWidth, int areaHeight);
    float displayWidth() const noexcept { return (float) widthOf(displayRect); }
    float displayHeight() const noexcept { return (float) heightOf(displayRect); }
    float farRight(const SxRect& rect) const noexcept { return rect.left + (float) widthOf(rect) - 1.0f; }
    float farBottom(const SxRect& rect) const noexcept { return rect.top + (float) heightOf(rect) - 1.0f; }
    int handleAt(juce::Point<float> point) const;
    void dragCorner(int handle, float x, float y);
    void moveBy(float dx, float dy);
    juce::Rectangle<int> areaOf(const SxRect& rect) const;
    void paintCornerImages(juce::Graphics& g);

    CropController* controller;
    juce::Image previewImage;
    SxRect displayRect, cropRect;
    int grabbedHandle = noHandle;
    AspectMode aspectMode = AspectMode::custom;
    juce::Point<float> pressPoint;
    juce::Rectangle<int> lastDragRepaintArea;
    juce::Array<juce::Image> cornerImages;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CropInsideComponent)
};
