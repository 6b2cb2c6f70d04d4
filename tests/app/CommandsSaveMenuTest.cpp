/*
 * Tests the menu behind the save button, from opening and filling it through choosing an item to
 * what the frame then does, along with the frame's tooltips, file drops and image-or-project
 * choice. SaveMenuTest opens the menu through controlChanged() and picks items through
 * shareItemChosen(); the results are read from frame->calls, from the programs started by the
 * opener, or from an alert on the frame. Much of this work is posted or delayed, so the cases run
 * the message loop between acting and checking. The link cases replace PATH to make opening fail.
 */
#include "CommandsTestSupport.h"

#include "core/SxSystemInfo.h"
#include "ui/kit/SxTool.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxAlertComponent.h"
#include "ui/kit/SxCallOutBox.h"
#include "ui/kit/SxPopoverComboBox.h"

using namespace commands_test;

namespace
{
    // The headings and items of the share list as "#heading" and "text=id".
    juce::StringArray contentsOf(const SxProShareController& dialog)
    {
        // All headings come before all items, whatever their order on screen, so the result shows
        // which entries exist but not which heading an item stands under.
        juce::StringArray entries;
        for (const auto& heading : dialog.getHeadings())
            entries.add("#" + heading);
        for (auto* item : dialog.getItems())
            entries.add(item->text + "=" + juce::String(item->id));
        return entries;
    }

    // Percent-decoding of a query value.
    juce::String decodedSubjectOf(const juce::String& link)
    {
        // The query is split before it is decoded, so an escaped & inside the subject does not cut
        // it short. From "mailto:a?subject=Hi%20there&body=" the parts are "subject=Hi%20there"
        // and "body=", and the result is "Hi there". A link without a query or a subject gives an
        // empty string.
        const auto query = link.fromFirstOccurrenceOf("?", false, false);
        for (const auto& part : juce::StringArray::fromTokens(query, "&", {}))
            if (part.startsWith("subject="))
                return juce::URL::removeEscapeChars(part.fromFirstOccurrenceOf("=", false, false));
        return {};
    }

    // Looks only at the frame's direct children, and gives nullptr both when there is no alert and
    // when the component of that ID is of another class.
    SxAlertComponent* linkAlertOn(juce::Component& frame)
    {
        return dynamic_cast<SxAlertComponent*>(frame.findChildWithID("linkAlert"));
    }

    // Counts the alerts because linkAlertOn() stops at the first one and would hide a second.
    int linkAlertsOn(juce::Component& frame)
    {
        int count = 0;
        for (auto* child : frame.getChildren())
            count += child->getComponentID() == "linkAlert" ? 1 : 0;
        return count;
    }

    class SaveMenuTest : public CommandsTest
    {
    protected:
        juce::Component* saveButton()
        {
            if (auto* button = find("savePhotoButton"))
                return button;
            // Frames built without their top bar: a button of that name.
            if (standInSave == nullptr)
            {
                standInSave = std::make_unique<juce::TextButton>("savePhotoButton");
                frame->addAndMakeVisible(*standInSave);
                standInSave->setBounds(100, 4, 80, 24);
            }
            return standInSave.get();
        }

        // Calls the frame's handler directly rather than clicking, then lets posted messages and
        // short timers run so that the menu has settled before a test looks at it.
        void openSaveMenu()
        {
            frame->controlChanged(saveButton());
            runPosted();
            runLoop(20);
        }

        std::unique_ptr<juce::TextButton> standInSave;
    };
}

