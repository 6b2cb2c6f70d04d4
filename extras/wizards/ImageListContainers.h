#pragma once

#include "ui/kit/SxComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class GenericImageList;

// The modal container an image list slides in: a click outside it while it is
// modal cancels the list.
class ImageListModalContainer : public juce::Component
{
public:
    explicit ImageListModalContainer(GenericImageList& owner);
    ~ImageListModalContainer() override;
    void inputAttemptWhenModal() override;

private:
    GenericImageList& list;
};

// A plain component that deletes all its children when it goes.
class SxDeleteChildrenComponent : public juce::Component
{
public:
    explicit SxDeleteChildrenComponent(const juce::String& componentName = {});
    ~SxDeleteChildrenComponent() override;
};

// A 1-pixel white outline along the bounds with a turquoise one inside it.
class WhiteTurquoiseBorderComponent : public SxComponent
{
public:
    explicit WhiteTurquoiseBorderComponent(const juce::String& componentName = {});
    void paint(juce::Graphics& g) override;
};
