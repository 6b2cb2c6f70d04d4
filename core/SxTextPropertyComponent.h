#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The folder that dropped paths are made relative to; by default the root of
// the source tree the program was built from.
juce::File getTextPropertyDropFolder();
void setTextPropertyDropFolder(const juce::File& folder);

// A property row with an editable text whose label takes file drops: the first
// dropped file's path, relative to the drop folder, becomes the text and the
// label's editor opens on it.
class SxTextPropertyComponent : public juce::PropertyComponent, private juce::Value::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void textPropertyComponentChanged(SxTextPropertyComponent* component) = 0;
    };

    // The label inside the row; public so that drops can be delivered to it.
    class DropLabel : public juce::Label, public juce::FileDragAndDropTarget
    {
    public:
        DropLabel(SxTextPropertyComponent& owner, int maxNumChars, bool isMultiLine, bool isEditable);

        bool isInterestedInFileDrag(const juce::StringArray& files) override;
        void filesDropped(const juce::StringArray& files, int x, int y) override;

        void setInterestedInFileDrag(bool interested) noexcept { interestedInFileDrag = interested; }

    protected:
        juce::TextEditor* createEditorComponent() override;
        void textWasEdited() override;

    private:
        SxTextPropertyComponent& owner;
        int maxChars;
        bool multiLine;
        bool interestedInFileDrag = true;
    };

    SxTextPropertyComponent(const juce::Value& valueToControl, const juce::String& propertyName, int maxNumChars,
                            bool isMultiLine, bool isEditable = true);
    ~SxTextPropertyComponent() override;

    virtual void setText(const juce::String& newText);
    virtual juce::String getText() const;
    juce::Value& getValue() const noexcept { return value; }

    void refresh() override;

    DropLabel& getLabel() noexcept { return *label; }
    void setInterestedInFileDrag(bool interested) noexcept { label->setInterestedInFileDrag(interested); }

    void addListener(Listener* listener) { listeners.add(listener); }
    void removeListener(Listener* listener) { listeners.remove(listener); }

private:
    void textWasEdited();
    void valueChanged(juce::Value&) override;

    mutable juce::Value value;
    std::unique_ptr<DropLabel> label;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxTextPropertyComponent)
};
