/*
 * Drives an overlay of tip pages through mouse, key, drop and modal events, and checks its paging,
 * closing, link button and newsletter sign-up. The wizard is created with a bare new and deletes
 * itself: closing detaches it from the frame at once, and the deletion follows from a posted
 * message. The tests therefore hold it by SafePointer and run the message loop before expecting
 * null. The sign-up tests add an e-mail form and a loopback HTTP server, whose address and
 * timeouts reach the wizard through the settings.
 */
#include "TipWizardTestSupport.h"

#include "core/SxPublisherServer.h"
#include "extras/wizards/SxInfoWizardController.h"
#include "tests/support/LoopbackHttpServer.h"
#include "ui/kit/SxInterfaceArt.h"

#include <memory>
#include <string>
#include <vector>

namespace
{
    // The wizard is 35 px taller than its page because of the bottom bar, so 477 gives a total
    // height of 512.
    constexpr int pageWidth = 680, pageHeight = 477;
    // One colour for each page index, so a single pixel of a snapshot tells which page is showing.
    const juce::Colour pageColours[] = { juce::Colours::red, juce::Colours::green, juce::Colours::blue };

    // The frame, noting what the wizard hands it: the pages it opens and the
    // files dropped on the wizard. It takes ".jpg" files.
    class InfoWizardTestFrame : public WizardTestFrame
    {
    public:
        bool openWebAddress(const juce::String& address) override
        {
            openedAddresses.add(address);
            return true;
        }
        void openProductInfoPage() override { ++productPagesOpened; }
        // Only the first file decides; a drop of "a.jpg" and "b.txt" would be accepted.
        bool isInterestedInFileDrag(const juce::StringArray& files) override
        {
            return files.size() > 0 && files[0].endsWithIgnoreCase(".jpg");
        }
        void filesDropped(const juce::StringArray& files, int, int) override { droppedFiles.addArray(files); }

        juce::StringArray openedAddresses, droppedFiles;
        int productPagesOpened = 0;
    };

    // Searches depth first: a child is compared before its own descendants, and the first match
    // wins. The parent itself is not compared, and the result is null when no name matches.
    juce::Component* findDescendant(juce::Component& parent, const juce::String& name)
    {
        for (auto* child : parent.getChildren())
        {
            if (child->getName() == name)
                return child;
            if (auto* found = findDescendant(*child, name))
                return found;
        }
        return nullptr;
    }

    // The text a fade message shows.
    juce::String messageText(juce::Component* message)
    {
        // A null message is accepted, so the result of a failed search can be passed straight in;
        // it yields an empty string, as does a message without the label.
        auto* label = message != nullptr ? dynamic_cast<juce::Label*>(findDescendant(*message, "SxAlertFadeMessageLabel"))
                                         : nullptr;
        return label != nullptr ? label->getText() : juce::String();
    }

    class InfoWizardTest : public FramedWizardTestOf<InfoWizardTestFrame>
    {
    protected:
        // Colours repeat after three pages, so tests that tell pages apart by colour should ask
        // for at most three.
        static juce::Array<juce::Image> pictures(int count)
        {
            juce::Array<juce::Image> result;
            for (int i = 0; i < count; ++i)
            {
                juce::Image page(juce::Image::ARGB, 200, 140, false);
                page.clear(page.getBounds(), pageColours[i % 3]);
                result.add(page);
            }
            return result;
        }

        // The caller must not delete the result, since the wizard does that itself. It can come
        // back already closing, when its name has been shown before and force is false.
        SxInfoWizardController* open(int pages, const juce::String& name = "SelectiveMaskTips", bool force = false,
                                     const juce::String& link = {}, bool showLinkButton = false)
        {
            return new SxInfoWizardController(pictures(pages), name, force, link, pageWidth, pageHeight,
                                              showLinkButton);
        }

        juce::Button* button(juce::Component& wizard, const juce::String& name)
        {
            // Null both when the name is absent and when the component found is not a button.
            return dynamic_cast<juce::Button*>(findDescendant(wizard, name));
        }

