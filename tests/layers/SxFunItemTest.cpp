/*
 * Puts sticker items through saving and loading, copying, default sizing and the life of their
 * edit menu, against a test window whose frame supplies the working image and the canvas. Settings
 * travel as a property set: one item writes it, another reads it, and the working image present at
 * each step decides how sizes and centres are rescaled. The menu tests build the panel first and
 * then open the box, directly or by a posted message that takes effect once the message loop runs.
 * The box lasts for one opening, while the panel stays with the item.
 */
#include "FunItemTestSupport.h"

#include "core/SxPropertySet.h"
#include "layers/SxBubbleItem.h"
#include "layers/SxFunItem.h"
#include "tests/support/MessageLoopWait.h"
#include "ui/kit/SxCallOutBox.h"
#include "ui/kit/SxPanelComponent.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// A sticker that counts the closings of its edit menu.
class CountingSticker : public SxFunItem
{
public:
    void editMenuClosed() override { ++closings; }
    int closings = 0;
};

// Saves into a fresh set, so a key found in the result was written by this very call.
SxPropertySet savedItemSet(const SxFunItem& item)
{
    SxPropertySet set;
    item.saveItemSettings(set);
    return set;
}

// The fixture outlives the test body, so items declared in a body are destroyed while the frame
// and its canvas still exist.
struct StickerWindowTest : public ::testing::Test
{
    FunItemWindow ui;
};
}

TEST(FunItemKeys, AnEmptyFileNameIsNotWrittenAndLoadsEmpty)
{
    FunItemWindow ui;
    SxFunItem item;
    const auto set = savedItemSet(item);
    EXPECT_FALSE(set.containsKey("placementImageFileName"));

    SxFunItem loaded;
    // A name already in place shows the difference: a load that merely skipped the missing key
    // would leave this one standing.
    loaded.imageFileName = "left over.png";
    loaded.loadItemSettings(set, {});
    EXPECT_TRUE(loaded.imageFileName.isEmpty());

    item.imageFileName = "sticker.png";
    loaded.loadItemSettings(savedItemSet(item), {});
    EXPECT_EQ(loaded.imageFileName, "sticker.png");
}

TEST(FunItemKeys, AreWrittenInOrderWithoutThePlacementKeys)
{
    FunItemWindow ui;
    auto working = makeRaster(2000, 1000);
    // The working image supplies the saved imageSize of 2000 x 1000. It stays in place for the
    // load below, so the scale there is 1 and the values come back unchanged.
    ui.frame->workingImage = working.get();

    SxFunItem item;
    item.imageFileName = "a.png";
    item.centre = { 1000.0f, 500.0f };
    item.size = { 300.0f, 200.0f };
    item.orientation = 0.5;
    item.flags.isCurrentlyLocked = true;
    auto set = savedItemSet(item);

    const juce::StringArray expected { "placementImageFileName", "imageSize.x", "imageSize.y", "scaleX", "scaleY",
                                       "centerX", "centerY", "orientation", "isCurrentlyLocked", "isFreeFormAspect" };
    EXPECT_EQ(set.getAllProperties().getAllKeys(), expected);
    EXPECT_EQ(set.getValue("imageSize.x"), "2000");
    EXPECT_EQ(set.getValue("isCurrentlyLocked"), "1");
    EXPECT_EQ(set.getValue("isFreeFormAspect"), "0");

    // The placement's own keys are neither read: the item keys hold.
    auto withPlacement = set;
    withPlacement.setString("transform.center.x", "77");
    withPlacement.setString("transform.scale.x", "9");
    SxFunItem loaded;
    loaded.loadItemSettings(withPlacement, {});
    EXPECT_FLOAT_EQ(loaded.centre.x, 1000.0f);
    EXPECT_FLOAT_EQ(loaded.size.x, 300.0f);
    EXPECT_TRUE(loaded.flags.isCurrentlyLocked);
}

