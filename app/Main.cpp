#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    class StartupWindow : public juce::DocumentWindow
    {
    public:
        explicit StartupWindow(const juce::String& title)
            : DocumentWindow(title, juce::Colours::darkgrey, DocumentWindow::allButtons)
        {
            setUsingNativeTitleBar(true);
            setResizable(true, true);
            centreWithSize(1024, 660);
            setVisible(true);
        }

        void closeButtonPressed() override { juce::JUCEApplication::getInstance()->systemRequestedQuit(); }
    };

    class TessarynStartupApplication : public juce::JUCEApplication
    {
    public:
        const juce::String getApplicationName() override { return "Tessaryn Art"; }
        const juce::String getApplicationVersion() override { return JUCE_APPLICATION_VERSION_STRING; }
        bool moreThanOneInstanceAllowed() override { return false; }

        void initialise(const juce::String&) override { window = std::make_unique<StartupWindow>(getApplicationName()); }
        void shutdown() override { window.reset(); }

    private:
        std::unique_ptr<StartupWindow> window;
    };
}

START_JUCE_APPLICATION(TessarynStartupApplication)
