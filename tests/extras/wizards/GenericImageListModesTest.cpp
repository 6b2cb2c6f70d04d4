// The image list's other ways of showing itself: in a call-out box, in a
// framed area, over the whole frame, built only while open, with hover
// previews; and the folder search.
#include "core/SxKeyImageCache.h"
#include "extras/wizards/GenericImageList.h"
#include "extras/wizards/ImageListButton.h"
#include "extras/wizards/ImageListContainers.h"
#include "tests/extras/wizards/ImageListRowTestSupport.h"
#include "tests/extras/wizards/ImageListTestSupport.h"
#include "tests/support/MessageLoopWait.h"
#include "tests/support/TestPeerMouse.h"
#include "ui/kit/HorizontalTileComponent.h"
#include "ui/kit/SxCallOutBox.h"
#include "ui/kit/SxPanelComponent.h"
#include "ui/kit/SxScroller.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
int modalComponentCount() { return juce::ModalComponentManager::getInstance()->getNumModalComponents(); }

int countCallOutBoxes(juce::Component& parent)
{
    int n = 0;
    for (auto* child : parent.getChildren())
        n += dynamic_cast<SxCallOutBox*>(child) != nullptr ? 1 : 0;
    return n;
}

struct RecordingCloseCallback : SxControlChangedCallback
{
    void controlChanged(juce::Component* control) override { controls.add(control); }
    juce::Array<juce::Component*> controls;
};

// A list of the primaries in a shown frame window, configured by the test.
struct ModesFixture
{
    explicit ModesFixture(GenericImageList& target) : list(target)
    {
        frame.setSize(1000, 700);
        window = std::make_unique<TestMainWindow>(frame);
        images = primaryTestImages();
        fillImageListFromTable(list, images);
        list.columns = 3;
        list.listCallback = &callback;
        frame.addAndMakeVisible(list);
        list.setBounds(10, 10, 50, 50);
    }
    ~ModesFixture() { frame.removeChildComponent(&list); }

    TemporaryHome home;
    TestFrame frame;
    std::unique_ptr<TestMainWindow> window;
    EncodedTestImages images;
    RecordingImageListCallback callback;
    GenericImageList& list;
};
} // namespace

TEST(GenericImageListModes, CallOutModeShowsTheGridInOneModalBoxAtTheOpener)
{
    GenericImageList list(false, true, "473, 115, left + 360, top + 350", true);
    list.hasOpener = true;
    list.titleText = "Sizes";
    ModesFixture f(list);
    list.refreshList();
    EXPECT_FALSE(list.inlineFrame);

    auto* content = list.getCallOutContent();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->getTitle(), "Sizes");
    EXPECT_EQ(content->getWidth(), 360);
    EXPECT_EQ(content->getHeight(), 350);
    EXPECT_EQ(list.getScroller()->getParentComponent(), content);
    EXPECT_EQ(list.getScroller()->getBounds(), juce::Rectangle<int>(0, 27, 360, 350 - 41));
    EXPECT_EQ(list.getCloseButton(), nullptr);

    TestPeerMouse mouse(*f.window);
    mouse.click(*list.getOpener(), { 20.0f, 20.0f });
    ASSERT_TRUE(list.isListOpen());
    auto* box = list.getCallOutBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(countCallOutBoxes(f.frame), 1);
    EXPECT_TRUE(box->isCurrentlyModal(false));
    EXPECT_EQ(box->getTargetArea(), f.frame.getLocalArea(list.getOpener(), list.getOpener()->getLocalBounds()));
    EXPECT_FALSE(f.frame.areMainControlsEnabled());

    mouse.click(*list.getThumbnails()[1], { 10.0f, 10.0f });
    EXPECT_FALSE(list.isListOpen());
    EXPECT_EQ(list.getCallOutBox(), nullptr);
    EXPECT_EQ(modalComponentCount(), 0);
    EXPECT_TRUE(f.frame.areMainControlsEnabled());
    ASSERT_TRUE(testloop::runUntil([&] { return !f.callback.indices.isEmpty(); }));
    ASSERT_TRUE(testloop::runPostedMessages());
    EXPECT_EQ(f.callback.indices, juce::Array<int>({ 1 }));

    // Without a bounds text the content fills the frame.
    GenericImageList filling(false, true, {}, false);
    filling.hasOpener = true;
    ModesFixture g(filling);
    filling.refreshList();
    ASSERT_NE(filling.getCallOutContent(), nullptr);
    EXPECT_EQ(filling.getCallOutContent()->getBounds().getWidth(), g.frame.getWidth());
    EXPECT_EQ(filling.getCallOutContent()->getBounds().getHeight(), g.frame.getHeight());
}

