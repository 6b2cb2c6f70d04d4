#pragma once

#include "tools/RegisteredToolStripFrame.h"
#include "ui/kit/SxComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class SxImageButton;
class SxTool;

// One tool registered with a tool bar: the tool (not owned), its option
// panel (owned: deleted with the record), its name and the three images of
// its button.
class SxToolLayoutComponent
{
public:
    SxToolLayoutComponent(SxTool* tool, juce::Component* optionPanel, const juce::String& name);
    virtual ~SxToolLayoutComponent();

    SxTool* tool = nullptr;
    juce::Component* optionPanel = nullptr;
    juce::String name;
    juce::Image normalImage, overImage, downImage;
    bool selected = false;

private:
    JUCE_DECLARE_NON_COPYABLE(SxToolLayoutComponent)
};

// A horizontal tool bar: one button per registered tool, a divider, and an
// area with the chosen tool's option panel; choosing a tool also makes it the
// canvas's current tool through the frame. The whole bar is centred. Records
// stay the registrant's: the bar never deletes them or their panels.
class SxToolLayoutController : public SxComponent, public juce::Button::Listener
{
public:
    // The frame is not owned and outlives the bar.
    explicit SxToolLayoutController(ToolStripFrame& frame = RegisteredToolStripFrame::get());
    ~SxToolLayoutController() override;

    virtual void addEntry(SxToolLayoutComponent* record);
    // The record is made from the tool's images and returned; the caller owns it.
    virtual SxToolLayoutComponent* addTool(const juce::String& name, juce::Component* optionPanel, SxTool* tool);
    virtual void toggleSelectedTool();
    virtual void selectEntry(SxToolLayoutComponent* record);
    virtual void buildToolBar();

    void buttonClicked(juce::Button* button) override;

    SxToolLayoutComponent* getSelectedRecord() const noexcept { return selectedRecord; }
    const juce::Array<SxToolLayoutComponent*>& getRecords() const noexcept { return records; }
    const juce::Array<SxImageButton*>& getButtons() const noexcept { return buttons; }
    SxComponent* getInsideComponent() const noexcept { return insideComponent; }
    SxComponent* getCurrentToolArea() const noexcept { return currentToolArea; }

    static constexpr int buttonGap = 5;
    static constexpr float normalOpacity = 0.9f;

private:
    void showNormalImages(SxToolLayoutComponent& record);
    void showActiveImages(SxToolLayoutComponent& record);
    SxImageButton* buttonFor(const SxToolLayoutComponent& record) const;
    // Takes every record's option panel out of the bar, so that deleting the
    // bar's components leaves the panels to their records.
    void releaseOptionPanels();
    void tellFrameCurrentTool(SxTool* tool);

    ToolStripFrame& frame;
    juce::Array<SxToolLayoutComponent*> records;
    juce::Array<SxImageButton*> buttons;
    SxToolLayoutComponent* selectedRecord = nullptr;
    SxComponent* insideComponent = nullptr;
    SxComponent* currentToolArea = nullptr;
};