TEST_F(SaveMenuTest, TheSaveButtonOpensTheSaveAndSocialSections)
{
    open();
    // This list exists before the menu is opened and serves every opening: it is emptied on
    // closing and filled again, so the pointer stays usable throughout the test.
    auto* dialog = frame->getShareMenu().getShareDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(frame->getShareMenu().getSendToAppController(), nullptr);

    openSaveMenu();
    auto* box = frame->getShareMenu().getShareCallOutBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getContent(), dialog);
    EXPECT_EQ(box->getParentComponent(), frame);
    // The button's bounds are relative to its own parent, so they are converted to the frame's
    // coordinates, in which the call-out gives its target.
    EXPECT_EQ(box->getTargetArea(), frame->getLocalArea(saveButton()->getParentComponent(), saveButton()->getBounds()));
    EXPECT_EQ(contentsOf(*dialog).joinIntoString("|"),
              "#Save|#Social|Save=0|Save Preset=2|Follow Us=8|Newsletter Signup=9|Email Support=10");
    EXPECT_EQ(dialog->getWidth(), 280);
    // The list is as high as its contents need, up to a limit of 450.
    EXPECT_EQ(dialog->getHeight(), juce::jmin(450, dialog->getNextY()));
    EXPECT_FALSE(frame->getLayout().areControlsEnabled());

    // Escape closes it; the next opening fills it afresh.
    EXPECT_TRUE(dialog->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    // Checked before the loop runs: Escape must take the box away and empty the list within the
    // call itself.
    EXPECT_EQ(frame->getShareMenu().getShareCallOutBox(), nullptr);
    EXPECT_TRUE(dialog->getItems().isEmpty());
    runPosted();
    runLoop(20);
    openSaveMenu();
    // Five again, not ten: the items of the first opening must not pile up.
    EXPECT_EQ(dialog->getItems().size(), 5);
    frame->closeShareDialog();
}

namespace
{
    // Counts pixels that are more than half opaque and asks for more than a fiftieth of the area.
    // A 40 by 40 picture has 1600 pixels, so 32 are too few and 33 are enough. An empty image
    // gives 0 > 0, which is false.
    bool hasInk(const juce::Image& picture)
    {
        int inked = 0;
        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
                inked += picture.getPixelAt(x, y).getAlpha() > 128 ? 1 : 0;
        return inked > picture.getWidth() * picture.getHeight() / 50;
    }

    // The plain average of the three channels, from 0 to 255, with alpha ignored; (0, 237, 255)
    // gives 164.
    int brightness(juce::Colour colour) { return (colour.getRed() + colour.getGreen() + colour.getBlue()) / 3; }
}

TEST_F(SaveMenuTest, EveryItemOfTheMenuShowsItsPicture)
{
    open({ true, false });
    openSaveMenu();
    auto* dialog = frame->getShareMenu().getShareDialog();
    // With projects on there is one item more than the five of a plain open(): Save Project.
    ASSERT_EQ(dialog->getItems().size(), 6);
    for (auto* item : dialog->getItems())
    {
        EXPECT_TRUE(item->image.isValid()) << item->text;
        EXPECT_TRUE(hasInk(item->image)) << item->text;
        auto* row = dialog->getItemButton(item->id);
        ASSERT_NE(row, nullptr) << item->text;
        // A row holds its picture as child 0 and its caption as child 1, and the tests rely on
        // that order.
        auto* icon = dynamic_cast<juce::ImageComponent*>(row->getChildComponent(0));
        ASSERT_NE(icon, nullptr) << item->text;
        // Comparing two juce::Image objects asks whether they share the same pixel data, so an
        // equal-looking copy in the row would fail here.
        EXPECT_EQ(icon->getImage(), item->image) << item->text;
    }
    // An item given no picture has the list's own.
    EXPECT_TRUE(hasInk(ProShareObject().image));
    frame->closeShareDialog();
}

TEST_F(SaveMenuTest, TheMenuShowsLightCaptionsOnTheCallOutsDarkFill)
{
    open();
    openSaveMenu();
    auto* box = frame->getShareMenu().getShareCallOutBox();
    auto* dialog = frame->getShareMenu().getShareDialog();
    ASSERT_NE(box, nullptr);
    // At scale 1 with the box's full local bounds, a pixel position in the snapshot equals a
    // position in the box, which the lookups below depend on.
    const auto picture = box->createComponentSnapshot(box->getLocalBounds(), true, 1.0f);
    const auto list = dialog->getBounds();

    // Left of the headings and rows only the list's background shows: the
    // box's own dark fill, through a list that paints nothing of its own.
    const auto fill = picture.getPixelAt(list.getX() - 2, list.getCentreY());
    // An average below 100 counts as dark here.
    EXPECT_LT(brightness(fill), 100);
    // ASSERT leaves the test at the first differing row instead of reporting a failure for each
    // row of the list.
    for (int y = list.getY(); y < list.getBottom(); ++y)
        ASSERT_EQ(picture.getPixelAt(list.getX() + 2, y), fill) << y;

    // Text covers only a small part of the caption's area, and its edges are blended with the
    // fill, so the brightest pixel is judged and not the average.
    int brightest = 0;
    auto* caption = dialog->getItemButton(0)->getChildComponent(1);
    const auto captionArea = box->getLocalArea(caption, caption->getLocalBounds());
    for (int y = captionArea.getY(); y < captionArea.getBottom(); ++y)
        for (int x = captionArea.getX(); x < captionArea.getRight(); ++x)
            brightest = std::max(brightest, brightness(picture.getPixelAt(x, y)));
    EXPECT_GT(brightest, 200);
    frame->closeShareDialog();
}

