#pragma once

#include "gpu/sprites/SpriteFrame.h"

#include "core/SxGeometry.h"

#include <GLES2/gl2.h>

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

class SxImageRgbaBytes;

// A texture atlas of the sprite brushes: one image holding several brush
// shapes and the ordered list of its frames. While convertImage is set the
// image is kept in R, G, B, A byte order, ready for an RGBA upload, and put
// back into A, R, G, B order when the sheet gives up an image it does not own.
class SpriteSheet
{
public:
    // The side every fitted side is below; also the answer without frames.
    static constexpr float noFittedSide = 50000.0f;

    SpriteSheet() = default;
    SpriteSheet(const SpriteSheet&) = delete;
    SpriteSheet& operator=(const SpriteSheet&) = delete;
    // Gives the image up (see giveUpImage).
    virtual ~SpriteSheet();

    // Takes the image (a previous one is given up first); with convert the
    // image is put into R, G, B, A order.
    virtual void setImage(SxImageRgbaBytes* newImage, bool convert);
    virtual void setOwnsImage(bool owns);
    // Appends the frame as frame number n: its four vertices, six indices,
    // firstIndex, average colour (pixels of the rectangle clipped to the
    // image; 0 without an image) and Lab colour.
    virtual void addFrame(SpriteFrame frame, int n);

    // Replaces image and frames: frames from the sheet text (a plist with
    // "count" and "%d_name", "%d_x", "%d_y", "%d_width", "%d_height" for
    // 1 ... count), every number multiplied by scale. "count" is held to the
    // frames the text holds keys for. Text that is not XML gives no frames;
    // the image is converted either way when convertImage is set.
    void loadFromPlistText(SxImageRgbaBytes* newImage, const juce::String& text, float scale);

    int getNumFrames() const noexcept { return (int) frames.size(); }
    // The n-th frame; an empty frame for a number outside the list.
    const SpriteFrame& getFrame(int n) const noexcept;
    // The texture coordinates of the frame's corners top-left, top-right,
    // bottom-right, bottom-left as (s, t) pairs; all 0 without an image of
    // non-zero size or for a number outside the list.
    void getTexCoords(int n, float* out) const noexcept;
    // The frame's aspect ratio fitted into the box (width, height in x, y).
    SxPoint fitFrameSize(int n, float boxWidth, float boxHeight) const noexcept;
    // The smallest side of any fitted frame; noFittedSide without frames.
    float smallestFittedSide(float boxWidth, float boxHeight) const noexcept;
    // Rescales every frame rectangle from the image's size to width x height;
    // the image itself is not resized.
    void scaleFrames(float width, float height) noexcept;
    // A new image (the caller's reference) of the frame's pixels; null
    // without an image or for a number outside the list.
    SxImageRgbaBytes* copyFrameImage(int n) const;

    std::vector<SpriteFrame> frames;
    SxImageRgbaBytes* image = nullptr;
    bool ownsImage = true;
    bool convertImage = true;
    // The GL texture of the image while a renderer has it uploaded.
    GLuint textureId = 0;
    std::vector<SpriteVertex> vertices;
    std::vector<int32_t> indices;

private:
    // Releases an owned image; restores A, R, G, B order of one not owned
    // when convertImage is set. Afterwards there is no image.
    void giveUpImage() noexcept;
};
