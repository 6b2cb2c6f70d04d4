/*
 * Builds the overlay's backdrop, title and spinner once in the constructor, with the panel sized
 * from the backdrop art. The other methods mostly forward to the title label or the spinner, which
 * hold the text, style and running state themselves.
 */
#include "ui/kit/SxActivityContainer.h"

#include "ui/kit/ActivityIndicator.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxImageComponent.h"
#include "ui/kit/SxInterfaceArt.h"

SxActivityContainer::SxActivityContainer()
    : SxComponent(juce::String())
{
    const auto backdrop = sxGetInterfaceArt("activity-window2");
    // The art is stored at twice the shown size; without it the overlay
    // keeps the size it is drawn for.
    const int width = backdrop.isValid() ? backdrop.getWidth() / 2 : 236;
    const int height = backdrop.isValid() ? backdrop.getHeight() / 2 : 169;
    setSize(width, height);

    auto* backdropComponent = new SxImageComponent({});
    backdropComponent->setImage(backdrop, juce::RectanglePlacement::stretchToFit);
    // Added first so that it lies behind the title and the spinner.
    addAndMakeVisible(backdropComponent);
    setBoundsFromExpression(backdropComponent, "0, 0, left + parent.width, top + parent.height");

    titleLabel = new juce::Label(titleLabelName, {});
    titleLabel->setColour(juce::Label::textColourId, juce::Colour(250, 250, 250));
    titleLabel->setJustificationType(juce::Justification::centred);
    titleLabel->setSize(300, 23);
    // At 236 x 169 the centre is (118, 135). The label is wider than the panel and overhangs it by
    // 32 on both sides, which keeps the text centred.
    titleLabel->setCentrePosition(juce::roundToInt(width * 0.5f), juce::roundToInt(height * 0.8f));
    addAndMakeVisible(titleLabel);

    spinner = new ActivityIndicator();
    spinner->setBounds(65, 15, 100, 100);
    addAndMakeVisible(spinner);
}

SxActivityContainer::~SxActivityContainer() = default;

bool SxActivityContainer::canModalEventBeSentToComponent(const juce::Component* target)
{
    // Calling an empty std::function would throw, so it is tested first; a null target or an empty
    // function blocks the input.
    return target != nullptr && passesInputTo != nullptr && passesInputTo(*target);
}

void SxActivityContainer::setTitleText(const juce::String& text)
{
    // Listeners of the label hear of a changed text too.
    titleLabel->setText(text, juce::sendNotification);
}

void SxActivityContainer::startSpinner() { spinner->start(); }
void SxActivityContainer::stopSpinner() { spinner->stop(); }
void SxActivityContainer::showSpinner() { spinner->setVisible(true); }
void SxActivityContainer::hideSpinner() { spinner->setVisible(false); }
void SxActivityContainer::setSpinnerStyle(SpinnerStyle style) { spinner->setStyle(style); }
juce::String SxActivityContainer::getTitleText() const { return titleLabel->getText(); }
SpinnerStyle SxActivityContainer::getSpinnerStyle() const noexcept { return spinner->getStyle(); }
// Reads the spinner's timer, not its visibility, so a hidden spinner can still count as spinning.
bool SxActivityContainer::isSpinning() const noexcept { return spinner->isTimerRunning(); }