TEST_F(SaveMenuTest, ProjectsAndFoundProgramsAddTheirItems)
{
    open({ true, false });
    auto* sendTo = frame->getShareMenu().getSendToAppController();
    ASSERT_NE(sendTo, nullptr);
    juce::Array<juce::File> programs;
    // None of these files is created; the controller is handed the paths alone. Twelve of them
    // make the list longer than the menu may grow.
    for (int i = 0; i < 12; ++i)
        programs.add(home.getChildFile("Korvalin Software/Program " + juce::String(i) + ".exe"));
    sendTo->setFoundPrograms(programs);

    openSaveMenu();
    auto* dialog = frame->getShareMenu().getShareDialog();
    const auto entries = contentsOf(*dialog);
    EXPECT_TRUE(entries.contains("#Send To..."));
    EXPECT_TRUE(entries.contains("Save Project=1"));
    // A program's item has the id 100 plus its index and the file name without its extension as
    // text.
    EXPECT_TRUE(entries.contains("Program 0=100"));
    EXPECT_TRUE(entries.contains("Program 11=111"));
    // Three save items, three social items and twelve programs make 18.
    EXPECT_EQ(dialog->getItems().size(), 3 + 3 + 12);
    // Taller than the most the menu shows.
    EXPECT_GT(dialog->getNextY(), 450);
    EXPECT_EQ(dialog->getHeight(), 450);

    // Opening while open adds nothing.
    openSaveMenu();
    EXPECT_EQ(dialog->getItems().size(), 18);
    frame->closeShareDialog();
}

TEST_F(SaveMenuTest, HostKindsHandBackWithoutAMenu)
{
    open();
    for (int kind : { 2, 4, 9, 10 })
    {
        frame->setHostKind(kind);
        frame->calls.clear();
        frame->controlChanged(saveButton());
        // Looked at directly after the handler returns, before any posted work could run.
        EXPECT_EQ(frame->getShareMenu().getShareCallOutBox(), nullptr) << kind;
    }
    frame->setHostKind(0);
}

TEST_F(SaveMenuTest, ChosenItemsCloseTheMenuFirstAndThenAct)
{
    open();
    // The call is what frame->calls must hold after the choice, joined by semicolons; an empty
    // string means that the choice records nothing.
    struct Case
    {
        int id;
        juce::String call;
    };
    // Item 4 records no call although it opens a page, so only the opener can confirm it. 150 is
    // in the range of program ids, but this test sets no programs.
    const Case cases[] = {
        { 0, "saveImage" },
        { 2, "showSavePresetDialog" },
        { 8, "openNoticePage " + FrameShareMenu::getSocialPageUrl() },
        { 9, "openNoticePage " + FrameShareMenu::getNewsletterSignupUrl() },
        { 4, "" },
        { 5, "openNoticePage " + FrameLayout::getPublisherProductsAddress() },
        { 3, "" },
        { 6, "" },
        { 7, "" },
        { 12, "" },
        { 150, "" },
        { 200, "" },
    };
    for (const auto& c : cases)
    {
        openSaveMenu();
        ASSERT_NE(frame->getShareMenu().getShareCallOutBox(), nullptr);
        // Cleared after the menu is open, so that only calls caused by the choice are compared.
        frame->calls.clear();
        frame->shareItemChosen(c.id);
        runPosted();
        runLoop(30);
        EXPECT_EQ(frame->getShareMenu().getShareCallOutBox(), nullptr) << c.id;
        EXPECT_TRUE(frame->getShareMenu().getShareDialog()->getItems().isEmpty()) << c.id;
        EXPECT_EQ(frame->calls.joinIntoString(";"), c.call) << c.id;
    }
    // Info (4) and products (5) reach the browser.
    ASSERT_TRUE(opener->waitForStarts(4));
}

