/*
 * Implements a bubble sticker whose text is drawn over its artwork and cached as renderedImage.
 * The editor's controls report changes to callbacks that update the text, font, colour or
 * alignment fields and then call renderText, which lays out the text, replaces the cached picture
 * and asks the registered layer frame to redraw the item's area. In the other direction,
 * syncEditorControls carries the colour, font and text fields back to whichever controls exist.
 * The font list and the look belong to the item and are reused each time the panel is filled,
 * while the other controls are made anew.
 */
#include "layers/SxBubbleItem.h"

#include "core/SxImageBridges.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxPropertySet.h"
#include "core/SxRandom.h"
#include "layers/FunStuffArt.h"
#include "layers/LayerFrame.h"
#include "ui/kit/SegmentController.h"
#include "ui/kit/SxColorPicker.h"
#include "ui/kit/SxComboBox.h"
#include "ui/kit/SxComboBoxLookAndFeel.h"
#include "ui/kit/SxImageComponent.h"
#include "ui/kit/SxInterfaceArt.h"
#include "ui/kit/SxPanelComponent.h"
#include "ui/kit/SxPackedColour.h"
#include "ui/kit/SxPopupMenuItemPainter.h"
#include "ui/kit/SxThreeImageButton.h"

#include <cmath>

namespace sxBubbleItemDetail
{
    const char* const greetings[] = { "Aha!", "Yes!", "Huh?", "Hey", "Hi", "Whats Up?", "Cool Beans", "Sup?" };
    constexpr int greetingCount = (int) (sizeof(greetings) / sizeof(greetings[0]));
    constexpr float defaultBubbleHeight = 200.0f;
    constexpr float fitStep = 0.95f;
    const juce::Colour labelColour(250, 250, 250);
    const juce::Colour placeholderColour(105, 105, 105);

    // Adding a child does not hand over ownership in JUCE, so the label has to be deleted when the
    // content is torn down.
    juce::Label* addEditorLabel(juce::Component& content, const juce::String& name, const juce::String& caption,
                                juce::Rectangle<int> bounds)
    {
        auto* label = new juce::Label(name, caption);
        label->setFont(juce::Font(12.0f));
        label->setColour(juce::Label::textColourId, labelColour);
        label->setJustificationType(juce::Justification::centredLeft);
        label->setBounds(bounds);
        content.addAndMakeVisible(label);
        return label;
    }

    // An image that lets clicks through to the control under it.
    SxImageComponent* addStretchedImage(juce::Component& parent, const juce::String& artName, int width, int height)
    {
        auto* picture = new SxImageComponent({});
        picture->setImage(sxGetInterfaceArt(artName), juce::RectanglePlacement::stretchToFit);
        picture->setInterceptsMouseClicks(false, false);
        picture->setSize(width, height);
        parent.addAndMakeVisible(picture);
        return picture;
    }

    // Spaces and line breaks are left out because wrapping may drop them from the layout; the
    // count can then be compared with that of the glyphs.
    int countInk(const juce::String& text)
    {
        int count = 0;
        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
            if (! juce::CharacterFunctions::isWhitespace(*p))
                ++count;
        return count;
    }

    int countInk(juce::GlyphArrangement& arrangement)
    {
        int count = 0;
        for (int i = 0; i < arrangement.getNumGlyphs(); ++i)
            if (! arrangement.getGlyph(i).isWhitespace())
                ++count;
        return count;
    }

