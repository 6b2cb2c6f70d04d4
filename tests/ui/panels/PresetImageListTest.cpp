/*
 * Tests the list of preset thumbnails against real files in a private home: layout, favourites,
 * picture sources, delete mode, the hover pop-up and the folder rules. Most tests write presets
 * into the folder first and then call makeList, because the list reads the folder when it reloads.
 * Clicks are fed to the list and its buttons directly, and the message loop is run afterwards so
 * that posted clicks and delayed calls take effect. Presets, badges and stars are tied together by
 * component names that hold an index, and a reload replaces these components, so pointers to them
 * must be looked up again.
 */
#include "ui/panels/PresetImageList.h"
#include "ui/panels/PresetImageListButton.h"
#include "ui/panels/PresetImageListCategory.h"

#include "PresetStripTestSupport.h"

#include "app/PresetContainerFile.h"
#include "core/SxApplicationFolder.h"
#include "core/SxImageBridges.h"
#include "ui/kit/ColorComponent.h"
#include "ui/kit/SxCallOutBox.h"
#include "ui/kit/SxImageButton.h"
#include "ui/kit/SxScroller.h"

#include <gtest/gtest.h>

#include <memory>
#include <unistd.h>

using namespace presetstriptest;

namespace
{
    // Only records: the tests read from here which files the list reported, and nothing is applied
    // to a photo.
    class RecordingCallback : public PresetImageListCallback
    {
    public:
        void presetClicked(const juce::File& file) override { clicked.add(file); }
        void presetDeleted(const juce::File& file) override { deleted.add(file); }

        juce::Array<juce::File> clicked, deleted;
    };

    class PresetImageListTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            frame = std::make_unique<PhotoFrame>();
            // The last part has to match the name that makeList passes to the list, since the list
            // looks for its presets in the folder of that name.
            folder = getApplicationFolder().getChildFile("EffectPresets").getChildFile("Tessaryn");
            ASSERT_TRUE(folder.createDirectory());
        }

        void TearDown() override
        {
            // The list leaves its parent first. The hover box is also a child of the frame, though
            // it is tracked by a static pointer, so it is dismissed before the frame goes.
            list.reset();
            PresetImageListButton::dismissCurrentHoverCallOut();
            frame.reset();
        }

        juce::File addPreset(const juce::String& name)
        {
            auto file = folder.getChildFile(name + ".pre");
            // EXPECT and not ASSERT, because the ASSERT macros cannot be used in a function that
            // returns a value.
            EXPECT_TRUE(writeVer2Preset(file));
            return file;
        }

        void setFavourites(const juce::String& text)
        {
            // Changes the open settings object only. A test that reads the file calls saveIfNeeded
            // itself.
            frame->getMainSettings()->setValue("presetFavString", text);
        }

        // Replaces the list of an earlier call, so references and button pointers from before are
        // invalid afterwards. The size is set before the reload because the thumbnails are laid
        // out from it.
        PresetImageList& makeList(int width, int height, bool grid = false)
        {
            list = std::make_unique<PresetImageList>("Tessaryn", grid);
            list->setCallback(&callback);
            frame->addAndMakeVisible(*list);
            list->setBounds(0, 0, width, height);
            list->reload();
            return *list;
        }

        juce::StringArray shownOrder() const
        {
            // Left to right (then top to bottom) by the buttons' positions.
            juce::Array<PresetImageListButton*> sorted(list->getButtons());
            // Sorts a copy, so the list's own button array keeps its order. Comparing y before x
            // makes the same helper work for the strip and for the one-column grid.
            std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) {
                return a->getY() != b->getY() ? a->getY() < b->getY() : a->getX() < b->getX();
            });
            juce::StringArray names;
            for (auto* button : sorted)
                names.add(button->presetFile.getFileNameWithoutExtension());
            return names;
        }

        // The pointer is valid until the next reload or delete, which build new buttons.
        PresetImageListButton* buttonFor(const juce::String& name) const
        {
            for (auto* button : list->getButtons())
                if (button->presetFile.getFileNameWithoutExtension() == name)
                    return button;
            return nullptr;
        }

        // Badges and stars carry the index of their preset as their name.
        static SxImageButton* findByName(const juce::Array<SxImageButton*>& items, juce::Button* button)
        {
            // An unknown preset arrives here as a null button and gives null, which click then
            // reports as a failure.
            if (button != nullptr)
                for (auto* item : items)
                    if (item->getName() == button->getName())
                        return item;
            return nullptr;
        }

        // Goes by the badge's current name, so a badge that a test has renamed can no longer be
        // found this way.
        SxImageButton* badgeFor(const juce::String& name) const
        {
            return findByName(list->getDeleteBadges(), buttonFor(name));
        }

        SxImageButton* starFor(const juce::String& name) const
        {
            return findByName(list->getFavouriteStars(), buttonFor(name));
        }

        // A click as the list sees it: the press reaches the list (it listens
        // to everything on its content), then the button clicks.
        void click(juce::Button* button)
        {
            ASSERT_NE(button, nullptr);
            const juce::Point<float> where(1.0f, 1.0f);
            // The event belongs to the button but is handed to the list, as a press on its content
            // would be.
            list->mouseDown(mouseEventAt(*button, where, where));
            button->triggerClick();
            // triggerClick only posts the click; it is delivered here. The short run after it
            // leaves time for calls that the click itself delays.
            testloop::runPostedMessages();
            runLoopFor(20);
        }

        // A press and release on the list itself (empty area).
        void clickEmptyArea()
        {
            // The thumbnails start 5 pixels in from the content's edges, so this point touches
            // none of them.
            const juce::Point<float> where(2.0f, 2.0f);
            list->mouseDown(mouseEventAt(*list, where, where));
            list->mouseUp(mouseEventAt(*list, where, where));
        }

        juce::String storedFavourites() const
        {
            // What is on disk, not what the open settings object holds.
            juce::PropertiesFile::Options options;
            options.storageFormat = juce::PropertiesFile::storeAsXML;
            // A second properties object reads the file afresh, so a change that was never saved
            // does not show up.
            juce::PropertiesFile onDisk(frame->getMainSettings()->getFile(), options);
            return onDisk.getValue("presetFavString");
        }

        TemporaryHome home;
        std::unique_ptr<PhotoFrame> frame;
        juce::File folder;
        // Declared before the list, so that the list never outlives the callback it points to.
        RecordingCallback callback;
        std::unique_ptr<PresetImageList> list;
    };
}

