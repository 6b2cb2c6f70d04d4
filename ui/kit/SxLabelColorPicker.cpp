/*
 * Builds captioned rows of colour chips and links each chip to a packed colour that the owner
 * keeps. A chip's report enters through the shared base class, which asks the concrete row whether
 * the chip is its own and where its colour lives, writes the new value, tells the owner and then
 * refreshes the chips. Refreshing runs the other way, from bound values to chips, and the owner
 * has to ask for it after changing a value or a pointer itself. The row of seven buttons stands
 * apart: it reads its colours at construction and passes clicks on.
 */
#include "ui/kit/SxLabelColorPicker.h"

#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxColorButton.h"
#include "ui/kit/SxColorPicker.h"
#include "ui/kit/SxPackedColour.h"

#include <algorithm>

namespace
{
const juce::Colour captionColour(250, 250, 250);
const juce::Colour rowChipColour(135, 206, 250);
// Captions are 23 high, so the chips start 2 below them and end at 48, inside rows that are 50
// high.
constexpr int chipTop = 25;
constexpr int chipSize = 23;

// A caption that keeps its text inside its row. The narrow row places the
// caption partly left of the row's own edge (it is wider than the room before
// the chip), so the text area begins where the row does; a text longer than
// what is left is narrowed by the fitted-text drawing rather than cut off.
class RowCaption : public juce::Label
{
public:
    RowCaption(const juce::String& name, const juce::String& text) : juce::Label(name, text) {}

    void moved() override { keepTextInsideRow(); }
    void resized() override
    {
        juce::Label::resized();
        keepTextInsideRow();
    }

private:
    static constexpr int sideGap = 5;
    static constexpr int gapAtRowEdge = 2;

    void keepTextInsideRow()
    {
        // A caption at x = -67 has 67 hidden pixels, so its left border becomes 69 and the text
        // starts 2 inside the row. At x = 0 or more nothing is hidden and the usual gap of 5
        // applies.
        const int hiddenPart = std::max(0, -getX());
        const juce::BorderSize<int> border(1, std::max(sideGap, hiddenPart + gapAtRowEdge), 1, sideGap);
        if (border != getBorderSize())
            setBorderSize(border);
    }
};

juce::Label* makeRowCaption(juce::Component& row, const juce::String& name, const juce::String& text,
                            juce::Justification justification)
{
    auto* label = new RowCaption(name, text);
    label->setFont(juce::Font(12.0f));
    label->setColour(juce::Label::textColourId, captionColour);
    label->setJustificationType(justification);
    label->setInterceptsMouseClicks(false, false);
    // This size stays in force in the multi-chip and button rows, which only move the caption to
    // the corner; the single-chip row replaces it with its own bounds expression.
    label->setSize(190, 23);
    row.addAndMakeVisible(label);
    return label;
}

SxColorPicker* makeRowPicker(juce::Component& row, const juce::String& name, bool inWindow,
                             SxColorPickerCallback* callback)
{
    auto* picker = new SxColorPicker(name, juce::Colours::white, juce::Colours::white, false, inWindow);
    picker->callback = callback;
    row.addAndMakeVisible(picker);
    return picker;
}
}

//==============================================================================
SxColorPickerRowBase::SxColorPickerRowBase(const juce::String& componentName) : SxComponent(componentName) {}

// The reporter decides the path. An own chip with a bound value is compared and stored first; an
// own chip without one, or a foreign chip in a row that accepts those, skips storing but still
// reaches the owner.
void SxColorPickerRowBase::colourChanged(juce::Component* reporter, uint32_t packedColour)
{
    const bool ownChip = ownsChip(reporter);
    if (! ownChip && ! reportsForeignChips())
        return;
    if (auto* bound = ownChip ? findBoundColour(reporter) : nullptr)
    {
        if (*bound == packedColour)
            return;
        *bound = packedColour;
    }
    // The bound value is written by now, so an owner that reads it inside the callback gets the
    // new colour.
    if (controlChangedCallback != nullptr)
        controlChangedCallback->controlChanged(this);
    // Refreshing last means that a bound value the owner corrects during the callback is what the
    // chip ends up showing.
    updateComponent();
}

//==============================================================================
SxLabelColorPicker::SxLabelColorPicker(const juce::String& name, const juce::String& caption, uint32_t* bound,
                                       bool large, bool inWindow)
    : SxColorPickerRowBase(name), boundColour(bound)
{
    setBoundsFromExpression(this, large ? "0, 0, left + parent.width, top + 60" : "0, 0, left + parent.width, top + 35");

    captionLabel = makeRowCaption(*this, "SxLabelColorPickerLabel", caption, juce::Justification::right);
    // In a small row 200 wide the caption runs from 200 - 22 - 5 - 190 = -17 to 173 and the chip
    // from 176 to 199. The negative start is what the caption's widened left border makes up for.
    setBoundsFromExpression(captionLabel, large ? "parent.width - 50 - 10 - 150, (parent.height / 2) - 5, left + 150, top + 23"
                                                : "parent.width - (23  - 1) - 5 - 190, 0, left + 190, top + 23");

    picker = makeRowPicker(*this, name + "Color", inWindow, this);
    setBoundsFromExpression(picker, large ? "parent.width - 50 - 1, 10, left + 50, top + 50"
                                          : "parent.width - 23 - 1, 0, left + 23, top + 23");
    updateComponent();
}