TEST(GenericImageListModes, ACallOutDismissedFromOutsideEndsTheModalStateOnce)
{
    GenericImageList list(false, true, "0, 0, left + 300, top + 300", false);
    list.hasOpener = true;
    ModesFixture f(list);
    list.refreshList();
    list.toggleList();
    ASSERT_NE(list.getCallOutBox(), nullptr);
    list.getCallOutBox()->inputAttemptWhenModal();
    EXPECT_FALSE(list.isListOpen());
    EXPECT_EQ(list.getCallOutBox(), nullptr);
    EXPECT_EQ(modalComponentCount(), 0);
    EXPECT_TRUE(f.frame.areMainControlsEnabled());
    EXPECT_TRUE(f.callback.indices.isEmpty());
}

TEST(GenericImageListModes, ACallOutWhoseWindowIsHiddenClosesOnceItsBoxHasReturned)
{
    GenericImageList list(false, true, "0, 0, left + 300, top + 300", false);
    list.hasOpener = true;
    ModesFixture f(list);
    list.refreshList();
    list.toggleList();
    ASSERT_NE(list.getCallOutBox(), nullptr);
    // Hiding the window dismisses the box from inside its own visibility
    // handler, which must not find the box freed when it returns.
    f.window->setVisible(false);
    EXPECT_FALSE(list.isListOpen());
    EXPECT_EQ(list.getCallOutBox(), nullptr);
    ASSERT_TRUE(testloop::runPostedMessages());
    EXPECT_EQ(countCallOutBoxes(f.frame), 0);
    EXPECT_EQ(list.getCallOutContent()->getParentComponent(), nullptr);
    EXPECT_EQ(modalComponentCount(), 0);
    EXPECT_TRUE(f.frame.areMainControlsEnabled());
    EXPECT_TRUE(f.callback.indices.isEmpty());

    // The list opens again in the shown window.
    f.window->setVisible(true);
    list.toggleList();
    ASSERT_NE(list.getCallOutBox(), nullptr);
    EXPECT_TRUE(list.getCallOutBox()->isCurrentlyModal(false));
    list.closeList();
    EXPECT_EQ(modalComponentCount(), 0);
}

TEST(GenericImageListModes, TheInlineFrameIsDrawnOnTheListAndItsCloseTellsTheCloseCallback)
{
    GenericImageList list(false, false, {}, true);
    ModesFixture f(list);
    RecordingCloseCallback closer;
    list.closeCallback = &closer;
    list.setBounds(10, 10, 300, 400);
    list.refreshList();

    int tileStrips = 0;
    for (auto* child : list.getChildren())
        tileStrips += dynamic_cast<HorizontalTileComponent*>(child) != nullptr ? 1 : 0;
    EXPECT_EQ(tileStrips, 3);
    struct Inset
    {
        const char* name;
        juce::Rectangle<int> bounds;
    };
    const Inset insets[] = { { "topInsetImgComp", { 3, 30, 294, 27 } },
                             { "centerInsetImgComp", { 3, 27, 294, 400 - 98 - 27 } },
                             { "bottomInsetImgComp", { 3, 400 - 98, 294, 27 } } };
    for (const auto& inset : insets)
    {
        juce::Component* component = nullptr;
        for (auto* child : list.getChildren())
            if (child->getName() == inset.name)
                component = child;
        ASSERT_NE(component, nullptr) << inset.name;
        EXPECT_EQ(component->getBounds(), inset.bounds) << inset.name;
    }
    EXPECT_EQ(list.getScroller()->getBounds(), juce::Rectangle<int>(0, 30, 298, 400 - 73 - 30));
    ASSERT_NE(list.getCloseButton(), nullptr);
    EXPECT_EQ(list.getCloseButton()->getParentComponent(), &list);

    list.buttonClicked(list.getCloseButton());
    EXPECT_EQ(closer.controls, juce::Array<juce::Component*>({ list.getCloseButton() }));
    EXPECT_EQ(list.getScroller()->getParentComponent(), &list);
}

