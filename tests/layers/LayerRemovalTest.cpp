/*
 * Checks what a layer does when it is told that it is about to leave: its addons release their
 * controls once, and the current tool is cleared only if it belongs to the layer. Both cases run
 * the same steps with a fresh layer and a recording callback, whose request list shows whether the
 * layer asked for a null tool.
 */
#include "LayerTestSupport.h"

#include "layers/AddonCallback.h"

#include <gtest/gtest.h>

namespace
{
    // Counts how often it is told to let go of its controls.
    class ReleasingAddon : public AddonCallback
    {
    public:
        explicit ReleasingAddon(Layer& owner) : AddonCallback(owner) {}
        void controlChanged(juce::Component*) override {}
        void buildToolControls(Layer&) override {}
        void loadSettings(const SxPropertySet&, const bool&) override {}
        void saveSettings(SxPropertySet&, const bool&) override {}
        void sourceImageChanged(SxImageRgbaBytes*, bool) override {}
        void releaseControls() override { ++releases; }
        void scaleToFullSize(SxImageRgbaBytes*, SxImageRgbaBytes*) override {}
        void scaleToPreviewSize(SxImageRgbaBytes*, SxImageRgbaBytes*) override {}
        int releases = 0;
    };
}

TEST(LayerRemoval, ALeavingLayerLetsGoOfItsAddonsAndOnlyOfItsOwnCurrentTool)
{
    struct Case
    {
        const char* name;
        bool layersToolIsCurrent;
        size_t toolRequests;
    };
    for (const Case c : { Case { "its own tool current", true, 1u }, Case { "another tool current", false, 0u } })
    {
        SCOPED_TRACE(c.name);
        LayerTestFrame frame;
        RecordingLayerCallback callback;
        Layer layer;
        layer.layerCallback = &callback;
        // The base constructor attaches the addon to the layer, which then owns it, so nothing
        // here deletes it.
        auto* addon = new ReleasingAddon(layer);
        auto* tool = new CountingTool();
        layer.addTool(tool, true);
        CountingTool other;
        callback.setCurrentTool(c.layersToolIsCurrent ? static_cast<SxTool*>(tool) : &other);
        // Setting up the current tool was itself recorded, so the list is emptied to count just
        // the requests made by the removal.
        callback.toolRequests.clear();

        layer.aboutToBeRemoved();
        EXPECT_EQ(addon->releases, 1);
        ASSERT_EQ(callback.toolRequests.size(), c.toolRequests);
        if (c.toolRequests > 0)
        {
            EXPECT_EQ(callback.toolRequests[0], nullptr);
        }
        // The tools stay the layer's.
        EXPECT_EQ(layer.tools.size(), 1);
        // In the second case the callback still points at the local tool, which is destroyed
        // before the layer and the callback. Clearing it here keeps a later tool change from
        // reaching a dead object.
        callback.setCurrentTool(nullptr);
    }
}
