#include "TestFrame.h"

juce::String TestFrame::getProductName() const { return "Tessaryn Art"; }
