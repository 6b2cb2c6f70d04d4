/*
 * Builds a row of tool buttons with a panel area beside it, and ties the chosen record to its
 * button images and the frame's current tool. Records are added first, then buildToolBar creates
 * the components. Button i stands for record i, and its name carries that number back to
 * buttonClicked, which selects or toggles the record. Once built, the bar reads the records even
 * in its destructor, so they must outlive it.
 */
#include "tools/SxToolLayoutController.h"

#include "ui/kit/SxTool.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxImageButton.h"
#include "ui/kit/SxImageComponent.h"
#include "ui/kit/SxInterfaceArt.h"

#include <algorithm>

SxToolLayoutComponent::SxToolLayoutComponent(SxTool* toolToShow, juce::Component* panel, const juce::String& toolName)
    : tool(toolToShow), optionPanel(panel), name(toolName)
{
    if (tool != nullptr)
    {
        normalImage = tool->getNormalImage();
        overImage = tool->getOverImage();
        downImage = tool->getDownImage();
    }
}

SxToolLayoutComponent::~SxToolLayoutComponent()
{
    delete optionPanel;
}

SxToolLayoutController::SxToolLayoutController(ToolStripFrame& barFrame) : frame(barFrame) {}

SxToolLayoutController::~SxToolLayoutController()
{
    releaseOptionPanels();
}

void SxToolLayoutController::addEntry(SxToolLayoutComponent* record)
{
    if (record != nullptr)
        records.add(record);
}

SxToolLayoutComponent* SxToolLayoutController::addTool(const juce::String& name, juce::Component* optionPanel,
                                                       SxTool* tool)
{
    auto* record = new SxToolLayoutComponent(tool, optionPanel, name);
    addEntry(record);
    return record;
}

void SxToolLayoutController::releaseOptionPanels()
{
    if (insideComponent == nullptr)
        return;
    // isParentOf looks at every depth, so it finds the panel inside currentToolArea; a panel that
    // has since been moved to another parent is left alone.
    for (auto* record : records)
        if (record->optionPanel != nullptr && insideComponent->isParentOf(record->optionPanel))
            record->optionPanel->getParentComponent()->removeChildComponent(record->optionPanel);
}

void SxToolLayoutController::buildToolBar()
{
    releaseOptionPanels();
    delete insideComponent;
    insideComponent = nullptr;
    currentToolArea = nullptr;
    buttons.clear();
    // With the area pointer cleared above, selectEntry only marks the first record and returns
    // before telling the frame. Its button is drawn as active, but the tool waits for a click.
    if (selectedRecord == nullptr && !records.isEmpty())
        selectEntry(records.getFirst());

    insideComponent = new SxComponent("insideComponent");
    addAndMakeVisible(insideComponent);
    auto* toolRow = new SxComponent("mainToolsComponent");
    toolRow->setSize(1000, 50);
    insideComponent->addAndMakeVisible(toolRow);

    int x = 0, widestPanel = 0;
    for (int i = 0; i < records.size(); ++i)
    {
        auto& record = *records.getUnchecked(i);
        auto* button = new SxImageButton(juce::String(i));
        toolRow->addAndMakeVisible(button);
        // Buttons are half the image size: a 48 x 48 image gives a 24 x 24 button.
        button->setBounds(x, 0, record.normalImage.getWidth() / 2, record.normalImage.getHeight() / 2);
        if (record.tool != nullptr)
            button->setTooltip(record.tool->getTooltip());
        // Must precede the image calls, because buttonFor finds the button by its place in this
        // array.
        buttons.add(button);
        if (&record == selectedRecord)
            showActiveImages(record);
        else
            showNormalImages(record);
        button->addListener(this);
        x += button->getWidth() + buttonGap;
        if (record.optionPanel != nullptr)
            widestPanel = juce::jmax(widestPanel, record.optionPanel->getWidth());
    }

    // x includes a gap after the last button: two 24-pixel buttons give 24 + 5 + 24 + 5 = 58.
    toolRow->setBounds(0, 0, x, getHeight());
    auto* divider = new SxImageComponent("toolDivider");
    divider->setImage(sxGetInterfaceArt("tool_divider-line"), juce::RectanglePlacement::stretchToFit);
    divider->setInterceptsMouseClicks(false, false);
    insideComponent->addAndMakeVisible(divider);
    divider->setBounds(toolRow->getWidth() + 5, 4, 2, 19);

    currentToolArea = new SxComponent("currentToolComponent");
    insideComponent->addAndMakeVisible(currentToolArea);
    // A row of 58 and a widest panel of 200 put the area at 73, 200 wide. Sizing by the widest
    // panel lets tools change without a new layout.
    setBoundsFromExpression(currentToolArea, juce::String::formatted("%d, 0, left + %d, top + parent.height",
                                                                     toolRow->getWidth() + 15, widestPanel));
    if (selectedRecord != nullptr && selectedRecord->optionPanel != nullptr)
    {
        currentToolArea->addAndMakeVisible(selectedRecord->optionPanel);
        selectedRecord->optionPanel->setTopLeftPosition(0, 0);
    }
    // The left edge is the parent's middle less half the panel width and half the row: with the
    // same numbers in a parent 1000 wide, 500 - (100 + 29) = 371.
    setBoundsFromExpression(insideComponent,
                            juce::String::formatted("(parent.width / 2) - %d, 0, left + %d, top + parent.height",
                                                    widestPanel / 2 + toolRow->getWidth() / 2,
                                                    widestPanel + toolRow->getWidth() + 15));
}

