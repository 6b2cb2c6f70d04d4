/*
 * Paints the bar by scaling each image to the component's full height, with cap widths taken from
 * their images.
 */
#include "ui/kit/HorizontalTileComponent.h"

void HorizontalTileComponent::paint(juce::Graphics& g)
{
    g.setImageResamplingQuality(juce::Graphics::mediumResamplingQuality);
    const int w = getWidth(), h = getHeight();
    // A cap image 25 wide gives 12; with two of them a bar of 100 has a centre of 76. A null image
    // has width 0, which leaves its space to the centre.
    const int leftWidth = (int) ((float) leftImage.getWidth() * 0.5f);
    const int rightWidth = (int) ((float) rightImage.getWidth() * 0.5f);

    // A bar narrower than its caps draws no centre and lets the caps overlap.
    if (leftImage.isValid())
        g.drawImage(leftImage, 0, 0, leftWidth, h, 0, 0, leftImage.getWidth(), leftImage.getHeight());
    if (centreImage.isValid() && w - rightWidth - leftWidth > 0)
        g.drawImage(centreImage, leftWidth, 0, w - rightWidth - leftWidth, h, 0, 0, centreImage.getWidth(),
                    centreImage.getHeight());
    if (rightImage.isValid())
        g.drawImage(rightImage, w - rightWidth, 0, rightWidth, h, 0, 0, rightImage.getWidth(), rightImage.getHeight());
}
