// Test entry: GoogleTest with JUCE's message manager initialised, so widget,
// timer and font code runs as it does in the program.
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

#include <cstdlib>

namespace
{
    // A console runner that opens windows can receive asynchronous X errors
    // (BadAtom and the like) that would otherwise end the process.
    int ignoreXError(Display*, XErrorEvent*) { return 0; }
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (std::getenv("DISPLAY") != nullptr)
        XSetErrorHandler(ignoreXError);

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const int result = RUN_ALL_TESTS();
    juce::DeletedAtShutdown::deleteAll();
    return result;
}