TEST_F(PresetImageListTest, StripGeometryForThreePresets)
{
    for (auto name : { "A", "B", "C" })
        addPreset(name);

    auto& strip = makeList(500, 160);
    EXPECT_EQ(strip.getThumbnailSize(), 108.0f);
    EXPECT_EQ(strip.getLabelHeight(), 39);
    ASSERT_NE(strip.getContent(), nullptr);
    // Three thumbnails of 108 with 5 pixels before each and 5 after the last: 3 x 113 + 5 = 344.
    // The same step of 113 gives the x positions 5, 118 and 231.
    EXPECT_EQ(strip.getContent()->getWidth(), 344);
    EXPECT_EQ(strip.getContent()->getName(), "insideComponent");
    ASSERT_EQ(strip.getButtons().size(), 3);
    EXPECT_EQ(strip.getButtons()[0]->getBounds(), juce::Rectangle<int>(5, 5, 108, 108));
    EXPECT_EQ(strip.getButtons()[1]->getX(), 118);
    EXPECT_EQ(strip.getButtons()[2]->getX(), 231);
    EXPECT_EQ(strip.getScroller()->getComponentID(), "scrollerComponent");
    EXPECT_TRUE(strip.getScroller()->isHorizontalScrollBarShown());
    EXPECT_FALSE(strip.getScroller()->isVerticalScrollBarShown());

    // Wider than 344 + 60: centred.
    EXPECT_EQ(strip.getScroller()->getBounds(), juce::Rectangle<int>(78, 0, 344, 160));

    // Not wider than 404: the scroller fills the list.
    strip.setBounds(0, 0, 404, 160);
    strip.reload();
    EXPECT_EQ(strip.getScroller()->getBounds(), juce::Rectangle<int>(0, 0, 404, 160));

    // A resize centres again without the margin.
    strip.setSize(350, 160);
    // A reload centres only when more than 60 pixels are to spare, but a resize centres whenever
    // the content fits: (350 - 344) / 2 = 3. At 340 the content no longer fits and the scroller
    // takes the full width.
    EXPECT_EQ(strip.getScroller()->getBounds(), juce::Rectangle<int>(3, 0, 344, 160));
    strip.setSize(340, 160);
    EXPECT_EQ(strip.getScroller()->getBounds(), juce::Rectangle<int>(0, 0, 340, 160));

    // Label, badge, star and shadow around the first thumbnail.
    auto* first = strip.getButtons()[0];
    ASSERT_NE(first->nameLabel, nullptr);
    EXPECT_EQ(first->nameLabel->getText(), first->presetFile.getFileNameWithoutExtension());
    // The label begins where the thumbnail ends, at 5 + 108 = 113, and is as tall as
    // getLabelHeight says. The badge lies in the upper left of the thumbnail and the star in the
    // upper right.
    EXPECT_EQ(first->nameLabel->getBounds(), juce::Rectangle<int>(17, 113, 85, 39));
    EXPECT_EQ(strip.getDeleteBadges()[0]->getBounds(), juce::Rectangle<int>(10, 7, 29, 29));
    EXPECT_EQ(strip.getFavouriteStars()[0]->getBounds(), juce::Rectangle<int>(75, 10, 23, 23));
    EXPECT_EQ(strip.getFavouriteStars()[0]->getTooltip(), "Moves this preset to the beginning");
    EXPECT_EQ(strip.getDeleteBadges()[0]->getTooltip(), "Permanently deletes this preset");
    // Badges and the highlight exist from the start and are merely hidden, so delete mode and a
    // click only have to show them.
    EXPECT_FALSE(strip.getDeleteBadges()[0]->isVisible());
    ASSERT_NE(strip.getHighlight(), nullptr);
    EXPECT_FALSE(strip.isHighlightShown());
}

