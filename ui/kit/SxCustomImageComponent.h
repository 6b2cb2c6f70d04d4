#pragma once

#include "ui/kit/SxComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class SxImageAlphaByte;
class SxImageButton;
class SxImageRgbaBytes;

// Told by an image well about loads, cancels and closes. Nobody deletes a
// listener through it.
class SxCustomImageComponentCallback
{
public:
    // Asked once per listener before a chosen file is loaded for it.
    virtual bool wantsLoadedImage() { return true; }
    // The loaded image (lent for the call only: copy what you keep) and its
    // path; a null image with the path for a listener that wants no image; a
    // null image and an empty path when the well was cleared.
    virtual void customImageLoaded(SxImageRgbaBytes* image, juce::String path) { juce::ignoreUnused(image, path); }
    // The file dialog was closed without a choice.
    virtual void customImageCancelled() {}
    // The close button was clicked; the well is cleared next.
    virtual void customImageClosed() {}

protected:
    ~SxCustomImageComponentCallback() = default;
};

// A labelled image well: a caption and a square button that invites a drop
// until it is given an image, then shows a 200 x 200 thumbnail of it. A click
// opens the "Image Selection" dialog; an image file may be dropped on it. The
// loaded image and its path go to every listener; a close button clears it.
class SxCustomImageComponent : public SxComponent,
                               public SxControlChangedCallback,
                               public juce::Button::Listener,
                               public juce::FileDragAndDropTarget
{
public:
    // The name is not applied to the well; the caption is its label's text.
    SxCustomImageComponent(const juce::String& name, const juce::String& caption);
    ~SxCustomImageComponent() override;

    // Not owned; told in list order. Owners append themselves.
    juce::Array<SxCustomImageComponentCallback*> listeners;
    // True while the well shows a loaded image.
    bool hasImage = false;
    SxImageButton* closeButton = nullptr;
    juce::Label* captionLabel = nullptr;
    SxImageButton* loadButton = nullptr;

    // Shows a cover-scaled 200 x 200 thumbnail of the image (the image stays
    // the caller's); null shows the placeholder again.
    void setImage(SxImageRgbaBytes* image);
    // The same for an 8-bit mask, shown as grey.
    void setMaskImage(SxImageAlphaByte* mask);
    // Empties the well, hides the close button and tells every listener a
    // null image with an empty path.
    void clear();
    // Opens the "Image Selection" dialog; a choice is loaded, a cancel told.
    void browseForImage();
    // Loads an existing file; anything else (a folder, a missing path) clears
    // the well.
    void loadFromPath(const juce::String& path, bool notify);
    // Loads the file once for each listener (see the source). The well only
    // changes, and only shows its close button, once an image did load; a
    // file that does not decode leaves it as it was and tells nobody.
    void loadFromFile(const juce::File& file, bool notify);

    // The open dialog while it is shown; null otherwise.
    juce::FileChooser* getFileChooser() const noexcept { return fileChooser.get(); }
    // The picture shown on the well.
    juce::Image getShownPicture() const;

    // The size an image is reduced to before its thumbnail is made: 300 on
    // the longer side, aspect kept, neither side below 1.
    static juce::Point<int> reducedSize(int width, int height);
    static constexpr int thumbnailSize = 200;

    void controlChanged(juce::Component*) override {}
    void buttonClicked(juce::Button* button) override;
    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;

private:
    void showPicture(const juce::Image& picture);
    void showPlaceholder();
    void chooserFinished(const juce::FileChooser& chooser);

    juce::Image placeholder;
    std::unique_ptr<juce::FileChooser> fileChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxCustomImageComponent)
};
