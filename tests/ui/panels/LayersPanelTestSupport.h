/*
 * Builds the surroundings for the layers panel tests and the helpers that drive them. The fixture
 * registers the test kinds, builds the frame, shows it in a window, attaches a mouse to that
 * window and then opens a photo; the teardown takes these apart in reverse. Tests put layers on
 * the stack through the frame, which makes itself their callback, so requests from the rows end in
 * its overrides and are counted or recorded there. The mouse helpers need rows that are laid out,
 * and waitForRowsToSettle gives a test that moment when rows are still moving or fading.
 */
#pragma once

// The product frame switched to layers mode in a window of its own, over a
// small photo, with test layer kinds registered as prototypes so that undo
// states load back; renders are counted instead of run.

#include "app/StaticImageLayer.h"
#include "app/TessarynAppComponent.h"
#include "core/SxImageRgbaBytes.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "layers/LayerPrototypes.h"
#include "layers/SubLayer.h"
#include "tests/support/MessageLoopWait.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/TestPeerMouse.h"
#include "ui/kit/SxImageButton.h"
#include "ui/kit/SxInterfaceArt.h"
#include "ui/kit/SxLabel.h"
#include "ui/kit/SxScroller.h"
#include "ui/panels/LayerCenterItem.h"
#include "layers/LayerChangedDelegate.h"
#include "ui/panels/LayerController.h"
#include "ui/panels/LayerItem.h"
#include "ui/panels/SubLayerItem.h"

#include <gtest/gtest.h>

#include <memory>

namespace layerspanel
{
    using testloop::runUntil;

    // A plain layer kind that records the changes its rows pass on.
    class PanelLayer : public Layer
    {
    public:
        // Each kind below overrides both this and getClassKey. With an inherited version a
        // subclass would come back from createInstance as a PanelLayer and lose its special row.
        Layer* createInstance() override { return new PanelLayer(); }
        juce::String getClassKey() const override { return "PanelLayer"; }
        juce::String getEffectName() override { return "Panel Effect"; }
        // Notes the control's name, or an empty string for null, and then passes the call to Layer
        // so that its normal handling still runs.
        void controlChanged(juce::Component* control) override
        {
            changes.add(control != nullptr ? control->getName() : juce::String());
            Layer::controlChanged(control);
        }
        juce::StringArray changes;
    };

    // Asks for the opacity slider and the source button.
    class SliderLayer : public PanelLayer
    {
    public:
        // The flags are set in the constructor, so instances made by createInstance carry them
        // too.
        SliderLayer()
        {
            wantsOpacitySlider = true;
            wantsSourceImageButton = true;
        }
        Layer* createInstance() override { return new SliderLayer(); }
        juce::String getClassKey() const override { return "SliderLayer"; }
    };

    // Staying above the base gives the row its lock badge; the flags of SliderLayer are left
    // alone, so it has neither opacity slider nor source button.
    class LockedLayer : public PanelLayer
    {
    public:
        Layer* createInstance() override { return new LockedLayer(); }
        juce::String getClassKey() const override { return "LockedLayer"; }
        bool staysAboveBase() override { return true; }
    };

    // Its answer makes the panel build a CompositeModeLayerItem, which is 61 pixels tall instead
    // of 41.
    class ModeLayer : public PanelLayer
    {
    public:
        Layer* createInstance() override { return new ModeLayer(); }
        juce::String getClassKey() const override { return "ModeLayer"; }
        bool usesCompositeModeRow() override { return true; }
    };

    class CountingSubLayer : public SubLayer
    {
    public:
        Layer* createInstance() override { return new CountingSubLayer(); }
        juce::String getClassKey() const override { return "CountingSubLayer"; }
        // Only counts; the handling in SubLayer is not called.
        void subLayerChanged() override { ++changed; }
        int changed = 0;
    };

    // Tells which layer the panel made current.
    class LayerRecorder : public LayerChangedDelegate
    {
    public:
        // Keeps every call in order, so repeated notifications and a null layer show up as entries
        // of their own.
        void layerChanged(Layer* layer) override { told.add(layer); }
        juce::Array<Layer*> told;
    };

