#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class GenericAppComponent;
class SxAdvertisementClass;
class SxNewsController;
class SxNotifyButton;

// The frame's news and publisher notices: the top bar's "newsButton", the
// notices' holder and the news list.
//
// The news controller is a zero-sized child of the frame, with the
// publisher's server from the main settings, the product identifier and the
// cache folder "News" under the program's folder; its reports go to the
// frame's hooks, so a frame that overrides one hears them. The notices'
// holder is a zero-sized child too and opens its pages through the frame's
// openNoticePage.
//
// The frame takes the pieces down at fixed moments of its destructor:
// the holder first, the news list and the button after the canvas.
class FrameNews
{
public:
    explicit FrameNews(GenericAppComponent& frame);
    ~FrameNews();

    FrameNews(const FrameNews&) = delete;
    FrameNews& operator=(const FrameNews&) = delete;

    // --- The news button ---
    // Makes the hidden "newsButton" at the top bar's right once; it reports
    // to the frame.
    void buildNewsButton();
    SxNotifyButton* getNewsButton() const noexcept { return newsButton; }
    // Shows the news button while there are news items and badges it with
    // the unread count.
    void newsCountChanged(int total, int unread);

    // --- Publisher notices ---
    // A fresh holder, a zero-sized child of the frame reporting to it.
    void buildNoticesHolder();
    void startNoticesCheck();
    // Null before the interface is built.
    SxAdvertisementClass* getNoticesHolder() const noexcept { return noticesHolder.get(); }
    // Its thread and call-out go while the frame is whole.
    void destroyNoticesHolder();

    // --- The news list ---
    // Makes the controller once.
    void buildNewsList();
    // Starts the download; nothing before the list is built.
    void startNews();
    // The frame's "newsButton" was clicked.
    void newsButtonClicked(juce::Component* button);
    // Null before the list is built.
    SxNewsController* getController() const noexcept { return controller.get(); }
    // The controller, then the news button.
    void destroyNewsListAndButton();

    // Pop-up notices and the news list open their pages through these; only
    // http and https addresses are opened. True when the browser was asked.
    static bool openNoticePage(const juce::String& address);
    static bool openNewsPage(const juce::String& address);

private:
    struct ControllerReports;

    GenericAppComponent& frame;
    SxNotifyButton* newsButton = nullptr;
    std::unique_ptr<SxNotifyButton> ownedNewsButton;
    std::unique_ptr<SxAdvertisementClass> noticesHolder;
    std::unique_ptr<ControllerReports> reports;
    std::unique_ptr<SxNewsController> controller;
};