    // The fitted layout at one start height, and whether it holds every
    // character of the text (no ellipsis) inside the box.
    bool layOutAt(const juce::Font& font, float height, const juce::String& text, juce::Rectangle<float> box,
                  juce::Justification justification, juce::GlyphArrangement& arrangement)
    {
        // The same arrangement serves every attempt and addFittedText appends to it, so earlier
        // glyphs must go first.
        arrangement.clear();
        // The minimum horizontal scale of 1 keeps the glyphs from being squeezed; a tight text has
        // to fit by its height and line breaks.
        arrangement.addFittedText(font.withHeight(height), text, box.getX(), box.getY(), box.getWidth(),
                                  box.getHeight(), justification, SxBubbleItem::maximumTextLines, 1.0f);
        const auto bounds = arrangement.getBoundingBox(0, -1, true);
        // Half a pixel of slack: glyphs reaching 0.3 beyond an edge still count as inside.
        const auto allowed = box.expanded(0.5f);
        // With no glyphs there is nothing to bound, so an empty text fits at the first height
        // tried.
        return countInk(arrangement) == countInk(text)
               && (arrangement.getNumGlyphs() == 0 || allowed.contains(bounds));
    }
}

using namespace sxBubbleItemDetail;

// Leaves in the arrangement the layout at the largest start height that fits, or at the smallest
// one when none does. The result is the number of layouts made after the first, so 0 means that
// the full height fitted.
int sxLayOutBubbleText(const juce::Font& font, const juce::String& text, juce::Rectangle<float> box,
                       juce::Justification justification, juce::GlyphArrangement& arrangement)
{
    // The start heights step down by 5 % to the smallest; the first that fits
    // is found by halving, as a smaller start height never fits worse.
    int steps = 0;
    // Counts how many reductions stay at or above the smallest height. With heights of 100 and 90,
    // for illustration, 95 and 90.25 pass and 85.74 does not, which gives 2 steps.
    for (float h = SxBubbleItem::renderFontHeight; h * fitStep >= SxBubbleItem::smallestRenderFontHeight; h *= fitStep)
        ++steps;
    const auto heightAt = [](int step) { return SxBubbleItem::renderFontHeight * std::pow(fitStep, (float) step); };

    if (layOutAt(font, heightAt(0), text, box, justification, arrangement))
        return 0;

    int layouts = 1;
    // Step 0 has already failed, so the search starts at 1. As found begins at the last step, the
    // smallest height is taken when nothing fits; with no steps at all the loop is skipped and
    // step 0 is laid out again.
    int low = 1, high = steps, found = steps;
    while (low <= high)
    {
        // With 8 steps and step 3 the first to fit, the probes are 4 (fits), 2 (does not) and 3
        // (fits). With the first and the final layout that makes 5, and 4 is returned.
        const int middle = (low + high) / 2;
        ++layouts;
        if (layOutAt(font, heightAt(middle), text, box, justification, arrangement))
        {
            found = middle;
            high = middle - 1;
        }
        else
        {
            low = middle + 1;
        }
    }
    ++layouts;
    // The last probe may have been at another step, so the chosen one is laid out again to leave
    // its glyphs in the arrangement.
    layOutAt(font, heightAt(found), text, box, justification, arrangement);
    return layouts - 1;
}

SxBubbleItem::SxBubbleItem()
{
    textColour = sxPackColour(255, 0, 0, 0);
    fonts = sxGetInstalledFonts();
    pickRandomFont();

    fontCombo = std::make_unique<SxComboBox>("textFontComboBox", -1, true);
    // Ids are the font index plus 1, because a combo box uses id 0 for no selection;
    // comboBoxChanged takes the 1 off again.
    for (int i = 0; i < fonts.size(); ++i)
        fontCombo->addItem(fonts.getReference(i).getTypefaceName(), i + 1);
    fontCombo->setSelectedId(fontIndex + 1, juce::dontSendNotification);

    // A draw of 0.3 gives 2.4 and so index 2, "Huh?". The limit would hold a draw of exactly 1 to
    // the last greeting.
    text = greetings[juce::jlimit(0, greetingCount - 1, (int) (systemRandomFloat() * (float) greetingCount))];
}

