#pragma once

#include "ui/kit/SxComboBoxCallback.h"
#include "ui/kit/SxComboBoxLookAndFeel.h"
#include "ui/kit/SxComponent.h"
#include "ui/kit/SxComponentCallbacks.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class SxComboBox;
class SxLabel;

// The pop-up list of an SxComboBox: one row per item, drawn by the combo's
// look, at most the combo's maximum pop-up height tall and scrolling beyond
// it. Modal while shown; a click outside it or Escape closes it without a
// pick. Made and owned by its combo box.
class SxComboBoxPopupList : public juce::Component, private juce::ListBoxModel
{
public:
    SxComboBoxPopupList(SxComboBox& owner, int rowHeight);
    ~SxComboBoxPopupList() override;

    juce::ListBox& getList() noexcept { return list; }
    int getRowHeight() const noexcept { return rowHeight; }
    // The item id shown in the row; 0 outside the items.
    int getItemIdForRow(int row) const;

    // Picks the row's item (a disabled or missing row closes the list only).
    void chooseRow(int row);
    // Closes the list without a pick.
    void dismiss();

    void resized() override;
    void paint(juce::Graphics& g) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void inputAttemptWhenModal() override;

private:
    int getNumRows() override;
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemClicked(int row, const juce::MouseEvent& e) override;
    void returnKeyPressed(int lastRowSelected) override;

    SxComboBox& owner;
    juce::ListBox list;
    int rowHeight;
    bool closed = false;

    JUCE_DECLARE_NON_COPYABLE(SxComboBoxPopupList)
};

// The framework's combo box in the kit's dark colours, with a look of its own
// (owned, detached before it goes). The owner adds items with addItem and
// listens with a juce::ComboBox::Listener. Every pick, from the pop-up list
// or the keyboard, goes through SxComboBox::setSelectedId.
class SxComboBox : public juce::ComboBox,
                   public SxUpdateComponent,
                   private juce::ComboBox::Listener
{
public:
    // maximumPopupHeight: the tallest the pop-up list may be (-1: the display
    // area less 24); fontPreview: the list shows font names in their own face.
    SxComboBox(const juce::String& componentName, int maximumPopupHeight, bool fontPreview);
    ~SxComboBox() override;

    // Selects the item with that id (an empty text when no item has it).
    // Selecting the shown id again does nothing; the first selection after
    // construction announces nothing, later ones announce with the given
    // notification. The text is shown in a 17-px font named after the item
    // (the default face when no installed font has that name).
    void setSelectedId(int newItemId, juce::NotificationType notification = juce::sendNotificationAsync);

    int getMaximumPopupHeight() const noexcept { return maximumPopupHeight; }
    bool hasFontPreview() const noexcept { return fontPreview; }
    int getLastSelectedId() const noexcept { return lastSelectedId; }
    SxComboBoxLookAndFeel& getComboLook() noexcept { return *look; }

    // The label that shows the chosen text (the framework makes it anew
    // whenever the look or a colour changes).
    juce::Label* getTextLabel() const;
    // The 17-px font for an item text.
    static juce::Font fontForItem(const juce::String& itemText);

    // Shows the kit's pop-up list instead of the framework's menu.
    void showPopup() override;
    // The list while it is shown; null otherwise.
    SxComboBoxPopupList* getPopupList() const noexcept { return popupList.get(); }
    // The tallest the list may be: the maximum pop-up height, or with -1 the
    // display area's height less 24.
    int getPopupHeightLimit() const;

    bool keyPressed(const juce::KeyPress& key) override;
    void resized() override;
    void lookAndFeelChanged() override;

    void updateComponent() override {}

private:
    friend class SxComboBoxPopupList;
    void popupClosed(SxComboBoxPopupList* closedList, int chosenId);
    void selectByOffset(int delta);
    void applyItemFont();
    void comboBoxChanged(juce::ComboBox* box) override;

    int maximumPopupHeight;
    bool fontPreview;
    int lastSelectedId = 0;
    std::unique_ptr<SxComboBoxLookAndFeel> look;
    std::unique_ptr<SxComboBoxPopupList> popupList;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxComboBox)
};

// A caption followed by an SxComboBox filling the rest of a 20-px row. Tells
// its callback (not owned) of every change of the combo box.
class SxLabelComboBox : public SxComponent, private juce::ComboBox::Listener
{
public:
    SxLabelComboBox(const juce::String& componentName, const juce::String& caption, SxComboBoxCallback* callback,
                    int maximumPopupHeight);
    ~SxLabelComboBox() override;

    virtual void addItem(const juce::String& text, int itemId);
    // Selects the item with notification.
    virtual void setSelectedId(int itemId);
    // The selected item's index among the items; -1 when the shown text
    // matches none.
    virtual int getSelectedItemIndex();

    SxComboBox* getComboBox() const noexcept { return comboBox; }
    SxLabel* getCaption() const noexcept { return caption; }
    SxComboBoxCallback* getCallback() const noexcept { return callback; }

private:
    void comboBoxChanged(juce::ComboBox* box) override;

    SxLabel* caption = nullptr;
    SxComboBox* comboBox = nullptr;
    SxComboBoxCallback* callback = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxLabelComboBox)
};
