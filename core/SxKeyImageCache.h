#pragma once

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

// Framework images kept by text key for reuse and dropped a while after nobody
// else holds them. Widgets use this, never juce::ImageCache, for keyed images.
// Every add starts a 2000 ms purge timer; the timer stops once the list is
// empty. The clock (milliseconds, a wrapping 32-bit counter) can be replaced
// so that tests drive the purge without waiting.
class SxKeyedImageList : public juce::Timer
{
public:
    using Clock = std::function<juce::uint32()>;

    explicit SxKeyedImageList(int timeoutMs);
    ~SxKeyedImageList() override;

    // The newest entry's image under the key; the null image for an empty or
    // unknown key.
    juce::Image findByKey(const juce::String& key) const;
    // Adds an entry for a valid image.
    void addWithKey(const juce::Image& image, const juce::String& key);
    // Removes the key's entries that nobody else holds.
    void releaseKey(const juce::String& key);
    // Removes every entry that nobody else holds.
    void releaseUnusedImages();

    void setCacheTimeout(int milliseconds) noexcept { timeoutMs = milliseconds; }
    int getCacheTimeout() const noexcept { return timeoutMs; }
    void setClock(Clock newClock);
    int getNumEntries() const;

    // The purge the timer runs: held entries have their time refreshed, unheld
    // ones go once the time-out has passed or the counter wrapped.
    void purge();
    void timerCallback() override { purge(); }

    static constexpr int purgePeriodMs = 2000;

protected:
    struct Entry
    {
        juce::Image image;
        juce::uint32 lastUse = 0;
        juce::String key;
    };

    static bool isHeldElsewhere(const juce::Image& image);
    juce::uint32 now() const;

    juce::CriticalSection lock;
    std::vector<Entry> entries;
    Clock clock;
    int timeoutMs;
};

// The process-wide key cache (time-out 5000 ms).
class SxKeyImageCache : public SxKeyedImageList, private juce::DeletedAtShutdown
{
public:
    SxKeyImageCache();
    ~SxKeyImageCache() override;

    static SxKeyImageCache& getInstance();

    static juce::Image getFromKey(const juce::String& key) { return getInstance().findByKey(key); }
    static void addImageWithKey(const juce::Image& image, const juce::String& key) { getInstance().addWithKey(image, key); }
    static void releaseKeyedImage(const juce::String& key) { getInstance().releaseKey(key); }

private:
    static SxKeyImageCache* instance;
};

// A key cache that also writes every image it receives to a "JRA" file in the
// cache folder under the program's own folder, so that an image purged from
// memory reads back later in the same run. Time-out 2000 ms. The files of
// earlier runs are removed when the cache is made and when it goes; keys are
// mapped to file names that stay inside the folder.
class ImageCacheFile : public SxKeyedImageList, private juce::DeletedAtShutdown
{
public:
    // The folder defaults to "ImageCache" in the application folder.
    explicit ImageCacheFile(const juce::File& folder = {});
    ~ImageCacheFile() override;

    static ImageCacheFile& getInstance();

    // From memory, else from the key's file; the null image when neither has it.
    juce::Image getFromKey(const juce::String& key);
    // Writes the key's file (failures leave only the memory entry) and adds a
    // memory entry, for a valid image.
    void addImage(const juce::Image& image, const juce::String& key);

    juce::File getCacheFolder() const { return folder; }
    juce::File getFileForKey(const juce::String& key) const;
    static juce::String fileNameForKey(const juce::String& key);

    static constexpr const char* fileSuffix = ".jra";

private:
    void removeCacheFiles() const;

    juce::File folder;
    static ImageCacheFile* instance;
};
