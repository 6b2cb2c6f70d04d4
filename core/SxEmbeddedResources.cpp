/*
 * Looks up built-in byte blocks by name and decodes them into images, either fresh for the caller
 * or once into a process-wide cache. Both tables share one search, and an entry without bytes is
 * treated as missing before any decoder sees it. The by-name loaders at the end go further: they
 * try the named image store first and end at a file on disk, moving on when a source lacks the
 * name or its bytes do not decode.
 */
#include "SxEmbeddedResources.h"

#include "NamedImageStore.h"
#include "SxGeneratedResourceData.h"
#include "SxImageCaches.h"
#include "SxImageFileLoader.h"

#include <cstring>
#include <memory>


namespace
{
    juce::File fileForName(const juce::String& name)
    {
        if (name.isEmpty())
            return {};
        if (juce::File::isAbsolutePath(name))
            return juce::File(name);
        // A relative name is resolved here because juce::File expects an absolute path in its
        // constructor.
        return juce::File::getCurrentWorkingDirectory().getChildFile(name);
    }

    constexpr int32_t iconHash = (int32_t) 0xD4093963u;

    // A linear, case-sensitive search in which the first match wins. On a miss both outputs are
    // cleared, so callers never see values from an earlier lookup.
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

    // Takes over the colour image and deletes it on every path; the mask returned belongs to the
    // caller. An invalid mask is deleted and reported as null.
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
    // Blanks must turn into underscores before the filter runs, which would otherwise drop them.
    const auto base = fileName.upToFirstOccurrenceOf(".", false, false).replaceCharacters(" .", "__");
    return base.retainCharacters("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_0123456789");
}

bool getEmbeddedResourceBlock(const juce::String& fileName, juce::MemoryBlock& output)
{
    const void* data = nullptr;
    int numBytes = 0;
    if (! getEmbeddedResource(embeddedResourceNameForFile(fileName), data, numBytes) || numBytes <= 0)
        return false;

    // A copy, so the caller may edit the block without touching the constant table.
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
    // A failed load is not remembered, so a missing or undecodable name is searched for again on
    // each call.
    if (image != nullptr)
        cache.addImage(name, image);
    return image;
}

SxImageAlphaByte* getCachedEmbeddedAlphaImage(const juce::String& name)
{
    auto& cache = embeddedGreyCache();
    if (auto* image = cache.findImage(name))
        return image;

    // Decodes the colour art anew without consulting the colour cache, so one name can be held in
    // both caches independently.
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
    // Decodes straight to a mask, unlike loadEmbeddedAlphaImage, which converts a decoded colour
    // image.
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
    // The null test has to come first, as the hash reads through the pointer.
    if (utf8Name != nullptr && generatedResourceHash(utf8Name) == iconHash)
    {
        numBytes = sxGeneratedIconPngSize;
        return sxGeneratedIconPng;
    }

    numBytes = 0;
    return nullptr;
}

SxImageRgbaBytes* loadImageByName(const juce::String& name)
{
    if (auto* image = getNamedImageStore().loadImage(name))
        return image;

    int generatedSize = 0;
    if (const void* generated = findGeneratedResource(name.toRawUTF8(), generatedSize))
        if (auto* image = loadImageFromMemory(generated, (size_t) generatedSize))
            return image;

    const auto file = fileForName(name);
    return file == juce::File() ? nullptr : loadImageFile(file);
}

SxImageAlphaByte* loadAlphaImageByName(const juce::String& name)
{
    const void* data = nullptr;
    int size = 0;
    if (getNamedImageStore().findEntry(name, data, size) && data != nullptr && size > 0)
        if (auto* mask = loadAlphaImageFromMemory(data, (size_t) size))
            return mask;

    const auto file = fileForName(name);
    if (file == juce::File() || ! file.existsAsFile())
        return nullptr;

    auto fileStream = std::make_unique<juce::FileInputStream>(file);
    if (! fileStream->openedOk())
        return nullptr;
    // The buffered stream takes ownership of the released file stream (the true argument) and
    // deletes it on return, so the open check is made while the unique_ptr still holds it.
    juce::BufferedInputStream stream(fileStream.release(), 65536, true);
    return loadAlphaImageFromMemory(nullptr, 0, &stream);
}
