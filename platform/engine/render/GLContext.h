#pragma once
// The OpenGL ES 2 context of the process.
//
// Headless: an EGL context on the surfaceless Mesa platform (no window) whose "screen" is an
// off-screen framebuffer of the requested size (RGBA8, depth 24, stencil 8), bound as the default
// target. Window: the host creates the context itself (SDL) and wraps it with adoptCurrent().
// Everything that touches GL asks current() first: without a context, GL work is skipped, logged
// where it matters, and renderer queues are discarded. Main thread only.

#include <memory>
#include <string>

#include "engine/base/Ref.h"

namespace engine {

class Image;

class GLContext {
  public:
    // A new headless context made current on this thread, drawing into a width x height pixel
    // screen. Null with a log line when EGL or GL ES 2 is unavailable.
    static std::unique_ptr<GLContext> createHeadless(int width, int height);
    // Wraps a context that is already current (created by a window toolkit); the screen is the
    // toolkit's default framebuffer 0 of the given size. Does not own the native context.
    static std::unique_ptr<GLContext> adoptCurrent(int width, int height);

    // Releases the context (and the program cache built on it); current() becomes null when it
    // was this one.
    ~GLContext();
    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    // The context current on this thread through this class, or null.
    static GLContext* current();

    bool makeCurrent();
    int getScreenWidth() const { return _width; }
    int getScreenHeight() const { return _height; }
    // The GL framebuffer name of the screen (0 in a window, an off-screen one headless).
    unsigned getScreenFramebuffer() const { return _screenFramebuffer; }
    // Binds the screen framebuffer.
    void bindScreen() const;
    bool isHeadless() const { return _headless; }
    // GL_RENDERER and GL_VERSION strings.
    const std::string& getRendererName() const { return _rendererName; }
    const std::string& getVersion() const { return _version; }
    bool hasExtension(const std::string& name) const;
    // Tells this context from every other one of the run, also from a later one at the same
    // address: GL objects made on one are unknown to the next.
    unsigned long getSerial() const { return _serial; }
    // Reads the screen back into a new image, rows top-first (as a PNG is stored); caller owns
    // the returned object (reference count 1). Null without pixels.
    Image* readScreen() const;

  private:
    GLContext() = default;
    bool initCommon(int width, int height);
    bool createScreenTarget();

    void* _display = nullptr;
    void* _context = nullptr;
    bool _headless = false;
    int _width = 0, _height = 0;
    unsigned long _serial = 0;
    unsigned _screenFramebuffer = 0;
    unsigned _screenColor = 0;
    unsigned _screenDepthStencil = 0;
    std::string _rendererName, _version, _extensions;
};

}  // namespace engine