// The load fits the stored image into the working one by a single factor and centres the result.
// Here k = min(1000 / 2000, 1000 / 1000) = 0.5, so the 400 x 200 sticker becomes 200 x 100.
TEST(FunItemKeys, LoadingMapsFromTheStoredImageSizeToTheWorkingOne)
{
    FunItemWindow ui;
    auto saveImage = makeRaster(2000, 1000);
    auto loadImage = makeRaster(1000, 1000);
    ui.frame->workingImage = saveImage.get();

    SxFunItem item;
    item.centre = { 1000.0f, 500.0f };
    item.size = { 400.0f, 200.0f };
    const auto set = savedItemSet(item);

    ui.frame->workingImage = loadImage.get();
    SxFunItem loaded;
    loaded.loadItemSettings(set, {});
    EXPECT_FLOAT_EQ(loaded.size.x, 200.0f);
    EXPECT_FLOAT_EQ(loaded.size.y, 100.0f);
    // Across, 1000 * 0.5 = 500 with no margin. Down, the stored height shrinks to 500 of 1000,
    // which leaves 250 above it: 500 * 0.5 + 250 = 500.
    EXPECT_FLOAT_EQ(loaded.centre.x, 500.0f);
    EXPECT_FLOAT_EQ(loaded.centre.y, 500.0f);
}

