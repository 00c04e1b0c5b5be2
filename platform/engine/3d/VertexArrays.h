#pragma once
// Vertex array objects where the device has them. GL ES 2.0 offers them only through the
// OES_vertex_array_object extension, so every call first asks whether the current context has
// it; without it (or without a context) generate() gives 0 and the other calls do nothing.
// Names are GL names of the current context. Main thread only.

namespace engine {

class VertexArrays {
  public:
    // Whether the current context supports (shareable) vertex array objects.
    static bool isSupported();
    // A new vertex array object, or 0.
    static unsigned generate();
    // 0 unbinds.
    static void bind(unsigned name);
    static void destroy(unsigned name);
    // Whether `name` is a vertex array object of the current context.
    static bool isVertexArray(unsigned name);
    // Off makes every call behave as on a context without the extension, so that tests run the
    // paths of devices without vertex array objects. On by default. Objects made while on keep
    // their names; what holds one must not draw while off.
    static void setAllowed(bool allowed);
};

}  // namespace engine
