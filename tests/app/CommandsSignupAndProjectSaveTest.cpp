/*
 * Tests the newsletter sign-up dialog end to end and the delayed project save. SignupTest points
 * the publisher's base address at a OneRequestServer on the local machine, opens the dialog
 * through share item 11, types an address and answers the dialog; the server's thread keeps the
 * request head, which the test decodes once that thread has been joined. The project case starts
 * the save timer directly and checks that the write happens once and off the message thread.
 */
#include "CommandsTestSupport.h"

#include "core/SxPublisherServer.h"
#include "online/SxEmailSignupDialog.h"
#include "online/SxNewsletterSignupWorker.h"

#include <atomic>
#include <thread>

using namespace commands_test;

namespace
{
    // Answers one HTTP request on 127.0.0.1 and keeps its head. Gives up by
    // itself when no client has come within the wait, so the test cannot hang.
    class OneRequestServer
    {
    public:
        // The request comes once the dialog has opened, been typed into and
        // slid away, which takes longer than a few seconds on a loaded machine
        // under the sanitizers; the wait only bounds a failing run. A test that
        // expects no request passes the time it gives one to arrive.
        explicit OneRequestServer(int waitMs = 20000) : connectionWaitMs(waitMs)
        {
            // Port 0 lets the system pick a free port, so test runs side by side do not collide.
            // If listening fails, port stays 0 and no thread starts, which the tests detect by
            // asserting the port.
            if (! listener.createListener(0, "127.0.0.1"))
                return;
            port = listener.getBoundPort();
            worker = std::thread([this] { serveOne(); });
        }

        // Destroying a std::thread that is still joinable ends the program, so the destructor
        // always goes through finish().
        ~OneRequestServer() { finish(); }

        // Blocks until the worker has served its request or given up. head is a plain string
        // written by that thread, so it may be read only after this call; connected is atomic and
        // can be read at any time.
        void finish()
        {
            if (worker.joinable())
                worker.join();
        }

        juce::String getAddress() const { return "http://127.0.0.1:" + juce::String(port); }

        int port = 0;
        std::atomic<bool> connected { false };
        std::string head;

    private:
        void serveOne()
        {
            // The result is 1 when a client is waiting, 0 after the time runs out and negative on
            // an error; only the first goes on.
            if (listener.waitUntilReady(true, connectionWaitMs) != 1)
                return;
            std::unique_ptr<juce::StreamingSocket> connection(listener.waitForNextConnection());
            if (connection == nullptr)
                return;
            connected = true;
            std::string received;
            char buffer[2048];
            // The head may arrive in several pieces, so the end marker is searched for in
            // everything received so far. Reading also stops after three seconds of silence or
            // when the client closes.
            while (received.find("\r\n\r\n") == std::string::npos && connection->waitUntilReady(true, 3000) == 1)
            {
                const int got = connection->read(buffer, (int) sizeof(buffer), false);
                if (got <= 0)
                    break;
                received.append(buffer, (size_t) got);
            }
            head = received;
            // The Content-Length of 2 has to match the body "ok"; with a larger number the client
            // would wait for bytes that never come.
            const char* reply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
            connection->write(reply, (int) strlen(reply));
        }

        const int connectionWaitMs;
        juce::StreamingSocket listener;
        std::thread worker;
    };

    // The request line's query as decoded name=value pairs, in order.
    juce::StringArray decodedRequestLineQuery(const std::string& head)
    {
        // The target lies between the first and last space of the request line. Pairs are split
        // before decoding, so an escaped & or = stays within its value. For "GET /p?email=a%2Bb
        // HTTP/1.1" the result is "email=a+b", whereas an unescaped + would come out as a space.
        const auto requestLine = juce::String(head).upToFirstOccurrenceOf("\r\n", false, false);
        const auto target = requestLine.fromFirstOccurrenceOf(" ", false, false).upToLastOccurrenceOf(" ", false, false);
        juce::StringArray pairs;
        pairs.addTokens(target.fromFirstOccurrenceOf("?", false, false), "&", {});
        for (auto& pair : pairs)
            pair = juce::URL::removeEscapeChars(pair.upToFirstOccurrenceOf("=", false, false)) + "="
                   + juce::URL::removeEscapeChars(pair.fromFirstOccurrenceOf("=", false, false).replace("+", " "));
        return pairs;
    }

