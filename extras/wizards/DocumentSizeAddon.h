#pragma once

#include "core/SxGeometry.h"
#include "extras/wizards/DocumentSizeAddonCallback.h"
#include "ui/kit/SxComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class SxCallOutBox;
class SxLabel;

// The "Doc Size: W x H" indicator at the right-hand end of a host component
// (a title or tool bar). A release on the text opens a call-out with width
// and height fields; "Apply" hands the new size to the owner, who shows it
// with setDocumentSize when it takes it.
class DocumentSizeAddon : public juce::MouseListener, public juce::Button::Listener
{
public:
    static constexpr int maximumDigits = 4;
    static constexpr int rightMargin = 20;

    explicit DocumentSizeAddon(DocumentSizeAddonCallback* owner);
    ~DocumentSizeAddon() override;

    // Builds the indicator in the host, or rebuilds it there (moving it over
    // from an earlier host). A null host is ignored.
    void attach(juce::Component* host);
    // Stores the size and shows it when a host was given before.
    void setDocumentSize(SxPoint size);
    // Opens the call-out when the owner allows it and a frame is there.
    void showSizeCallOut();
    // Reports the fields' size and closes the call-out; a field below 1
    // reports nothing and takes the focus with its text selected.
    void applySize();

    // "Doc Size: " + width + " x " + height.
    static juce::String describeSize(SxPoint size);

    SxPoint getDocumentSize() const noexcept { return documentSize; }
    juce::Component* getContainer() const noexcept { return container.getComponent(); }
    SxLabel* getSizeLabel() const noexcept { return sizeLabel; }
    juce::Component* getPopOver() const noexcept { return popOver.get(); }
    juce::TextEditor* getWidthField() const noexcept { return widthField; }
    juce::TextEditor* getHeightField() const noexcept { return heightField; }
    juce::Button* getApplyButton() const noexcept { return applyButton; }
    SxCallOutBox* getCallOut() const noexcept { return callOut.get(); }
    bool isCallOutOpen() const noexcept;

    void mouseUp(const juce::MouseEvent& event) override;
    void buttonClicked(juce::Button* button) override;

private:
    juce::TextEditor* addSizeField(const juce::String& name, const juce::String& bounds, float value);
    void addCaption(const juce::String& text, const juce::String& bounds);
    void addDivider(const juce::String& bounds);
    // True when the field holds a size of at least 1; otherwise it takes the
    // focus with its text selected.
    bool checkField(juce::TextEditor& field, int value);

    DocumentSizeAddonCallback* callback;
    SxPoint documentSize;
    juce::Component::SafePointer<juce::Component> container;
    SxLabel* sizeLabel = nullptr;
    juce::Component::SafePointer<juce::Component> host;
    std::unique_ptr<SxComponent> popOver;
    juce::TextEditor* widthField = nullptr;
    juce::TextEditor* heightField = nullptr;
    juce::Button* applyButton = nullptr;
    std::unique_ptr<SxCallOutBox> callOut;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DocumentSizeAddon)
};