SxImageButton* SxToolLayoutController::buttonFor(const SxToolLayoutComponent& record) const
{
    // juce::Array returns null for an index out of range, so a record added since the last build,
    // or never added (index -1), has no button and callers skip it.
    return buttons[records.indexOf(const_cast<SxToolLayoutComponent*>(&record))];
}

void SxToolLayoutController::showNormalImages(SxToolLayoutComponent& record)
{
    if (auto* button = buttonFor(record))
        button->setImages(false, true, true, record.normalImage, normalOpacity, {}, record.overImage, 1.0f, {},
                          record.downImage, 1.0f, {});
}

void SxToolLayoutController::showActiveImages(SxToolLayoutComponent& record)
{
    // Normal and down images are swapped, so the active button looks pressed at rest and released
    // while held down.
    if (auto* button = buttonFor(record))
        button->setImages(false, true, true, record.downImage, normalOpacity, {}, record.overImage, 1.0f, {},
                          record.normalImage, 1.0f, {});
}

void SxToolLayoutController::tellFrameCurrentTool(SxTool* tool)
{
    frame.setCurrentTool(tool);
}

void SxToolLayoutController::selectEntry(SxToolLayoutComponent* record)
{
    // Choosing the selected record again does nothing here; switching it off is left to
    // toggleSelectedTool.
    if (record == nullptr || record == selectedRecord)
        return;
    if (selectedRecord != nullptr)
    {
        showNormalImages(*selectedRecord);
        selectedRecord->selected = false;
    }
    selectedRecord = record;
    record->selected = true;
    if (currentToolArea == nullptr)
        return;
    currentToolArea->removeAllChildren();
    if (record->optionPanel != nullptr)
    {
        currentToolArea->addAndMakeVisible(record->optionPanel);
        record->optionPanel->setTopLeftPosition(0, 0);
    }
    tellFrameCurrentTool(record->tool);
    showActiveImages(*record);
    // toggleSelectedTool may have hidden the area when it switched the previous tool off.
    currentToolArea->setVisible(true);
}

void SxToolLayoutController::toggleSelectedTool()
{
    if (selectedRecord == nullptr)
        return;
    // Asks the tool, not the record's flag, because the record stays selected while its tool is
    // off. If the frame has moved to another tool meanwhile, the click turns this one back on. A
    // record without a tool passes null to the frame.
    if (selectedRecord->tool != nullptr && selectedRecord->tool->isActive())
    {
        showNormalImages(*selectedRecord);
        tellFrameCurrentTool(nullptr);
        if (currentToolArea != nullptr)
            currentToolArea->setVisible(false);
    }
    else
    {
        showActiveImages(*selectedRecord);
        tellFrameCurrentTool(selectedRecord->tool);
        if (currentToolArea != nullptr)
            currentToolArea->setVisible(true);
    }
}

void SxToolLayoutController::buttonClicked(juce::Button* button)
{
    // Only a button of the current build counts; its name, say "2", then picks records[2].
    const bool isToolButton = std::any_of(buttons.begin(), buttons.end(),
                                          [button](SxImageButton* b) { return b == button; });
    const auto name = button != nullptr ? button->getName() : juce::String();
    if (!isToolButton || name.isEmpty() || !name.containsOnly("0123456789"))
        return;
    auto* record = records[name.getIntValue()];
    if (record == nullptr)
        return;
    if (record == selectedRecord)
        toggleSelectedTool();
    else
        selectEntry(record);
}
