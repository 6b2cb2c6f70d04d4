#pragma once

#include "ui/kit/SxComponent.h"
#include "ui/kit/SxInterfaceArt.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class SxColorComponent;
class SxScroller;

// The frame's side of the share list.
class SxProShareDialogCallback
{
public:
    virtual ~SxProShareDialogCallback() = default;
    virtual void shareDialogNotification() {}
    virtual void shareItemChosen(int itemId) = 0;
    virtual void closeShareDialog() = 0;
};

// One item of the share list.
struct ProShareObject
{
    // The picture of an item that was given none of its own.
    static constexpr const char* defaultArt = "share_item";

    juce::String text { "Blank" };
    juce::Image image { sxGetInterfaceArt(defaultArt) };
    int id = 0;
};

// The share list: headings with item rows under them in a scroll view, shown
// by the frame in a call-out box. Item buttons are named after their id; a
// click reports the id, Escape asks the frame to close the list.
class SxProShareController : public SxComponent, public juce::Button::Listener
{
public:
    static constexpr int startY = 8;

    explicit SxProShareController(SxProShareDialogCallback* callback);
    ~SxProShareController() override;

    // Headings and items go into the content buildShareList makes (made here
    // first when the list is not built yet).
    virtual void addHeading(const juce::String& text);
    virtual void addItem(const juce::String& text, const juce::Image& image, int id);
    virtual void resetShareList();
    virtual void buildShareList(juce::Component* anchor);

    bool isBuilt() const noexcept { return built; }
    // Where the next entry goes: the content height.
    int getNextY() const noexcept { return nextY; }
    const juce::OwnedArray<ProShareObject>& getItems() const noexcept { return items; }
    const juce::StringArray& getHeadings() const noexcept { return headings; }
    juce::Button* getItemButton(int id) const;
    SxScroller* getScroller() const noexcept { return scroller.get(); }
    juce::Component* getContent() const noexcept;

    bool keyPressed(const juce::KeyPress& key) override;
    void buttonClicked(juce::Button* button) override;
    void parentHierarchyChanged() override;

private:
    int contentWidth() const;
    void sizeContent();
    void addSeparator(int x, int y, int width);

    SxProShareDialogCallback* callback;
    juce::OwnedArray<ProShareObject> items;
    juce::StringArray headings;
    std::unique_ptr<SxScroller> scroller;
    int rowHeight = 32, gap = 8, inset = 20, nextY = startY;
    bool built = false;
};
