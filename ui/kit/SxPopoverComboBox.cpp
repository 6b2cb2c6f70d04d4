/*
 * Shows a list of rows in a call-out box beside a target component and reports the row that was
 * picked. Items are added first, and each owns its button; showPopover then stacks the buttons in
 * a scroller that is kept between showings and lent to a new box each time. A click tells the
 * callback and then closes the box, while a dismissal by the box itself arrives through
 * controlChanged. Since the rows and the scroller outlive a box, they are detached before their
 * holder is destroyed.
 */
#include "ui/kit/SxPopoverComboBox.h"

#include "ui/kit/SxFrame.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxCallOutBox.h"
#include "ui/kit/SxImageButton.h"
#include "ui/kit/SxImageComponent.h"
#include "ui/kit/SxInterfaceArt.h"
#include "ui/kit/SxNoDisableButton.h"
#include "ui/kit/SxScroller.h"

namespace
{
    constexpr int rowGap = 3;
}

SxPopoverComboBox::SxPopoverComboBox(const juce::String& componentName, int popoverWidth, int maximumHeight,
                                     int verticalOnlyPlacement)
    : SxComponent(componentName),
      width(popoverWidth),
      maximumVisibleHeight(maximumHeight),
      verticalOnly(verticalOnlyPlacement)
{
}

SxPopoverComboBox::~SxPopoverComboBox()
{
    if (callOutBox != nullptr)
    {
        // The scroller is owned here, so it leaves the box before the box is destroyed, now or on
        // a later turn.
        if (scroller != nullptr && scroller->getParentComponent() == callOutBox.get())
            callOutBox->removeChildComponent(scroller.get());
        if (callOutBox->isDismissed())
        {
            // This may run inside the box's own dismissal: it goes on a later
            // turn of the loop.
            juce::Component::SafePointer<SxCallOutBox> box(callOutBox.release());
            juce::MessageManager::callAsync([box] { delete box.getComponent(); });
        }
        else
        {
            closeCallOutBox();
        }
    }

    // The rows belong to their items and the separators to this pop-over, not
    // to the scroller, which would delete whatever its viewed component holds.
    clearInnerComponent();
    scroller.reset();
}

// Rows already showing keep their height until the next showPopover lays them out again.
void SxPopoverComboBox::setRowHeight(int height) { rowHeight = height; }

int SxPopoverComboBox::getVisibleHeight() const noexcept
{
    // Five rows of 30 take 5 * 33 = 165 pixels; with a maximum of 120 the result is 120 and the
    // rest is reached by scrolling.
    return juce::jmin((rowHeight + rowGap) * (int) items.size(), maximumVisibleHeight);
}

juce::Button* SxPopoverComboBox::getRowButton(int index) const
{
    if (index < 0 || index >= (int) items.size())
        return nullptr;
    return items[(size_t) index].button.get();
}

juce::String SxPopoverComboBox::getItemText(int index)
{
    if (index < 0 || index >= (int) items.size())
        return {};
    return items[(size_t) index].text;
}

SxImageButton* SxPopoverComboBox::addRow(const juce::String& text)
{
    // Read before the item is appended, so the button's name equals its place in the list: the
    // third row is "2".
    const int index = (int) items.size();
    Item item;
    item.text = text;
    item.button = std::make_unique<SxImageButton>(juce::String(index));
    item.button->addListener(this);
    // The pointer is taken before the move. It stays valid because only the owning pointer moves,
    // then and whenever the vector grows.
    auto* button = item.button.get();
    items.push_back(std::move(item));
    return button;
}

void SxPopoverComboBox::addCaption(SxImageButton* button, int index, const juce::String& text, float fontHeight,
                                   juce::Colour colour, bool keepsColourWhenDisabled)
{
    // Clears what the button held, so it ends up with a single caption.
    button->deleteAllChildren();
    auto* label = new juce::Label("popovercomboBoxLabel" + juce::String(index), text);
    label->setFont(juce::Font(fontHeight, juce::Font::plain));
    label->setColour(juce::Label::textColourId, colour);
    // The label borrows the look without owning it; the shared instance is kept until the process
    // ends and so outlives the label.
    if (keepsColourWhenDisabled)
        label->setLookAndFeel(&getSharedNoDisableButton());
    button->addAndMakeVisible(label);
    label->setJustificationType(juce::Justification::centred);
    // Clicks pass through the caption to the button, which would otherwise miss them since the
    // label covers it entirely.
    label->setInterceptsMouseClicks(false, false);
    setBoundsFromExpression(label, "0, 0, left + parent.width, top + parent.height");
}

void SxPopoverComboBox::addItem(const juce::String& text, float fontHeight, juce::Colour textColour)
{
    // Must be read before addRow, which makes the list one longer.
    const int index = (int) items.size();
    auto* button = addRow(text);
    const auto highlight = sxGetInterfaceArt("ShareTableButton_Down");
    // One picture serves all three states: at opacity 0 normally and 1 when hovered or pressed, so
    // the highlight appears just then.
    button->setImages(false, true, false, highlight, 0.0f, {}, highlight, 1.0f, {}, highlight, 1.0f, {});
    addCaption(button, index, text, fontHeight, textColour, false);
}

