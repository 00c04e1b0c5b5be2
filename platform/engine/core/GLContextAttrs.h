#pragma once
// The bit depths the host asks for when it creates the GL context. The application sets them
// before the view exists; the host reads them when it creates the surface. Main thread only.

namespace engine {

struct GLContextAttrs {
    int redBits = 5;
    int greenBits = 6;
    int blueBits = 5;
    int alphaBits = 0;
    int depthBits = 16;
    int stencilBits = 0;

    // The attributes the next context is created with (the defaults above until set).
    static void set(const GLContextAttrs& attrs) { current() = attrs; }
    static const GLContextAttrs& get() { return current(); }

  private:
    static GLContextAttrs& current() {
        static GLContextAttrs attrs;
        return attrs;
    }
};

}  // namespace engine