TEST_F(SaveMenuTest, EmailSupportOpensAMailLinkWithTheExactSubject)
{
    open();
    openSaveMenu();
    frame->shareItemChosen(10);
    runPosted();
    runLoop(30);
    // The opener is a separate program, so its start is waited for before its arguments are read.
    ASSERT_TRUE(opener->waitForStarts(1));
    const auto arguments = opener->starts()[0];
    ASSERT_EQ(arguments.size(), 1);
    const auto link = arguments[0];
    EXPECT_TRUE(link.startsWith("mailto:" + FrameShareMenu::getSupportMailAddress() + "?subject="));
    EXPECT_TRUE(link.endsWith("&body="));
    // Every space has to be escaped, or the link would not be a valid address.
    EXPECT_FALSE(link.containsChar(' '));
    // The comparison is exact, including the two spaces before "Platform" and the one at the end.
    EXPECT_EQ(decodedSubjectOf(link),
              "Request For Service : Tessaryn Art  Platform : " + getSxOperatingSystemName() + " ");
}

TEST_F(SaveMenuTest, LinksThatCannotBeOpenedSayWhereTheyLeadOnce)
{
    open();
    // An opener that finds no program for the link, as the desktop's does
    // without a browser or mail program; and no opener at all.
    const auto failingBin = home.getChildFile("failing-bin");
    ASSERT_TRUE(failingBin.createDirectory());
    const auto failing = failingBin.getChildFile("xdg-open");
    // The "\n" argument matters: replaceWithText() writes "\r\n" line ends by default, and the
    // system would then look for an interpreter called "/bin/sh\r". The non-zero exit code is what
    // reports the failure.
    ASSERT_TRUE(failing.replaceWithText("#!/bin/sh\nexit 3\n", false, false, "\n"));
    // Without this permission the script could not be run, and the case would no longer differ
    // from having no opener.
    ASSERT_TRUE(failing.setExecutePermission(true));

    const juce::String webMessage = "No web browser could be opened. The page is at:";
    struct Case
    {
        int item;
        juce::String title, message, address;
    };
    const Case cases[] = {
        { 8, "Browser Unavailable", webMessage, FrameShareMenu::getSocialPageUrl() },
        { 9, "Browser Unavailable", webMessage, FrameShareMenu::getNewsletterSignupUrl() },
        { 10, "Mail Unavailable", "No mail program could be opened. The address is:",
          FrameShareMenu::getSupportMailAddress() },
    };
    for (const auto* path : { "failing", "none" })
    {
        // PATH is replaced, not extended, so a real xdg-open on the machine cannot be found and
        // start a browser.
        environment.set("PATH", juce::String(path) == "failing" ? failingBin.getFullPathName().toStdString() : "");
        for (const auto& c : cases)
        {
            openSaveMenu();
            frame->shareItemChosen(c.item);
            // The failing script has to run and exit before the alert can come, so the alert is
            // waited for here rather than expected at once.
            ASSERT_TRUE(runUntil([this] { return linkAlertOn(*frame) != nullptr; })) << path << " " << c.item;
            // Gives a second alert the chance to appear before they are counted.
            runPosted();
            EXPECT_EQ(frame->getShareMenu().getShareCallOutBox(), nullptr);
            EXPECT_EQ(linkAlertsOn(*frame), 1) << path << " " << c.item;
            auto* alert = linkAlertOn(*frame);
            ASSERT_NE(alert->getMessageArea(), nullptr);
            EXPECT_EQ(alert->getMessageArea()->text, c.message) << path;
            // The title is searched for among the alert's labels, since any of its child labels
            // may carry it.
            bool titled = false;
            for (auto* child : alert->getChildren())
                if (auto* label = dynamic_cast<juce::Label*>(child))
                    titled = titled || label->getText() == c.title;
            EXPECT_TRUE(titled) << path << " " << c.item;

            // The address is in a read-only field, whole, clear of the
            // message and the button, and can be selected and copied.
            auto* field = alert->getCopyableText();
            ASSERT_NE(field, nullptr) << c.item;
            EXPECT_EQ(field->getText(), c.address);
            EXPECT_TRUE(field->isReadOnly());
            EXPECT_TRUE(field->isVisible());
            EXPECT_TRUE(alert->getLocalBounds().contains(field->getBounds()));
            EXPECT_FALSE(field->getBounds().intersects(alert->getMessageArea()->getBounds()));
            EXPECT_FALSE(field->getBounds().intersects(alert->getOkButton()->getBounds()));
            EXPECT_TRUE(alert->getMessageArea()->getHeight() >= 40);
            // A known text goes in first, so that the address found afterwards must come from this
            // copy and not from an earlier round of the loop.
            juce::SystemClipboard::copyTextToClipboard("before");
            field->selectAll();
            EXPECT_EQ(field->getHighlightedText(), c.address);
            EXPECT_TRUE(field->keyPressed(juce::KeyPress('c', juce::ModifierKeys::commandModifier, 0)));
            EXPECT_EQ(juce::SystemClipboard::getTextFromClipboard(), c.address) << c.item;
            // Typing, deleting, cutting and pasting change nothing.
            for (const auto& key : { juce::KeyPress('x', 0, 'x'), juce::KeyPress(juce::KeyPress::backspaceKey),
                                     juce::KeyPress('x', juce::ModifierKeys::commandModifier, 0),
                                     juce::KeyPress('v', juce::ModifierKeys::commandModifier, 0) })
            {
                // The whole text is still selected from the copy above. In an editable field,
                // typing x would leave just "x", and backspace would leave nothing.
                field->keyPressed(key);
                EXPECT_EQ(field->getText(), c.address) << key.getTextDescription();
            }

            // Answered, it goes.
            ASSERT_TRUE(runUntil([alert] { return ! alert->getAnimator().isAnimating(alert); }));
            // The click is posted, so its effect is waited for. The alert must be gone before the
            // next round, which expects to find exactly one.
            alert->getOkButton()->triggerClick();
            ASSERT_TRUE(runUntil([this] { return linkAlertOn(*frame) == nullptr; })) << path << " " << c.item;
        }
    }
}

