/*
 * Drives a new-project wizard and its controls inside a real window and checks what they paint,
 * store in the settings and report. The fixture writes a small paper archive, opens the wizard in
 * the frame and looks up its parts by component name; a recording owner keeps the calls it gets
 * back. Input arrives as simulated clicks and key presses, or as direct calls to the wizard's
 * callbacks. Many results come on a later turn of the message loop, so tests pump the loop until a
 * condition holds before they check it. Settings outlive a wizard within a test, which lets a
 * second wizard show what the first one stored.
 */
#include "core/SxSettingsFile.h"
#include "extras/wizards/GenericImageList.h"
#include "extras/wizards/SxNewProjectImageSizeButton.h"
#include "extras/wizards/SxNewProjectTextBoxItem.h"
#include "extras/wizards/SxNewProjectWizard.h"
#include "tests/extras/wizards/ImageListRowTestSupport.h"
#include "tests/support/MessageLoopWait.h"
#include "tests/support/RecordingOpener.h"
#include "tests/support/SharedKeyboardFocusLock.h"
#include "tests/support/TestPeerMouse.h"
#include "ui/kit/SegmentController.h"
#include "ui/kit/SxColorComponent.h"
#include "ui/kit/SxColorPicker.h"
#include "ui/kit/SxColorPickerCallback.h"
#include "ui/kit/SxCustomImageComponent.h"
#include "ui/kit/SxInterfaceArt.h"
#include "ui/kit/SxLabel.h"
#include "ui/kit/SxLabelColorPicker.h"
#include "ui/kit/SxLabelSegmentController.h"
#include "ui/kit/SxPackedColour.h"
#include "ui/kit/SxPanelComponent.h"

#ifndef TIFF_DISABLE_DEPRECATED
    #define TIFF_DISABLE_DEPRECATED
#endif
#include <tiffio.h>

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{
// Keeps the reporting controls in order and with repeats, so a test can check who reported and
// also how often.
struct RecordingControls : SxControlChangedCallback
{
    void controlChanged(juce::Component* control) override { controls.add(control); }
    juce::Array<juce::Component*> controls;
};

struct RecordingWizardOwner : SxNewProjectWizardCallback
{
    void createNewProject(std::unique_ptr<SxNewProjectDescription> description) override
    {
        // Both records are made before the deletion below, so they stay complete when the wizard
        // goes away in the middle of its own callback.
        calls.add("create");
        descriptions.push_back(std::move(description));
        if (deleteWizardOnCreate != nullptr)
            delete deleteWizardOnCreate;
    }
    void newProjectWizardClosed(SxNewProjectWizard*) override { calls.add("closed"); }
    void openProjectRequested(SxNewProjectWizard*) override { calls.add("open"); }

    juce::StringArray calls;
    // The descriptions are owned here and can still be read after the wizard that made them is
    // deleted.
    std::vector<std::unique_ptr<SxNewProjectDescription>> descriptions;
    SxNewProjectWizard* deleteWizardOnCreate = nullptr;
};

// Paints the component with its children into an image at scale 1, so x and y are plain component
// coordinates counted from its own top left corner.
juce::Colour pixelOf(juce::Component& component, int x, int y)
{
    return component.createComponentSnapshot(component.getLocalBounds(), true, 1.0f).getPixelAt(x, y);
}

template <typename Type>
Type* findNamed(juce::Component& parent, const juce::String& name)
{
    // The search goes depth first, parent before children. A component with the right name but
    // another type does not end it: its children and then its siblings are still searched.
    if (parent.getName() == name)
        if (auto* found = dynamic_cast<Type*>(&parent))
            return found;
    for (auto* child : parent.getChildren())
        if (auto* found = findNamed<Type>(*child, name))
            return found;
    return nullptr;
}

// Four coloured quadrants, so that a stretched drawing can be sampled.
juce::Image quadrantPicture(juce::Colour topLeft)
{
    juce::Image picture(juce::Image::RGB, 40, 30, true);
    juce::Graphics g(picture);
    // Only this quadrant differs between the tips pictures, so it tells which tip is on show; the
    // other three are the same in all of them.
    g.setColour(topLeft);
    g.fillRect(0, 0, 20, 15);
    g.setColour(juce::Colours::blue);
    g.fillRect(20, 0, 20, 15);
    g.setColour(juce::Colours::yellow);
    g.fillRect(0, 15, 20, 15);
    g.setColour(juce::Colours::magenta);
    g.fillRect(20, 15, 20, 15);
    return picture;
}

bool writeTinyTiff(const juce::File& file)
{
    TIFF* tiff = TIFFOpen(file.getFullPathName().toRawUTF8(), "w");
    if (tiff == nullptr)
        return false;
    // One row of two RGB pixels, red then green: 2 pixels of 3 samples make the 6 bytes.
    const uint8_t row[6] = { 255, 0, 0, 0, 255, 0 };
    // The layout tags have to be set before the scanline is written, since libtiff works out the
    // row's size from them.
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 2);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 1);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // libtiff returns 1 for a written line. The result is kept until after the close, so the file
    // is closed on failure too.
    const bool written = TIFFWriteScanline(tiff, (void*) row, 0, 0) == 1;
    TIFFClose(tiff);
    return written;
}

// The frame in a window, an archive with the paper groups, and a wizard of
// 870 x 540 with three tips pictures that deletes itself when closed.
class NewProjectWizardTest : public ImageListRowTest
{
protected:
    void SetUp() override
    {
        ImageListRowTest::SetUp();
        // Six thumbnails and six papers are the default; a test that needs other counts writes the
        // archive again before it opens the wizard.
        writePaperGroups(6, 6);
        frame.getCanvasComponent()->setName("GenericAppDocument");
        window = std::make_unique<TestMainWindow>(frame);
    }