TEST(GenericImageListModes, FullWindowCoversTheFrameAtOnceWithoutModalStateOrCheckBox)
{
    GenericImageList list(true, false, {}, false);
    list.hasOpener = true;
    ModesFixture f(list);
    list.refreshList();
    auto* container = list.getSlideContainer();
    ASSERT_NE(dynamic_cast<SxDeleteChildrenComponent*>(container), nullptr);
    EXPECT_EQ(list.getAutoCloseCheckbox(), nullptr);

    // No slide: every place the container takes after it is added is the
    // frame's whole area.
    struct BoundsRecord : juce::ComponentListener
    {
        void componentMovedOrResized(juce::Component& c, bool, bool) override { bounds.add(c.getBounds()); }
        juce::Array<juce::Rectangle<int>> bounds;
    } moves;
    list.toggleList();
    EXPECT_EQ(container->getParentComponent(), &f.frame);
    container->addComponentListener(&moves);
    ASSERT_TRUE(testloop::runUntil([&] { return container->getBounds() == f.frame.getLocalBounds(); }));
    ASSERT_TRUE(testloop::runUntil([&] { return !list.getAnimator().isAnimating(); }));
    container->removeComponentListener(&moves);
    int elsewhere = 0;
    for (const auto& place : moves.bounds)
        elsewhere += place != f.frame.getLocalBounds() ? 1 : 0;
    EXPECT_EQ(elsewhere, 0);
    EXPECT_FALSE(container->isCurrentlyModal(false));
    EXPECT_EQ(modalComponentCount(), 0);

    list.closeList();
    ASSERT_TRUE(testloop::runUntil([&] { return container->getParentComponent() == nullptr; }));
    EXPECT_TRUE(f.frame.areMainControlsEnabled());
}

class GenericImageListArchive : public ImageListRowTest
{
};

TEST_F(GenericImageListArchive, BuildOnOpenKeepsTheGridOnlyWhileOpenAndReloadShowsNewItems)
{
    auto window = std::make_unique<TestMainWindow>(frame);
    GenericImageList list(false, false, {}, false);
    list.hasOpener = true;
    list.buildOnOpen = true;
    list.columns = 2;
    frame.addAndMakeVisible(list);
    list.setBounds(10, 10, 50, 50);
    list.setItemSource("four", {});
    ASSERT_EQ(list.itemCount, 4);
    list.refreshList();
    EXPECT_EQ(list.getGrid(), nullptr);
    EXPECT_TRUE(list.getThumbnails().isEmpty());

    list.toggleList();
    ASSERT_NE(list.getGrid(), nullptr);
    EXPECT_EQ(list.getThumbnails().size(), 4);
    EXPECT_TRUE(SxKeyImageCache::getFromKey("four" + list.itemKeys[0]).isValid());
    ASSERT_TRUE(testloop::runUntil([&] { return list.isListOpen() && !list.getAnimator().isAnimating(); }));
    list.closeList();
    ASSERT_TRUE(testloop::runUntil([&] { return list.getGrid() == nullptr; }));
    EXPECT_TRUE(list.getThumbnails().isEmpty());
    EXPECT_EQ(modalComponentCount(), 0);

    // The archive gains a fifth item, and the others are drawn anew.
    SxArchiveGroupSource four;
    four.name = "four";
    for (const char* name : { "art\\one.png", "art\\two.png", "three.png", "four.png", "five.png" })
        four.items.push_back({ name, pngBytes(juce::Colours::white) });
    ASSERT_TRUE(SxArchiveWriter::writeFile(archiveFile.getFullPathName().toStdString(), SxArchiveWriter::build({ four })));
    loadResourceArchiveIndex();
    const auto oldKey = "four" + list.itemKeys[0];
    list.reloadItems();
    EXPECT_EQ(list.itemCount, 5);
    EXPECT_EQ(centreColourOf(SxKeyImageCache::getFromKey(oldKey)), juce::Colours::white);
    EXPECT_EQ(openerColour(list.getOpener()), juce::Colours::white);
    list.toggleList();
    EXPECT_EQ(list.getThumbnails().size(), 5);
    ASSERT_TRUE(testloop::runUntil([&] { return list.isListOpen() && !list.getAnimator().isAnimating(); }));
    list.closeList();
    ASSERT_TRUE(testloop::runUntil([&] { return list.getGrid() == nullptr; }));
    frame.removeChildComponent(&list);
}