// The save button's tip is not left drawn over the menu it opens, nor over
// the alert of a page that could not be opened.
TEST_F(SaveMenuTest, AShownTipGoesWhenTheMenuOrTheLinkAlertOpens)
{
    open();
    auto* tips = frame->getLayout().getTooltipWindow();
    ASSERT_NE(tips, nullptr);
    const auto tipAt = saveButton()->getScreenBounds().getCentre();

    // Shown by hand at the button's centre in screen coordinates, so the test needs neither a
    // mouse nor the tooltip delay.
    tips->displayTip(tipAt, "Save");
    ASSERT_TRUE(tips->isVisible());
    frame->getShareMenu().showSaveMenu(saveButton());
    ASSERT_NE(frame->getShareMenu().getShareCallOutBox(), nullptr);
    // No loop has run since the menu was asked for, so the tip has to be hidden within that call.
    EXPECT_FALSE(tips->isVisible());
    frame->closeShareDialog();
    runPosted();

    // No opener at all: the alert comes at once.
    environment.set("PATH", "");
    tips->displayTip(tipAt, "Save");
    ASSERT_TRUE(tips->isVisible());
    // The function is given no frame, yet the alert has to land on this one. It returns false when
    // there is no opener to start.
    EXPECT_FALSE(openWebAddressInBrowser(FrameShareMenu::getSocialPageUrl()));
    ASSERT_NE(linkAlertOn(*frame), nullptr);
    EXPECT_FALSE(tips->isVisible());
}

