/*
 * Lays out image buttons side by side and keeps at most one of them highlighted. Segments are
 * collected by addSegment; buildSegments then places and captions them and highlights the first
 * without calling back. A click reaches buttonClicked, which moves the highlight and then tells
 * the callback. Highlighting swaps a button's images, so its originals wait in the three saved
 * images until giveBackSavedImages restores them.
 */
#include "ui/panels/PresetSegmentController.h"

#include "ui/kit/SxBoundsExpression.h"

namespace
{
    const char* const captionId = "SxTiledButtonsLabel";

    void setSegmentImages(juce::ImageButton& button, const juce::Image& normal, const juce::Image& over,
                          const juce::Image& down)
    {
        // The images stretch to the button's size without keeping proportions; the last 0.5 makes
        // pixels less than half opaque ignore the mouse.
        button.setImages(false, true, false, normal, 1.0f, {}, over, 1.0f, {}, down, 1.0f, {}, 0.5f);
    }
}

PresetSegmentController::PresetSegmentController(bool shouldCentre) : centred(shouldCentre) {}

PresetSegmentController::~PresetSegmentController()
{
    for (auto* button : buttons)
        button->removeListener(this);
}

void PresetSegmentController::addSegment(const juce::Image& normalImage, const juce::Image& overImage,
                                         const juce::Image& downImage, const juce::String& caption)
{
    auto* button = ownedButtons.add(new juce::ImageButton("newButton"));
    button->setButtonText({});
    setSegmentImages(*button, normalImage, overImage, downImage);
    buttons.add(button);
    captions.add(caption);

    // The first segment sets the width for the whole row: a normal image 160 pixels wide gives 80.
    // The height is the component's own at this call, so it needs its size before segments are
    // added.
    segmentWidth = buttons.getFirst()->getNormalImage().getWidth() / 2;
    segmentHeight = getHeight();
}

// Runs after the last addSegment: a segment added later gets no place in the row and no caption.
void PresetSegmentController::buildSegments()
{
    const int count = buttons.size();
    rowComponent = std::make_unique<juce::Component>("presetSegmentRow");
    rowComponent->setInterceptsMouseClicks(false, true);
    addAndMakeVisible(*rowComponent);
    if (count == 0)
    {
        // Nothing to lay out; an empty row must not follow its parent's size.
        rowComponent->setBounds(0, 0, 0, getHeight());
        return;
    }
    setBoundsFromExpression(rowComponent.get(), "0, 0, left + " + juce::String(segmentWidth * count)
                                                    + ", top + parent.height");

    int x = 0;
    for (int i = 0; i < count; ++i)
    {
        auto* button = buttons[i];
        button->setName(juce::String(i));
        button->setBounds(x, 0, segmentWidth, segmentHeight);
        x += segmentWidth;
        button->addListener(this);
        rowComponent->addAndMakeVisible(button);
        button->toFront(false);

        auto* label = ownedCaptions.add(new juce::Label(captionId, captions[i]));
        label->setComponentID(captionId);
        label->setFont(juce::Font(14.0f));
        label->setColour(juce::Label::textColourId, juce::Colour(normalCaptionColour));
        label->setSize(190, 23);
        label->setCentrePosition(button->getLocalBounds().getCentre());
        label->setJustificationType(juce::Justification::centred);
        // The label lies over the middle of the button and would otherwise swallow clicks there.
        label->setInterceptsMouseClicks(false, false);
        button->addAndMakeVisible(label);
    }

    // Three segments of 80 in a parent 400 wide start at 200 - 120 = 80.
    if (centred)
        setBoundsFromExpression(rowComponent.get(), "(parent.width / 2) - (width / 2), 0, left + "
                                                        + juce::String(count * segmentWidth)
                                                        + ", top + parent.height");
    setSelectedSegment(0);
}

juce::Label* PresetSegmentController::findCaption(juce::Button* segment)
{
    if (segment == nullptr)
        return nullptr;
    return dynamic_cast<juce::Label*>(segment->findChildWithID(captionId));
}

void PresetSegmentController::giveBackSavedImages()
{
    if (selectedButton == nullptr)
        return;
    setSegmentImages(*selectedButton, savedNormalImage, savedOverImage, savedDownImage);
    selectedButton->addListener(this);
    if (auto* caption = findCaption(selectedButton))
        caption->setColour(juce::Label::textColourId, juce::Colour(normalCaptionColour));
    selectedButton = nullptr;
}

// The old highlight is undone first: selecting the same segment twice would otherwise save its
// down image as the normal one. An index out of range, such as -1, leaves nothing highlighted. The
// callback is not told.
void PresetSegmentController::setSelectedSegment(int index)
{
    giveBackSavedImages();

    auto* button = buttons[index];
    if (button == nullptr)
        return;

    savedNormalImage = button->getNormalImage();
    savedOverImage = button->getOverImage();
    savedDownImage = button->getDownImage();
    setSegmentImages(*button, savedDownImage, savedDownImage, savedDownImage);
    if (auto* caption = findCaption(button))
        caption->setColour(juce::Label::textColourId, juce::Colour(selectedCaptionColour));
    button->removeListener(this);
    selectedButton = button;
}

int PresetSegmentController::getSelectedIndex() const noexcept { return buttons.indexOf(selectedButton); }

// Component::setEnabled is not virtual, so this must be called through the concrete type;
// otherwise the flag tested by buttonClicked keeps its old value.
void PresetSegmentController::setEnabled(bool shouldBeEnabled)
{
    juce::Component::setEnabled(shouldBeEnabled);
    enabled = shouldBeEnabled;
}

void PresetSegmentController::buttonClicked(juce::Button* button)
{
    if (! enabled || button == nullptr)
        return;
    const auto name = button->getName();
    // buildSegments stored the index as the button's name. An empty name needs its own test, as
    // containsOnly accepts it and it would read as index 0.
    if (name.isEmpty() || ! name.containsOnly("0123456789"))
        return;
    const int index = name.getIntValue();
    if (! juce::isPositiveAndBelow(index, buttons.size()))
        return;

    // The highlight moves first, so that the callback already finds the new index in
    // getSelectedIndex.
    setSelectedSegment(index);
    if (callback != nullptr)
        callback->presetSegmentChanged(index, this, button);
}
