/*
 * Sets up the off-screen EGL contexts of the process, OpenGL ES 2 by default and desktop OpenGL
 * when useDesktopGL is set, both on one display and each with its own 1 x 1 pbuffer.
 * makeSharedGLContextCurrent creates the chosen context on first use, binds it to the calling
 * thread and counts the use; the release functions lower that count and unbind. useCount and the
 * handles are plain fields with no locking here, so callers must hold gpuRenderLock. Failures end
 * in logGpuFailure, which writes the log and records the operation error.
 */
#include "gpu/GPUImageOpenGLESContext.h"

#include "core/SxOperationError.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <atomic>

bool useDesktopGL = false;
juce::CriticalSection gpuRenderLock;
int maxTextureSize = -1;

namespace
{
    // Atomic, so the static hooks can read and set these from a thread that does not hold
    // gpuRenderLock.
    std::atomic<int> setUpCount { 0 };
    std::atomic<int> bindCallCount { 0 };
    std::atomic<int> maxTextureSizeOverride { 0 };

    // A code outside the table is given in hex: 12345 becomes "EGL error 0x3039".
    juce::String eglErrorText(EGLint error)
    {
        struct Name { EGLint code; const char* text; };
        static const Name names[] = {
            { EGL_SUCCESS, "EGL_SUCCESS" },
            { EGL_NOT_INITIALIZED, "EGL_NOT_INITIALIZED" },
            { EGL_BAD_ACCESS, "EGL_BAD_ACCESS" },
            { EGL_BAD_ALLOC, "EGL_BAD_ALLOC" },
            { EGL_BAD_ATTRIBUTE, "EGL_BAD_ATTRIBUTE" },
            { EGL_BAD_CONFIG, "EGL_BAD_CONFIG" },
            { EGL_BAD_CONTEXT, "EGL_BAD_CONTEXT" },
            { EGL_BAD_CURRENT_SURFACE, "EGL_BAD_CURRENT_SURFACE" },
            { EGL_BAD_DISPLAY, "EGL_BAD_DISPLAY" },
            { EGL_BAD_MATCH, "EGL_BAD_MATCH" },
            { EGL_BAD_NATIVE_PIXMAP, "EGL_BAD_NATIVE_PIXMAP" },
            { EGL_BAD_NATIVE_WINDOW, "EGL_BAD_NATIVE_WINDOW" },
            { EGL_BAD_PARAMETER, "EGL_BAD_PARAMETER" },
            { EGL_BAD_SURFACE, "EGL_BAD_SURFACE" },
            { EGL_CONTEXT_LOST, "EGL_CONTEXT_LOST" },
        };
        for (const auto& name : names)
            if (name.code == error)
                return name.text;
        return "EGL error 0x" + juce::String::toHexString((int) error);
    }

    juce::String describeEglErrorPlainly(EGLint error)
    {
        switch (error)
        {
            case EGL_BAD_ALLOC: return "the graphics driver had not enough memory";
            case EGL_CONTEXT_LOST: return "the graphics context was lost";
            case EGL_NOT_INITIALIZED:
            case EGL_BAD_DISPLAY: return "no graphics display could be opened";
            default: return "the graphics context could not be set up";
        }
    }

    void logEglFailure(const juce::String& step)
    {
        // eglGetError also resets the thread's error, so it is read once, before any other EGL
        // call, and the one value serves both texts.
        const EGLint error = eglGetError();
        logGpuFailure(step + " failed (" + eglErrorText(error) + ")", describeEglErrorPlainly(error));
    }

    EGLDisplay openEglDisplay()
    {
        // An extension function has to be looked up at run time. Even a non-null pointer may yield
        // no display where the platform is not supported, so the result is tested as well as the
        // pointer.
        auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
            eglGetProcAddress("eglGetPlatformDisplayEXT"));

        EGLDisplay display = EGL_NO_DISPLAY;
        if (getPlatformDisplay != nullptr)
            display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);

        // Without the surfaceless platform the default display serves as well.
        if (display == EGL_NO_DISPLAY)
            display = eglGetDisplay(EGL_DEFAULT_DISPLAY);

        return display;
    }

    bool chooseConfig(EGLDisplay display, const EGLint* attributes, EGLConfig& config, const char* what)
    {
        EGLint count = 0;
        if (eglChooseConfig(display, attributes, &config, 1, &count) != EGL_TRUE)
        {
            logEglFailure(juce::String("eglChooseConfig for ") + what);
            return false;
        }
        // eglChooseConfig can succeed and still match nothing; the count is then 0 and config must
        // not be used.
        if (count < 1)
        {
            logGpuFailure(juce::String("no EGL config for ") + what);
            return false;
        }
        return true;
    }

    bool bindEgl(EGLDisplay display, EGLSurface surface, EGLContext context)
    {
        // Counts each attempt, a failed one too; unbindEgl leaves the count alone.
        ++bindCallCount;
        if (eglMakeCurrent(display, surface, surface, context) == EGL_TRUE)
            return true;
        logEglFailure("eglMakeCurrent");
        return false;
    }

    void unbindEgl(EGLDisplay display)
    {
        if (eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT) != EGL_TRUE)
            logEglFailure("eglMakeCurrent (release)");
    }

    // One pixel is enough: filters draw into framebuffers of their own, and the surface only
    // serves to make a context current.
    const EGLint pbufferAttributes[] = { EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE };
}