SxBubbleItem::~SxBubbleItem()
{
    // The font list is the bubble's own: out of the panel before the sticker
    // deletes the panel, and before the look it may use goes.
    fontCombo->removeListener(this);
    if (auto* parent = fontCombo->getParentComponent())
        parent->removeChildComponent(fontCombo.get());
    if (textEditor != nullptr)
    {
        // The look belongs to this item, so the editor has to let go of it while both still exist.
        textEditor->removeListener(this);
        textEditor->setLookAndFeel(nullptr);
    }
    // The panel's controls are still alive at this point; with their callbacks cleared they cannot
    // call into an item that is being destroyed.
    if (colourPicker != nullptr)
        colourPicker->callback = nullptr;
    if (dateButton != nullptr)
        dateButton->removeListener(this);
    if (alignmentControl != nullptr)
        alignmentControl->callback = nullptr;
    releaseRenderedImage();
}

void SxBubbleItem::copyFrom(const SxFunItem& other)
{
    SxFunItem::copyFrom(other);

    // An item of another kind hands over just what the base class copies; the bubble's own text,
    // font and colour then stay as they are.
    if (const auto* bubble = dynamic_cast<const SxBubbleItem*>(&other))
    {
        alignment = bubble->alignment;
        textArea = bubble->textArea;
        text = bubble->text;
        fontIndex = bubble->fontIndex;
        textColour = bubble->textColour;
        releaseRenderedImage();
        // Cloned and not shared, so each bubble releases its own picture.
        if (bubble->renderedImage != nullptr)
            renderedImage = bubble->renderedImage->clone();
    }
    syncEditorControls();
}

SxFunItem* SxBubbleItem::createInstance() const
{
    return new SxBubbleItem();
}

SxPoint SxBubbleItem::getEditPanelSize() const
{
    return { 340.0f, 330.0f, 1.0f };
}

void SxBubbleItem::fillEditPanel(juce::Component* content)
{
    if (content == nullptr)
        return;

    // Filling again replaces the editor, so the previous one first gives up its listener and its
    // look.
    if (textEditor != nullptr)
    {
        textEditor->removeListener(this);
        textEditor->setLookAndFeel(nullptr);
    }

    textEditor = new juce::TextEditor("SxBubbleItemTextEditor");
    textEditor->setBounds(8, 10, 304, 176);
    textEditor->setTextToShowWhenEmpty("Bubble Text....", placeholderColour);
    textEditor->setMultiLine(true, true);
    textEditor->setReturnKeyStartsNewLine(true);
    content->addAndMakeVisible(textEditor);
    // The listener goes on before the text is set, and setText notifies by default, so filling in
    // a text also leads to textEditorTextChanged.
    textEditor->addListener(this);
    textEditor->setText(text);

    addStretchedImage(*content, "ui_butn-bar", 320, 44)->setTopLeftPosition(0, 194);
    addEditorLabel(*content, "textFontLabel", "Text Font : ", { 5, 245, 72, 17 });

    // Made at the first fill and kept, so that editors of later fills use the same look.
    if (look == nullptr)
        look = std::make_unique<SxBubbleLookAndFeel>();
    // Its menus show font names in their own faces; the editor's is the one
    // menu of the panel.
    textEditor->setLookAndFeel(look.get());

    fontCombo->setBounds(74, 240, 240, 26);
    // The font list outlives the panel's content and comes through here at each fill; taking the
    // listener off first keeps it registered once.
    fontCombo->removeListener(this);
    fontCombo->addListener(this);
    content->addAndMakeVisible(fontCombo.get());

    addEditorLabel(*content, "SxLabelColorPickerLabel", "Text Color : ", { 5, 205, 80, 17 });

    colourPicker = new SxColorPicker("SxBubbleItemColorPicker", juce::Colours::white, juce::Colours::white, false, false);
    colourPicker->setBounds(74, 201, 26, 25);
    colourPicker->callback = this;
    content->addAndMakeVisible(colourPicker);

    dateButton = new SxThreeImageButton("SxBubbleItemDateButton", {}, false);
    dateButton->setBounds(134, 201, 59, 25);
    dateButton->addListener(this);
    content->addAndMakeVisible(dateButton);
    addStretchedImage(*dateButton, FunStuffArt::getName(FunStuffArt::calendarButton), 25, 20)
        ->setCentreRelative(0.5f, 0.5f);

    alignmentControl = new SegmentController(true);
    alignmentControl->setName("componentSegController");
    alignmentControl->setBounds(223, 200, 95, 27);
    alignmentControl->callback = this;
    content->addAndMakeVisible(alignmentControl);
    alignmentControl->addSegments(" ", 3);
    alignmentControl->buildButtons();
    const struct
    {
        int art;
        float x;
    } segmentIcons[] = { { FunStuffArt::alignLeft, 0.16f }, { FunStuffArt::alignCenter, 0.48f },
                         { FunStuffArt::alignRight, 0.82f } };
    // The positions are fractions of the control's size, so its bounds must be set before this:
    // 0.16 of 95 pixels puts the first icon's centre at about 15.
    for (const auto& icon : segmentIcons)
        addStretchedImage(*alignmentControl, FunStuffArt::getName(icon.art), 16, 16)->setCentreRelative(icon.x, 0.52f);

    // Comes last, as it fills only controls that already exist. The alignment is not part of it;
    // openEditor shows that.
    syncEditorControls();
}