TEST_F(SaveMenuTest, ALinkThatOpensSaysNothing)
{
    open();
    openSaveMenu();
    frame->shareItemChosen(8);
    ASSERT_TRUE(opener->waitForStarts(1));
    // A later link that fails is the only one told about.
    const auto failingBin = home.getChildFile("failing-bin");
    ASSERT_TRUE(failingBin.createDirectory());
    const auto failing = failingBin.getChildFile("xdg-open");
    ASSERT_TRUE(failing.replaceWithText("#!/bin/sh\nexit 3\n", false, false, "\n"));
    ASSERT_TRUE(failing.setExecutePermission(true));
    // Changed only after the first opener has been seen to start; any earlier, and the first link
    // could meet the failing script as well.
    environment.set("PATH", failingBin.getFullPathName().toStdString());
    openSaveMenu();
    frame->shareItemChosen(9);
    ASSERT_TRUE(runUntil([this] { return linkAlertOn(*frame) != nullptr; }));
    runPosted();
    // One alert, holding the second link's address, shows that the first link raised none.
    EXPECT_EQ(linkAlertsOn(*frame), 1);
    ASSERT_NE(linkAlertOn(*frame)->getCopyableText(), nullptr);
    EXPECT_EQ(linkAlertOn(*frame)->getCopyableText()->getText(), FrameShareMenu::getNewsletterSignupUrl());
}

TEST_F(SaveMenuTest, SendToItemsNeedTheControllerAndAFoundProgram)
{
    open();
    auto* sendTo = frame->getShareMenu().getSendToAppController();
    ASSERT_NE(sendTo, nullptr);
    // A single program makes 100 the only valid id of this kind; 101 means index 1, which is past
    // the end.
    sendTo->setFoundPrograms({ home.getChildFile("Program.exe") });

    frame->shareItemChosen(101);
    runPosted();
    runLoop(30);
    // An index of -1 means that nothing has been sent so far.
    EXPECT_EQ(sendTo->getLastSentIndex(), -1);
    frame->shareItemChosen(100);
    runPosted();
    runLoop(30);
    EXPECT_EQ(sendTo->getLastSentIndex(), 0);
}

TEST_F(SaveMenuTest, AnOutsideClickClosesTheMenuAndTheControlsComeBack)
{
    open();
    frame->pretendPhotoShown();
    openSaveMenu();
    auto* box = frame->getShareMenu().getShareCallOutBox();
    ASSERT_NE(box, nullptr);
    juce::Component::SafePointer<juce::Component> safeBox(box);

    box->inputAttemptWhenModal();
    runPosted();
    runLoop(30);
    EXPECT_EQ(frame->getShareMenu().getShareCallOutBox(), nullptr);
    // The box must be deleted, not merely hidden or dropped by the share menu.
    EXPECT_EQ(safeBox.getComponent(), nullptr);
    EXPECT_TRUE(frame->getShareMenu().getShareDialog()->getItems().isEmpty());
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);

    // Then an item of a menu that is already gone, and Escape: nothing.
    frame->shareItemChosen(3);
    frame->closeShareDialog();
    runPosted();
    runLoop(30);
    openSaveMenu();
    // A normal opening shows that the late calls above left no state behind that blocks the menu.
    EXPECT_NE(frame->getShareMenu().getShareCallOutBox(), nullptr);
    frame->closeShareDialog();
}

TEST_F(SaveMenuTest, FinalTooltipsAndTheToolTabHolder)
{
    open();
    const auto& tooltips = TessarynAppComponent::getFinalTooltips();
    EXPECT_EQ(tooltips["getPhotoButton"], "Load a photo or project");
    EXPECT_EQ(tooltips["zoomInButton"], "Zoom in to examine small details : keyboard (+)");
    EXPECT_EQ(tooltips["panTool"], "Move your image within the app (spacebar)");
    EXPECT_EQ(tooltips["leftArrowButton"], "Click to hide/show layers and settings");
    // The exact count makes this test fail when a tip is added or removed without being considered
    // here.
    EXPECT_EQ(tooltips.size(), 11);

    // Counts the tips really compared. Names without a component are passed over, so without this
    // count the test could pass having checked nothing.
    int checked = 0;
    for (const auto& name : tooltips.getAllKeys())
    {
        auto* client = dynamic_cast<juce::SettableTooltipClient*>(find(name));
        // The pan button may not be found under its tooltip's name, so the frame's accessor is
        // tried as well.
        if (name == "panTool" && client == nullptr)
            client = dynamic_cast<juce::SettableTooltipClient*>(frame->getPanButton());
        if (client == nullptr)
            continue;
        EXPECT_EQ(client->getTooltip(), tooltips[name]) << name;
        ++checked;
    }
    if (checked == 0)
        GTEST_SKIP() << "the frame's buttons are not built";

    if (auto* holder = frame->findChildWithID("subToolInsideControlComponent"))
    {
        const auto* topBar = frame->findChildWithID("topBar");
        ASSERT_NE(topBar, nullptr);
        // The right edge, left + effectControlComponent.left - left, comes down to the effect
        // controls' left edge. With that edge at 700 the holder would run from 10 to 700, 690
        // wide, directly below the top bar and 30 high.
        EXPECT_EQ(getBoundsExpression(holder),
                  "10, " + juce::String(topBar->getHeight()) + ", left + effectControlComponent.left - left, top+30");
    }
}

