#pragma once

#include "DeferredCall.h"
#include "SxImageAlphaByte.h"
#include "SxImageRgbaBytes.h"

#include <vector>

// Decoded images kept by name. The cache owns the images it accepts. With
// expiry enabled, every hit or addition restarts the expiry call, and the
// cache empties itself once it runs; no cache of this program enables it.
template <typename ImageType>
class SxNamedImageCache
{
public:
    SxNamedImageCache() = default;
    ~SxNamedImageCache() { clear(); }

    // The image stored under the name, still owned by the cache; null on a miss.
    ImageType* findImage(const juce::String& name)
    {
        const int index = names.indexOf(name, false);
        if (index < 0)
            return nullptr;

        restartExpiry();
        return images[(size_t) index];
    }

    // Takes the image when the name is new; otherwise the image stays the
    // caller's and the first one is kept.
    bool addImage(const juce::String& name, ImageType* image)
    {
        if (image == nullptr || findImage(name) != nullptr)
            return false;

        names.add(name);
        images.push_back(image);
        restartExpiry();
        return true;
    }

    void clear()
    {
        expiry.stop();
        for (auto* image : images)
            image->release();
        images.clear();
        names.clear();
    }

    int getNumImages() const noexcept { return names.size(); }
    bool isExpiryPending() const noexcept { return expiry.isPending(); }

    bool expiryEnabled = false;
    int expiryMilliseconds = 10000;

private:
    void restartExpiry()
    {
        if (! expiryEnabled)
            return;
        expiry.start(expiryMilliseconds);
    }

    juce::StringArray names;
    std::vector<ImageType*> images;
    // Last, so that it stops before the images go.
    DeferredCall expiry { [this] { clear(); } };
};

class SxColorImageCache : public SxNamedImageCache<SxImageRgbaBytes>
{
};

class SxGrayImageCache : public SxNamedImageCache<SxImageAlphaByte>
{
};