SxPoint SxBubbleItem::getDefaultSize() const
{
    const float height = defaultBubbleHeight * getDocumentImageScale();
    // Without usable artwork the size is a square, which also avoids dividing by a zero height. At
    // image scale 1, artwork of 300 by 150 gives 400 by 200.
    if (image == nullptr || image->height <= 0)
        return { height, height };
    return { height * (float) image->width / (float) image->height, height };
}

void SxBubbleItem::editorButtonClicked(juce::Button* button)
{
    if (button == nullptr)
        return;

    if (button == dateButton && textEditor != nullptr)
    {
        const auto today = dateSource();
        // juce::Time counts months from 0, hence the 1 added: 5 March 2024 is inserted as
        // "3-5-2024". The insertion reaches the bubble through the editor's own change
        // notification.
        textEditor->insertTextAtCaret(
            juce::String::formatted("%d-%d-%d", today.getMonth() + 1, today.getDayOfMonth(), today.getYear()));
    }
    else if (button->getName() == "sxChalkboardFunCloseButton")
    {
        closeEditor();
    }
}

void SxBubbleItem::openEditor()
{
    if (! flags.hasEditPanel || editPanel == nullptr)
        return;

    // The segment is set here because syncEditorControls leaves the alignment control alone.
    showAlignmentSegment();
    // An existing picture is kept, since the callbacks that change the text's look render it
    // themselves.
    if (renderedImage == nullptr)
        renderText();
    showEditPanelInCallOut();
}

void SxBubbleItem::loadItemSettings(const SxPropertySet& set, const SxFunItemLoadOptions& options)
{
    SxFunItem::loadItemSettings(set, options);

    const int storedFont = readStoredInt(set, "currentSelectedFont", 0);
    // An index beyond the installed fonts is kept as stored; getSelectedFont then answers a
    // default font and the font list shows no selection.
    fontIndex = fonts.isEmpty() ? 0 : storedFont;
    // A value outside 0 to 2 selects no segment and draws as left-aligned.
    alignment = readStoredInt(set, "alignmentMode", 0);
    // Data without the key leaves the current text, such as the greeting picked by the
    // constructor.
    if (set.containsKey("text"))
        text = set.getValue("text");

    // Limited before the cast, so a stored 300 becomes 255 and does not wrap to 44. A missing
    // channel reads as 0.
    const auto channel = [&set](const juce::String& key)
    { return (juce::uint8) juce::jlimit(0, 255, readStoredInt(set, key, 0)); };
    textColour = sxPackColour(channel("textColorAlpha"), channel("textColorRed"), channel("textColorGreen"),
                              channel("textColorBlue"));

    syncEditorControls();
    refreshControls();
}

