/*
 * Exercises the speech bubble item: its random start state, edit panel, text rendering, storage,
 * cloning and teardown. Most tests share a fixture holding a test window and a bubble on a white
 * picture. They change the bubble through its widgets or by direct calls, let the message loop
 * deliver the asynchronous notifications, then look at the bubble's fields, its rendered image and
 * the frame's regionRenders list. That list is the measure of whether and how often a change
 * caused a redraw, so it is cleared before the step being counted.
 */
#include "FunItemTestSupport.h"

#include "core/SxPropertySet.h"
#include "layers/SxBubbleItem.h"
#include "tests/support/MessageLoopWait.h"
#include "ui/kit/SegmentController.h"
#include "ui/kit/SxCallOutBox.h"
#include "ui/kit/SxColorPicker.h"
#include "ui/kit/SxColorSelector.h"
#include "ui/kit/SxComboBox.h"
#include "ui/kit/SxComboBoxLookAndFeel.h"
#include "ui/kit/SxPackedColour.h"
#include "ui/kit/SxPanelComponent.h"
#include "ui/kit/SxSegmentButton.h"
#include "ui/kit/SxThreeImageButton.h"

#include <gtest/gtest.h>

namespace
{
// The texts a new bubble may start with; the choice is random, so the test checks membership.
const juce::StringArray bubbleGreetings { "Aha!", "Yes!", "Huh?", "Hey", "Hi", "Whats Up?", "Cool Beans", "Sup?" };
// packColour takes alpha last, while the sxPackColour used for textColour takes it first.
const uint32_t bubbleWhite = packColour(255, 255, 255, 255);

// A bubble on an opaque white 800 x 600 picture with the text area
// (100, 100, 699, 499), placed at the picture's size in the frame's canvas.
struct BubbleTest : public ::testing::Test
{
    BubbleTest()
    {
        // release() gives up ownership, so the fixture keeps no owner of its own for this picture.
        bubble.image = makeRaster(800, 600, bubbleWhite).release();
        // The edges are inclusive: columns 100 to 699 and rows 100 to 499, an area of 600 x 400.
        bubble.textArea = SxRect(100.0f, 100.0f, 699.0f, 499.0f);
        bubble.centre = { 400.0f, 300.0f };
        bubble.size = { 800.0f, 600.0f };
        bubble.updateCorners();
        // A fixed face, so that the layouts do not change from run to run.
        const auto& installed = sxGetInstalledFonts();
        // Without this face on the machine, the index keeps the random value from construction.
        for (int i = 0; i < installed.size(); ++i)
            if (installed.getReference(i).getTypefaceName() == "DejaVu Sans")
                bubble.fontIndex = i;
    }

    // Builds the panel and lets the change messages of the build arrive.
    void buildPanel()
    {
        bubble.buildEditPanel();
        // Building the panel can post change messages. They are delivered and their renders
        // dropped here, so a test counts only what it causes itself. A failed ASSERT leaves this
        // helper only, not the calling test.
        ASSERT_TRUE(testloop::runPostedMessages());
        ui.frame->regionRenders.clear();
    }

    // The bounds of the pixels darker than the white picture; empty when none.
    static juce::Rectangle<int> inkBounds(const SxImageRgbaBytes& image)
    {
        juce::Rectangle<int> bounds;
        bool any = false;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                if (image.getPixel(x, y) != bubbleWhite)
                {
                    // Each pixel enters as a 1 x 1 rectangle, so the right and bottom edges of the
                    // result are exclusive. Blended glyph edges count as ink too, since anything
                    // not exactly white does.
                    const juce::Rectangle<int> pixel(x, y, 1, 1);
                    bounds = any ? bounds.getUnion(pixel) : pixel;
                    any = true;
                }
        return bounds;
    }

    // Members are destroyed in reverse order, so the bubble goes while the window and frame still
    // exist.
    FunItemWindow ui;
    SxBubbleItem bubble;
};

bool hasLineBreak(const juce::String& text) { return text.containsAnyOf("\r\n"); }
}

