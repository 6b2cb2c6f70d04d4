#pragma once

#include "Layer.h"

#include <juce_core/juce_core.h>

class SxImageRgbaBytes;

// A layer whose render can be cut into a top and a bottom band of rows that
// overlap by a few rows, so that both halves render at once on two threads
// (renderInTwoHalves). The band operations run on the workers: they must
// touch no state shared between the halves.
class SplitHalfLayer : public Layer
{
public:
    // Renders the top band into work (pasted back afterwards); view shows the
    // same rows of bandTarget() itself, without owning them.
    virtual void renderTopBand(LayerRenderContext& context, SxImageRgbaBytes* work, SxImageRgbaBytes* view) = 0;
    // The same for the bottom band.
    virtual void renderBottomBand(LayerRenderContext& context, SxImageRgbaBytes* work, SxImageRgbaBytes* view) = 0;
    // Overlap of the bands in pixels at scale 1.
    virtual float bandOverlap() = 0;
    // The image the bands are cut from and pasted into (the layer's output).
    virtual SxImageRgbaBytes* bandTarget() = 0;
    // Called once before the cut.
    virtual void prepareBands(LayerRenderContext& context) = 0;

    // Copies the context's image below into bandTarget().
    void copyImageBelowIntoBandTarget(const LayerRenderContext& context);
};

// Runs one band operation of a layer on its own thread.
class TopHalfThread : public juce::Thread
{
public:
    TopHalfThread(SplitHalfLayer* layer, SxImageRgbaBytes* work, SxImageRgbaBytes* view, LayerRenderContext* context);
    void run() override;

    SplitHalfLayer* layer;
    SxImageRgbaBytes* work;
    SxImageRgbaBytes* view;
    LayerRenderContext* context;
};

class BottomHalfThread : public juce::Thread
{
public:
    BottomHalfThread(SplitHalfLayer* layer, SxImageRgbaBytes* work, SxImageRgbaBytes* view,
                     LayerRenderContext* context);
    void run() override;

    SplitHalfLayer* layer;
    SxImageRgbaBytes* work;
    SxImageRgbaBytes* view;
    LayerRenderContext* context;
};

// The base render (add-ons, output prepared), prepareBands, then both bands
// rendered at once and pasted back: rows 0 .. H/2 - 1 from the top band, the
// rest from the bottom band. The overlap is held to what the image can give
// (at most H/2 rows), and an image under two rows renders as one band on the
// calling thread. False when there was nothing to render into or the band
// images could not be made (the target is then left as it was).
bool renderInTwoHalves(SplitHalfLayer* layer, LayerRenderContext& context);
