/*
 * Keeps images in memory under string keys and drops them some time after the last outside user
 * lets go. SxKeyedImageList holds the entries, guarded by one lock, and runs a timer while there
 * is something to purge. SxKeyImageCache is a plain shared instance of it; ImageCacheFile also
 * writes images to a folder, so that getFromKey can load one again after the memory entry has
 * gone.
 */
#include "core/SxKeyImageCache.h"

#include "core/SxApplicationFolder.h"
#include "core/SxImageFormatRegistry.h"
#include "platform/AtomicFileWriter.h"

#include <algorithm>

// SxKeyedImageList ------------------------------------------------------------

SxKeyedImageList::SxKeyedImageList(int timeout) : timeoutMs(timeout) {}

SxKeyedImageList::~SxKeyedImageList()
{
    stopTimer();
}

juce::uint32 SxKeyedImageList::now() const
{
    return clock ? clock() : juce::Time::getApproximateMillisecondCounter();
}

void SxKeyedImageList::setClock(Clock newClock)
{
    const juce::ScopedLock scoped(lock);
    clock = std::move(newClock);
}

int SxKeyedImageList::getNumEntries() const
{
    const juce::ScopedLock scoped(lock);
    return (int) entries.size();
}

// The entry's own handle accounts for one reference, so a higher count means that someone else
// still uses the pixels.
bool SxKeyedImageList::isHeldElsewhere(const juce::Image& image)
{
    return image.getReferenceCount() > 1;
}

// Searches from the newest entry back, because addWithKey appends without replacing: when a key
// was added twice, the later image wins.
juce::Image SxKeyedImageList::findByKey(const juce::String& key) const
{
    if (key.isEmpty())
        return {};

    const juce::ScopedLock scoped(lock);
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
        if (entry->key == key)
            return entry->image;
    return {};
}

void SxKeyedImageList::addWithKey(const juce::Image& image, const juce::String& key)
{
    if (! image.isValid())
        return;

    if (! isTimerRunning())
        startTimer(purgePeriodMs);

    const juce::ScopedLock scoped(lock);
    entries.push_back({ image, now(), key });
}

void SxKeyedImageList::releaseKey(const juce::String& key)
{
    if (key.isEmpty())
        return;

    const juce::ScopedLock scoped(lock);
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&key](const Entry& entry) { return entry.key == key && ! isHeldElsewhere(entry.image); }),
                  entries.end());
}

void SxKeyedImageList::releaseUnusedImages()
{
    const juce::ScopedLock scoped(lock);
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [](const Entry& entry) { return ! isHeldElsewhere(entry.image); }),
                  entries.end());
}

void SxKeyedImageList::purge()
{
    bool empty = false;
    {
        const juce::ScopedLock scoped(lock);
        const juce::uint32 time = now();

        // Runs backwards so that an erase does not shift the entries still to be visited.
        for (auto i = entries.size(); i-- > 0;)
        {
            auto& entry = entries[i];
            if (isHeldElsewhere(entry.image))
            {
                // The timeout thus counts from the last purge that found the image in use, not
                // from when it was added.
                entry.lastUse = time;
                continue;
            }

            // Unsigned arithmetic keeps both tests right across the counter's wrap.
            const bool expired = time - entry.lastUse > (juce::uint32) timeoutMs && time - entry.lastUse < 0x80000000u;
            // True when lastUse lies more than a second ahead of the clock, as after the clock was
            // set back; a smaller lead is tolerated. A real counter wrap is handled by expired:
            // from 4096 ms before the wrap to 2000 ms after it makes 6096, past a timeout of 5000.
            const bool wrapped = entry.lastUse - time > 1000u && entry.lastUse - time < 0x80000000u;
            if (expired || wrapped)
                entries.erase(entries.begin() + (std::ptrdiff_t) i);
        }
        empty = entries.empty();
    }

    if (empty)
        stopTimer();
}

// SxKeyImageCache -------------------------------------------------------------

SxKeyImageCache* SxKeyImageCache::instance = nullptr;

SxKeyImageCache::SxKeyImageCache() : SxKeyedImageList(5000) {}

SxKeyImageCache::~SxKeyImageCache()
{
    if (instance == this)
        instance = nullptr;
}

SxKeyImageCache& SxKeyImageCache::getInstance()
{
    if (instance == nullptr)
        instance = new SxKeyImageCache();
    return *instance;
}

