#pragma once

#include <cstdint>

class SxImageAlphaByte;

// Smallest and largest sample of a plane, followed by four further values
// that getRange sets to 1, 0, 0, 0.
struct FloatPlaneRange
{
    float minimum = 65535.0f;
    float maximum = -65535.0f;
    float further[4] = { 1.0f, 0.0f, 0.0f, 0.0f };
};

// Single-channel float raster (height maps, relief planes). Sample (x, y) is
// at data[y x width + x]. A plane frees its samples only when it owns them.
class FloatPlane
{
public:
    FloatPlane() = default;
    // Zero-filled samples owned by the plane; a size refused by the pixel
    // limit (or memory) leaves the plane empty.
    FloatPlane(int width, int height);
    // Views samples the caller owns and keeps alive.
    FloatPlane(int width, int height, float* samplesToView) noexcept;
    FloatPlane(const FloatPlane&) = delete;
    FloatPlane& operator=(const FloatPlane&) = delete;
    virtual ~FloatPlane();

    bool isValid() const noexcept { return data != nullptr && width > 0 && height > 0; }

    // A new plane owning a copy of the samples (the caller deletes it); null
    // when this plane has none or memory runs out.
    FloatPlane* clone() const;

    // Fills range with the smallest and largest sample (NaN samples are
    // passed over), then 1, 0, 0, 0; a plane without samples leaves 65535 and
    // -65535. Returns range.
    FloatPlaneRange& getRange(FloatPlaneRange& range) const noexcept;

    float* data = nullptr;
    int width = 0;
    int height = 0;
    bool ownsData = false;
};

// Single-channel raster of unsigned 16-bit samples; it owns its samples.
struct Plane16
{
    Plane16() = default;
    Plane16(const Plane16&) = delete;
    Plane16& operator=(const Plane16&) = delete;
    ~Plane16();

    // Frees the samples and allocates width x height zeros; false (plane left
    // empty) when the size is refused.
    bool allocate(int newWidth, int newHeight);
    void freeSamples() noexcept;

    uint16_t* data = nullptr;
    int width = 0;
    int height = 0;
};

// Widens a mask into plane: each value = mask byte x 256 + 255, so 0 becomes
// 255 and 255 becomes 65535. An empty mask (or a refused size) leaves the
// plane empty. Returns plane.
Plane16& alphaToPlane16(Plane16& plane, const SxImageAlphaByte& mask);

// Each mask byte trunc(v x 255) clamped to 0..255 (NaN gives 0), over the
// area common to the plane and the mask.
void setFromFloatPlane(SxImageAlphaByte& mask, const FloatPlane& plane) noexcept;
