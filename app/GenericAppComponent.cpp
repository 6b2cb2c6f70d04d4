#include "GenericAppComponent.h"

#include <atomic>

namespace
{
    std::atomic<GenericAppComponent*> theFrame { nullptr };
}

GenericAppComponent* getGenericAppComponent() noexcept { return theFrame.load(); }

GenericAppComponent::GenericAppComponent() { theFrame.store(this); }

GenericAppComponent::~GenericAppComponent()
{
    GenericAppComponent* expected = this;
    theFrame.compare_exchange_strong(expected, nullptr);
}

juce::String GenericAppComponent::getProductName() const { return "Generic App"; }
