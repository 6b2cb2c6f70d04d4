#pragma once

#include <juce_core/juce_core.h>

// The frame's side of the publisher notices.
class SxAdvertisementCallback
{
public:
    // Opens the notice's page in the default browser; only http and https
    // addresses are opened. True when the browser was asked.
    virtual bool openNoticePage(const juce::String& address) = 0;
    // The product's one lower-case word that notices name in their black
    // lists.
    virtual juce::String getProductIdentifier() const = 0;

protected:
    ~SxAdvertisementCallback() = default;
};
