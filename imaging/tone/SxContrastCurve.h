#pragma once

class SxImageRgbaBytes;

// Brightness, then an S-curve contrast, on every colour channel (alpha
// kept). Brightness below 0 scales a channel by 1 + brightness, above 0 lifts
// it by (1 - V / 255) x brightness x 255; it is held within -1..1. Contrast
// is held within -0.99..0.99; with K = V / 255 and m = 2 min(K, 1 - K), the
// curve is m^(1 + c) / 2 below 0 and m^(1 / (1 - c)) / 2 above, mirrored
// about the middle. 0 leaves a step out; a setting that is NaN counts as 0.
// The amount mixes each channel with itself and so has no effect; it is kept
// so that callers can pass it.
void adjustBrightnessContrastCurve(SxImageRgbaBytes& image, float amount, float brightness, float contrast);