TEST(GenericImageListModes, OneHoverPreviewAtATimeAndNoneOnceTheButtonGoes)
{
    GenericImageList list(false, false, {}, false);
    list.hoverPreview = true;
    ModesFixture f(list);
    list.setBounds(10, 10, 256, 300);
    list.refreshList();
    auto* first = dynamic_cast<ImageListButton*>(list.getThumbnails()[0]);
    auto* second = dynamic_cast<ImageListButton*>(list.getThumbnails()[1]);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);

    TestPeerMouse mouse(*f.window);
    mouse.moveTo(*first, { 10.0f, 10.0f });
    EXPECT_TRUE(first->isPreviewShown());
    EXPECT_EQ(countCallOutBoxes(f.frame), 1);
    mouse.moveTo(*second, { 10.0f, 10.0f });
    EXPECT_FALSE(first->isPreviewShown());
    EXPECT_TRUE(second->isPreviewShown());
    EXPECT_EQ(countCallOutBoxes(f.frame), 1);

    // Leaving, and pressing and letting go, each take the preview away.
    mouse.moveTo(list, { 250.0f, 290.0f });
    EXPECT_FALSE(second->isPreviewShown());
    EXPECT_EQ(countCallOutBoxes(f.frame), 0);
    mouse.moveTo(*first, { 10.0f, 10.0f });
    mouse.press(*first, { 10.0f, 10.0f });
    mouse.release(*first, { 10.0f, 10.0f });
    EXPECT_FALSE(first->isPreviewShown());
    EXPECT_EQ(countCallOutBoxes(f.frame), 0);

    // The preview ends by itself after its time.
    mouse.moveTo(*second, { 20.0f, 20.0f });
    ASSERT_TRUE(second->isPreviewShown());
    ASSERT_TRUE(testloop::runUntil([&] { return !second->isPreviewShown(); }, ImageListButton::previewDurationMs + 20000));
    EXPECT_EQ(countCallOutBoxes(f.frame), 0);

    // A button destroyed with its preview open leaves no box behind.
    mouse.moveTo(*first, { 10.0f, 10.0f });
    ASSERT_EQ(countCallOutBoxes(f.frame), 1);
    list.destroyContent();
    EXPECT_EQ(countCallOutBoxes(f.frame), 0);
}

TEST(GenericImageListModes, FolderFilesAreTheJpegsBesideTheProgramSubFoldersIncluded)
{
    const auto folderName = "SxImageFolderTest-" + juce::String((int) getpid());
    const auto folder = juce::File::getSpecialLocation(juce::File::currentExecutableFile)
                            .getParentDirectory()
                            .getChildFile(folderName);
    ASSERT_TRUE(folder.getChildFile("nested/deeper").createDirectory());
    for (const char* name : { "top.JPG", "nested/lower.jpg", "nested/deeper/deep.JPG", "nested/skip.png" })
        ASSERT_TRUE(folder.getChildFile(name).replaceWithText("x"));

    juce::StringArray found;
    for (const auto& file : listImageFolderFiles(folderName))
        found.add(file.getRelativePathFrom(folder));
    found.sort(false);
    EXPECT_EQ(found, juce::StringArray({ "nested/deeper/deep.JPG", "nested/lower.jpg", "top.JPG" }));
    EXPECT_TRUE(listImageFolderFiles(folderName + "-missing").isEmpty());
    folder.deleteRecursively();
}

namespace
{
// A frame of the list's own: a pop-up parent inside the test frame, and a
// record of the modal states it was asked to begin and end.
struct OwnListFrame : PanelFrame
{
    juce::Component* getPopupParent() override { return &popupParent; }
    juce::Component* getEffectControlComponent() override { return nullptr; }
    SxSettingsFile* getMainSettings() override { return nullptr; }
    void enterPanelModalState(juce::Component* component, bool) override { entered.add(component); }
    bool exitPanelModalState(juce::Component* component) override
    {
        exited.add(component);
        return true;
    }

    juce::Component popupParent { "ownPopupParent" };
    juce::Array<juce::Component*> entered, exited;
};
} // namespace

TEST(GenericImageListModes, AListBuiltWithItsOwnFrameOpensOverThatFrameOnly)
{
    OwnListFrame own;
    GenericImageList list(false, true, "0, 0, left + 300, top + 300", false, own);
    list.hasOpener = true;
    ModesFixture f(list);
    f.frame.addAndMakeVisible(own.popupParent);
    own.popupParent.setBounds(0, 0, 900, 600);
    list.refreshList();
    list.toggleList();

    auto* box = list.getCallOutBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getParentComponent(), &own.popupParent);
    EXPECT_EQ(own.entered, juce::Array<juce::Component*>({ box }));
    EXPECT_TRUE(f.frame.areMainControlsEnabled()) << "the registered frame was not asked";

    box->inputAttemptWhenModal();
    EXPECT_EQ(list.getCallOutBox(), nullptr);
    EXPECT_EQ(own.exited, juce::Array<juce::Component*>({ box }));
    f.frame.removeChildComponent(&own.popupParent);
}
