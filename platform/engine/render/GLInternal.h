#pragma once
// Private to the render sources: the GL ES 2 headers and the debug error check. Game code and
// public engine headers never include this file.

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

namespace engine {
namespace gl {

// Logs every pending GL error with the call site; returns true when there was none.
bool checkErrors(const char* file, int line);

}  // namespace gl
}  // namespace engine

#ifndef NDEBUG
#define ENGINE_CHECK_GL() ::engine::gl::checkErrors(__FILE__, __LINE__)
#else
#define ENGINE_CHECK_GL() ((void)0)
#endif