    void TearDown() override
    {
        // A wizard that has already deleted itself leaves a null pointer here, so it is not
        // deleted twice. The window goes next, before the base class tears down.
        if (wizard != nullptr)
            delete wizard.getComponent();
        window.reset();
        ImageListRowTest::TearDown();
    }

    // The paper groups with "sketch00" onwards; a negative count leaves the
    // group out of the archive.
    void writePaperGroups(int thumbnailCount, int paperCount)
    {
        std::vector<SxArchiveGroupSource> groups;
        const auto addGroup = [&](const char* groupName, int count) {
            if (count < 0)
                return;
            SxArchiveGroupSource group;
            group.name = groupName;
            // With a count of 6 the items run from papers\sketch00.jpg to papers\sketch05.jpg,
            // each a lighter grey than the one before. A count of 0 skips this loop but still adds
            // the group, empty, unlike a negative count.
            for (int i = 0; i < count; ++i)
                group.items.push_back({ "papers\\sketch0" + std::to_string(i) + ".jpg",
                                        pngBytes(juce::Colour::greyLevel(0.1f * (float) i)) });
            groups.push_back(group);
        };
        addGroup(SxNewProjectWizard::paperThumbnailGroup, thumbnailCount);
        addGroup(SxNewProjectWizard::paperGroup, paperCount);
        // In a helper, a failed assertion leaves only the helper; the calling test goes on with
        // the failure recorded.
        ASSERT_TRUE(SxArchiveWriter::writeFile(archiveFile.getFullPathName().toStdString(), SxArchiveWriter::build(groups)));
        // The file has just been replaced, so the index is loaded again for wizards opened from
        // here on.
        loadResourceArchiveIndex();
    }

    // A caption count below the picture count leaves the later tips without one.
    SxNewProjectWizard& open(int pictureCount = 3, int captionCount = -1)
    {
        juce::Array<juce::Image> pictures;
        juce::StringArray captions;
        const juce::Colour firsts[] = { juce::Colours::red, juce::Colours::green, juce::Colours::white };
        for (int i = 0; i < pictureCount; ++i)
        {
            // The colours repeat after three pictures; with the default count, tip 0 is red, tip 1
            // green and tip 2 white in the top left.
            pictures.add(quadrantPicture(firsts[i % 3]));
            if (captionCount < 0 || i < captionCount)
                captions.add("Tip " + juce::String(i));
        }
        // The safe pointer does not own the wizard, and neither does the frame. An earlier wizard
        // must be gone before this is called again, because its pointer is overwritten here.
        wizard = new SxNewProjectWizard(&owner, pictures, "https://example.org/more", captions);
        frame.addAndMakeVisible(wizard.getComponent());
        // The positions checked in the tests belong to this size.
        wizard->setBounds(0, 0, 870, 540);
        wizard->buildWizard();
        return *wizard;
    }

    // The wizard's part of that name; a missing part fails the test here and
    // ends it there.
    template <typename Type = juce::Component>
    Type* part(const juce::String& name)
    {
        // A part with the right name but another type counts as missing too. The failure is thrown
        // because a gtest ASSERT cannot be used in a function that returns a value.
        auto* found = wizard != nullptr ? findNamed<Type>(*wizard, name) : nullptr;
        if (found == nullptr)
            throw std::runtime_error(("no part named " + name).toStdString());
        return found;
    }

    // Asks without failing, for tests that expect a part to be absent.
    bool hasPart(const juce::String& name) { return wizard != nullptr && findNamed<juce::Component>(*wizard, name) != nullptr; }

    SxSettingsFile& settings() { return *frame.getMainSettings(); }

    // The number boxes commit on a loss of the keyboard focus, which another
    // test process's window could cause at any moment: the focus is held for
    // the test's window while it runs. A window not yet mapped when it is
    // first brought forward gets no focus, so it is asked for until given.
    void holdKeyboardFocus()
    {
        // Held in a member, so the lock lasts beyond this helper until the fixture is destroyed.
        focusLock = std::make_unique<SharedKeyboardFocusLock>();
        ASSERT_TRUE(testloop::runUntil([&] {
            if (window->getPeer() != nullptr && window->getPeer()->isFocused())
                return true;
            // Asks for the focus as well as the front position. Returning false lets the loop
            // turn, so the answer can arrive before the next look.
            window->toFront(true);
            return false;
        }));
    }

    void click(juce::Component& target)
    {
        // The click is sent through the window to the target's centre instead of calling the
        // target's own handlers.
        TestPeerMouse mouse(*window);
        mouse.click(target, target.getLocalBounds().getCentre().toFloat());
    }

    // A click on the canvas where the wizard does not cover it.
    void clickCanvas()
    {
        auto& canvas = *frame.getCanvasComponent();
        TestPeerMouse mouse(*window);
        // The bottom right corner of a rectangle lies just outside it, so the point is moved 5
        // pixels back inside on both axes.
        mouse.click(canvas, canvas.getLocalBounds().getBottomRight().toFloat() - juce::Point<float>(5.0f, 5.0f));
    }

    void clickSegment(int index)
    {
        // The segment index equals the background mode that is stored: 0 for an image, 1 for a
        // colour, 2 for a paper.
        auto* row = part<SxLabelSegmentController>("backgroundImageSegmentControl");
        ASSERT_NE(row, nullptr);
        click(*row->getSegments()->getButtons()[index]);
    }

    std::unique_ptr<TestMainWindow> window;
    std::unique_ptr<SharedKeyboardFocusLock> focusLock;
    RecordingWizardOwner owner;
    // Turns null when the wizard is deleted by whatever route, which is how the tests see that it
    // has gone.
    juce::Component::SafePointer<SxNewProjectWizard> wizard;
};
} // namespace

