#pragma once

#include <juce_core/juce_core.h>

namespace juce { class Component; }

// The desktop OpenGL context record: an EGL context on the desktop OpenGL API
// with a 1 x 1 pbuffer, living on the same display as the ES context.
struct SxDesktopGLContext
{
    void* display = nullptr;
    void* surface = nullptr;
    void* context = nullptr;

    bool isValid() const noexcept { return context != nullptr; }
};

// Holder of the one off-screen OpenGL context of the process. Every GPU
// operation runs in it; the context is made once and never destroyed.
//
// The handles are EGL's (EGLDisplay, EGLSurface, EGLContext), kept as opaque
// pointers so that this header needs no EGL include.
class GPUImageOpenGLESContext
{
public:
    virtual ~GPUImageOpenGLESContext();

    static GPUImageOpenGLESContext* sharedInstance();

    // The ES context, set up on first use (and after a failed set-up, again).
    // Null when set-up fails; the reason goes to the log.
    void* createEglContext();

    // The desktop-GL record, created on first use. Check isValid().
    SxDesktopGLContext* getWglContext();

    void* context = nullptr;
    void* display = nullptr;
    void* surface = nullptr;
    juce::Component* hostComponent = nullptr;
    SxDesktopGLContext* wglContext = nullptr;
    int useCount = 0;

    // Test hooks ---------------------------------------------------------------
    // Number of times the EGL set-up started from its first step.
    static int getSetUpCount() noexcept;
    // Number of eglMakeCurrent calls that bound a context.
    static int getBindCallCount() noexcept;
    // Lowers what queryMaxTextureSize answers (never raises it); 0 or below
    // removes the override.
    static void setMaxTextureSizeOverride(int limit) noexcept;

private:
    GPUImageOpenGLESContext() = default;

    bool openDisplay();
    bool createDesktopContext(SxDesktopGLContext& record);
};

// Process-wide switch to the desktop OpenGL back end; set before the first GPU use.
extern bool useDesktopGL;

// Held by every GPU user for the whole of its GPU work (re-entrant).
extern juce::CriticalSection gpuRenderLock;

// GL_MAX_TEXTURE_SIZE as read at start-up; -1 until then.
extern int maxTextureSize;

// Makes the shared context current on the calling thread and counts the call.
// False (and nothing counted) when the context cannot be set up or is current
// on another thread; the reason goes to the log.
bool makeSharedGLContextCurrent();

// Counts one call back; at 0 or below unbinds the context from the thread.
void releaseSharedGLContext();

// Sets a non-zero count to 0 and unbinds the context from the thread.
void releaseSharedGLContextFully();

// GL_MAX_TEXTURE_SIZE of the current context, lowered by the test override.
// 0 when no context is current.
int queryMaxTextureSize();

// A texture limit lowered by the test override.
int lowerTextureLimitByOverride(int limit);

// Logs a GPU failure in one recognisable form and states it as the calling
// thread's operation error (core/SxOperationError.h).
void logGpuFailure(const juce::String& what);

// The same where the log line names driver codes: the user reads plainWords.
void logGpuFailure(const juce::String& what, const juce::String& plainWords);