        // For presses that leave the wizard open, because the release goes to the wizard too.
        // Tests whose press closes it release on the frame or the canvas instead.
        void pressAt(juce::Component& wizard, int y)
        {
            mouse->press(wizard, { 100.0f, (float) y });
            mouse->release(wizard, { 100.0f, (float) y });
        }

        // Closing happens inside the event; the deletion once it has returned.
        void expectClosedThenDeleted(juce::Component::SafePointer<SxInfoWizardController>& wizard)
        {
            // The ASSERT leaves only this helper, not the calling test, but it does prevent the
            // dereferences below from using a null pointer.
            ASSERT_NE(wizard.getComponent(), nullptr) << "deleted inside its own handler";
            EXPECT_TRUE(wizard->isClosing());
            EXPECT_EQ(wizard->getParentComponent(), nullptr);
            EXPECT_FALSE(wizard->isCurrentlyModal(false));
            // The main controls have to be usable again as soon as the wizard closes, before the
            // loop has deleted it.
            EXPECT_TRUE(frame.areMainControlsEnabled());
            // Runs the posted deletion. Without this turn of the loop the SafePointer would still
            // be set on the next line.
            EXPECT_TRUE(testloop::runPostedMessages());
            EXPECT_EQ(wizard.getComponent(), nullptr);
        }
    };
}

TEST_F(InfoWizardTest, ShownOnceOverTheCanvasAreaThenOnlyWhenForced)
{
    // The key is a fixed prefix followed by the name given to the wizard, so each name has its own
    // record of having been shown.
    const juce::String key = "SxInfoWizardControllerShouldOpen_SelectiveMaskTips";
    juce::Component::SafePointer<SxInfoWizardController> wizard(open(3));
    ASSERT_NE(wizard.getComponent(), nullptr);
    EXPECT_FALSE(wizard->isClosing());
    EXPECT_EQ(wizard->getParentComponent(), &frame);
    EXPECT_TRUE(wizard->isCurrentlyModal(false));
    EXPECT_TRUE(frame.areMainControlsDisabled());

    auto* effectColumn = frame.getEffectControlComponent();
    // 340 is half the page width, which centres the wizard on the space left of the effect column:
    // a column at x = 1000 would give 500 - 340 = 160. The 230 below is a fixed offset and not
    // half of the 512 px height, so it does not follow from the page size.
    const int expectedX = effectColumn->getX() / 2 - 340;
    const int expectedY = frame.getPresetStrip().getY() / 2 - 230;
    EXPECT_EQ(wizard->getBounds(), juce::Rectangle<int>(expectedX, expectedY, pageWidth, pageHeight + 35));

    // Written with an empty value, which reads as false.
    EXPECT_FALSE(settings().getBoolValue(key, true));
    // Looks at the saved settings as well, so a key that is set only in memory would fail the
    // test.
    auto stored = settingsAsStored();
    EXPECT_TRUE(stored->containsKey(key));
    // The "absent" default separates a key stored with an empty value from a key that is not
    // there.
    EXPECT_EQ(stored->getValue(key, "absent"), "");

    wizard->inputAttemptWhenModal();
    expectClosedThenDeleted(wizard);

    // The same name a second time. The constructor cannot refuse to produce an object, so the
    // wizard comes back already closing, was not left on the frame, and is deleted by the next
    // turn of the loop.
    juce::Component::SafePointer<SxInfoWizardController> again(open(3));
    ASSERT_NE(again.getComponent(), nullptr);
    EXPECT_TRUE(again->isClosing());
    EXPECT_EQ(again->getParentComponent(), nullptr);
    EXPECT_TRUE(testloop::runPostedMessages());
    EXPECT_EQ(again.getComponent(), nullptr);
    EXPECT_TRUE(frame.areMainControlsEnabled());

    // The key is still stored at this point, so only the force flag can bring the wizard up again.
    juce::Component::SafePointer<SxInfoWizardController> forced(open(3, "SelectiveMaskTips", true));
    ASSERT_NE(forced.getComponent(), nullptr);
    EXPECT_FALSE(forced->isClosing());
    EXPECT_TRUE(forced->isCurrentlyModal(false));
    forced->inputAttemptWhenModal();
    expectClosedThenDeleted(forced);
}