    // The overrides fall into two groups: requestStackRender replaces the product's work with a
    // counter, while the undo, controls and reset calls are recorded and then passed on to the
    // real frame.
    class LayersFrame : public TessarynAppComponent
    {
    public:
        // The profile has to be set before initialise and buildUserInterface run, hence in the
        // constructor.
        LayersFrame() { profile.usesLayersPanel = true; }

        // The effect pages are detached before the layers go, and the photo is released last
        // because the base layer was given it as its image. The null checks cover a frame that was
        // destroyed before its stack or photo existed.
        ~LayersFrame() override
        {
            effectGroups.detachEffectPages();
            if (layerStack != nullptr)
                layerStack->clearLayers(true, true);
            if (photo != nullptr)
                photo->release();
        }

        // Clearing hasPhoto makes the frame act as if no photo were open, while the picture itself
        // stays allocated for the base layer.
        SxImageRgbaBytes* getWorkingImage() override { return hasPhoto ? photo : nullptr; }
        // No pixels are computed, so a test sees how often a render was asked for but never a
        // result.
        void requestStackRender(bool showBusy, const SxRect* region) override
        {
            juce::ignoreUnused(showBusy, region);
            ++renders;
        }
        void pushUndoState() override
        {
            ++undoStates;
            TessarynAppComponent::pushUndoState();
        }
        void showLayerControls(Layer* layer) override
        {
            // Recorded before the call is passed on; null is noted as well, for example when
            // clearStack lets go of the shown layer.
            shownLayers.add(layer);
            TessarynAppComponent::showLayerControls(layer);
        }
        void resetForNewImage(bool fresh) override
        {
            resets.add(fresh);
            TessarynAppComponent::resetForNewImage(fresh);
        }

        // The base layer over a small photo; the effect panel is opened so
        // that the rows lie inside the window.
        void openTestPhoto()
        {
            // The frame holds this reference until its destructor releases it.
            photo = new SxImageRgbaBytes(64, 48);
            // The base becomes layer 0 of the stack. It gets no row, which is why stackOrder
            // starts at 1.
            auto* base = new StaticImageLayer();
            base->setImage(photo);
            base->layerCallback = this;
            layerStack->appendLayer(base);
            frameLayout.slideEffectPanelIn();
            frameLayersPanel.refreshLayersPanel(true);
        }

        // Puts the layers above the base, none selected, and lets the panel
        // read the stack as after a load.
        void stackLayers(const juce::Array<Layer*>& layers)
        {
            for (auto* layer : layers)
            {
                // Set before the panel reads the stack, so that whatever a row sets off already
                // reaches this frame.
                layer->layerCallback = this;
                layerStack->appendLayer(layer);
            }
            frameLayersPanel.refreshLayersPanel(true);
        }

        // Dereferences the panel pointer, so it may be called only after the user interface has
        // been built.
        LayerController& panel() const { return *frameLayersPanel.getPanel(); }
        LayerManager& stack() const { return *layerStack; }
        void refreshPanel() { frameLayersPanel.refreshLayersPanel(true); }
        // Lets a test tell whether the next action sets the flag, instead of finding it set by an
        // earlier one.
        void clearOverlaySuppression() noexcept { suppressOverlayOnce = false; }
        // Changes only the profile flag; nothing is rebuilt here.
        void showToolsInToolStrip(bool show) noexcept { profile.usesToolTabBar = show; }

        bool hasPhoto = true;
        // These only ever grow. Take a copy before the action and compare against that.
        int renders = 0, undoStates = 0;
        // Plain pointers in the order of the calls; they do not keep a layer alive, so compare
        // them but do not dereference them after the stack was cleared.
        juce::Array<Layer*> shownLayers;
        juce::Array<bool> resets;

    private:
        SxImageRgbaBytes* photo = nullptr;
    };

