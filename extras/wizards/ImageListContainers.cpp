/*
 * Both containers delete their children on destruction, which juce::Component alone would not do,
 * so every child must be heap-allocated and have no other owner.
 */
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
