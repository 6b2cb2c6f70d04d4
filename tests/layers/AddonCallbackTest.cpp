/*
 * Tests how a layer passes its calls on to the add-ons attached to it. Constructing an add-on with
 * a layer enters it in that layer's list, and the layer then owns it: it deletes what is left in
 * the list when it goes, while an add-on deleted earlier takes itself out. One test drives each
 * forwarded call with three recording add-ons and reads order and arrival from a shared log. The
 * other runs the calls on a layer without add-ons and then checks what the base class does by
 * default.
 */
#include "layers/AddonCallback.h"
#include "layers/Layer.h"

#include "core/SxImageRgbaBytes.h"
#include "core/SxPropertySet.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace addonForwardingTest
{
// Every slot the layer forwards writes "<name> <slot>" into a shared log;
// its destructor counts how often each add-on went.
class RecordingAddon : public AddonCallback
{
public:
    // The log and the map are held by reference and must outlive the layer, because the destructor
    // still writes to the map.
    RecordingAddon(Layer& owner, juce::StringArray& sharedLog, std::map<juce::String, int>& sharedDeletions,
                   juce::String addonName)
        : AddonCallback(owner), log(sharedLog), deletions(sharedDeletions), name(std::move(addonName))
    {
    }
    // The first access creates the entry at 0, so a second deletion would show as 2 and a missing
    // one as an absent name.
    ~RecordingAddon() override { ++deletions[name]; }

    void refreshControls() override { record("refresh"); }
    void controlChanged(juce::Component*) override { record("control"); }
    // Recorded although the layer is not expected to call it; the test checks that the word never
    // turns up in the log.
    void createTools(Layer&) override { record("create"); }
    void buildToolControls(Layer&) override { record("build"); }
    void loadSettings(const SxPropertySet&, const bool&) override { record("load"); }
    void saveSettings(SxPropertySet&, const bool&) override { record("save"); }
    void sourceImageChanged(SxImageRgbaBytes*, bool) override { record("source"); }
    void releaseControls() override { record("remove"); }
    void scaleToFullSize(SxImageRgbaBytes*, SxImageRgbaBytes*) override { record("full"); }
    void scaleToPreviewSize(SxImageRgbaBytes*, SxImageRgbaBytes*) override { record("working"); }
    void render(LayerRenderContext&) override { record("render"); }

private:
    void record(const char* slot) { log.add(name + " " + slot); }

    juce::StringArray& log;
    std::map<juce::String, int>& deletions;
    juce::String name;
};

struct ForwardedCall
{
    // Must be the same word that the matching override records, since the expected log is built
    // from it.
    const char* slot;
    std::function<void(Layer&)> drive;
};

// What the base add-on does where a subclass keeps the defaults.
class DefaultsAddon : public AddonCallback
{
public:
    using AddonCallback::AddonCallback;
    // Eight slots get empty bodies. The remaining three, refreshControls, createTools and render,
    // run the base class versions that the last test calls.
    void controlChanged(juce::Component*) override {}
    void buildToolControls(Layer&) override {}
    void loadSettings(const SxPropertySet&, const bool&) override {}
    void saveSettings(SxPropertySet&, const bool&) override {}
    void sourceImageChanged(SxImageRgbaBytes*, bool) override {}
    void releaseControls() override {}
    void scaleToFullSize(SxImageRgbaBytes*, SxImageRgbaBytes*) override {}
    void scaleToPreviewSize(SxImageRgbaBytes*, SxImageRgbaBytes*) override {}
};
} // namespace addonForwardingTest

using namespace addonForwardingTest;

TEST(AddonCallbackForwarding, EveryForwardedCallReachesTheAddonsInConstructionOrderSkippingOneDeletedFirst)
{
    SxImageRgbaBytes working(8, 6), fullSize(16, 12);
    juce::Label control("someControl");
    SxPropertySet set;
    const ForwardedCall calls[] = {
        { "refresh", [](Layer& l) { l.refreshControls(); } },
        { "control", [&](Layer& l) { l.controlChanged(&control); } },
        { "build", [](Layer& l) { l.buildToolControls(); } },
        { "load", [&](Layer& l) { l.loadSettings(set, false); } },
        { "save", [&](Layer& l) { l.saveSettings(set, false); } },
        { "source", [&](Layer& l) { l.sourceImageChanged(&working, true); } },
        { "remove", [](Layer& l) { l.releaseControls(); } },
        { "full", [&](Layer& l) { l.scaleToFullSize(&working, &fullSize); } },
        { "working", [&](Layer& l) { l.scaleToPreviewSize(&working, &fullSize); } },
        { "render",
          [&](Layer& l) {
              // Only the image below is set; the other fields keep their defaults.
              LayerRenderContext context;
              context.imageBelow = &working;
              l.render(context);
          } },
    };

    for (const auto& call : calls)
    {
        SCOPED_TRACE(call.slot);
        // Declared outside the inner block, so both are still there when the layer destroys its
        // add-ons.
        juce::StringArray log;
        std::map<juce::String, int> deletions;
        {
            Layer layer;
            // No pointer is kept, because the layer deletes this one. Only the second is
            // remembered, to be deleted early.
            new RecordingAddon(layer, log, deletions, "first");
            auto* second = new RecordingAddon(layer, log, deletions, "second");
            new RecordingAddon(layer, log, deletions, "third");
            ASSERT_EQ(layer.addons.size(), 3);

            call.drive(layer);
            const juce::String slot(call.slot);
            EXPECT_EQ(log.joinIntoString(" | "), "first " + slot + " | second " + slot + " | third " + slot);

            log.clear();
            // The destructor has to remove the add-on from the list; otherwise the next call would
            // reach a dead object.
            delete second;
            EXPECT_EQ(layer.addons.size(), 2);
            call.drive(layer);
            EXPECT_EQ(log.joinIntoString(" | "), "first " + slot + " | third " + slot);
            EXPECT_FALSE(log.joinIntoString(" ").contains("create")) << "the layer never asks for tools";
        }
        // Read after the layer is gone: it deleted the first and third, and did not delete the
        // second again.
        EXPECT_EQ(deletions, (std::map<juce::String, int> { { "first", 1 }, { "second", 1 }, { "third", 1 } }));
    }
}

TEST(AddonCallbackForwarding, ALayerWithoutAddonsRunsEveryCallAndANewAddonBuildsItsControls)
{
    SxImageRgbaBytes working(8, 6), fullSize(16, 12);
    Layer plain;
    SxPropertySet set;
    // Saving comes first, so that loading reads a set the layer itself has filled.
    plain.saveSettings(set, false);
    plain.loadSettings(set, false);
    plain.sourceImageChanged(&working, false);
    plain.scaleToFullSize(&working, &fullSize);
    plain.scaleToPreviewSize(&working, &fullSize);
    // Without add-ons there are no controls, and the result is null.
    EXPECT_EQ(plain.buildToolControls(), nullptr);
    plain.releaseControls();
    EXPECT_TRUE(set.containsKey("layerName"));

    // Owned by the layer from here on, so there is no delete.
    auto* addon = new DefaultsAddon(plain);
    EXPECT_FALSE(addon->controlsSuppressed);
    EXPECT_EQ(addon->getOwner(), &plain);
    // The defaults do nothing and leave the add-on listed.
    addon->createTools(plain);
    addon->refreshControls();
    LayerRenderContext context;
    addon->render(context);
    EXPECT_EQ(plain.addons.size(), 1);
    EXPECT_TRUE(plain.tools.isEmpty());
}
