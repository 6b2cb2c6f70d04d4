#include "SxImageFileFormat.h"

#include "SxPixelLimit.h"

bool checkDecodedImageSize(int64_t width, int64_t height, juce::String& failureReason)
{
    if (width <= 0 || height <= 0)
    {
        failureReason = "The image has no pixels (its size is "
                        + juce::String(width) + " x " + juce::String(height) + ").";
        return false;
    }

    if (! SxPixelLimit::isAcceptableSize(width, height))
    {
        failureReason = "The image is too large: " + juce::String(width) + " x " + juce::String(height)
                        + " pixels is more than the limit of " + juce::String(SxPixelLimit::getMaxPixels())
                        + " pixels.";
        return false;
    }

    return true;
}

juce::String describeDamagedImage(const juce::String& formatName)
{
    return "The " + formatName + " file is damaged or incomplete.";
}
