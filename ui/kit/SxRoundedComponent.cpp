/*
 * Paints a rounded panel from three stored paths and an optional shadow image. Changes of size,
 * corner radius or footer height rebuild the paths, and paint only draws what is stored, so
 * geometry changes must go through rebuildShape.
 */
#include "ui/kit/SxRoundedComponent.h"

#include <cmath>

namespace
{
    const juce::Colour bodyColour(53, 53, 53);
    const juce::Colour footerColour(61, 61, 61);
    const juce::Colour headerColour(77, 77, 77);
    const juce::Colour outlineColour = juce::Colours::white.withAlpha((juce::uint8) 204);
}

SxRoundedComponent::SxRoundedComponent(const juce::String& componentName, bool header, bool shadow, bool footer)
    : SxComponent(componentName), hasHeader(header), hasShadow(shadow), hasFooter(footer)
{
    rebuildShape();
}

void SxRoundedComponent::resized() { rebuildShape(); }

void SxRoundedComponent::setCornerSize(float newCornerSize)
{
    // NaN, infinite and negative radii are ignored, and an unchanged one saves a rebuild.
    if (! std::isfinite(newCornerSize) || newCornerSize < 0.0f || newCornerSize == cornerSize)
        return;
    cornerSize = newCornerSize;
    rebuildShape();
}

void SxRoundedComponent::setOutlineThickness(float thickness)
{
    if (!std::isfinite(thickness) || thickness < 0.0f)
        return;
    outlineThickness = thickness;
    repaint();
}

void SxRoundedComponent::setFooterHeight(int height)
{
    // A negative height becomes 0, which leaves the band empty.
    footerHeight = juce::jmax(0, height);
    rebuildShape();
}

void SxRoundedComponent::rebuildShape()
{
    repaint();
    bodyPath.clear();
    headerPath.clear();
    footerPath.clear();

    // A 200 x 100 panel has a body of 140 x 40 at 30, 30 with a shadow, or 196 x 96 at 2, 2
    // without.
    const auto body = getLocalBounds().reduced(hasShadow ? shadowInset : plainInset).toFloat();
    bodyPath.addRoundedRectangle(body, cornerSize);
    headerPath.addRoundedRectangle(body.getX(), body.getY(), body.getWidth(), (float) headerHeight, cornerSize);
    // Measured from the component, not the body: at 200 x 100 and height 30 it spans x 25 to 175
    // and y 40 to 70. With a shadow that is 5 px beyond the body on each side, which the clip in
    // paint cuts off.
    footerPath.addRectangle(25.0f, (float) (getHeight() - 30 - footerHeight), (float) (getWidth() - 50), (float) footerHeight);

    // The shadow is drawn once; later sizes stretch the first image.
    if (hasShadow && getWidth() > 0 && getHeight() > 0 && shadowImage.isNull())
    {
        shadowImage = juce::Image(juce::Image::ARGB, getWidth(), getHeight(), true);
        juce::Graphics g(shadowImage);
        // Needs the new body path. The radius of 25 stays within the inset of 30.
        juce::DropShadow(juce::Colours::black, (int) shadowRadius, {}).drawForPath(g, bodyPath);
    }
}

void SxRoundedComponent::paint(juce::Graphics& g)
{
    if (hasShadow && shadowImage.isValid())
        g.drawImage(shadowImage, getLocalBounds().toFloat());

    g.setColour(bodyColour);
    g.fillPath(bodyPath);

    if (hasFooter)
    {
        // The body clip stays in force for the rest of the paint.
        g.reduceClipRegion(bodyPath);
        g.setColour(footerColour);
        g.fillPath(footerPath);
        g.reduceClipRegion(getLocalBounds());
    }

    if (hasHeader)
    {
        g.setColour(headerColour);
        g.fillPath(headerPath);
    }

    // Drawn last so that the bands do not cover it. With a footer, the clip leaves only the inner
    // half of the stroke, 1.5 of 3 px.
    g.setColour(outlineColour);
    g.strokePath(bodyPath, juce::PathStrokeType(outlineThickness));
}
