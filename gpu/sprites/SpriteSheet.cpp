/*
 * Keeps one atlas image together with the rectangles cut from it, and turns each rectangle into
 * quad geometry, texture coordinates and an average colour. Loading from text drops the old image
 * and frames, passes each parsed rectangle to addFrame, and converts the byte order last, because
 * the averages read A, R, G, B bytes. giveUpImage is the one way an image leaves, shared by the
 * destructor, setImage and loading. Frame edges are inclusive, so a width is right minus left plus
 * 1.
 */
#include "gpu/sprites/SpriteSheet.h"

#include "core/SxImageRgbaBytes.h"
#include "core/SxPropertySet.h"
#include "imaging/colour/SxLabImages.h"
#include "imaging/strokes/SxStoredCount.h"

#include <algorithm>
#include <cmath>

namespace sxSpriteSheetParts
{
    // Whole pixels of an inclusive span.
    float wholeSpan(float first, float last) noexcept { return std::trunc(last - first + 1.0f); }

    bool hasPixels(const SxImageRgbaBytes* image) noexcept { return image != nullptr && image->isValid(); }

    // The frame's average colour: colour weighted by alpha over the pixels of
    // alpha above 0, alpha averaged over every visited pixel; 0 without any
    // such pixel. Pixels are read in A, R, G, B order.
    uint32_t averageColourOf(const SxImageRgbaBytes& image, const SpriteFrame& frame) noexcept
    {
        const float fw = wholeSpan(frame.left, frame.right), fh = wholeSpan(frame.top, frame.bottom);
        // The negated test also turns away NaN sizes, which fail every comparison, before anything
        // is cast to int.
        if (! (fw > 0.0f && fh > 0.0f) || ! std::isfinite(frame.left) || ! std::isfinite(frame.top))
            return 0;
        // Clips the rectangle to the image: left -2 with a width of 5 gives columnEnd 3, so
        // columns 0 to 2 are read.
        const double firstRow = std::max(0.0, (double) std::trunc(frame.top));
        const double firstColumn = std::max(0.0, (double) std::trunc(frame.left));
        const double rowEnd = std::min((double) image.height, (double) frame.top + fh);
        const double columnEnd = std::min((double) image.width, (double) frame.left + fw);
        if (firstRow >= rowEnd || firstColumn >= columnEnd)
            return 0;

        int64_t visited = 0, red = 0, green = 0, blue = 0, alpha = 0;
        double weights = 0.0;
        for (int y = (int) firstRow; y < rowEnd; ++y)
        {
            const uint8_t* p = image.getRow(y) + (size_t) firstColumn * 4;
            for (int x = (int) firstColumn; x < columnEnd; ++x, p += 4)
            {
                ++visited;
                if (p[0] == 0)
                    continue;
                const double w = p[0] / 255.0;
                weights += w;
                // The sums are integers, so each pixel's fraction is dropped: a lone pixel of
                // alpha 128 and red 200 adds 100, and dividing by its weight of about 0.502 gives
                // 199.
                red = (int64_t) ((double) red + p[1] * w);
                green = (int64_t) ((double) green + p[2] * w);
                blue = (int64_t) ((double) blue + p[3] * w);
                alpha += p[0];
            }
        }
        if (weights == 0.0)
            return 0;
        const auto channel = [](double v) { return (uint32_t) std::clamp((int64_t) v, (int64_t) 0, (int64_t) 255); };
        // Alpha goes into the lowest byte, then red, green and blue. An opaque pixel of red 200
        // beside a fully transparent one gives alpha 127 but still red 200.
        return channel((double) alpha / (double) visited) | channel(red / weights) << 8 | channel(green / weights) << 16
               | channel(blue / weights) << 24;
    }

    // Has static lifetime so that getFrame can return a reference for a number outside the list.
    const SpriteFrame noFrame {};
}

SpriteSheet::~SpriteSheet()
{
    giveUpImage();
}

void SpriteSheet::giveUpImage() noexcept
{
    if (image == nullptr)
        return;
    // Only a borrowed image gets its byte order back, as an owned one is released here.
    // convertImage is read as it stands now, not as it was when the image was set.
    if (ownsImage)
        image->release();
    else if (convertImage)
        image->convertRgbaToArgb();
    image = nullptr;
}

void SpriteSheet::setImage(SxImageRgbaBytes* newImage, bool convert)
{
    // Setting the same image again must not give it up, or an owned image could be destroyed and
    // then used.
    if (newImage != image)
        giveUpImage();
    image = newImage;
    if (convert && image != nullptr)
        image->convertArgbToRgba();
}

void SpriteSheet::setOwnsImage(bool owns)
{
    ownsImage = owns;
}

