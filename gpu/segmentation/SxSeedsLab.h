#pragma once

class SxImageRgbaBytes;

// The superpixels' Lab copy made on the GPU (imaging/segmentation/SEEDSRevised.h):
// convertRgbToLabGpu under gpuRenderLock. False without a GL context or on any
// GPU failure, with the image unchanged.
bool convertRgbToLabForSeeds(SxImageRgbaBytes& image);
