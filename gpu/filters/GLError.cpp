/*
 * Each call takes one pending error off GL's record.
 */
#include "gpu/filters/GLError.h"

GLenum getGLError()
{
    return glGetError();
}
