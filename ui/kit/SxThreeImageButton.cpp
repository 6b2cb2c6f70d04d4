/*
 * Draws caption buttons in two styles: a face put together from three stretched images, with or
 * without an arrow on top, and a rounded rectangle in plain colours. In both, the caption is a
 * child label that lets mouse clicks through to the button. The image buttons choose their face
 * when built and again when enabled or disabled, so painting just picks between the loaded face
 * and pressed images. The arrow button paints the base face first and then lays its arrow over it.
 */
#include "ui/kit/SxThreeImageButton.h"

#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxInterfaceArt.h"
#include "ui/kit/SxPackedColour.h"

std::unique_ptr<juce::Label> sxMakeButtonCaptionLabel(juce::Component& button, const juce::String& caption)
{
    // Callers have to expect null, as the arrow button does before it recolours the label.
    if (caption.isEmpty())
        return {};
    auto label = std::make_unique<juce::Label>(button.getName() + "label", caption);
    label->setFont(juce::Font(12.0f, juce::Font::plain));
    label->setColour(juce::Label::textColourId, juce::Colour(250, 250, 250));
    // The label joins the button before it is placed because its bounds are worked out from the
    // parent's size. The button holds it as a child, but the returned pointer owns it.
    button.addAndMakeVisible(*label);
    setBoundsFromExpression(label.get(), "0, 0, left + parent.width, top + parent.height");
    label->setJustificationType(juce::Justification::centred);
    label->setInterceptsMouseClicks(false, false);
    return label;
}

SxThreeImageButton::SxThreeImageButton(const juce::String& componentName, const juce::String& captionText,
                                       bool activeFace)
    : juce::Button(componentName), useActiveFace(activeFace), caption(captionText)
{
    loadImages();
    captionLabel = sxMakeButtonCaptionLabel(*this, caption);
    repaint();
}

SxThreeImageButton::~SxThreeImageButton()
{
    // The label is also a child, so it has to go first; deleteAllChildren would otherwise delete
    // it and the pointer would delete it again.
    captionLabel.reset();
    deleteAllChildren();
}

void SxThreeImageButton::loadImages()
{
    // The wish for the active face is kept apart from the face in use, so enabling the button
    // again brings the active face back.
    faceIsActive = useActiveFace && isEnabled();
    const juce::String faceSuffix = faceIsActive ? "_Active" : "";
    faceLeft = sxGetInterfaceArt("Button_Cyan_Left" + faceSuffix);
    faceCentre = sxGetInterfaceArt("Button_Cyan_Center" + faceSuffix);
    faceRight = sxGetInterfaceArt("Button_Cyan_Right" + faceSuffix);
    pressedLeft = sxGetInterfaceArt("Button_Cyan_Left_Active");
    pressedCentre = sxGetInterfaceArt("Button_Cyan_Center_Active");
    pressedRight = sxGetInterfaceArt("Button_Cyan_Right_Active");
}

void SxThreeImageButton::setEnabled(bool shouldBeEnabled)
{
    // The base call comes first because loadImages reads isEnabled(). juce::Component::setEnabled
    // is not virtual, so the face is reloaded only when the call is made through this type or one
    // derived from it.
    juce::Button::setEnabled(shouldBeEnabled);
    loadImages();
    repaint();
}

