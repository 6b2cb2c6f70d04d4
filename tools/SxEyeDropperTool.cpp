/*
 * Follows the pointer over the canvas, paints a swatch of the colour beneath it and reports a
 * release to the callback. Moves store lastPointer and repaint around it; paintOver turns that
 * position into an image point and asks the callback for the packed colour. The default answer is
 * read from the working image of the tool's frame, while the test for being over the image uses
 * the image the canvas shows.
 */
#include "tools/SxEyeDropperTool.h"

#include "core/SxImageRgbaBytes.h"
#include "layers/LayerCallback.h"
#include "ui/kit/SxInterfaceArt.h"

#include <algorithm>
#include <cmath>

namespace
{
    // The working image of the tool's frame; the registered one's without a tool.
    SxImageRgbaBytes* eyeDropperWorkingImage(SxEyeDropperTool* tool)
    {
        auto& frame = tool != nullptr ? tool->getCanvasFrame() : RegisteredCanvasToolFrame::get();
        auto* frameCallback = frame.getFrameLayerCallback();
        return frameCallback != nullptr ? frameCallback->getWorkingImage() : nullptr;
    }

    // A point that is not a number samples the first pixel.
    int eyeDropperClampedIndex(float value, int size)
    {
        if (! std::isfinite(value))
            return 0;
        // Clamping before the cast keeps a huge value from overflowing int. With size 100, -3
        // gives 0, 42.9 gives 42 and 250 gives 99. The size must be at least 1.
        return (int) std::clamp(value, 0.0f, (float) (size - 1));
    }

    // The lowest byte is alpha, followed by red, green and blue: 0x804020ff is opaque with red
    // 0x20, green 0x40 and blue 0x80.
    juce::Colour eyeDropperColourOf(uint32_t packed)
    {
        const auto byte = [packed](int i) { return (juce::uint8) ((packed >> (8 * i)) & 0xffu); };
        return juce::Colour(byte(1), byte(2), byte(3), byte(0));
    }
}

//==============================================================================
void SxEyeDropperToolCallback::paintOverlay(SxEyeDropperTool*, juce::Graphics&, SxToolCanvas&) {}

uint32_t SxEyeDropperToolCallback::colourAt(SxEyeDropperTool* tool, const SxPoint& imagePoint)
{
    auto* image = eyeDropperWorkingImage(tool);
    if (image == nullptr || ! image->isValid())
        return 0;
    return image->getPixel(eyeDropperClampedIndex(imagePoint.x, image->width),
                           eyeDropperClampedIndex(imagePoint.y, image->height));
}

//==============================================================================
SxEyeDropperTool::SxEyeDropperTool(const juce::String& componentName, const juce::Image& normal,
                                   const juce::Image& over, const juce::Image& down, SxEyeDropperToolCallback* owner,
                                   CanvasToolFrame& frame)
    : SxTool(componentName, normal, over, down), callback(owner), canvasFrame(frame)
{
}

SxEyeDropperTool::~SxEyeDropperTool() = default;

const juce::Image& SxEyeDropperTool::getCursorImage()
{
    static const juce::Image picture = sxGetInterfaceArt("eyedropper_cursor");
    return picture;
}

juce::Point<int> SxEyeDropperTool::getCursorHotSpot()
{
    // A picture 32 pixels high gives 32 * 0.5 - 1 = 15.
    return { 1, (int) ((float) getCursorImage().getHeight() * 0.5f - 1.0f) };
}

juce::Point<int> SxEyeDropperTool::swatchPosition(juce::Point<int> pointer, int canvasWidth) noexcept
{
    // On a canvas 800 wide, a pointer at (100, 100) gives (110, 70). At (790, 10) both limits act:
    // min(800, 764) and max(-20, 4) give (764, 4).
    return { std::min(pointer.x + swatchOffsetX, canvasWidth - swatchRightMargin),
             std::max(pointer.y - swatchOffsetY, swatchTopMargin) };
}

