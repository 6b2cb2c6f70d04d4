#pragma once

#include "core/DeferredCall.h"
#include "core/SxPlacement.h"
#include "core/SxSmartPtr.h"
#include "tools/SxPlacementToolCallback.h"
#include "ui/kit/SxComponent.h"
#include "ui/kit/GenericAppDocumentPaintCallback.h"
#include "ui/kit/SxComponentCallbacks.h"
#include "ui/kit/SxCustomImageComponent.h"
#include "ui/panels/SelectSourceDelegate.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class GenericAppDocument;
class SxOverlayCanvasFrame;
class SxImageRgbaBytes;
class SxPlacementTool;

// The slide-in "Source Wizard": an image well for a custom source image,
// which is fitted over the working image, drawn over the canvas at opacity
// 0.75 and moved, turned and scaled with the wizard's own placement tool.
// The placed image lives in the wizard alone and goes when the panel is
// applied or closed; the delegate is told about each new image.
//
// The slide-in holds the wizard as its content and deletes it.
class SelectSourceWizard : public SxComponent,
                           public juce::Button::Listener,
                           public SxControlChangedCallback,
                           public SegmentControllerCallback,
                           public SxUIComponentCallback,
                           public SxSlideInComponentCallback,
                           public GenericAppDocumentPaintCallback,
                           public SxCustomImageComponentCallback,
                           public SxPlacementToolCallback
{
public:
    explicit SelectSourceWizard(SelectSourceDelegate* owner);
    ~SelectSourceWizard() override;

    // Empty; the info call runs it with false, "infoButton" with true.
    virtual void showInfoPanel(bool shouldShow);

    // Becomes the canvas's paint callback, builds the panel and slides it in
    // over the host (the frame's effect panel), as wide as the host.
    void open(juce::Component* host, SxOwned<SxImageRgbaBytes> initialImage);

    bool keyPressed(const juce::KeyPress& key) override;
    void updateComponent() override {}

    void controlChanged(juce::Component* control) override;
    void buttonClicked(juce::Button* button) override;
    void uiControlChanged(juce::Component* control) override;
    void slideInClosed(SxSlideInComponent* panel) override;
    void slideInDismissed(SxSlideInComponent* panel) override;
    void paintOnDocument(GenericAppDocument* document, juce::Graphics& g) override;

    bool wantsLoadedImage() override { return true; }
    void customImageLoaded(SxImageRgbaBytes* image, juce::String path) override;
    void customImageCancelled() override {}
    void customImageClosed() override;

    SxPlacementList getPlacements(SxPlacementTool* tool) override;

    // Places a copy of the image over the working image and tells the delegate.
    void imageLoaded(SxImageRgbaBytes* image, const juce::String& path);
    void imageRemoved();

    SelectSourceDelegate* getDelegate() const noexcept { return delegate; }
    SxImageRgbaBytes* getSourceImage() const noexcept { return sourceImage.get(); }
    // The drawing copy: the image itself, or for an image more than twice its
    // placed size, a copy reduced to twice that size.
    const juce::Image& getSourcePicture() const noexcept { return sourcePicture; }
    SxPlacementTool* getPlacementTool() const noexcept { return placementTool.get(); }
    SxPlacement& getSourcePlacement() noexcept { return sourcePlacement; }
    SxCustomImageComponent* getImageWell() const noexcept { return imageWell; }

    static constexpr int infoTimerMs = 500;
    static constexpr float overlayOpacity = 0.75f;

private:
    void buildUI();
    void createPlacementTool();
    // Leaves no current tool and no paint callback; the canvas repaints later.
    void closeDown();
    void releaseSourceImage();
    SxOverlayCanvasFrame* canvas() const;
    void tellDelegateImageChanged();

    SelectSourceDelegate* delegate = nullptr;
    SxOwned<SxImageRgbaBytes> sourceImage;
    juce::Image sourcePicture;
    std::unique_ptr<SxPlacementTool> placementTool;
    SxPlacement sourcePlacement { SxPoint(0.0f, 0.0f), SxPoint(1.0f, 1.0f), 0.0 };
    SxCustomImageComponent* imageWell = nullptr;

    // The delegate as a component, when it is one, so that a row that is
    // gone is never called.
    juce::Component::SafePointer<juce::Component> delegateRow;
    bool delegateIsComponent = false;
    // Runs showInfoPanel(false) infoTimerMs after the wizard is built; last,
    // so that it stops before the rest goes.
    DeferredCall infoCall { [this] { showInfoPanel(false); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SelectSourceWizard)
};

// Where a width x height image lands (top-left and size in pixels) when it is
// fitted and centred into a workingWidth x workingHeight image in whole
// pixels; a one-pixel row or column keeps its own size at the origin. Empty
// for an empty image or working image.
juce::Rectangle<int> fitSourceImageRect(int width, int height, int workingWidth, int workingHeight);
