/*
 * Exercises a photo frame by playing one scripted action per tick of the owner's clock. A tick
 * passes through the gates in step, then either takes the front code of a queue, refilled from the
 * action list once empty, or makes a random choice in alternate mode. Codes go through runAction
 * to performAction, which calls the frame or clicks its buttons found by name. The crop action
 * spans two ticks through a shared flag: one clicks the crop button, a later one hides the pane.
 */
#include "app/TestAutomatedAddon.h"

#include "app/GenericAppComponent.h"
#include "core/SxRandom.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "ui/kit/SxCallOutBox.h"
#include "ui/kit/SxMainTabComponent.h"
#include "ui/kit/SxSlider.h"
#include "ui/panels/PresetImageList.h"
#include "ui/panels/PresetImageListButton.h"
#include "ui/panels/PresetManager.h"

namespace
{
    // A uniform index in [0, count) from one draw of the shared generator.
    int exerciserRandomIndex(int count)
    {
        // With count 5, a draw of 0.5 gives 2.5 and so index 2. The clamp keeps a draw of 1.0 from
        // yielding count itself, and gives 0 for a count of 0, so callers must rule out an empty
        // list before indexing.
        return juce::jlimit(0, juce::jmax(0, count - 1), (int) (systemRandomFloat() * (float) count));
    }

    // Walks depth first, each slider before its own children, so the index shown in the status
    // label follows the component tree's order.
    void exerciserCollectSliders(juce::Component& parent, juce::Array<SxSliderBase*>& sliders)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* slider = dynamic_cast<SxSliderBase*>(child))
                sliders.add(slider);
            exerciserCollectSliders(*child, sliders);
        }
    }
}

TestAutomatedAddon::TestAutomatedAddon() = default;

TestAutomatedAddon::~TestAutomatedAddon() = default;

std::vector<int> TestAutomatedAddon::buildActionList()
{
    // Repeats act as weights: 5 of these 21 codes click a preset and 5 randomise locally. Order
    // matters too: undo directly follows a local randomise, which gives it a change to revert, and
    // redo then restores it.
    std::vector<int> list { clickPresetAction,     clickPresetAction,    randomizeLocalAction, randomizeGlobalAction,
                            cropAction,            idleActionTwelve,     randomizeLocalAction, idleActionThirteen,
                            moveSliderAction,      randomizeLocalAction, undoAction,           redoAction,
                            clickPresetAction,     randomizeGlobalAction, clickPresetAction,   moveSliderAction,
                            randomizeLocalAction,  randomizeLocalAction, clickPresetAction,    saveHiresAction,
                            loadImageAction };
    for (int code : extraActions())
        list.push_back(code);
    return list;
}

std::vector<int> TestAutomatedAddon::extraActions() { return {}; }

void TestAutomatedAddon::runAction(int code) { performAction(code); }

void TestAutomatedAddon::step()
{
    auto* frame = getGenericAppComponent();
    if (frame == nullptr || frame->isPreviewRendering() || paused)
        return;
    // Skipped ticks are not counted as actions: a skipCount of 3 lets three ticks pass and the
    // fourth goes on.
    if (skipCount > 0)
    {
        --skipCount;
        return;
    }
    // Closing takes a tick of its own, uncounted and without consuming a code, so the queue
    // resumes on the next tick.
    if (closeCropNext)
    {
        closeCropNext = false;
        closeCropPane(*frame);
        return;
    }

    // This branch leaves the queue untouched, so switching the mode off resumes the list where it
    // stopped.
    if (alternateMode)
    {
        performAlternateAction();
    }
    else
    {
        if (queue.empty())
            queue = buildActionList();
        // Tested again after the refill because an overriding buildActionList may return nothing.
        if (! queue.empty())
        {
            const int code = queue.front();
            queue.erase(queue.begin());
            runAction(code);
        }
    }

    // Counts the turn whatever came of it: idle codes and actions that found no target count as
    // well.
    ++actionCount;
    if (countLabel != nullptr)
        countLabel->setText(countPrefix + juce::String(actionCount), juce::dontSendNotification);
}