TEST_F(InfoWizardTest, WithOnePageBothArrowsAreOffAndAPressCloses)
{
    juce::Component::SafePointer<SxInfoWizardController> wizard(open(1));
    ASSERT_NE(wizard.getComponent(), nullptr);
    ASSERT_NE(button(*wizard, "leftButton"), nullptr);
    EXPECT_FALSE(button(*wizard, "leftButton")->isEnabled());
    EXPECT_FALSE(button(*wizard, "rightButton")->isEnabled());

    // With one page the first is also the last, so this press closes. The wizard is still alive
    // afterwards, because it must not be deleted inside its own mouse handler.
    mouse->press(*wizard, { 100.0f, 100.0f });
    ASSERT_NE(wizard.getComponent(), nullptr);
    EXPECT_EQ(wizard->getParentComponent(), nullptr);
    // Sent to the frame, as the wizard no longer has a parent. The button still has to come up
    // before the deletion is checked.
    mouse->release(frame, { 100.0f, 100.0f });
    expectClosedThenDeleted(wizard);
}

TEST_F(InfoWizardTest, ThreePagesMoveByArrowsAndPressesWithTheirDots)
{
    juce::Component::SafePointer<SxInfoWizardController> wizard(open(3));
    ASSERT_NE(wizard.getComponent(), nullptr);
    auto* left = button(*wizard, "leftButton");
    auto* right = button(*wizard, "rightButton");
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    auto* holder = findDescendant(*wizard, "wizardPageHolderComp");
    ASSERT_NE(holder, nullptr);
    // Three dots span 47 px, centred in the bottom bar (the expression works in
    // fractions: 340 - 23.5).
    EXPECT_EQ(holder->getBounds(), juce::Rectangle<int>(316, pageHeight, 47, 35));

    // Fetched in the same way as the wizard's own dots, for the identity comparison further down.
    const auto current = sxGetInterfaceArt(SxInfoWizardController::currentDotArt);
    const auto other = sxGetInterfaceArt(SxInfoWizardController::otherDotArt);
    ASSERT_TRUE(current.isValid());
    ASSERT_TRUE(other.isValid());

    // Checks the whole state of a page at once: index, arrows, dots and painted colour. A fatal
    // failure in here returns from the lambda only, and the test goes on.
    auto expectPage = [&](int page, bool leftOn, bool rightOn) {
        EXPECT_EQ(wizard->getCurrentPage(), page);
        EXPECT_EQ(left->isEnabled(), leftOn) << page;
        EXPECT_EQ(right->isEnabled(), rightOn) << page;
        for (int i = 0; i < 3; ++i)
        {
            auto* dot = dynamic_cast<juce::ImageComponent*>(findDescendant(*holder, "PageButton" + juce::String(i)));
            ASSERT_NE(dot, nullptr);
            // Dots are 9 px wide at steps of 19, so they start at 0, 19 and 38 and end at 47, the
            // holder's width. In integer arithmetic the top is 17 - 4 - 2 = 11.
            EXPECT_EQ(dot->getBounds(), juce::Rectangle<int>(19 * i, 35 / 2 - 9 / 2 - 2, 9, 9));
            // Image equality in JUCE means the same shared pixel data, not equal pixels, so the
            // art lookup has to hand out the same image each time.
            EXPECT_TRUE(dot->getImage() == (i == page ? current : other)) << "dot " << i << " on page " << page;
        }
        // Painting into an image checks what is really drawn, which the page index alone would not
        // show.
        const auto snapshot = wizard->createComponentSnapshot(wizard->getLocalBounds(), false, 1.0f);
        EXPECT_EQ(snapshot.getPixelAt(300, 200), pageColours[page]) << page;
        // The bottom bar is the box's grey.
        EXPECT_EQ(snapshot.getPixelAt(300, pageHeight + 30), juce::Colour(58, 58, 58));
    };

    expectPage(0, false, true);
    // The click is posted, so the loop must run before the page is checked. The arrow is disabled
    // on the first page, and the click must then have no effect.
    left->triggerClick();
    testloop::runPostedMessages();
    expectPage(0, false, true);
    mouse->click(*right, right->getLocalBounds().getCentre().toFloat());
    expectPage(1, true, true);
    // A press on the picture moves forward like the right arrow, here from page 1 to page 2.
    pressAt(*wizard, 100);
    expectPage(2, true, false);
    // The right arrow is off on the last page. Unlike a press on the picture there, its click must
    // not close the wizard.
    right->triggerClick();
    testloop::runPostedMessages();
    expectPage(2, true, false);
    mouse->click(*left, left->getLocalBounds().getCentre().toFloat());
    expectPage(1, true, true);
    mouse->click(*right, right->getLocalBounds().getCentre().toFloat());
    expectPage(2, true, false);

    // A press on the last page closes.
    mouse->press(*wizard, { 100.0f, 100.0f });
    mouse->release(frame, { 100.0f, 100.0f });
    expectClosedThenDeleted(wizard);
}

