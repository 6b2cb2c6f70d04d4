/*
 * Lays image buttons side by side in a row component and puts a caption on each. Adding a button
 * just stores it; nothing appears until the layout runs, and a later addition needs another
 * layout. The buttons outlive the row, which is thrown away and built anew each time, and captions
 * are matched to buttons by index.
 */
#include "ui/kit/SxTiledButtons.h"

#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxImageButton.h"
#include "ui/kit/SxImageComponent.h"

SxTiledButtons::SxTiledButtons(int centringFlag) : centring(centringFlag) {}

SxTiledButtons::~SxTiledButtons() { releaseRow(); }

// The buttons belong to the lists, not to the row, so they are taken out of
// it before the row goes.
void SxTiledButtons::releaseRow()
{
    // A null row means there is nothing to release, so the first layout and the destructor can
    // both call this freely.
    if (row == nullptr)
        return;
    for (auto* button : buttons)
    {
        button->removeListener(this);
        row->removeChildComponent(button);
    }
    removeChildComponent(row);
    delete row;
    row = nullptr;
}

void SxTiledButtons::addButton(const juce::Image& normalImage, const juce::Image& overImage,
                               const juce::Image& downImage, const juce::String& caption)
{
    // The button and its caption are appended together, which keeps the two lists in step.
    auto* button = buttons.add(new SxImageButton("newButton"));
    button->setImages(true, true, true, normalImage, 0.9f, {}, overImage, 1.0f, {}, downImage, 1.0f, {}, 0.5f);
    captions.add(caption);
}

void SxTiledButtons::addImage(const juce::Image& image)
{
    auto* component = images.add(new SxImageComponent("newComp"));
    component->setImage(image);
    component->setInterceptsMouseClicks(false, false);
}

void SxTiledButtons::layoutButtons()
{
    releaseRow();
    // This detaches the children without deleting them.
    removeAllChildren();
    if (buttons.isEmpty())
        return;

    // The first image sets the tile size for all buttons. With an image of 80 x 40 and three
    // buttons, tiles are 40 x 20, the row is 120 wide and the last button starts at x 80.
    const auto firstImage = buttons.getFirst()->getNormalImage();
    const int tileWidth = firstImage.getWidth() / 2;
    const int tileHeight = firstImage.getHeight() / 2;
    const juce::String rowWidth(tileWidth * buttons.size());

    row = new SxComponent();
    addAndMakeVisible(row);
    setBoundsFromExpression(row, centring != 0
                                     ? "(parent.width / 2) - (width / 2), 0, left + " + rowWidth + ", top + parent.height"
                                     : "0, 0, left + " + rowWidth + ", top + parent.height");

    for (int i = 0; i < buttons.size(); ++i)
    {
        auto* button = buttons[i];
        // The name becomes the button's position, counted from 0.
        button->setName(juce::String(i));
        button->setBounds(i * tileWidth, 0, tileWidth, tileHeight);
        button->addListener(this);
        row->addAndMakeVisible(button);

        // The caption is a child of the button, deleted with it.
        if (auto* old = button->findChildWithID("SxTiledButtonsLabel"))
            delete old;
        auto* label = new juce::Label("SxTiledButtonsLabel", captions[i]);
        // The lookup above goes by this ID, so both strings must match or captions would pile up
        // with each layout.
        label->setComponentID("SxTiledButtonsLabel");
        label->setColour(juce::Label::textColourId, juce::Colour(250, 250, 250));
        label->setSize(190, 23);
        label->setJustificationType(juce::Justification::centred);
        label->setInterceptsMouseClicks(false, false);
        button->addAndMakeVisible(label);
        // Centring needs the parent, so it follows the adding. On a tile 40 wide the label starts
        // at x -75, and the button clips what sticks out.
        label->setCentreRelative(0.5f, 0.5f);
    }
}
