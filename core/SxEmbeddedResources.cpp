#include "SxEmbeddedResources.h"

#include "SxGeneratedResourceData.h"
#include "SxImageCaches.h"
#include "SxImageFileLoader.h"

#include <cstring>
#include <memory>


namespace
{
    constexpr int32_t iconHash = (int32_t) 0xD4093963u;

    bool findInTable(const SxEmbeddedResourceEntry* table, int tableSize, const juce::String& name,
                     const void*& data, int& numBytes)
    {
        const char* wanted = name.toRawUTF8();
        for (int i = 0; i < tableSize; ++i)
        {
            if (std::strcmp(wanted, table[i].name) == 0)
            {
                data = table[i].data;
                numBytes = table[i].numBytes;
                return true;
            }
        }

        data = nullptr;
        numBytes = 0;
        return false;
    }

    SxImageAlphaByte* greyMaskOf(SxImageRgbaBytes* image)
    {
        std::unique_ptr<SxImageRgbaBytes> owned(image);
        if (owned == nullptr)
            return nullptr;
        auto mask = std::make_unique<SxImageAlphaByte>(*owned);
        return mask->isValid() ? mask.release() : nullptr;
    }

    SxColorImageCache& embeddedColourCache()
    {
        static SxColorImageCache cache;
        return cache;
    }

    SxGrayImageCache& embeddedGreyCache()
    {
        static SxGrayImageCache cache;
        return cache;
    }
}

bool getEmbeddedResource(const juce::String& name, const void*& data, int& numBytes)
{
    return findInTable(interfaceImageTable, interfaceImageTableSize, name, data, numBytes);
}

juce::String embeddedResourceNameForFile(const juce::String& fileName)
{
    const auto base = fileName.upToFirstOccurrenceOf(".", false, false).replaceCharacters(" .", "__");
    return base.retainCharacters("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_0123456789");
}

bool getEmbeddedResourceBlock(const juce::String& fileName, juce::MemoryBlock& output)
{
    const void* data = nullptr;
    int numBytes = 0;
    if (! getEmbeddedResource(embeddedResourceNameForFile(fileName), data, numBytes) || numBytes <= 0)
        return false;

    output = juce::MemoryBlock(data, (size_t) numBytes);
    return true;
}

SxImageRgbaBytes* loadEmbeddedImage(const juce::String& name)
{
    const void* data = nullptr;
    int numBytes = 0;
    if (! getEmbeddedResource(name, data, numBytes) || numBytes <= 0)
        return nullptr;
    return loadImageFromMemory(data, (size_t) numBytes);
}

SxImageAlphaByte* loadEmbeddedAlphaImage(const juce::String& name)
{
    return greyMaskOf(loadEmbeddedImage(name));
}

SxImageRgbaBytes* getCachedEmbeddedImage(const juce::String& name)
{
    auto& cache = embeddedColourCache();
    if (auto* image = cache.findImage(name))
        return image;

    auto* image = loadEmbeddedImage(name);
    if (image != nullptr)
        cache.addImage(name, image);
    return image;
}

SxImageAlphaByte* getCachedEmbeddedAlphaImage(const juce::String& name)
{
    auto& cache = embeddedGreyCache();
    if (auto* image = cache.findImage(name))
        return image;

    auto* image = loadEmbeddedAlphaImage(name);
    if (image != nullptr)
        cache.addImage(name, image);
    return image;
}

bool getProductResource(const juce::String& name, const void*& data, int& numBytes)
{
    return findInTable(productResourceTable, productResourceTableSize, name, data, numBytes);
}

SxImageRgbaBytes* loadProductResourceImage(const juce::String& name)
{
    const void* data = nullptr;
    int numBytes = 0;
    if (! getProductResource(name, data, numBytes) || numBytes <= 0)
        return nullptr;
    return loadImageFromMemory(data, (size_t) numBytes);
}

SxImageAlphaByte* loadProductResourceAlphaImage(const juce::String& name)
{
    const void* data = nullptr;
    int numBytes = 0;
    if (! getProductResource(name, data, numBytes) || numBytes <= 0)
        return nullptr;
    return loadAlphaImageFromMemory(data, (size_t) numBytes);
}

int32_t generatedResourceHash(const char* utf8Name) noexcept
{
    uint32_t hash = 0;
    for (const char* p = utf8Name; *p != 0; ++p)
        hash = hash * 31u + (uint32_t) (int32_t) (signed char) *p;
    return (int32_t) hash;
}

const void* findGeneratedResource(const char* utf8Name, int& numBytes)
{
    if (utf8Name != nullptr && generatedResourceHash(utf8Name) == iconHash)
    {
        numBytes = sxGeneratedIconPngSize;
        return sxGeneratedIconPng;
    }

    numBytes = 0;
    return nullptr;
}
