#pragma once

#include "ui/kit/SxComponent.h"

#include <juce_events/juce_events.h>

class SxImageButton;

// A button showing the first image of a group of the resource archive, with a
// shadow and a border laid over it. An item is a list of strings whose second
// string names the group; items of fewer than two strings are ignored.
class CategoryImageListButton : public SxComponent, public juce::Button::Listener
{
public:
    CategoryImageListButton();
    ~CategoryImageListButton() override;

    virtual void setItem(const juce::StringArray& item);
    // Inner button, the group's image, then the shadow and the border on top.
    virtual void buildItem(const juce::StringArray& item);
    // A valid image goes to the inner button, stretched over it.
    virtual void setButtonImage(const juce::Image& image);
    // Replaces the inner button ("ImageButtonClosed", 2 px in from every side).
    virtual void createInnerButton();
    virtual void addShadowImage();
    virtual void addBorderImage();
    // The group's first image through the keyed image cache; decoded from the
    // archive only when the cache does not hold it.
    virtual void loadItemImage(const juce::StringArray& item);

    void buttonClicked(juce::Button*) override {}

    SxImageButton* getInnerButton() const noexcept { return innerButton; }

private:
    static bool isUsableItem(const juce::StringArray& item) { return item.size() >= 2; }

    SxImageButton* innerButton = nullptr;
    juce::Component* shadowImage = nullptr;
    juce::Component* borderImage = nullptr;
};

// Base of a list of category buttons. A subclass supplies the button, change,
// asynchronous update and key handlers, and owns the DeferredCalls of its
// deferred work. Its children go with it.
class CategoryImageList : public SxComponent,
                          public juce::Button::Listener,
                          public juce::ChangeListener,
                          public juce::AsyncUpdater,
                          public SxControlChangedCallback,
                          public juce::KeyListener
{
public:
    CategoryImageList();
    ~CategoryImageList() override;

    void buttonClicked(juce::Button* button) override = 0;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override = 0;
    void handleAsyncUpdate() override = 0;
    bool keyPressed(const juce::KeyPress& key, juce::Component* originatingComponent) override = 0;
    using juce::Component::keyPressed;
};

// Base of a sliding panel of category buttons; the same contract as the list.
class CategoryImageListSlideComponent : public SxComponent,
                                        public juce::Button::Listener,
                                        public juce::ChangeListener,
                                        public juce::AsyncUpdater,
                                        public SxControlChangedCallback,
                                        public juce::KeyListener
{
public:
    CategoryImageListSlideComponent();
    ~CategoryImageListSlideComponent() override;

    void buttonClicked(juce::Button* button) override = 0;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override = 0;
    void handleAsyncUpdate() override = 0;
    bool keyPressed(const juce::KeyPress& key, juce::Component* originatingComponent) override = 0;
    using juce::Component::keyPressed;
};
