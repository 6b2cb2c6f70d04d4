/*
 * Replaces the framework's combo box menu with a list component placed inside the top-level
 * window, and shows an item that names an installed font in that font. showPopup builds the list
 * and makes it modal; a chosen row or a dismissal goes to popupClosed, which applies the choice
 * and deletes the list on a later turn of the message loop. lastSelectedId remembers the selection
 * whose font the text label carries, so the font can be restored after the label is laid out or
 * remade. The captioned variant puts such a box beside a label and forwards its changes.
 */
#include "SxComboBox.h"

#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxLabel.h"

namespace
{
    const juce::Colour comboGrey(65, 65, 65);
    constexpr int bubbleBackgroundColourId = 0x1000af0;
    constexpr int popupBorder = 1;
    constexpr float itemFontHeight = 17.0f;

    // The match is exact, including case, and walks the whole installed list when the name is not
    // found.
    bool isInstalledFontName(const juce::String& name)
    {
        if (name.isEmpty())
            return false;
        for (const auto& installed : sxGetInstalledFonts())
            if (installed.getTypefaceName() == name)
                return true;
        return false;
    }
}

// --- Pop-up list ---

SxComboBoxPopupList::SxComboBoxPopupList(SxComboBox& comboBox, int heightOfRows)
    : owner(comboBox), list("SxComboBoxPopupListBox", this), rowHeight(juce::jmax(1, heightOfRows))
{
    // The look belongs to the combo box, so the list must be deleted before the look; the combo
    // box's destructor keeps that order.
    setLookAndFeel(&owner.getComboLook());
    const auto background = owner.getComboLook().findColour(juce::PopupMenu::backgroundColourId);
    list.setColour(juce::ListBox::backgroundColourId, background);
    list.setColour(juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
    list.setRowHeight(rowHeight);
    list.setMultipleSelectionEnabled(false);
    list.getViewport()->setScrollBarThickness(10);
    addAndMakeVisible(list);
    setWantsKeyboardFocus(true);
}

// The list box holds this object as its model, so the model is cleared before the object goes.
SxComboBoxPopupList::~SxComboBoxPopupList()
{
    if (isCurrentlyModal(false))
        exitModalState(0);
    list.setModel(nullptr);
    setLookAndFeel(nullptr);
}

// Rows are item indexes. An index outside the items gives 0, which the callers take as "no item".
int SxComboBoxPopupList::getItemIdForRow(int row) const { return owner.getItemId(row); }

// An empty area or a disabled item leaves the list open. The closed mark is set before anything
// else, so a second click, a Return or a dismissal arriving during the close does nothing and the
// owner is told once.
void SxComboBoxPopupList::chooseRow(int row)
{
    if (closed)
        return;
    const int itemId = getItemIdForRow(row);
    if (itemId == 0 || ! owner.isItemEnabled(itemId))
        return;
    closed = true;
    if (isCurrentlyModal(false))
        exitModalState(0);
    setVisible(false);
    owner.popupClosed(this, itemId);
}

// Same close as chooseRow, but with id 0, which leaves the selection alone.
void SxComboBoxPopupList::dismiss()
{
    if (closed)
        return;
    closed = true;
    if (isCurrentlyModal(false))
        exitModalState(0);
    setVisible(false);
    owner.popupClosed(this, 0);
}

// Keeps the one-pixel border drawn by paint free of the list.
void SxComboBoxPopupList::resized() { list.setBounds(getLocalBounds().reduced(popupBorder)); }

void SxComboBoxPopupList::paint(juce::Graphics& g)
{
    g.fillAll(owner.getComboLook().findColour(juce::PopupMenu::backgroundColourId));
    g.setColour(juce::Colours::white.withAlpha(0.3f));
    g.drawRect(getLocalBounds(), popupBorder);
}

bool SxComboBoxPopupList::keyPressed(const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        dismiss();
        return true;
    }
    return false;
}

// Called for a press outside the modal list.
void SxComboBoxPopupList::inputAttemptWhenModal() { dismiss(); }

