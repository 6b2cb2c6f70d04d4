#pragma once

struct LocalContrastSettings;
class SxImageRgbaBytes;

// Local contrast enhancement by local histogram equalisation, approximated
// with a truncated sine series: the window mean of T(v - u) over each pixel's
// neighbours u splits into window means of cos(w u) and sin(w u), which are
// box filters of per-pixel tables, so every term costs two box filters
// whatever the window size. The new luminance is recombined with the source
// colour (see SxLuminanceRestoration.h); the destination's alpha is kept.
//
// Every run carries its own settings, so runs on different threads do not
// interfere. A run answers false and leaves the destination unchanged when
// it cannot be done: sizes that differ or are empty, arguments that are not
// finite, settings it does not offer (diagnostic fields, two-byte
// precision, biased diffusion, list files), a window that does not fit
// inside the image, or coefficients too large for the integer passes.

// The entry. Radius r sets the window W = trunc((100 r + 10) s), held to
// min(width, height) - 1, with s = max(width, height) / 1024; terms t gives
// 15 t series terms; the HE value h the curve exponent f = 1 - h (h = 1 is
// plain equalisation, h = 0 a local-mean difference); smoother m a Gaussian
// of 100 m grey levels on the curve; pass-through q keeps the share
// P = 1 - q of the original luminance. Source and destination may be the
// same image and must have the same size.
bool enhanceLocalContrast(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float radius,
                          float heValue, float terms, float smoother, float passThrough);

// The entry in place with r = 0.5, h = 1, t = 3, m = 0, q = 0.45.
bool enhanceLocalContrastDefault(SxImageRgbaBytes& image);

// The settings the entry runs with for an image of this size; false (and
// the settings untouched) when an argument is not finite, the radius gives a
// negative window or the terms ask for more than 1000.
bool localContrastSettingsFor(LocalContrastSettings& settings, int width, int height, float radius, float heValue,
                              float terms, float smoother, float passThrough);

// One run with the given settings (the entry's, or changed by the caller,
// for example to set the verbose report on the standard error stream).
bool runLocalContrast(LocalContrastSettings settings, SxImageRgbaBytes& destination,
                      const SxImageRgbaBytes& source);