// ImageCacheFile --------------------------------------------------------------

ImageCacheFile* ImageCacheFile::instance = nullptr;

namespace
{
juce::File defaultCacheFolder()
{
    const auto applicationFolder = getApplicationFolder();
    return applicationFolder == juce::File() ? juce::File() : applicationFolder.getChildFile("ImageCache");
}
} // namespace

ImageCacheFile::ImageCacheFile(const juce::File& cacheFolder)
    : SxKeyedImageList(2000), folder(cacheFolder == juce::File() ? defaultCacheFolder() : cacheFolder)
{
    // Files last no longer than the cache object: leftovers go here, its own files in the
    // destructor.
    removeCacheFiles();
}

ImageCacheFile::~ImageCacheFile()
{
    stopTimer();
    removeCacheFiles();
    if (instance == this)
        instance = nullptr;
}

ImageCacheFile& ImageCacheFile::getInstance()
{
    if (instance == nullptr)
        instance = new ImageCacheFile();
    return *instance;
}

// The key "a/b.png" gives "a%2fb%2epng" plus the suffix. '%' and '#' are escaped too, so a key
// cannot imitate an escape or a shortened name. The limit of 160 applies to the escaped text; a
// shortened name has at most 120 + 1 + 16 = 137 characters.
juce::String ImageCacheFile::fileNameForKey(const juce::String& key)
{
    // Letters, digits, '-' and '_' stay; every other UTF-8 byte becomes %XX,
    // so no key can name a folder or leave the cache folder.
    juce::String name;
    const auto utf8 = key.toRawUTF8();
    for (size_t i = 0; utf8[i] != 0; ++i)
    {
        const auto byte = (uint8_t) utf8[i];
        if (juce::CharacterFunctions::isLetterOrDigit((char) byte) && byte < 128)
            name += (char) byte;
        else if (byte == '-' || byte == '_')
            name += (char) byte;
        else
            name += "%" + juce::String::toHexString((int) byte).paddedLeft('0', 2);
    }

    // Long keys keep a readable start and a hash of the whole key.
    if (name.length() > 160)
        name = name.substring(0, 120) + "#" + juce::String::toHexString(key.hashCode64());
    return name + fileSuffix;
}

juce::File ImageCacheFile::getFileForKey(const juce::String& key) const
{
    if (key.isEmpty() || folder == juce::File())
        return {};
    return folder.getChildFile(fileNameForKey(key));
}

void ImageCacheFile::removeCacheFiles() const
{
    if (folder == juce::File() || ! folder.isDirectory())
        return;
    for (const auto& file : folder.findChildFiles(juce::File::findFiles, false, juce::String("*") + fileSuffix))
        file.deleteFile();
}

// Writes the file first, then adds the memory entry. After a failed write the file is deleted,
// since an older image under the same key would otherwise come back once the memory entry is
// purged. With an empty key no file is written.
void ImageCacheFile::addImage(const juce::Image& image, const juce::String& key)
{
    if (! image.isValid())
        return;

    const auto file = getFileForKey(key);
    // A failed write leaves no file: the memory entry alone then serves.
    if (file != juce::File() && folder.createDirectory().wasOk()
        && ! AtomicFileWriter::write(file, [&image](juce::OutputStream& output)
                                     { return SxImageFormatRegistry::getInstance().write(image, output, "JRA"); }))
        file.deleteFile();

    addWithKey(image, key);
}

juce::Image ImageCacheFile::getFromKey(const juce::String& key)
{
    if (key.isEmpty())
        return {};

    // Held through lookup, load and insertion, so two threads asking for the same key do not both
    // read the file. findByKey and addWithKey take the lock again, which juce::CriticalSection
    // allows within one thread.
    const juce::ScopedLock scoped(lock);
    auto image = findByKey(key);
    if (image.isValid())
        return image;

    const auto file = getFileForKey(key);
    if (file == juce::File() || ! file.existsAsFile())
        return {};

    juce::FileInputStream fileInput(file);
    if (! fileInput.openedOk())
        return {};
    juce::BufferedInputStream input(fileInput, 8192);
    image = SxImageFormatRegistry::getInstance().loadFrom(input);
    if (image.isValid())
        addWithKey(image, key);
    return image;
}
