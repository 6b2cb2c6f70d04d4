/*
 * Pairs a layout column with the tab button that stands for it, and keeps the button's title and
 * lifetime in step with the page. The button starts with the home art and can be replaced through
 * setTabImages. Whether the page may delete it depends on takenByStrip, which is checked whenever
 * the button is replaced or the page goes. Controls added here are put on the update list and then
 * handed to the controller.
 */
#include "ui/kit/SxMainTabComponent.h"

#include "core/SxEmbeddedResources.h"

#include "ui/kit/SxSlider.h"

namespace
{
    juce::Image loadArt(const juce::String& name)
    {
        const void* data = nullptr;
        int numBytes = 0;
        // A missing or empty resource gives a null image, with no error raised.
        if (!getEmbeddedResource(name, data, numBytes) || data == nullptr || numBytes <= 0)
            return {};
        return juce::ImageFileFormat::loadFrom(data, (size_t) numBytes);
    }
}

SxTabSegmentButton::SxTabSegmentButton() : juce::ImageButton(juce::String())
{
}

SxMainTabComponent::SxMainTabComponent(bool isFlush, bool isScrollable) : SxLayoutComponent(isFlush, isScrollable)
{
    // Pages are always laid out with the column's inset.
    flush = false;
    resetLayout(10, 10);

    const auto normal = loadArt("icon_tab_home");
    const auto down = loadArt("icon_tab_home_down");
    tabButton = new SxTabSegmentButton();
    tabButton->normalImage = normal;
    tabButton->downImage = down;
    tabButton->selectedImage = down;
    tabButton->setSize(24, 24);
    tabButton->setName("SxHomeTabButton");
    tabButton->setImages(false, true, true, normal, 1.0f, {}, normal, 1.0f, {}, down, 1.0f, {});
    tabButton->tabTitle = pageTitle;
}

SxMainTabComponent::~SxMainTabComponent() { deleteUntakenTabButton(); }

void SxMainTabComponent::deleteUntakenTabButton()
{
    // The watched pointer turns null when a strip has deleted the button, so the flag is read only
    // on a live one. A taken button is just forgotten here and lives on in its strip.
    if (auto* button = tabButton.getComponent(); button != nullptr && ! button->takenByStrip)
        delete button;
    tabButton = nullptr;
}

void SxMainTabComponent::resetLayout(int rowGap, int topMargin)
{
    SxLayoutComponent::resetLayout(rowGap, topMargin);
}

void SxMainTabComponent::setTabImages(const juce::Image& normal, const juce::Image& down, const juce::Image& selected)
{
    // A previous button that a strip shows is the strip's.
    deleteUntakenTabButton();
    tabButton = new SxTabSegmentButton();
    tabButton->normalImage = normal;
    tabButton->downImage = down;
    tabButton->selectedImage = selected;
    tabButton->setName("SxHomeTabButton");
    // Images of 48 x 48 give a button of 24 x 24.
    tabButton->setSize(normal.getWidth() / 2, normal.getHeight() / 2);
    tabButton->setImages(false, true, true, normal, 0.9f, {}, normal, 1.0f, {}, down, 1.0f, {});
    // New images also clear the title, so setName has to come after setTabImages for the tab to
    // carry a name.
    pageTitle = {};
    tabButton->tabTitle = pageTitle;
}

void SxMainTabComponent::setName(const juce::String& newName)
{
    SxLayoutComponent::setName(newName);
    pageTitle = newName;
    // The button may already have been deleted by its strip; the page still keeps the title for
    // itself.
    if (tabButton != nullptr)
        tabButton->tabTitle = newName;
}

void SxMainTabComponent::addTaggedControl(juce::Component* child)
{
    putOnUpdateList(child);
    getController()->addTaggedControl(child);
}

void SxMainTabComponent::addControlTriple(juce::Component* first, juce::Component* second, juce::Component* third,
                                          bool keep)
{
    putOnUpdateList(first);
    putOnUpdateList(second);
    putOnUpdateList(third);
    getController()->addControlTriple(first, second, third, keep);
}

juce::Component* SxMainTabComponent::findControlByName(const juce::String& name)
{
    return getController()->findSliderByName(name);
}
