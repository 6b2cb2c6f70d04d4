#pragma once

#include "core/SxGeometry.h"
#include "core/SxImageRgbaBytes.h"
#include "layers/AddonCallback.h"
#include "tools/addons/StrokeRenderMode.h"

#include <mutex>
#include <utility>
#include <vector>

// The base of the add-ons whose brush tools record strokes as geometry: the
// finished strokes, the stroke in progress with the points added since the
// last take, and the working-size copy kept while a full-size render has the
// strokes scaled up. The tools add points on the message thread while the
// owner's render reads them on another, so every list is guarded by one lock
// and readers get copies taken under it.
template <typename Stroke>
class StrokeListAddon : public AddonCallback
{
public:
    using StrokeList = std::vector<Stroke>;

    explicit StrokeListAddon(Layer& owner) : AddonCallback(owner) {}

    // Scales the strokes from the preview's size to the full size, keeping the
    // working-size ones; null images do nothing.
    void scaleToFullSize(SxImageRgbaBytes* preview, SxImageRgbaBytes* fullSize) override
    {
        if (preview == nullptr || fullSize == nullptr)
            return;
        const std::lock_guard<std::mutex> guard(strokeLock);
        backupStrokes = strokes;
        backupHeld = true;
        const SxPoint from((float) preview->width, (float) preview->height, 1.0f);
        const SxPoint to((float) fullSize->width, (float) fullSize->height, 1.0f);
        for (auto& stroke : strokes)
            stroke.rescale(to, from);
    }

    // Gives back the working-size strokes. Without a full-size render before
    // it there is nothing to give back: the strokes as they are are the
    // working-size ones.
    void scaleToPreviewSize(SxImageRgbaBytes*, SxImageRgbaBytes*) override
    {
        const std::lock_guard<std::mutex> guard(strokeLock);
        if (! backupHeld)
            return;
        strokes = std::move(backupStrokes);
        backupStrokes.clear();
        backupHeld = false;
    }

    // The points added since the last call, moved out.
    virtual SxPointList takePendingPoints()
    {
        const std::lock_guard<std::mutex> guard(strokeLock);
        SxPointList taken = std::move(pendingPoints);
        pendingPoints.clear();
        return taken;
    }

    // Copies taken under the lock.
    StrokeList getStrokes() const
    {
        const std::lock_guard<std::mutex> guard(strokeLock);
        return strokes;
    }

    Stroke getCurrentStroke() const
    {
        const std::lock_guard<std::mutex> guard(strokeLock);
        return currentStroke;
    }

    SxPointList getPendingPoints() const
    {
        const std::lock_guard<std::mutex> guard(strokeLock);
        return pendingPoints;
    }

    void setStrokes(StrokeList newStrokes)
    {
        const std::lock_guard<std::mutex> guard(strokeLock);
        strokes = std::move(newStrokes);
    }

    bool isStrokeInProgress() const
    {
        const std::lock_guard<std::mutex> guard(strokeLock);
        return strokeInProgress;
    }

    // Toggles the base value and inverts the finished strokes' styles.
    virtual void invertStrokes() = 0;

protected:
    // Adds a point to the stroke in progress (and to the pending points) after
    // style has set the stroke's own fields, all under the lock.
    template <typename Style>
    void addStrokePoint(const SxPoint& point, Style&& style)
    {
        const std::lock_guard<std::mutex> guard(strokeLock);
        strokeInProgress = true;
        style(currentStroke);
        currentStroke.points.push_back(point);
        pendingPoints.push_back(point);
    }

    // Ends the stroke in progress: finish turns the stroke in progress into
    // the finished one (and leaves the one in progress empty), under the lock.
    template <typename Finish>
    void finishStroke(Finish&& finish)
    {
        const std::lock_guard<std::mutex> guard(strokeLock);
        strokeInProgress = false;
        pendingPoints.clear();
        strokes.push_back(finish(currentStroke));
    }

    // Every finished stroke of erasingStyle takes paintingStyle, every other
    // erasingStyle.
    void invertStrokeStyles(int erasingStyle, int paintingStyle)
    {
        const std::lock_guard<std::mutex> guard(strokeLock);
        for (auto& stroke : strokes)
            stroke.strokeStyle = stroke.strokeStyle == erasingStyle ? paintingStyle : erasingStyle;
    }

    void deleteFinishedStrokes()
    {
        const std::lock_guard<std::mutex> guard(strokeLock);
        strokes.clear();
    }

    // The mask buttons of the tools' option panels, by name (suffix 1 or 2):
    // Fill and Clear make the base value 1 or 0 and delete the finished
    // strokes, Invert calls invertStrokes. False for another name.
    bool pressMaskButton(const juce::String& name, int& filled)
    {
        if (name == "invertButton1" || name == "invertButton2")
        {
            invertStrokes();
            return true;
        }
        const bool fill = name == "fillButton1" || name == "fillButton2";
        if (! fill && name != "clearButton1" && name != "clearButton2")
            return false;
        filled = fill ? 1 : 0;
        deleteFinishedStrokes();
        return true;
    }

    // The strokes a mode draws (see StrokeRenderMode), copied under the lock;
    // the pending and current modes also empty the pending points. Another
    // mode draws none.
    StrokeList collectStrokes(StrokeRenderMode mode)
    {
        const std::lock_guard<std::mutex> guard(strokeLock);
        StrokeList drawn;
        if (mode == StrokeRenderMode::finishedStrokes || mode == StrokeRenderMode::finishedThenCurrent)
            drawn = strokes;
        if (mode == StrokeRenderMode::pendingPoints && strokeInProgress)
        {
            Stroke pending(currentStroke);
            pending.points = pendingPoints;
            drawn.push_back(std::move(pending));
        }
        if ((mode == StrokeRenderMode::currentStroke || mode == StrokeRenderMode::finishedThenCurrent) && strokeInProgress)
            drawn.push_back(currentStroke);
        if (mode == StrokeRenderMode::pendingPoints || mode == StrokeRenderMode::currentStroke)
            pendingPoints.clear();
        return drawn;
    }

private:
    mutable std::mutex strokeLock;   // guards the lists and the in-progress flag
    StrokeList strokes;
    Stroke currentStroke;
    StrokeList backupStrokes;
    SxPointList pendingPoints;
    bool strokeInProgress = false;
    bool backupHeld = false;
};
