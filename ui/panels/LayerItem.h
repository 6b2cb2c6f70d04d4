#pragma once

#include "core/DeferredCall.h"
#include "ui/kit/EaseComponentAnimator.h"
#include "ui/kit/SxComponent.h"
#include "ui/panels/LayerCenterItemCallback.h"
#include "ui/panels/SelectSourceDelegate.h"

#include <juce_gui_basics/juce_gui_basics.h>

class Layer;
class LayerCenterItem;
class LayerController;
class SelectSourceWizard;
class SubLayerItem;
class SxImageButton;
class SxSliderBase;

// The layers-panel row of one layer: background by selection, visibility box
// "layerVisibleCheckbox", the layer's name area (editable while the layer is
// selected) and, when the layer asks for them, the opacity slider
// "layerOpacitySlider", the source button "srcImageButton" that opens the
// source wizard, and a lock badge for a layer that stays above the base. The
// rows of the layer's sub-layers sit in "ItemLayerContainer" below.
//
// Every button, slider and combo-box change reaches controlChanged with the
// control as sender; what the row does not handle itself goes on to the
// layer's own controlChanged.
//
// The panel gives the row its bounds and then calls buildRow once. The row
// owns its children (SxComponent deletes them); the layer and the panel are
// not owned.
class LayerItem : public SxComponent,
                  public juce::Button::Listener,
                  public SxControlChangedCallback,
                  public LayerCenterItemCallback,
                  public juce::Slider::Listener,
                  public juce::ComboBox::Listener,
                  public SelectSourceDelegate
{
public:
    // Rows slide into their places in slideMs; the fade that follows a
    // rearrangement starts fadeDelayMs after it.
    static constexpr int slideMs = 150;
    static constexpr int fadeDelayMs = 175;

    explicit LayerItem(Layer* layer);
    ~LayerItem() override;

    // Height of the row without sub-layer rows.
    virtual int baseHeight();
    // baseHeight plus 26 for each sub-layer while the layer lists them.
    virtual int rowHeight();
    virtual bool hasSelectedSubRow();
    virtual void buildRow();
    // The embedded art behind the row by selection, and its name.
    virtual juce::String backgroundImageName(bool selected);
    virtual juce::Image backgroundImage(bool selected);
    virtual int subLayerCount();
    // Index -1 appends the sub-layer to the layer, any other inserts it after
    // that index; the row then grows by the new sub-row, which it answers.
    // Null for a null sub-layer or a row without layer.
    virtual SubLayerItem* addSubLayerRow(Layer* subLayer, int index);
    // Moves the sub-row (and its sub-layer) to the target index of the list.
    virtual void moveSubRow(int targetIndex, SubLayerItem* subRow);
    virtual void animateSubRows();
    // The slot of the sub-row list nearest to the sub-row's present centre.
    virtual int nearestSubRowIndex(SubLayerItem* subRow);
    // Drops the sub-row from the list (it stays a child until deleted) and
    // answers where it was; -1 when it is not one of this row's.
    int detachSubRow(SubLayerItem* subRow);
    virtual void hideVisibilityBox();
    // Clears the current tool and slides in a source wizard reporting to this row.
    virtual void openSourceWizard();

    // Re-reads the layer's visibility and selection into the row.
    void updateComponent() override;

    void controlChanged(juce::Component* control) override;
    void buttonClicked(juce::Button* button) override;
    void sliderValueChanged(juce::Slider* slider) override;
    void comboBoxChanged(juce::ComboBox* box) override;
    void layerNameEdited(const juce::String& text) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paintOverChildren(juce::Graphics& g) override;

    Layer* getLayer() const noexcept { return layer; }
    // The wizard opened from this row while it is open; the slide-in owns it.
    SelectSourceWizard* getSourceWizard() const;
    LayerCenterItem* getNameArea() const noexcept { return nameArea; }
    const juce::Array<SubLayerItem*>& getSubRows() const noexcept { return subRows; }
    juce::Component* getSubRowContainer() const noexcept { return subRowContainer; }
    EaseComponentAnimator& getAnimator() noexcept { return animator; }
    // Stops the sub-rows' animations and their pending fade-in.
    void stopAnimations();

    // The top-centre grip that arms a drag at once, in the row's coordinates
    // (inclusive edges).
    static bool isInGrip(juce::Point<int> rowPosition) noexcept;

    // Set before buildRow by layers that are rendered whatever their visibility.
    bool hidesVisibilityBox = false;
    LayerController* panel = nullptr;
    // Set by the panel while the row is dragged or the list is scrolled from
    // it: a release then selects nothing.
    bool dragged = false;

    static constexpr int subRowHeight = 26;

protected:
    // The images of the visibility box for a layer shown or hidden.
    void showVisibilityImages(const juce::Image& shown, const juce::Image& hidden, bool isShown);
    SxImageButton* makeVisibilityBox(const juce::String& bounds);
    void makeBackground(int height);
    void placeSubRowContainer();
    juce::Rectangle<int> subRowSlot(int listIndex, const SubLayerItem* subRow) const;

    juce::Component::SafePointer<juce::Component> sourceWizard;
    Layer* layer;
    EaseComponentAnimator animator;
    // The layer's staysAboveBase answer when the row was made.
    bool locked = false;
    juce::ImageComponent* background = nullptr;
    SxImageButton* visibilityBox = nullptr;
    LayerCenterItem* nameArea = nullptr;
    SxSliderBase* opacitySlider = nullptr;
    SxImageButton* sourceButton = nullptr;
    juce::ImageComponent* lockBadge = nullptr;
    SxComponent* subRowContainer = nullptr;
    // In the layer's sub-layer order, first at the bottom.
    juce::Array<SubLayerItem*> subRows;
    // Once the sub-rows have slid into place they fade in; last, so that it
    // stops before the rest goes.
    DeferredCall fadeInSubRows { [this] { fadeSubRowsIn(); } };

private:
    void buildSubRows();
    void fadeSubRowsIn();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LayerItem)
};