// Without a usable stored size or a working image the numbers are taken as stored. A scale that is
// not finite as a float loads as 0.
TEST(FunItemKeys, BadOrMissingSizesLoadUnmappedAndFinite)
{
    FunItemWindow ui;
    auto working = makeRaster(1000, 1000);

    struct Case
    {
        const char* what;
        const char* storedWidth; // null: key missing
        bool withWorkingImage;
        const char* scaleX;
        float expectedWidth;
        // The stored centre is 700 in each row, so a mapped load gives 700 * 0.5 = 350. The tiny
        // width has k = 1 and an image of almost no width centred in 1000, which moves the centre
        // by 500 to 1200.
        float expectedCentreX;
    };
    // Stored heights are 1000, so a mapped load has k = min(1000 / width, 1).
    const Case cases[] = {
        { "missing stored size", nullptr, true, "300", 300.0f, 700.0f },
        { "zero stored size", "0", true, "300", 300.0f, 700.0f },
        { "no working image", "2000", false, "300", 300.0f, 700.0f },
        { "text instead of a number", "wide", true, "300", 300.0f, 700.0f },
        { "tiny stored width", "1e-30", true, "300", 300.0f, 1200.0f },
        { "mapped", "2000", true, "300", 150.0f, 350.0f },
        { "not a number", "2000", true, "nan", 0.0f, 350.0f },
        { "infinite", "2000", true, "inf", 0.0f, 350.0f },
        { "beyond the float range", "2000", true, "1e300", 0.0f, 350.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ui.frame->workingImage = c.withWorkingImage ? working.get() : nullptr;
        SxPropertySet set;
        if (c.storedWidth != nullptr)
        {
            set.setString("imageSize.x", c.storedWidth);
            set.setString("imageSize.y", "1000");
        }
        set.setString("scaleX", c.scaleX);
        set.setString("scaleY", "100");
        set.setString("centerX", "700");
        set.setString("centerY", "40");

        SxFunItem loaded;
        loaded.loadItemSettings(set, {});
        // The table has no expected heights or vertical centres; being finite is all that is asked
        // of them.
        EXPECT_TRUE(std::isfinite(loaded.size.x) && std::isfinite(loaded.size.y));
        EXPECT_TRUE(std::isfinite(loaded.centre.x) && std::isfinite(loaded.centre.y));
        EXPECT_FLOAT_EQ(loaded.size.x, c.expectedWidth);
        EXPECT_FLOAT_EQ(loaded.centre.x, c.expectedCentreX);
    }
}

// A missing key and the word maybe load as set too; of the values tried here only 0 clears the
// flag.
TEST(FunItemKeys, FreeFormAspectReadsAnyNonZeroIntegerAsSet)
{
    struct Case
    {
        const char* stored; // null: missing
        bool expected;
    };
    for (const auto& c : { Case { nullptr, true }, Case { "0", false }, Case { "7", true }, Case { "1", true },
                           Case { "maybe", true } })
    {
        SCOPED_TRACE(c.stored == nullptr ? "missing" : c.stored);
        SxPropertySet set;
        if (c.stored != nullptr)
            set.setString("isFreeFormAspect", c.stored);
        SxFunItem item;
        // Starts from the opposite of the expected value, so a load that leaves the flag untouched
        // fails.
        item.flags.isFreeFormAspect = ! c.expected;
        item.loadItemSettings(set, {});
        EXPECT_EQ(item.flags.isFreeFormAspect, c.expected);
    }
}

TEST(FunItemLifecycle, ToggleLockAnswersTheNewValue)
{
    SxFunItem item;
    EXPECT_TRUE(item.toggleLock());
    EXPECT_FALSE(item.toggleLock());
    EXPECT_FALSE(item.flags.isCurrentlyLocked);
}

TEST(FunItemLifecycle, ANewInstanceIsADefaultStickerWithoutAPanel)
{
    SxFunItem source;
    source.centre = { 50.0f, 60.0f };
    // createInstance hands over a raw pointer that the caller has to delete. The new item is
    // blank: the source's centre of 50, 60 must not come along, as it would with copyFrom.
    std::unique_ptr<SxFunItem> made(source.createInstance());
    EXPECT_EQ(made->getTypeName(), "FunItem");
    EXPECT_FLOAT_EQ(made->size.x, 100.0f);
    EXPECT_FLOAT_EQ(made->size.y, 100.0f);
    EXPECT_FLOAT_EQ(made->centre.x, 0.0f);
    EXPECT_FLOAT_EQ(made->centre.y, 0.0f);
    EXPECT_EQ(made->editPanel, nullptr);
    EXPECT_FALSE(made->flags.hasEditPanel);
    EXPECT_FLOAT_EQ(made->getEditPanelSize().x, 320.0f);
    EXPECT_FLOAT_EQ(made->getEditPanelSize().y, 320.0f);
    EXPECT_FLOAT_EQ(made->getEditPanelSize().weight, 1.0f);
}

TEST_F(StickerWindowTest, ACopySharesOrCopiesTheImageByOwnsImage)
{
    auto picture = makeMarkedRaster(30, 20, packColour(10, 200, 30, 255));

    SxFunItem shared;
    // With ownsImage off the raster belongs to the test, so the copy takes the same pointer and
    // must not delete it.
    shared.flags.ownsImage = false;
    shared.image = picture.get();
    {
        // The inner scope destroys the copy early, so a wrongly deleted raster can show up in the
        // reads that follow.
        SxFunItem copy;
        copy.copyFrom(shared);
        EXPECT_EQ(copy.image, picture.get());
    }
    // Deleting the copy left the image alone.
    EXPECT_EQ(picture->getPixel(0, 0), packColour(255, 0, 0, 255));
    EXPECT_EQ(picture->width, 30);

    SxFunItem owning;
    // With ownsImage left at its default the copy needs a raster of its own with equal pixels;
    // otherwise two items would own one pointer.
    owning.image = picture->clone();
    SxFunItem copy;
    copy.copyFrom(owning);
    ASSERT_NE(copy.image, nullptr);
    EXPECT_NE(copy.image, owning.image);
    EXPECT_TRUE(copy.image->isEqualTo(*owning.image));
}

TEST_F(StickerWindowTest, ACopyCarriesPlacementNameAndSwitchesWithAPanelOfItsOwn)
{
    SxFunItem source;
    source.centre = { 120.0f, 80.0f };
    source.size = { 60.0f, 40.0f };
    source.orientation = 0.25;
    source.selected = true;
    source.imageFileName = "star.png";
    source.flags.showCloneButton = true;
    source.flags.isCurrentlyLocked = true;
    source.flags.framedEditPanel = false;
    source.updateCorners();
    source.buildEditPanel();
    SxUpdateComponent control;
    source.controls.add(&control);
    // The copy is taken while the source's menu is open, because only then can a wrongly copied
    // box pointer be noticed.
    source.openEditMenu();
    ASSERT_NE(source.callOutBox, nullptr);

    SxFunItem copy;
    copy.copyFrom(source);
    EXPECT_FLOAT_EQ(copy.centre.x, 120.0f);
    EXPECT_FLOAT_EQ(copy.size.y, 40.0f);
    EXPECT_DOUBLE_EQ(copy.orientation, 0.25);
    EXPECT_TRUE(copy.selected);
    EXPECT_FLOAT_EQ(copy.corners[3].x, source.corners[3].x);
    EXPECT_EQ(copy.imageFileName, "star.png");
    EXPECT_TRUE(copy.flags.showCloneButton);
    EXPECT_TRUE(copy.flags.isCurrentlyLocked);
    EXPECT_FALSE(copy.flags.framedEditPanel);
    EXPECT_TRUE(copy.flags.hasEditPanel);
    ASSERT_NE(copy.editPanel, nullptr);
    EXPECT_NE(copy.editPanel.get(), source.editPanel.get());
    EXPECT_EQ(copy.callOutBox, nullptr);
    EXPECT_TRUE(copy.controls.isEmpty());
    EXPECT_EQ(copy.document.getComponent(), source.document.getComponent());
}

TEST_F(StickerWindowTest, TheContentIsInsetInAFramedPanelOnly)
{
    for (const bool framed : { true, false })
    {
        SCOPED_TRACE(framed ? "framed" : "plain");
        SxFunItem item;
        item.flags.framedEditPanel = framed;
        item.buildEditPanel();
        ASSERT_NE(item.editPanel, nullptr);
        EXPECT_EQ(item.editPanel->getBounds(), juce::Rectangle<int>(0, 0, 320, 320));
        EXPECT_EQ(item.editPanelContent, nullptr);
        EXPECT_TRUE(item.flags.hasEditPanel);

        // editPanelContent is null for this item, so the content is looked for among the panel's
        // children: the unnamed SxComponent that is not the main container.
        juce::Component* content = nullptr;
        for (auto* child : item.editPanel->getChildren())
            if (dynamic_cast<SxComponent*>(child) != nullptr && child->getName().isEmpty()
                && child != item.editPanel->getMainContainer())
                content = child;
        ASSERT_NE(content, nullptr);
        // The frame takes 10 at the left and right, 30 at the top and 320 - 30 - 276 = 14 at the
        // bottom.
        EXPECT_EQ(content->getBounds(), framed ? juce::Rectangle<int>(10, 30, 300, 276)
                                               : juce::Rectangle<int>(0, 0, 320, 320));
    }
}

TEST_F(StickerWindowTest, TheEditMenuOpensOnTheNextTurnPointingAtTheItem)
{
    CountingSticker item;
    item.centre = { 400.0f, 300.0f };
    item.size = { 200.0f, 100.0f };
    item.buildEditPanel();
    ASSERT_NE(item.document.getComponent(), nullptr);

    item.postOpenEditMenu();
    EXPECT_EQ(item.callOutBox, nullptr);
    ASSERT_TRUE(testloop::runUntil([&] { return item.callOutBox != nullptr; }));

    auto& canvas = ui.frame->getDocument();
    // The target area is in view coordinates, so the item's bounds are converted corner by corner.
    // The size counts both end pixels, hence the + 1, and the casts cut off fractions.
    const auto box = item.getBoundingRect();
    const auto topLeft = canvas.imageToViewPoint({ box.left, box.top });
    const auto bottomRight = canvas.imageToViewPoint({ box.right, box.bottom });
    const juce::Rectangle<int> expected((int) topLeft.x, (int) topLeft.y, (int) (bottomRight.x - topLeft.x + 1.0f),
                                        (int) (bottomRight.y - topLeft.y + 1.0f));
    EXPECT_EQ(item.callOutBox->getTargetArea(), expected);
    EXPECT_EQ(item.callOutBox->getParentComponent(), &canvas);
    EXPECT_EQ(item.callOutBox->getContent(), item.editPanel.get());
    EXPECT_TRUE(item.callOutBox->isCurrentlyModal(false));
    EXPECT_TRUE(ui.frame->areMainControlsDisabled());
}

TEST_F(StickerWindowTest, DismissalDeletesTheBoxAndALaterOpenReusesThePanel)
{
    CountingSticker item;
    item.buildEditPanel();
    auto* panel = item.editPanel.get();
    item.openEditMenu();
    ASSERT_NE(item.callOutBox, nullptr);

    // An older box's report changes nothing.
    SxCallOutBox stale(nullptr, { 0, 0, 10, 10 }, nullptr, false);
    // Reports are matched by sender: a box other than the current one must neither clear
    // callOutBox nor count as a closing.
    item.controlChanged(&stale);
    EXPECT_NE(item.callOutBox, nullptr);
    EXPECT_EQ(item.closings, 0);

    // JUCE makes this call when the user clicks outside a modal component. The box has to be gone
    // on return, without a turn of the message loop.
    item.callOutBox->inputAttemptWhenModal();
    EXPECT_EQ(item.callOutBox, nullptr);
    EXPECT_EQ(item.closings, 1);
    EXPECT_TRUE(ui.frame->areMainControlsEnabled());
    EXPECT_EQ(item.editPanel.get(), panel);

    item.openEditMenu();
    ASSERT_NE(item.callOutBox, nullptr);
    EXPECT_EQ(item.callOutBox->getContent(), panel);
}

TEST_F(StickerWindowTest, WithoutAPanelNothingOpens)
{
    CountingSticker item;
    item.openEditMenu();
    item.postOpenEditMenu();
    // The posted request needs its turn first, or callOutBox would be null merely because nothing
    // had run yet.
    ASSERT_TRUE(testloop::runPostedMessages());
    EXPECT_EQ(item.callOutBox, nullptr);
}

TEST_F(StickerWindowTest, AnItemGoneBeforeItsMessageArrivesIsLeftAlone)
{
    auto item = std::make_unique<CountingSticker>();
    item->buildEditPanel();
    item->postOpenEditMenu();
    // The item is destroyed with its message still queued. The message has to notice that on
    // arrival, or it would use freed memory.
    item.reset();
    EXPECT_TRUE(testloop::runPostedMessages());
    EXPECT_TRUE(ui.frame->areMainControlsEnabled());
}

TEST_F(StickerWindowTest, DeletingAnItemWhileItsMenuShowsEndsTheModalState)
{
    for (const bool bubble : { false, true })
    {
        SCOPED_TRACE(bubble ? "bubble" : "sticker");
        std::unique_ptr<SxFunItem> item(bubble ? static_cast<SxFunItem*>(new SxBubbleItem()) : new SxFunItem());
        item->buildEditPanel();
        item->openEditMenu();
        ASSERT_NE(item->callOutBox, nullptr);
        // A SafePointer turns null when its component is deleted, so it can still be asked about
        // the box after the item has gone.
        juce::Component::SafePointer<juce::Component> box(item->callOutBox.get());
        item.reset();
        EXPECT_EQ(box.getComponent(), nullptr);
        EXPECT_TRUE(ui.frame->areMainControlsEnabled());
        EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    }
}

TEST(FunItemDefaultSize, FollowsTheCanvasImageScaleAndThePicture)
{
    FunItemWindow ui(2048, 1024);
    auto wide = makeRaster(300, 150);
    auto bubblePicture = makeRaster(200, 100);

    SxFunItem sticker;
    sticker.flags.ownsImage = false;
    EXPECT_FLOAT_EQ(sticker.getDefaultSize().x, 300.0f); // no image: a square
    EXPECT_FLOAT_EQ(sticker.getDefaultSize().y, 300.0f);
    sticker.image = wide.get();
    // The height stays at the 300 of the empty sticker and the width follows the picture's shape:
    // 300 * 300 / 150 = 600. The bubble does the same from 400.
    EXPECT_FLOAT_EQ(sticker.getDefaultSize().x, 600.0f);
    EXPECT_FLOAT_EQ(sticker.getDefaultSize().y, 300.0f);

    SxBubbleItem bubble;
    bubble.flags.ownsImage = false;
    EXPECT_FLOAT_EQ(bubble.getDefaultSize().x, 400.0f);
    EXPECT_FLOAT_EQ(bubble.getDefaultSize().y, 400.0f);
    bubble.image = bubblePicture.get();
    EXPECT_FLOAT_EQ(bubble.getDefaultSize().x, 800.0f);
    EXPECT_FLOAT_EQ(bubble.getDefaultSize().y, 400.0f);

    ui.showCanvasImage(0, 0);
    EXPECT_FLOAT_EQ(sticker.getDefaultSize().x, 300.0f);
    EXPECT_FLOAT_EQ(sticker.getDefaultSize().y, 150.0f);
}

TEST_F(StickerWindowTest, TheEditMenuFitsOnlyAFrameTallEnough)
{
    SxFunItem sticker;
    SxBubbleItem bubble;
    ui.frame->setSize(1024, 470); // the sticker's panel (320) + 150
    EXPECT_TRUE(sticker.canShowEditMenu());
    EXPECT_FALSE(bubble.canShowEditMenu()); // 330 + 150
    // The bubble needs 330 + 150 = 480, so a frame of exactly the needed height counts as tall
    // enough.
    ui.frame->setSize(1024, 480);
    EXPECT_TRUE(bubble.canShowEditMenu());
}