TEST_F(InfoWizardTest, APressInTheBottomBarNeverChangesThePage)
{
    juce::Component::SafePointer<SxInfoWizardController> wizard(open(3));
    ASSERT_NE(wizard.getComponent(), nullptr);
    const int height = wizard->getHeight();
    // The first, a middle and the last row of the bar: for a height of 512 these are 477, 492 and
    // 511. Row 476, pressed after the loop, already belongs to the picture.
    for (int y : { height - 35, height - 20, height - 1 })
    {
        pressAt(*wizard, y);
        EXPECT_EQ(wizard->getCurrentPage(), 0) << y;
    }
    // Just above the bar is the picture.
    pressAt(*wizard, height - 36);
    EXPECT_EQ(wizard->getCurrentPage(), 1);

    // On the last page too, a press in the bar does not close.
    pressAt(*wizard, 100);
    // Fatal, because the next check means something only on the last page, where a press on the
    // picture would close.
    ASSERT_EQ(wizard->getCurrentPage(), 2);
    pressAt(*wizard, height - 10);
    EXPECT_FALSE(wizard->isClosing());
    wizard->inputAttemptWhenModal();
    expectClosedThenDeleted(wizard);
}

TEST_F(InfoWizardTest, TheLinkButtonOpensTheProductPageOrTheAddressUnchanged)
{
    struct Case
    {
        // The word "infoPage" selects the product page; other non-empty text is taken as a web
        // address.
        const char* link;
        bool showLinkButton;
        bool expectButton;
        int productPages;
        // The address the frame should receive, or null when none should be opened.
        const char* address;
    };
    // The second address holds a blank, "?" and "&" to show that it arrives without being escaped.
    // The last two rows show that a button needs both a link and the flag.
    const Case cases[] = {
        { "infoPage", true, true, 1, nullptr },
        { "https://example.org/tips?a=1&b=two words", true, true, 0, "https://example.org/tips?a=1&b=two words" },
        { "", true, false, 0, nullptr },
        { "https://example.org/", false, false, 0, nullptr },
    };
    for (const auto& c : cases)
    {
        // The frame lives through all the cases, so its records are cleared before each one.
        frame.openedAddresses.clear();
        frame.productPagesOpened = 0;
        // Forced, because the cases share the name "link" and would otherwise be shown only the
        // first time.
        juce::Component::SafePointer<SxInfoWizardController> wizard(open(2, "link", true, c.link, c.showLinkButton));
        ASSERT_NE(wizard.getComponent(), nullptr) << c.link;
        auto* link = button(*wizard, "urlButton");
        EXPECT_EQ(link != nullptr, c.expectButton) << c.link;
        if (link != nullptr)
        {
            // With the sizes used here the button sits at x = 680 - 161 = 519 and y = 512 - 31 =
            // 481, inside the bar that starts at 477.
            EXPECT_EQ(link->getBounds(), juce::Rectangle<int>(pageWidth - 161, wizard->getHeight() - 31, 100, 23));
            EXPECT_TRUE(link->isVisible());
            mouse->click(*link, link->getLocalBounds().getCentre().toFloat());
            EXPECT_EQ(frame.productPagesOpened, c.productPages) << c.link;
            if (c.address != nullptr)
                EXPECT_EQ(frame.openedAddresses, juce::StringArray(c.address)) << c.link;
            else
                EXPECT_TRUE(frame.openedAddresses.isEmpty()) << c.link;
            // The wizard stays.
            EXPECT_FALSE(wizard->isClosing());
        }
        wizard->inputAttemptWhenModal();
        expectClosedThenDeleted(wizard);
    }
}

