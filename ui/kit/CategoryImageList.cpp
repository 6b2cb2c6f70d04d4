/*
 * Builds a picture button out of stacked child components and provides the common base of two
 * kinds of category list. An item passes from setItem to buildItem, which makes the inner button,
 * gives it the group's first image and then lays the shadow and the border over it. Child bounds
 * are computed from the button's size during the build, so the size has to be set before the item.
 */
#include "ui/kit/CategoryImageList.h"

#include "core/SxKeyImageCache.h"
#include "core/SxResourceArchive.h"
#include "ui/kit/SxImageButton.h"
#include "ui/kit/SxInterfaceArt.h"

namespace
{
// A framework image component showing the art stretched over the area,
// letting clicks through to the button below.
juce::ImageComponent* makeOverlayImage(const juce::String& name, const juce::String& art,
                                       juce::Rectangle<int> area)
{
    auto* image = new juce::ImageComponent(name);
    image->setImage(sxGetInterfaceArt(art), juce::RectanglePlacement::stretchToFit);
    image->setInterceptsMouseClicks(false, false);
    image->setBounds(area);
    return image;
}
}

CategoryImageListButton::CategoryImageListButton() : SxComponent(juce::String()) {}

// The button and the overlays are held by plain pointers, so this call is what frees them.
CategoryImageListButton::~CategoryImageListButton() { deleteAllChildren(); }

void CategoryImageListButton::setItem(const juce::StringArray& item)
{
    if (isUsableItem(item))
        buildItem(juce::StringArray(item));
}

void CategoryImageListButton::buildItem(const juce::StringArray& item)
{
    if (! isUsableItem(item))
        return;
    // The order matters: the image needs an existing inner button to go to, and children added
    // later lie in front of earlier ones.
    createInnerButton();
    loadItemImage(item);
    addShadowImage();
    addBorderImage();
}

void CategoryImageListButton::createInnerButton()
{
    // A component leaves its parent when it is deleted, so a rebuild neither keeps the old button
    // as a child nor frees it twice.
    delete innerButton;
    innerButton = new SxImageButton("ImageButtonClosed");
    innerButton->setBounds(2, 2, getWidth() - 4, getHeight() - 4);
    innerButton->addListener(this);
    addAndMakeVisible(innerButton);
}

void CategoryImageListButton::loadItemImage(const juce::StringArray& item)
{
    if (! isUsableItem(item))
        return;
    const auto group = item[1];
    const auto names = listResourceArchiveGroup(group, false);
    // A group that is unknown or empty leaves the new button without an image; the shadow and
    // border are still added.
    if (names == nullptr || names->isEmpty())
        return;

    const auto key = (*names)[0];
    auto image = SxKeyImageCache::getFromKey(key);
    if (! image.isValid())
    {
        image = loadResourceArchiveImage(group, key);
        SxKeyImageCache::addImageWithKey(image, key);
    }
    setButtonImage(image);
}

void CategoryImageListButton::setButtonImage(const juce::Image& image)
{
    if (! image.isValid() || innerButton == nullptr)
        return;
    // The flags keep the button's size, rescale the image with it and ignore its proportions. The
    // opacity rises from 0.9 to 1.0 while pressed, and the alpha threshold of 0 lets transparent
    // parts of the image take clicks too.
    innerButton->setImages(false, true, false, image, 0.9f, juce::Colours::transparentBlack, image, 0.9f,
                           juce::Colours::transparentBlack, image, 1.0f, juce::Colours::transparentBlack, 0.0f);
}

// A rebuilt item replaces the overlays of the previous one instead of piling
// new ones on top of them.
void CategoryImageListButton::addShadowImage()
{
    delete shadowImage;
    shadowImage = makeOverlayImage({}, "shadow-image-list", { 2, 2, getWidth() - 4, getHeight() - 4 });
    addAndMakeVisible(shadowImage);
}

void CategoryImageListButton::addBorderImage()
{
    delete borderImage;
    borderImage = makeOverlayImage("TempImageComp", "ImageListBorder", getLocalBounds());
    addAndMakeVisible(borderImage);
}

CategoryImageList::CategoryImageList() : SxComponent(juce::String()) {}

// Runs after the subclass's own members are destroyed; a child held as a member has already left
// the list by then and is not deleted again.
CategoryImageList::~CategoryImageList() { deleteAllChildren(); }

CategoryImageListSlideComponent::CategoryImageListSlideComponent() : SxComponent(juce::String()) {}

CategoryImageListSlideComponent::~CategoryImageListSlideComponent() { deleteAllChildren(); }
