#pragma once

#include "ui/kit/ActivityIndicator.h"
#include "ui/kit/SxComponent.h"

#include <functional>

// The busy overlay: a translucent 236 x 169 panel with a turning spinner and
// a title line under it. Its children are owned as children.
class SxActivityContainer : public SxComponent
{
public:
    static constexpr const char* titleLabelName = "SxActivityContainerTitleLabel";

    SxActivityContainer();
    ~SxActivityContainer() override;

    void setTitleText(const juce::String& text);
    void startSpinner();
    void stopSpinner();
    void showSpinner();
    void hideSpinner();
    void setSpinnerStyle(SpinnerStyle style);

    juce::String getTitleText() const;
    SpinnerStyle getSpinnerStyle() const noexcept;
    bool isSpinning() const noexcept;

    // While the overlay is modal, pointer and key input still reaches the
    // components this answers true for; none while it is empty.
    std::function<bool(const juce::Component& target)> passesInputTo;
    bool canModalEventBeSentToComponent(const juce::Component* target) override;

    juce::Label* getTitleLabel() const noexcept { return titleLabel; }
    ActivityIndicator* getSpinner() const noexcept { return spinner; }

private:
    juce::Label* titleLabel = nullptr;
    ActivityIndicator* spinner = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxActivityContainer)
};
