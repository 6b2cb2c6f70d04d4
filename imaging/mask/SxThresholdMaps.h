#pragma once

class SxImageAlphaByte;
class SxImageRgbaBytes;

// Automatic threshold of a mask, in place, by Otsu's between-class score
// (single precision, as the score is defined): 255 at or below the chosen
// level, 0 above it. The first of equal scores wins; a mask of one value
// keeps the level 0.
void thresholdAlphaOtsu(SxImageAlphaByte& mask);

// The level thresholdAlphaOtsu uses for the mask.
int otsuLevel(const SxImageAlphaByte& mask);

// Colour saliency: the squared distance in byte-encoded Lab of each pixel,
// after a blur of blurRadius, from the image's mean colour (taken before the
// blur), written as grey to R, G and B and scaled so the most salient pixel is
// 255 (all 0 when none differs); alpha is that of the blurred Lab image. The
// map is made at the source's size and written over the area both images
// share. A radius that is not a number leaves the destination as it was.
void saliencyMapRgba(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float blurRadius);
