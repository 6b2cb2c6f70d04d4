#pragma once

#include <memory>
#include <mutex>
#include <vector>

// Working rasters a render's bands borrow and hand back, kept from one call
// to the next while the image size holds, so that the re-renders of a
// preview draw into memory they have already touched instead of asking the
// system for fresh pages. A call for an image of another size frees the
// kept ones (a new photo or a final render); so does release.
//
// Rasters is default-constructible working memory (cv::Mat members and the
// like) that sizes itself as it is used.
template <typename Rasters>
class SxCpuKeptRasters
{
public:
    // A set for the image of width x height: a kept one, else a new one.
    std::unique_ptr<Rasters> borrow(int width, int height)
    {
        const std::lock_guard<std::mutex> guard(lock);
        if (width != keptWidth || height != keptHeight)
        {
            kept.clear();
            keptWidth = width;
            keptHeight = height;
        }
        if (kept.empty())
            return std::make_unique<Rasters>();
        std::unique_ptr<Rasters> rasters = std::move(kept.back());
        kept.pop_back();
        return rasters;
    }

    // Keeps rasters for the next call, unless the size changed meanwhile.
    void handBack(std::unique_ptr<Rasters> rasters, int width, int height)
    {
        if (rasters == nullptr)
            return;
        const std::lock_guard<std::mutex> guard(lock);
        if (width == keptWidth && height == keptHeight)
            kept.push_back(std::move(rasters));
    }

    void release()
    {
        const std::lock_guard<std::mutex> guard(lock);
        kept.clear();
        keptWidth = keptHeight = 0;
    }

    int keptCount()
    {
        const std::lock_guard<std::mutex> guard(lock);
        return (int) kept.size();
    }

private:
    std::mutex lock;
    std::vector<std::unique_ptr<Rasters>> kept;
    int keptWidth = 0;
    int keptHeight = 0;
};