TEST_F(NewProjectWizardTest, SizeTilesSelectOnAReleaseInsideAndPaintTheirState)
{
    RecordingControls callback;
    SxNewProjectImageSizeButton tile("Tall", &callback);
    frame.addAndMakeVisible(tile);
    tile.setBounds(100, 100, 55, 75);
    TestPeerMouse mouse(*window);

    bool captionTakesClicks = true, childrenTakeClicks = true;
    // The caption must let clicks through, or a press on the text would not reach the tile. Both
    // flags start as true, so the check passes only if the call really writes false.
    tile.getCaptionLabel()->getInterceptsMouseClicks(captionTakesClicks, childrenTakeClicks);
    EXPECT_FALSE(captionTakesClicks);
    // The point near the corner has colour even on an idle tile. The point (27, 20) tells the
    // states apart: transparent when idle, pressedColour while held, selectedColour once selected.
    EXPECT_EQ(pixelOf(tile, 1, 1), SxNewProjectImageSizeButton::selectedColour);
    EXPECT_EQ(pixelOf(tile, 27, 20).getAlpha(), 0);

    // Out and in again, then out: nothing.
    mouse.moveTo(tile, { 20.0f, 20.0f });
    mouse.press(tile, { 20.0f, 20.0f });
    EXPECT_EQ(pixelOf(tile, 27, 20), SxNewProjectImageSizeButton::pressedColour);
    // The tile is 55 wide, so x = 90 is outside it. Leaving ends the pressed look, and a release
    // out there neither selects nor reports.
    mouse.dragTo(tile, { 90.0f, 20.0f });
    EXPECT_FALSE(tile.isPressed());
    mouse.release(tile, { 90.0f, 20.0f });
    EXPECT_FALSE(tile.isSelected());
    EXPECT_TRUE(callback.controls.isEmpty());

    // Only the place of the release counts: the pointer passes outside on the way, comes back to
    // (30, 30), and the tile is still selected.
    mouse.press(tile, { 20.0f, 20.0f });
    mouse.dragTo(tile, { 90.0f, 20.0f });
    mouse.dragTo(tile, { 30.0f, 30.0f });
    mouse.release(tile, { 30.0f, 30.0f });
    EXPECT_TRUE(tile.isSelected());
    EXPECT_EQ(callback.controls, juce::Array<juce::Component*>({ &tile }));
    EXPECT_EQ(pixelOf(tile, 27, 20), SxNewProjectImageSizeButton::selectedColour);

    // Clicking a tile that is already selected reports nothing, so the count stays at 1.
    mouse.click(tile, { 20.0f, 20.0f });
    EXPECT_EQ(callback.controls.size(), 1);
    frame.removeChildComponent(&tile);
}

TEST_F(NewProjectWizardTest, NumberBoxesEditFourDigitsAndCommitOnReturnOrFocusLoss)
{
    holdKeyboardFocus();
    RecordingControls callback;
    SxNewProjectTextBoxItem box("2000", &callback);
    box.buildControls();
    frame.addAndMakeVisible(box);
    box.setBounds(100, 100, 90, 20);

    // JUCE paints children in index order: the fill lies at the back and the editor, being last,
    // covers the label when it is shown.
    ASSERT_EQ(box.getNumChildComponents(), 4);
    EXPECT_EQ(dynamic_cast<SxColorComponent*>(box.getChildComponent(0))->getPackedColour(),
              sxPackColour(juce::Colour(77, 77, 77)));
    EXPECT_FALSE(box.getChildComponent(1)->isVisible());
    EXPECT_EQ(box.getChildComponent(2), box.getLabel());
    EXPECT_EQ(box.getLabel()->getText(), "2000");
    EXPECT_EQ(box.getChildComponent(3)->getName(), "SxNewProjectTextBoxItemTextEditor");
    EXPECT_FALSE(box.getEditor()->isVisible());

    click(*box.getLabel());
    EXPECT_TRUE(box.getHighlight()->isVisible());
    EXPECT_TRUE(box.getEditor()->isVisible());
    EXPECT_TRUE(testloop::runUntil([&] {
        if (! window->getPeer()->isFocused())
            window->toFront(true);
        return box.getEditor()->hasKeyboardFocus(false);
    }));
    // The whole number is selected when editing starts, so typing replaces it.
    EXPECT_EQ(box.getEditor()->getHighlightedText(), "2000");

    struct Typing
    {
        const char* typed;
        const char* kept;
    };
    // Each edit starts from an editor that really has the focus. A focus
    // change the display reports late can still take it at any moment, and
    // that loss commits: a try whose editor could not get the focus, or lost
    // it before its checks, is made again, a few times at most (the last one
    // checks whatever the focus).
    auto editorFocused = [&] {
        return testloop::runUntil([&] {
            if (box.getEditor()->hasKeyboardFocus(false))
                return true;
            if (! window->getPeer()->isFocused())
                window->toFront(true);
            box.getEditor()->grabKeyboardFocus();
            return false;
        });
    };

    constexpr int tries = 5;
    // "12345" is cut at four characters, "1a2b" loses its letters, and "+-7" stays whole because
    // signs are accepted as typed; whether the text is a usable number is decided only at the
    // commit.
    for (const auto& t : { Typing { "12345", "1234" }, Typing { "1a2b", "12" }, Typing { "+-7", "+-7" } })
        for (int attempt = 1;; ++attempt)
        {
            // A try that lost the focus has committed and left the editing state, so every try
            // starts the edit afresh.
            box.startEditing();
            if (! editorFocused() && attempt < tries)
                continue;
            box.getEditor()->selectAll();
            box.getEditor()->insertTextAtCaret(t.typed);
            // juce::TextEditor posts its change notices, so the label follows the typed text only
            // after the queue has run.
            ASSERT_TRUE(testloop::runPostedMessages());
            if (! box.getEditor()->hasKeyboardFocus(false) && attempt < tries)
                continue;
            EXPECT_EQ(box.getEditor()->getText(), t.kept) << t.typed;
            EXPECT_EQ(box.getLabel()->getText(), t.kept) << t.typed;
            EXPECT_FALSE(box.getHighlight()->isVisible());
            break;
        }

    // Escape changes nothing; Return commits once.
    for (int attempt = 1;; ++attempt)
    {
        // An earlier try may have committed through a focus loss and left a report behind; without
        // the clear it would look like one caused by Escape.
        callback.controls.clear();
        box.startEditing();
        if (! editorFocused() && attempt < tries)
            continue;
        box.getEditor()->setText("1500", true);
        box.getEditor()->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
        // The editor posts its Escape and Return notices as well. Unless the queue has run, an
        // empty list of reports would prove nothing.
        ASSERT_TRUE(testloop::runPostedMessages());
        // Going on with the focus still in the editor means the edit is still open, so the Return
        // below is what commits 1500.
        if (box.getEditor()->hasKeyboardFocus(false) || attempt == tries)
            break;
    }
    EXPECT_TRUE(box.getEditor()->isVisible());
    EXPECT_TRUE(callback.controls.isEmpty());
    box.getEditor()->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    ASSERT_TRUE(testloop::runPostedMessages());
    EXPECT_FALSE(box.getEditor()->isVisible());
    EXPECT_EQ(box.getLabel()->getText(), "1500");
    EXPECT_EQ(callback.controls, juce::Array<juce::Component*>({ &box }));

    // Focus loss commits as well; a value below 1 goes back and tells nobody.
    for (const auto* refused : { "0", "-500", "+-", "" })
    {
        // "0" and "-500" are below 1, while "+-" and the empty text hold no number; in all four
        // cases the label goes back to 1500.
        box.startEditing();
        ASSERT_TRUE(editorFocused()) << refused;
        box.getEditor()->setText(refused, true);
        // Takes the focus from the editor without touching the window, so the commit comes from
        // the focus loss alone.
        box.getEditor()->unfocusAllComponents();
        ASSERT_TRUE(testloop::runUntil([&] { return !box.isEditing(); })) << refused;
        EXPECT_FALSE(box.getEditor()->isVisible()) << refused;
        EXPECT_EQ(box.getLabel()->getText(), "1500") << refused;
    }
    // Still the one report from Return: the four refused values added none.
    EXPECT_EQ(callback.controls.size(), 1);
    box.startEditing();
    ASSERT_TRUE(editorFocused());
    box.getEditor()->setText("640", true);
    box.getEditor()->unfocusAllComponents();
    ASSERT_TRUE(testloop::runUntil([&] { return callback.controls.size() == 2; }));
    EXPECT_EQ(box.getText(), "640");
    frame.removeChildComponent(&box);
}

