#pragma once

// Fixtures shared by the layer-stack tests: layer subclasses that count their
// renders, a base image layer, recording frame callbacks and a recording frame.

#include "layers/Layer.h"
#include "layers/LayerCallback.h"
#include "layers/LayerManager.h"
#include "layers/LayerManagerCallback.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxPropertySet.h"
#include "tests/support/TestFrame.h"
#include "ui/kit/SxTool.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The base image layer as the frame's base layer behaves: shows an image it
// does not own, clears a coverage mask over the render region and answers
// the image itself.
class TestBaseLayer : public Layer
{
public:
    explicit TestBaseLayer(SxImageRgbaBytes* imageToShow = nullptr) : image(imageToShow) {}

    Layer* createInstance() override { return new TestBaseLayer(); }
    juce::String getClassKey() const override { return "TestBaseLayer"; }
    SxImageRgbaBytes* renderIfNeeded(LayerRenderContext& context) override;

    SxImageRgbaBytes* image = nullptr;
    std::unique_ptr<SxImageAlphaByte> mask;
    int renderCount = 0;
};

// An effect layer that counts its renders, remembers the image it was given
// and stores one setting of its own ("strength").
class TestEffectLayer : public Layer
{
public:
    Layer* createInstance() override { return new TestEffectLayer(); }
    juce::String getClassKey() const override { return "TestEffect"; }
    juce::String getEffectName() override { return "Test Effect"; }

    void render(LayerRenderContext& context) override;
    void saveSettings(SxPropertySet& set, const bool& childSetForm) override;
    void loadSettings(const SxPropertySet& set, const bool& childSetForm) override;

    int renderCount = 0;
    int loadCount = 0;
    SxImageRgbaBytes* lastImageBelow = nullptr;
    float strength = 0.5f;
    std::function<void(TestEffectLayer&)> onRendered;

    // Addresses of deleted layers are reused, so tests tell instances apart by serial.
    static int instancesAlive;
    static int lastSerial;
    const int serial = ++lastSerial;
    TestEffectLayer() { ++instancesAlive; }
    ~TestEffectLayer() override { --instancesAlive; }
};

// A second layer class, for stacks of mixed classes and for sub-layers.
class OtherTestLayer : public TestEffectLayer
{
public:
    Layer* createInstance() override { return new OtherTestLayer(); }
    juce::String getClassKey() const override { return "OtherTestLayer"; }
};

// Records what the stack asks of its owner.
class RecordingManagerCallback : public LayerManagerCallback
{
public:
    void requestStackRender(bool showBusy, const SxRect* region) override;
    void stackChanged(bool showBusy, const SxRect* region) override;
    float getRenderScale() override { return scale; }
    void selectionChanged() override { ++selectionChanges; }

    float scale = 1.0f;
    int renderRequests = 0;
    bool lastShowBusy = false;
    bool lastHadRegion = false;
    SxRect lastRegion;
    int selectionChanges = 0;
};

// Records what layers ask of the frame.
class RecordingLayerCallback : public LayerCallback
{
public:
    SxImageRgbaBytes* getWorkingImage() override { return workingImage; }
    void pushUndoState() override { ++undoSnapshots; }
    void setCurrentTool(SxTool* tool) override;

    SxImageRgbaBytes* workingImage = nullptr;
    SxTool* current = nullptr;
    int undoSnapshots = 0;
    std::vector<SxTool*> toolRequests;
};

// A tool that tells when it is deleted.
class CountingTool : public SxTool
{
public:
    explicit CountingTool(int* deletions = nullptr) : deletionCounter(deletions) {}
    ~CountingTool() override
    {
        if (deletionCounter != nullptr)
            ++*deletionCounter;
    }

private:
    int* deletionCounter;
};

// The test frame with the region renders recorded and the layer limit settable.
class LayerTestFrame : public TestFrame
{
public:
    void renderRegion(const SxRect& rect, bool quick) override;
    void setLayerLimit(int limit) noexcept { profile.maxLayerCount = limit; }

    std::vector<SxRect> renderedRegions;
    std::vector<bool> renderedQuickFlags;
};

// Registers the test layer classes as prototypes for one test and removes them
// again afterwards.
class ScopedTestPrototypes
{
public:
    ScopedTestPrototypes();
    ~ScopedTestPrototypes();

    TestEffectLayer effect;
    OtherTestLayer other;
};

// Every key of a set, in the set's order.
std::vector<std::string> keysOf(juce::PropertySet& set);

// A solid image of the given size.
std::unique_ptr<SxImageRgbaBytes> makeImage(int width, int height, uint32_t fill = 0xff336699u);
