#pragma once

#include "layers/SxFunItem.h"
#include "core/SxGeometry.h"
#include "ui/kit/SxColorPickerCallback.h"
#include "ui/kit/SxComponentCallbacks.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>

class SxBubbleLookAndFeel;
class SxColorPicker;
class SxComboBox;
class SxThreeImageButton;
class SegmentController;

// A speech bubble: a sticker whose picture (the inherited image, set by the
// owner) gets a text drawn into its textArea. The item keeps the text, a font
// of the installed ones, a colour and an alignment; its edit panel holds a
// text editor, the font list, a colour picker, a date button and a three-way
// alignment row.
//
// The font list belongs to the bubble; it is taken out of the panel before
// either goes.
class SxBubbleItem : public SxFunItem,
                     public juce::ComboBox::Listener,
                     public SxColorPickerCallback,
                     public juce::Button::Listener,
                     public SegmentControllerCallback,
                     public juce::TextEditor::Listener
{
public:
    SxBubbleItem();
    ~SxBubbleItem() override;

    // --- SxFunItem ---
    // Another bubble's text, font, colour, alignment, text area and rendered
    // picture come along too.
    void copyFrom(const SxFunItem& other) override;
    SxFunItem* createInstance() const override;
    SxPoint getEditPanelSize() const override;
    void fillEditPanel(juce::Component* content) override;
    SxPoint getDefaultSize() const override;
    void editorButtonClicked(juce::Button* button) override;
    void openEditor() override;
    // Reads the bubble's keys after the sticker's; renders nothing.
    void loadItemSettings(const SxPropertySet& set, const SxFunItemLoadOptions& options) override;
    void saveItemSettings(SxPropertySet& set) const override;
    juce::String getTypeName() const override;
    // The rendered picture once there is one, otherwise the picture.
    SxImageRgbaBytes* getDisplayImage() const override;

    // --- The bubble's own ---
    virtual void bubbleSpareHook();
    // Highlights the alignment's segment in the alignment row.
    virtual void showAlignmentSegment();
    // Draws the text into a copy of the picture and asks the frame to
    // re-render the item's box.
    virtual void renderText();
    virtual void closeEditor();

    // Brings the editor's widgets in line with the bubble's values.
    void syncEditorControls();

    // --- Listeners ---
    void comboBoxChanged(juce::ComboBox* box) override;
    void colourChanged(juce::Component* picker, uint32_t packedColour) override;
    void buttonClicked(juce::Button* button) override;
    void segmentChanged(int index, SegmentController* controller) override;
    void textEditorTextChanged(juce::TextEditor& editor) override;

    // The font at fontIndex, or the framework's default font outside the list.
    juce::Font getSelectedFont(float height) const;

    static constexpr float editorFontHeight = 40.0f;
    static constexpr float renderFontHeight = 225.0f;
    // The fit retry's smallest start height.
    static constexpr float smallestRenderFontHeight = 7.0f;
    static constexpr int maximumTextLines = 8;

    std::unique_ptr<SxBubbleLookAndFeel> look;
    // The picture with the text drawn in; null until the first render.
    SxImageRgbaBytes* renderedImage = nullptr;
    int fontIndex = 0;
    // 0 left, 1 centred, 2 right.
    int alignment = 1;
    // Packed (alpha in the low byte, then red, green, blue).
    uint32_t textColour = 0;
    juce::String text;
    // In pixels of the picture; set by the owner.
    SxRect textArea = SxRect::emptyStart;

    // The editor's widgets, children of the edit panel's content (the font
    // list excepted, see above); null before the panel is built.
    juce::TextEditor* textEditor = nullptr;
    std::unique_ptr<SxComboBox> fontCombo;
    SxColorPicker* colourPicker = nullptr;
    SxThreeImageButton* dateButton = nullptr;
    SegmentController* alignmentControl = nullptr;

    juce::Array<juce::Font> fonts;

    // Today, as the date button inserts it; replaceable for a fixed clock.
    std::function<juce::Time()> dateSource = [] { return juce::Time::getCurrentTime(); };
    // How many smaller start heights the last render tried before the text fitted.
    int lastFitRetries = 0;

private:
    void pickRandomFont();
    void applyEditorFont();
    void releaseRenderedImage();
    juce::Rectangle<float> getLayoutBox() const;
};

// Lays text out into box as the bubble draws it: the framework's fitted text
// (at most 8 lines, no horizontal squeeze) at a start height of 225 px,
// reduced by 5 % a step down to 7 px while the layout does not hold every
// character inside the box. Answers the layouts tried beyond the first.
int sxLayOutBubbleText(const juce::Font& font, const juce::String& text, juce::Rectangle<float> box,
                       juce::Justification justification, juce::GlyphArrangement& arrangement);

// The framework's version-2 look whose pop-up menu items are drawn each in
// the installed typeface named by the item's text (the default face when none
// is), held to row height / 1.3.
class SxBubbleLookAndFeel : public juce::LookAndFeel_V2
{
public:
    void drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                           bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                           const juce::String& shortcutKeyText, const juce::Drawable* icon,
                           const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;

    // The installed font named name, or the default font.
    static juce::Font fontForName(const juce::String& name);

private:
    juce::Font itemFont;
    bool drawingItem = false;
};
