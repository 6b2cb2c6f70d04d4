/*
 * Builds a canvas window for the tests and records region renders before passing them on. The
 * document is handed a bare pointer to a raster the window struct owns, so showCanvasImage and the
 * destructor both detach it before the raster is freed. A test may substitute its own working
 * image.
 */
#include "FunItemTestSupport.h"

void FunItemTestFrame::renderRegion(const SxRect& rect, bool quick)
{
    regionRenders.push_back(rect);
    CanvasTestFrame::renderRegion(rect, quick);
}

SxImageRgbaBytes* FunItemTestFrame::getWorkingImage()
{
    return workingImage != nullptr ? workingImage : CanvasTestFrame::getWorkingImage();
}

FunItemWindow::FunItemWindow(int canvasImageWidth, int canvasImageHeight)
{
    frame = std::make_unique<FunItemTestFrame>();
    frame->setSize(1024, 700);
    window = std::make_unique<TestMainWindow>(*frame);
    showCanvasImage(canvasImageWidth, canvasImageHeight);
}

FunItemWindow::~FunItemWindow()
{
    frame->getDocument().setImage(nullptr);
    // The window was built on a reference to the frame, so it has to go first.
    window.reset();
    frame.reset();
}

void FunItemWindow::showCanvasImage(int width, int height)
{
    frame->getDocument().setImage(nullptr);
    // A width or height of zero or less leaves canvasImage null, and the document then shows no
    // image.
    canvasImage.reset(width > 0 && height > 0 ? makeRaster(width, height, packColour(90, 90, 90, 255)).release() : nullptr);
    frame->getDocument().setImage(canvasImage.get());
}

juce::Component* FunItemWindow::findNamed(juce::Component& parent, const juce::String& name)
{
    for (auto* child : parent.getChildren())
    {
        if (child->getName() == name)
            return child;
        if (auto* inner = findNamed(*child, name))
            return inner;
    }
    return nullptr;
}

RasterPtr makeMarkedRaster(int width, int height, uint32_t colour)
{
    auto raster = makeRaster(width, height, colour);
    raster->setPixel(packColour(255, 0, 0, 255), 0, 0);
    return raster;
}
