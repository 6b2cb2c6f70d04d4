#pragma once

// Integer colour models. Every function takes and returns its values through
// references to ints, rewriting the inputs in place:
// - hue in degrees 0..359, saturation, value and lightness 0..255;
// - CMYK channels 0..255, the pull-out a percentage 0..100.
// They keep no state and may run on any thread.

// R, G, B in; H, S, V out in the same places. Grey (or black) has hue and
// saturation 0.
void rgbToHsvInt(int& redToHue, int& greenToSaturation, int& blueToValue) noexcept;
// H, S, V in; R, G, B out. A hue outside 0..359 is wrapped onto the circle.
void hsvToRgbInt(int& hueToRed, int& saturationToGreen, int& valueToBlue) noexcept;

// R, G, B in; H, S, L out in the same places.
void rgbToHslInt(int& redToHue, int& greenToSaturation, int& blueToLightness) noexcept;
// H, S, L in; R, G, B out.
void hslToRgbInt(int& hueToRed, int& saturationToGreen, int& lightnessToBlue) noexcept;

// (largest + smallest of R, G, B) / 2, rounded.
int rgbLightnessInt(int red, int green, int blue) noexcept;

// C, M, Y, K in; R, G, B out in the first three places (K is only read).
void cmykToRgbInt(int& cyanToRed, int& magentaToGreen, int& yellowToBlue, int black) noexcept;
// R, G, B and the black pull-out percentage in; C, M, Y, K out. With a
// pull-out of 0 no black is taken out and the fourth value is left as it came.
void rgbToCmykInt(int& redToCyan, int& greenToMagenta, int& blueToYellow, int& pullOutToBlack) noexcept;