GPUImageOpenGLESContext::~GPUImageOpenGLESContext()
{
    // The holder lives as long as the process; the EGL objects are never
    // destroyed, so nothing is released here.
}

GPUImageOpenGLESContext* GPUImageOpenGLESContext::sharedInstance()
{
    // C++ initialises a function-local static once even when threads race for it. The object is
    // never deleted, so its address stays valid until the process ends.
    static GPUImageOpenGLESContext* const instance = new GPUImageOpenGLESContext();
    return instance;
}

bool GPUImageOpenGLESContext::openDisplay()
{
    // Both back ends come through here, and the second one reuses the display that the first
    // opened.
    if (display != nullptr)
        return true;

    EGLDisplay newDisplay = openEglDisplay();
    if (newDisplay == EGL_NO_DISPLAY)
    {
        logEglFailure("no EGL display: eglGetDisplay");
        return false;
    }

    EGLint major = 0, minor = 0;
    if (eglInitialize(newDisplay, &major, &minor) != EGL_TRUE)
    {
        logEglFailure("eglInitialize");
        return false;
    }

    // Stored only after eglInitialize has succeeded, so a failed attempt leaves display null and
    // the next call starts over.
    display = newDisplay;
    return true;
}

void* GPUImageOpenGLESContext::createEglContext()
{
    // An existing context is returned without being bound; binding it again is left to
    // makeSharedGLContextCurrent.
    if (context != nullptr)
        return context;

    // Counts each set-up begun, including those that fail further down; createDesktopContext adds
    // to the same counter.
    ++setUpCount;

    if (! openDisplay())
        return nullptr;

    // eglCreateContext makes a context for the API bound on the calling thread, so this has to
    // come before it.
    if (eglBindAPI(EGL_OPENGL_ES_API) != EGL_TRUE)
    {
        logEglFailure("eglBindAPI(EGL_OPENGL_ES_API)");
        return nullptr;
    }

    // Name and value pairs closed by EGL_NONE. The colour sizes are minimums, so the config may
    // have more than 8 bits per channel; the pbuffer bit is needed for the surface created below.
    const EGLint configAttributes[] = {
        EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
        EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
        EGL_SAMPLE_BUFFERS, EGL_DONT_CARE,
        EGL_RED_SIZE, 8,
        EGL_GREEN_SIZE, 8,
        EGL_BLUE_SIZE, 8,
        EGL_ALPHA_SIZE, 8,
        EGL_NONE
    };

    EGLConfig config = nullptr;
    if (! chooseConfig(display, configAttributes, config, "OpenGL ES 2"))
        return nullptr;

    // A surface left by an attempt that failed at the context is reused, so retries do not pile up
    // surfaces.
    if (surface == nullptr)
    {
        EGLSurface newSurface = eglCreatePbufferSurface(display, config, pbufferAttributes);
        if (newSurface == EGL_NO_SURFACE)
        {
            logEglFailure("eglCreatePbufferSurface");
            return nullptr;
        }
        surface = newSurface;
    }

    const EGLint contextAttributes[] = { EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE };
    EGLContext newContext = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (newContext == EGL_NO_CONTEXT)
    {
        logEglFailure("eglCreateContext");
        return nullptr;
    }
    context = newContext;

    // A context that exists but could not be bound is kept: later calls bind it
    // without running the set-up again.
    if (! bindEgl(display, surface, context))
        return nullptr;

    // The swap interval applies to the surface current on this thread, so this can only follow the
    // bind.
    eglSwapInterval(display, 0);
    return context;
}

// Fills the record without binding the context, which is left to makeDesktopContextCurrent. The
// record's context is written only after the last step that can fail, so isValid() stays false
// until then; a surface made before a failure is kept for the next try.
bool GPUImageOpenGLESContext::createDesktopContext(SxDesktopGLContext& record)
{
    ++setUpCount;

    if (! openDisplay())
        return false;

    if (eglBindAPI(EGL_OPENGL_API) != EGL_TRUE)
    {
        logEglFailure("eglBindAPI(EGL_OPENGL_API)");
        return false;
    }

    const EGLint configAttributes[] = {
        EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
        EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
        EGL_RED_SIZE, 8,
        EGL_GREEN_SIZE, 8,
        EGL_BLUE_SIZE, 8,
        EGL_ALPHA_SIZE, 8,
        EGL_DEPTH_SIZE, 16,
        EGL_STENCIL_SIZE, 0,
        EGL_SAMPLE_BUFFERS, 0,
        EGL_NONE
    };

    EGLConfig config = nullptr;
    if (! chooseConfig(display, configAttributes, config, "desktop OpenGL"))
        return false;

    if (record.surface == nullptr)
    {
        EGLSurface newSurface = eglCreatePbufferSurface(display, config, pbufferAttributes);
        if (newSurface == EGL_NO_SURFACE)
        {
            logEglFailure("eglCreatePbufferSurface (desktop OpenGL)");
            return false;
        }
        record.surface = newSurface;
    }

    EGLContext newContext = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
    if (newContext == EGL_NO_CONTEXT)
    {
        logEglFailure("eglCreateContext (desktop OpenGL)");
        return false;
    }

    record.display = display;
    record.context = newContext;
    return true;
}

