#include "FrameDialogs.h"

#include "GenericAppComponent.h"

#include "core/SxEmbeddedResources.h"
#include "ui/kit/EaseComponentAnimator.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxImageComponent.h"
#include "ui/kit/SxInputCloseComponent.h"
#include "ui/kit/SxLabel.h"
#include "ui/kit/SxPreferenceComponent.h"
#include "ui/kit/SxRoundedComponent.h"

namespace
{
    const char* const preferencesBounds = "(parent.width / 2) - (width / 2), -236, left+450, top+235";
    const char* const aboutBoxBounds =
        "((effectControlComponent.left) / 2) - 200, ((presetControlComponent.top) / 2) - 98, left + 400, top + 197";

    // The part of the panel that stays above the top edge once it is down.
    constexpr int preferencesHiddenPart = 25;
    constexpr int preferencesSlideMs = 300;

    juce::Image loadApplicationPicture()
    {
        int size = 0;
        const void* data = findGeneratedResource("icon_png", size);
        if (data == nullptr || size <= 0)
            return {};
        return juce::ImageFileFormat::loadFrom(data, (size_t) size);
    }

    SxLabel* addAboutLabel(juce::Component& parent, const char* name, const juce::String& text, const char* bounds)
    {
        auto* label = new SxLabel(name, text);
        label->setFont(juce::Font(15.0f));
        label->setColour(juce::Label::textColourId, juce::Colour(250, 250, 250));
        label->setJustificationType(juce::Justification::centredLeft);
        parent.addAndMakeVisible(label);
        setBoundsFromExpression(label, bounds);
        return label;
    }
}

FrameDialogs::FrameDialogs(GenericAppComponent& owner) : frame(owner) {}

FrameDialogs::~FrameDialogs() = default;

// --- Preferences and about box ---

void FrameDialogs::showPreferences()
{
    if (frame.getLayout().getPreferencesPanel() != nullptr)
        return;

    auto* panel = new SxPreferenceComponent();
    panel->setName("preferenceDialog");
    panel->setComponentID("preferenceDialog");
    frame.addAndMakeVisible(panel);
    setBoundsFromExpression(panel, preferencesBounds);
    // The expression's "width" is the panel's own: apply the centring here
    // too, so the slide starts from the right place whatever the
    // expression's reading of it.
    panel->setBounds((frame.getWidth() / 2) - (450 / 2), -236, 450, 235);
    frame.getLayout().setPreferencesPanel(panel);

    // The animator moves it from here on.
    panel->setPositioner(nullptr);
    const auto start = panel->getBounds();
    const auto end = start.withY(start.getY() + start.getHeight() - preferencesHiddenPart);
    if (auto* animator = frame.getLayout().getPanelAnimator())
        animator->animateComponent(panel, end, 1.0f, preferencesSlideMs, false, 0.5, 0.5, 10);
    else
        panel->setBounds(end);

    frame.enterPanelModalState(panel, true);
}

void FrameDialogs::showAboutBox()
{
    // The box makes itself the frame's modal overlay and deletes itself at
    // the first click outside it.
    auto* box = new SxInputCloseComponent("aboutBox");
    box->setComponentID("aboutBox");
    frame.addAndMakeVisible(box);
    setBoundsFromExpression(box, aboutBoxBounds);
    if (box->getWidth() != 400 || box->getHeight() != 197)
    {
        // Without the panels the expression names, the box sits centred.
        box->setSize(400, 197);
        box->setCentrePosition(frame.getLocalBounds().getCentre());
    }

    auto* rounded = new SxRoundedComponent("aboutBoxRounded", false, false, false);
    rounded->setCornerSize(4.5f);
    box->addAndMakeVisible(rounded);
    setBoundsFromExpression(rounded, "0, 0, left + parent.width, top + parent.height");

    auto* picture = new SxImageComponent({});
    picture->setImage(loadApplicationPicture(), juce::RectanglePlacement::stretchToFit);
    rounded->addAndMakeVisible(picture);
    setBoundsFromExpression(picture, "34, 33, left + 130, top + 130");

    addAboutLabel(*rounded, "AboutBoxNameLabel", frame.getProfile().productName + " - x64", "174, 53, left + 190, top + 20");
    addAboutLabel(*rounded, "AboutBoxCompanyLabel", "Korvalin Software", "174, 71, left + 190, top + 20");
    addAboutLabel(*rounded, "AboutBoxVersionLabel", "Version : 1.1.20", "174, 89, left + 190, top + 20");
}
