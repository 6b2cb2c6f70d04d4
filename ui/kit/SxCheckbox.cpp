/*
 * Draws a check box as one image button spread over the whole control, with a caption label that
 * ignores the mouse. The checked state has no field of its own: setChecked swaps the button's
 * images and isChecked compares the normal image with the "on" one. A click arrives at
 * buttonClicked, which flips the images first, so that the callback already reads the new state.
 */
#include "ui/kit/SxCheckbox.h"

#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxInterfaceArt.h"

#include <cmath>

SxCheckboxImageButton::SxCheckboxImageButton(const juce::String& componentName) : SxImageButton(componentName) {}

juce::Rectangle<int> SxCheckboxImageButton::placeImage(int buttonWidth, int buttonHeight, int imageWidth,
                                                       int imageHeight, bool scaleToFit, bool preserveProportions)
{
    if (! scaleToFit)
        return { (buttonWidth - imageWidth) / 2, (buttonHeight - imageHeight) / 2, imageWidth, imageHeight };
    // Zero sizes leave here too, so the ratios below never divide by zero.
    if (! preserveProportions || imageWidth <= 0 || imageHeight <= 0 || buttonWidth <= 0 || buttonHeight <= 0)
        return { 0, 0, buttonWidth, buttonHeight };

    const double imageRatio = (double) imageHeight / (double) imageWidth;
    const double buttonRatio = (double) buttonHeight / (double) buttonWidth;
    // The image is relatively taller than the button, so height is the limit: a 40 x 40 image on a
    // 190 x 31 button has ratios 1 and 0.16 and lands at 0, 0 with size 31 x 31.
    if (imageRatio > buttonRatio)
        return { 0, 0, (int) std::lround(buttonHeight / imageRatio), buttonHeight };

    // Otherwise width is the limit and the spare height is split: 10 x 10 on a 20 x 40 button
    // becomes 20 x 20 at y 10.
    const int height = (int) std::lround(buttonWidth * imageRatio);
    return { 0, (buttonHeight - height) / 2, buttonWidth, height };
}

void SxCheckboxImageButton::paintButton(juce::Graphics& g, bool mouseOver, bool down)
{
    // A disabled box ignores hover and press, but a toggle state that is on still selects the down
    // image.
    if (! isEnabled())
        mouseOver = down = false;

    juce::Image image;
    float opacity = imageSettings.normalOpacity;
    juce::Colour overlay = imageSettings.normalOverlay;
    if (down || getToggleState())
    {
        image = getDownImage();
        opacity = imageSettings.downOpacity;
        overlay = imageSettings.downOverlay;
    }
    else if (mouseOver)
    {
        image = getOverImage();
        opacity = imageSettings.overOpacity;
        overlay = imageSettings.overOverlay;
    }
    else
    {
        image = getNormalImage();
    }
    if (image.isNull())
        return;

    const auto area = placeImage(getWidth(), getHeight(), image.getWidth(), image.getHeight(),
                                 imageSettings.scaleToFit, imageSettings.preserveProportions);
    getLookAndFeel().drawImageButton(g, &image, area.getX(), area.getY(), area.getWidth(), area.getHeight(), overlay,
                                     opacity, *this);
}

SxCheckbox::SxCheckbox(const juce::String& componentName, const juce::String& caption,
                       SxControlChangedCallback* callbackToUse)
    : SxComponent(juce::String()), callback(callbackToUse)
{
    setName(componentName);
    setBounds(0, 0, 190, 31);
    offImage = sxGetInterfaceArt("check_box_square_inactive");
    onImage = sxGetInterfaceArt("check_box_square_active");

    imageButton = new SxCheckboxImageButton(componentName);
    addAndMakeVisible(imageButton);
    setBoundsFromExpression(imageButton, "0,0, parent.width, parent.height");
    setChecked(false);
    imageButton->addListener(this);

    const juce::Font font(11.0f);
    captionLabel = new juce::Label("SxPanelComponentTitleLabel", caption);
    captionLabel->setColour(juce::Label::textColourId, juce::Colour(240, 240, 240));
    captionLabel->setFont(font);
    addAndMakeVisible(captionLabel);
    captionLabel->setSize(getWidth(), 23);
    const int halfFontHeight = (int) (font.getHeight() / 2.0f);
    // The height terms cancel in the top edge, leaving 5 / 2 - 1 = 1.5 at any height, before any
    // rounding.
    setBoundsFromExpression(captionLabel, "parent.height +1, (parent.height/2-1) - (parent.height - "
                                              + juce::String(halfFontHeight) + ")/2 , parent.width - "
                                              + juce::String(offImage.getWidth()) + ", parent.height");
    captionLabel->setJustificationType(juce::Justification::centredLeft);
    captionLabel->setInterceptsMouseClicks(false, false);

    // The button covers the whole control, caption included.
    imageButton->toFront(false);
    setInterceptsMouseClicks(true, true);
}

SxCheckbox::~SxCheckbox() { deleteAllChildren(); }

// Images compare equal when they share pixel data, and two null images do too; the validity test
// keeps a box without its art from reading as checked.
bool SxCheckbox::isChecked() const { return imageButton->getNormalImage() == onImage && onImage.isValid(); }

void SxCheckbox::setChecked(bool on)
{
    const auto& shown = on ? onImage : offImage;
    const auto& other = on ? offImage : onImage;
    // The opposite image serves as the down image, so holding the mouse previews the state a click
    // will give.
    imageButton->setImages(false, true, true, shown, 1.0f, {}, shown, 1.0f, {}, other, 1.0f, {}, 0.0f);
}

void SxCheckbox::buttonClicked(juce::Button* button)
{
    if (button != imageButton)
        return;
    setChecked(! isChecked());
    if (callback != nullptr)
        callback->controlChanged(this);
}

void SxCheckbox::fitWidthToCaption()
{
    const int h = getHeight();
    const juce::Font font(juce::jmin(0.6f * (float) h, 15.0f));
    const int textWidth = font.getStringWidth(captionLabel->getText());
    // A height of 31 adds 32 px to the text width, a height of 20 adds 28. The two rules meet at
    // 24, where h + 8 is also 32.
    setSize(textWidth + (h < 24 ? h + 8 : 32), h);
}