int SxComboBoxPopupList::getNumRows() { return owner.getNumItems(); }

void SxComboBoxPopupList::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected)
{
    const int itemId = getItemIdForRow(row);
    if (itemId == 0)
        return;
    // The highlight follows the list's selected row, while the tick marks the combo box's current
    // item; the two differ once the user moves through the list.
    owner.getComboLook().drawPopupMenuItem(g, { 0, 0, width, height }, false, owner.isItemEnabled(itemId), selected,
                                           itemId == owner.getSelectedId(), false, owner.getItemText(row), {},
                                           nullptr, nullptr);
}

void SxComboBoxPopupList::listBoxItemClicked(int row, const juce::MouseEvent&) { chooseRow(row); }

void SxComboBoxPopupList::returnKeyPressed(int lastRowSelected) { chooseRow(lastRowSelected); }

// --- Combo box ---

SxComboBox::SxComboBox(const juce::String& componentName, int maximumHeight, bool preview)
    : juce::ComboBox(componentName),
      maximumPopupHeight(maximumHeight),
      fontPreview(preview),
      look(std::make_unique<SxComboBoxLookAndFeel>())
{
    look->setFontPreview(preview);
    setLookAndFeel(look.get());

    setColour(juce::ComboBox::backgroundColourId, comboGrey);
    setColour(juce::ComboBox::textColourId, juce::Colours::white);
    setColour(bubbleBackgroundColourId, comboGrey);

    look->setColour(juce::PopupMenu::backgroundColourId, comboGrey);
    look->setColour(juce::PopupMenu::highlightedBackgroundColourId, juce::Colour(119, 119, 119));
    look->setColour(juce::PopupMenu::textColourId, juce::Colours::white);
    look->setColour(juce::ComboBox::arrowColourId, juce::Colour(180, 180, 180));

    // Selections the framework makes on its own (a text set from code, a
    // value change) are followed here as well.
    addListener(this);
}

// The list goes first because it uses the look, and the look is detached before the member that
// owns it is destroyed.
SxComboBox::~SxComboBox()
{
    popupList.reset();
    removeListener(this);
    setLookAndFeel(nullptr);
}

// Text that is not an installed font's name gets the default typeface at the same height, 17.
juce::Font SxComboBox::fontForItem(const juce::String& itemText)
{
    if (isInstalledFontName(itemText))
        return juce::Font(itemText, itemText, itemFontHeight);
    return juce::Font(itemFontHeight);
}

juce::Label* SxComboBox::getTextLabel() const
{
    for (auto* child : getChildren())
        if (auto* label = dynamic_cast<juce::Label*>(child))
            return label;
    return nullptr;
}

// The first selection is made quietly whatever the caller asks: with lastSelectedId 0, selecting 3
// sends nothing, and selecting 5 after that notifies. Selecting 0 resets this, so the selection
// after it is quiet again. An unknown id gives an empty text.
void SxComboBox::setSelectedId(int newItemId, juce::NotificationType notification)
{
    juce::String text;
    const int index = indexOfItemId(newItemId);
    if (index >= 0)
        text = getItemText(index);

    // The text is compared as well, so an id whose item text has changed is still applied.
    if (newItemId == lastSelectedId && getText() == text)
        return;

    const bool announce = lastSelectedId != 0;
    // Stored before the base call, so comboBoxChanged finds the id already known and does nothing.
    lastSelectedId = newItemId;
    if (auto* label = getTextLabel())
        label->setFont(fontForItem(text));
    juce::ComboBox::setSelectedId(newItemId, announce ? notification : juce::dontSendNotification);
}

void SxComboBox::applyItemFont()
{
    if (lastSelectedId == 0)
        return;
    if (auto* label = getTextLabel())
        label->setFont(fontForItem(label->getText()));
}

// Laying out the box lets the look position the label, which can reset its font, so the item's
// font is put back afterwards.
void SxComboBox::resized()
{
    juce::ComboBox::resized();
    applyItemFont();
}