TEST_F(InfoWizardTest, ADropEndsTheOverlayAndTheFrameGetsTheFiles)
{
    juce::Component::SafePointer<SxInfoWizardController> wizard(open(2));
    ASSERT_NE(wizard.getComponent(), nullptr);
    // The answer matches the frame's own rule on ".jpg", so the wizard accepts a drag only where
    // the frame would.
    EXPECT_TRUE(wizard->isInterestedInFileDrag({ "/photos/a.jpg" }));
    EXPECT_FALSE(wizard->isInterestedInFileDrag({ "/photos/a.txt" }));

    wizard->filesDropped({ "/photos/a.jpg", "/photos/b.jpg" }, 10, 10);
    // The frame opens them once the drop has returned.
    EXPECT_TRUE(frame.droppedFiles.isEmpty());
    // Must come before the last check: it runs the loop, which deletes the wizard and also
    // delivers the files to the frame.
    expectClosedThenDeleted(wizard);
    EXPECT_EQ(frame.droppedFiles, juce::StringArray({ "/photos/a.jpg", "/photos/b.jpg" }));
}

TEST_F(InfoWizardTest, AClickOutsideEndsTheOverlay)
{
    juce::Component::SafePointer<SxInfoWizardController> wizard(open(2));
    ASSERT_NE(wizard.getComponent(), nullptr);
    auto* canvas = frame.getCanvasComponent();
    // The canvas lies outside the modal wizard, so the press counts as an input attempt while
    // modal and closes it before press returns.
    mouse->press(*canvas, { 5.0f, 5.0f });
    ASSERT_NE(wizard.getComponent(), nullptr);
    EXPECT_TRUE(wizard->isClosing());
    mouse->release(*canvas, { 5.0f, 5.0f });
    expectClosedThenDeleted(wizard);
}

//==============================================================================
namespace
{
    // The path requested below the publisher's base address; the server's route and the check of
    // the request both rely on it.
    const std::string signUpPath = "/style/js/newsletterparams.php";

    // A sign-up page as a product would make one: the e-mail editor, the
    // "submitButton" and a caption, placed in the bottom bar.
    class SignUpTestWizard : public SxInfoWizardController
    {
    public:
        SignUpTestWizard(const juce::Array<juce::Image>& pages)
            : SxInfoWizardController(pages, "SignUpTips", true, {}, pageWidth, pageHeight, false)
        {
            // The base constructor may already have closed the wizard. No form is built then, and
            // the three pointers stay null.
            if (isClosing())
                return;
            editor = new juce::TextEditor("emailEditor");
            // The wizard is the listener for the editor and the button alike, so Return and a
            // click both end up in the base class.
            editor->addListener(this);
            addAndMakeVisible(editor);
            // The form occupies rows 482 to 505, inside the bar, which runs from 477 to 511.
            editor->setBounds(200, pageHeight + 5, 200, 24);
            submit = new juce::TextButton("Sign Up");
            submit->setName("submitButton");
            submit->addListener(this);
            addAndMakeVisible(submit);
            submit->setBounds(410, pageHeight + 5, 80, 24);
            caption = new juce::Label("signUpCaption", "Newsletter");
            addAndMakeVisible(caption);
            caption->setBounds(100, pageHeight + 5, 90, 24);
            // Hands the three over as a group; after a successful sign-up they are expected to
            // disappear together.
            setSignUpComponents(editor, submit, caption);
        }