TEST_F(NewProjectWizardTest, AFirstOpeningShowsTheColourStyleTheWidePresetAndTheTips)
{
    auto& w = open();
    EXPECT_TRUE(w.isBuilt());
    EXPECT_EQ(w.getBackgroundMode(), SxNewProjectWizard::colourBackground);
    EXPECT_TRUE(part("backgroundColorPicker")->isVisible());
    EXPECT_FALSE(part("imageList")->isVisible());
    EXPECT_FALSE(part("customImageComponent")->isVisible());
    EXPECT_EQ(w.getColour(), 0xffffffffu);
    EXPECT_TRUE(part<SxNewProjectImageSizeButton>("wideImageSizeButton")->isSelected());
    EXPECT_EQ(w.getProjectWidth(), 3360);
    EXPECT_EQ(w.getProjectHeight(), 2376);
    EXPECT_FALSE(w.getCustomSizeArea()->isVisible());
    // The hint sits at 343 while the custom size area is hidden and 60 pixels lower, at 403, when
    // the area is shown.
    EXPECT_EQ(w.getStartHint()->getY(), 343);
    EXPECT_EQ(part("projectWizardDoneButton")->getBounds(), juce::Rectangle<int>(720, 477, 90, 25));
    for (int i = 0; i < 3; ++i)
    {
        auto* dot = part<juce::ImageComponent>("PageButton" + juce::String(i));
        ASSERT_NE(dot, nullptr);
        // The dots stand 19 pixels apart, so the third one starts at x = 38.
        EXPECT_EQ(dot->getX(), 19 * i);
        // The tip shown first is drawn at random, so the expected dot and caption follow the
        // wizard's current tip instead of being fixed to tip 0.
        const auto expected = sxGetInterfaceArt(i == w.getCurrentTip() ? "swipe_dot_active" : "swipe_dot_normal");
        EXPECT_EQ(dot->getImage().getPixelAt(7, 7), expected.getPixelAt(7, 7)) << i;
    }
    EXPECT_EQ(part<juce::Label>("tipsCaptionLabel")->getText(), "Tip " + juce::String(w.getCurrentTip()));
}