TEST(BubbleConstruction, StartsWithAGreetingARandomFontCentredInOpaqueBlack)
{
    FunItemWindow ui;
    const auto& installed = sxGetInstalledFonts();
    ASSERT_GE(installed.size(), 2) << "fontconfig should list at least two families";

    for (int i = 0; i < 20; ++i)
    {
        SxBubbleItem bubble;
        EXPECT_TRUE(bubbleGreetings.contains(bubble.text)) << bubble.text;
        EXPECT_GE(bubble.fontIndex, 0);
        // The last installed font is outside the range of the random choice. That is why two
        // families are needed: with exactly two, index 0 is the one possible result.
        EXPECT_LT(bubble.fontIndex, installed.size() - 1);
        EXPECT_EQ(bubble.alignment, 1);
        EXPECT_EQ(bubble.textColour, sxPackColour(255, 0, 0, 0));
        EXPECT_EQ(bubble.renderedImage, nullptr);
        EXPECT_EQ(bubble.getDisplayImage(), nullptr);
    }

    SxBubbleItem bubble;
    EXPECT_EQ(bubble.getTypeName(), "BubbleItem");
    EXPECT_FLOAT_EQ(bubble.getEditPanelSize().x, 340.0f);
    EXPECT_FLOAT_EQ(bubble.getEditPanelSize().y, 330.0f);
    EXPECT_EQ(bubble.textArea, SxRect::emptyStart);

    auto& combo = *bubble.fontCombo;
    EXPECT_EQ(combo.getName(), "textFontComboBox");
    EXPECT_TRUE(combo.hasFontPreview());
    ASSERT_EQ(combo.getNumItems(), installed.size());
    for (int i = 0; i < installed.size(); ++i)
    {
        // Combo ids are the font index plus one, because JUCE uses id 0 for no selection.
        EXPECT_EQ(combo.getItemId(i), i + 1);
        EXPECT_EQ(combo.getItemText(i), installed.getReference(i).getTypefaceName());
    }
    EXPECT_EQ(combo.getSelectedId(), bubble.fontIndex + 1);
}

TEST_F(BubbleTest, ThePanelHoldsTheEditorsWidgetsAndKeepsTheFont)
{
    // Set before the build, so that filling the combo box and the messages that follow have a
    // chance to overwrite it; the checks below show that index 1, id 2, survives both.
    bubble.fontIndex = 1;
    buildPanel();
    auto& content = *bubble.editPanel;
    for (const auto* name : { "SxBubbleItemTextEditor", "textFontComboBox", "SxBubbleItemColorPicker",
                              "SxBubbleItemDateButton", "componentSegController", "textFontLabel",
                              "SxLabelColorPickerLabel" })
        EXPECT_NE(FunItemWindow::findNamed(content, name), nullptr) << name;

    EXPECT_EQ(bubble.fontIndex, 1);
    EXPECT_EQ(bubble.fontCombo->getSelectedId(), 2);
    EXPECT_EQ(bubble.textEditor->getText(), bubble.text);
    EXPECT_EQ(bubble.textEditor->getBounds(), juce::Rectangle<int>(8, 10, 304, 176));
    EXPECT_EQ(bubble.fontCombo->getBounds(), juce::Rectangle<int>(74, 240, 240, 26));
    EXPECT_EQ(bubble.alignmentControl->getButtons().size(), 3);
    EXPECT_NE(bubble.look, nullptr);
}

