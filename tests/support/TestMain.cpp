// Test entry: GoogleTest with JUCE's message manager initialised, so widget,
// timer and font code runs as it does in the program.
#include "tests/support/PrivateXServer.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{
    // A console runner that opens windows can receive asynchronous X errors
    // (BadAtom and the like) that would otherwise end the process.
    int ignoreXError(Display*, XErrorEvent*) { return 0; }

    // Frames built by the tests start the news download from the publisher's
    // real server unless a test points the setting at its own. Web requests
    // to any host but this machine go to a proxy port where nothing listens,
    // so they fail at once and no test reaches the network.
    void keepRequestsOnThisMachine()
    {
        for (auto name : { "http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy" })
            ::setenv(name, "http://127.0.0.1:9", 1);
        for (auto name : { "no_proxy", "NO_PROXY" })
            ::setenv(name, "127.0.0.1,localhost,::1", 1);
    }

    // The framework's image cache lives for the process and keys pictures
    // decoded from memory by their address. A test's encoded pictures are
    // freed when it ends and the next test's may take the same address, so
    // what no component holds any more is dropped after every test.
    class ImageCacheReset : public ::testing::EmptyTestEventListener
    {
        void OnTestEnd(const ::testing::TestInfo&) override { juce::ImageCache::releaseUnusedImages(); }
    };

    // SX_TEST_OWN_DISPLAY=1 (set by the build for the suites that check the
    // keyboard focus): the process runs on an X server of its own, where no
    // window another test process opens can take the focus from it.
    bool useOwnDisplay(std::unique_ptr<PrivateXServer>& server)
    {
        const char* wanted = std::getenv("SX_TEST_OWN_DISPLAY");
        if (wanted == nullptr || std::string(wanted) != "1")
            return true;
        server = std::make_unique<PrivateXServer>();
        if (! server->isRunning())
        {
            std::fprintf(stderr, "No X server of the test's own: %s\n", server->getFailure().c_str());
            return false;
        }
        ::setenv("DISPLAY", server->displayName().c_str(), 1);
        return true;
    }
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    keepRequestsOnThisMachine();
    std::unique_ptr<PrivateXServer> ownDisplay;
    if (! useOwnDisplay(ownDisplay))
        return 1;
    if (std::getenv("DISPLAY") != nullptr)
        XSetErrorHandler(ignoreXError);

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    ::testing::UnitTest::GetInstance()->listeners().Append(new ImageCacheReset);
    const int result = RUN_ALL_TESTS();
    juce::DeletedAtShutdown::deleteAll();
    return result;
}
