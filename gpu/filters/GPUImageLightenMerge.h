#pragma once

#include "gpu/filters/GPUImageComposite.h"

// The lighten blend between two textures already on the GPU, drawn into a
// framebuffer the caller owns: how several passes of one tile are merged
// without reading each back. Same program and result as GPUImageLightenMode
// with the top as its second image. Set up with useProgramCache (optional),
// initialize and setStrength; cleanup frees what it made, never the caller's
// textures or framebuffers.
class GPUImageLightenMerge : public GPUImageLightenMode
{
public:
    // Draws lighten(base, top) into the framebuffer; the three share the size.
    // Needs the shared context current. False when the draw failed.
    bool mergeInto(GLuint framebuffer, const SxPoint& size, GLuint baseTexture, GLuint topTexture);

protected:
    bool bindFramebuffer() override;
    void bindAdditionalInputs() override;

private:
    GLuint targetFramebuffer = 0;
    GLuint topInputTexture = 0;
};