    // A desktop window gives the frame a native peer, which the mouse and isShowing depend on.
    class LayersWindow : public juce::DocumentWindow
    {
    public:
        explicit LayersWindow(LayersFrame& frame)
            : juce::DocumentWindow("Layers", juce::Colours::black, 0, true)
        {
            setUsingNativeTitleBar(true);
            // The window does not own the frame, which belongs to the fixture's unique_ptr. The
            // argument false keeps the window from following the content's size; setBounds decides
            // it.
            setContentNonOwned(&frame, false);
            setBounds(40, 40, 1200, 900);
            setVisible(true);
        }
        // Takes the frame out of the window while both still exist.
        ~LayersWindow() override { clearContentComponent(); }
        void closeButtonPressed() override {}
    };

    // A private home, the test kinds registered, the frame built and shown
    // over a photo.
    class LayersPanelTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The kinds are registered before the frame exists, so that it finds them from its
            // first use on.
            for (auto* prototype : prototypes)
                registerEffectLayerPrototype(prototype);
            registerSubLayerClass(&subLayerPrototype);
            frame = std::make_unique<LayersFrame>();
            frame->setSize(1200, 900);
            frame->initialise();
            frame->buildUserInterface();
            window = std::make_unique<LayersWindow>(*frame);
            mouse = std::make_unique<TestPeerMouse>(*window);
            frame->openTestPhoto();
            // The effect panel slides in, so the tests may start only when the panel is showing,
            // has a usable height and its right edge has arrived inside the frame. Clicks sent
            // earlier could miss.
            ASSERT_TRUE(runUntil([this] {
                return panel().isShowing() && panel().getHeight() > 100
                       && window->getLocalArea(&panel(), panel().getLocalBounds()).getRight() <= frame->getWidth();
            }));
        }

        void TearDown() override
        {
            // Open alerts are dismissed first, so that no modal window outlives the frame.
            for (auto* alert : openAlerts())
                alert->exitModalState(0);
            // The mouse refers to the window and the window shows the frame, so they go in this
            // order. Messages still queued are then run before the prototypes are unregistered.
            mouse.reset();
            window.reset();
            frame.reset();
            testloop::runPostedMessages();
            // The prototypes are members of the fixture; without this the registry would keep
            // pointers to destroyed objects for the next test.
            for (auto* prototype : prototypes)
                unregisterLayerPrototype(prototype);
            unregisterLayerPrototype(&subLayerPrototype);
        }

        LayerController& panel() { return frame->panel(); }
        LayerManager& stack() { return frame->stack(); }

        // Empties the stack above the base as a reload would: the effect
        // column lets go of the shown layer first.
        void clearStack()
        {
            frame->showLayerControls(nullptr);
            stack().clearLayers(false, true);
            frame->refreshPanel();
        }

        // Stacks n plain layers named "L1" (bottom) to "Ln".
        juce::Array<Layer*> stackPlainLayers(int count)
        {
            // The returned pointers follow the stack: index 0 is "L1", which is also row 0. They
            // are for looking at only and must not be deleted by the test.
            juce::Array<Layer*> made;
            for (int i = 1; i <= count; ++i)
            {
                auto* layer = new PanelLayer();
                layer->layerName = "L" + juce::String(i);
                made.add(layer);
            }
            frame->stackLayers(made);
            return made;
        }

        // The layers above the base, bottom first.
        juce::Array<Layer*> stackOrder()
        {
            juce::Array<Layer*> order;
            for (int i = 1; i < stack().getNumLayers(); ++i)
                order.add(stack().getLayer(i));
            return order;
        }

        // In row index order, thus bottom first as well, so that the result can be compared
        // directly with stackOrder.
        juce::Array<Layer*> rowOrder()
        {
            juce::Array<Layer*> order;
            for (auto* row : panel().getRows())
                order.add(row->getLayer());
            return order;
        }

        // Searches depth first: a child is tested before its own children, and the root itself is
        // never tested. Rows and sub-rows use the same component names, so start from the sub-row
        // to reach its box. Gives null when nothing matches.
        static juce::Component* findNamed(juce::Component& root, const juce::String& name)
        {
            for (auto* child : root.getChildren())
            {
                if (child->getName() == name)
                    return child;
                if (auto* found = findNamed(*child, name))
                    return found;
            }
            return nullptr;
        }

        // Returns a list of its own, so a caller may close alerts while looping over it.
        static juce::Array<juce::AlertWindow*> openAlerts()
        {
            juce::Array<juce::AlertWindow*> alerts;
            auto& desktop = juce::Desktop::getInstance();
            for (int i = 0; i < desktop.getNumComponents(); ++i)
                if (auto* alert = dynamic_cast<juce::AlertWindow*>(desktop.getComponent(i)))
                    alerts.add(alert);
            return alerts;
        }

        // Clicks the button of the open alert with that title, as a user would.
        static bool answerAlert(const juce::String& title, const juce::String& buttonText)
        {
            // Looks the alert up afresh each time instead of keeping a pointer, since an answered
            // alert may be deleted at any turn of the loop.
            auto find = [&title]() -> juce::AlertWindow* {
                for (auto* alert : openAlerts())
                    if (alert->getName() == title && alert->isVisible())
                        return alert;
                return nullptr;
            };
            if (! runUntil([&] { return find() != nullptr; }))
                return false;
            for (auto* child : find()->getChildren())
                if (auto* button = dynamic_cast<juce::Button*>(child); button != nullptr && button->getButtonText() == buttonText)
                {
                    // triggerClick only posts the click, so the alert is still open here and the
                    // wait below carries it out.
                    button->triggerClick();
                    return runUntil([&] { return find() == nullptr; });
                }
            // No button has that text. The alert stays open, and the teardown closes it.
            return false;
        }

        // Waits for every row to stand still and show fully.
        bool waitForRowsToSettle()
        {
            // Both conditions are needed: a row can be in place and still be fading in. A panel
            // without rows counts as settled as soon as the animator rests.
            return runUntil([this] {
                if (panel().getAnimator().isAnimating())
                    return false;
                for (auto* row : panel().getRows())
                    if (row->getAlpha() < 1.0f)
                        return false;
                return true;
            });
        }

        // In the component's own coordinates, the form that the mouse takes together with the
        // component.
        juce::Point<float> centreOf(juce::Component& c) { return c.getLocalBounds().getCentre().toFloat(); }

        void clickVisibilityBox(LayerItem& row)
        {
            auto* box = findNamed(row, "layerVisibleCheckbox");
            // A failed ASSERT leaves only this helper; the calling test goes on with its next
            // line.
            ASSERT_NE(box, nullptr);
            mouse->click(*box, centreOf(*box));
        }

        void clickName(LayerItem& row)
        {
            auto* label = row.getNameArea()->getLabel();
            mouse->click(*label, centreOf(*label));
        }

        // A click on the row's background, between the dot and the name.
        void clickRow(LayerItem& row, bool ctrl = false)
        {
            // The key is held for this one click and let go afterwards, so that later clicks are
            // plain again.
            mouse->heldKeys = ctrl ? juce::ModifierKeys(juce::ModifierKeys::ctrlModifier) : juce::ModifierKeys();
            // The name area of a plain row starts at x 80 and ends at y 32, so a point at (35, 36)
            // is clear of it and still inside the 41 pixel height.
            mouse->click(row, { 35.0f, 36.0f });
            mouse->heldKeys = {};
        }

        // Declared before the frame, so that the prototypes are destroyed after it.
        PanelLayer plainPrototype;
        SliderLayer sliderPrototype;
        LockedLayer lockedPrototype;
        ModeLayer modePrototype;
        CountingSubLayer subLayerPrototype;
        // Leaves out the sub-layer prototype, which is registered through a function of its own.
        juce::Array<Layer*> prototypes { &plainPrototype, &sliderPrototype, &lockedPrototype, &modePrototype };

        // Comes before the frame, so the private home is in place when the frame is built and
        // outlasts it.
        TemporaryHome home;
        std::unique_ptr<LayersFrame> frame;
        std::unique_ptr<LayersWindow> window;
        std::unique_ptr<TestPeerMouse> mouse;
    };
}
