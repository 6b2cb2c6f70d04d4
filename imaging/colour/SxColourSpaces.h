#pragma once

// Conversions of one colour between gamma-encoded RGB (0..1) and thirteen
// other spaces. Each takes three pointers for its results first, then its
// three inputs; results are written on every path and nothing is clamped.
// The matrix, XYZ, Lab, Luv, LCh and CAT02 arithmetic runs in double
// precision and is rounded to float when stored; HSV and HSL work in single
// precision. XYZ, Lab, Luv and LCh use the D65 white X 0.950456, Y 1,
// Z 1.088754.
//
// Units: YUV Y 0..1, U about +-0.436, V about +-0.615; YCbCr (studio) Y
// 16..235, Cb and Cr 16..240; JPEG YCbCr all 0..1 with chroma centred on
// 0.5; YPbPr Y 0..1, Pb and Pr +-0.5; YDbDr Db and Dr +-1.333; YIQ I about
// +-0.596, Q about +-0.523; HSV, HSL, HSI hue in degrees (0..360), the rest
// 0..1; Lab and Luv L 0..100; LCh hue in degrees.

void rgbToYuv(float* y, float* u, float* v, float r, float g, float b);
void yuvToRgb(float* r, float* g, float* b, float y, float u, float v);
void rgbToYCbCr(float* y, float* cb, float* cr, float r, float g, float b);
void yCbCrToRgb(float* r, float* g, float* b, float y, float cb, float cr);
void rgbToJpegYCbCr(float* y, float* cb, float* cr, float r, float g, float b);
void jpegYCbCrToRgb(float* r, float* g, float* b, float y, float cb, float cr);
void rgbToYPbPr(float* y, float* pb, float* pr, float r, float g, float b);
void yPbPrToRgb(float* r, float* g, float* b, float y, float pb, float pr);
void rgbToYDbDr(float* y, float* db, float* dr, float r, float g, float b);
void yDbDrToRgb(float* r, float* g, float* b, float y, float db, float dr);
void rgbToYiq(float* y, float* i, float* q, float r, float g, float b);
void yiqToRgb(float* r, float* g, float* b, float y, float i, float q);

// Hexcone spaces. Grey gives hue and saturation 0; ties of the largest
// channel go to red, then green. A hue that is not finite gives black.
void rgbToHsv(float* h, float* s, float* v, float r, float g, float b);
void hsvToRgb(float* r, float* g, float* b, float h, float s, float v);
void rgbToHsl(float* h, float* s, float* l, float r, float g, float b);
void hslToRgb(float* r, float* g, float* b, float h, float s, float l);
void rgbToHsi(float* h, float* s, float* i, float r, float g, float b);
void hsiToRgb(float* r, float* g, float* b, float h, float s, float i);

// CIE spaces. xyzToRgb uses the four-decimal sRGB matrix (not the exact
// inverse of rgbToXyz's): a colour with a negative linear channel is shifted
// up by it, not clipped, and values above 1 are returned as they are.
void rgbToXyz(float* x, float* y, float* z, float r, float g, float b);
// The two halves of rgbToXyz: the sRGB decoding of one channel, and the
// matrix on linear channels.
float srgbToLinear(float c);
void linearRgbToXyz(float* x, float* y, float* z, float linearR, float linearG, float linearB);
void xyzToRgb(float* r, float* g, float* b, float x, float y, float z);
void xyzToLab(float* l, float* a, float* b, float x, float y, float z);
void labToXyz(float* x, float* y, float* z, float l, float a, float b);
void xyzToLuv(float* l, float* u, float* v, float x, float y, float z);
void luvToXyz(float* x, float* y, float* z, float l, float u, float v);
void xyzToLch(float* l, float* c, float* h, float x, float y, float z);
void lchToXyz(float* x, float* y, float* z, float l, float c, float h);
void xyzToCat02Lms(float* l, float* m, float* s, float x, float y, float z);
void cat02LmsToXyz(float* x, float* y, float* z, float l, float m, float s);

// Compositions through XYZ.
void rgbToLab(float* l, float* a, float* b, float r, float g, float bl);
void labToRgb(float* r, float* g, float* b, float l, float a, float bl);
void rgbToLuv(float* l, float* u, float* v, float r, float g, float b);
void luvToRgb(float* r, float* g, float* b, float l, float u, float v);
void rgbToLch(float* l, float* c, float* h, float r, float g, float b);
void lchToRgb(float* r, float* g, float* b, float l, float c, float h);
void rgbToCat02Lms(float* l, float* m, float* s, float r, float g, float b);
void cat02LmsToRgb(float* r, float* g, float* b, float l, float m, float s);