void SxThreeImageButton::paintButton(juce::Graphics& g, bool mouseOver, bool down)
{
    const bool pressed = down;
    const auto& left = pressed ? pressedLeft : faceLeft;
    const auto& centre = pressed ? pressedCentre : faceCentre;
    const auto& right = pressed ? pressedRight : faceRight;
    // Full opacity marks a button under the mouse that is not held down; at rest and pressed it is
    // 0.9.
    g.setOpacity(! pressed && mouseOver ? 1.0f : 0.9f);

    const int h = getHeight();
    if (left.isValid())
        g.drawImage(left, 0, 0, left.getWidth() / 2, h, 0, 0, left.getWidth(), left.getHeight());
    // The 12 stands for both drawn ends together, which fits end images 12 pixels wide. On a
    // button 100 wide the left end then covers 0 to 6, the centre 6 to 94 and the right end 94 to
    // 100.
    if (centre.isValid())
        g.drawImage(centre, left.getWidth() / 2, 0, getWidth() - 12, h, 0, 0, centre.getWidth(), centre.getHeight());
    if (right.isValid())
        g.drawImage(right, getWidth() - right.getWidth() / 2, 0, right.getWidth() / 2, h, 0, 0, right.getWidth(),
                    right.getHeight());
}

// (0.95, 0.81, 0.30) with each component times 255 truncated.
const juce::Colour SxRightArrowThreeImageButton::captionColour = juce::Colour(242, 206, 76);

SxRightArrowThreeImageButton::SxRightArrowThreeImageButton(const juce::String& componentName,
                                                           const juce::String& captionText)
    : SxThreeImageButton(componentName, captionText, false)
{
    arrowImage = sxGetInterfaceArt("buttonArrowR");
    arrowDownImage = sxGetInterfaceArt("buttonArrowR-down");
    if (captionLabel != nullptr)
    {
        // The base constructor has already made the label. Its new bounds stop short of the right
        // edge by the drawn arrow width, so the caption is centred in the remaining space: an
        // arrow image 20 wide takes 10 off.
        captionLabel->setColour(juce::Label::textColourId, captionColour);
        setBoundsFromExpression(captionLabel.get(), "0, 0, left + parent.width - " + juce::String(arrowImage.getWidth() / 2)
                                                        + ", top + parent.height - 2");
    }
}

void SxRightArrowThreeImageButton::paintButton(juce::Graphics& g, bool mouseOver, bool down)
{
    SxThreeImageButton::paintButton(g, mouseOver, down);

    const auto& arrow = down ? arrowDownImage : arrowImage;
    if (arrow.isNull())
        return;
    // An arrow image of 20 x 16 is drawn 10 x 8; on a button of 100 x 24 it lands at x 85, y 8.
    const int w = arrow.getWidth() / 2, h = arrow.getHeight() / 2;
    // Disabling dims the arrow alone; the face keeps the opacity set by the base painting.
    g.setOpacity(isEnabled() ? 1.0f : 0.5f);
    g.drawImage(arrow, getWidth() - w - 5, (getHeight() - h) / 2, w, h, 0, 0, arrow.getWidth(), arrow.getHeight());
}

SxRoundRectangleButton::SxRoundRectangleButton(const juce::String& componentName, const juce::String& captionText,
                                               const juce::String& tooltip, int corner, uint32_t outline,
                                               uint32_t outlineDown, uint32_t fill, uint32_t fillDown)
    : juce::Button(componentName), caption(captionText), cornerSize(corner), outlineColour(outline),
      outlineDownColour(outlineDown), fillColour(fill), fillDownColour(fillDown)
{
    setComponentID(componentName);
    setTooltip(tooltip);
    captionLabel = sxMakeButtonCaptionLabel(*this, caption);
}

SxRoundRectangleButton::~SxRoundRectangleButton() = default;

void SxRoundRectangleButton::paintButton(juce::Graphics& g, bool, bool down)
{
    g.setOpacity(1.0f);
    const auto area = getLocalBounds().toFloat();
    // The fill goes first so that the outline lies over its edge. Pressing swaps both colours and
    // thickens the line from 1 to 1.5.
    g.setColour(sxUnpackColour(down ? fillDownColour : fillColour));
    g.fillRoundedRectangle(area, (float) cornerSize);
    g.setColour(sxUnpackColour(down ? outlineDownColour : outlineColour));
    g.drawRoundedRectangle(area, (float) cornerSize, down ? 1.5f : 1.0f);
}
