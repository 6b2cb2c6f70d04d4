/*
 * Builds tool-bar buttons that show their state through the opacity of one backdrop image, and a
 * variant that lays a count badge over the corner. The constructor takes the button's size from
 * the backdrop art and then centres the icon on it. Mouse events go to the base class first; after
 * that, if reporting is on and the button is enabled, the registered frame is told through
 * controlChanged.
 */
#include "ui/kit/SxMainMenuButton.h"

#include "ui/kit/SxFrame.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxImageComponent.h"
#include "ui/kit/SxInterfaceArt.h"

SxMainMenuButton::SxMainMenuButton(const juce::String& componentName, const juce::Image& icon,
                                   const juce::String& tooltip)
    : SxImageButton(juce::String())
{
    const auto backdrop = sxGetInterfaceArt("butn_tool");
    // Half the art's pixels, so a backdrop 64 pixels wide gives a button 32 wide. The size must be
    // set before the icon is centred below, which reads getWidth() and getHeight().
    setSize(backdrop.getWidth() / 2, backdrop.getHeight() / 2);
    setName(componentName);
    applyBackdropImages(0.0f);
    setTooltip(tooltip);

    iconComponent = new SxImageComponent(juce::String());
    iconComponent->setImage(icon);
    iconComponent->setSize(icon.getWidth() / 2, icon.getHeight() / 2);
    iconComponent->setCentrePosition(getWidth() / 2, getHeight() / 2);
    // Without this the icon would take the clicks over the middle of the button, and mouseDown
    // here would not run for them.
    iconComponent->setInterceptsMouseClicks(false, false);
    addAndMakeVisible(iconComponent);
}

void SxMainMenuButton::applyBackdropImages(float normalOpacity)
{
    const auto backdrop = sxGetInterfaceArt("butn_tool");
    const auto pressed = sxGetInterfaceArt("butn_tool-down");
    // Normal and hover share one image and differ only in opacity. The first false keeps the size
    // set by the constructor instead of fitting the button to the full-size art.
    setImages(false, true, true, backdrop, normalOpacity, {}, backdrop, 1.0f, {}, pressed, 1.0f, {}, 0.0f);
}

void SxMainMenuButton::setHighlighted(bool shouldBeHighlighted)
{
    highlighted = shouldBeHighlighted;
    applyBackdropImages(highlighted ? 1.0f : 0.0f);
    repaint();
}

bool SxMainMenuButton::reportsNow() const { return reportsPressAndRelease && isEnabled(); }

void SxMainMenuButton::tellFrame()
{
    if (auto* frame = getRegisteredFrame())
        frame->controlChanged(this);
}

void SxMainMenuButton::mouseDown(const juce::MouseEvent& e)
{
    SxImageButton::mouseDown(e);
    if (! reportsNow())
        return;
    // Set before the frame is told, so that a frame reading hasPressedMark() during controlChanged
    // already sees the press.
    pressedMark = true;
    tellFrame();
}

void SxMainMenuButton::mouseUp(const juce::MouseEvent& e)
{
    SxImageButton::mouseUp(e);
    if (reportsNow())
        tellFrame();
}

void SxMainMenuButton::mouseExit(const juce::MouseEvent& e)
{
    SxImageButton::mouseExit(e);
    // Without the mark, a pointer that merely passes over the button would be reported as well.
    if (! reportsNow() || ! pressedMark)
        return;
    pressedMark = false;
    tellFrame();
}

SxNotifyButton::SxNotifyButton(const juce::String& componentName, const juce::Image& icon,
                               const juce::String& tooltip)
    : SxMainMenuButton(componentName, icon, tooltip)
{
    badge = new juce::ImageComponent();
    badge->setImage(sxGetInterfaceArt("Notify_Number_Circle"), juce::RectanglePlacement::stretchToFit);
    addChildComponent(badge);
    // A 16 x 16 square in the bottom-right corner: in a 32 x 32 button it runs from (16, 16) to
    // (32, 32).
    setBoundsFromExpression(badge, "parent.width - 16, parent.height - 16, left + 16, top + 16");
    badge->setInterceptsMouseClicks(false, false);

    countLabel = new juce::Label("numberLabel", "0");
    countLabel->setFont(juce::Font(13.0f));
    countLabel->setColour(juce::Label::textColourId, juce::Colour(250, 250, 250));
    badge->addChildComponent(countLabel);
    setBoundsFromExpression(countLabel, "0,0,left+parent.width, top+parent.height");
    countLabel->setMinimumHorizontalScale(0.65f);
    countLabel->setInterceptsMouseClicks(false, false);
    countLabel->setJustificationType(juce::Justification::centred);
}

SxNotifyButton::~SxNotifyButton() { delete countLabel; }

void SxNotifyButton::setCount(int n)
{
    // Out-of-range counts are clamped, not refused: 12 shows as 9, and -3 becomes 0, which hides
    // the badge.
    count = juce::jlimit(0, 9, n);
    countLabel->setText(juce::String(count), juce::dontSendNotification);
    const bool show = count != 0;
    badge->setVisible(show);
    // The label was added hidden, so it needs its own visible flag as well as the badge's.
    countLabel->setVisible(show);
    repaint();
}