void SxComboBox::lookAndFeelChanged()
{
    // The framework makes a new text label here and gives it the look's font.
    juce::ComboBox::lookAndFeelChanged();
    applyItemFont();
}

// An id of 0, as for typed text that matches no item, keeps the previous id and font.
void SxComboBox::comboBoxChanged(juce::ComboBox*)
{
    const int shown = getSelectedId();
    if (shown != 0 && shown != lastSelectedId)
    {
        lastSelectedId = shown;
        applyItemFont();
    }
}

// A positive maximum from the constructor wins. Otherwise the limit is the usable height of the
// display less 24, so 1040 gives 1016; without a display the top-level window's height is used in
// the same way. The result is at least 1.
int SxComboBox::getPopupHeightLimit() const
{
    if (maximumPopupHeight > 0)
        return maximumPopupHeight;

    auto& displays = juce::Desktop::getInstance().getDisplays();
    const juce::Displays::Display* display = nullptr;
    if (isShowing())
        display = displays.getDisplayForRect(getScreenBounds());
    if (display == nullptr)
        display = displays.getPrimaryDisplay();
    if (display != nullptr)
        return juce::jmax(1, display->userArea.getHeight() - 24);
    if (auto* top = getTopLevelComponent())
        return juce::jmax(1, top->getHeight() - 24);
    return 1;
}

void SxComboBox::showPopup()
{
    auto* top = getTopLevelComponent();
    if (top == nullptr || top == this || ! isShowing() || getNumItems() == 0)
    {
        // The framework marks the menu as active before calling showPopup; hidePopup clears the
        // mark, so a later click can try again.
        hidePopup();
        return;
    }

    int rowHeight = 17, idealWidth = 0;
    for (int i = 0; i < getNumItems(); ++i)
    {
        int w = 0, h = 0;
        look->getIdealPopupMenuItemSize(getItemText(i), false, 0, w, h);
        idealWidth = juce::jmax(idealWidth, w);
        // The width grows to the widest item, but the row height is that of the last item
        // measured.
        rowHeight = h;
    }

    popupList = std::make_unique<SxComboBoxPopupList>(*this, rowHeight);
    auto* shown = popupList.get();

    const auto comboArea = top->getLocalArea(this, getLocalBounds());
    // Ten rows of 17 with both borders want 172, unless the height limit is lower.
    const int wanted = juce::jmin(getNumItems() * rowHeight + 2 * popupBorder, getPopupHeightLimit());
    const int spaceBelow = top->getHeight() - comboArea.getBottom();
    const int spaceAbove = comboArea.getY();
    int height = wanted;
    int y = comboArea.getBottom();
    // Opens upwards only if the list does not fit below and there is more room above. In a window
    // 400 high with the box from 300 to 320, 80 is left below and 300 above, so a list of 172
    // opens at y = 128.
    if (wanted > spaceBelow && spaceAbove > spaceBelow)
    {
        height = juce::jmin(wanted, spaceAbove);
        y = comboArea.getY() - height;
    }
    else
    {
        // Shrinks to the space below but not under one row: with 10 left below and less above, a
        // 17-pixel row still gets 19.
        height = juce::jmax(juce::jmin(wanted, spaceBelow), juce::jmin(wanted, rowHeight + 2 * popupBorder));
    }
    // The extra 10 is the scroll bar's thickness. A list that would pass the right edge is moved
    // left: 120 wide at x = 250 in a window of 300 starts at 180.
    const int width = juce::jmin(juce::jmax(getWidth(), idealWidth + 10 + 2 * popupBorder), top->getWidth());
    const int x = juce::jlimit(0, juce::jmax(0, top->getWidth() - width), comboArea.getX());

    top->addAndMakeVisible(shown);
    shown->setBounds(x, y, width, height);
    shown->toFront(false);

    const int selectedIndex = getSelectedItemIndex();
    if (selectedIndex >= 0)
    {
        shown->getList().selectRow(selectedIndex, false, true);
        shown->getList().scrollToEnsureRowIsOnscreen(selectedIndex);
    }
    // Takes the keyboard focus so Escape and Return work. The last argument keeps the modal
    // manager from deleting the list, which popupList owns.
    shown->enterModalState(true, nullptr, false);
}