    void typeInto(juce::TextEditor& field, const juce::String& text)
    {
        // Key code and modifiers are 0; only the text character is given, and the field inserts
        // that.
        for (auto c : text)
            field.keyPressed(juce::KeyPress(0, 0, c));
    }

    class SignupTest : public CommandsTest
    {
    protected:
        // The publisher's base address in the frame's main settings.
        void usePublisher(const juce::String& base)
        {
            // The tests set this before opening the dialog, so the address is in place by the time
            // a request is made.
            frame->getMainSettings()->setValue(SxPublisherServer::baseKey, base);
        }

        // Share item 11, as the share list reports it.
        SxEmailSignupDialog* openSignup()
        {
            // Returns only when the slide has ended, so that callers see the final bounds. If no
            // dialog appears in time the result is nullptr, which they assert.
            frame->shareItemChosen(11);
            runUntil([this] { return frame->getShareMenu().getEmailSignupDialog() != nullptr; }, 20000);
            auto* dialog = frame->getShareMenu().getEmailSignupDialog();
            if (dialog != nullptr)
                runUntil([dialog] { return ! dialog->getAnimator().isAnimating(); }, 20000);
            return dialog;
        }

        // Both must hold: the share menu has forgotten the dialog, and no component of that name
        // is left on the frame.
        bool dialogGone()
        {
            return runUntil([this] { return frame->getShareMenu().getEmailSignupDialog() == nullptr
                                            && FrameCommands::findChildByName(*frame, "EmailSignup") == nullptr; },
                            20000);
        }
    };
}

TEST_F(SignupTest, ItemElevenDropsTheSignupDialogFromTheTopEdge)
{
    open();
    auto* dialog = openSignup();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getParentComponent(), frame);
    EXPECT_EQ(dialog->getName(), "EmailSignup");
    // Centred, with the top 25 pixels above the frame's edge; a frame 1000 wide would put x at
    // 350.
    EXPECT_EQ(dialog->getBounds(), juce::Rectangle<int>((frame->getWidth() - 300) / 2, -25, 300, 200));
    EXPECT_TRUE(dialog->isCurrentlyModal(false));

    auto* text = dynamic_cast<juce::TextEditor*>(FrameCommands::findChildByName(*dialog, "savePresetLabel"));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_TRUE(text->isMultiLine());
    EXPECT_EQ(text->getText(), "Fill in email address to sign up for Korvalin Newsletters and new product "
                               "announcements. (You can opt-out at any time)");
    ASSERT_NE(dialog->getAddressField(), nullptr);
    EXPECT_EQ(dialog->getAddressField()->getName(), "presetNameBox");
    EXPECT_EQ(dialog->getAddressField()->getBounds(), juce::Rectangle<int>(75, 100, 150, 25));
    // Cancel ends at 145 and Ok starts at 155, which leaves a gap of 10 pixels.
    EXPECT_EQ(dialog->getOkButton()->getBounds(), juce::Rectangle<int>(155, 137, 71, 22));
    EXPECT_EQ(dialog->getCancelButton()->getBounds(), juce::Rectangle<int>(74, 137, 71, 22));

    // A second item 11 while it is open makes no second dialog.
    frame->shareItemChosen(11);
    runLoop(50);
    int dialogs = 0;
    for (auto* child : frame->getChildren())
        dialogs += child->getName() == "EmailSignup" ? 1 : 0;
    EXPECT_EQ(dialogs, 1);
}

