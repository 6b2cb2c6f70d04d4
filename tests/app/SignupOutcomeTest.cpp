/*
 * Plays a newsletter sign-up from the typed address to its reported outcome, against an HTTP
 * server started by the fixture. The fixture points the frame's publisher address and timeouts at
 * that server; the tests then type into the dialog, confirm, and wait on the worker's counts of
 * delivered and failed sign-ups. Those counts run on over a whole test, so a wait names the total
 * and not the increase. The checks cover what the server received, the alert after a failure, and
 * a request cut off by quitting.
 */
#include "CommandsTestSupport.h"

#include "core/SxPublisherServer.h"
#include "online/SxEmailSignupDialog.h"
#include "online/SxNewsletterSignupWorker.h"
#include "tests/support/LoopbackHttpServer.h"
#include "ui/kit/SxAlertComponent.h"

using namespace commands_test;

namespace
{
    const std::string signupPath = "/style/js/newsletterparams.php";

    // The request's query as decoded name=value pairs, in order.
    juce::StringArray decodedQuery(const std::string& target)
    {
        juce::StringArray pairs;
        // Split at & before anything is decoded, so that an escaped & inside a value (%26) does
        // not start another pair.
        pairs.addTokens(juce::String(target).fromFirstOccurrenceOf("?", false, false), "&", {});
        // Each pair is rewritten in place, cut at its first = only. A plus becomes a blank before
        // the escapes are decoded; the other way round a real plus, sent as %2B, would be lost:
        // b%2Bc+d has to give "b+c d". A pair without = gets one at its end.
        for (auto& pair : pairs)
            pair = juce::URL::removeEscapeChars(pair.upToFirstOccurrenceOf("=", false, false).replace("+", " ")) + "="
                   + juce::URL::removeEscapeChars(pair.fromFirstOccurrenceOf("=", false, false).replace("+", " "));
        return pairs;
    }

    LoopbackHttpServer::Answer signupAnswer(int status, bool stall = false)
    {
        LoopbackHttpServer::Answer a;
        a.status = status;
        a.body = "ok";
        a.stall = stall;
        return a;
    }

    class SignupOutcomeTest : public CommandsTest
    {
    protected:
        void SetUp() override
        {
            CommandsTest::SetUp();
            // The skip leaves SetUp and the test body does not run, but TearDown still does, so it
            // also meets a server that was never started.
            if (std::getenv("DISPLAY") == nullptr)
                GTEST_SKIP() << "needs an X server";
            ASSERT_TRUE(server.start());
            server.route(signupPath, signupAnswer(200));
            open();
            usePublisher(server.getBaseAddress());
            // Low limits let the stalled case fail by itself while the test waits. The quitting
            // test raises both.
            frame->getMainSettings()->setValue(SxPublisherServer::connectTimeoutKey, 1000);
            frame->getMainSettings()->setValue(SxPublisherServer::transferTimeoutKey, 2000);
        }

        void TearDown() override
        {
            CommandsTest::TearDown();
            server.stop();
        }

        void usePublisher(const juce::String& base)
        {
            frame->getMainSettings()->setValue(SxPublisherServer::baseKey, base);
        }

        SxEmailSignupDialog* openSignup()
        {
            // Item 11 opens the sign-up dialog. The opening slide has to be over before the dialog
            // is handed out, because signUp takes a running animation after Return as the sign
            // that Return was accepted.
            frame->shareItemChosen(11);
            runUntil([this] { return frame->getShareMenu().getEmailSignupDialog() != nullptr; });
            auto* dialog = frame->getShareMenu().getEmailSignupDialog();
            if (dialog != nullptr)
                runUntil([dialog] { return ! dialog->getAnimator().isAnimating(); });
            return dialog;
        }