void SxComboBox::popupClosed(SxComboBoxPopupList* closedList, int chosenId)
{
    hidePopup();
    if (chosenId != 0)
        setSelectedId(chosenId, juce::sendNotificationAsync);

    // The list is still inside its own mouse or key handler: it goes on a
    // later turn of the loop (unless a newer list has replaced it by then).
    juce::Component::SafePointer<SxComboBox> safe(this);
    juce::MessageManager::callAsync([safe, closedList] {
        // The pointers are compared before closedList is used, so a list already deleted is not
        // touched.
        if (auto* box = safe.getComponent())
            if (box->popupList.get() == closedList && closedList->isVisible() == false)
                box->popupList.reset();
    });
}

// Skips disabled items and stops at either end without wrapping. With nothing selected the index
// is -1, so a step of 1 starts at the first item and a step of -1 does nothing. delta must not be
// 0, or a disabled item would keep the loop running.
void SxComboBox::selectByOffset(int delta)
{
    for (int i = getSelectedItemIndex() + delta; juce::isPositiveAndBelow(i, getNumItems()); i += delta)
    {
        const int itemId = getItemId(i);
        if (isItemEnabled(itemId))
        {
            setSelectedId(itemId, juce::sendNotificationAsync);
            return;
        }
    }
}

bool SxComboBox::keyPressed(const juce::KeyPress& key)
{
    if (key == juce::KeyPress::upKey || key == juce::KeyPress::leftKey)
    {
        selectByOffset(-1);
        // The arrow is consumed even when there is no further item to select.
        return true;
    }
    if (key == juce::KeyPress::downKey || key == juce::KeyPress::rightKey)
    {
        selectByOffset(1);
        return true;
    }
    return juce::ComboBox::keyPressed(key);
}

// --- Captioned combo box ---

SxLabelComboBox::SxLabelComboBox(const juce::String& componentName, const juce::String& captionText,
                                 SxComboBoxCallback* callbackToTell, int maximumPopupHeight)
    : SxComponent(componentName), callback(callbackToTell)
{
    setBoundsFromExpression(this, "0, 0, left + parent.width, top + 20");

    caption = new SxLabel("SxLabelSliderLabel", captionText);
    caption->setFont(juce::Font(12.0f, juce::Font::plain));
    caption->setColour(juce::Label::textColourId, juce::Colour(250, 250, 250));
    addAndMakeVisible(caption);
    caption->setBounds(0, 1, 190, 23);
    caption->setJustificationType(juce::Justification::centredLeft);
    caption->setInterceptsMouseClicks(false, false);

    // Measured after the font is set, since the width depends on it.
    const int captionWidth = caption->getPreferredWidth();

    comboBox = new SxComboBox(componentName, maximumPopupHeight, false);
    comboBox->setColour(juce::PopupMenu::backgroundColourId, comboGrey);
    addAndMakeVisible(comboBox);
    comboBox->addListener(this);
    // A caption 60 wide puts the box's left edge at 65; the right edge works out as 65 +
    // parent.width - 65, the parent's own right edge.
    setBoundsFromExpression(comboBox, juce::String(captionWidth)
                                          + " + 5, 0, left + parent.width - left, top + parent.height");
}

SxLabelComboBox::~SxLabelComboBox()
{
    if (comboBox != nullptr)
        comboBox->removeListener(this);
}

void SxLabelComboBox::addItem(const juce::String& text, int itemId) { comboBox->addItem(text, itemId); }

// Goes through the box's own setSelectedId, so the first selection reaches no listener.
void SxLabelComboBox::setSelectedId(int itemId) { comboBox->setSelectedId(itemId, juce::sendNotificationAsync); }

int SxLabelComboBox::getSelectedItemIndex() { return comboBox->getSelectedItemIndex(); }

void SxLabelComboBox::comboBoxChanged(juce::ComboBox* box)
{
    if (callback != nullptr)
        callback->comboBoxChanged(box);
}
