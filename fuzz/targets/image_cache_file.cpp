// The key-image cache's files: a "JRA" file under a key, read back when the
// memory entry has gone.
#include "fuzz/FuzzTarget.h"

#include "core/SxKeyImageCache.h"

SX_FUZZ_TARGET(image_cache_file)
{
    SxFuzz::initialiseOnce();
    static ImageCacheFile* cache = new ImageCacheFile(SxFuzz::getScratchFolder().getChildFile("ImageCache"));
    const juce::String key("fuzzed key");
    cache->getCacheFolder().createDirectory();
    cache->getFileForKey(key).replaceWithData(data, size);
    cache->getFromKey(key);
    cache->releaseKey(key);
    return 0;
}