void TestAutomatedAddon::performAction(int code)
{
    auto* frame = getGenericAppComponent();
    if (frame == nullptr)
        return;
    switch (code)
    {
        case saveHiresAction:
            setStatus("Image Save Hires");
            // Straight to the frame's own target: the manager would look for
            // one through the keyboard focus, which the frame need not have.
            frame->getCommands().invoke(juce::ApplicationCommandTarget::InvocationInfo(FrameCommandIds::savePhotoCommand),
                                        false);
            break;
        case loadImageAction:
            setStatus("Image Load");
            break;
        case clickPresetAction:
            clickRandomPreset(*frame);
            break;
        case randomizeGlobalAction:
            setStatus("Randomized Global");
            clickFrameButton(*frame, "randomizeButton");
            break;
        case randomizeLocalAction:
            setStatus("Randomized Local");
            frame->randomizeEffect();
            break;
        case cropAction:
            setStatus("Crop");
            closeCropNext = true;
            clickFrameButton(*frame, "cropButton");
            break;
        case moveSliderAction:
        {
            auto* stack = frame->getLayerStack();
            if (stack == nullptr)
                break;
            auto* layer = stack->getSelectedLayer();
            // Falls back to the first effect layer when none is selected; alternate mode has no
            // such fallback and then moves nothing.
            moveRandomSlider(layer != nullptr ? layer : stack->firstEffectLayer());
            break;
        }
        case undoAction:
            setStatus("Undo");
            frame->undo();
            break;
        case redoAction:
            setStatus("Redo");
            frame->redo();
            break;
        case zoomInAction:
            setStatus("Zoom In");
            clickFrameButton(*frame, "zoomInButton");
            break;
        case zoomOutAction:
            setStatus("Zoom Out");
            clickFrameButton(*frame, "zoomOutButton");
            break;
        default:
            break;
    }
}

void TestAutomatedAddon::performAlternateAction()
{
    auto* frame = getGenericAppComponent();
    if (frame == nullptr)
        return;
    const float r = systemRandomFloat();
    // A draw of 0.50 gives 50 and moves a slider; 0.49 gives 49 and saves.
    if ((int) (r * 100.0f) >= 50)
    {
        auto* stack = frame->getLayerStack();
        moveRandomSlider(stack != nullptr ? stack->getSelectedLayer() : nullptr);
        return;
    }
    setStatus("Image Save Hires");
    clickFrameButton(*frame, "savePhotoButton");
}

void TestAutomatedAddon::setStatus(const juce::String& text)
{
    if (statusLabel != nullptr)
        statusLabel->setText(text, juce::dontSendNotification);
}

void TestAutomatedAddon::clickFrameButton(GenericAppComponent& frame, const juce::String& name)
{
    // A name that is missing, or belongs to something other than a button, is ignored.
    // triggerClick posts the click to the message loop, so its effect comes after this call has
    // returned.
    if (auto* button = dynamic_cast<juce::Button*>(FrameCommands::findChildByName(frame, name)))
        button->triggerClick();
}

void TestAutomatedAddon::clickRandomPreset(GenericAppComponent& frame)
{
    auto* browser = frame.getPresets().getStrip().find();
    auto* list = browser != nullptr ? browser->getPresetImageList() : nullptr;
    // Leaves before the status is set, so the label keeps the previous action's text when no
    // preset can be clicked.
    if (list == nullptr || list->getButtons().isEmpty())
        return;
    const auto& buttons = list->getButtons();
    const int i = exerciserRandomIndex(buttons.size());
    const auto& files = list->getPresetFiles();
    setStatus("Clicking Preset : "
              + (juce::isPositiveAndBelow(i, files.size()) ? files.getReference(i).getFileNameWithoutExtension()
                                                          : juce::String()));
    if (auto* button = buttons[i])
        button->triggerClick();
}

bool TestAutomatedAddon::moveRandomSlider(Layer* layer)
{
    if (layer == nullptr)
        return false;
    const auto pages = layer->getTabPages();
    // Only the first page is searched; sliders on a layer's other pages are not moved.
    if (pages.isEmpty() || pages.getFirst() == nullptr)
        return false;
    juce::Array<SxSliderBase*> sliders;
    exerciserCollectSliders(*pages.getFirst(), sliders);
    if (sliders.isEmpty())
        return false;
    const int index = exerciserRandomIndex(sliders.size());
    setStatus("Moved Slider : " + juce::String(index));
    sliders[index]->setValue(systemRandomFloat(), juce::sendNotificationAsync);
    return true;
}

// A box that is already gone or hidden is left alone, so closing the pane by hand before this tick
// does no harm.
void TestAutomatedAddon::closeCropPane(GenericAppComponent& frame)
{
    // Hidden, the box is dismissed as by a click outside it: no crop.
    if (auto* box = frame.getCrop().getCropCallOutBox())
        if (box->isVisible())
            box->setVisible(false);
}
