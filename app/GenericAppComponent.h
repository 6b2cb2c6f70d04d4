#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The application frame: one per process, published by its constructor.
// Panels, tools, layers and services reach it only through
// getGenericAppComponent() and its virtual operations.
class GenericAppComponent : public juce::Component
{
public:
    GenericAppComponent();
    ~GenericAppComponent() override;

    // Names the program's folder under the user's application data.
    virtual juce::String getProductName() const;
};

// The frame of this process; null before one exists.
GenericAppComponent* getGenericAppComponent() noexcept;