TEST_F(PresetImageListTest, GridModeStacksOneColumn)
{
    for (auto name : { "A", "B", "C" })
        addPreset(name);

    auto& grid = makeList(300, 400, true);
    // In grid mode the thumbnail size follows the width, here 283 for 300. The rows are 283 + 5 =
    // 288 apart, which gives y 5, 293 and 581, and the last one ends at 864, far below the 400
    // visible pixels.
    EXPECT_EQ(grid.getThumbnailSize(), 283.0f);
    ASSERT_EQ(grid.getButtons().size(), 3);
    EXPECT_EQ(grid.getButtons()[0]->getPosition(), juce::Point<int>(5, 5));
    EXPECT_EQ(grid.getButtons()[1]->getPosition(), juce::Point<int>(5, 293));
    EXPECT_EQ(grid.getButtons()[2]->getPosition(), juce::Point<int>(5, 581));
    EXPECT_TRUE(grid.getScroller()->isVerticalScrollBarShown());
    EXPECT_FALSE(grid.getScroller()->isHorizontalScrollBarShown());
    EXPECT_FALSE(grid.getScroller()->isDraggingHorizontally());
    // The grid has no name labels, so code that goes through the buttons must expect a null one.
    EXPECT_EQ(grid.getButtons()[0]->nameLabel, nullptr);
}

TEST_F(PresetImageListTest, MissingFolderAndEmptyFolderGiveAnEmptyStrip)
{
    // SetUp created the folder, so it has to be removed again for this case.
    folder.deleteRecursively();
    auto& strip = makeList(500, 160);
    EXPECT_TRUE(strip.getButtons().isEmpty());
    ASSERT_NE(strip.getScroller(), nullptr);
    // The scroller is always there, but without presets it has no content. Callers of getContent
    // have to allow for null.
    EXPECT_EQ(strip.getContent(), nullptr);
    // With nothing to delete the mode does not switch on. The resize after it checks that the
    // layout copes without content.
    strip.toggleDeleteMode();
    EXPECT_FALSE(strip.isDeleteModeOn());
    strip.setSize(300, 160);
}