// Only the pointer changes here; the chip keeps its old colour until updateComponent() runs. The
// value must outlive the row or be replaced before it goes, since the row reads and writes through
// it.
void SxLabelColorPicker::setBoundColour(uint32_t* colour) { boundColour = colour; }

void SxLabelColorPicker::updateComponent()
{
    // Without a bound value the chip keeps the colour it has.
    if (boundColour != nullptr)
        picker->setCurrentColour(*boundColour);
}

bool SxLabelColorPicker::ownsChip(juce::Component* reporter) const { return reporter == picker; }

// The reporter can be ignored because colourChanged() asks only after ownsChip() has matched it to
// the single chip.
uint32_t* SxLabelColorPicker::findBoundColour(juce::Component*) { return boundColour; }

//==============================================================================
SxColorPickerStandAlone::SxColorPickerStandAlone(const juce::String& name, const juce::String&, uint32_t* bound,
                                                 bool inWindow)
    : SxColorPickerRowBase(juce::String()), boundColour(bound)
{
    // The row's own component name stays empty; the given name reaches only the chip, with "Color"
    // added.
    setBoundsFromExpression(this, "0, 0, left + parent.width, top + parent.height");
    picker = makeRowPicker(*this, name + "Color", inWindow, this);
    setBoundsFromExpression(picker, "0, 0, left + parent.width, top + parent.height");
    updateComponent();
}

void SxColorPickerStandAlone::setBoundColour(uint32_t* colour) { boundColour = colour; }

void SxColorPickerStandAlone::updateComponent()
{
    if (boundColour != nullptr)
        picker->setCurrentColour(*boundColour);
}

bool SxColorPickerStandAlone::ownsChip(juce::Component* reporter) const { return reporter == picker; }

uint32_t* SxColorPickerStandAlone::findBoundColour(juce::Component*) { return boundColour; }

//==============================================================================
SxMultiColorPickerRow::SxMultiColorPickerRow(const juce::String& name, const juce::String& caption,
                                             const juce::String& labelName, const juce::String& boundsText,
                                             uint32_t* const* bound, int count, bool inWindow)
    : SxColorPickerRowBase(juce::String())
{
    // The chip list is still empty at this point, so a resize caused by this call returns early in
    // resized(). It must not get as far as chipX(), which has no implementation until the derived
    // class is under construction.
    setBoundsFromExpression(this, boundsText);
    captionLabel = makeRowCaption(*this, labelName, caption, juce::Justification::centredLeft);
    captionLabel->setTopLeftPosition(0, 0);

    // Chips and bound pointers are added in step, so one index serves both lists. The pointers are
    // copied out of the caller's array, which may therefore be a temporary, but it must hold at
    // least count entries.
    for (int i = 0; i < count; ++i)
    {
        auto* picker = makeRowPicker(*this, name + "Color", inWindow, this);
        // Until the owner's first update the chips show the row colour.
        picker->setCurrentColour(sxPackColour(rowChipColour));
        pickers.add(picker);
        boundColours.add(bound[i]);
    }
}

void SxMultiColorPickerRow::setBoundColour(int index, uint32_t* colour)
{
    // An index outside the row is ignored. A null pointer is accepted and leaves that chip
    // unbound.
    if (juce::isPositiveAndBelow(index, boundColours.size()))
        boundColours.set(index, colour);
}

void SxMultiColorPickerRow::updateComponent()
{
    // An unbound chip is skipped and keeps its last colour, which is the row colour if nothing has
    // changed it since construction.
    for (int i = 0; i < pickers.size(); ++i)
        if (auto* bound = boundColours[i])
            pickers.getUnchecked(i)->setCurrentColour(*bound);
}

bool SxMultiColorPickerRow::ownsChip(juce::Component* reporter) const
{
    // A reporter of another type casts to null, which is not in the list, so it counts as foreign.
    return pickers.contains(dynamic_cast<SxColorPicker*>(reporter));
}

uint32_t* SxMultiColorPickerRow::findBoundColour(juce::Component* reporter)
{
    // The chips of a row share one component name, so they are told apart by address.
    for (int i = 0; i < pickers.size(); ++i)
        if (pickers.getUnchecked(i) == reporter)
            return boundColours[i];
    return nullptr;
}

