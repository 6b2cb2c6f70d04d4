#pragma once

#include "core/SxPlacement.h"
#include "ui/kit/SxComponentCallbacks.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class SxCallOutBox;
class SxImageRgbaBytes;
class SxPanelComponent;
class SxPropertySet;
class SxToolCanvas;

// How loadItemSettings is asked to read a set; no flag is read yet.
struct SxFunItemLoadOptions
{
    juce::uint8 flags[3] = { 0, 0, 0 };
};

// The item's switches, copied as one block. The placement tools read them to
// choose the handle buttons they show, whether the item moves and which
// resize handles it has.
struct SxFunItemFlags
{
    bool unnamed = false;
    // A copy of the item copies the image instead of sharing the pointer, and
    // the item releases its image when it goes.
    bool ownsImage = true;
    bool hasEditPanel = false;
    bool showEditButton = false;
    bool showLockButton = false;
    bool showCloseButton = true;
    bool showCloneButton = false;
    bool showResetButton = false;
    bool isCurrentlyLocked = false;
    // The edit panel gets the kit's panel frame and an inset content area.
    bool framedEditPanel = true;
    bool isFreeFormAspect = false;
};

// A sticker: an image laid on the canvas by a placement, with a lock, the
// switches of the placement tools' handle buttons, an optional edit panel
// shown in a call-out box, and keys of its own. The owner (for example an
// effect layer) creates it, sets its image and switches and stores it.
//
// The edit panel, a call-out box still showing and (with ownsImage) the
// image belong to the item and go with it.
class SxFunItem : public SxPlacement,
                  public SxControlChangedCallback
{
public:
    SxFunItem();
    ~SxFunItem() override;

    SxFunItem(const SxFunItem&) = delete;
    SxFunItem& operator=(const SxFunItem&) = delete;

    // Takes the placement, document, image file name and switches of other;
    // the image is copied (other's ownsImage set) or shared, and the copy
    // builds an edit panel of its own.
    virtual void copyFrom(const SxFunItem& other);
    // A new default item of the same kind, without a panel.
    virtual SxFunItem* createInstance() const;
    virtual void loadItem(const SxPropertySet& set);
    virtual void buildEditPanel();
    // (width, height) of the edit panel.
    virtual SxPoint getEditPanelSize() const;
    // Puts the editor's widgets into the panel's content.
    virtual void fillEditPanel(juce::Component* content);
    // The size an owner gives a newly placed item on the current canvas.
    virtual SxPoint getDefaultSize() const;
    virtual void editorButtonClicked(juce::Button* button);
    virtual void openEditor();
    virtual void firstSpareHook();
    // Opens the edit menu on the next turn of the message loop.
    virtual void postOpenEditMenu();
    // Shows the edit panel in a call-out box pointing at the item.
    virtual void openEditMenu();
    // Inverts the lock and returns the new value.
    virtual bool toggleLock();
    virtual bool canShowEditMenu() const;
    virtual void editMenuClosed();
    virtual void refreshControls();
    virtual void secondSpareHook();
    virtual void loadItemSettings(const SxPropertySet& set, const SxFunItemLoadOptions& options);
    virtual void saveItemSettings(SxPropertySet& set) const;
    virtual juce::String getTypeName() const;
    virtual SxImageRgbaBytes* getDisplayImage() const;

    // The call-out box reports its dismissal here.
    void controlChanged(juce::Component* control) override;

    // The canvas the item is shown on; set by the first refreshControls.
    juce::Component::SafePointer<SxToolCanvas> document;
    juce::String imageFileName;
    // Set by the owner; released by the item only when ownsImage is set.
    SxImageRgbaBytes* image = nullptr;
    SxFunItemFlags flags;
    // The content component while the panel is being built; null afterwards.
    juce::Component* editPanelContent = nullptr;
    std::unique_ptr<SxPanelComponent> editPanel;
    std::unique_ptr<SxCallOutBox> callOutBox;
    // Re-read by refreshControls; not owned.
    juce::Array<SxUpdateComponent*> controls;

protected:
    // The integer bounding box of the corners mapped onto the document, as
    // the call-out's target; empty without a document.
    juce::Rectangle<int> getCanvasTargetArea() const;
    // Shows the edit panel in a new call-out box that reports its dismissal
    // here, modal through the frame.
    void showEditPanelInCallOut();
    // Ends the modal state of the box, detaches and deletes it.
    enum class DeleteBox
    {
        now,
        onALaterTurn
    };
    void deleteCallOutBox(DeleteBox when = DeleteBox::now);
    // max(width, height) / 1024 of the document's image; 1 without one.
    float getDocumentImageScale() const;

    // Stored values read from untrusted sets: a missing key, a text that is
    // not a plain number, or a value beyond the float range gives the fallback.
    static double readStoredNumber(const SxPropertySet& set, const juce::String& key, double fallback);
    static int readStoredInt(const SxPropertySet& set, const juce::String& key, int fallback);

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE(SxFunItem)
};

// Delivered on a later turn of the message loop: opens the item's edit menu,
// unless the item has gone in the meantime.
class OpenEditMenuMessage : public juce::CallbackMessage
{
public:
    explicit OpenEditMenuMessage(SxFunItem* item);

    void messageCallback() override;

private:
    juce::WeakReference<SxFunItem> item;
};