        // Feeds characters straight to the editor, with key code 0 and the character as text, so
        // no keyboard focus is needed.
        void type(const juce::String& text)
        {
            for (auto c : text)
                editor->keyPressed(juce::KeyPress(0, 0, c));
        }

        juce::TextEditor* editor = nullptr;
        juce::TextButton* submit = nullptr;
        juce::Label* caption = nullptr;
    };

    // A stalled answer keeps its status, but the client is left waiting, so a status of 200 can
    // still end as a failure.
    LoopbackHttpServer::Answer answer(int status, bool stall = false)
    {
        LoopbackHttpServer::Answer a;
        a.status = status;
        a.body = "thanks";
        a.stall = stall;
        return a;
    }

    // The query as decoded name=value pairs, in order.
    juce::StringArray decodedQuery(const std::string& target)
    {
        juce::StringArray pairs;
        pairs.addTokens(juce::String(target).fromFirstOccurrenceOf("?", false, false), "&", {});
        // Splitting comes before decoding, so an escaped "&" stays within its value. Each "+"
        // becomes a blank before the escapes are removed: "b%2Bc" gives "b+c", whereas the other
        // order would turn that plus into a blank.
        for (auto& pair : pairs)
            pair = juce::URL::removeEscapeChars(pair.upToFirstOccurrenceOf("=", false, false).replace("+", " ")) + "="
                   + juce::URL::removeEscapeChars(pair.fromFirstOccurrenceOf("=", false, false).replace("+", " "));
        return pairs;
    }

    class InfoWizardSignUpTest : public InfoWizardTest
    {
    protected:
        void SetUp() override
        {
            InfoWizardTest::SetUp();
            // The server has to be running before its base address is read two lines further down.
            ASSERT_TRUE(server.start());
            server.route(signUpPath, answer(200));
            usePublisher(server.getBaseAddress());
            // Short, so that a stall fails soon.
            settings().setValue(SxPublisherServer::connectTimeoutKey, 500);
            settings().setValue(SxPublisherServer::transferTimeoutKey, 1000);
            // Made last, so that the publisher address and the timeouts are already in the
            // settings when the wizard is constructed.
            wizard = new SignUpTestWizard(pictures(2));
        }

        void TearDown() override
        {
            // The SafePointer is null if the test has already closed the wizard and run the loop;
            // otherwise the wizard is closed before the base fixture goes away. The server stops
            // last.
            if (wizard != nullptr)
                wizard->inputAttemptWhenModal();
            InfoWizardTest::TearDown();
            server.stop();
        }

        void usePublisher(const juce::String& base) { settings().setValue(SxPublisherServer::baseKey, base); }

        // Looks the notice up anew on each call, because notices come and go while the loop runs
        // and the wizard itself may be gone.
        juce::Component* notice(const char* name) { return wizard != nullptr ? findDescendant(*wizard, name) : nullptr; }

        // Tests for the key's presence and not its value, so even a key stored as false would
        // count as set.
        bool signedUpKeyIsSet() { return settings().containsKey(SxInfoWizardController::signedUpKey); }

        LoopbackHttpServer server;
        juce::Component::SafePointer<SignUpTestWizard> wizard;
    };
}

