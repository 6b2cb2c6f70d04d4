/*
 * Measures how the GPU computes and rounds by drawing small shaders over synthetic images and
 * writing the resulting bytes as text to the console or to files under /tmp/h65. The assertions
 * cover the GL context, the filter setup and a non-null result; the numbers themselves are meant
 * to be read, not judged. A probe renders inside a session block and reads the raster after the
 * block has closed. The environment variables PROBE_S, PROBE_W, PROBE_H and PROBE_V change the
 * blur size, image size and direction where a probe reads them.
 */
#include "OpsTestSupport.h"
#include "gpu/GPUImageFilter.h"
#include "gpu/filters/GPUImageFractionalBoxBlurFilter.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <cmath>
#include <map>

namespace {
// Shifts the sampling point back by blurSize texels along the axis whose texel offset is not zero.
// The shift is done per vertex, so the fragment shader gets an interpolated coordinate.
const juce::String probeVertex =
    "attribute vec4 position;\n"
    "attribute vec4 inputTextureCoordinate;\n"
    "uniform highp float texelWidthOffset;\n"
    "uniform highp float texelHeightOffset;\n"
    "uniform highp float blurSize;\n"
    "varying highp vec2 tap;\n"
    "void main()\n"
    "{\n"
    "    gl_Position = position;\n"
    "    highp vec2 offset = vec2(texelWidthOffset, texelHeightOffset) * blurSize;\n"
    "    tap = inputTextureCoordinate.xy - offset;\n"
    "}\n";
// Makes a single fetch and no arithmetic, so any blend of neighbours in the output comes from the
// texture sampling itself.
const juce::String probeFragment =
    "precision highp float;\n"
    "uniform sampler2D inputImageTexture;\n"
    "varying highp vec2 tap;\n"
    "void main() { gl_FragColor = texture2D(inputImageTexture, tap); }\n";
}

TEST(ZzProbe, Scale)
{
    const int W = 256, H = 16;
    RasterPtr img(new SxImageRgbaBytes(W, H));
    for (int y = 0; y < H; ++y) for (int x = 0; x < W; ++x) { uint8_t* p = img->getRow(y) + x*4; p[0]=255; p[1]=(uint8_t)x; p[2]=(uint8_t)x; p[3]=(uint8_t)x; }
    const juce::String vtx = "attribute vec4 position;\nattribute vec4 inputTextureCoordinate;\nvarying highp vec2 tc;\nvoid main(){ gl_Position = position; tc = inputTextureCoordinate.xy; }\n";
    // Multiplies by k and writes the product three times: as it is, a tenth of a level higher and
    // a tenth lower. Near a rounding tie the three differ. For x = 5 and k = 0.7 the product is
    // 3.5 levels, and the shifted ones are 3.6 and 3.4, which round to 4 and 3.
    const juce::String frag = "precision highp float;\nuniform sampler2D inputImageTexture;\nvarying highp vec2 tc;\nuniform highp float k;\n"
        "void main(){ highp vec4 t = texture2D(inputImageTexture, tc); gl_FragColor = vec4(t.r * k, t.g * k + 0.1/255.0, t.b * k - 0.1/255.0, 1.0); }\n";
    FILE* fp = fopen("/tmp/h65/scale.txt", "w");
    for (float k : { 0.6f, 0.7f, 0.3f, 1.0f, 0.999f, 0.501f })
    {
        RasterPtr out;
        {
            GpuTestSession session;
            ASSERT_TRUE(makeSharedGLContextCurrent());
            NodePtr<GPUImageFilter> f(new GPUImageFilter());
            ASSERT_TRUE(f->initWithTexts(vtx, frag));
            f->setFloat(k, "k");
            out = renderOnce(*img, f.get(), f.get());
        }
        ASSERT_NE(out, nullptr);
        // All rows hold the same ramp, so row 3 stands for the whole image.
        for (int x = 0; x < W; ++x)
            fprintf(fp, "%f %d %d %d %d\n", k, x, out->getRow(3)[x*4+1], out->getRow(3)[x*4+2], out->getRow(3)[x*4+3]);
    }
    fclose(fp);
}