void SxMultiColorPickerRow::resized()
{
    const int width = getWidth();
    // With no width yet there is nothing to spread the chips over, so they stay where they are
    // until a real size arrives.
    if (pickers.isEmpty() || width == 0)
        return;
    for (int i = 0; i < pickers.size(); ++i)
        pickers.getUnchecked(i)->setBounds(chipX(i, width), chipTop, chipSize, chipSize);
}

//==============================================================================
SxLabelFiveColorPickers::SxLabelFiveColorPickers(const juce::String& name, const juce::String& caption,
                                                 uint32_t* colour1, uint32_t* colour2, uint32_t* colour3,
                                                 uint32_t* colour4, uint32_t* colour5, bool inWindow)
    : SxMultiColorPickerRow(name, caption, "SxLabelFiveColorPickersLabel", "0, 0, left + parent.width - 10, top + 50",
                            std::array<uint32_t*, 5> { colour1, colour2, colour3, colour4, colour5 }.data(), 5,
                            inWindow)
{
    // The base constructor adds the chips without placing them, because chipX() can be reached
    // only from here on.
    resized();
}

int SxLabelFiveColorPickers::chipX(int index, int rowWidth) const
{
    static const int offsets[] = { 11, 33, 55, 77, 99 };
    // The width beyond 125 is shared among the four gaps. A row 225 wide gives q = 25 and chips at
    // 11, 58, 105, 152 and 199, the last ending at 222. A division remainder stays unused at the
    // right, and a row narrower than 125 makes q zero or negative, which pushes the chips
    // together.
    const int q = (rowWidth - 125) / 4;
    return index == 0 ? offsets[0] : index * q + offsets[index];
}

//==============================================================================
SxLabelSixColorPickers::SxLabelSixColorPickers(const juce::String& name, const juce::String& caption,
                                               uint32_t* colour1, uint32_t* colour2, uint32_t* colour3,
                                               uint32_t* colour4, uint32_t* colour5, uint32_t* colour6,
                                               bool inWindow)
    : SxMultiColorPickerRow(name, caption, "SxLabelFiveColorPickersLabel", "0, 0, left + parent.width - 6, top + 50",
                            std::array<uint32_t*, 6> { colour1, colour2, colour3, colour4, colour5, colour6 }.data(),
                            6, inWindow)
{
    resized();
}

void SxLabelSixColorPickers::setTooltip(const juce::String& text)
{
    for (auto* picker : pickers)
        picker->setTooltip(text);
}

int SxLabelSixColorPickers::chipX(int index, int rowWidth) const
{
    static const int offsets[] = { 11, 34, 57, 80, 103, 124 };
    // Works as in the five-chip row but with five gaps: a width of 248 gives q = 20, the second
    // chip at 20 + 34 = 54 and the last at 100 + 124 = 224, ending at 247.
    const int q = (rowWidth - 148) / 5;
    return index == 0 ? offsets[0] : index * q + offsets[index];
}

//==============================================================================
SxLabelSevenColorButton::SxLabelSevenColorButton(const juce::String& name, const juce::String& caption,
                                                 const uint32_t* colourArray)
    : SxComponent(juce::String()), colours(colourArray)
{
    setBoundsFromExpression(this, "0, 0, left + parent.width - 10, top + 50");
    captionLabel = makeRowCaption(*this, "SxLabelSevenColorButtonsLabel", caption, juce::Justification::centredLeft);
    captionLabel->setTopLeftPosition(0, 0);

    for (int i = 0; i < 7; ++i)
    {
        // The packed alpha is replaced by 255, so a transparent entry still shows as a solid
        // button. A null table gives black buttons; otherwise it must hold seven entries.
        const auto colour = colours != nullptr ? sxUnpackColour(colours[i]).withAlpha((juce::uint8) 255)
                                               : juce::Colours::black;
        auto* button = new SxColorButton(name + juce::String(i), colour, juce::Colours::black, true);
        button->addListener(this);
        addAndMakeVisible(button);
        buttons.add(button);
    }
    // The bounds were set before any button existed, so this call does the first placement.
    resized();
}

void SxLabelSevenColorButton::setTooltip(const juce::String& text)
{
    if (! buttons.isEmpty())
        buttons.getFirst()->setTooltip(text);
}

void SxLabelSevenColorButton::buttonClicked(juce::Button* button)
{
    if (controlChangedCallback != nullptr && buttons.contains(dynamic_cast<SxColorButton*>(button)))
        controlChangedCallback->controlChanged(button);
}

void SxLabelSevenColorButton::resized()
{
    static const int offsets[] = { 11, 34, 57, 80, 103, 126, 149 };
    const int width = getWidth();
    if (buttons.isEmpty() || width == 0)
        return;
    // A width of 271 gives q = 100 / 6 = 16, which puts the second button at 16 + 34 = 50 and the
    // last at 96 + 149 = 245, ending at 268.
    const int q = (width - 171) / 6;
    for (int i = 0; i < buttons.size(); ++i)
        buttons.getUnchecked(i)->setBounds(i * q + offsets[i], chipTop, chipSize, chipSize);
}