TEST(PresetFavouritesParse, StoredTextsOfAllShapes)
{
    struct Case
    {
        const char* stored;
        std::vector<juce::String> expected;
    };
    // A name counts only when a semicolon follows it, so "A;B" gives just "A" and a text without a
    // separator gives nothing. Spaces around the whole text are dropped, while empty names between
    // separators are kept: "A;;B;" gives three entries.
    const Case cases[] = {
        { "", {} },
        { "B;", { "B" } },
        { "A;B", { "A" } },
        { "  A;B;  ", { "A", "B" } },
        { ";;", { "", "" } },
        { "A;;B;", { "A", "", "B" } },
        { "no separator", {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(PresetImageList::parseFavourites(c.stored), c.expected) << c.stored;

    // Joining ends every name with a semicolon, the last one too; otherwise parsing the stored
    // text would lose the last favourite.
    EXPECT_EQ(PresetImageList::joinFavourites({ "A", "B" }), "A;B;");
    EXPECT_EQ(PresetImageList::joinFavourites({}), "");
}

TEST_F(PresetImageListTest, FavouritesComeFirst)
{
    for (auto name : { "A", "B", "C" })
        addPreset(name);

    setFavourites("B;");
    makeList(500, 160);
    // Favourites come first, and the others follow in their usual order.
    EXPECT_EQ(shownOrder(), juce::StringArray({ "B", "A", "C" }));
    EXPECT_TRUE(starFor("B")->isVisible());
    EXPECT_FALSE(starFor("A")->isVisible());

    // The missing last semicolon is intended: B is not read as a favourite, and the order is the
    // plain one again.
    setFavourites("A;B");
    makeList(500, 160);
    EXPECT_EQ(shownOrder(), juce::StringArray({ "A", "B", "C" }));
    EXPECT_EQ(list->getFavourites(), std::vector<juce::String>({ "A" }));
}

TEST_F(PresetImageListTest, StarClickStoresAtOnceAndReordersWhenDeleteModeEnds)
{
    for (auto name : { "A", "B", "C" })
        addPreset(name);
    setFavourites("B;");
    // Puts "B;" on disk first, so that the check below sees the file change through the star click
    // alone.
    frame->getMainSettings()->saveIfNeeded();

    auto& strip = makeList(500, 160);
    strip.toggleDeleteMode();
    ASSERT_TRUE(strip.isDeleteModeOn());
    runLoopFor(20);
    click(starFor("C"));
    // The new favourite is added at the end and saved at once, while the strip keeps its order so
    // that nothing moves under the pointer during delete mode.
    EXPECT_EQ(storedFavourites(), "B;C;");
    EXPECT_TRUE(strip.isDeleteModeOn());
    EXPECT_EQ(shownOrder(), juce::StringArray({ "B", "A", "C" }));

    strip.toggleDeleteMode();
    EXPECT_FALSE(strip.isDeleteModeOn());
    // Not before the 350 ms of timer 200.
    EXPECT_EQ(shownOrder(), juce::StringArray({ "B", "A", "C" }));
    // Leaving the mode only schedules the new order. Checking the delayed call directly pins the
    // delay without measuring time.
    EXPECT_TRUE(strip.getCalls().deleteModeEnded.isPending());
    EXPECT_EQ(strip.getCalls().deleteModeEnded.getDelayMs(), 350);
    // Now the favourites lead in their stored order, B then C, and A follows.
    ASSERT_TRUE(runLoopUntil([&] { return shownOrder() == juce::StringArray({ "B", "C", "A" }); }));
    EXPECT_FALSE(strip.isDeleteModeOn());

    // Clicking a star off again.
    strip.toggleDeleteMode();
    runLoopFor(20);
    click(starFor("B"));
    // Clicking the star of a favourite takes its name out of the stored text and leaves the
    // others.
    EXPECT_EQ(storedFavourites(), "C;");
}

TEST_F(PresetImageListTest, StarsNeedAPhotoAndDeleteMode)
{
    for (auto name : { "A", "B" })
        addPreset(name);
    auto& strip = makeList(500, 160);

    // The star is hidden outside delete mode, but triggerClick reaches it all the same, so the
    // list itself has to refuse.
    click(starFor("A"));
    EXPECT_TRUE(strip.getFavourites().empty());

    strip.toggleDeleteMode();
    // Delete mode is already on when the photo goes away, so this checks the click and not the way
    // into the mode.
    frame->photoOpen = false;
    runLoopFor(20);
    click(starFor("A"));
    EXPECT_TRUE(strip.getFavourites().empty());
}

TEST_F(PresetImageListTest, PicturesBesideInsideAndRendered)
{
    // One colour for each source, so the centre pixel tells which picture the button shows. The
    // order of preference is the rendered preview, then the ".jpg" beside the preset, then the
    // thumbnail inside it.
    const auto red = juce::Colour(220, 30, 30), blue = juce::Colour(30, 30, 220), green = juce::Colour(30, 200, 30);

    // "A": a VER3 file with a blue thumbnail inside and a red ".jpg" beside.
    const auto presetA = folder.getChildFile("A.pre");
    {
        SxPropertySet set;
        set.setValue("key", "value");
        auto* blueRaster = makeRaster(64, 64, blue);
        ASSERT_NE(blueRaster, nullptr);
        ASSERT_TRUE(writeContainerFile(presetA, set, blueRaster));
        // Gives up the test's own reference once the file has been written.
        blueRaster->release();
    }
    ASSERT_TRUE(writeJpeg(folder.getChildFile("A.jpg"), makePicture(40, 40, red)));

    // "B": the same VER3 form, nothing beside it.
    {
        SxPropertySet set;
        set.setValue("key", "value");
        auto* blueRaster = makeRaster(64, 64, blue);
        ASSERT_TRUE(writeContainerFile(folder.getChildFile("B.pre"), set, blueRaster));
        blueRaster->release();
    }
    // "C": VER2 without a ".jpg"; "D": VER2 with an undecodable ".jpg".
    addPreset("C");
    addPreset("D");
    folder.getChildFile("D.jpg").replaceWithText("not a picture");

    auto& strip = makeList(600, 160);
    ASSERT_EQ(strip.getButtons().size(), 4);

    const auto centreOf = [](const juce::Image& image) {
        return image.getPixelAt(image.getWidth() / 2, image.getHeight() / 2);
    };
    ASSERT_TRUE(buttonFor("A")->getNormalImage().isValid());
    EXPECT_TRUE(isNear(centreOf(buttonFor("A")->getNormalImage()), red));
    // The widths differ by source as well: the ".jpg" keeps its 40 pixels, while the 64 pixel
    // thumbnail from inside the preset arrives at 400.
    EXPECT_EQ(buttonFor("A")->getNormalImage().getWidth(), 40);
    ASSERT_TRUE(buttonFor("B")->getNormalImage().isValid());
    EXPECT_TRUE(isNear(centreOf(buttonFor("B")->getNormalImage()), blue));
    EXPECT_EQ(buttonFor("B")->getNormalImage().getWidth(), 400);

    for (auto name : { "C", "D" })
    {
        auto* button = buttonFor(name);
        // A preset without a usable picture is still a full entry with its label, badge, star and
        // normal size, so it can be applied, marked and deleted.
        EXPECT_FALSE(button->getNormalImage().isValid()) << name;
        ASSERT_NE(button->nameLabel, nullptr);
        EXPECT_EQ(button->nameLabel->getText(), name);
        EXPECT_NE(badgeFor(name), nullptr);
        EXPECT_NE(starFor(name), nullptr);
        EXPECT_EQ(button->getBounds().getWidth(), 108);
    }

    // A rendered preview wins over both and shows at once.
    auto* greenRaster = makeRaster(32, 32, green);
    strip.setRenderedPreview(presetA, greenRaster);
    // Released right after the call, so the checks below also prove that the list does not depend
    // on the caller's reference.
    greenRaster->release();
    EXPECT_TRUE(isNear(centreOf(buttonFor("A")->getNormalImage()), green, 2));
    EXPECT_EQ(strip.getRenderedCacheSize(), 1);
    // The rendered previews survive a reload, though the buttons are built anew.
    strip.reload();
    EXPECT_TRUE(isNear(centreOf(buttonFor("A")->getNormalImage()), green, 2));

    // A second preview of the same file replaces the entry.
    strip.setRenderedPreview(presetA, makePicture(16, 16, blue));
    EXPECT_EQ(strip.getRenderedCacheSize(), 1);
    EXPECT_TRUE(isNear(centreOf(buttonFor("A")->getNormalImage()), blue, 2));

    // Forgetting one preview keeps the others; the forgotten file falls back
    // to its own pictures at the next reload.
    const auto presetB = folder.getChildFile("B.pre");
    strip.setRenderedPreview(presetB, makePicture(16, 16, green));
    // The files come back in the order they were first added; replacing the preview of A did not
    // move it.
    EXPECT_EQ(strip.getRenderedPreviewFiles(), juce::Array<juce::File>({ presetA, presetB }));
    // The result says whether there was an entry to forget, so C, which never had one, and the
    // second call for A both give false.
    EXPECT_FALSE(strip.forgetRenderedPreview(folder.getChildFile("C.pre")));
    EXPECT_TRUE(strip.forgetRenderedPreview(presetA));
    EXPECT_FALSE(strip.forgetRenderedPreview(presetA));
    EXPECT_EQ(strip.getRenderedPreviewFiles(), juce::Array<juce::File>({ presetB }));
    strip.reload();
    // A returns to the red ".jpg" and not to the blue thumbnail, because the file beside the
    // preset has precedence. B still has its preview.
    EXPECT_TRUE(isNear(centreOf(buttonFor("A")->getNormalImage()), red));
    EXPECT_TRUE(isNear(centreOf(buttonFor("B")->getNormalImage()), green, 2));

    strip.clearRenderedPreviews();
    EXPECT_EQ(strip.getRenderedCacheSize(), 0);
    strip.reload();
    EXPECT_TRUE(isNear(centreOf(buttonFor("A")->getNormalImage()), red));
}

TEST_F(PresetImageListTest, JpegBeyondThePixelLimitGivesNoPicture)
{
    // The preset itself is valid; only the picture beside it is not.
    addPreset("Huge");
    // A JPEG header claiming 60000 x 60000 pixels, no real data.
    juce::MemoryOutputStream header;
    const juce::uint8 start[] = { 0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0xEA, 0x60, 0xEA, 0x60, 0x03,
                                  0x01, 0x22, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01, 0xFF, 0xD9 };
    header.write(start, sizeof(start));
    ASSERT_TRUE(folder.getChildFile("Huge.jpg").replaceWithData(header.getData(), header.getDataSize()));

    auto& strip = makeList(500, 160);
    // Decoded at four bytes a pixel, such a picture would take 14.4 GB. The preset must still get
    // its button and simply go without an image.
    ASSERT_EQ(strip.getButtons().size(), 1);
    EXPECT_FALSE(strip.getButtons()[0]->getNormalImage().isValid());
}

TEST_F(PresetImageListTest, LongPressEntersDeleteModeWithStars)
{
    for (auto name : { "A", "B" })
        addPreset(name);
    auto& strip = makeList(500, 160);
    const juce::Point<float> start(20.0f, 20.0f);

    // A press that moves more than 8 px is no long press.
    strip.mouseDown(mouseEventAt(strip, start, start));
    // 9 pixels is one more than allowed and cancels the press for good, even though the pointer
    // then rests for the full wait.
    strip.mouseDrag(mouseEventAt(strip, start + juce::Point<float>(9.0f, 0.0f), start, true));
    runLoopFor(1200);
    EXPECT_FALSE(strip.isDeleteModeOn());
    // Ends this press, so that the next one starts afresh.
    strip.mouseUp(mouseEventAt(strip, start, start));

    // Without a photo nothing happens.
    frame->photoOpen = false;
    strip.mouseDown(mouseEventAt(strip, start, start));
    runLoopFor(1200);
    EXPECT_FALSE(strip.isDeleteModeOn());
    strip.mouseUp(mouseEventAt(strip, start, start));
    frame->photoOpen = true;

    // A press held still (moving 8 px at most).
    strip.mouseDown(mouseEventAt(strip, start, start));
    // 8 pixels is the largest movement that still counts as holding still.
    strip.mouseDrag(mouseEventAt(strip, start + juce::Point<float>(8.0f, 0.0f), start, true));
    ASSERT_TRUE(runLoopUntil([&] { return strip.isDeleteModeOn(); }));
    strip.mouseUp(mouseEventAt(strip, start, start));
    // Letting go after the mode has started must not end it again.
    EXPECT_TRUE(strip.isDeleteModeOn());
    // The list is modal during delete mode, which is how it learns of clicks outside itself. The
    // argument false asks whether it is modal at all, not whether it is the foremost modal
    // component.
    EXPECT_TRUE(strip.isCurrentlyModal(false));
    // The badges and stars need not all be visible at the moment the mode starts, so the test
    // waits for the last of them.
    EXPECT_TRUE(runLoopUntil([&] {
        for (auto* component : strip.getDeleteBadges())
            if (! component->isVisible())
                return false;
        for (auto* component : strip.getFavouriteStars())
            if (! component->isVisible())
                return false;
        return true;
    }));
    for (auto* badge : strip.getDeleteBadges())
    {
        EXPECT_TRUE(badge->isVisible());
        bool self = false, children = false;
        // A visible badge is not enough: it must also accept clicks itself, and the first output
        // value tells that.
        badge->getInterceptsMouseClicks(self, children);
        EXPECT_TRUE(self);
    }
    for (auto* star : strip.getFavouriteStars())
        EXPECT_TRUE(star->isVisible());

    // A click on empty list area leaves it.
    clickEmptyArea();
    // Leaving has to end the modal state together with the mode; otherwise the rest of the window
    // would stay blocked.
    EXPECT_FALSE(strip.isDeleteModeOn());
    EXPECT_FALSE(strip.isCurrentlyModal(false));
}

TEST_F(PresetImageListTest, DeleteOnlyModeAndTheWaysOut)
{
    for (auto name : { "A", "B" })
        addPreset(name);
    auto& strip = makeList(500, 160);

    // The owner's delete button: no stars.
    strip.setDeleteOnly(true);
    strip.toggleDeleteMode();
    EXPECT_TRUE(strip.isDeleteModeOn());
    EXPECT_TRUE(runLoopUntil([&] {
        for (auto* star : strip.getFavouriteStars())
            if (star->isVisible())
                return false;
        return true;
    }));
    for (auto* star : strip.getFavouriteStars())
        EXPECT_FALSE(star->isVisible());
    // The delete button again.
    strip.toggleDeleteMode();
    EXPECT_FALSE(strip.isDeleteModeOn());
    // Leaving the mode also resets the delete-only setting, so the next start shows stars again
    // unless the owner asks anew.
    EXPECT_FALSE(strip.isDeleteOnly());

    // A click outside the list while it is modal: the press is blocked and
    // delete mode ends on the next loop turn.
    strip.toggleDeleteMode();
    ASSERT_TRUE(strip.isCurrentlyModal(false));
    // JUCE calls this on the modal component when the user clicks elsewhere. It is called twice
    // because a second attempt before the delayed exit must not switch the mode back on.
    strip.inputAttemptWhenModal();
    strip.inputAttemptWhenModal();
    EXPECT_TRUE(strip.isCurrentlyModal(false));
    ASSERT_TRUE(runLoopUntil([&] { return ! strip.isDeleteModeOn(); }));
    EXPECT_FALSE(strip.isCurrentlyModal(false));
    // Runs the loop a little longer, so that a second queued toggle would have shown itself by
    // now.
    runLoopFor(20);
    EXPECT_FALSE(strip.isDeleteModeOn());

    // A thumbnail click leaves delete mode and applies the preset.
    strip.toggleDeleteMode();
    runLoopFor(20);
    click(buttonFor("B"));
    EXPECT_FALSE(strip.isDeleteModeOn());
    ASSERT_EQ(callback.clicked.size(), 1);
    EXPECT_EQ(callback.clicked[0].getFileName(), "B.pre");
    // The highlight fades in, so it is compared only when it is fully opaque.
    ASSERT_TRUE(runLoopUntil([&] { return strip.getHighlight()->getAlpha() >= 1.0f; }));
    EXPECT_TRUE(strip.isHighlightShown());
    // The highlight takes the position of the clicked thumbnail.
    EXPECT_EQ(strip.getHighlight()->getPosition(), buttonFor("B")->getPosition());

    strip.hideHighlight();
    EXPECT_FALSE(strip.isHighlightShown());
}

TEST_F(PresetImageListTest, BadgeDeletesPresetPictureAndCacheAndStaysInDeleteMode)
{
    for (auto name : { "A", "B" })
        addPreset(name);
    const auto jpegA = folder.getChildFile("A.jpg");
    ASSERT_TRUE(writeJpeg(jpegA, makePicture(20, 20, juce::Colours::red)));
    // Preset A now has everything a delete must remove: the file, a picture beside it, a rendered
    // preview and a favourite entry. B has a preview too, to show that only A's is dropped.
    setFavourites("A;");

    auto& strip = makeList(500, 160);
    strip.setRenderedPreview(folder.getChildFile("A.pre"), makePicture(8, 8, juce::Colours::green));
    strip.setRenderedPreview(folder.getChildFile("B.pre"), makePicture(8, 8, juce::Colours::green));
    strip.toggleDeleteMode();
    runLoopFor(20);

    // The strip is rebuilt by this click, so everything below is fetched from the list again.
    click(badgeFor("A"));
    EXPECT_FALSE(folder.getChildFile("A.pre").exists());
    EXPECT_FALSE(jpegA.exists());
    ASSERT_EQ(callback.deleted.size(), 1);
    EXPECT_EQ(callback.deleted[0].getFileName(), "A.pre");
    // What is left is the preview of B.
    EXPECT_EQ(strip.getRenderedCacheSize(), 1);
    EXPECT_TRUE(strip.getFavourites().empty());
    ASSERT_EQ(strip.getButtons().size(), 1);
    EXPECT_TRUE(strip.isDeleteModeOn());
    // The rebuilt badge of B has to be visible and clickable at once, because nobody switches the
    // mode on again.
    EXPECT_TRUE(strip.getDeleteBadges()[0]->isVisible());
    bool badgeTakesClicks = false, badgeChildren = false;
    strip.getDeleteBadges()[0]->getInterceptsMouseClicks(badgeTakesClicks, badgeChildren);
    EXPECT_TRUE(badgeTakesClicks);
    EXPECT_TRUE(strip.isCurrentlyModal(false));

    // The last badge ends the mode.
    click(badgeFor("B"));
    EXPECT_FALSE(folder.getChildFile("B.pre").exists());
    EXPECT_TRUE(strip.getButtons().isEmpty());
    EXPECT_FALSE(strip.isDeleteModeOn());
    EXPECT_FALSE(strip.isCurrentlyModal(false));
}

TEST_F(PresetImageListTest, FailedAndInvalidDeletesChangeNothing)
{
    for (auto name : { "A", "B" })
        addPreset(name);
    auto& strip = makeList(500, 160);
    strip.toggleDeleteMode();
    runLoopFor(20);

    // A folder (not empty) where the file was: the delete fails, even as root.
    const auto fileA = folder.getChildFile("A.pre");
    ASSERT_TRUE(fileA.deleteFile());
    ASSERT_TRUE(fileA.getChildFile("inside").create());
    // Remembered to show that a failed delete does not rebuild the strip: the same button must
    // still be there afterwards.
    auto* oldButtonA = buttonFor("A");
    click(badgeFor("A"));
    EXPECT_TRUE(fileA.getChildFile("inside").exists());
    EXPECT_TRUE(callback.deleted.isEmpty());
    EXPECT_EQ(buttonFor("A"), oldButtonA);
    EXPECT_TRUE(strip.isDeleteModeOn());

    // A badge whose name is no valid index does nothing.
    auto* badgeB = badgeFor("B");
    // The pointer is kept because badgeFor searches by this very name. The strip has indexes 0 and
    // 1, so 99 is too large and -1 too small.
    badgeB->setName("99");
    click(badgeB);
    badgeB->setName("-1");
    click(badgeB);
    badgeB->setName("");
    click(badgeB);
    EXPECT_TRUE(folder.getChildFile("B.pre").existsAsFile());
    EXPECT_TRUE(callback.deleted.isEmpty());
    EXPECT_EQ(strip.getButtons().size(), 2);

    // Without a photo no delete happens.
    badgeB->setName(buttonFor("B")->getName());
    frame->photoOpen = false;
    click(badgeB);
    EXPECT_TRUE(folder.getChildFile("B.pre").existsAsFile());
}

TEST_F(PresetImageListTest, LinkInThePresetFolderIsRemovedNotItsTarget)
{
    const auto outside = home.getHome().getChildFile("outside.pre");
    ASSERT_TRUE(writeVer2Preset(outside));
    const auto link = folder.getChildFile("Linked.pre");
    // symlink returns 0 on success. The link has the preset ending, so the list shows it like any
    // other preset.
    ASSERT_EQ(symlink(outside.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);

    auto& strip = makeList(500, 160);
    ASSERT_EQ(strip.getButtons().size(), 1);
    strip.toggleDeleteMode();
    runLoopFor(20);
    click(badgeFor("Linked"));
    // isSymbolicLink looks at the link and not at what it points to, so this shows that the link
    // itself is gone.
    EXPECT_FALSE(link.isSymbolicLink());
    EXPECT_TRUE(outside.existsAsFile());
    EXPECT_TRUE(strip.getButtons().isEmpty());
}

TEST_F(PresetImageListTest, ThumbnailClickNeedsNoPhotoInTheListButTheOwnerDecides)
{
    addPreset("A");
    auto& strip = makeList(500, 160);
    click(buttonFor("A"));
    // Outside delete mode the list does no more than report the file once; applying it is up to
    // the callback.
    ASSERT_EQ(callback.clicked.size(), 1);
    EXPECT_EQ(callback.clicked[0], folder.getChildFile("A.pre"));
    EXPECT_FALSE(strip.isDeleteModeOn());
}

TEST_F(PresetImageListTest, HoverOpensOneCallOutThatClosesOnLeaveAndTimeout)
{
    for (auto name : { "A", "B" })
        addPreset(name);
    ASSERT_TRUE(writeJpeg(folder.getChildFile("A.jpg"), makePicture(20, 20, juce::Colours::red)));
    auto& strip = makeList(500, 160);
    // Moves the list away from the frame's origin. Otherwise a target area in the list's
    // coordinates could not be told from one in the frame's, which is checked below.
    strip.setTopLeftPosition(100, 400);

    auto* buttonA = buttonFor("A");
    const juce::Point<float> inside(10.0f, 10.0f);
    buttonA->mouseEnter(mouseEventAt(*buttonA, inside, inside));
    // The current box is shared by all thumbnails of all lists, so it is asked for through the
    // class and not through the button.
    auto* box = PresetImageListButton::getCurrentHoverCallOut();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getParentComponent(), frame.get());
    auto* hover = buttonA->getHover();
    ASSERT_NE(hover, nullptr);
    EXPECT_EQ(box->getContent(), hover);
    EXPECT_EQ(hover->getName(), "hoverOverComponent");
    EXPECT_EQ(hover->getWidth(), 300);
    EXPECT_EQ(hover->getHeight(), 300);
    EXPECT_EQ(hover->getPackedColour(), juce::Colour(52, 52, 52).getARGB());
    EXPECT_EQ(box->getTargetArea(), frame->getLocalArea(buttonA, buttonA->getLocalBounds()));
    juce::Label* hoverLabel = nullptr;
    juce::ImageComponent* picture = nullptr;
    // The label is recognised by its name and the picture by its type.
    for (auto* child : hover->getChildren())
    {
        if (child->getName() == "presetHoverOverLabel")
            hoverLabel = dynamic_cast<juce::Label*>(child);
        if (auto* image = dynamic_cast<juce::ImageComponent*>(child))
            picture = image;
    }
    ASSERT_NE(hoverLabel, nullptr);
    EXPECT_EQ(hoverLabel->getText(), "A");
    EXPECT_EQ(hoverLabel->getBounds(), juce::Rectangle<int>(25, 3, 250, 45));
    ASSERT_NE(picture, nullptr);
    // The picture fills the space from y 22 down to 300 and so reaches under the label, which ends
    // at y 48.
    EXPECT_EQ(picture->getBounds(), juce::Rectangle<int>(0, 22, 300, 278));
    EXPECT_TRUE(picture->getImage().isValid());

    // Another list's thumbnail takes over: one pop-up at a time.
    PresetImageList second("Tessaryn", false);
    frame->addAndMakeVisible(second);
    second.setBounds(0, 200, 500, 160);
    second.reload();
    auto* other = second.getButtons()[0];
    other->mouseEnter(mouseEventAt(*other, inside, inside));
    EXPECT_NE(PresetImageListButton::getCurrentHoverCallOut(), nullptr);
    // Opening a box from the second list closes the first one, and the button that owned it must
    // forget its content too.
    EXPECT_EQ(buttonA->getHover(), nullptr);
    EXPECT_NE(other->getHover(), nullptr);

    // Leaving closes it.
    other->mouseExit(mouseEventAt(*other, inside, inside));
    EXPECT_EQ(PresetImageListButton::getCurrentHoverCallOut(), nullptr);
    EXPECT_EQ(other->getHover(), nullptr);

    // The ten-second limit.
    buttonA->mouseEnter(mouseEventAt(*buttonA, inside, inside));
    ASSERT_NE(PresetImageListButton::getCurrentHoverCallOut(), nullptr);
    EXPECT_TRUE(buttonA->getHoverTimeout().isPending());
    EXPECT_EQ(buttonA->getHoverTimeout().getDelayMs(), 10000);
    // Fires the delayed call at once, so that the test need not wait ten seconds.
    buttonA->getHoverTimeout().runNow();
    EXPECT_EQ(PresetImageListButton::getCurrentHoverCallOut(), nullptr);

    // A box deleted by somebody else is never touched again.
    buttonA->mouseEnter(mouseEventAt(*buttonA, inside, inside));
    // The static pointer has to turn null when the box is destroyed from outside. The leave and
    // enter events that follow show that the button neither uses the old box nor refuses to open a
    // new one.
    delete PresetImageListButton::getCurrentHoverCallOut();
    EXPECT_EQ(PresetImageListButton::getCurrentHoverCallOut(), nullptr);
    buttonA->mouseExit(mouseEventAt(*buttonA, inside, inside));
    buttonA->mouseEnter(mouseEventAt(*buttonA, inside, inside));
    EXPECT_NE(PresetImageListButton::getCurrentHoverCallOut(), nullptr);

    // A reload deletes the buttons, and with them the open box.
    strip.reload();
    // From here on buttonA points to a deleted button; it is looked up again before its next use.
    EXPECT_EQ(PresetImageListButton::getCurrentHoverCallOut(), nullptr);

    // Hover switched off.
    strip.setHoverEnabled(false);
    buttonA = buttonFor("A");
    buttonA->mouseEnter(mouseEventAt(*buttonA, inside, inside));
    EXPECT_EQ(PresetImageListButton::getCurrentHoverCallOut(), nullptr);
}

TEST_F(PresetImageListTest, FolderRulesAndTheCategoryVariant)
{
    auto& strip = makeList(500, 160);
    const auto root = getApplicationFolder().getChildFile("EffectPresets");
    // An empty name means the list's own folder, and any other name a folder inside it. Layer
    // presets have one place of their own beside "EffectPresets".
    EXPECT_EQ(strip.getPresetFolder({}), root.getChildFile("Tessaryn"));
    EXPECT_EQ(strip.getPresetFolder("Sub"), root.getChildFile("Tessaryn").getChildFile("Sub"));
    EXPECT_EQ(strip.getLayerPresetFolder({}), getApplicationFolder().getChildFile("Layer_Presets"));

    addPreset("A");
    folder.getChildFile("Layered.prel").replaceWithText("x");
    folder.getChildFile("notes.txt").replaceWithText("x");
    // Both ".pre" and ".prel" files are presets, while the text file is passed over, so two of the
    // three are listed.
    EXPECT_EQ(strip.listPresetFiles({}).size(), 2);
    EXPECT_EQ(strip.listAllPresetFiles().size(), 2);
    EXPECT_TRUE(strip.isLayerPreset(folder.getChildFile("Layered.prel")));
    EXPECT_FALSE(strip.isLayerPreset(folder.getChildFile("A.pre")));
    // The list was made before the files were written, so it needs a reload to see them. Only the
    // ".prel" file gets a layer badge.
    strip.reload();
    EXPECT_EQ(strip.getLayerBadges().size(), 1);

    // The category list uses its own name as the folder directly under the root. That folder is
    // not created here, so the result is an empty list and not a failure.
    PresetImageListCategory category("Portraits", false);
    EXPECT_EQ(category.getPresetFolder({}), root.getChildFile("Portraits"));
    EXPECT_TRUE(category.listPresetFiles({}).isEmpty());
}