// The pointer is never null, but the record is invalid after a failed set-up. Each further call
// then tries again, so a lasting failure is logged each time.
SxDesktopGLContext* GPUImageOpenGLESContext::getWglContext()
{
    if (wglContext == nullptr)
        wglContext = new SxDesktopGLContext();

    if (! wglContext->isValid())
        createDesktopContext(*wglContext);

    return wglContext;
}

int GPUImageOpenGLESContext::getSetUpCount() noexcept { return setUpCount.load(); }
int GPUImageOpenGLESContext::getBindCallCount() noexcept { return bindCallCount.load(); }
void GPUImageOpenGLESContext::setMaxTextureSizeOverride(int limit) noexcept { maxTextureSizeOverride.store(limit); }

namespace
{
    // The API choice is per thread in EGL, so it is bound before every call.
    bool makeDesktopContextCurrent(GPUImageOpenGLESContext& holder)
    {
        SxDesktopGLContext* record = holder.getWglContext();
        if (! record->isValid())
            return false;

        if (eglBindAPI(EGL_OPENGL_API) != EGL_TRUE)
        {
            logEglFailure("eglBindAPI(EGL_OPENGL_API)");
            return false;
        }

        // eglGetCurrentContext answers for the API bound on this thread, so it relies on the
        // eglBindAPI above. When the desktop context is already current the bind is skipped and
        // only the use is counted.
        if (eglGetCurrentContext() != record->context
            && ! bindEgl(record->display, record->surface, record->context))
            return false;

        ++holder.useCount;
        return true;
    }

    void unbindSharedContext(GPUImageOpenGLESContext& holder)
    {
        // Goes by the switch as it stands now and unbinds only when that back end has a context.
        if (useDesktopGL)
        {
            if (holder.wglContext == nullptr || ! holder.wglContext->isValid())
                return;
            // Releasing with EGL_NO_CONTEXT affects the API bound on this thread, so the desktop
            // API is selected first.
            eglBindAPI(EGL_OPENGL_API);
            unbindEgl(holder.wglContext->display);
            return;
        }

        if (holder.context != nullptr)
            unbindEgl(holder.display);
    }
}

bool makeSharedGLContextCurrent()
{
    GPUImageOpenGLESContext& holder = *GPUImageOpenGLESContext::sharedInstance();

    if (useDesktopGL)
        return makeDesktopContextCurrent(holder);

    if (holder.context == nullptr)
    {
        // The set-up ends by binding the new context.
        if (holder.createEglContext() == nullptr)
            return false;
    }
    else if (! bindEgl(holder.display, holder.surface, holder.context))
    {
        return false;
    }

    // Reached only with the context bound. A caller that got false was not counted and must not
    // call releaseSharedGLContext for it.
    ++holder.useCount;
    return true;
}

void releaseSharedGLContext()
{
    GPUImageOpenGLESContext& holder = *GPUImageOpenGLESContext::sharedInstance();

    // With a count of 2, the first release leaves 1 and keeps the context bound; the second
    // reaches 0 and unbinds it.
    --holder.useCount;
    if (holder.useCount > 0)
        return;

    unbindSharedContext(holder);
}

void releaseSharedGLContextFully()
{
    GPUImageOpenGLESContext& holder = *GPUImageOpenGLESContext::sharedInstance();

    // At 0 there is no counted use left to undo; a negative count does go on and is brought back
    // to 0.
    if (holder.useCount == 0)
        return;

    holder.useCount = 0;
    unbindSharedContext(holder);
}

int lowerTextureLimitByOverride(int limit)
{
    const int override = maxTextureSizeOverride.load();
    // With an override of 2048, a limit of 4096 becomes 2048 while a limit of 1024 stays 1024.
    return override > 0 && override < limit ? override : limit;
}

int queryMaxTextureSize()
{
    // Starts at 0 because glGetIntegerv writes nothing without a current context; the override
    // cannot raise that 0.
    GLint limit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
    return lowerTextureLimitByOverride((int) limit);
}

void logGpuFailure(const juce::String& what)
{
    // The same words reach the log and the user, so messages with driver codes belong in the
    // two-argument form.
    logGpuFailure(what, what);
}

void logGpuFailure(const juce::String& what, const juce::String& plainWords)
{
    juce::Logger::writeToLog("GPU: " + what);
    sxSetOperationError(plainWords);
}
