#pragma once

#include "ui/kit/SxComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class LayerCenterItemCallback;
class LayerItem;
class SxLabel;

// The name area of a layer row: the name on a dark bar. A release on it
// selects its row when the row's layer is not selected yet; on the selected
// layer's row a click opens the name's editor instead, and the edited text
// goes to the callback once Return or a loss of focus closes the editor.
class LayerCenterItem : public SxComponent, public juce::Button::Listener, public juce::Label::Listener
{
public:
    // The callback (the row) is not owned.
    LayerCenterItem(const juce::String& nameText, LayerCenterItemCallback* callback);
    ~LayerCenterItem() override;

    // Makes the bar and the label.
    virtual void buildNameArea();
    // The label opens its editor on a single click exactly while editable.
    virtual void setEditable(bool editable);

    void buttonClicked(juce::Button* button) override;
    void labelTextChanged(juce::Label* label) override;
    void mouseUp(const juce::MouseEvent& e) override;

    SxLabel* getLabel() const noexcept { return label; }

    // The row whose name this shows; set by the row once placed.
    LayerItem* row = nullptr;

protected:
    // Makes the label with the name text at the bounds, in the given colour.
    void makeLabel(const juce::String& bounds, juce::Colour textColour);
    // Selects the row through its panel, neither toggling nor as a row click.
    void selectRow();

    SxLabel* label = nullptr;
    LayerCenterItemCallback* callback;
    juce::String nameText;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LayerCenterItem)
};
