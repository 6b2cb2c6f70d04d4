#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <vector>

// Two framebuffers of one size, each with its own RGBA texture, that passes
// draw into in turn, reading the other. Made and deleted with the shared
// context current.
class SxFramebufferPair
{
public:
    SxFramebufferPair() = default;
    SxFramebufferPair(const SxFramebufferPair&) = delete;
    SxFramebufferPair& operator=(const SxFramebufferPair&) = delete;
    ~SxFramebufferPair();

    // False (nothing left behind) when either cannot be made.
    bool create(int w, int h);
    void clearBoth(float red, float green, float blue, float alpha);
    // Binds framebuffer `into` with a viewport over the whole buffer.
    void bindForDrawing(int into);
    // Reads w x h RGBA bytes from the bottom-left of framebuffer `from`;
    // false (logged) without memory or on a GL error.
    bool read(int from, int w, int h, std::vector<uint8_t>& bytes);

    GLuint framebuffers[2] = { 0, 0 };
    GLuint textures[2] = { 0, 0 };
    int width = 0;
    int height = 0;

private:
    void free();
};
