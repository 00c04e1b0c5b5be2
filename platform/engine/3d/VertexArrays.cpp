/*
 * Forwards vertex array calls to the OES extension's entry points, looked up at run time through
 * EGL. Each public call except setAllowed() goes through functions(), which answers null when the
 * switch is off, no context is current or the extension is incomplete. The resolved pointers are
 * kept between calls and looked up again when a different context is current.
 */
#include "engine/3d/VertexArrays.h"

#include <EGL/egl.h>

#include "engine/render/GLContext.h"
#include "engine/render/GLInternal.h"

namespace engine {

namespace {

struct Functions {
    PFNGLGENVERTEXARRAYSOESPROC gen = nullptr;
    PFNGLBINDVERTEXARRAYOESPROC bind = nullptr;
    PFNGLDELETEVERTEXARRAYSOESPROC destroy = nullptr;
    PFNGLISVERTEXARRAYOESPROC is = nullptr;
};

bool gAllowed = true;

// The entry points of the current context's extension, or null when it has none.
const Functions* functions() {
    // Tested ahead of the cache, so switching off and on again keeps the resolved pointers.
    if (!gAllowed) return nullptr;
    static const GLContext* resolvedFor = nullptr;
    static Functions fns;
    static bool present = false;
    const GLContext* context = GLContext::current();
    if (!context) return nullptr;
    if (context != resolvedFor) {
        resolvedFor = context;
        present = false;
        // eglGetProcAddress may return a non-null pointer for a function the context does not
        // support, so the extension string decides first.
        if (context->hasExtension("GL_OES_vertex_array_object")) {
            fns.gen =
                reinterpret_cast<PFNGLGENVERTEXARRAYSOESPROC>(eglGetProcAddress("glGenVertexArraysOES"));
            fns.bind =
                reinterpret_cast<PFNGLBINDVERTEXARRAYOESPROC>(eglGetProcAddress("glBindVertexArrayOES"));
            fns.destroy = reinterpret_cast<PFNGLDELETEVERTEXARRAYSOESPROC>(
                eglGetProcAddress("glDeleteVertexArraysOES"));
            fns.is = reinterpret_cast<PFNGLISVERTEXARRAYOESPROC>(eglGetProcAddress("glIsVertexArrayOES"));
            // One missing entry point counts as no extension, so callers need not check each
            // pointer.
            present = fns.gen && fns.bind && fns.destroy && fns.is;
        }
    }
    return present ? &fns : nullptr;
}

}  // namespace

bool VertexArrays::isSupported() {
    return functions() != nullptr;
}

unsigned VertexArrays::generate() {
    const Functions* f = functions();
    if (!f) return 0;
    GLuint name = 0;
    f->gen(1, &name);
    return name;
}

void VertexArrays::bind(unsigned name) {
    if (const Functions* f = functions()) f->bind(name);
}

void VertexArrays::destroy(unsigned name) {
    const Functions* f = functions();
    if (!f || name == 0) return;
    f->destroy(1, &name);
}

void VertexArrays::setAllowed(bool allowed) {
    gAllowed = allowed;
}

bool VertexArrays::isVertexArray(unsigned name) {
    const Functions* f = functions();
    return f && name != 0 && f->is(name) == GL_TRUE;
}

}  // namespace engine
