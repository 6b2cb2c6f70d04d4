#pragma once

#include "core/SxGeometry.h"
#include "tools/SxHandleTool.h"
#include "tools/SxLightToolCallback.h"
#include "ui/kit/SxComponentCallbacks.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class SxCallOutBox;
class SxColorChipSelectionSlider;
class SxImageButton;
class SxLabelSlider;
class SxLayoutComponent;
class SxLight;
class SxShading;

// The canvas tool that places the lights of a relief shading as light bulbs
// over the image: where a bulb stands gives its light's azimuth and
// elevation. Buttons beside the selected bulb delete, clone and edit it; the
// editor is a call-out with the light's and its shadow's strength, colour,
// height and softness, or the owner's own content. The lights belong to the
// shading, which neither the tool nor its owner hand over.
class SxLightTool : public SxHandleTool, public SxControlChangedCallback, public juce::Slider::Listener
{
public:
    enum DragMode
    {
        dragNothing,
        dragBulb,
        dragDeleteButton,
        dragCloneButton,
        dragEditButton
    };
    // A horizon light's bulb stands this many half-widths from the centre.
    static constexpr float horizonReach = 1.4142133f;
    // View pixels; a bulb is grabbed within pickRadiusAtZoomOne.
    static constexpr float releaseMoveThreshold = 5.0f;
    static constexpr int bulbWidth = 110;
    static constexpr int bulbHeight = 116;

    SxLightTool(const juce::String& componentName, const juce::Image& normalImage, const juce::Image& overImage,
                const juce::Image& downImage, SxLightToolCallback* owner, SxShading* shading,
                CanvasToolFrame& frame = RegisteredCanvasToolFrame::get());
    ~SxLightTool() override;

    //==========================================================================
    virtual void createResetButton(juce::Component* parent);
    virtual SxLight* getSelectedLight();
    virtual void duplicateSelectedLight();
    virtual void deleteSelectedLight();
    virtual void setShading(SxShading* newShading);
    virtual void openEditor(SxLight* light);
    virtual void buildEditorControls(SxLight* light);
    // The owner's component (not owned) takes the place of the call-out's content.
    virtual void setEditorContent(SxLayoutComponent* ownerContent);
    virtual void updateEditorControls();
    virtual juce::Rectangle<float> getButtonRect(const SxPoint& bulbPosition, int buttonKind);
    virtual bool showsButtons(const SxLight* light);
    virtual SxPoint getLightHandlePosition(const SxLight* light);
    virtual void setLightFromPoint(SxLight* light, const SxPoint& viewPoint);

    // Brings the first light's angles into the bulb's range by mapping its
    // bulb position back.
    void snapFirstLightToHandle();

    //==========================================================================
    void setActive(bool shouldBeActive) override;
    void paintOver(juce::Graphics& g, const SxRect& imageArea) override;
    void buttonClicked(juce::Button* button) override;

    void controlChanged(juce::Component* control) override;
    void sliderValueChanged(juce::Slider* slider) override;

    //==========================================================================
    // Options.
    bool editButtonShown = true;
    bool simpleMode = false;
    bool alternateBulbs = false;
    bool showLightStrengthSection = true;
    bool showShadowSection = true;
    bool showShadowSoftnessSection = true;
    // Draws the duplicates' offsets; the process-wide generator when null. Not owned.
    juce::Random* duplicateRandom = nullptr;

    bool isHidden() const noexcept { return hidden; }
    int getDragMode() const noexcept { return dragMode; }
    SxShading* getShading() const noexcept { return shading; }
    SxCallOutBox* getCallOutBox() const noexcept { return callOutBox.get(); }
    juce::Component* getEditorContent() const noexcept { return editorContent.getComponent(); }
    bool hasExternalContent() const noexcept { return externalContent; }
    const std::vector<juce::Component::SafePointer<juce::Component>>& getEditorControls() const noexcept
    {
        return editorControls;
    }
    SxImageButton* getResetButton() const noexcept { return resetLightButton.getComponent(); }

protected:
    void pressWithOnePointer(const juce::MouseEvent& event) override;
    void dragWithOnePointer(const juce::MouseEvent& event) override;
    void releaseWithOnePointer(const juce::MouseEvent& event) override;

private:
    struct BulbImages;

    int lightCount() const;
    SxLight* lightAt(int index) const;
    void selectOnly(SxLight* light);
    void removeLight(SxLight* light);
    SxRect imageViewRect() const;
    juce::Rectangle<float> bulbArea(const SxPoint& bulbPosition) const;
    SxPoint drawnBulbPosition(const SxLight* light);
    bool hitsButton(const SxPoint& bulbPosition, int buttonKind, const SxPoint& viewPoint);
    bool buttonShown(int buttonKind, const SxLight* light);
    // The first light whose bulb the view point grabs, or null.
    SxLight* lightGrabbedAt(const SxPoint& viewPoint);
    void grabBulb(const SxPoint& bulbPosition);
    void resetLights();
    void tellLightChanged();
    // Deletes the call-out and the tool's own content, takes the controls out
    // of an owner's content and forgets them.
    void closeEditor();
    void removeControlsFromOwnerContent();
    void buildOwnerContentControls(SxLayoutComponent& layout, SxLight& light);
    void keepControl(juce::Component* control);
    SxColorChipSelectionSlider* makeChipRow(const juce::String& name, const juce::String& caption, float* strength,
                                            uint32_t* colour, const juce::String& sliderTip,
                                            const juce::String& chipTip);
    SxLabelSlider* makeSliderRow(const juce::String& name, const juce::String& caption, float* value,
                                 double maximum, const juce::String& tip);
    SxColorChipSelectionSlider* makeLightRow(SxLight& light);
    SxColorChipSelectionSlider* makeShadowStrengthRow(SxLight& light);
    SxLabelSlider* makeShadowHeightRow(SxLight& light);
    SxLabelSlider* makeShadowSoftnessRow(SxLight& light);

    SxShading* shading = nullptr;
    SxLightToolCallback* owner = nullptr;
    bool hidden = false;
    bool externalContent = false;
    int dragMode = dragNothing;
    SxLight* pressedLight = nullptr;
    // The light the editor's controls are bound to.
    SxLight* editorLight = nullptr;
    SxPoint pressPoint, dragPoint, grabOffset;
    std::unique_ptr<SxCallOutBox> callOutBox;
    juce::Component::SafePointer<juce::Component> editorContent;
    std::vector<juce::Component::SafePointer<juce::Component>> editorControls;
    juce::Component::SafePointer<SxImageButton> resetLightButton;
    std::unique_ptr<BulbImages> images;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxLightTool)
};