juce::Point<int> SxEyeDropperTool::canvasPosition(const juce::MouseEvent& event) const
{
    auto* canvas = getDocument();
    return canvas != nullptr ? event.getEventRelativeTo(canvas).getPosition() : event.getPosition();
}

SxPoint SxEyeDropperTool::toImagePoint(juce::Point<int> viewPosition) const
{
    const SxPoint view((float) viewPosition.x, (float) viewPosition.y, 1.0f);
    auto* canvas = getDocument();
    SxPoint p = canvas != nullptr ? canvas->viewToImagePoint(view) : view;
    p.weight = 1.0f;
    return p;
}

//==============================================================================
void SxEyeDropperTool::setActive(bool shouldBeActive)
{
    SxTool::setActive(shouldBeActive);
    auto* canvas = getDocument();
    if (! shouldBeActive || canvas == nullptr)
        return;
    const auto& picture = getCursorImage();
    // Tested before the hot spot is used, which would be -1 vertically for a picture of no height.
    if (! picture.isValid())
        return;
    const auto hotSpot = getCursorHotSpot();
    canvas->setMouseCursor(juce::MouseCursor(picture, hotSpot.x, hotSpot.y, 0.5f));
}

void SxEyeDropperTool::documentMouseMove(const juce::MouseEvent& event)
{
    const auto position = canvasPosition(event);
    if (auto* canvas = getDocument())
    {
        const int reach = moveRepaintReach;
        // The old box erases the swatch where it was and the new one draws it. The swatch square
        // reaches from 10 to 40 pixels right of the pointer, which is what the reach has to span.
        const juce::Rectangle<int> before(lastPointer.x - reach, lastPointer.y - reach, 2 * reach, 2 * reach);
        const juce::Rectangle<int> after(position.x - reach, position.y - reach, 2 * reach, 2 * reach);
        canvas->repaint(before.getUnion(after));
    }
    lastPointer = position;
}

void SxEyeDropperTool::documentMouseDown(const juce::MouseEvent&) {}
// As drags are ignored, lastPointer and the swatch stand still while a button is held; the release
// therefore takes its position from its own event.
void SxEyeDropperTool::documentMouseDrag(const juce::MouseEvent&) {}

void SxEyeDropperTool::documentMouseUp(const juce::MouseEvent& event)
{
    if (callback == nullptr)
        return;
    const auto position = canvasPosition(event);
    // Bit 1 of the raw flags is JUCE's shiftModifier.
    const bool shiftHeld = (event.mods.getRawFlags() & 1) != 0;
    callback->colourPicked(this, toImagePoint(position), shiftHeld);
}

void SxEyeDropperTool::paintOver(juce::Graphics& g, const SxRect&)
{
    auto* canvas = getDocument();
    if (canvas == nullptr)
        return;
    // Comes before the image tests, so the owner's overlay is drawn even when no swatch is.
    if (callback != nullptr)
        callback->paintOverlay(this, g, *canvas);

    auto* image = canvas->getShownImage();
    if (image == nullptr)
        return;
    const SxPoint p = toImagePoint(lastPointer);
    // Written as a negated "inside" test so that a point that is not a number also fails it.
    if (! (p.x > 0.0f && p.y > 0.0f && p.x < (float) image->width && p.y < (float) image->height))
        return;

    const auto corner = swatchPosition(lastPointer, canvas->getWidth());
    const uint32_t packed = callback != nullptr ? callback->colourAt(this, p) : 0u;
    const juce::Rectangle<float> swatch((float) corner.x, (float) corner.y, (float) swatchSize, (float) swatchSize);

    juce::Graphics::ScopedSaveState saved(g);
    g.setOpacity(1.0f);
    g.setColour(eyeDropperColourOf(packed));
    g.fillEllipse(swatch);
    g.setColour(juce::Colours::white);
    g.drawEllipse(swatch, 2.0f);
}
