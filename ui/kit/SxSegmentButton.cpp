/*
 * Draws the segments of a choice row from three pieces of art each and creates them with their
 * captions. Painting goes through the shared paintSegment, which gets the two end names from the
 * form, adds the common middle piece and stretches them over the button. A row makes a button by
 * position, sizes it and only then adds the caption, because the caption is centred on the size
 * the button has at that moment.
 */
#include "ui/kit/SxSegmentButton.h"

#include "ui/kit/SxInterfaceArt.h"

SxSegmentButton::SxSegmentButton(juce::Component* ownerRow) : juce::Button(juce::String()), owner(ownerRow)
{
}

SxSegmentButton::~SxSegmentButton()
{
    deleteAllChildren();
}

juce::StringArray SxSegmentButton::getArtNames(bool active) const
{
    // Chosen anew from the height at each call: 26 px uses the small art, 27 px the phone art.
    const juce::String size = getHeight() < smallArtHeightLimit ? "small" : "phone";
    const auto ends = getEndArtNames(size, active);
    const auto middle = "seg_" + size + (active ? "_center_active" : "_center");
    return { ends[0], middle, ends[1] };
}

float SxSegmentButton::getDrawingOpacity() const
{
    // A segment without an owner counts as enabled. JUCE's isEnabled also looks at the row's
    // parents, so disabling one of them dims the segment too.
    return owner != nullptr && ! owner->isEnabled() ? 0.4f : 1.0f;
}

void SxSegmentButton::paintSegment(juce::Graphics& g, bool isButtonDown)
{
    const auto names = getArtNames(selected || isButtonDown);
    const int w = getWidth(), h = getHeight();
    // A 50 px segment splits into 6, 38 and 6 px. Below 12 px the middle is empty and gets
    // skipped, and the end pieces overlap.
    const juce::Rectangle<int> areas[] = { { 0, 0, endWidth, h },
                                           { endWidth, 0, juce::jmax(0, w - 2 * endWidth), h },
                                           { w - endWidth, 0, endWidth, h } };

    g.setOpacity(getDrawingOpacity());
    for (int i = 0; i < 3; ++i)
    {
        const auto art = sxGetInterfaceArt(names[i]);
        if (art.isValid() && ! areas[i].isEmpty())
            g.drawImage(art, areas[i].toFloat(), juce::RectanglePlacement::stretchToFit);
    }
}

void SxSegmentLeftButton::paintButton(juce::Graphics& g, bool, bool isButtonDown)
{
    paintSegment(g, isButtonDown);
}

juce::StringArray SxSegmentLeftButton::getEndArtNames(const juce::String& size, bool active) const
{
    const auto stem = "seg_" + size + "_L_";
    // Active art of this form is spelt with a hyphen, that of the other two forms with an
    // underscore.
    return active ? juce::StringArray { stem + "left-active", stem + "right-active" }
                  : juce::StringArray { stem + "left", stem + "right" };
}

void SxSegmentCenterButton::paintButton(juce::Graphics& g, bool, bool isButtonDown)
{
    paintSegment(g, isButtonDown);
}

juce::StringArray SxSegmentCenterButton::getEndArtNames(const juce::String& size, bool active) const
{
    const auto stem = "seg_" + size + "_C_";
    return active ? juce::StringArray { stem + "left_active", stem + "right_active" }
                  : juce::StringArray { stem + "left", stem + "right" };
}

void SxSegmentRightButton::paintButton(juce::Graphics& g, bool, bool isButtonDown)
{
    paintSegment(g, isButtonDown);
}

juce::StringArray SxSegmentRightButton::getEndArtNames(const juce::String& size, bool active) const
{
    const auto stem = "seg_" + size + "_R_";
    return active ? juce::StringArray { stem + "left_active", stem + "right_active" }
                  : juce::StringArray { stem + "left", stem + "right" };
}

SxSegmentButton* sxMakeSegmentButton(int index, int count, juce::Component* ownerRow)
{
    SxSegmentButton* button = nullptr;
    if (index == 0)
        button = new SxSegmentLeftButton(ownerRow);
    else if (index == count - 1)
        button = new SxSegmentRightButton(ownerRow);
    else
        button = new SxSegmentCenterButton(ownerRow);
    // buttonClicked in the scrolling row turns this name back into the index.
    button->setName(juce::String(index));
    return button;
}

void sxAddSegmentCaption(SxSegmentButton& button, const juce::String& caption, int fontHeight, int captionWidth)
{
    auto* label = new juce::Label("SxSegmentButtonsLabel", caption);
    label->setFont(juce::Font((float) fontHeight, juce::Font::plain));
    label->setColour(juce::Label::textColourId, juce::Colour(250, 250, 250));
    label->setJustificationType(juce::Justification::centred);
    label->setInterceptsMouseClicks(false, false);
    // A captionWidth below zero becomes 0. The size goes first because the centring on the next
    // line uses it.
    label->setSize(juce::jmax(0, captionWidth), 23);
    label->setCentrePosition(button.getLocalBounds().getCentre());
    button.addAndMakeVisible(label);
}
