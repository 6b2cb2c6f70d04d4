#pragma once

#include "tests/support/MessageLoopWait.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/TestFrame.h"

#include "core/SxImageFormatRegistry.h"
#include "core/SxImageRgbaBytes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace presetstriptest
{
    // The test frame with a photo that can be opened and closed: the working
    // image is a small raster of its own.
    class PhotoFrame : public TestFrame
    {
    public:
        PhotoFrame() : photo(new SxImageRgbaBytes(8, 8)) {}
        ~PhotoFrame() override { photo->release(); }

        SxImageRgbaBytes* getWorkingImage() override { return photoOpen ? photo : nullptr; }

        bool photoOpen = true;

    private:
        SxImageRgbaBytes* photo;
    };

    inline void runLoopFor(int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

    // Runs the message loop until the condition holds or the time is up (a
    // generous time: it only bounds a failing run on a loaded machine).
    inline bool runLoopUntil(const std::function<bool()>& condition, int timeoutMs = 20000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;
            runLoopFor(10);
        }
        return true;
    }

    inline juce::Image makePicture(int width, int height, juce::Colour colour)
    {
        juce::Image image(juce::Image::ARGB, width, height, true);
        image.clear(image.getBounds(), colour);
        return image;
    }

    // An opaque raster of one colour, with one reference for the caller.
    inline SxImageRgbaBytes* makeRaster(int width, int height, juce::Colour colour)
    {
        auto* raster = new SxImageRgbaBytes(width, height);
        for (int i = 0; i < width * height; ++i)
        {
            auto* pixel = raster->getPixels() + i * 4;
            pixel[0] = 255;
            pixel[1] = colour.getRed();
            pixel[2] = colour.getGreen();
            pixel[3] = colour.getBlue();
        }
        return raster;
    }

    inline bool writeJpeg(const juce::File& file, const juce::Image& image)
    {
        file.deleteFile();
        juce::FileOutputStream stream(file);
        return stream.openedOk() && SxImageFormatRegistry::getInstance().write(image, stream, "JPEG");
    }

    // A "VER2" preset: the tag and an empty byte stream (count 0).
    inline bool writeVer2Preset(const juce::File& file)
    {
        file.deleteFile();
        juce::FileOutputStream stream(file);
        return stream.openedOk() && stream.writeInt(0x32524556) && stream.writeInt(0);
    }

    inline juce::MouseEvent mouseEventAt(juce::Component& component, juce::Point<float> position,
                                         juce::Point<float> downPosition, bool dragged = false)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), position, {},
                                juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component,
                                &component, now, downPosition, now, 1, dragged);
    }

    // The same colour within JPEG error.
    inline bool isNear(juce::Colour a, juce::Colour b, int tolerance = 24)
    {
        return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance
               && std::abs(a.getBlue() - b.getBlue()) <= tolerance;
    }
}
