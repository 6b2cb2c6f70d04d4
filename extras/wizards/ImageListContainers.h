#pragma once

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
