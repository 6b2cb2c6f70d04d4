#pragma once

#include "app/GenericAppComponent.h"

// A frame for tests that need the application folder: answers the product's
// name and is published through getGenericAppComponent() while it lives.
class TestFrame : public GenericAppComponent
{
public:
    juce::String getProductName() const override;
};