TEST(ZzProbe, TexelError)
{
    const int W = 256, H = 4;
    RasterPtr img(new SxImageRgbaBytes(W, H));
    for (int y = 0; y < H; ++y) for (int x = 0; x < W; ++x) { uint8_t* p = img->getRow(y) + x*4; p[0]=(uint8_t)x; p[1]=(uint8_t)x; p[2]=(uint8_t)x; p[3]=(uint8_t)x; }
    const juce::String vtx = "attribute vec4 position;\nattribute vec4 inputTextureCoordinate;\nvarying highp vec2 tc;\nvoid main(){ gl_Position = position; tc = inputTextureCoordinate.xy; }\n";
    // Shows how exactly a byte arrives in the shader as a fraction of 255. The first output is the
    // distance from the nearest whole level, doubled and centred on 0.5, and the others show finer
    // and finer fractions of the value. Where tc.y is above 0.5 the fetched value is replaced by a
    // computed x / 255, as a reference to compare with.
    const juce::String frag = "precision highp float;\nuniform sampler2D inputImageTexture;\nvarying highp vec2 tc;\n"
        "void main(){ highp vec4 t = texture2D(inputImageTexture, tc); if (tc.y > 0.5) t.g = floor(gl_FragCoord.x) / 255.0; highp float e = t.g * 255.0 - floor(t.g * 255.0 + 0.5);"
        " highp float s = t.g * 65536.0; gl_FragColor = vec4(0.5 + e * 2.0, fract(t.g * 2048.0), fract(s / 256.0), fract(s)); }\n";
    RasterPtr out;
    {
        GpuTestSession session;
        ASSERT_TRUE(makeSharedGLContextCurrent());
        NodePtr<GPUImageFilter> f(new GPUImageFilter());
        ASSERT_TRUE(f->initWithTexts(vtx, frag));
        out = renderOnce(*img, f.get(), f.get());
    }
    ASSERT_NE(out, nullptr);
    // The four row centres lie at 0.125, 0.375, 0.625 and 0.875, so row 1 falls wholly in one half
    // and shows either fetched or computed values, not a mix.
    for (int x = 0; x < W; x += 1)
        std::printf("T %d %d %d %d %d\n", x, out->getRow(1)[x*4], out->getRow(1)[x*4+1], out->getRow(1)[x*4+2], out->getRow(1)[x*4+3]);
}

TEST(ZzProbe, Precision)
{
    const int W = 64, H = 4;
    // Supplies just the size; the shader works from gl_FragCoord and never samples the texture, so
    // the pixels are not filled in.
    RasterPtr img(new SxImageRgbaBytes(W, H));
    const juce::String vtx = "attribute vec4 position;\nattribute vec4 inputTextureCoordinate;\nvarying highp vec2 tc;\nvoid main(){ gl_Position = position; tc = inputTextureCoordinate.xy; }\n";
    // Computes three expressions that would be zero in exact arithmetic and centres what remains
    // on 0.5. Adding and subtracting 2048 exposes a short mantissa: with 11 significant bits 2049
    // rounds to 2048, so x = 1 leaves -1 and the output is 0.25. With 32-bit floats that output
    // stays at 0.5.
    const juce::String frag = "precision highp float;\nuniform sampler2D inputImageTexture;\nvarying highp vec2 tc;\nuniform highp float big;\n"
        "void main(){ highp float x = floor(gl_FragCoord.x); highp float v = (x + big) - big - x; highp float w = x / 255.0 * 255.0 - x;"
        " highp float u = (x * 0.01 + 1.0) * 100.0 - 100.0 - x; gl_FragColor = vec4(0.5 + v * 0.25, 0.5 + w * 100.0, 0.5 + u * 0.5, 1.0); }\n";
    RasterPtr out;
    {
        GpuTestSession session;
        ASSERT_TRUE(makeSharedGLContextCurrent());
        NodePtr<GPUImageFilter> f(new GPUImageFilter());
        ASSERT_TRUE(f->initWithTexts(vtx, frag));
        f->setFloat(2048.0f, "big");
        out = renderOnce(*img, f.get(), f.get());
    }
    ASSERT_NE(out, nullptr);
    for (int x = 0; x < W; x += 1)
        std::printf("P %d %d %d %d\n", x, out->getRow(1)[x*4], out->getRow(1)[x*4+1], out->getRow(1)[x*4+2]);
}