TEST_F(NewProjectWizardTest, PresetsAndTheCustomSizeAreStoredAndShown)
{
    holdKeyboardFocus();
    auto& w = open();
    click(*part("tallImageSizeButton"));
    // The tall preset is stored as mode 1 together with its size, which is the wide preset's 3360
    // x 2376 with the sides swapped.
    EXPECT_EQ(settings().getIntValue("newProjectWizardCurrentSelectedSizeMode", -1), 1);
    EXPECT_EQ(settings().getIntValue("newProjectWizardCustomWidth", -1), 2376);
    EXPECT_EQ(settings().getIntValue("newProjectWizardCustomHeight", -1), 3360);

    // Changing to the custom size keeps the numbers of the preset before it, so the boxes start
    // from the tall 2376 x 3360.
    click(*part("customImageSizeButton"));
    EXPECT_EQ(settings().getIntValue("newProjectWizardCurrentSelectedSizeMode", -1), 3);
    EXPECT_TRUE(w.getCustomSizeArea()->isVisible());
    // The area counts as visible at once, but it fades in while the hint moves down; both must
    // have finished before the boxes are used.
    ASSERT_TRUE(testloop::runUntil([&] { return w.getCustomSizeArea()->getAlpha() == 1.0f && w.getStartHint()->getY() == 403; }));
    auto* widthBox = part<SxNewProjectTextBoxItem>("widthTextEditor");
    auto* heightBox = part<SxNewProjectTextBoxItem>("heightTextEditor");
    EXPECT_EQ(widthBox->getLabel()->getText(), "2376");
    EXPECT_EQ(heightBox->getLabel()->getText(), "3360");

    // With neither box being edited there is nothing to switch from, and the call says so by
    // returning false.
    EXPECT_FALSE(w.switchEditedSize());
    click(*widthBox->getLabel());
    EXPECT_TRUE(w.switchEditedSize());
    EXPECT_TRUE(heightBox->isEditing());
    // The new box starts editing at once, while the old one stops only when its focus loss has
    // been handled. Without the wait both could count as editing at the next switch.
    ASSERT_TRUE(testloop::runUntil([&] { return !widthBox->isEditing(); }));
    EXPECT_TRUE(w.switchEditedSize());
    EXPECT_TRUE(widthBox->isEditing());
    ASSERT_TRUE(testloop::runUntil([&] { return !heightBox->isEditing(); }));

    widthBox->getEditor()->setText("1200", true);
    widthBox->getEditor()->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    ASSERT_TRUE(testloop::runPostedMessages());
    EXPECT_EQ(w.getProjectWidth(), 1200);
    // Committing the width box writes the width alone; the height and the custom mode stay as they
    // were.
    EXPECT_EQ(settings().getIntValue("newProjectWizardCustomWidth", -1), 1200);
    EXPECT_EQ(settings().getIntValue("newProjectWizardCustomHeight", -1), 3360);
    EXPECT_EQ(settings().getIntValue("newProjectWizardCurrentSelectedSizeMode", -1), 3);

    // A new wizard opens on what was stored.
    delete wizard.getComponent();
    auto& again = open();
    EXPECT_TRUE(part<SxNewProjectImageSizeButton>("customImageSizeButton")->isSelected());
    EXPECT_EQ(again.getProjectWidth(), 1200);
    EXPECT_EQ(again.getProjectHeight(), 3360);
    // Checked without a wait: a wizard that opens on the custom size has its hint in the lower
    // place from the start.
    EXPECT_EQ(again.getStartHint()->getY(), 403);
    EXPECT_TRUE(again.getCustomSizeArea()->isVisible());

    // A preset clicked while a box edits keeps the preset.
    auto* box = part<SxNewProjectTextBoxItem>("widthTextEditor");
    click(*box->getLabel());
    box->getEditor()->setText("777", true);
    // The click also ends the edit in the width box, so the typed 777 and the preset compete for
    // the width.
    click(*part("squareImageSizeButton"));
    ASSERT_TRUE(testloop::runUntil([&] { return !box->isEditing(); }));
    EXPECT_EQ(box->getLabel()->getText(), "777");
    // The text 777 stays in the box, but the project size and both stored sides are the preset's
    // 3000.
    EXPECT_EQ(again.getProjectWidth(), 3000);
    EXPECT_EQ(again.getProjectHeight(), 3000);
    EXPECT_EQ(settings().getIntValue("newProjectWizardCustomWidth", -1), 3000);
    EXPECT_EQ(settings().getIntValue("newProjectWizardCustomHeight", -1), 3000);
}

TEST_F(NewProjectWizardTest, AFocusLossAfterAPresetClickStillReportsTheNextEdit)
{
    holdKeyboardFocus();
    auto& w = open();
    // Here the presets are clicked while no box is being edited. There is no edit to pass over, so
    // the next one must count in full and bring 1500 to both the wizard and the settings.
    click(*part("tallImageSizeButton"));
    click(*part("customImageSizeButton"));
    auto* box = part<SxNewProjectTextBoxItem>("widthTextEditor");
    click(*box->getLabel());
    box->getEditor()->setText("1500", true);
    click(*part("tipsContainer"));
    // Ends the edit whether or not the click before it has already taken the focus.
    box->getEditor()->unfocusAllComponents();
    ASSERT_TRUE(testloop::runUntil([&] { return !box->isEditing(); }));
    EXPECT_EQ(w.getProjectWidth(), 1500);
    EXPECT_EQ(settings().getIntValue("newProjectWizardCustomWidth", -1), 1500);
}

TEST_F(NewProjectWizardTest, StoredChoicesOutOfRangeReadAsDefaultsAndSizesBelowOneAsTheDefaultSide)
{
    // Background modes run from 0 to 2, so 7 falls back to the colour style.
    settings().setValue("newProjectWizardBackgroundMode", 7);
    // Mode 3 is a valid choice and makes the wizard read the two custom sides below; -5 and 0 are
    // each replaced by 2000.
    settings().setValue("newProjectWizardCurrentSelectedSizeMode", 3);
    settings().setValue("newProjectWizardCustomWidth", -5);
    settings().setValue("newProjectWizardCustomHeight", 0);
    settings().setValue("newProjectWizardImageColor.red", 999);
    settings().setValue("newProjectWizardImageColor.green", -3);
    auto& w = open();
    EXPECT_EQ(w.getBackgroundMode(), SxNewProjectWizard::colourBackground);
    EXPECT_EQ(w.getProjectWidth(), 2000);
    EXPECT_EQ(w.getProjectHeight(), 2000);
    // Red 999 is limited to 255 and green -3 to 0. Blue was not stored and reads as 255, which
    // gives opaque magenta.
    EXPECT_EQ(w.getColour(), 0xffff00ffu);

    // Size modes end at 3, so 9 falls back to the wide preset.
    settings().setValue("newProjectWizardCurrentSelectedSizeMode", 9);
    delete wizard.getComponent();
    auto& other = open();
    EXPECT_EQ(other.getSizeMode(), SxNewProjectWizard::SizeMode::wide);
}

