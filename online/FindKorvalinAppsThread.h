#pragma once

#include <juce_core/juce_core.h>

class SxProShareSendToAppController;

// Runs the send controller's program search once, off the message thread.
class FindKorvalinAppsThread : public juce::Thread
{
public:
    explicit FindKorvalinAppsThread(SxProShareSendToAppController& controller);
    ~FindKorvalinAppsThread() override;

    void run() override;

private:
    SxProShareSendToAppController& controller;
};