void SxPopoverComboBox::addDisabledItem(const juce::String& text, float fontHeight, juce::Colour textColour)
{
    const int index = (int) items.size();
    auto* button = addRow(text);
    const auto highlight = sxGetInterfaceArt("ShareTableButton_Down");
    button->setImages(false, true, false, highlight, 0.0f, {}, highlight, 1.0f, {}, highlight, 1.0f, {});
    button->setEnabled(false);
    // A child of a disabled button counts as disabled too, so the caption takes the look that
    // keeps its full colour.
    addCaption(button, index, text, fontHeight, textColour, true);
}

void SxPopoverComboBox::addImageItem(const juce::String& text, const juce::Image& image)
{
    const int index = (int) items.size();
    auto* button = addRow(text);
    button->setImages(false, true, false, image, 0.9f, {}, image, 1.0f, {}, image, 1.0f, {});
    addCaption(button, index, text, 14.0f, juce::Colour(250, 250, 250), false);
}

void SxPopoverComboBox::setItemEnabled(const juce::String& text, bool enabled)
{
    // Rows sharing the text all change, and an unknown text changes nothing. The caption keeps the
    // look chosen when the row was added.
    for (auto& item : items)
        if (item.text == text)
            item.button->setEnabled(enabled);
}

void SxPopoverComboBox::clearInnerComponent()
{
    // Detaches the rows without deleting them, so they can be laid out again. There is no inner
    // component before the first showPopover.
    if (inner != nullptr)
        inner->removeAllChildren();
    separators.clear();
}

void SxPopoverComboBox::showPopover(juce::Component* target)
{
    if (target == nullptr)
        return;
    // Closing an earlier box takes the scroller back, ready for the new one.
    closeCallOutBox();

    const int visibleHeight = getVisibleHeight();
    if (scroller == nullptr)
    {
        scroller = std::make_unique<SxScroller>("SxPopoverComponentScroller");
        scroller->addMouseListener(this, true);
        scroller->setInterceptsMouseClicks(true, true);
        addAndMakeVisible(scroller.get());
        scroller->setScrollBarsShown(true, false);
        scroller->setScrollBarThickness(10);
        scroller->setHorizontalDragging(false);

        inner = new SxComponent("SxLayoutComponentScrollerInsideComponent");
        scroller->setViewedComponent(inner, true);
    }
    scroller->setBounds(0, 0, width, visibleHeight);

    clearInnerComponent();
    // The inner component has the full height of the list while the scroller has the capped one,
    // and that difference is what scrolls.
    inner->setSize(width, (rowHeight + rowGap) * (int) items.size());

    const auto separatorArt = sxGetInterfaceArt("breaker-bar_share");
    int y = 0;
    for (auto& item : items)
    {
        auto* button = item.button.get();
        inner->addAndMakeVisible(button);
        button->setBounds(0, y, inner->getWidth(), rowHeight);

        // The separator sits in the gap below its row: with rows of 30, the first row covers 0 to
        // 30, its separator starts at 31 and the next row at 33.
        auto* separator = separators.add(new SxImageComponent({}));
        separator->setImage(separatorArt, juce::RectanglePlacement::stretchToFit);
        separator->setInterceptsMouseClicks(false, false);
        inner->addAndMakeVisible(separator);
        separator->setBounds(3, y + button->getHeight() + 1, inner->getWidth() - 6, separatorArt.getHeight() / 2);
        y += rowHeight + rowGap;
    }

    auto* window = target->getTopLevelComponent();
    // The box is placed within the top-level window, so the target's bounds are converted to that
    // window's coordinates.
    const auto targetArea = window->getLocalArea(target, target->getLocalBounds());
    callOutBox = std::make_unique<SxCallOutBox>(scroller.get(), targetArea, window, verticalOnly != 0);
    callOutBox->dismissListener = this;
    // With a registered frame the modal state goes through the frame, and closeCallOutBox must
    // leave it there as well.
    if (auto* frame = getRegisteredFrame())
        frame->enterPanelModalState(callOutBox.get(), false);
    else
        callOutBox->enterModalState(false);
}

void SxPopoverComboBox::closeCallOutBox()
{
    if (callOutBox == nullptr)
        return;
    // Cleared first, so that closing from code is not reported to the callback as a dismissal.
    callOutBox->dismissListener = nullptr;
    if (auto* frame = getRegisteredFrame())
        frame->exitPanelModalState(callOutBox.get());
    // The scroller must be out of the box before the reset below, because it is used again at the
    // next showing.
    if (scroller != nullptr && scroller->getParentComponent() == callOutBox.get())
        callOutBox->removeChildComponent(scroller.get());
    callOutBox.reset();
}

void SxPopoverComboBox::buttonClicked(juce::Button* button)
{
    // The row is found by its place in the list, never by parsing its name.
    int index = -1;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].button.get() == button)
            index = (int) i;
    if (index < 0)
        return;

    // The callback may delete this pop-over. The pointer then turns null, and the method returns
    // without touching a member.
    juce::Component::SafePointer<SxPopoverComboBox> self(this);
    if (callback != nullptr)
        callback->itemSelected(this, index);
    if (self == nullptr)
        return;
    closeCallOutBox();
}

void SxPopoverComboBox::controlChanged(juce::Component*)
{
    // The dismissed box is still held here until the next showPopover or the destructor. Nothing
    // is used after the call, so the callback may delete this pop-over; the destructor then puts
    // off deleting the box.
    if (callback != nullptr)
        callback->popoverDismissed(this);
}