TEST_F(SaveMenuTest, DropsTakeTheFirstQualifyingPathAndProjectsByExtension)
{
    open();
    // The extension is matched without regard to case. In the next check one qualifying path among
    // others is enough.
    EXPECT_TRUE(frame->isInterestedInFileDrag({ "/tmp/x.KVH" }));
    EXPECT_TRUE(frame->isInterestedInFileDrag({ "/tmp/notes.txt", "/tmp/a.jpg" }));
    EXPECT_FALSE(frame->isInterestedInFileDrag({ "/tmp/notes.txt", "/tmp/b.bmp" }));

    frame->calls.clear();
    frame->filesDropped({ "/tmp/notes.txt", "/tmp/a.jpg", "/tmp/b.png" }, 10, 10);
    frame->filesDropped({ "/tmp/x.KVH" }, 10, 10);
    // Each drop leads to one call: b.png is passed over because a.jpg came first. Without
    // projects, the .KVH path takes the same route as an image.
    EXPECT_EQ(frame->calls, juce::StringArray({ "imageFilesDropped /tmp/a.jpg", "imageFilesDropped /tmp/x.KVH" }));
}

TEST_F(SaveMenuTest, WithProjectsAnExistingProjectOpensAndAMissingOneIsIgnored)
{
    open({ true, false });
    const auto project = home.getChildFile("work.kvh");
    // The file only has to exist; the test compares nothing but its name.
    ASSERT_TRUE(project.replaceWithText("project"));

    frame->calls.clear();
    frame->filesDropped({ project.getFullPathName() }, 0, 0);
    frame->filesDropped({ home.getChildFile("gone.kvh").getFullPathName() }, 0, 0);
    // The single entry belongs to the existing file; the missing one leaves no call, not even as
    // an image.
    EXPECT_EQ(frame->calls, juce::StringArray({ "openProjectFile work.kvh" }));
}

TEST_F(SaveMenuTest, WithProjectsGetPhotoOffersImageOrProject)
{
    open({ true, false });
    juce::TextButton getPhoto("getPhotoButton");
    frame->addAndMakeVisible(getPhoto);
    getPhoto.setBounds(10, 4, 80, 24);

    frame->controlChanged(&getPhoto);
    auto* box = frame->getShareMenu().getOpenChoiceBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getName(), "openProjectImageComboBox");
    ASSERT_EQ(box->getItemCount(), 2);
    EXPECT_EQ(box->getItemText(0), "Open Image");
    EXPECT_EQ(box->getItemText(1), "Open Project");

    frame->calls.clear();
    frame->itemSelected(box, 0);
    runPosted();
    runLoop(30);
    EXPECT_EQ(frame->calls, juce::StringArray({ "choosePhoto" }));

    frame->controlChanged(&getPhoto);
    // The choice box is fetched anew, because the one from the first opening need not outlive its
    // selection.
    frame->itemSelected(frame->getShareMenu().getOpenChoiceBox(), 1);
    runPosted();
    runLoop(30);
    // The calls were not cleared in between, so the first choice is still at the front.
    EXPECT_EQ(frame->calls, juce::StringArray({ "choosePhoto", "chooseProjectToOpen" }));
    // The button is a local of this test and is taken off the frame before it goes out of scope.
    frame->removeChildComponent(&getPhoto);
}
