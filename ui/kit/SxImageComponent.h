#pragma once

#include "ui/kit/SxComponentCallbacks.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The folder in front of the image keys of SxImageComponent and SxImageButton:
// a fixed folder inside the build tree, where development art is dropped to
// try it out. No product path loads from it.
juce::File sxGetDevelopmentImageFolder();

// The image of the development folder named by the key; the null image when
// the key is empty or the file does not load.
juce::Image sxLoadDevelopmentImage(const juce::String& key);

// A framework image component with a component name and an image key. It
// deletes its children (last first) when it goes.
class SxImageComponent : public juce::ImageComponent, public SxUpdateComponent
{
public:
    explicit SxImageComponent(const juce::String& componentName);
    ~SxImageComponent() override;

    // Stores the key and shows the development image of that name when it
    // loads; otherwise the shown image stays.
    virtual void setImageKey(const juce::String& key);
    const juce::String& getImageKey() const noexcept { return imageKey; }

private:
    juce::String imageKey;
};