void SpriteSheet::addFrame(SpriteFrame frame, int n)
{
    using namespace sxSpriteSheetParts;
    float s0 = 0.0f, t0 = 0.0f, s1 = 0.0f, t1 = 0.0f;
    if (hasPixels(image))
    {
        const float w = (float) image->width, h = (float) image->height;
        s0 = frame.left / w, t0 = frame.top / h, s1 = frame.right / w, t1 = frame.bottom / h;
    }
    const float fw = wholeSpan(frame.left, frame.right), fh = wholeSpan(frame.top, frame.bottom);
    vertices.push_back({ 0.0f, 0.0f, s0, t0 });
    vertices.push_back({ fw, 0.0f, s1, t0 });
    vertices.push_back({ fw, fh, s1, t1 });
    vertices.push_back({ 0.0f, fh, s0, t1 });

    // n has to equal the number of frames already added, because the vertices are appended while
    // the indices are computed from n: frame 2 owns vertices 8 to 11, and its firstIndex is 12.
    const int32_t first = 4 * n;
    for (int32_t offset : { 0, 1, 2, 2, 3, 0 })
        indices.push_back(first + offset);
    frame.firstIndex = 6 * n;

    frame.averageColour = hasPixels(image) ? averageColourOf(*image, frame) : 0;
    packedColourToLab(frame.averageColour, frame.labColour);
    frames.push_back(std::move(frame));
}

void SpriteSheet::loadFromPlistText(SxImageRgbaBytes* newImage, const juce::String& text, float scale)
{
    if (newImage != image)
        giveUpImage();
    frames.clear();
    vertices.clear();
    indices.clear();
    image = newImage;

    if (const auto xml = SxPropertySet::parseXmlText(text))
    {
        SxPropertySet set;
        set.fromPlistXml(*xml);
        const int64_t count = storedCountHeldToKeys(set, "count");
        for (int64_t n = 1; n <= count; ++n)
        {
            const juce::String prefix = juce::String(n) + "_";
            const auto number = [&](const char* key) { return (float) set.readNumber(prefix + key, 0.0) * scale; };
            SpriteFrame frame;
            frame.name = set.getValue(prefix + "name");
            const float x = number("x"), y = number("y"), w = number("width"), h = number("height");
            frame.left = x;
            frame.top = y;
            // With x 10, width 32 and scale 0.5 the edges are 5 and 20, from which wholeSpan gets
            // 16 back. A missing width reads as 0 and leaves a frame without pixels.
            frame.right = x + w - 1.0f;
            frame.bottom = y + h - 1.0f;
            addFrame(std::move(frame), (int) (n - 1));
        }
    }

    if (convertImage && image != nullptr)
        image->convertArgbToRgba();
}

const SpriteFrame& SpriteSheet::getFrame(int n) const noexcept
{
    return n >= 0 && n < getNumFrames() ? frames[(size_t) n] : sxSpriteSheetParts::noFrame;
}

void SpriteSheet::getTexCoords(int n, float* out) const noexcept
{
    // out needs room for eight floats; zeroing them first gives the early return a defined result.
    std::fill(out, out + 8, 0.0f);
    if (! sxSpriteSheetParts::hasPixels(image) || n < 0 || n >= getNumFrames())
        return;
    const SpriteFrame& f = frames[(size_t) n];
    const float w = (float) image->width, h = (float) image->height;
    const float s0 = f.left / w, t0 = f.top / h, s1 = f.right / w, t1 = f.bottom / h;
    const float corners[8] = { s0, t0, s1, t0, s1, t1, s0, t1 };
    std::copy(corners, corners + 8, out);
}

SxPoint SpriteSheet::fitFrameSize(int n, float boxWidth, float boxHeight) const noexcept
{
    using namespace sxSpriteSheetParts;
    const SpriteFrame& f = getFrame(n);
    const float aspect = wholeSpan(f.left, f.right) / wholeSpan(f.top, f.bottom);
    // In a 100 x 100 box a 20 x 10 frame becomes 100 x 50, and a 10 x 20 frame 50 x 100.
    return aspect < 1.0f ? SxPoint(boxHeight * aspect, boxHeight) : SxPoint(boxWidth, boxWidth / aspect);
}

float SpriteSheet::smallestFittedSide(float boxWidth, float boxHeight) const noexcept
{
    float smallest = noFittedSide;
    for (int n = 0; n < getNumFrames(); ++n)
    {
        const SxPoint fitted = fitFrameSize(n, boxWidth, boxHeight);
        smallest = std::min(smallest, std::min(fitted.x, fitted.y));
    }
    return smallest;
}

void SpriteSheet::scaleFrames(float width, float height) noexcept
{
    if (! sxSpriteSheetParts::hasPixels(image))
        return;
    // Divides by the image's current size, so this has to run before the image is resized. An edge
    // at 31 of 64 moves to 62 of 128, which leaves its texture coordinate the same.
    const float sx = width / (float) image->width, sy = height / (float) image->height;
    for (SpriteFrame& f : frames)
    {
        f.left *= sx;
        f.right *= sx;
        f.top *= sy;
        f.bottom *= sy;
    }
}

SxImageRgbaBytes* SpriteSheet::copyFrameImage(int n) const
{
    using namespace sxSpriteSheetParts;
    if (! hasPixels(image) || n < 0 || n >= getNumFrames())
        return nullptr;
    const SpriteFrame& f = frames[(size_t) n];
    const float w = wholeSpan(f.left, f.right), h = wholeSpan(f.top, f.bottom);
    // NaN sizes are refused too, and the upper bounds keep the new image no larger than the sheet.
    if (! (w >= 1.0f && h >= 1.0f && w <= (float) image->width && h <= (float) image->height))
        return nullptr;
    auto* copy = new SxImageRgbaBytes((int) w, (int) h);
    copy->copyRectFrom(*image, SxRect(f.left, f.top, f.right, f.bottom), SxPoint(0.0f, 0.0f));
    return copy;
}
