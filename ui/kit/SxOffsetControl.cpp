/*
 * Turns mouse presses on a round pad into an angle in radians and a distance from 0 to 1, and
 * places the knob from such values. The knob's top-left position is the shared state: the mouse
 * handlers set it first, then derive both values from it and write them to the bound floats.
 * updateComponent runs the other way, from the floats to the knob, and tells nobody. An optional
 * bubble shows the angle between press and release, and the change callback is told on release.
 */
#include "ui/kit/SxOffsetControl.h"

#include "ui/kit/SxInterfaceArt.h"

#include <cmath>

OffsetControlPopupDisplayComponent::OffsetControlPopupDisplayComponent(SxOffsetControl& ownerControl)
    : owner(ownerControl)
{
}

void OffsetControlPopupDisplayComponent::setText(const juce::String& newText)
{
    text = newText;
}

void OffsetControlPopupDisplayComponent::getContentSize(int& width, int& height)
{
    width = font.getStringWidth(text) + 18;
    height = (int) (font.getHeight() * 1.6f);
}

void OffsetControlPopupDisplayComponent::paintContent(juce::Graphics& g, int width, int height)
{
    g.setFont(font);
    g.setColour(findColour(juce::TooltipWindow::textColourId, true));
    g.drawFittedText(text, 0, 0, width, height, juce::Justification::centred, 1, 0.7f);
}

void OffsetControlPopupDisplayComponent::timerCallback()
{
    stopTimer();
    // A bubble the owner no longer holds must not destroy its successor, hence the comparison. No
    // member may be touched after the reset.
    if (owner.popup.get() == this)
        owner.popup.reset(); // deletes this
}

SxOffsetControl::SxOffsetControl(const juce::String& unusedName)
    : knobPicture(sxGetInterfaceArt("ui_slider_thumb_phone"))
{
    juce::ignoreUnused(unusedName);
}

SxOffsetControl::~SxOffsetControl()
{
    deletePopup();
}

float SxOffsetControl::knobSize() const
{
    // The picture is shown at half its pixel width: 64 pixels at scale 1 give a 32-pixel knob.
    return (float) knobPicture.getWidth() * 0.5f * knobScale;
}

float SxOffsetControl::travelRadius() const
{
    // A 100-pixel pad with a 32-pixel knob gives 34. The result is negative when the pad is
    // narrower than the knob, so callers clamp or test it.
    return ((float) getWidth() - knobSize()) * 0.5f;
}

juce::Point<float> SxOffsetControl::padCentre() const
{
    return { (float) getWidth() * 0.5f, (float) getHeight() * 0.5f };
}

juce::Point<float> SxOffsetControl::getKnobCentre() const
{
    const auto half = knobSize() * 0.5f;
    return knobPosition + juce::Point<float>(half, half);
}

float SxOffsetControl::currentAngle() const
{
    const auto offset = getKnobCentre() - padCentre();
    // Screen y grows downwards, so a knob straight below the centre gives pi/2. On the exact
    // centre the result is 0, the same as pointing right.
    return std::atan2(offset.y, offset.x);
}

float SxOffsetControl::currentDistance() const
{
    // A pad no wider than its knob has no travel: the knob sits at the centre.
    const auto radius = travelRadius();
    if (radius <= 0.0f)
        return 0.0f;
    return getKnobCentre().getDistanceFrom(padCentre()) / radius;
}

int SxOffsetControl::degreesFromUp(double angle)
{
    if (! std::isfinite(angle))
        return 0;
    // The quarter turn moves zero from right to up, and adding 0.5 before floor rounds to the
    // nearest degree: angle 0 gives 90, and pi/2 gives 180.
    const auto degrees = std::floor((angle + juce::MathConstants<double>::halfPi)
                                        / juce::MathConstants<double>::twoPi * 360.0 + 0.5);
    // fmod keeps the sign, so -pi arrives as -90 and becomes 270, the same as +pi. Wrapping before
    // the cast keeps large angles within int range.
    auto wrapped = std::fmod(degrees, 360.0);
    if (wrapped < 0.0)
        wrapped += 360.0;
    return (int) wrapped;
}

void SxOffsetControl::updateComponent()
{
    const float angle = angleVariable != nullptr ? *angleVariable : 0.0f;
    const float distance = distanceVariable != nullptr ? *distanceVariable : 0.0f;
    placeKnob(angle, distance);
}

