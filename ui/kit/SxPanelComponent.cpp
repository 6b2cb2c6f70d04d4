/*
 * Assembles the panel from stretched art and positions each piece with a bounds expression
 * relative to its parent. buildPanel fills one container from back to front: title bar, body,
 * bottom bar, insets and the dark fill. The title label belongs to the panel itself and lies in
 * front of that container. The two constructor flags choose the pieces and their expressions,
 * while the title may be set before or after building.
 */
#include "ui/kit/SxPanelComponent.h"

#include "ui/kit/ColorComponent.h"
#include "ui/kit/HorizontalTileComponent.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxImageComponent.h"
#include "ui/kit/SxInterfaceArt.h"

namespace
{
HorizontalTileComponent* addTiles(juce::Component& parent, const char* left, const char* centre, const char* right,
                                  const juce::String& bounds)
{
    // The tiles join the parent before their bounds are set, because the expressions name the
    // parent's size. They are returned so that the caller can mark them opaque.
    auto* tiles = new HorizontalTileComponent();
    tiles->leftImage = sxGetInterfaceArt(left);
    tiles->centreImage = sxGetInterfaceArt(centre);
    tiles->rightImage = sxGetInterfaceArt(right);
    parent.addAndMakeVisible(tiles);
    setBoundsFromExpression(tiles, bounds);
    return tiles;
}

void addInset(juce::Component& parent, const char* name, const char* art, const juce::String& bounds)
{
    auto* inset = new SxImageComponent(name);
    inset->setImage(sxGetInterfaceArt(art), juce::RectanglePlacement::stretchToFit);
    parent.addAndMakeVisible(inset);
    setBoundsFromExpression(inset, bounds);
}

// Chrome components that are plain framework components leave their children
// alone; the panel's container holds only such leaves and kit components.
class PanelContainer : public juce::Component
{
public:
    PanelContainer() : juce::Component("mainContainer") {}
    ~PanelContainer() override { deleteAllChildren(); }
};
}

SxPanelComponent::SxPanelComponent(bool noTitleBarFlag, bool bottomMarginFlag)
    : SxComponent(juce::String()), noTitleBar(noTitleBarFlag), bottomMargin(bottomMarginFlag)
{
}

// Deletes whatever is still a child, so a component added to the panel must be on the heap and
// have no other owner.
SxPanelComponent::~SxPanelComponent() { deleteAllChildren(); }

void SxPanelComponent::setTitle(const juce::String& text)
{
    title = text;
    // Before the label exists the text just waits in title, which buildTitleBar passes to the new
    // label.
    if (titleLabel != nullptr)
        titleLabel->setText(text, juce::sendNotification);
}

void SxPanelComponent::buildPanel()
{
    mainContainer = new PanelContainer();
    addAndMakeVisible(mainContainer);
    setBoundsFromExpression(mainContainer, "0,0, left + parent.width, top + parent.height");

    buildTitleBar(mainContainer);

    // The body ends where the bottom bar starts. In a panel 200 high it covers 27 to 173 below a
    // title bar, or 0 to 173 without one.
    addTiles(*mainContainer, "ui_bpanel-left", "ui_bpanel-center", "ui_bpanel-right",
             noTitleBar ? "0, 0, left + parent.width, top + parent.height - 27"
                        : "0, 27, left + parent.width, top + parent.height - 27 - 27")
        ->setOpaque(true);
    addTiles(*mainContainer, "ui_rpanel-bottom-left", "ui_rpanel-bottom-center", "ui_rpanel-bottom-right",
             "0, parent.height - 27, left + parent.width, top+27")
        ->setOpaque(true);

    addInset(*mainContainer, "topInsetImgComp", "ui_inset-rpanel-top",
             noTitleBar ? "3, 23, left+parent.width - 6, top+27" : "3, 30, left+parent.width - 6, top+27");

    // The fill is 2 pixels narrower than the inset on both sides, which leaves the inset's side
    // edges visible. In a panel 200 high both run from 27 to 173, or to 163 with the bottom
    // margin. The margin flag has no effect without a title bar.
    juce::String centreBounds = "3, 27, left+parent.width - 6, top+parent.height - 27 - 27";
    juce::String fillBounds = "5, 27, left+parent.width - 10, top+parent.height - 27 - 27";
    if (noTitleBar)
    {
        centreBounds = "3, 23, left+parent.width - 6, top+parent.height - 27";
        fillBounds = "5, 23, left+parent.width - 10, top+parent.height - 27";
    }
    else if (bottomMargin)
    {
        centreBounds = "3, 27, left+parent.width - 6, top+parent.height - 27 - 27 - 10";
        fillBounds = "5, 27, left+parent.width - 10, top+parent.height - 27 - 27 - 10";
    }
    addInset(*mainContainer, "centerInsetImgComp", "ui_inset-rpanel-center", centreBounds);

    // Added after the centre inset, so it covers the middle of that art; the bottom inset comes
    // later and lies over the fill.
    auto* fill = new ColorComponent();
    fill->colour = juce::Colour(32, 32, 32);
    fill->setOpaque(true);
    mainContainer->addAndMakeVisible(fill);
    setBoundsFromExpression(fill, fillBounds);

    auto* bottomInset = new SxImageComponent("bottomInsetImgComp");
    bottomInset->setImage(sxGetInterfaceArt("ui_inset-rpanel-bottom"), juce::RectanglePlacement::stretchToFit);
    mainContainer->addAndMakeVisible(bottomInset);
    // In a panel 200 high this spans 160 to 187, across the seam at 173 between body and bottom
    // bar.
    if (! noTitleBar)
        setBoundsFromExpression(bottomInset, "3, parent.height - 27 - 13, left+parent.width - 6, top+27");
}

void SxPanelComponent::buildTitleBar(juce::Component* container)
{
    if (container != nullptr && ! noTitleBar)
        addTiles(*container, "ui_rpanel-top-left", "ui_rpanel-top-center", "ui_rpanel-top-right",
                 "0, 0, left+parent.width, top+27");

    if (noTitleBar)
        return;
    // A child of the panel, added after the container, so pieces that buildPanel puts into the
    // container later cannot cover it.
    titleLabel = new juce::Label("SxPanelComponentTitleLabel", title);
    titleLabel->setColour(juce::Label::textColourId, juce::Colour(250, 250, 250));
    titleLabel->setJustificationType(juce::Justification::centred);
    addAndMakeVisible(titleLabel);
    // The size comes first because the expression reads the label's own width: in a panel 400
    // wide, 200 - 95 puts its left edge at 105.
    titleLabel->setSize(190, 23);
    setBoundsFromExpression(titleLabel, "(parent.width / 2) - (width / 2), 3, left + 190, top + 23");
}

SxDialogPanelComponent::SxDialogPanelComponent() : SxPanelComponent(false, false) {}

void SxDialogPanelComponent::addTopStrip()
{
    // A child of the panel rather than the container, so when added after buildPanel it lies in
    // front of the chrome and the title label.
    addTiles(*this, "ui_inset-rpanel-center", "ui_inset-rpanel-center", "ui_inset-rpanel-center",
             "0, 0, left+parent.width, top+27");
}
