/*
 * Finds embedded pictures by name and hands them out as images held in the framework's shared
 * image cache. Interface art is decoded by hand so that each decode can be counted; the
 * application icon leaves decoding and caching to the framework and is not counted.
 */
#include "ui/kit/SxInterfaceArt.h"

#include "core/SxEmbeddedResources.h"

#include <atomic>

namespace
{
std::atomic<int> decodeCount { 0 };

juce::int64 cacheHashForArt(const juce::String& name)
{
    // The prefix keeps these keys apart from a hash of the bare name in the same cache.
    return (juce::String("sx-interface-art:") + name).hashCode64();
}
}

juce::Image sxGetInterfaceArt(const juce::String& name)
{
    const auto hash = cacheHashForArt(name);
    auto image = juce::ImageCache::getFromHashCode(hash);
    if (image.isValid())
        return image;

    const void* data = nullptr;
    int numBytes = 0;
    if (! getEmbeddedResource(name, data, numBytes) || data == nullptr || numBytes <= 0)
        return {};

    image = juce::ImageFileFormat::loadFrom(data, (size_t) numBytes);
    if (! image.isValid())
        return {};

    ++decodeCount;
    juce::ImageCache::addImageToCache(image, hash);
    return image;
}

juce::Image sxApplicationIcon()
{
    int size = 0;
    const void* data = findGeneratedResource("icon_png", size);
    if (data == nullptr || size <= 0)
        return {};
    return juce::ImageCache::getFromMemory(data, size);
}

int sxInterfaceArtDecodeCount() noexcept
{
    return decodeCount.load();
}
