#pragma once

#include <juce_events/juce_events.h>

// Posted at the end of start-up; once the message loop delivers it the
// frame's postInitialise runs.
class InitializeCompleteMessage : public juce::CallbackMessage
{
public:
    void messageCallback() override;
};