TEST(ZzProbe, Ramp)
{
    const int W = 4096, H = 256;
    RasterPtr img(new SxImageRgbaBytes(W, H));
    const juce::String vtx = "attribute vec4 position;\nattribute vec4 inputTextureCoordinate;\nvarying highp vec2 tc;\nvoid main(){ gl_Position = position; tc = inputTextureCoordinate.xy; }\n";
    // Gives each pixel its own value in steps of 1 / 1048576, as 4096 * 256 = 1048576. Taking 0.5
    // off gl_FragCoord turns pixel centres into whole numbers: x = 1, y = 2 gives 258 / 1048576.
    const juce::String frag = "precision highp float;\nuniform sampler2D inputImageTexture;\nvarying highp vec2 tc;\n"
        "void main(){ highp float v = (gl_FragCoord.x - 0.5) / 4096.0 + (gl_FragCoord.y - 0.5) / 1048576.0; gl_FragColor = vec4(v, v, v * 0.5, 1.0); }\n";
    RasterPtr out;
    {
        GpuTestSession session;
        ASSERT_TRUE(makeSharedGLContextCurrent());
        NodePtr<GPUImageFilter> f(new GPUImageFilter());
        ASSERT_TRUE(f->initWithTexts(vtx, frag));
        out = renderOnce(*img, f.get(), f.get());
    }
    ASSERT_NE(out, nullptr);
    FILE* fp = fopen("/tmp/h65/ramp.txt", "w");
    // The first number is the value's numerator, x * 256 + y, and it rises line by line because x
    // is the outer factor in it; sorted by it, the output shows where a byte steps to the next
    // level.
    for (int y = 0; y < H; ++y) for (int x = 0; x < W; ++x)
        fprintf(fp, "%d %d %d\n", x * H + y, out->getRow(y)[x*4], out->getRow(y)[x*4+2]);
    fclose(fp);
}

TEST(ZzProbe, BoxData)
{
    const int W = 4000, H = 4;
    RasterPtr img(new SxImageRgbaBytes(W, H));
    // A fixed seed makes the noise the same on each run. The unsigned arithmetic wraps by
    // definition, and the top byte is taken because the low bits of such a generator repeat after
    // short periods.
    uint32_t s = 777;
    std::vector<uint8_t> col(W * 4);
    for (auto& v : col) { s = s * 1664525u + 1013904223u; v = (uint8_t) (s >> 24); }
    // All four rows are equal, so mixing between rows brings in no other values and what changes
    // comes from the horizontal neighbours.
    for (int y = 0; y < H; ++y) for (int x = 0; x < W; ++x) { uint8_t* p = img->getRow(y) + x*4; p[0]=255; for (int c = 1; c < 4; ++c) p[c] = col[x*4+c]; }
    RasterPtr out;
    {
        GpuTestSession session;
        ASSERT_TRUE(makeSharedGLContextCurrent());
        NodePtr<GPUImageFractionalBoxBlurFilter> f(new GPUImageFractionalBoxBlurFilter());
        f->useProgramCache = true;
        ASSERT_TRUE(f->initWithAlphaMode(false));
        // The blur size is 0.5 unless PROBE_S is set.
        ASSERT_TRUE(f->setBlurSize(std::getenv("PROBE_S") ? (float) atof(std::getenv("PROBE_S")) : 0.5f));
        f->setIterations(1);
        out = renderOnce(*img, f.get(), f.get());
    }
    ASSERT_NE(out, nullptr);
    FILE* fp = fopen("/tmp/h65/box.txt", "w");
    // Skips the first and last columns, which lack a neighbour on one side. A line holds the left,
    // middle and right input bytes and then the output byte.
    for (int x = 1; x < W - 1; ++x) for (int c = 1; c < 4; ++c)
        fprintf(fp, "%d %d %d %d\n", col[(x-1)*4+c], col[x*4+c], col[(x+1)*4+c], out->getRow(1)[x*4+c]);
    fclose(fp);
}

TEST(ZzProbe, MixRounding)
{
    const int W = 256, H = 256;
    // Byte 1 is x * 37 modulo 256. As 37 is odd, the 256 columns take each value once, and
    // neighbours lie far apart: x = 6 gives 222 and x = 7 gives 3. Byte 2 is constant along a row,
    // so blending two horizontal neighbours should return it unchanged.
    RasterPtr img(new SxImageRgbaBytes(W, H));
    // texel (x, y): channel 1 = x, channel 2 = y, channel 3 = (x*7+y*13)&255
    for (int y = 0; y < H; ++y) for (int x = 0; x < W; ++x) { uint8_t* p = img->getRow(y) + x*4; p[0]=255; p[1]=(uint8_t)((x*37)&255); p[2]=(uint8_t)y; p[3]=(uint8_t)((x*7+y*13)&255); }
    RasterPtr out;
    {
        GpuTestSession session;
        ASSERT_TRUE(makeSharedGLContextCurrent());
        NodePtr<GPUImageFilter> f(new GPUImageFilter());
        ASSERT_TRUE(f->initWithTexts(probeVertex, probeFragment));
        f->setFloat(1.0f / W, "texelWidthOffset");
        f->setFloat(0.0f, "texelHeightOffset");
        // Half a texel puts the tap midway between texels x - 1 and x, where linear sampling
        // weighs both equally and the rounding of halves shows.
        f->setFloat(0.5f, "blurSize");
        out = renderOnce(*img, f.get(), f.get());
    }
    ASSERT_NE(out, nullptr);
    FILE* fp = fopen("/tmp/h65/mix.txt", "w");
    // Starts at x = 1 because the line printed includes the texel to the left.
    for (int y = 0; y < H; ++y) for (int x = 1; x < W; ++x)
        for (int c = 1; c < 4; ++c)
            fprintf(fp, "%d %d %d %d %d %d\n", x, y, c, img->getRow(y)[(x-1)*4+c], img->getRow(y)[x*4+c], out->getRow(y)[x*4+c]);
    fclose(fp);
}