TEST_F(InfoWizardSignUpTest, TheAddressGoesEncodedAndA2xxAnswerRegisters)
{
    ASSERT_NE(wizard.getComponent(), nullptr);
    // Plus, ampersand, equals sign and blank would each change the meaning of a query if they were
    // sent unescaped.
    const juce::String address = "a.b+c&d=e f@x.org";
    wizard->type(address);
    // Return in the editor submits. The key goes to the editor directly: the
    // X focus is shared with other test processes.
    wizard->editor->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    // The request is answered while the loop runs, so the test polls for the notice and does not
    // expect it straight after the key press.
    ASSERT_TRUE(testloop::runUntil([this] { return notice(SxInfoWizardController::fadeMessageName) != nullptr; }));
    EXPECT_EQ(messageText(notice(SxInfoWizardController::fadeMessageName)), "Registered");
    EXPECT_EQ(notice(SxInfoWizardController::failureMessageName), nullptr);
    EXPECT_FALSE(wizard->isSigningUp());
    EXPECT_TRUE(settings().getBoolValue(SxInfoWizardController::signedUpKey, false));
    // Read back from the saved settings too, so that a sign-up is known to outlast the running
    // program.
    EXPECT_TRUE(settingsAsStored()->getBoolValue(SxInfoWizardController::signedUpKey, false));

    const auto requests = server.getRequests();
    // Fatal, because requests[0] is used from here on.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, signUpPath);
    const juce::StringArray expected { juce::String("email=" + address), juce::String("message=Tessaryn Art") };
    EXPECT_EQ(decodedQuery(requests[0].target).joinIntoString("\n"), expected.joinIntoString("\n"));
    // The raw query carries no bare blank, "&" or "=" of the address.
    EXPECT_EQ(juce::String(requests[0].target).fromFirstOccurrenceOf("?", false, false).upToFirstOccurrenceOf("&", false, false),
              "email=a.b%2Bc%26d%3De%20f%40x.org");

    // The sign-up components fade out; the wizard stays.
    auto* editor = wizard->editor;
    EXPECT_TRUE(testloop::runUntil([editor] { return ! editor->isVisible(); }));
    // Read in the same turn in which the editor was found hidden, so the button and the caption
    // must not lag behind it.
    EXPECT_FALSE(wizard->submit->isVisible());
    EXPECT_FALSE(wizard->caption->isVisible());
    EXPECT_FALSE(wizard->isClosing());
}

TEST_F(InfoWizardSignUpTest, AnErrorStatusARefusedConnectionOrAStallShowsTheFailure)
{
    ASSERT_NE(wizard.getComponent(), nullptr);
    // Typed once for all the cases: the address must survive each failure, or the next submit
    // would send nothing.
    wizard->type("someone@example.org");
    struct Case
    {
        const char* what;
        int status;
        bool stall;
        bool refused;
    };
    for (const auto& c : { Case { "500", 500, false, false }, Case { "404", 404, false, false },
                           Case { "refused", 200, false, true }, Case { "stall", 200, true, false } })
    {
        LoopbackHttpServer gone;
        if (c.refused)
        {
            // Started and stopped again to obtain an address whose port is known to have been free
            // and now has no listener, so the connection is refused.
            ASSERT_TRUE(gone.start());
            usePublisher(gone.getBaseAddress());
            gone.stop();
        }
        else
        {
            usePublisher(server.getBaseAddress());
            server.route(signUpPath, answer(c.status, c.stall));
        }
        // Clears the count, so the check below sees this case's request alone.
        server.clearRequests();
        wizard->submit->triggerClick();
        ASSERT_TRUE(testloop::runUntil([this] { return notice(SxInfoWizardController::failureMessageName) != nullptr; }))
            << c.what;
        EXPECT_EQ(messageText(notice(SxInfoWizardController::failureMessageName)), SxInfoWizardController::notSentText)
            << c.what;
        EXPECT_FALSE(wizard->isSigningUp()) << c.what;
        EXPECT_EQ(notice(SxInfoWizardController::fadeMessageName), nullptr) << c.what;
        EXPECT_FALSE(signedUpKeyIsSet()) << c.what;
        // The refused case was aimed at the stopped server, so this one must have seen nothing.
        EXPECT_EQ(server.getRequestCount(), c.refused ? 0u : 1u) << c.what;
        // The page stays to try again.
        EXPECT_TRUE(wizard->editor->isVisible()) << c.what;
        // Waits until the notice has gone. Otherwise the next case could find this one's message
        // and pass before its own request had finished.
        ASSERT_TRUE(testloop::runUntil([this] { return notice(SxInfoWizardController::failureMessageName) == nullptr; }))
            << c.what;
    }
}

