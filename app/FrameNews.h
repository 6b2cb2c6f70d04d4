#pragma once

#include "online/SxNewsController.h"

#include <memory>

class GenericAppComponent;

// The frame's part of the news list: makes the controller as a zero-sized
// child of the frame, with the publisher's server from the main settings, the
// product identifier and the cache folder "News" under the program's folder,
// and passes the controller's reports on to the frame's hooks.
class FrameNews : private SxNewsControllerCallback
{
public:
    explicit FrameNews(GenericAppComponent& frame);
    ~FrameNews();

    FrameNews(const FrameNews&) = delete;
    FrameNews& operator=(const FrameNews&) = delete;

    void start();
    // The frame's "newsButton" was clicked.
    void newsButtonClicked(juce::Component* button);

    SxNewsController& getController() noexcept { return *controller; }

private:
    void newsCountChanged(int total, int unread) override;
    bool openNewsPage(const juce::String& address) override;

    GenericAppComponent& frame;
    std::unique_ptr<SxNewsController> controller;
};
