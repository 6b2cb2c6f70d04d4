#include "extras/wizards/ImageListContainers.h"

#include "extras/wizards/GenericImageList.h"

ImageListModalContainer::ImageListModalContainer(GenericImageList& owner) : list(owner) {}

ImageListModalContainer::~ImageListModalContainer()
{
    deleteAllChildren();
}

void ImageListModalContainer::inputAttemptWhenModal()
{
    list.cancelList();
}

SxDeleteChildrenComponent::SxDeleteChildrenComponent(const juce::String& componentName) : juce::Component(componentName) {}

SxDeleteChildrenComponent::~SxDeleteChildrenComponent()
{
    deleteAllChildren();
}

WhiteTurquoiseBorderComponent::WhiteTurquoiseBorderComponent(const juce::String& componentName)
    : SxComponent(componentName)
{
}

void WhiteTurquoiseBorderComponent::paint(juce::Graphics& g)
{
    g.setColour(juce::Colours::white);
    g.drawRect(getLocalBounds(), 1);
    g.setColour(juce::Colour(78, 191, 208));
    g.drawRect(getLocalBounds().reduced(1), 1);
}