void SxBubbleItem::saveItemSettings(SxPropertySet& set) const
{
    SxFunItem::saveItemSettings(set);

    // The colour is split into its four channels under the keys that loadItemSettings reads; a key
    // changed in one place must change in the other.
    const auto colour = sxUnpackColour(textColour);
    set.setInt("currentSelectedFont", fontIndex);
    set.setInt("alignmentMode", alignment);
    set.setString("text", text);
    set.setInt("textColorRed", colour.getRed());
    set.setInt("textColorGreen", colour.getGreen());
    set.setInt("textColorBlue", colour.getBlue());
    set.setInt("textColorAlpha", colour.getAlpha());
}

juce::String SxBubbleItem::getTypeName() const
{
    return "BubbleItem";
}

SxImageRgbaBytes* SxBubbleItem::getDisplayImage() const
{
    // The plain artwork stands in until a text has been rendered, and again whenever renderText
    // gives up early.
    return renderedImage != nullptr ? renderedImage : image;
}

void SxBubbleItem::bubbleSpareHook() {}

void SxBubbleItem::showAlignmentSegment()
{
    if (alignmentControl != nullptr && juce::isPositiveAndBelow(alignment, 3))
        alignmentControl->setSelectedSegment(alignment);
}

void SxBubbleItem::renderText()
{
    // Dropped before the checks, so an early return cannot leave a picture of an older text
    // behind.
    releaseRenderedImage();
    if (image == nullptr || ! image->isValid())
        return;

    // An area that is not finite or is turned inside out cannot hold text. The bubble still gets a
    // picture, a plain copy, so openEditor finds one and does not render again.
    if (! textArea.isFinite() || textArea.right < textArea.left || textArea.bottom < textArea.top)
    {
        renderedImage = image->clone();
    }
    else
    {
        auto drawn = toJuceImage(*image);
        if (drawn.isNull())
            return;
        {
            // The inner block ends the Graphics before the image is read, so that all drawing has
            // reached its pixels.
            juce::Graphics g(drawn);
            // The text is drawn opaque whatever alpha textColour holds; that alpha is still saved
            // and loaded.
            g.setColour(sxUnpackColour(textColour).withAlpha((juce::uint8) 255));

            // Left alignment is the starting value, so 0 and any unknown mode end up here.
            auto justification = juce::Justification::topLeft;
            if (alignment == 1)
                justification = juce::Justification::centredTop;
            else if (alignment == 2)
                justification = juce::Justification::topRight;

            juce::GlyphArrangement arrangement;
            lastFitRetries = sxLayOutBubbleText(getSelectedFont(renderFontHeight), text, getLayoutBox(), justification,
                                                arrangement);
            arrangement.draw(g);
        }
        renderedImage = new SxImageRgbaBytes(drawn);
    }

    updateCorners();
    // Without a registered frame the picture is still built and just the redraw is left out.
    if (auto* frame = getRegisteredLayerFrame())
        frame->renderRegion(getBoundingRect(), false);
}

void SxBubbleItem::closeEditor()
{
    refreshControls();
    syncEditorControls();
    deleteCallOutBox();
    editMenuClosed();
    // The panel is taken out of its parent but stays in editPanel, so openEditor can show it
    // again.
    if (editPanel != nullptr)
        if (auto* parent = editPanel->getParentComponent())
            parent->removeChildComponent(editPanel.get());
}

void SxBubbleItem::syncEditorControls()
{
    if (colourPicker != nullptr)
    {
        colourPicker->setCurrentColour(textColour);
        colourPicker->repaint();
    }
    if (fontCombo != nullptr)
    {
        if (juce::isPositiveAndBelow(fontIndex, fonts.size()))
            fontCombo->setSelectedId(fontIndex + 1, juce::dontSendNotification);
        else
            fontCombo->setSelectedId(0, juce::dontSendNotification);
    }
    if (textEditor != nullptr)
    {
        // Sent without notification: textEditorTextChanged calls this method, and a notification
        // here would set off another round.
        textEditor->setText(text, false);
        applyEditorFont();
    }
}

void SxBubbleItem::comboBoxChanged(juce::ComboBox* box)
{
    if (box == nullptr || box != fontCombo.get())
        return;

    // No selection is id 0 and gives -1, for which getSelectedFont falls back to a default font.
    fontIndex = box->getSelectedId() - 1;
    applyEditorFont();
    renderText();
}

