#pragma once

#include <GLES2/gl2.h>

// The next pending GL error (glGetError); GL_NO_ERROR when there is none.
// Needs the shared context current.
GLenum getGLError();
