#pragma once

// The frame for the benchmarks of tools and drags: a canvas of its own, a
// photo open and its region renders timed. Header only: every benchmark .cpp
// is its own program.

#include "app/GenericAppComponent.h"
#include "app/GenericAppDocument.h"
#include "app/StaticImageLayer.h"
#include "bench/support/BenchFramework.h"
#include "bench/support/BenchRasters.h"
#include "bench/support/CountingGpuOperations.h"
#include "core/SxImageRgbaBytes.h"
#include "layers/LayerManager.h"
#include "layers/effect/TessarynEffect.h"

#include <memory>

namespace bench
{
    template <typename Document = GenericAppDocument>
    class TimedFrame : public GenericAppComponent
    {
    public:
        TimedFrame(int canvasWidth, int canvasHeight)
        {
            profile.productName = "Tessaryn Art";
            getCanvas().canvas = &document;
            addAndMakeVisible(document);
            document.setBounds(0, 0, canvasWidth, canvasHeight);
        }
        ~TimedFrame() override
        {
            setCurrentTool(nullptr);
            if (effect != nullptr)
                effect->sourceImageChanged(nullptr, true);
            layerStack.reset();
            getCanvas().canvas = nullptr;
        }

        // Undo snapshots are not part of these figures.
        void pushUndoState() override {}

        void renderRegion(const SxRect& rect, bool quick) override
        {
            const auto start = Clock::now();
            GenericAppComponent::renderRegion(rect, quick);
            regionSeconds += secondsSince(start);
            ++regionRenders;
            lastRegion = rect;
        }

        // A pattern photo as the working image (the frame owns it) at the
        // base of a new stack, as initialise makes it without the rest of the
        // start-up.
        SxImageRgbaBytes* openPhoto(int width, int height)
        {
            auto* photo = makePatternPhoto(width, height);
            photoWorkflow.workingImage.reset(photo);
            layerStack = std::make_unique<LayerManager>();
            layerStack->setCallback(this);
            auto* base = new StaticImageLayer();
            base->setImage(photo);
            layerStack->appendLayer(base);
            return photo;
        }

        // The photo with the product effect above it, every GPU operation
        // counted, rendered once as a preview and shown at the zoom. False
        // when that render did not run (no GPU context).
        bool openPhotoWithEffect(int width, int height, float zoom)
        {
            auto* photo = openPhoto(width, height);
            gpu = std::make_unique<CountingGpuOperations>();
            effect = new TessarynEffect();
            effect->renderOperations = gpu.get();
            effect->layerCallback = this;
            layerStack->appendLayer(effect);
            effect->sourceImageChanged(photo, true);
            effect->setDirty(true);

            renderPreview();
            document.setZoomAndOffsets(zoom, 0.0f, 0.0f);
            return effect->lastRenderSucceeded && document.getShownImage() != nullptr;
        }

        // Where a point of the image is shown on the canvas.
        juce::Point<float> viewPointOf(const SxPoint& imagePoint)
        {
            const SxPoint v = document.imageToViewPoint(imagePoint);
            return { v.x, v.y };
        }

        Document document;
        // Made with the effect: making them picks the process's render road.
        std::unique_ptr<CountingGpuOperations> gpu;
        TessarynEffect* effect = nullptr;   // owned by the stack
        double regionSeconds = 0.0;
        int regionRenders = 0;
        SxRect lastRegion;
    };

    // The framework started, a private home (a folder of that name in the
    // temporary folder) and a new frame.
    template <typename Frame>
    std::unique_ptr<Frame> startFrame(const char* homeName)
    {
        ensureFramework();
        usePrivateHome(homeName);
        return std::make_unique<Frame>();
    }
}
