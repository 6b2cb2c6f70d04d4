#pragma once

// The share list and the send-to-program controller the layered frame
// shows in its save menu. Until the online services provide them, the least
// forms below stand in for them, with the same operation names.
#if __has_include("online/SxProShareController.h")
    #include "online/SxProShareController.h"
    #include "online/SxProShareSendToAppController.h"
#else
    #include "ui/kit/SxComponent.h"

    #include <juce_gui_basics/juce_gui_basics.h>

class GenericAppComponent;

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
    juce::String text { "Blank" };
    juce::Image image;
    int id = 0;
};

// A list of items under headings. Items are buttons named after their id;
// a click reports the id, Escape asks the frame to close the list.
class SxProShareController : public SxComponent, public juce::Button::Listener
{
public:
    explicit SxProShareController(SxProShareDialogCallback* callback);
    ~SxProShareController() override;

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

    bool keyPressed(const juce::KeyPress& key) override;
    void buttonClicked(juce::Button* button) override;
    void parentHierarchyChanged() override;

private:
    SxProShareDialogCallback* callback;
    juce::OwnedArray<ProShareObject> items;
    juce::StringArray headings;
    juce::OwnedArray<juce::Component> rows;
    int rowHeight = 32, gap = 8, inset = 20, nextY = 8;
    bool built = false;
};

// Finds the publisher's other installed programs and sends the current image
// to one of them. The stand-in finds nothing by itself: its list is filled
// by whoever knows the programs.
class SxProShareSendToAppController : public SxComponent
{
public:
    explicit SxProShareSendToAppController(GenericAppComponent* owner);
    ~SxProShareSendToAppController() override;

    virtual void findApps() {}
    virtual juce::Image getAppIcon(const juce::File& program);
    // Sends to the program numbered id - 100; ids outside the list do
    // nothing. Answers whether a program was chosen.
    virtual bool sendToApp(int itemId);
    virtual juce::String getPlatformNote() const { return {}; }

    const juce::Array<juce::File>& getFoundPrograms() const noexcept { return foundPrograms; }
    void setFoundPrograms(const juce::Array<juce::File>& programs) { foundPrograms = programs; }
    int getLastSentIndex() const noexcept { return lastSentIndex; }

private:
    GenericAppComponent* owner;
    juce::Array<juce::File> foundPrograms;
    int lastSentIndex = -1;
};
#endif