void SxBubbleItem::colourChanged(juce::Component* picker, uint32_t packedColour)
{
    juce::ignoreUnused(picker);
    // An unchanged colour ends here, which also stops any echo from syncEditorControls setting the
    // picker.
    if (packedColour == textColour)
        return;

    textColour = packedColour;
    syncEditorControls();
    renderText();
}

void SxBubbleItem::buttonClicked(juce::Button* button)
{
    editorButtonClicked(button);
}

void SxBubbleItem::segmentChanged(int index, SegmentController* controller)
{
    // Another controller leaves the alignment as it is, though the text is still rendered again.
    if (controller != nullptr && controller == alignmentControl)
        alignment = index;
    renderText();
}

void SxBubbleItem::textEditorTextChanged(juce::TextEditor& editor)
{
    if (&editor != textEditor)
        return;

    text = editor.getText().removeCharacters("\r\n");
    renderText();
    refreshControls();
    syncEditorControls();
}

juce::Font SxBubbleItem::getSelectedFont(float height) const
{
    if (juce::isPositiveAndBelow(fontIndex, fonts.size()))
        return fonts.getReference(fontIndex).withHeight(height);
    return juce::Font(height);
}

void SxBubbleItem::pickRandomFont()
{
    const int n = fonts.size();
    fontIndex = n > 0 ? juce::jlimit(0, n - 1, (int) (systemRandomFloat() * (float) (n - 1))) : 0;
}

void SxBubbleItem::applyEditorFont()
{
    if (textEditor == nullptr)
        return;
    const auto font = getSelectedFont(editorFontHeight);
    // In JUCE setFont affects text entered from now on, while the call after it changes what is
    // already there; both are needed for a uniform editor.
    textEditor->setFont(font);
    textEditor->applyFontToAllText(font);
}

void SxBubbleItem::releaseRenderedImage()
{
    if (renderedImage != nullptr)
        renderedImage->release();
    // Cleared so that a second call finds nothing to release and getDisplayImage falls back to the
    // artwork.
    renderedImage = nullptr;
}

juce::Rectangle<float> SxBubbleItem::getLayoutBox() const
{
    // Held to a range the integer sizes can take.
    const float w = (float) (int) juce::jlimit(0.0f, 1.0e6f, textArea.right - textArea.left + 1.0f);
    const float h = (float) (int) juce::jlimit(0.0f, 1.0e6f, textArea.bottom - textArea.top + 1.0f);
    // The area's edges are inclusive, hence the 1 added above, and a margin of 5 % is left on each
    // side. Edges at 10 and 109 give a width of 100, so the box starts at 15 and is 90 wide.
    return { textArea.left + 0.05f * w, textArea.top + 0.05f * h, 0.9f * w, 0.9f * h };
}

juce::Font SxBubbleLookAndFeel::fontForName(const juce::String& name)
{
    // The menu item's text is taken as a typeface name and must match exactly; a text that names
    // no installed font gets the default one.
    for (const auto& installed : sxGetInstalledFonts())
        if (installed.getTypefaceName() == name)
            return installed;
    return {};
}

void SxBubbleLookAndFeel::drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                            bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                            const juce::String& text, const juce::String& shortcutKeyText,
                                            const juce::Drawable* icon, const juce::Colour* textColour)
{
    // The shared painter takes its font from getPopupMenuFont, which answers
    // the item's own face while it draws.
    itemFont = fontForName(text);
    // Set just for the duration of the painter's call, so that at other times getPopupMenuFont
    // answers the standard menu font.
    drawingItem = true;
    sxDrawPopupMenuItem(*this, g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu, text,
                        shortcutKeyText, icon, textColour, SxPopupMenuItemStyle {});
    drawingItem = false;
}

juce::Font SxBubbleLookAndFeel::getPopupMenuFont()
{
    return drawingItem ? itemFont : juce::LookAndFeel_V2::getPopupMenuFont();
}
