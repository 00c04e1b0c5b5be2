/*
 * Creates or adopts an OpenGL ES context and tracks which one is current on each thread.
 * createHeadless() builds an EGL context without a window and gives it a framebuffer of its own to
 * serve as the screen, while adoptCurrent() wraps a context that the caller has already made
 * current. Both run initCommon(), which records the size and driver strings that later steps and
 * hasExtension() rely on. Other rendering code reaches the context through current(), and
 * bindScreen() and readScreen() work on its screen framebuffer.
 */
#include "engine/render/GLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "engine/base/Log.h"
#include "engine/render/GLInternal.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/GLWorkClock.h"
#include "engine/render/Image.h"

namespace engine {

namespace gl {
bool checkErrors(const char* file, int line) {
    bool clean = true;
    // GL can hold several error flags at once, and each call returns and clears one, so they are
    // drained in a loop. The limit ends it should the driver keep reporting errors.
    for (int i = 0; i < 16; ++i) {
        GLenum err = glGetError();
        if (err == GL_NO_ERROR) break;
        clean = false;
        Log::print("gl", "GL error 0x%04x at %s:%d", err, file, line);
    }
    return clean;
}
}  // namespace gl

namespace {
// GL contexts are current per thread, so this pointer is too: a thread that has not made one
// current sees null.
thread_local GLContext* tCurrent = nullptr;
}

GLContext* GLContext::current() {
    return tCurrent;
}

std::unique_ptr<GLContext> GLContext::createHeadless(int width, int height) {
    if (width <= 0 || height <= 0) {
        Log::print("gl", "headless context: bad screen size %dx%d", width, height);
        return nullptr;
    }
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        Log::print("gl", "headless context: eglGetPlatformDisplayEXT is missing");
        return nullptr;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
        Log::print("gl", "headless context: no surfaceless EGL display (0x%x)", eglGetError());
        return nullptr;
    }
    const EGLint configAttribs[] = {EGL_RED_SIZE,
                                    8,
                                    EGL_GREEN_SIZE,
                                    8,
                                    EGL_BLUE_SIZE,
                                    8,
                                    EGL_ALPHA_SIZE,
                                    8,
                                    EGL_DEPTH_SIZE,
                                    24,
                                    EGL_STENCIL_SIZE,
                                    8,
                                    EGL_RENDERABLE_TYPE,
                                    EGL_OPENGL_ES2_BIT,
                                    EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // count stays 0 when nothing matches, and the context creation below relies on that.
    eglChooseConfig(display, configAttribs, &config, 1, &count);
    // Must come before eglCreateContext, which makes a context for the API bound at that time.
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    // The surfaceless platform may offer no config at all; Mesa then accepts a config-less context.
    EGLContext context =
        eglCreateContext(display, count > 0 ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, contextAttribs);
    if (context == EGL_NO_CONTEXT) {
        Log::print("gl", "headless context: eglCreateContext failed (0x%x)", eglGetError());
        eglTerminate(display);
        return nullptr;
    }
    std::unique_ptr<GLContext> ctx(new GLContext());
    ctx->_display = display;
    ctx->_context = context;
    ctx->_headless = true;
    // The order matters: GL calls need the context current, and the screen target uses the size
    // that initCommon() stores. If a step fails, the unique_ptr destroys the context through the
    // destructor.
    if (!ctx->makeCurrent() || !ctx->initCommon(width, height) || !ctx->createScreenTarget()) return nullptr;
    return ctx;
}

std::unique_ptr<GLContext> GLContext::adoptCurrent(int width, int height) {
    std::unique_ptr<GLContext> ctx(new GLContext());
    // No EGL call is needed, as the caller's context is current already; recording it is enough.
    // If initCommon() fails, the destructor sets the pointer back to null.
    tCurrent = ctx.get();
    if (!ctx->initCommon(width, height)) return nullptr;
    return ctx;
}

bool GLContext::initCommon(int width, int height) {
    static std::atomic<unsigned long> contexts{0};
    // Each context gets a new number, starting at 1. The counter is atomic because contexts may be
    // made on several threads.
    _serial = ++contexts;
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // glGetString returns null when no context is current, so this also tests whether GL is usable
    // at all.
    if (!renderer) {
        Log::print("gl", "no GL ES context is current");
        return false;
    }
    _width = width;
    _height = height;
    _rendererName = renderer;
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // A std::string must not be assigned a null pointer, so a missing string becomes an empty one.
    _version = version ? version : "";
    _extensions = ext ? ext : "";
    // The default alignment of 4 expects padded rows: an RGB row 5 pixels wide is 15 bytes, and GL
    // would step 16. With 1, rows are taken as tightly packed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glViewport(0, 0, width, height);
    ENGINE_CHECK_GL();
    return true;
}

// Without a window surface there is no default framebuffer to draw on, so renderbuffers stand in
// for the screen. The new framebuffer is left bound on return, ready for drawing.
bool GLContext::createScreenTarget() {
    glGenFramebuffers(1, &_screenFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, _screenFramebuffer);
    GLenum status = 0;
    {
        const GLWorkClock::Scope timed;
        glGenRenderbuffers(1, &_screenColor);
        glBindRenderbuffer(GL_RENDERBUFFER, _screenColor);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, _width, _height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _screenColor);
        glGenRenderbuffers(1, &_screenDepthStencil);
        glBindRenderbuffer(GL_RENDERBUFFER, _screenDepthStencil);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, _width, _height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _screenDepthStencil);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  _screenDepthStencil);
        status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    }
    ENGINE_CHECK_GL();
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        Log::print("gl", "headless screen framebuffer incomplete (0x%x)", status);
        return false;
    }
    glClearColor(0, 0, 0, 1);
    {
        const GLWorkClock::Scope timed;
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    return true;
}

