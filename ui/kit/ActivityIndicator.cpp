/*
 * Shows a busy ring by rotating the whole component instead of redrawing its spokes. Both rings
 * are drawn once in the constructor, and paint stretches the one the style selects over the
 * bounds. In the turning style a timer tick sets the rotation from the step counter and then
 * advances it.
 */
#include "ui/kit/ActivityIndicator.h"

#include <cmath>

namespace
{
constexpr int artSide = 130;
constexpr float stepAngle = 0.3926991f; // pi / 8

// Sixteen rounded spokes around the centre; alphaForSpoke gives each one's
// opacity (0..1).
template <typename AlphaForSpoke>
juce::Image drawSpokeRing(AlphaForSpoke alphaForSpoke)
{
    juce::Image image(juce::Image::ARGB, artSide, artSide, true);
    juce::Graphics g(image);
    const float centre = artSide * 0.5f;
    const float inner = artSide * 0.22f, outer = artSide * 0.46f, thickness = artSide * 0.075f;

    for (int spoke = 0; spoke < ActivityIndicator::stepCount; ++spoke)
    {
        juce::Path path;
        // The spoke is laid upright above the origin, 28.6 to 59.8 pixels out, so the rotation
        // swings it around the ring before the shift moves the ring's middle to 65, 65.
        path.addRoundedRectangle(-thickness * 0.5f, -outer, thickness, outer - inner, thickness * 0.5f);
        path.applyTransform(juce::AffineTransform::rotation((float) spoke * stepAngle).translated(centre, centre));
        g.setColour(juce::Colours::white.withAlpha(alphaForSpoke(spoke)));
        g.fillPath(path);
    }
    return image;
}
} // namespace

// Spoke 0 gets 1.0, spoke 15 about 0.95 and spoke 1 about 0.20, so the tail trails a clockwise
// turn.
juce::Image ActivityIndicator::makeTurningImage()
{
    // The leading spoke is brightest; the others fade behind it.
    return drawSpokeRing([](int spoke) { return 1.0f - 0.85f * (float) ((stepCount - spoke) % stepCount) / (float) stepCount; });
}

juce::Image ActivityIndicator::makeStillImage()
{
    return drawSpokeRing([](int spoke) { return spoke % 4 == 0 ? 0.45f : 0.9f; });
}

ActivityIndicator::ActivityIndicator()
    : turningImage(makeTurningImage()), stillImage(makeStillImage())
{
}

ActivityIndicator::~ActivityIndicator()
{
    stopTimer();
}

void ActivityIndicator::start()
{
    step = 0;
    startTimer(tickIntervalMs);
}

void ActivityIndicator::stop()
{
    stopTimer();
}

void ActivityIndicator::setStyle(SpinnerStyle newStyle)
{
    // The mask makes 256 come out as 0, which is the turning style again.
    style = (std::uint8_t) ((int) newStyle & 0xff);
}

void ActivityIndicator::paint(juce::Graphics& g)
{
    const auto& image = style == 0 ? turningImage : stillImage;
    g.drawImage(image, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit, false);
}

void ActivityIndicator::timerCallback()
{
    // A ring switched to still keeps the rotation of its last turning tick.
    if (style != 0)
        return;

    // A component's transform acts in its parent's coordinates, so the pivot has to include the
    // position as well as half the size.
    const float cx = (float) getX() + (float) getWidth() * 0.5f;
    const float cy = (float) getY() + (float) getHeight() * 0.5f;
    setTransform(juce::AffineTransform::translation(-cx, -cy)
                     .rotated((float) step * stepAngle)
                     .translated(cx, cy));

    // The step is advanced after use, so the first tick after start shows no rotation; sixteen
    // ticks of 50 ms make a full turn in 800 ms.
    if (++step >= stepCount)
        step = 0;
}