TEST_F(NewProjectWizardTest, ThePaperStyleShowsTheListInACallOutAndStoresTheChosenPaper)
{
    auto& w = open();
    clickSegment(2);
    EXPECT_EQ(settings().getIntValue("newProjectWizardBackgroundMode", -1), 2);
    auto* list = part<GenericImageList>("imageList");
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    EXPECT_FALSE(part("backgroundColorPicker")->isVisible());
    EXPECT_EQ(list->getBounds(), juce::Rectangle<int>(757, 145, 53, 53));
    EXPECT_TRUE(list->inCallOut);
    EXPECT_EQ(list->boundsText, "473, 115, left + 360, top + 350");
    EXPECT_EQ(list->columns, 4);
    EXPECT_FALSE(list->showNumberBadges);
    EXPECT_TRUE(list->showSelectionFrame);
    EXPECT_EQ(list->titleText, "Background");
    EXPECT_EQ(list->itemCount, 6);
    // With nothing stored yet the second paper is selected, which is why sketch01 is the texture
    // expected elsewhere.
    EXPECT_EQ(list->getSelectedIndex(), 1);

    list->toggleList();
    ASSERT_TRUE(list->isListOpen());
    // Thumbnail 3 stands for sketch03. The wizard takes the choice over later, hence the wait.
    click(*list->getThumbnails()[3]);
    ASSERT_TRUE(testloop::runUntil([&] { return w.getTextureName() == "sketch03"; }));
    EXPECT_EQ(settings().getValue("newProjectWizardTextureImage"), "sketch03");
    // The choice has already been written out, not just held in memory.
    EXPECT_FALSE(settings().needsToBeSaved());
}

TEST_F(NewProjectWizardTest, ThePaperListHiddenWithTheWindowClosesAndOpensAgain)
{
    auto& w = open();
    clickSegment(2);
    auto* list = part<GenericImageList>("imageList");
    list->toggleList();
    ASSERT_NE(list->getCallOutBox(), nullptr);
    // Hiding the window closes the open list at once, without a choice being made.
    window->setVisible(false);
    EXPECT_FALSE(list->isListOpen());
    EXPECT_EQ(list->getCallOutBox(), nullptr);
    // Lets the end of the modal state be handled first; a modal component left behind would keep
    // blocking input to the rest of the window.
    ASSERT_TRUE(testloop::runPostedMessages());
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_TRUE(frame.areMainControlsEnabled());
    // A list closed this way leaves the texture as it was.
    EXPECT_EQ(w.getTextureName(), "sketch01");

    // State left over from the forced closing would show here, as a list that does not open or a
    // choice that does not arrive.
    window->setVisible(true);
    list->toggleList();
    ASSERT_TRUE(list->isListOpen());
    click(*list->getThumbnails()[2]);
    ASSERT_TRUE(testloop::runUntil([&] { return w.getTextureName() == "sketch02"; }));
}

TEST_F(NewProjectWizardTest, AnEmptyOrMissingPaperGroupGivesAnEmptyListAndNewProjectStillWorks)
{
    for (const int count : { 0, -1 })
    {
        // 0 writes both groups without items, -1 leaves both out of the archive; the wizard must
        // treat the two alike.
        writePaperGroups(count, count);
        owner.calls.clear();
        open();
        clickSegment(2);
        auto* list = part<GenericImageList>("imageList");
        EXPECT_TRUE(list->isVisible()) << count;
        EXPECT_EQ(list->getBounds(), juce::Rectangle<int>(757, 145, 53, 53)) << count;
        EXPECT_EQ(list->itemCount, 0) << count;
        EXPECT_TRUE(list->getThumbnails().isEmpty()) << count;
        click(*part("projectWizardDoneButton"));
        ASSERT_TRUE(testloop::runUntil([&] { return owner.calls.size() == 2; })) << count;
        EXPECT_EQ(owner.calls, juce::StringArray({ "create", "closed" })) << count;
        // The descriptions pile up over both rounds while the calls are cleared, so the last one
        // belongs to this round.
        EXPECT_EQ(owner.descriptions.back()->backgroundMode, 2) << count;
        // The next round opens another wizard and overwrites the pointer, so this one must be gone
        // first.
        ASSERT_TRUE(testloop::runUntil([&] { return wizard == nullptr; })) << count;
    }
}

TEST_F(NewProjectWizardTest, AChosenPaperPastThePaperGroupKeepsTheTexture)
{
    // More thumbnails than papers: the later thumbnails name no paper.
    writePaperGroups(6, 3);
    auto& w = open();
    clickSegment(2);
    auto* list = part<GenericImageList>("imageList");
    // With six thumbnails and three papers, 3 and 5 have a thumbnail but no paper, 99 is past both
    // groups and -1 is before them. The wizard is called directly, since no click could send the
    // last two.
    for (const int index : { 3, 5, 99, -1 })
    {
        w.imageChosen(list, index);
        EXPECT_EQ(w.getTextureName(), "sketch01") << index;
    }
    // Index 2 is the last one that has a paper, so it is taken and stored.
    w.imageChosen(list, 2);
    EXPECT_EQ(w.getTextureName(), "sketch02");
    EXPECT_EQ(settings().getValue("newProjectWizardTextureImage"), "sketch02");
}