TEST(ZzProbe, TapWeights)
{
    const char* env = std::getenv("PROBE_W");
    const int W = env ? atoi(env) : 360, H = std::getenv("PROBE_H") ? atoi(std::getenv("PROBE_H")) : 270;
    const float size = std::getenv("PROBE_S") ? (float) atof(std::getenv("PROBE_S")) : 0.5f;
    // The mere presence of PROBE_V selects the vertical direction, whatever its value.
    const bool vertical = std::getenv("PROBE_V") != nullptr;
    RasterPtr img(new SxImageRgbaBytes(W, H));
    // Neighbours along the tested axis alternate between 0 and 255, so a blend of two of them
    // gives away the weight that was used.
    for (int y = 0; y < H; ++y) for (int x = 0; x < W; ++x) { uint8_t* p = img->getRow(y) + x*4; int v = ((vertical ? y : x) % 2) ? 255 : 0; p[0]=255; p[1]=v; p[2]=v; p[3]=v; }
    RasterPtr out;
    {
        GpuTestSession session;
        ASSERT_TRUE(makeSharedGLContextCurrent());
        NodePtr<GPUImageFilter> f(new GPUImageFilter());
        ASSERT_TRUE(f->initWithTexts(probeVertex, probeFragment));
        f->setFloat(vertical ? 0.0f : 1.0f / W, "texelWidthOffset");
        f->setFloat(vertical ? 1.0f / H : 0.0f, "texelHeightOffset");
        f->setFloat(size, "blurSize");
        out = renderOnce(*img, f.get(), f.get());
    }
    ASSERT_NE(out, nullptr);
    // value at tap: texel below i = floor(c - size - 0.5) , weight w. v = mix(t_i, t_i+1, w).
    std::map<int,int> hist;
    FILE* fp = fopen("/tmp/h65/weights.txt", "w");
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            int v = out->getRow(y)[x*4+1];
            // Turns the tap into a texel index: the pixel centre less the shift, less half a
            // texel. For x = 10 and size 0.5 this is 9.5, so the texel below is 9 and the expected
            // weight is 128 of 256. For x = 0 the texel below is -1, outside the image, and the
            // texture's wrap mode decides what is read.
            double pos = (vertical ? y : x) + 0.5 - size - 0.5;
            int below = (int) std::floor(pos);
            // In C++ the remainder of a negative number is not positive, so 2 is added and the
            // remainder taken again; -1 then counts as odd.
            bool belowIsZero = (((below % 2) + 2) % 2) == 0;
            // recover w: find w in 0..255 with mix
            int found = -1, exactW = (int) std::lround((pos - below) * 256);
            int cands = 0;
            // Tries the 256 weights in a fixed-point mix and keeps the one nearest the expected
            // weight, as several can give the same byte. With a = 255, b = 0 and v = 128 both 127
            // and 128 fit, and 128 is kept. The formula relies on the right shift rounding
            // negative numbers down.
            for (int w = 0; w < 256; ++w) {
                int a = belowIsZero ? 0 : 255, b = belowIsZero ? 255 : 0;
                if (a + (((b - a) * w + 128) >> 8) == v) { if (found < 0 || std::abs(w-exactW) < std::abs(found-exactW)) found = w; ++cands; }
            }
            // If no weight fits, found is still -1 and d becomes -1 - exactW, for example -129,
            // which stands out from small deviations.
            int d = found - exactW;
            hist[d]++;
            // Writes one line of deviations per image row, so the file keeps the layout of the
            // image.
            fprintf(fp, "%d ", d);
        }
        fprintf(fp, "\n");
    }
    fclose(fp);
    // std::map is ordered by key, so the deviations are listed from lowest to highest.
    for (auto& kv : hist) std::printf("weight - expected %d: %d pixels\n", kv.first, kv.second);
}
#include "gpu/filters/StrokeShaderTexts.h"
// Prints the shader source held in the string; it renders nothing and opens no session.
TEST(ZzProbe, PrintTexts)
{
    std::printf("%s\n----\n", lightenFragmentShaderText.toRawUTF8());
}