GLContext::~GLContext() {
    // GL names can be deleted only while their own context is current, so this part is skipped on
    // any other thread or when another context has taken over. The program cache goes first, while
    // its programs can still be deleted.
    if (tCurrent == this) {
        GLProgramCache::destroyInstance();
        if (_screenFramebuffer) glDeleteFramebuffers(1, &_screenFramebuffer);
        if (_screenColor) glDeleteRenderbuffers(1, &_screenColor);
        if (_screenDepthStencil) glDeleteRenderbuffers(1, &_screenDepthStencil);
        tCurrent = nullptr;
    }
    if (_display) {
        // The context is released before it is destroyed, since EGL puts off destroying one that
        // is still current.
        eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(_display, _context);
        // The display is shared by every context of the process; it stays initialised.
    }
}

// An adopted context has no display, so nothing is switched in that case and the object is just
// recorded as current. On failure the previous pointer stays.
bool GLContext::makeCurrent() {
    if (_display && !eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, _context)) {
        Log::print("gl", "eglMakeCurrent failed (0x%x)", eglGetError());
        return false;
    }
    tCurrent = this;
    return true;
}

void GLContext::bindScreen() const {
    glBindFramebuffer(GL_FRAMEBUFFER, _screenFramebuffer);
}

// Matches whole names in the space-separated list. Looking for GL_OES_depth must not succeed on
// GL_OES_depth24: the character after the match is 2, not a space, so the search goes on behind
// it.
bool GLContext::hasExtension(const std::string& name) const {
    size_t pos = 0;
    while ((pos = _extensions.find(name, pos)) != std::string::npos) {
        size_t end = pos + name.size();
        bool startOk = pos == 0 || _extensions[pos - 1] == ' ';
        bool endOk = end == _extensions.size() || _extensions[end] == ' ';
        if (startOk && endOk) return true;
        pos = end;
    }
    return false;
}

Image* GLContext::readScreen() const {
    // glReadPixels reads from the context current on this thread, so any other context would give
    // the wrong picture.
    if (tCurrent != this) return nullptr;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    bindScreen();
    std::vector<unsigned char> pixels(static_cast<size_t>(_width) * _height * 4);
    {
        const GLWorkClock::Scope timed;
        glReadPixels(0, 0, _width, _height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    ENGINE_CHECK_GL();
    Image* image = new (std::nothrow) Image();
    if (!image) return nullptr;
    image->initWithRawData(pixels.data(), _width, _height, false);
    // GL returns the bottom row first, while the image is wanted top row first. The caller owns
    // the new image and releases it.
    image->flipVertical();
    return image;
}

}  // namespace engine
