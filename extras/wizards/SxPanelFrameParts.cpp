/*
 * Assembles the frame of a panel from interface art, adding each piece to a host component as a
 * child that takes no clicks. Pictures and labels are placed by text expressions, so the helpers
 * add a child first and work out its bounds afterwards. The components are allocated here, and
 * adding a child in JUCE does not transfer ownership, so the host's side has to delete them.
 */
#include "extras/wizards/SxPanelFrameParts.h"

#include "ui/kit/HorizontalTileComponent.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxInterfaceArt.h"

namespace
{
const juce::Colour panelCaptionColour(250, 250, 250);
} // namespace

juce::ImageComponent* addStretchedImage(juce::Component& parent, const juce::Image& image,
                                                          const juce::String& name)
{
    auto* component = new juce::ImageComponent(name);
    component->setImage(image, juce::RectanglePlacement::stretchToFit);
    component->setInterceptsMouseClicks(false, false);
    parent.addAndMakeVisible(component);
    return component;
}

juce::Label* addTitleLabel(juce::Component& parent, const juce::String& text,
                                             const juce::String& boundsText)
{
    auto* label = new juce::Label("presetEffectTitleLabel", text);
    label->setFont(juce::Font(14.0f));
    label->setColour(juce::Label::textColourId, panelCaptionColour);
    label->setJustificationType(juce::Justification::centred);
    label->setInterceptsMouseClicks(false, false);
    parent.addAndMakeVisible(label);
    // The label already has its parent at this point, which an expression that refers to the
    // parent's size depends on.
    setBoundsFromExpression(label, boundsText);
    return label;
}

void addFrameTiles(juce::Component& host, int extraWidth)
{
    struct Strip
    {
        const char* left;
        const char* centre;
        const char* right;
        const char* bounds;
    };
    // The rows meet without gaps: in a host 200 high, the top runs from 0 to 27, the middle from
    // 27 to 27 + 200 - 54 = 173 and the bottom from 173 to 200.
    const Strip strips[] = {
        { "ui_rpanel-top-left", "ui_rpanel-top-center", "ui_rpanel-top-right", "0, 0, left+parent.width + %d, top+27" },
        { "ui_bpanel-left", "ui_bpanel-center", "ui_bpanel-right",
          "0, 27, left + parent.width + %d, top + parent.height - 27 - 27" },
        { "ui_rpanel-bottom-left", "ui_rpanel-bottom-center", "ui_rpanel-bottom-right",
          "0, parent.height - 27, left + parent.width + %d, top+27" },
    };
    for (const auto& strip : strips)
    {
        auto* tiles = new HorizontalTileComponent();
        tiles->leftImage = sxGetInterfaceArt(strip.left);
        tiles->centreImage = sxGetInterfaceArt(strip.centre);
        tiles->rightImage = sxGetInterfaceArt(strip.right);
        tiles->setInterceptsMouseClicks(false, false);
        host.addAndMakeVisible(tiles);
        // The %d in each row takes extraWidth, so a host 300 wide with 10 extra gives strips
        // ending at 310.
        setBoundsFromExpression(tiles, juce::String::formatted(strip.bounds, extraWidth));
    }
}

void addFrameInset(juce::Component& host, FrameInset inset, const juce::String& boundsText)
{
    static const char* const art[] = { "ui_inset-rpanel-top", "ui_inset-rpanel-center", "ui_inset-rpanel-bottom" };
    static const char* const names[] = { "topInsetImgComp", "centerInsetImgComp", "bottomInsetImgComp" };
    // The enum value indexes both arrays, so their order has to follow FrameInset.
    const auto index = (size_t) inset;
    setBoundsFromExpression(addStretchedImage(host, sxGetInterfaceArt(art[index]), names[index]), boundsText);
}

