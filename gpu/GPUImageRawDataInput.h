#pragma once

#include "gpu/GPUImageOutput.h"

#include <cstdint>

// The source node: uploads raster bytes (rows from row 0, packed, A, R, G, B)
// into its output texture and hands the frame to its targets.
class GPUImageRawDataInput : public GPUImageOutput
{
public:
    void cleanup() override;
    SxPoint outputSize() override { return uploadedSize; }

    // False for no bytes, a size below 1 x 1, or a failed upload.
    virtual bool replaceData(const uint8_t* bytes, const SxPoint& size);

    bool uploadBytes(const uint8_t* bytes);
    // Every target gets the upload's size, then draws. False when one failed.
    bool pushFrame();
    SxPoint uploadedImageSize() const noexcept { return uploadedSize; }

    SxPoint uploadedSize { 0.0f, 0.0f };
};