TEST_F(InfoWizardSignUpTest, DuringAStallTheLoopRunsAndAClosedWizardIgnoresTheAnswer)
{
    ASSERT_NE(wizard.getComponent(), nullptr);
    // Ten minutes in milliseconds, in place of the fixture's short limits, so that no timeout can
    // end the stall while the test looks at it.
    settings().setValue(SxPublisherServer::connectTimeoutKey, 600000);
    settings().setValue(SxPublisherServer::transferTimeoutKey, 600000);
    server.route(signUpPath, answer(200, true));
    wizard->type("someone@example.org");
    wizard->submit->triggerClick();
    // Waits until the server has the request, so the checks that follow really take place with a
    // sign-up under way.
    ASSERT_TRUE(testloop::runUntil([this] { return server.getRequestCount() == 1; }));
    bool posted = false;
    // A message posted now can only run if the loop is free, which shows that the waiting request
    // does not block it.
    juce::MessageManager::callAsync([&posted] { posted = true; });
    ASSERT_TRUE(testloop::runUntil([&posted] { return posted; }));
    EXPECT_TRUE(wizard->isSigningUp());
    // A second submit while one is out sends nothing more.
    wizard->submit->triggerClick();
    // The second click is itself a posted message, so the loop has to run before the unchanged
    // count says anything.
    testloop::runPostedMessages();
    EXPECT_EQ(server.getRequestCount(), 1u);

    // Closed with the request still out: the request ends with the wizard.
    juce::Component::SafePointer<SxInfoWizardController> closed(wizard.getComponent());
    wizard->inputAttemptWhenModal();
    expectClosedThenDeleted(closed);
    EXPECT_FALSE(signedUpKeyIsSet());
}

TEST_F(InfoWizardSignUpTest, AWizardClosedBeforeA2xxAnswerArrivesLeavesTheKeyUnset)
{
    ASSERT_NE(wizard.getComponent(), nullptr);
    wizard->type("someone@example.org");
    // Pressed here, so that no turn of the loop can deliver the answer first.
    wizard->buttonClicked(wizard->submit);
    // Confirms that the request is out. If the submit had been turned down, the checks at the end
    // would pass without testing anything.
    ASSERT_TRUE(wizard->isSigningUp());
    juce::Component::SafePointer<SxInfoWizardController> closed(wizard.getComponent());
    wizard->inputAttemptWhenModal();
    expectClosedThenDeleted(closed);
    // One more turn of the loop, so that an answer still waiting in the queue would be handled
    // before the key is checked.
    testloop::runPostedMessages();
    EXPECT_FALSE(signedUpKeyIsSet());
    // Searches the whole frame, because the wizard is gone and a lookup through it would return
    // null whatever had happened.
    EXPECT_EQ(findDescendant(frame, SxInfoWizardController::fadeMessageName), nullptr);
}

TEST_F(InfoWizardSignUpTest, AnEmptyAddressOrOneWithoutAnAtSendsNothing)
{
    ASSERT_NE(wizard.getComponent(), nullptr);
    // Nothing, blanks alone, and text without an "@". Each must be refused in the page with the
    // invalid-address text, not the one for a failed sending.
    for (const char* address : { "", "   ", "someone.example.org" })
    {
        wizard->editor->setText(address, false);
        wizard->submit->triggerClick();
        ASSERT_TRUE(testloop::runUntil([this] { return notice(SxInfoWizardController::failureMessageName) != nullptr; }))
            << address;
        EXPECT_EQ(messageText(notice(SxInfoWizardController::failureMessageName)),
                  SxInfoWizardController::invalidAddressText);
        EXPECT_FALSE(wizard->isSigningUp()) << address;
        // The notice has to be gone before the next address is tried, or that round could be
        // satisfied by the old message.
        ASSERT_TRUE(testloop::runUntil([this] { return notice(SxInfoWizardController::failureMessageName) == nullptr; }))
            << address;
    }
    // Checked after all three rounds, so a request sent late by an earlier one would be counted
    // too.
    EXPECT_EQ(server.getRequestCount(), 0u);
    EXPECT_FALSE(signedUpKeyIsSet());
}