        // Types the address and presses Return, then a second Ok during the slide.
        void signUp(const juce::String& address)
        {
            auto* dialog = openSignup();
            // A failed ASSERT leaves only this helper; the calling test goes on to its own waits.
            ASSERT_NE(dialog, nullptr);
            // The characters pass through the field's key handling one by one, with key code 0 and
            // only the text character set.
            for (auto c : address)
                dialog->getAddressField()->keyPressed(juce::KeyPress(0, 0, c));
            ASSERT_TRUE(dialog->keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
            ASSERT_TRUE(dialog->getAnimator().isAnimating());
            // The dialog still exists while it slides, so the button can be pressed again. This
            // press must not lead to a second request, which the first test checks.
            dialog->buttonClicked(dialog->getOkButton());
            ASSERT_TRUE(runUntil([this] { return frame->getShareMenu().getEmailSignupDialog() == nullptr; }));
        }

        SxNewsletterSignupWorker& worker() { return *frame->getShareMenu().getNewsletterSignupWorker(); }

        bool waitForOutcomes(int count)
        {
            return runUntil([this, count] { return worker().getNumDelivered() + worker().getNumFailed() >= count; });
        }

        juce::Component* failureAlert() { return find(SxNewsletterSignupWorker::failureAlertName); }

        LoopbackHttpServer server;
    };
}

TEST_F(SignupOutcomeTest, TheTypedAddressArrivesDecodedOnceAndTheCanvasHasTheFocus)
{
    // The plus, &, = and blank would each change the query if they were sent unescaped.
    const juce::String address = "a.b+c&d=e f@x.org";
    signUp(address);
    ASSERT_TRUE(waitForOutcomes(1));
    EXPECT_EQ(worker().getNumDelivered(), 1);

    const auto requests = server.getRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, signupPath);
    const juce::StringArray expected { juce::String("email=" + address),
                                       juce::String("message=InApp Email Signup:Tessaryn Art") };
    EXPECT_EQ(decodedQuery(requests[0].target).joinIntoString("\n"), expected.joinIntoString("\n"));
    // The focus goes back to the canvas; it passes keys to the frame, which
    // takes the focus for it. Under load the focus change may land a turn of
    // the loop after the outcome, so the test waits for it.
    auto* canvas = frame->getCanvasComponent();
    ASSERT_NE(canvas, nullptr);
    EXPECT_TRUE(runUntil([canvas] {
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        return focused == canvas || (! canvas->getWantsKeyboardFocus() && focused == canvas->getParentComponent());
    }));

    // A delivered sign-up shows nothing more.
    runPosted();
    EXPECT_EQ(failureAlert(), nullptr);
    // Leaves time for a late second request, set off by the second Ok, to reach the server.
    runLoop(300);
    EXPECT_EQ(server.getRequestCount(), 1u);
}

TEST_F(SignupOutcomeTest, AnErrorStatusARefusedConnectionOrAStallIsReportedAsNotSent)
{
    struct Case { const char* what; int status; bool stall; bool refused; };
    // One worker serves all three cases, so its failures add up: 1 after "500", 2 after "refused",
    // 3 after "stall".
    int outcomes = 0;
    for (const auto& c : { Case { "500", 500, false, false }, Case { "refused", 200, false, true },
                           Case { "stall", 200, true, false } })
    {
        LoopbackHttpServer gone;
        if (c.refused)
        {
            // Started only to get a real address and stopped before the sign-up, so that nothing
            // listens there any more.
            ASSERT_TRUE(gone.start());
            usePublisher(gone.getBaseAddress());
            gone.stop();
        }
        else
        {
            usePublisher(server.getBaseAddress());
            server.route(signupPath, signupAnswer(c.status, c.stall));
        }
        signUp("someone@example.org");
        ASSERT_TRUE(waitForOutcomes(++outcomes)) << c.what;
        EXPECT_EQ(worker().getNumDelivered(), 0) << c.what;
        EXPECT_EQ(worker().getNumFailed(), outcomes) << c.what;
        ASSERT_TRUE(runUntil([this] { return failureAlert() != nullptr; })) << c.what;
        // Answered, the alert goes.
        auto* alert = dynamic_cast<SxAlertComponent*>(failureAlert());
        ASSERT_NE(alert, nullptr);
        ASSERT_TRUE(runUntil([alert] { return ! alert->getAnimator().isAnimating(); }));
        alert->buttonClicked(alert->getOkButton());
        ASSERT_TRUE(runUntil([this] { return failureAlert() == nullptr; })) << c.what;
    }
}

TEST_F(SignupOutcomeTest, WhileTheRequestStallsTheLoopRunsAndQuittingEndsIt)
{
    // Only a cancel ends this request.
    frame->getMainSettings()->setValue(SxPublisherServer::transferTimeoutKey, 600000);
    frame->getMainSettings()->setValue(SxPublisherServer::connectTimeoutKey, 600000);
    server.route(signupPath, signupAnswer(200, true));
    signUp("someone@example.org");
    ASSERT_TRUE(runUntil([this] { return server.getRequestCount() == 1; }));
    bool posted = false;
    // A message posted now is handled only if the waiting request does not block the message loop.
    juce::MessageManager::callAsync([&posted] { posted = true; });
    ASSERT_TRUE(runUntil([&posted] { return posted; }));
    EXPECT_EQ(worker().getNumDelivered() + worker().getNumFailed(), 0);

    // Quitting with the request still stalled: the worker cancels it and its
    // thread ends within the bounded wait, without being killed.
    EXPECT_TRUE(worker().shutDown());
    // A cancelled request counts neither as delivered nor as failed.
    EXPECT_EQ(worker().getNumDelivered() + worker().getNumFailed(), 0);
    window.reset();
}
