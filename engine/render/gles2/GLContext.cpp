/*
 * Opens an EGL display and makes an off-screen GL ES 2 context that draws into a pbuffer. create()
 * finds a display, a config and a context, then leaves the surface to resize(), which also makes
 * the context current; the same resize() later swaps the pbuffer for one of another size. The
 * destructor undoes the surface and the context but not the display.
 */
#include "engine/render/gles2/GLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include "engine/base/Log.h"

namespace engine {
namespace gles2 {

std::string GLContext::describe() const {
    // glGetString gives null when no context is current, and each missing part then reads "?".
    const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return std::string(r ? r : "?") + " / " + (v ? v : "?");
}

namespace {
EGLDisplay openDisplay() {
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    // Asked without a display, EGL lists its client extensions, or gives null where it cannot. The
    // list decides, since eglGetProcAddress may return a pointer for a function that is not
    // supported.
    const char* ext = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    std::string exts = ext ? ext : "";
    if (getPlatformDisplay && exts.find("EGL_MESA_platform_surfaceless") != std::string::npos) {
        EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0, minor = 0;
        if (d != EGL_NO_DISPLAY && eglInitialize(d, &major, &minor)) return d;
    }
    // Also reached when the surfaceless display exists but does not initialise.
    EGLDisplay d = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    EGLint major = 0, minor = 0;
    if (d != EGL_NO_DISPLAY && eglInitialize(d, &major, &minor)) return d;
    return EGL_NO_DISPLAY;
}
}  // namespace

std::unique_ptr<EglOffscreenContext> EglOffscreenContext::create(int width, int height) {
    if (width <= 0 || height <= 0) {
        logError("EGL: bad surface size %dx%d", width, height);
        return nullptr;
    }
    EGLDisplay display = openDisplay();
    if (display == EGL_NO_DISPLAY) {
        logError("EGL: no display (error 0x%x)", eglGetError());
        return nullptr;
    }
    // The sizes are minimums, so the config chosen may have more bits than asked for.
    const EGLint attrs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                            EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                            EGL_DEPTH_SIZE, 24, EGL_STENCIL_SIZE, 8, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, attrs, &config, 1, &count) || count < 1) {
        logError("EGL: no RGBA8 config with stencil (error 0x%x)", eglGetError());
        return nullptr;
    }
    // eglCreateContext makes a context of the API bound to the calling thread, so this comes
    // first.
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint ctxAttrs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, ctxAttrs);
    if (context == EGL_NO_CONTEXT) {
        logError("EGL: cannot create a GL ES 2 context (error 0x%x)", eglGetError());
        return nullptr;
    }
    // From here the object owns the context: if resize fails, its destructor destroys it.
    std::unique_ptr<EglOffscreenContext> ctx(new EglOffscreenContext());
    ctx->display_ = display;
    ctx->config_ = config;
    ctx->context_ = context;
    if (!ctx->resize(width, height)) return nullptr;
    log("EGL: off-screen %dx%d on %s", width, height, ctx->describe().c_str());
    return ctx;
}

bool EglOffscreenContext::resize(int width, int height) {
    const EGLint pbAttrs[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    // The new surface is made and current before the old one goes, so a failure at either step
    // leaves the old surface, width_ and height_ as they were. On the first call surface_ is null
    // and there is nothing to destroy.
    EGLSurface surface = eglCreatePbufferSurface(display_, config_, pbAttrs);
    if (surface == EGL_NO_SURFACE) {
        logError("EGL: cannot create a %dx%d pbuffer (error 0x%x)", width, height, eglGetError());
        return false;
    }
    if (!eglMakeCurrent(display_, surface, surface, context_)) {
        logError("EGL: make-current failed (error 0x%x)", eglGetError());
        eglDestroySurface(display_, surface);
        return false;
    }
    if (surface_) eglDestroySurface(display_, surface_);
    surface_ = surface;
    width_ = width;
    height_ = height;
    return true;
}

EglOffscreenContext::~EglOffscreenContext() {
    if (!display_) return;
    // Unbound first, because EGL puts off destroying a surface or context that is still current.
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (surface_) eglDestroySurface(display_, surface_);
    if (context_) eglDestroyContext(display_, context_);
    // The display stays initialised: Mesa shares it process-wide and later contexts reuse it.
}

bool EglOffscreenContext::makeCurrent() {
    return eglMakeCurrent(display_, surface_, surface_, context_) == EGL_TRUE;
}

// Swapping has no effect on a pbuffer; glFinish acts on whichever context is current, so this one
// has to be.
void EglOffscreenContext::swapBuffers() { glFinish(); }

}  // namespace gles2
}  // namespace engine