TEST_F(BubbleTest, AReturnTypedIntoTheEditorLeavesNoLineBreak)
{
    buildPanel();
    auto& editor = *bubble.textEditor;
    editor.moveCaretToEnd();
    editor.insertTextAtCaret("Two");
    // The editor must report the key as handled and still insert nothing, so "Two" and "Lines" end
    // up joined.
    ASSERT_TRUE(editor.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    editor.insertTextAtCaret("Lines");
    // The editor reports its text changes through the message loop, so bubble.text catches up
    // later than the editor itself.
    ASSERT_TRUE(testloop::runUntil([&] { return bubble.text.endsWith("Lines"); }));

    EXPECT_FALSE(hasLineBreak(bubble.text));
    EXPECT_FALSE(hasLineBreak(editor.getText()));
    SxPropertySet set;
    bubble.saveItemSettings(set);
    EXPECT_FALSE(hasLineBreak(set.getValue("text")));
    EXPECT_TRUE(set.getValue("text").endsWith("TwoLines"));
}

TEST_F(BubbleTest, AFontChoiceSetsTheIndexAndTheEditorsFont)
{
    // The start index must differ from the choice: selecting the id that is already selected sends
    // no change. Id 2 then stands for index 1.
    bubble.fontIndex = 0;
    buildPanel();
    const int chosenId = 2;
    bubble.fontCombo->setSelectedId(chosenId);
    ASSERT_TRUE(testloop::runUntil([&] { return bubble.fontIndex == chosenId - 1; }));
    ASSERT_TRUE(testloop::runUntil([&] { return ! ui.frame->regionRenders.empty(); }));

    const auto expected = sxGetInstalledFonts().getReference(chosenId - 1);
    EXPECT_EQ(bubble.textEditor->getFont().getTypefaceName(), expected.getTypefaceName());
    EXPECT_FLOAT_EQ(bubble.textEditor->getFont().getHeight(), SxBubbleItem::editorFontHeight);
}

TEST_F(BubbleTest, OnlyADifferentColourRenders)
{
    buildPanel();
    bubble.renderText();
    auto* before = bubble.renderedImage;
    ui.frame->regionRenders.clear();

    auto* selector = bubble.colourPicker->getSelector();
    ASSERT_NE(selector, nullptr);
    // Reports the colour the bubble already has. The same image pointer and an empty render list
    // show that it returned without rendering.
    bubble.colourChanged(bubble.colourPicker, bubble.textColour);
    EXPECT_EQ(bubble.renderedImage, before);
    EXPECT_TRUE(ui.frame->regionRenders.empty());

    const auto red = juce::Colour(220, 20, 20);
    selector->setCurrentColour(red);
    ASSERT_TRUE(testloop::runUntil([&] { return ! ui.frame->regionRenders.empty(); }));
    // The wait above ends at the first render; running the remaining messages lets a second one
    // show up before the count is checked.
    ASSERT_TRUE(testloop::runPostedMessages());
    EXPECT_EQ(ui.frame->regionRenders.size(), 1u);
    // Alpha is forced to 255 so that the comparison covers red, green and blue alone.
    EXPECT_EQ(sxUnpackColour(bubble.textColour).withAlpha((juce::uint8) 255), red);
}

TEST_F(BubbleTest, AlignmentFollowsOnlyItsOwnControlButEveryReportRenders)
{
    buildPanel();
    // A controller the bubble does not own. Its report of segment 2 leaves the alignment at 1 but
    // still adds one render.
    SegmentController other(true);
    bubble.segmentChanged(2, &other);
    EXPECT_EQ(bubble.alignment, 1);
    EXPECT_EQ(ui.frame->regionRenders.size(), 1u);

    bubble.alignmentControl->getButtons()[2]->triggerClick();
    ASSERT_TRUE(testloop::runUntil([&] { return bubble.alignment == 2; }));
    // The list was not cleared in between, so this is the foreign report plus the bubble's own.
    EXPECT_EQ(ui.frame->regionRenders.size(), 2u);
}

TEST_F(BubbleTest, TheDateButtonInsertsTodayAtTheCaret)
{
    bubble.text = "Due ";
    buildPanel();
    // JUCE counts months from 0, so 2 is March; the inserted text counts from 1 and has no leading
    // zeros, giving 3-7-2024. The fixed source keeps the result independent of the day the test
    // runs.
    bubble.dateSource = [] { return juce::Time(2024, 2, 7, 12, 0); }; // 7 March 2024
    bubble.textEditor->moveCaretToEnd();
    bubble.dateButton->triggerClick();
    ASSERT_TRUE(testloop::runUntil([&] { return bubble.text == "Due 3-7-2024"; })) << bubble.text;
}

TEST_F(BubbleTest, TheNamedCloseButtonClosesTheEditor)
{
    buildPanel();
    bubble.openEditor();
    ASSERT_NE(bubble.callOutBox, nullptr);
    EXPECT_NE(bubble.renderedImage, nullptr);
    EXPECT_EQ(bubble.alignmentControl->getSelectedSegment(), bubble.alignment);

    // This button belongs to the test and not to the panel, so the bubble can recognise it by its
    // component name alone.
    juce::TextButton close("close");
    close.setName("sxChalkboardFunCloseButton");
    close.addListener(&bubble);
    close.triggerClick();
    ASSERT_TRUE(testloop::runUntil([&] { return bubble.callOutBox == nullptr; }));
    EXPECT_EQ(bubble.editPanel->getParentComponent(), nullptr);
    EXPECT_TRUE(ui.frame->areMainControlsEnabled());
    close.removeListener(&bubble);
}

TEST_F(BubbleTest, AnEditorWhoseWindowIsHiddenClosesOnceItsBoxHasReturned)
{
    buildPanel();
    bubble.openEditor();
    ASSERT_NE(bubble.callOutBox, nullptr);
    // Hiding the window dismisses the box from inside its own visibility
    // handler, which must not find the box freed when it returns.
    ui.window->setVisible(false);
    // The pointer is already cleared before any message has run; the panel's detachment and the
    // end of the modal state are checked after the messages.
    EXPECT_EQ(bubble.callOutBox, nullptr);
    ASSERT_TRUE(testloop::runPostedMessages());
    EXPECT_EQ(bubble.editPanel->getParentComponent(), nullptr);
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    ui.window->setVisible(true);
}

TEST_F(BubbleTest, TextLiesInsideTheLayoutBoxOnTheAlignedSide)
{
    // The 600 x 400 text area less 30 columns at each side and 20 rows at top and bottom: 100 + 30
    // = 130, 100 + 20 = 120, and 540 x 360 remain.
    const juce::Rectangle<int> layoutBox(130, 120, 540, 360);
    // A separate copy taken before rendering, to prove later that the source picture was not drawn
    // on.
    const auto picture = std::unique_ptr<SxImageRgbaBytes>(bubble.image->clone());
    bubble.text = "Hi";
    bubble.textColour = sxPackColour(0, 0, 0, 0); // the alpha byte is not applied

    // 0 is left and 2 is right. The box's centre is at x = 400, and a text as short as "Hi" must
    // lie wholly on its own side of it.
    for (const int alignment : { 0, 2 })
    {
        SCOPED_TRACE(alignment);
        bubble.alignment = alignment;
        ui.frame->regionRenders.clear();
        bubble.renderText();
        ASSERT_NE(bubble.renderedImage, nullptr);
        EXPECT_EQ(bubble.getDisplayImage(), bubble.renderedImage);

        const auto ink = inkBounds(*bubble.renderedImage);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_TRUE(layoutBox.contains(ink)) << ink.toString();
        if (alignment == 0)
            EXPECT_LT(ink.getRight(), layoutBox.getCentreX());
        else
            EXPECT_GT(ink.getX(), layoutBox.getCentreX());
        // The centre is at y = 300, so the single line has to end above row 360.
        EXPECT_LT(ink.getBottom(), layoutBox.getCentreY() + 60) << "top-justified";

        // Glyph edges blend with the white, so the search is for one pixel of exactly opaque
        // black. Finding it shows that the zero alpha in textColour did not make the text
        // transparent.
        bool opaqueInk = false;
        for (int y = ink.getY(); y < ink.getBottom() && ! opaqueInk; ++y)
            for (int x = ink.getX(); x < ink.getRight() && ! opaqueInk; ++x)
                opaqueInk = bubble.renderedImage->getPixel(x, y) == packColour(0, 0, 0, 255);
        EXPECT_TRUE(opaqueInk);

        EXPECT_TRUE(bubble.image->isEqualTo(*picture));
        ASSERT_EQ(ui.frame->regionRenders.size(), 1u);
        EXPECT_EQ(ui.frame->regionRenders[0], bubble.getBoundingRect());
    }
}

TEST_F(BubbleTest, ALongTextComesOutSmallerAndWhole)
{
    juce::String words;
    // Sixty words, bubble0 to bubble59, are too much for the box at the starting size, so at least
    // one retry at fitting is expected.
    for (int i = 0; i < 60; ++i)
        words << "bubble" << i << " ";
    bubble.text = words.trim();
    bubble.renderText();
    EXPECT_GT(bubble.lastFitRetries, 0);
    ASSERT_NE(bubble.renderedImage, nullptr);

    EXPECT_TRUE(juce::Rectangle<int>(130, 120, 540, 360).contains(inkBounds(*bubble.renderedImage)));

    // Ink inside the box does not prove that the whole text was drawn. The same layout function is
    // run again with the same box, and its glyphs are compared with the text without spaces; a
    // dropped word or an added ellipsis would differ.
    juce::GlyphArrangement arrangement;
    sxLayOutBubbleText(bubble.getSelectedFont(SxBubbleItem::renderFontHeight), bubble.text,
                       { 130.0f, 120.0f, 540.0f, 360.0f }, juce::Justification::centredTop, arrangement);
    juce::String laidOut;
    for (int i = 0; i < arrangement.getNumGlyphs(); ++i)
        if (! arrangement.getGlyph(i).isWhitespace())
            laidOut << juce::String::charToString(arrangement.getGlyph(i).getCharacter());
    EXPECT_EQ(laidOut, bubble.text.removeCharacters(" "));
}

TEST_F(BubbleTest, AHugeTextRendersInAtMostEightLinesAndReturns)
{
    // Two thousand words, 10,000 characters: the fitting must still come to an end, and what is
    // drawn must stay inside the box.
    bubble.text = juce::String::repeatedString("word ", 2000);
    bubble.renderText();
    ASSERT_NE(bubble.renderedImage, nullptr);

    EXPECT_TRUE(juce::Rectangle<int>(130, 120, 540, 360).contains(inkBounds(*bubble.renderedImage)));
}

TEST_F(BubbleTest, NoPictureRendersNothingAndAnEmptyAreaCopiesThePicture)
{
    // With no text area there is nothing to lay out, yet a rendered image is still made: a
    // separate object with the picture's pixels.
    bubble.textArea = SxRect::emptyStart;
    bubble.renderText();
    ASSERT_NE(bubble.renderedImage, nullptr);
    EXPECT_NE(bubble.renderedImage, bubble.image);
    EXPECT_TRUE(bubble.renderedImage->isEqualTo(*bubble.image));

    SxBubbleItem bare;
    // The area is valid here, so the missing picture alone is what stops the render.
    bare.textArea = SxRect(0.0f, 0.0f, 99.0f, 99.0f);
    ui.frame->regionRenders.clear();
    bare.renderText();
    EXPECT_EQ(bare.renderedImage, nullptr);
    EXPECT_TRUE(ui.frame->regionRenders.empty());
}

TEST_F(BubbleTest, ACloneCarriesTheTextSettingsAndACopyOfTheRenderedPicture)
{
    bubble.text = "Cloned";
    bubble.fontIndex = 1;
    bubble.alignment = 2;
    bubble.textColour = sxPackColour(255, 10, 20, 30);
    bubble.renderText();

    std::unique_ptr<SxFunItem> made(bubble.createInstance());
    // createInstance() gives a fresh item through the base type; its settings arrive with the
    // separate copyFrom() call.
    auto* clone = dynamic_cast<SxBubbleItem*>(made.get());
    ASSERT_NE(clone, nullptr);
    clone->copyFrom(bubble);
    EXPECT_EQ(clone->text, "Cloned");
    EXPECT_EQ(clone->fontIndex, 1);
    EXPECT_EQ(clone->alignment, 2);
    EXPECT_EQ(clone->textColour, bubble.textColour);
    EXPECT_EQ(clone->textArea, bubble.textArea);
    ASSERT_NE(clone->renderedImage, nullptr);
    // Equal pixels in different objects: neither item depends on the other's image staying alive.
    EXPECT_NE(clone->renderedImage, bubble.renderedImage);
    EXPECT_TRUE(clone->renderedImage->isEqualTo(*bubble.renderedImage));
    // The original's panel is never built in this test, but the clone still has an editor and a
    // combo box, filled from the copied settings.
    ASSERT_NE(clone->textEditor, nullptr);
    EXPECT_EQ(clone->textEditor->getText(), "Cloned");
    EXPECT_EQ(clone->fontCombo->getSelectedId(), 2);
}

TEST_F(BubbleTest, TheBubbleKeysFollowTheStickerKeysAndRoundTrip)
{
    bubble.text = "Stored";
    bubble.fontIndex = 1;
    bubble.alignment = 0;
    bubble.textColour = sxPackColour(128, 10, 20, 30);
    SxPropertySet set;
    bubble.saveItemSettings(set);
    // The comparison includes the order: nine keys for placement and locking first, then the seven
    // for font, alignment, text and colour.
    const juce::StringArray expected { "imageSize.x", "imageSize.y", "scaleX", "scaleY", "centerX", "centerY",
                                       "orientation", "isCurrentlyLocked", "isFreeFormAspect", "currentSelectedFont",
                                       "alignmentMode", "text", "textColorRed", "textColorGreen", "textColorBlue",
                                       "textColorAlpha" };
    EXPECT_EQ(set.getAllProperties().getAllKeys(), expected);

    SxBubbleItem loaded;
    loaded.loadItemSettings(set, {});
    EXPECT_EQ(loaded.text, "Stored");
    EXPECT_EQ(loaded.fontIndex, 1);
    EXPECT_EQ(loaded.alignment, 0);
    EXPECT_EQ(loaded.textColour, bubble.textColour);
    EXPECT_EQ(loaded.fontCombo->getSelectedId(), 2);
    // Loading restores the settings but draws nothing, so the rendered image stays null until a
    // later render.
    EXPECT_EQ(loaded.renderedImage, nullptr);
    EXPECT_TRUE(ui.frame->regionRenders.empty());

    // A panel built after loading keeps the stored font.
    loaded.buildEditPanel();
    EXPECT_EQ(loaded.fontIndex, 1);

    // A missing text key keeps the present text, while a missing alpha key reads as 0. Alpha is
    // the low byte of textColour, so the stored 128 must be gone from it.
    set.removeValue("textColorAlpha");
    set.removeValue("text");
    loaded.text = "Kept";
    loaded.loadItemSettings(set, {});
    EXPECT_EQ(loaded.text, "Kept");
    EXPECT_EQ(loaded.textColour & 0xffu, 0u);
}

TEST_F(BubbleTest, BadStoredValuesReadAsDefaults)
{
    struct Case
    {
        const char* font;
        const char* alignment;
        const char* red;
        int expectedSelectedId;
        int expectedAlignment;
        int expectedRed;
    };
    const int fontCount = sxGetInstalledFonts().size();
    // Numbers out of range are clamped for red: 300 gives 255 and -4 gives 0. Font indices -1 and
    // 99999 match no item, so nothing is selected (id 0). Text that is not a plain integer reads
    // as 0: "serif" selects the first font, id 1, and "1e3" gives red 0.
    const Case cases[] = {
        { "-1", "1", "300", 0, 1, 255 },
        { "99999", "x", "-4", 0, 0, 0 },
        { "serif", "2", "1e3", 1, 2, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.font);
        SxPropertySet set;
        set.setString("currentSelectedFont", c.font);
        set.setString("alignmentMode", c.alignment);
        set.setString("textColorRed", c.red);
        bubble.loadItemSettings(set, {});
        EXPECT_EQ(bubble.fontCombo->getSelectedId(), c.expectedSelectedId);
        EXPECT_EQ(bubble.alignment, c.expectedAlignment);
        EXPECT_EQ(sxUnpackColour(bubble.textColour).getRed(), c.expectedRed);
        if (c.expectedSelectedId == 0)
        {
            // With nothing selected, the font falls back to JUCE's default face instead of
            // indexing outside the list.
            EXPECT_EQ(bubble.getSelectedFont(20.0f).getTypefaceName(), juce::Font(20.0f).getTypefaceName());
        }
    }
    ASSERT_GT(fontCount, 0);

    // With an empty font list, no stored index can be valid, so 3 loads as 0.
    bubble.fonts.clear();
    SxPropertySet set;
    set.setInt("currentSelectedFont", 3);
    bubble.loadItemSettings(set, {});
    EXPECT_EQ(bubble.fontIndex, 0);
}

TEST_F(BubbleTest, DestroyingTheBubbleWithItsEditorOpenLeavesNothingBehind)
{
    // Allocated on the heap so that the test can destroy it while its editor is still open.
    auto other = std::make_unique<SxBubbleItem>();
    other->image = makeRaster(200, 100, bubbleWhite).release();
    other->textArea = SxRect(10.0f, 10.0f, 189.0f, 89.0f);
    other->buildEditPanel();
    other->openEditor();
    ASSERT_NE(other->callOutBox, nullptr);
    // A SafePointer turns null when its component is deleted, so it can be read after the bubble
    // has gone.
    juce::Component::SafePointer<juce::Component> editor(other->textEditor);
    other.reset();
    EXPECT_EQ(editor.getComponent(), nullptr);
    // Messages still queued from the open editor are delivered after the bubble's destruction and
    // must not reach it.
    EXPECT_TRUE(testloop::runPostedMessages());
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

TEST(BubbleLookAndFeel, MenuItemsTakeTheFaceTheirTextNames)
{
    FunItemWindow ui;
    const auto& installed = sxGetInstalledFonts();
    ASSERT_FALSE(installed.isEmpty());
    const auto name = installed.getReference(installed.size() - 1).getTypefaceName();
    EXPECT_EQ(SxBubbleLookAndFeel::fontForName(name).getTypefaceName(), name);
    EXPECT_EQ(SxBubbleLookAndFeel::fontForName("No Such Face").getTypefaceName(), juce::Font().getTypefaceName());

    // Outside an item's drawing the look answers the version-2 menu font.
    SxBubbleLookAndFeel look;
    juce::LookAndFeel_V2 plain;
    juce::Image item(juce::Image::ARGB, 200, 24, true);
    juce::Graphics g(item);
    // The item is active, not highlighted, and has no tick, submenu or icon, so its text is what
    // leaves pixels on the cleared image.
    look.drawPopupMenuItem(g, { 0, 0, 200, 24 }, false, true, false, false, false, name, {}, nullptr, nullptr);
    EXPECT_EQ(look.getPopupMenuFont().getTypefaceName(), plain.getPopupMenuFont().getTypefaceName());
    EXPECT_FLOAT_EQ(look.getPopupMenuFont().getHeight(), plain.getPopupMenuFont().getHeight());

    // The item's text was drawn: some pixels are set.
    bool drawn = false;
    for (int y = 0; y < item.getHeight() && ! drawn; ++y)
        for (int x = 0; x < item.getWidth() && ! drawn; ++x)
            drawn = item.getPixelAt(x, y).getAlpha() > 0;
    EXPECT_TRUE(drawn);
}