TEST_F(NewProjectWizardTest, TheImageStyleOpensTheChooserAndACancelOrAClearFallsBackToColour)
{
    auto& w = open();
    clickSegment(0);
    auto* well = part<SxCustomImageComponent>("customImageComponent");
    ASSERT_NE(well, nullptr);
    EXPECT_TRUE(well->isVisible());
    // Picking the image style opens the file chooser straight away, with no further click.
    ASSERT_NE(well->getFileChooser(), nullptr);
    juce::Component* dialog = nullptr;
    // The dialog is a window of its own and not a child of the wizard, so it is looked for by name
    // among the desktop's windows until it appears.
    ASSERT_TRUE(testloop::runUntil([&] {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* c = juce::Desktop::getInstance().getComponent(i); c != nullptr && c->getName() == "Image Selection")
                dialog = c;
        return dialog != nullptr;
    }));
    // A modal result of 0 is what a cancelled dialog gives.
    dialog->exitModalState(0);
    ASSERT_TRUE(testloop::runUntil([&] { return w.getBackgroundMode() == SxNewProjectWizard::colourBackground; }));
    EXPECT_EQ(settings().getIntValue("newProjectWizardBackgroundMode", -1), 1);
    EXPECT_TRUE(part("backgroundColorPicker")->isVisible());
    EXPECT_FALSE(well->isVisible());

    // The well's close button sends a load with no path: no project starts.
    w.customImageClosed();
    w.customImageLoaded(nullptr, {});
    EXPECT_EQ(w.getBackgroundMode(), SxNewProjectWizard::colourBackground);
    // A project start is reported on a later turn, so the queue has to run before the empty list
    // of calls means anything.
    ASSERT_TRUE(testloop::runPostedMessages());
    EXPECT_TRUE(owner.calls.isEmpty());
}

TEST_F(NewProjectWizardTest, AChosenPhotoStartsTheProjectOnALaterTurn)
{
    auto& w = open();
    const auto photo = home.getHome().getChildFile("photo.png");
    {
        // The inner block destroys the stream, which writes out and closes the file before the
        // wizard reads it.
        juce::FileOutputStream out(photo);
        juce::Image image(juce::Image::RGB, 4, 4, true);
        juce::PNGImageFormat().writeImageToStream(image, out);
    }
    auto* well = part<SxCustomImageComponent>("customImageComponent");
    well->loadFromFile(photo, true);
    EXPECT_EQ(w.getBackgroundMode(), SxNewProjectWizard::imageBackground);
    // The wizard hides at once, while the owner hears of the project only when the loop turns.
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(owner.calls.isEmpty());
    ASSERT_TRUE(testloop::runUntil([&] { return owner.calls.size() == 2; }));
    EXPECT_EQ(owner.calls, juce::StringArray({ "create", "closed" }));
    EXPECT_EQ(owner.descriptions[0]->backgroundMode, 0);
    EXPECT_EQ(owner.descriptions[0]->imageFile, photo);
    ASSERT_TRUE(testloop::runUntil([&] { return wizard == nullptr; }));
}

TEST_F(NewProjectWizardTest, NewProjectHandsOverTheChoicesAndTheWizardGoesOnce)
{
    open();
    click(*part("projectWizardDoneButton"));
    // Told on a later turn of the loop, outside the button's click.
    EXPECT_TRUE(owner.calls.isEmpty());
    EXPECT_FALSE(wizard->isVisible());
    ASSERT_TRUE(testloop::runUntil([&] { return owner.calls.size() == 2; }));
    EXPECT_EQ(owner.calls, juce::StringArray({ "create", "closed" }));
    const auto& d = *owner.descriptions[0];
    EXPECT_EQ(d.width, 3360);
    EXPECT_EQ(d.height, 2376);
    EXPECT_EQ(d.backgroundMode, 1);
    EXPECT_EQ(d.colour, 0xffffffffu);
    EXPECT_EQ(d.textureName, "sketch01");
    EXPECT_EQ(d.imageFile, juce::File());
    ASSERT_TRUE(testloop::runUntil([&] { return wizard == nullptr; }));
    // The canvas no longer reaches the deleted wizard.
    clickCanvas();
    EXPECT_EQ(owner.calls.size(), 2);

    // An owner that deletes the wizard while it is told is safe too.
    auto& second = open();
    // The owner now deletes the wizard inside the create call, before the wizard has finished
    // reporting.
    owner.deleteWizardOnCreate = &second;
    click(*part("projectWizardDoneButton"));
    ASSERT_TRUE(testloop::runUntil([&] { return wizard == nullptr; }));
    // Gives a late "closed" the chance to arrive before the calls are counted.
    ASSERT_TRUE(testloop::runPostedMessages());
    // Two calls from the first wizard and a single "create" from the second: once deleted, it
    // sends no "closed".
    EXPECT_EQ(owner.calls.size(), 3);
}

TEST_F(NewProjectWizardTest, OpenProjectMoreInfoTheCanvasAndTheChip)
{
    ScopedEnvironment environment;
    RecordingOpener opener(environment, home.getHome());
    auto& w = open();
    click(*part("openProjectButton"));
    EXPECT_TRUE(owner.calls.isEmpty());
    ASSERT_TRUE(testloop::runUntil([&] { return ! owner.calls.isEmpty(); }));
    EXPECT_EQ(owner.calls, juce::StringArray({ "open" }));
    click(*part("urlButton"));
    ASSERT_TRUE(opener.waitForStarts(1));
    EXPECT_EQ(opener.starts()[0], juce::StringArray({ "https://example.org/more" }));
    // Neither asking to open a project nor following the link closes the wizard.
    EXPECT_TRUE(w.isVisible());

    auto* chip = part<SxColorPickerStandAlone>("backgroundColorPicker");
    // The bytes after the alpha, 0a 14 1e, are 10, 20 and 30; the settings keep each channel under
    // its own key.
    chip->colourChanged(chip->getPicker(), 0xff0a141eu);
    EXPECT_EQ(settings().getIntValue("newProjectWizardImageColor.red", -1), 10);
    EXPECT_EQ(settings().getIntValue("newProjectWizardImageColor.green", -1), 20);
    EXPECT_EQ(settings().getIntValue("newProjectWizardImageColor.blue", -1), 30);

    clickCanvas();
    // A click beside the wizard tells the owner within the click itself and creates no project;
    // the wizard's deletion follows later.
    EXPECT_EQ(owner.calls, juce::StringArray({ "open", "closed" }));
    EXPECT_TRUE(owner.descriptions.empty());
    ASSERT_TRUE(testloop::runUntil([&] { return wizard == nullptr; }));
}

