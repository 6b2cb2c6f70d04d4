#pragma once

#include "core/SxGeometry.h"
#include "core/SxSegment.h"
#include "tools/SxCreaseToolCallback.h"
#include "tools/SxHandleTool.h"
#include "ui/kit/SxComponentCallbacks.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class SxCallOutBox;
class SxLayoutComponent;

// The canvas tool that draws paper creases and folds as straight lines over
// the image: a drag on empty canvas draws a line, its ends and its middle
// move it, and buttons above the selected line delete, clone and edit it.
// The editor is a call-out with the line's crease description. Lines and
// descriptions are the owner's (SxCreaseToolCallback); positions are image
// coordinates, the buttons and their squares view pixels.
class SxCreaseTool : public SxHandleTool, public SxControlChangedCallback, public juce::Slider::Listener
{
public:
    enum DragMode
    {
        dragReleased,
        dragFirstEnd,
        dragSecondEnd,
        dragWholeLine,
        dragDeleteButton,
        dragCloneButton,
        dragEditButton,
        dragNothingHit,
        dragOtherLineSelected
    };
    // Image pixels.
    static constexpr float newLineMinimumLength = 10.0f;
    static constexpr float moveReportThreshold = 5.0f;
    static constexpr float cloneOffset = 50.0f;
    // View pixels.
    static constexpr float buttonHitMargin = 3.0f;

    SxCreaseTool(const juce::String& componentName, const juce::Image& normalImage, const juce::Image& overImage,
                 const juce::Image& downImage, SxCreaseToolCallback* owner,
                 CanvasToolFrame& frame = RegisteredCanvasToolFrame::get());
    ~SxCreaseTool() override;

    //==========================================================================
    virtual void selectSegment(int index);
    virtual void notifyCreasesChanged();
    virtual void addSegment(const SxPoint& pt1, const SxPoint& pt2);
    virtual void deleteSegment(int index);
    virtual void openEditor(int index);
    virtual void updateEditorControls();
    virtual void buildEditorControls(int index);
    // The component (not owned) the controls are built into from now on.
    virtual void setEditorContent(SxLayoutComponent* content);

    //==========================================================================
    void setActive(bool shouldBeActive) override;
    void paintOver(juce::Graphics& g, const SxRect& imageArea) override;
    void documentMouseUp(const juce::MouseEvent& event) override;
    void documentMouseDrag(const juce::MouseEvent& event) override;

    void controlChanged(juce::Component* control) override;
    void sliderValueChanged(juce::Slider* slider) override;

    // The hit square of a button of the selected line (view space), grown by
    // buttonHitMargin; empty when the button is not shown.
    juce::Rectangle<float> getButtonHitRect(int buttonKind) const;

    //==========================================================================
    // Options.
    bool editButtonShown = true;
    bool simpleMode = false;
    // Paint the lines while the frame's preview render runs.
    bool paintWhileRendering = true;

    int getSelectedIndex() const noexcept { return selectedIndex; }
    bool isPaused() const noexcept { return paused; }
    int getDragMode() const noexcept { return dragMode; }
    SxCallOutBox* getCallOutBox() const noexcept { return callOutBox.get(); }
    SxLayoutComponent* getEditorContent() const noexcept { return editorContent.getComponent(); }
    const std::vector<juce::Component::SafePointer<juce::Component>>& getEditorControls() const noexcept
    {
        return editorControls;
    }

protected:
    void pressWithOnePointer(const juce::MouseEvent& event) override;
    void dragWithOnePointer(const juce::MouseEvent& event) override;
    void releaseWithOnePointer(const juce::MouseEvent& event) override;

private:
    bool isValidIndex(int index) const noexcept;
    bool hasCrease(int index) const noexcept;
    SxPoint imagePosition(const juce::MouseEvent& event) const;
    SxPoint selectedMidpointView() const;
    juce::Rectangle<float> buttonSquare(int buttonKind) const;
    bool buttonShown(int buttonKind) const;
    int hitTestSelected(const SxPoint& imagePoint, const SxPoint& viewPoint) const;
    juce::Rectangle<float> lineViewArea(const SxPoint& a, const SxPoint& b) const;
    void cloneSelected();
    void closeEditor();
    void removeControlsFromOwnerContent();
    // The editor's controls point into the crease list, whose elements a
    // change of the list may move: the editor closes first, and controls in
    // an owner's content are built again for the line then selected.
    bool closeEditorBeforeListChange();
    void rebuildOwnerControlsAfterListChange(bool ownerContentHadControls);
    void keepControl(juce::Component* control);
    void buildFullControls(SxLayoutComponent& layout, SxCreaseData& crease);
    void buildCompactControls(SxLayoutComponent& layout, SxCreaseData& crease);

    SxCreaseToolCallback* owner = nullptr;
    // The owner's lists; these stand in without an owner.
    std::vector<SxSegment> ownSegments;
    std::vector<SxCreaseData> ownCreases;
    std::vector<SxSegment>& segments;
    std::vector<SxCreaseData>& creases;

    int selectedIndex = -1;
    bool paused = false;
    int dragMode = dragNothingHit;
    bool dragging = false;
    SxPoint pressPoint, lastDragPoint;

    std::unique_ptr<SxCallOutBox> callOutBox;
    juce::Component::SafePointer<SxLayoutComponent> editorContent;
    bool ownsEditorContent = false;
    std::vector<juce::Component::SafePointer<juce::Component>> editorControls;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxCreaseTool)
};
