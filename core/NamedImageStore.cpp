/*
 * Keeps encoded images in three parallel arrays, where one index describes one entry, and decodes
 * them on request. Each array access holds the lock, so an entry is never seen half added.
 * Decoding runs after the lock is released and does not hold up other lookups.
 */
#include "NamedImageStore.h"

#include "SxImageFileLoader.h"

void NamedImageStore::addEntry(const juce::String& name, const void* data, int numBytes)
{
    const juce::ScopedLock sl(lock);
    names.add(name);
    byteCounts.add(numBytes);
    dataPointers.add(data);
}

int NamedImageStore::getNumEntries() const
{
    const juce::ScopedLock sl(lock);
    return names.size();
}

bool NamedImageStore::findEntry(const juce::String& name, const void*& data, int& numBytes) const
{
    const juce::ScopedLock sl(lock);
    const int index = names.indexOf(name, false);
    if (index < 0)
        return false;

    data = dataPointers[index];
    numBytes = byteCounts[index];
    return true;
}

SxImageRgbaBytes* NamedImageStore::loadImage(const juce::String& name) const
{
    const void* data = nullptr;
    int numBytes = 0;
    if (! findEntry(name, data, numBytes) || data == nullptr || numBytes <= 0)
        return nullptr;
    return loadImageFromMemory(data, (size_t) numBytes);
}

NamedImageStore& getNamedImageStore()
{
    // C++ guarantees that a local static is constructed once, even when threads race here.
    static NamedImageStore store;
    return store;
}