TEST_F(NewProjectWizardTest, DropsStartAProjectWithTheFirstImageFile)
{
    auto& w = open();
    struct Case
    {
        juce::StringArray files;
        bool interested;
    };
    // The extension is matched whatever its case, and one image among several files is enough.
    const Case cases[] = { { { "a.TIFF" }, true }, { { "b.tif" }, true }, { { "c.JpEg" }, true }, { { "d.png" }, true },
                           { { "notes.txt" }, false }, { { "notes.txt", "a.jpg" }, true } };
    for (const auto& c : cases)
        EXPECT_EQ(w.isInterestedInFileDrag(c.files), c.interested) << c.files.joinIntoString(",");

    w.filesDropped({ "notes.txt" }, 0, 0);
    EXPECT_TRUE(owner.calls.isEmpty());
    const auto scan = home.getHome().getChildFile("scan.tiff");
    ASSERT_TRUE(writeTinyTiff(scan));
    // The text file is passed over, so the second path is the one that starts the project.
    w.filesDropped({ "notes.txt", scan.getFullPathName() }, 0, 0);
    ASSERT_TRUE(testloop::runUntil([&] { return ! owner.descriptions.empty(); }));
    // Exactly one description also shows that the earlier drop without an image started nothing,
    // not even late.
    ASSERT_EQ(owner.descriptions.size(), 1u);
    EXPECT_EQ(owner.descriptions[0]->backgroundMode, 0);
    EXPECT_EQ(owner.descriptions[0]->imageFile, scan);
}

TEST_F(NewProjectWizardTest, TipsStepWithinThePicturesAndPaintStretched)
{
    auto& w = open();
    auto* left = part<juce::Button>("leftButton");
    auto* right = part<juce::Button>("rightButton");
    // The first tip is at most number 2, so three steps reach 0 from any start with at least one
    // step to spare, which must stay at 0. The wizard is called directly because a disabled arrow
    // would ignore a click.
    for (int i = 0; i < 3; ++i)
        w.controlChanged(left);
    EXPECT_EQ(w.getCurrentTip(), 0);
    EXPECT_FALSE(left->isEnabled());
    click(*right);
    click(*right);
    EXPECT_EQ(w.getCurrentTip(), 2);
    EXPECT_EQ(part<juce::Label>("tipsCaptionLabel")->getText(), "Tip 2");
    EXPECT_EQ(part<juce::ImageComponent>("PageButton2")->getImage().getPixelAt(7, 7),
              sxGetInterfaceArt("swipe_dot_active").getPixelAt(7, 7));
    EXPECT_FALSE(right->isEnabled());

    auto* separator = part("underScoreSeperatorComponent");
    EXPECT_EQ(pixelOf(*separator, 100, 1), juce::Colour(211, 211, 211));
    // The line is thin: the separator is painted at row 1 and transparent at row 5.
    EXPECT_EQ(pixelOf(*separator, 100, 5).getAlpha(), 0);
    auto* picture = part("tipsPaintContainer");
    EXPECT_EQ(picture->getBounds(), juce::Rectangle<int>(3, 3, 394, 294));
    // The 40 x 30 picture fills 394 x 294, so the quadrants meet near x = 197 and y = 147. The
    // samples lie well away from those edges, where scaling could blend colours, and white at the
    // top left belongs to tip 2.
    const struct
    {
        int x, y;
        juce::Colour colour;
    } quadrants[] = { { 50, 50, juce::Colours::white }, { 340, 50, juce::Colours::blue },
                      { 50, 240, juce::Colours::yellow }, { 340, 240, juce::Colours::magenta } };
    for (const auto& q : quadrants)
        EXPECT_EQ(pixelOf(*picture, q.x, q.y), q.colour) << q.x << "," << q.y;
}

TEST_F(NewProjectWizardTest, TipsWithoutACaptionShowAnEmptyCaption)
{
    auto& w = open(3, 1);
    auto* caption = part<juce::Label>("tipsCaptionLabel");
    // The first tip shown is drawn at random: step back to the first.
    for (int i = 0; i < 2; ++i)
        w.controlChanged(part("leftButton"));
    // Two steps back are enough from any of the three tips.
    ASSERT_EQ(w.getCurrentTip(), 0);
    EXPECT_EQ(caption->getText(), "Tip 0");
    // The captions hold one entry only. Tips 1 and 2 must clear the text, not leave "Tip 0"
    // standing.
    for (const int tip : { 1, 2 })
    {
        w.controlChanged(part("rightButton"));
        EXPECT_EQ(w.getCurrentTip(), tip);
        EXPECT_EQ(caption->getText(), "") << tip;
    }
}

TEST_F(NewProjectWizardTest, OneOrNoTipsPicturesDisableBothArrows)
{
    auto& one = open(1);
    // Sends the step past the disabled button, so the wizard itself has to cope with having
    // nowhere to go.
    one.controlChanged(part("rightButton"));
    EXPECT_FALSE(part("leftButton")->isEnabled());
    EXPECT_FALSE(part("rightButton")->isEnabled());
    delete wizard.getComponent();

    auto& none = open(0);
    none.controlChanged(part("rightButton"));
    EXPECT_FALSE(part("leftButton")->isEnabled());
    EXPECT_FALSE(part("rightButton")->isEnabled());
    // Without pictures the holder of the page dots is not there at all.
    EXPECT_FALSE(hasPart("wizardPageHolderComp"));
    EXPECT_EQ(part<juce::Label>("tipsCaptionLabel")->getText(), "");
    auto* picture = part("tipsPaintContainer");
    // Makes the picture area paint with no picture to draw. The image is not examined; the point
    // is that painting gets through.
    picture->createComponentSnapshot(picture->getLocalBounds());
}
