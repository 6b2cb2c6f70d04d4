#pragma once

#include "core/DeferredCall.h"
#include "extras/wizards/GenericImageListCallback.h"
#include "extras/wizards/RegisteredWizardFrame.h"
#include "ui/kit/EaseComponentAnimator.h"
#include "ui/kit/SxComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class SxCallOutBox;
class SxCheckbox;
class SxPanelComponent;
class SxScroller;

// Encoded pictures (PNG or JPEG bytes) that the caller holds for the list's
// whole life: the list keeps the pointers, never the bytes.
struct SxEncodedImageTable
{
    std::vector<const void*> data;
    std::vector<int> sizes;

    int size() const noexcept { return (int) juce::jmin(data.size(), sizes.size()); }
    bool isEmpty() const noexcept { return size() == 0; }
    // The null image for an index outside the table or bytes that do not decode.
    juce::Image decode(int index) const;
};

// The thumbnail chooser: a small opener that shows the current item and
// slides in a panel with a scrolling grid of numbered thumbnails (or shows
// the grid in a call-out box, in a framed area on the list itself, or bare).
// Clicking a thumbnail selects it, updates the opener, closes the panel
// unless the user turned auto-close off, and tells listCallback. Items are
// the embedded pictures, a resource-archive group, or a table of the image
// cache database.
class GenericImageList : public SxComponent,
                         public juce::Button::Listener,
                         public juce::AsyncUpdater,
                         public juce::ChangeListener,
                         public SxControlChangedCallback,
                         public juce::KeyListener
{
public:
    // The frame is not owned and outlives the list.
    GenericImageList(bool fullWindow, bool inCallOut, const juce::String& boundsText, bool inlineFrame,
                     PanelFrame& frame = RegisteredWizardFrame::get());
    ~GenericImageList() override;

    // Configuration, set before the first build.
    bool fullWindow;
    bool inCallOut;
    juce::String boundsText;
    bool inlineFrame;
    bool hasOpener = false;
    bool showSelectionFrame = true;
    bool showNumberBadges = true;
    bool insetButtons = false;
    bool showCellBackgrounds = true;
    bool hoverPreview = false;
    bool buildOnOpen = false;
    juce::String titleText { "null" };
    int columns = 0;
    int rows = 0;
    int cellSize = 100;
    juce::StringArray itemKeys;
    int itemCount = 0;
    SxEncodedImageTable embeddedImages;
    juce::String groupName;
    juce::String databaseName;
    GenericImageListCallback* listCallback = nullptr;
    SxControlChangedCallback* closeCallback = nullptr;

    virtual bool isListOpen() const noexcept { return open; }
    virtual void toggleList();
    virtual void refreshList();
    virtual void reloadItems();
    virtual void clearContent() { destroyContent(); }
    virtual void setItemSource(const juce::String& groupOrTable, const juce::String& database);
    virtual void setColumnCount(int count);
    virtual void selectItemByKey(const juce::String& text);
    virtual void selectItem(int index);
    virtual void cancelList() { closeList(); }
    virtual void closeList();
    virtual void buildList(bool contentOnly);
    virtual void destroyContent();

    void buttonClicked(juce::Button* button) override;
    void changeListenerCallback(juce::ChangeBroadcaster*) override { reportChoice(); }
    void handleAsyncUpdate() override { reportChoice(); }
    void controlChanged(juce::Component* control) override;
    using SxComponent::keyPressed;
    bool keyPressed(const juce::KeyPress& key, juce::Component* originatingComponent) override;

    int getSelectedIndex() const noexcept { return selectedIndex; }
    // The picture of an item (see the item source above); null when missing.
    virtual juce::Image getItemPicture(int index) const;

    juce::Button* getOpener() const noexcept { return opener; }
    juce::Component* getSlideContainer() const noexcept { return slideContainer.get(); }
    SxPanelComponent* getCallOutContent() const noexcept { return callOutContent.get(); }
    SxCallOutBox* getCallOutBox() const noexcept { return callOutBox.get(); }
    SxScroller* getScroller() const noexcept { return scroller; }
    juce::Component* getGrid() const noexcept { return grid; }
    const juce::Array<juce::Button*>& getThumbnails() const noexcept { return thumbnails; }
    juce::Component* getHighlight() const noexcept { return highlight; }
    juce::Button* getCloseButton() const noexcept { return closeButton; }
    SxCheckbox* getAutoCloseCheckbox() const noexcept { return autoCloseCheckbox; }
    EaseComponentAnimator& getAnimator() noexcept { return animator; }
    juce::Point<int> getSavedScrollPosition() const noexcept { return savedScroll; }

    static constexpr int slideDurationMs = 300;
    static constexpr int reportDelayMs = 350;
    static constexpr int panelWidth = 256;
    static constexpr int columnTop = 33;
    static constexpr int modalExtraWidth = 50;

protected:
    PanelFrame& frame;

    void reportChoice();
    bool shouldAutoClose() const;
    // The extra width of the slide container: 50, none over the whole frame.
    int containerExtra() const noexcept { return fullWindow ? 0 : modalExtraWidth; }
    int slideWidth() const;
    int slideDuration() const noexcept { return fullWindow ? 0 : slideDurationMs; }
    void setOpenerPicture(const juce::Image& picture);
    void openList();
    void chooseThumbnail(int index);
    void saveScrollPosition();
    void placeHighlight(int index);
    // How far a thumbnail sits inside its cell, which the highlight frames.
    virtual int thumbnailInset() const { return insetButtons ? 4 : 0; }
    bool isThumbnail(juce::Button* button) const { return thumbnails.contains(button); }
    // The thumbnail index a button's name stands for; -1 when it is none.
    int thumbnailIndexOf(juce::Button* button) const;
    void reloadKeys();
    void releaseCachedItems();
    // The deferred steps of sliding the panel in and out.
    void dockSlideContainer();
    void detachSlideContainer();
    void leavePanelModalState();

    // The interface art the list is drawn with.
    static constexpr const char* openerPlaceholderArt = "box_big_drag_here";
    static constexpr const char* openerShadowArt = "shadow-image-list";
    static constexpr const char* panelTopStripArt = "ui_butn-bar_shadowtop";
    static constexpr const char* cellBackgroundArt = "shadow-preset";
    static constexpr const char* numberBadgeArt = "Notify_Number_Circle";
    static constexpr const char* selectionHighlightArt = "ImageListBorder";
    static constexpr const char* closeButtonArt = "butn_blu-dialog-r";
    static constexpr const char* closeButtonDownArt = "butn_blu-dialog-r-down";

    static constexpr const char* closedOpenerName = "ImageButtonClosed";
    static constexpr const char* openedOpenerName = "ImageButtonOpened";
    static constexpr const char* closeButtonName = "ImageListCancel";

    // Pieces of the list's layouts, shared with its variants.
    static void setButtonPicture(juce::Button& button, const juce::Image& picture, float normal, float over, float down,
                                 bool keepProportions);
    // The round number badge and its label, centred on a thumbnail of cellSize.
    void addNumberBadge(juce::Component& host, juce::Rectangle<int> thumbnailBounds, int index) const;
    // "ImageListCancel" with its "Close" caption, placed for the list's mode.
    juce::Button* addCloseButton(juce::Component& host, const juce::Image& face, const juce::Image& down);

    // The list lets clicks through to its children; the scroller, not yet
    // placed, reports its mouse events to the list.
    void createScroller();
    void buildOpener();
    void buildCallOutLayout();
    void buildSlideLayout();
    void buildInlineLayout();
    void buildThumbnails(bool withItems);
    void buildCloseControls(juce::Component& host);

    bool open = false;
    int selectedIndex = 0;
    juce::Point<int> savedScroll;
    juce::Point<int> scrollTarget;

    juce::Button* opener = nullptr;
    std::unique_ptr<juce::Component> slideContainer;
    std::unique_ptr<SxPanelComponent> callOutContent;
    std::unique_ptr<SxCallOutBox> callOutBox;
    SxScroller* scroller = nullptr;
    juce::Component* grid = nullptr;
    juce::Array<juce::Button*> thumbnails;
    juce::Component* highlight = nullptr;
    juce::Button* closeButton = nullptr;
    SxCheckbox* autoCloseCheckbox = nullptr;
    EaseComponentAnimator animator;

    struct Calls
    {
        // Once the panel has slid in: its bounds follow the frame.
        DeferredCall dock;
        // Once the panel has slid out: it leaves the frame.
        DeferredCall detach;
        // A chosen thumbnail is reported after the panel closes.
        DeferredCall report;
        DeferredCall leaveModal;
    };
    // Last, so that they stop before the rest goes.
    Calls calls { DeferredCall { [this] { dockSlideContainer(); } },
                  DeferredCall { [this] { detachSlideContainer(); } },
                  DeferredCall { [this] { triggerAsyncUpdate(); } },
                  DeferredCall { [this] { leavePanelModalState(); } } };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(GenericImageList)
};

// Every "*.JPG" file (in any case), sub-folders included, of the folder of that name beside
// the program.
juce::Array<juce::File> listImageFolderFiles(const juce::String& folderName);