void SxOffsetControl::placeKnob(float angle, float distance)
{
    if (angleOnly)
        distance = 1.0f;
    const auto radius = juce::jmax(0.0f, travelRadius());
    const auto half = knobSize() * 0.5f;
    // With a 100-pixel square pad, radius 34, angle pi/2 and distance 0.5, the knob's centre lands
    // on (50, 67).
    const juce::Point<float> centre((float) (getWidth() / 2) + std::cos(angle) * radius * distance,
                                    (float) (getHeight() / 2) + std::sin(angle) * radius * distance);
    knobPosition = centre - juce::Point<float>(half, half);
    repaint();
    if (popup != nullptr)
        refreshPopup(angle);
}

bool SxOffsetControl::placeKnobAtMouse(juce::Point<int> mouse)
{
    const auto half = knobSize() * 0.5f;
    const auto centre = padCentre();
    auto knobCentre = mouse.toFloat();
    const auto offset = knobCentre - centre;
    const auto distance = offset.getDistanceFromOrigin();
    const auto radius = juce::jmax(0.0f, travelRadius());
    // Angle-only mode moves every press onto the circle; otherwise just those beyond it are pulled
    // back. With centre (50, 50) and radius 34, a press at (120, 50) puts the knob's centre at
    // (84, 50).
    if (angleOnly || distance > radius)
    {
        // At the centre there is no direction to follow: nothing moves.
        if (distance <= 0.0f)
            return false;
        knobCentre = centre + offset * (radius / distance);
    }
    knobPosition = knobCentre - juce::Point<float>(half, half);
    return true;
}

void SxOffsetControl::writeValues()
{
    if (angleVariable != nullptr)
        *angleVariable = currentAngle();
    if (distanceVariable != nullptr)
        *distanceVariable = currentDistance();
}

void SxOffsetControl::refreshPopup(double angle)
{
    popup->setText(juce::String(degreesFromUp(angle)));
    // setPosition asks getContentSize for the bubble's size, so the new text must be set before
    // it.
    popup->setPosition(this);
    popup->repaint();
}

void SxOffsetControl::openPopup()
{
    auto bubble = std::make_unique<OffsetControlPopupDisplayComponent>(*this);
    bubble->setAlwaysOnTop(true);
    deletePopup();
    popup = std::move(bubble);
    // The bubble needs its parent or desktop window before it is positioned, because that decides
    // the coordinates used. It becomes visible last, with text and place already set.
    if (popupParent != nullptr)
        popupParent->addChildComponent(popup.get());
    else
        popup->addToDesktop(0);
    refreshPopup(currentAngle());
    popup->setVisible(true);
}

void SxOffsetControl::deletePopup()
{
    popup.reset();
}

void SxOffsetControl::paint(juce::Graphics& g)
{
    const auto k = knobSize();
    g.setOpacity(1.0f);
    g.setColour(juce::Colour::fromFloatRGBA(0.7f, 0.7f, 0.7f, 1.0f));
    g.strokePath(
        [&] {
            // This is the path of the knob's centre, inset by half a knob: 16 to 84 for a
            // 100-pixel pad and a 32-pixel knob.
            juce::Path circle;
            circle.addEllipse(k * 0.5f, k * 0.5f, (float) getWidth() - k, (float) getHeight() - k);
            return circle;
        }(),
        juce::PathStrokeType(2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    if (knobPicture.isValid())
        g.drawImage(knobPicture, (int) knobPosition.x, (int) knobPosition.y, (int) k, (int) k, 0, 0,
                    knobPicture.getWidth(), knobPicture.getHeight());
}

void SxOffsetControl::mouseDown(const juce::MouseEvent& event)
{
    // The knob moves before the bubble opens, so the bubble starts with the new angle.
    knobMovedInPress = placeKnobAtMouse(event.getPosition());
    if (showPopup)
        openPopup();
    if (knobMovedInPress)
        writeValues();
    repaint();
}

void SxOffsetControl::mouseDrag(const juce::MouseEvent& event)
{
    if (! placeKnobAtMouse(event.getPosition()))
        return;
    knobMovedInPress = true;
    writeValues();
    if (popup != nullptr)
        refreshPopup(currentAngle());
    repaint();
}

void SxOffsetControl::mouseUp(const juce::MouseEvent& event)
{
    juce::ignoreUnused(event);
    // A press that gave no direction leaves the bound values as they were.
    if (knobMovedInPress)
        writeValues();
    knobMovedInPress = false;
    // Told on release even if the knob stayed put. Members are used after the call, so the
    // callback must not delete this control.
    if (changeCallback != nullptr)
        changeCallback->controlChanged(this);
    deletePopup();
    repaint();
}