TEST_F(SignupTest, ReturnSendsTheTypedAddressOnceAndTheDialogGoes)
{
    open();
    OneRequestServer server;
    ASSERT_NE(server.port, 0);
    usePublisher(server.getAddress());

    auto* dialog = openSignup();
    ASSERT_NE(dialog, nullptr);
    const juce::String address = "first.last+news@mail.example.org";
    typeInto(*dialog->getAddressField(), address);
    EXPECT_EQ(dialog->getAddressField()->getText(), address);

    EXPECT_TRUE(dialog->keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    // A second Ok while it slides up does nothing.
    dialog->buttonClicked(dialog->getOkButton());
    ASSERT_TRUE(dialogGone());
    // Must come before head is read below, since the worker may still be writing it.
    server.finish();

    EXPECT_TRUE(juce::String(server.head).startsWith("GET /style/js/newsletterparams.php?")) << server.head;
    // The plus sign in the address is the hard case: it survives decoding only if the request
    // escaped it. The order of the two pairs counts as well.
    const juce::StringArray expected { juce::String("email=" + address),
                                       juce::String("message=InApp Email Signup:" + frame->getProfile().productName) };
    EXPECT_EQ(decodedRequestLineQuery(server.head).joinIntoString("\n"), expected.joinIntoString("\n"));
    EXPECT_EQ(frame->getProfile().productName, "Tessaryn Art");
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

TEST_F(SignupTest, CancelAndEscapeSendNothing)
{
    open();
    // No request is expected, so the worker waits its full time and the destructor waits with it;
    // a short limit keeps the test quick.
    OneRequestServer server(1500);
    ASSERT_NE(server.port, 0);
    usePublisher(server.getAddress());

    for (bool escape : { false, true })
    {
        auto* dialog = openSignup();
        ASSERT_NE(dialog, nullptr);
        // Something is typed first, so that an empty field cannot be the reason why nothing is
        // sent.
        typeInto(*dialog->getAddressField(), "someone@example.org");
        if (escape)
            EXPECT_TRUE(dialog->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
        else
            dialog->buttonClicked(dialog->getCancelButton());
        ASSERT_TRUE(dialogGone()) << escape;
    }
    runLoop(200);
    EXPECT_FALSE(server.connected);
}

TEST_F(SignupTest, AFrameClosingWithTheDialogOpenTakesItAlong)
{
    open();
    // The dialog is deleted along with the window, so only a SafePointer can be examined
    // afterwards.
    juce::Component::SafePointer<SxEmailSignupDialog> dialog(openSignup());
    ASSERT_NE(dialog, nullptr);
    window.reset();
    EXPECT_EQ(dialog, nullptr);
}

TEST_F(CommandsTest, TimerThreeOhThreeWritesTheProjectOnAWorkerOnce)
{
    open();
    const auto file = home.getChildFile("mine.kvh");
    frame->projectPath = file.getFullPathName();
    frame->getShareCalls().saveProject.start(75);
    ASSERT_TRUE(runUntil([this] { return frame->getProjectWrites().size() == 1; }, 20000));
    EXPECT_EQ(frame->getProjectWrites()[0], file.getFullPathName());
    // Counts writes made on the message thread; zero means that the one write ran on a worker.
    EXPECT_EQ(frame->projectWritesOnMessageThread, 0);
    EXPECT_FALSE(frame->getShareCalls().saveProject.isPending());
    // Allows time for a repeated firing, which would show up as a second write.
    runLoop(300);
    EXPECT_EQ(frame->getProjectWrites().size(), 1);

    // Before a save dialog has chosen a file there is nothing to write.
    frame->projectPath = {};
    frame->getShareCalls().saveProject.start(75);
    // With no write to wait for, the end of the pending state marks that the timer has fired. The
    // further 300 gives a worker time to write, if one had been started.
    EXPECT_TRUE(runUntil([this] { return ! frame->getShareCalls().saveProject.isPending(); }, 20000));
    runLoop(300);
    EXPECT_EQ(frame->getProjectWrites().size(), 1);
}
